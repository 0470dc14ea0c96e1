// The parameter image: its memory, conversions, defaults and the model data.
#include "ParameterFixture.h"

#include "ControllerModels.h"
#include "Profile.h"

#include <cmath>

using kvtest::FakePort;
using kvtest::RecordingOwner;
using namespace vantor;

namespace {

// Reads the little-endian 16-bit word at a byte offset, low byte first: bytes 0xAB, 0x6A give
// 0x6AAB.
uint16_t Word(const CVantorBinData& image, int offset)
{
    return static_cast<uint16_t>(image.GetImage()[offset] | (image.GetImage()[offset + 1] << 8));
}

} // namespace

TEST(VantorBinData, FreshImageIsCompleteAndUnsetButItsSumByteDoesNotMatch)
{
    CVantorBinData image;
    EXPECT_TRUE(image.IsComplete());
    for (const CVantorEditDefinition& d : image.GetDefinitions()) {
        EXPECT_EQ(image.GetRawValue(&d), NoRaw) << d.name;
        EXPECT_EQ(image.ToPhysical(&d), NoValue) << d.name;
        // Even unset, the RPM limit formats as "240000", the text the conversion table below also
        // expects for raw 0 and 500.
        EXPECT_EQ(image.FormatValue(&d), d.type == DefRPMLimit ? "240000" : "") << d.name;
    }
    // 1024 bytes of 0xFF sum to 0x00; the sum byte is 0xFF.
    EXPECT_EQ(image.Checksum(), 0x00);
    EXPECT_FALSE(image.IsChecksumValid());
    // An unset pair is 0xFFFF in both words, and the test expects that to count as a valid pair.
    EXPECT_TRUE(image.ArePairsValid());
}

TEST(VantorBinData, ConversionsBothWays)
{
    CVantorBinData image;
    struct Row {
        int definition;
        uint16_t raw;
        const char* text;
    };
    // Timing maps raw 32768 to 0 and raw 0 to 30; the RPM limit is 120000000 divided by raw (500
    // gives 240000, 24000 gives 5000); the full position is raw / 2000 (2400 gives 1.200); the
    // config word has no text.
    const Row toText[] = {
        {DefTiming, 32768, "0.000"},   {DefTiming, 0, "30.000"},      {DefRPMLimit, 500, "240000"},
        {DefRPMLimit, 24000, "5000"},  {DefFullPosFW, 2400, "1.200"}, {DefAccFW, 1, "16.400"},
        {DefRPMLimit, 0, "240000"},    {DefTemp1Limit, 1446, "100.0"}, {DefConfig, 0x4000, ""},
    };
    for (const Row& r : toText)
        EXPECT_EQ(image.FormatValue(image.GetDefinition(r.definition), r.raw), r.text) << r.definition << " " << r.raw;

    struct Back {
        int definition;
        double value;
        uint16_t raw;
    };
    // NoValue, NaN, infinity, 0 for the acceleration and any value for the config word all give
    // NoRaw; 5 for the timing gives (30 - 5) / 30 × 32768 = 27306.67, rounded to 27307.
    const Back toRaw[] = {
        {DefTiming, 5, 27307},       {DefFullPosFW, 1.2, 2400}, {DefRPMLimit, 240000, 500}, {DefRPMLimit, 5000, 24000},
        {DefAccFW, 0, NoRaw},        {DefTiming, NoValue, NoRaw}, {DefConfig, 12, NoRaw},
        {DefTiming, std::nan(""), NoRaw}, {DefTiming, INFINITY, NoRaw},
    };
    for (const Back& b : toRaw)
        EXPECT_EQ(image.FromPhysical(image.GetDefinition(b.definition), b.value, false), b.raw)
            << b.definition << " " << b.value;

    // Values far outside any range still give a 16-bit word, no overflow.
    image.FromPhysical(image.GetDefinition(DefTiming), 1e300, false);
    image.FromPhysical(image.GetDefinition(DefAccFW), 1e-300, false);

    // Stored: the value and its complement.
    image.FromPhysical(image.GetDefinition(DefTiming), 5, true);
    // The timing pair sits at byte 4: 27307 is 0x6AAB and its complement 0xFFFF - 0x6AAB = 0x9554
    // follows at byte 6.
    EXPECT_EQ(Word(image, 4), 0x6AAB);
    EXPECT_EQ(Word(image, 6), 0x9554);
    // Storing NoValue writes the unset pattern, 0xFFFF in both words, not the value with its
    // complement.
    image.FromPhysical(image.GetDefinition(DefTiming), NoValue, true);
    EXPECT_EQ(Word(image, 4), 0xFFFF);
    EXPECT_EQ(Word(image, 6), 0xFFFF);
}

TEST(VantorBinData, RoundToTakesHalvesUpAlsoBelowZero)
{
    // Each row is value, digits, result; halves go toward plus infinity, so -2.5 gives -2 and -0.5
    // gives 0, while 1.25 to one digit gives 1.3.
    const double rows[][3] = {{2.5, 0, 3},   {2.49, 0, 2},  {-2.5, 0, -2}, {-2.51, 0, -3},
                              {-0.5, 0, 0},  {1.25, 1, 1.3}, {7, 0, 7},    {27306.67, 0, 27307}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(CVantorBinData::RoundTo(r[0], static_cast<int>(r[1])), r[2]) << r[0];
}

TEST(VantorBinData, RawValuesOnlyForListedDefinitionsOfACompleteImage)
{
    CVantorBinData image;
    const std::vector<BYTE> before(image.GetImage(), image.GetImage() + CVantorBinData::kImageSize);
    // Identifiers outside the list must leave every byte of the image as it was.
    for (int refused : {0, -1, 24, 256})
        image.SetRawValue(refused, 0x1234);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), image.GetImage()));

    image.SetRawValue(DefLogReload, 400);
    EXPECT_EQ(image.GetRawValue(DefLogReload), 400);
    // Log reload is the pair at byte 84: 400 there and ~400 = 0xFE6F at byte 86.
    EXPECT_EQ(Word(image, 86), static_cast<uint16_t>(~400));
    EXPECT_TRUE(image.ArePairsValid());

    // A broken complement is found.
    BYTE bytes[1025];
    std::memcpy(bytes, image.GetImage(), sizeof bytes);
    // Flipping one bit of the complement breaks the pair; the 1025 bytes loaded are the 1024-byte
    // image and its sum byte.
    bytes[86] ^= 1;
    CVantorBinData broken;
    broken.LoadInitialImage(bytes, sizeof bytes);
    EXPECT_FALSE(broken.ArePairsValid());
}

// The last definition ("DIL-Switch", pair 22 at byte 88) is one of the list:
// it takes a value with its complement and gives it back, 0xFFFF unsets it,
// and its neighbours stay as they were.
TEST(VantorBinData, TheLastDefinitionTakesItsRawValue)
{
    CVantorBinData image;
    image.SetRawValue(DefLogReload, 400);
    const std::vector<BYTE> before(image.GetImage(), image.GetImage() + CVantorBinData::kImageSize);
    struct Row {
        uint16_t raw;
        uint16_t complement;
    };
    // Each row gives a raw value with the complement expected at byte 90; 0x0000 with 0xFFFF and
    // 0xFFFE with 0x0001 are valid pairs, while NoRaw writes 0xFFFF to both words.
    for (const Row r : {Row{0x0005, 0xFFFA}, Row{0x0000, 0xFFFF}, Row{0xFFFE, 0x0001}, Row{NoRaw, NoRaw}}) {
        SCOPED_TRACE(r.raw);
        image.SetRawValue(DefDilSwitch, r.raw);
        EXPECT_EQ(image.GetRawValue(DefDilSwitch), r.raw);
        EXPECT_EQ(Word(image, 88), r.raw);
        EXPECT_EQ(Word(image, 90), r.complement);
        EXPECT_TRUE(image.ArePairsValid());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i < 88 || i >= 92) {
                ASSERT_EQ(image.GetImage()[i], before[i]) << i;
            }
        }
    }
    EXPECT_EQ(image.GetRawValue(DefLogReload), 400);
}

TEST(VantorBinData, ModelDefaultsByMask)
{
    CVantorBinData image;
    EXPECT_EQ(image.GetDefaults().size(), 16u);
    struct Row {
        uint16_t mask;
        int definition;
        uint16_t raw;
    };
    // The rows run in order on one image, so each mask must also clear what the previous one set:
    // after the boat's 1536 the heli mask leaves the automatic brake at NoRaw, and the unknown
    // mask 0xFFFF leaves the RPM and temperature limits without a default.
    const Row rows[] = {
        {MaskCar, DefAutoBrake, 205},  {MaskCar, DefRPMLimit, 500},  {MaskCar, DefWayBW, 540},
        {MaskCar, DefStopPosFW, NoRaw}, {MaskCar, DefAccBrake, 48},  {MaskBoat, DefAutoBrake, 1536},
        {MaskBoat, DefWayFW, 540},     {MaskBoat, DefAccFW, 48},     {MaskWing, DefStopPosFW, 2400},
        {MaskWing, DefAccFW, 32},      {MaskHeli, DefFullPosFW, 3600}, {MaskHeli, DefAutoBrake, NoRaw},
        {0xFFFF, DefRPMLimit, NoRaw},  {0xFFFF, DefTemp1Limit, NoRaw},
    };
    for (const Row& r : rows) {
        image.ApplyModelDefaults(r.mask);
        EXPECT_EQ(image.GetDefinition(r.definition)->defaultRaw, r.raw) << std::hex << r.mask << " " << r.definition;
    }
}

TEST(VantorBinData, EveryOfferedModelIdentifiesAndHasShippedVoltageData)
{
    // Every offered model must identify from its designation, give its listed model text, and find
    // voltage data without the owner getting a message; its reference voltage must reach at least
    // the upper pack limit.
    for (const kv::resources::ControllerModel& m : kv::resources::ControllerModels()) {
        CDeviceIdent ident;
        const std::string designation = m.designation;
        EXPECT_NE(ident.ParseBannerLine(designation.c_str(), static_cast<int>(designation.size()), 1), 0)
            << designation;
        EXPECT_EQ(ident.GetModelText(), m.modelText) << designation;
        EXPECT_TRUE(ident.IsVantorValue() || ident.IsVantorSeries()) << designation;

        FakePort port;
        RecordingOwner owner;
        CVantorBinData image(nullptr, 0, &port);
        image.SetOwner(&owner);
        image.PrepareForModel(ident.GetModelText());
        EXPECT_TRUE(owner.messages.empty()) << designation;
        const CVantorEditDefinition* pack = image.GetDefinition(DefUMin);
        EXPECT_GE(pack->physical2, pack->limitHigh) << designation;
        EXPECT_LT(pack->limitLow, pack->limitHigh) << designation;
    }
}

TEST(VantorBinData, ModelDataFromTheProfileWinsAndUnknownModelsAreSaid)
{
    FakePort port;
    RecordingOwner owner;
    CVantorBinData image(nullptr, 0, &port);
    image.SetOwner(&owner);

    image.PrepareForModel("van-m-36.120");
    const CVantorEditDefinition* pack = image.GetDefinition(DefUMin);
    EXPECT_DOUBLE_EQ(pack->physical2, 64.409);
    EXPECT_DOUBLE_EQ(pack->limitLow, 18.0);
    EXPECT_DOUBLE_EQ(pack->limitHigh, 54.0);
    // The reference 64.409 gives 4095 / 64.409 = 63.58 steps per volt, so the 54 V upper limit
    // gives 3433.
    EXPECT_EQ(pack->spinFrom, 1144);   // 4095 / 64.409 x 18, rounded
    EXPECT_EQ(pack->spinTo, 3433);

    // The profile's own section for the model.
    WriteProfileString("Versions", "van-m-36.120", "MyCells");
    WriteProfileInt("MyCells", "RefVoltage", 40950);
    WriteProfileInt("MyCells", "MinVoltageLower", 10000);
    WriteProfileInt("MyCells", "MinVoltageUpper", 30000);
    image.PrepareForModel("van-m-36.120");
    EXPECT_DOUBLE_EQ(pack->physical2, 40.95);
    EXPECT_EQ(pack->spinFrom, 1000);
    EXPECT_EQ(pack->spinTo, 3000);
    const CVantorEditDefinition* cell = image.GetDefinition(DefUMinCell);
    EXPECT_EQ(cell->defaultRaw, 300);   // 3.0 V of the "Auto" pack
    EXPECT_TRUE(owner.messages.empty());

    // No reference voltage: 414. No entry, or a text that is no key: 413.
    WriteProfileInt("MyCells", "RefVoltage", 0);
    image.PrepareForModel("van-m-36.120");
    ASSERT_EQ(owner.messages.size(), 1u);
    EXPECT_EQ(owner.messages.back(), std::make_pair(WM_VANTOR_MESSAGE, LPARAM(414)));
    // Models with no entry, or texts holding ']', '=', '/', '[' or a line break, each give message
    // 413 once.
    for (const char* model : {"van-m-11.111", "van-m-36.120]", "a=b", "x/y", "[Versions", "line\nbreak"}) {
        owner.messages.clear();
        image.PrepareForModel(model);
        ASSERT_EQ(owner.messages.size(), 1u) << model;
        EXPECT_EQ(owner.messages.back(), std::make_pair(WM_VANTOR_MESSAGE, LPARAM(413))) << model;
    }
    // Removes the section and the entry so later tests see only the shipped model data.
    kv::Profile::Current().DeleteSection("MyCells");
    kv::Profile::Current().DeleteEntry("Versions", "van-m-36.120");

    // Without an owner nothing is set up.
    CVantorBinData alone(nullptr, 0, &port);
    alone.PrepareForModel("van-m-11.111");
    EXPECT_DOUBLE_EQ(alone.GetDefinition(DefUMin)->physical2, 28.626);
}

TEST(VantorBinData, PackTypeSetsTheCellLimitsAndItsDefault)
{
    FakePort port;
    port.Identify("vantor-m-36.120 V2.00");
    RecordingOwner owner;
    CVantorBinData image(nullptr, 0, &port);
    image.SetOwner(&owner);
    image.SetTypeOfPack(CTypeofPackData("LiFePo4", 2, 2.0, 3.0, 2.2));
    const CVantorEditDefinition* cell = image.GetDefinition(DefUMinCell);
    EXPECT_DOUBLE_EQ(cell->limitLow, 2.0);
    EXPECT_DOUBLE_EQ(cell->limitHigh, 3.0);
    // The default cell voltage 2.2 × 4095 / 64.409 = 139.87 is rounded to raw 140.
    EXPECT_EQ(cell->defaultRaw, static_cast<uint16_t>(CVantorBinData::RoundTo(4095 / 64.409 * 2.2, 0)));
    // A default outside the pack's range is their mean.
    EXPECT_DOUBLE_EQ(CTypeofPackData("x", 9, 1.0, 2.0, 5.0).defaultCell, 1.5);
}
