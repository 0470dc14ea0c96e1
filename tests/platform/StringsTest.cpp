/*
 * Tests the string lookup and the program variants. Tables of entries are registered by id, each
 * with an English and a German text, and the language index picks between them. English stands in
 * where the German is null or empty, or the index is unknown. The program resources each variant
 * installs, message arguments, and each variant's registry roots and names are checked too.
 */
#include "ProgramResources.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include <gtest/gtest.h>

namespace {

class StringsTest : public ::testing::Test {
protected:
    // Language and resources are global, so each test puts back English and Corvane's words for
    // the next one.
    void TearDown() override
    {
        kv::SetLanguageIndex(0);
        kv::resources::InstallProgramResources(kv::ProgramVariant::Corvane());
    }
};

TEST_F(StringsTest, LanguageIndexChoosesTheText)
{
    // Each entry is id, English, German; 9002 has a null German and 9003 an empty one.
    const kv::StringEntry table[] = {
        {9001, "Open", "Öffnen"},
        {9002, "Only English", nullptr},
        {9003, "Also only English", ""},
    };
    kv::RegisterStringTable(table);

    struct Case {
        int language;
        UINT id;
        const char* text;
    } cases[] = {
        {0, 9001, "Open"}, {1, 9001, "Öffnen"}, {1, 9002, "Only English"}, {1, 9003, "Also only English"},
        {7, 9001, "Open"}, // an unknown index counts as English
    };
    for (const Case& c : cases) {
        kv::SetLanguageIndex(c.language);
        std::string s;
        EXPECT_TRUE(kv::LoadString(c.id, s));
        EXPECT_EQ(s, c.text) << c.language << "/" << c.id;
    }
    std::string german;
    kv::SetLanguageIndex(0);
    // The language given here overrides the index set: with 0 set, 1 still gives German.
    EXPECT_TRUE(kv::LoadString(9001, 1, german));
    EXPECT_EQ(german, "Öffnen");
}

TEST_F(StringsTest, MissingIdLeavesTextAlone)
{
    std::string s = "before";
    // A miss returns false and leaves the text as it was; the one-argument form gives empty.
    EXPECT_FALSE(kv::LoadString(424242, s));
    EXPECT_EQ(s, "before");
    EXPECT_EQ(kv::LoadString(424242), "");
    EXPECT_FALSE(kv::HasString(424242));
}

TEST_F(StringsTest, LaterRegistrationReplaces)
{
    const kv::StringEntry a[] = {{9010, "first", "erst"}};
    const kv::StringEntry b[] = {{9010, "second", "zweit"}};
    kv::RegisterStringTable(a);
    // Both tables hold 9010: the later one wins.
    kv::RegisterStringTable(b);
    EXPECT_EQ(kv::LoadString(9010), "second");
}

TEST_F(StringsTest, MessageArgumentsAreInserted)
{
    EXPECT_EQ(kv::FormatMessageText("Save changes to %1?", "a.ak1"), "Save changes to a.ak1?");
    // The number picks the argument, not its place; a % without a digit after it stays as it is.
    EXPECT_EQ(kv::FormatMessageText("%2 then %1 (100%)", "x", "y"), "y then x (100%)");
}

TEST_F(StringsTest, ProgramResourcesCarryTheProgramsWords)
{
    kv::resources::InstallProgramResources(kv::ProgramVariant::Tessarin());
    EXPECT_EQ(kv::LoadString(130), "\nPack1 \nPack1\nPack1 Files (*.ak1)\n.ak1\nTessarin.Document.ak1\nPack1 File");
    // rfind from 0 returning 0 checks that the text starts so.
    EXPECT_EQ(kv::LoadString(151).rfind("All Tessarin Files (", 0), 0u);
    kv::resources::InstallProgramResources(kv::ProgramVariant::Corvane());
    EXPECT_EQ(kv::LoadString(130), "\nPack1 \nPack1\nPack1 Files (*.ak1)\n.ak1\nCorvane.Document.ak1\nPack1 File");
    EXPECT_EQ(kv::LoadString(151).rfind("All Korvath-Files (", 0), 0u);
    EXPECT_EQ(kv::LoadString(1220), "&Don't Save Pack Files");
    kv::SetLanguageIndex(1);
    EXPECT_EQ(kv::LoadString(AFX_IDS_SAVEFILE), "Speichern unter");
}

TEST(ProgramVariant, RootsAndNames)
{
    const auto& c = kv::ProgramVariant::Corvane();
    const auto& t = kv::ProgramVariant::Tessarin();
    EXPECT_EQ(c.RegistryRoot(), "Korvath");
    // The number is appended for 7 and 255, not for 256.
    EXPECT_EQ(c.RegistryRoot(7), "Korvath7");
    EXPECT_EQ(c.RegistryRoot(256), "Korvath");
    EXPECT_EQ(t.RegistryRoot(255), "Ondel255");
    EXPECT_STREQ(t.ProgramName(), "Tessarin");
    EXPECT_TRUE(c.HasRibbonAndPanes());
    EXPECT_FALSE(t.HasRibbonAndPanes());
    {
        // The scope switches the current program only while it lasts; after it, Corvane is current
        // again.
        kv::ScopedProgramVariant scope(t);
        EXPECT_TRUE(kv::CurrentProgram().IsTessarin());
    }
    EXPECT_TRUE(kv::CurrentProgram().IsCorvane());
}

} // namespace
