// The device line streams of tests/data/lines read through the parsers of this library:
// every banner stream identifies its device class, the data streams give the records
// their notes describe.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <map>
#include <string>
#include <vector>

#include "DeviceIdent.h"
#include "DeviceList.h"
#include "OnlineObj.h"
#include "VantorCmt.h"

namespace {

// One parsed data file. Device lines are the body of the stream, and the "#=" lines give the
// values the test expects.
struct Stream {
    std::vector<std::string> lines;                 // device lines, without CR LF
    std::map<std::string, std::string> expected;    // "#= key: value"
};

// Reads the file line by line and strips trailing CR and LF. "#=" lines go into expected, and
// other lines that are not empty and do not start with '#' go into lines. A file that fails to
// open is reported, and the test continues with an empty Stream.
Stream Load(const QString& path)
{
    Stream s;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    while (!f.atEnd()) {
        std::string line = f.readLine().toStdString();
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        // For "#= type: 5" the colon is at 7. The key is substr(3, 4), which is "type", and the
        // value starts two past the colon, which is "5". A colon at the very end gives an empty
        // value.
        if (line.rfind("#=", 0) == 0) {
            const auto colon = line.find(':');
            std::string value = colon + 1 < line.size() ? line.substr(colon + 2) : std::string();
            s.expected[line.substr(3, colon - 3)] = value;
        } else if (!line.empty() && line[0] != '#') {
            s.lines.push_back(line);
        }
    }
    return s;
}

QString DataDir()
{
    // KV_TEST_DATA_DIR is a string literal joined to "/lines" at compile time.
    return QStringLiteral(KV_TEST_DATA_DIR "/lines");
}

bool IsComment(const std::string& l)
{
    // Treats a line as a device text line only when it starts with "* " and is between 4 and 34
    // characters long.
    return l.size() > 3 && l[0] == '*' && l[1] == ' ' && l.size() < 35;
}

TEST(LineStreams, EveryBannerIdentifiesItsDeviceClass)
{
    const QStringList files = QDir(DataDir() + "/banners").entryList({"*.txt"}, QDir::Files, QDir::Name);
    // Requires at least eight banner files, so an empty or wrong directory fails here and does not
    // pass with no checks.
    ASSERT_GE(files.size(), 8);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Stream s = Load(DataDir() + "/banners/" + file);
        CDeviceIdent ident;
        CDeviceObjects devices;
        CDeviceList list;
        // Fill links the device objects into list before any line is offered.
        devices.Fill(list);
        // Each line goes first to ident and then to the list. A banner match resets every device.
        // A line accepted by a device resets all the others except the current one.
        for (const std::string& line : s.lines) {
            // Every line of a banner file must start with "* ". The test then hands the text after
            // those two characters to the parsers.
            ASSERT_EQ(line.rfind("* ", 0), 0u) << line;
            const std::string text = line.substr(2);
            const int n = static_cast<int>(text.size());
            if (ident.ParseBannerLine(text.c_str(), n, 0))
                list.ResetAllExcept(nullptr);
            if (list.OfferLine(text.c_str(), n))
                list.ResetAllExcept(list.GetCurrent());
        }
        const auto& e = s.expected;
        EXPECT_EQ(std::to_string(ident.GetTypeCode()), e.at("type"));
        EXPECT_EQ(ident.GetModelText(), e.at("model"));
        EXPECT_EQ(ident.GetLongModelName().toStdString(), e.at("longname"));
        EXPECT_EQ(ident.GetVersionText().toStdString(), e.at("version"));
        EXPECT_EQ(ident.BuildDisplayName().toStdString(), e.at("display"));

        // Maps the class names used in the "device" key to the eight device objects, so the
        // expected device can be looked up and all the others checked.
        const std::map<std::string, CDeviceBase*> byName = {
            {"CZelmark", &devices.zelmark},   {"CZelmark2", &devices.zelmark2}, {"CDovrinak3", &devices.dovrinak3},
            {"CVantorVal", &devices.vantorVal}, {"CVantorM", &devices.vantorM}, {"CVantorL", &devices.vantorL},
            {"CVantorXL", &devices.vantorXL}, {"CVantorXXL", &devices.vantorXXL}};
        // "none" means the banner must leave every device unidentified, and the remaining checks
        // are skipped.
        if (e.at("device") == "none") {
            for (const auto& [name, d] : byName)
                EXPECT_FALSE(d->IsIdentified()) << name;
            continue;
        }
        CDeviceBase* device = byName.at(e.at("device"));
        EXPECT_TRUE(device->IsIdentified());
        EXPECT_EQ(device->GetNameRef().toStdString(), e.at("name"));
        EXPECT_EQ(device->GetTypeText().toStdString(), e.at("typetext"));
        EXPECT_EQ(device->GetTypeShortText().toStdString(), e.at("shorttext"));
        EXPECT_EQ(device->GetVersionText().toStdString(), e.at("devversion"));
        // Only the matched device may keep a name. Every other device must have an empty name.
        for (const auto& [name, d] : byName) {
            if (d != device) {
                EXPECT_TRUE(d->IsNameEmpty()) << name;
            }
        }
        // devicenumber appears only in files whose device is expected to be a CZelmark, which is
        // why the cast is done only when the key is present.
        if (e.count("devicenumber")) {
            EXPECT_EQ(std::to_string(static_cast<CZelmark*>(device)->GetDeviceNumber()), e.at("devicenumber"));
        }
        // The dynamic_cast also accepts the other Vantor classes when they derive from CVantorVal.
        // This way the ident flags are checked for the value model and for the series alike.
        if (dynamic_cast<CVantorVal*>(device)) {
            EXPECT_EQ(ident.IsVantorValue(), e.at("device") == "CVantorVal");
            EXPECT_EQ(ident.IsVantorSeries(), e.at("device") != "CVantorVal");
        }
    }
}

TEST(LineStreams, ChargerOnThreeOutputs)
{
    const Stream s = Load(DataDir() + "/charger-three-outputs.txt");
    CVantorCmtParsers p;
    COnlineObj last[3];
    std::vector<int> lengths[3];
    std::vector<int32_t> temperatures[3];
    // Only lines starting with '1' to '3' are records. Each output keeps its own previous record,
    // passed to the constructor and then updated with CopyRecordFrom, so that one output's values
    // never feed into another's.
    for (const std::string& line : s.lines) {
        if (line[0] < '1' || line[0] > '3')
            continue;
        const int out = line[0] - '1';
        COnlineObj o(line.c_str(), p.cellcount, &p.timebase, p.output, p.currentbase, &p.suppressedLines, last[out]);
        last[out].CopyRecordFrom(o);
        ASSERT_TRUE(o.IsParsed()) << line;
        EXPECT_EQ(o.GetRow().output, out + 1);
        lengths[out].push_back(o.GetRecordLength());
        temperatures[out].push_back(o.GetLineRecord().temperature);
    }
    // The outputs produce records of different lengths: five of 48, six of 20 and five of 52.
    EXPECT_EQ(lengths[0], std::vector<int>(5, 48));
    EXPECT_EQ(lengths[1], std::vector<int>(6, 20));
    EXPECT_EQ(lengths[2], std::vector<int>(5, 52));
    EXPECT_EQ(temperatures[0], (std::vector<int32_t>{23, 24, 25, 26, 27}));
    // The last record of output two carries NoValueMarker as its temperature.
    EXPECT_EQ(temperatures[1].back(), NoValueMarker);
    EXPECT_EQ(last[0].GetLineRecord().eighth, 9155); // U12
    EXPECT_EQ(last[2].GetLineRecord().cells[7], 1305); // cell 8
}

TEST(LineStreams, BalancerPairsJoinToFourteenCells)
{
    const Stream s = Load(DataDir() + "/balancer-pair.txt");
    CDeviceIdent ident;
    CVantorCmtParsers p;
    COnlineObj last;
    std::string held;
    std::vector<int> lengths;
    std::vector<int32_t> cell14;
    // Parses one line, or one joined pair, against last and then stores it as the new last. It
    // also records the length and cell 14.
    const auto record = [&](const std::string& text) {
        COnlineObj o(text.c_str(), p.cellcount, &p.timebase, p.output, p.currentbase, &p.suppressedLines, last);
        last.CopyRecordFrom(o);
        ASSERT_TRUE(o.IsParsed());
        lengths.push_back(o.GetRecordLength());
        cell14.push_back(o.GetLineRecord().cells[13]);
    };
    for (const std::string& line : s.lines) {
        if (IsComment(line)) {
            ident.ParseBannerLine(line.c_str() + 2, static_cast<int>(line.size()) - 2, 0);
            continue;
        }
        // A long line from side 1 is held until its side-2 partner arrives. A second side-1 line
        // first sends the held one out alone.
        if (line[0] == '1' && line.size() > 48) {
            if (!held.empty())
                record(held); // a held line without its partner goes alone
            held = line;
        } else if (line[0] == '2' && line.size() > 48 && !held.empty() && held.substr(2, 5) == line.substr(2, 5)) {
            record(held + line);
            held.clear();
        } else if (line[0] == '2') {
            COnlineObj o(line.c_str(), p.cellcount, &p.timebase, p.output, p.currentbase, &p.suppressedLines, last);
            lengths.push_back(o.GetRecordLength());
            cell14.push_back(o.GetLineRecord().cells[13]);
        }
    }
    EXPECT_TRUE(ident.IsBalancerModel());
    EXPECT_EQ(lengths, (std::vector<int>{76, 76, 76, 48, 20}));
    EXPECT_EQ(cell14, (std::vector<int32_t>{3814, 3814, 3814, NoValueMarker, NoValueMarker}));
}

TEST(LineStreams, ControllerAnnouncesItsFormatThenSendsAsciiAndShortRecords)
{
    // ShortRecordClock is shared state that the short records use for their time. It is reset
    // before and after the test so that test order cannot change the results.
    ShortRecordClock = 0.0;
    const Stream s = Load(DataDir() + "/controller-ascii-short.txt");
    CVantorCmtParsers p;
    CDeviceIdent ident;
    COnlineObj last;
    struct Seen {
        bool ascii;
        int32_t ticks;
        double time;
        bool repeated;
        int32_t motorSpeed;
        std::string normalised;
    };
    std::vector<Seen> seen;
    int readBack = 0;
    for (const std::string& line : s.lines) {
        if (IsComment(line)) {
            const std::string text = line.substr(2);
            // Comment lines go first to the output-format parser. Only text it does not claim as
            // an item is read as a banner line.
            if (p.Offer(text.c_str(), static_cast<int>(text.size())) == CVantorCmtParsers::Item::None)
                ident.ParseBannerLine(text.c_str(), static_cast<int>(text.size()), 0);
            continue;
        }
        COnlineObj o(line.c_str(), p.cellcount, &p.timebase, p.output, p.currentbase, &p.suppressedLines, last);
        last.CopyRecordFrom(o);
        ASSERT_TRUE(o.IsParsed()) << line;
        EXPECT_EQ(o.GetRecordLength(), 48) << line; // three cells: seven places
        const OnlineLineRecord& r = o.GetLineRecord();
        seen.push_back({p.output.IsAscii(), r.ticks, r.time, o.IsRepeated(), r.motorSpeed, o.FormatNormalisedLine()});
        // For short records with a positive motor speed, the normalised line is parsed again as
        // ASCII. The test uses a fresh previous record, a copy of the cell count and no
        // suppressed-line list, and the values must match.
        if (p.output.IsShort() && r.motorSpeed > 0) {
            // What the "SHORT as ASCII" recording stores reads back to the same record.
            CCellcount cells(p.cellcount);
            CVantorOutput ascii(CVantorOutput::Ascii);
            COnlineObj prev;
            COnlineObj back(seen.back().normalised.c_str(), cells, &p.timebase, ascii, p.currentbase, nullptr, prev);
            ASSERT_TRUE(back.IsParsed());
            EXPECT_EQ(back.GetLineRecord().voltage, r.voltage);
            EXPECT_EQ(back.GetLineRecord().current, r.current);
            EXPECT_EQ(back.GetLineRecord().cells[2], r.cells[2]);
            EXPECT_EQ(back.GetLineRecord().ticks, r.ticks);
            ++readBack;
        }
    }
    EXPECT_GT(readBack, 0); // the stream must reach the read-back above
    EXPECT_EQ(ident.GetTypeCode(), CDeviceIdent::TypeVantorM);
    // The expected sequence is four ASCII records with ticks 0 to 3, a repeat of the fourth at the
    // same time, one more ASCII record, then short records whose ticks restart at 0.
    ASSERT_EQ(seen.size(), 16u);
    const std::vector<int32_t> asciiTicks = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(seen[i].ascii);
        EXPECT_EQ(seen[i].ticks, asciiTicks[i]);
        EXPECT_FALSE(seen[i].repeated);
    }
    EXPECT_TRUE(seen[4].repeated);
    EXPECT_DOUBLE_EQ(seen[4].time, seen[3].time);
    EXPECT_EQ(seen[5].normalised.substr(31, 7), "    00:");
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(seen[6 + i].ascii);
        EXPECT_EQ(seen[6 + i].ticks, i);
    }
    // Consecutive short records 13 and 14 are 0.6 apart in time, and record 14 has 13 ticks.
    EXPECT_NEAR(seen[14].time - seen[13].time, 0.6, 1e-9);
    EXPECT_EQ(seen[14].ticks, 13);
    EXPECT_EQ(seen[15].motorSpeed, NoValueMarker);
    ShortRecordClock = 0.0;
}

} // namespace
