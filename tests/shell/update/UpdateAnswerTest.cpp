/*
 * Checks how the update server's XML answer becomes CUpdData records and how CUpdateCheckModel
 * uses them. Fill comes first: it takes the program's name and version and the host's devices and
 * yields the rows and the query string. ApplyAnswer then parses an answer into records and fills
 * each row's online columns. IsNewer, MarkDownloads and FirstDownload work on those rows and
 * records, and ClearAnswer empties them before the next answer. Answer and Product build answer
 * bodies, so each test states only the products it offers.
 */
#include "ProgramVariant.h"
#include "UpdData.h"
#include "UpdateCheckModel.h"
#include "UpdateTestHost.h"
#include <gtest/gtest.h>

using namespace kv::update;

namespace {

QByteArray Answer(const QByteArray& products)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Updates>" + products + "</Updates>";
}

// Every field except name and version has a default, so an offer is downloadable unless a test
// overrides its url or size.
QByteArray Product(const char* name, const char* version, const char* url = "http://h/f.m", const char* size = "10",
                   const char* language = "English")
{
    return QByteArray("<Item><Product>") + name + "</Product><Version>" + version + "</Version><url>" + url +
           "</url><DateTime>2024-01-01</DateTime><Size>" + size + "</Size><Language>" + language +
           "</Language></Item>";
}

TEST(UpdateAnswer, RecordsAreFormedByPositionFromTagsAnywhere)
{
    // Three products but two versions, spread over unrelated enclosing elements.
    const QByteArray xml = Answer("<A><Product>Corvane_x64</Product><Version>1.1.4.38</Version></A>"
                                  "<B><C><Product>vantor-m</Product></C><Version>2.10</Version></B>"
                                  "<Product>zelm</Product><Other>ignored</Other><product>lower case</product>");
    std::vector<CUpdData> records;
    // The n-th Product pairs with the n-th Version wherever each tag sits. The lower-case product
    // tag and unknown tags add nothing, so the third product, with no third Version, gets an empty
    // version and stays unmarked.
    ASSERT_TRUE(ParseAnswer(xml, records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Product, "Corvane_x64");
    EXPECT_EQ(records[0].Version, "1.1.4.38");
    EXPECT_EQ(records[1].Product, "vantor-m");
    EXPECT_EQ(records[1].Version, "2.10");
    EXPECT_EQ(records[2].Product, "zelm");
    EXPECT_TRUE(records[2].Version.isEmpty());
    EXPECT_EQ(records[2].download, 0);
}

TEST(UpdateAnswer, TheAnswersOwnEncodingDeclarationDecides)
{
    // "Deutsch für Sie" in ISO 8859-1 bytes: only the declaration tells.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><U><Product>p</Product>"
                           "<Language>f\xfcr</Language></U>";
    std::vector<CUpdData> records;
    // The declared ISO-8859-1 byte must decode to the same character as its UTF-8 form.
    ASSERT_TRUE(ParseAnswer(xml, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Language, QString::fromUtf8("f\xc3\xbcr"));
}

TEST(UpdateAnswer, MalformedAnswersAddNoRecord)
{
    // An unclosed element, text that is not XML and an empty body all make ParseAnswer fail,
    // adding no record and putting a message in the error.
    for (const QByteArray& bad : {QByteArray("<Updates><Product>x</Updates>"), QByteArray("not xml"), QByteArray()}) {
        std::vector<CUpdData> records;
        AnswerError error;
        EXPECT_FALSE(ParseAnswer(bad, records, &error)) << bad.constData();
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(error.message.isEmpty());
    }
}

struct QueryCase {
    const char* label;
    std::vector<UpdateDevice> devices;
    const char* query;
    int rows;
    QStringList installed;
};

TEST(UpdateCheckModel, RowsAndQueryNameTheProgramAndOneDevice)
{
    UpdateDevice unidentified = kvtest::VantorM();
    unidentified.identified = false;
    UpdateDevice noShortText{QStringLiteral("vantor-value-24.40"), QString(), QStringLiteral("1.00"), true};
    UpdateDevice xl{QStringLiteral("vantor-xl-36.250"), QStringLiteral("vantor-xl"), QStringLiteral("---"), true};
    // The query names the program with its architecture word and at most one device: the first
    // that is identified and has a short text. The row count and the installed versions follow the
    // same choice, with the program always in row 0.
    const QueryCase cases[] = {
        {"no device", {}, "&d=Corvane_x64", 1, {"1.1.4.37"}},
        {"one vantor-m", {kvtest::VantorM()}, "&d=Corvane_x64+vantor-m", 2, {"1.1.4.37", "2.00"}},
        {"two devices", {kvtest::VantorM(), xl}, "&d=Corvane_x64+vantor-m", 2, {"1.1.4.37", "2.00"}},
        {"skipped ones", {unidentified, noShortText, xl}, "&d=Corvane_x64+vantor-xl", 2, {"1.1.4.37", "---"}},
    };
    for (const QueryCase& c : cases) {
        CUpdateCheckModel model;
        model.Fill("Corvane", "1.1.4.37", c.devices);
        EXPECT_EQ(model.Query(), QString::fromLatin1(c.query)) << c.label;
        EXPECT_EQ(int(model.Rows().size()), c.rows) << c.label;
        EXPECT_EQ(model.InstalledVersions(), c.installed) << c.label;
        EXPECT_EQ(model.Rows()[0].name, "Corvane x64") << c.label;
    }

    // Tessarin's name has no architecture word; blanks of a name become "_".
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    CUpdateCheckModel model;
    model.Fill("Tessarin Suite", "3.0", {});
    // With this variant no architecture word is added. The blank becomes _ only in the query, and
    // the row name keeps it.
    EXPECT_EQ(model.Query(), "&d=Tessarin_Suite");
    EXPECT_EQ(model.Rows()[0].name, "Tessarin Suite");
}

TEST(UpdateCheckModel, NewerVersionsAreMarkedForTheSelectedRows)
{
    CUpdateCheckModel model;
    model.Fill("Corvane", "1.1.4.37", {kvtest::VantorM("655.35")});
    bool any = false;
    // The device's product comes first in the answer, so records 0 and 1 are vantor-m and
    // Corvane_x64. Rows find their record by product name, which is why marking row 0 sets
    // download on record 1.
    ASSERT_TRUE(model.ApplyAnswer(Answer(Product("vantor-m", "2.10") + Product("Corvane_x64", "1.1.4.38", "http://h/c.msi")),
                                  any));
    ASSERT_TRUE(any);
    // Columns come from the first record of each row's key, whatever its position.
    EXPECT_EQ(model.Rows()[0].online, "1.1.4.38");
    EXPECT_EQ(model.Rows()[1].online, "2.10");
    EXPECT_EQ(model.Rows()[1].language, "English");
    EXPECT_TRUE(model.IsNewer(0));
    EXPECT_TRUE(model.IsNewer(1)) << "655.35 is an unprogrammed device: anything is newer";

    EXPECT_TRUE(model.MarkDownloads({0}));
    EXPECT_EQ(model.Records()[1].download, 1);
    EXPECT_EQ(model.Records()[0].download, 0);
    ASSERT_NE(model.FirstDownload(), nullptr);
    EXPECT_EQ(model.FirstDownload()->url, "http://h/c.msi");

    // MarkDownloads returns whether any row ends up marked, and a row left out of its argument
    // loses its mark.
    EXPECT_FALSE(model.MarkDownloads({})) << "deselecting the only marked row unmarks it";
    EXPECT_EQ(model.FirstDownload(), nullptr);
}

TEST(UpdateCheckModel, AThreePartVersionIsNewerByItsParts)
{
    CUpdateCheckModel model;
    model.Fill("Corvane", "1.9.0", {});
    bool any = false;
    ASSERT_TRUE(model.ApplyAnswer(Answer(Product("Corvane_x64", "1.10.0", "http://h/c.msi")), any));
    // Versions compare part by part as numbers, so 10 beats 9 in the second part even though it
    // sorts lower as text.
    EXPECT_TRUE(model.IsNewer(0)) << "1.10.0 follows 1.9.0";
    EXPECT_TRUE(model.MarkDownloads({0}));
    ASSERT_NE(model.FirstDownload(), nullptr);
    EXPECT_EQ(model.FirstDownload()->Version, "1.10.0");
}

TEST(UpdateCheckModel, WhatIsNeverMarked)
{
    struct Case {
        const char* label;
        const char* installed;
        QByteArray answer;
    } const cases[] = {
        {"same version", "1.1.4.38", Answer(Product("Corvane_x64", "1.1.4.38"))},
        {"older offer", "1.1.4.100", Answer(Product("Corvane_x64", "1.1.4.38"))},
        {"older three-part offer", "1.10.0", Answer(Product("Corvane_x64", "1.9.0"))},
        {"unreadable offer", "1.1.4.37", Answer(Product("Corvane_x64", "new"))},
        {"other product", "1.1.4.37", Answer(Product("Tessarin", "9.0"))},
        {"product without version", "1.1.4.37", Answer("<Product>Corvane_x64</Product>")},
    };
    for (const Case& c : cases) {
        CUpdateCheckModel model;
        model.Fill("Corvane", c.installed, {});
        bool any = false;
        ASSERT_TRUE(model.ApplyAnswer(c.answer, any)) << c.label;
        EXPECT_FALSE(model.IsNewer(0)) << c.label;
        // Each case leaves row 0 not newer: an equal or older offer, a version that does not read
        // as numbers, an offer for a product not in the table, or a product tag with no version.
        EXPECT_FALSE(model.MarkDownloads({0})) << c.label;
    }

    // A mark needs a download address and a Size above 0 to be fetched.
    for (const char* size : {"0", "", "none", "-5", "99999999999999"}) {
        CUpdateCheckModel model;
        model.Fill("Corvane", "1.0", {});
        bool any = false;
        ASSERT_TRUE(model.ApplyAnswer(Answer(Product("Corvane_x64", "2.0", "http://h/a.m", size)), any));
        // The newer offer is still marked, but a size that is zero, empty, non-numeric, negative
        // or this large keeps it out of FirstDownload.
        EXPECT_TRUE(model.MarkDownloads({0}));
        EXPECT_EQ(model.FirstDownload(), nullptr) << size;
    }
}

TEST(UpdateCheckModel, ANewAnswerReplacesTheRecordsOfTheLastOne)
{
    CUpdateCheckModel model;
    model.Fill("Corvane", "1.0", {kvtest::VantorM("1.00")});
    bool any = false;
    ASSERT_TRUE(model.ApplyAnswer(Answer(Product("Corvane_x64", "2.0") + Product("vantor-m", "3.0")), any));
    ASSERT_EQ(model.Records().size(), 2u);

    // The second check offers no program; nothing of the first answer may
    // stand in for it any more.
    model.ClearAnswer();
    EXPECT_TRUE(model.Records().empty());
    EXPECT_TRUE(model.Rows()[0].online.isEmpty());
    ASSERT_TRUE(model.ApplyAnswer(Answer(Product("vantor-m", "3.0") + Product("Tessarin", "1.0")), any));
    ASSERT_EQ(model.Records().size(), 2u);
    EXPECT_TRUE(model.Rows()[0].online.isEmpty());
    EXPECT_FALSE(model.MarkDownloads({0}));
    EXPECT_TRUE(model.MarkDownloads({1}));
}

TEST(UpdateCheckModel, AnAnswerWithoutAnyTagChangesNothing)
{
    CUpdateCheckModel model;
    model.Fill("Corvane", "1.0", {});
    bool any = true;
    // any starts true to show that ApplyAnswer resets it: a well-formed answer with no product tag
    // succeeds but reports no record.
    EXPECT_TRUE(model.ApplyAnswer("<Updates><Nothing/></Updates>", any));
    EXPECT_FALSE(any);
    EXPECT_TRUE(model.Records().empty());
}

} // namespace
