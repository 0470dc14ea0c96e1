/*
 * Tests two ways of identifying a device from the lines it sends. CDeviceIdent reads banner lines
 * one at a time; it moves a banner state through 0 to 3 and fills a type code, model text, long
 * name, version text and numeric version. The CDeviceBase classes, alone or through CDeviceList,
 * each answer an offered line with 1 when they take it. Order matters in several places: a
 * balancer model line counts only after a maker line and before any model line, and a
 * first-generation charger takes its display and number lines only after its type and version
 * lines. Resets clear names and versions, while some classes keep their parser texts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DeviceIdent.h"
#include "DeviceList.h"

namespace {

// A nonzero lenient lets a model line without a version be accepted, as the lenient cases below
// show.
int Banner(CDeviceIdent& ident, const std::string& line, int lenient = 0)
{
    return ident.ParseBannerLine(line.c_str(), static_cast<int>(line.size()), lenient);
}

// Offers one line to a single device class. A result of 1 means the class took the line.
int Offer(CDeviceBase& device, const std::string& line)
{
    return device.ParseIdentLine(line.c_str(), static_cast<int>(line.size()));
}

TEST(DeviceIdent, MarkerMakerAndBalancerLines)
{
    CDeviceIdent ident;
    EXPECT_EQ(ident.GetTypeCode(), -1);
    // A run of H characters moves the banner state to 1.
    EXPECT_EQ(Banner(ident, "HHHHHHHHHH"), 0);
    EXPECT_EQ(ident.GetBannerState(), 1);
    EXPECT_EQ(Banner(ident, "HHHHHHHHHHHH"), 0); // read again as 9, 6 and 3 characters
    EXPECT_EQ(ident.GetBannerState(), 1);
    // An "H: " line carrying the maker moves the state on to 2.
    EXPECT_EQ(Banner(ident, "H: Korvath Elektronik GmbH"), 0);
    EXPECT_EQ(ident.GetBannerState(), 2);

    struct Case {
        const char* line;
        int result;
        int type;
        const char* model;
    };
    // "Terrune 8" is written back as "Terrune 08". "Terrune 10" is refused, leaving type -1 and no
    // model text, yet the state still ends at 3.
    const Case cases[] = {
        {"Terrune 08", 1, 0, "Terrune 08"},
        {"Terrune 8", 1, 0, "Terrune 08"},
        {"Qarvenok 14", 1, 0, "Qarvenok 14"},
        {"Terrune 10", 0, -1, ""},
    };
    for (const Case& c : cases) {
        CDeviceIdent id;
        Banner(id, "Korvath Elektronik GmbH");
        EXPECT_EQ(Banner(id, c.line), c.result) << c.line;
        EXPECT_EQ(id.GetTypeCode(), c.type) << c.line;
        EXPECT_EQ(id.GetModelText(), c.model) << c.line;
        EXPECT_EQ(id.GetBannerState(), 3) << c.line;
        EXPECT_EQ(id.IsBalancerModel(), c.result == 1) << c.line;
    }
    // After a model line the state is 3: a balancer line is then ignored.
    CDeviceIdent late;
    Banner(late, "Korvath Elektronik GmbH");
    // The model line sets type 12 and state 3, so the balancer line after it returns 0 and the
    // type stays 12.
    Banner(late, "vantor-m-36.120 V2.00");
    EXPECT_EQ(Banner(late, "Terrune 08"), 0);
    EXPECT_EQ(late.GetTypeCode(), 12);
}

TEST(DeviceIdent, ModelLines)
{
    struct Case {
        const char* line;
        int lenient;
        int result;
        int type;
        const char* model;
        const char* longName;
        const char* versionText;
        double version;
        const char* displayName;
    };
    // Each row gives the result, type code, short model text, long name, version text, numeric
    // version and display name for one line. Refused lines leave type -1 and empty texts, but
    // still state 3. A value-model line without a version needs lenient parsing. A zelmarkion
    // model text has a space in one case ("zelm 7.30-6") and none in the other ("zelm10.36-12").
    const Case cases[] = {
        {"Dovrinak 3 V1.20", 0, 1, 10, "Dovrinak 3", "", "1.20", 1.2, ""},
        {"Dovrinak 3 V1.20                        x", 0, 0, -1, "", "", "", 0.0, ""}, // > 40 characters
        {"vantor-value-24.40e V1.05", 0, 1, 11, "van-val-24.40e", "vantor-value-24.40e", "1.05", 1.05,
         "vantor-value-24.40e V1.05"},
        {"vantor-value-24.40e", 0, 0, -1, "", "", "", 0.0, ""},
        {"vantor-value-24.40e", 1, 1, 11, "van-val-24.40e", "vantor-value-24.40e", "", 0.0, ""},
        {"vantor-m-36.120 V2.00", 0, 1, 12, "van-m-36.120", "vantor-m-36.120", "2.00", 2.0, "vantor-m-36.120 V2.00"},
        {"vantor-m-9.120 V2.00", 0, 0, -1, "", "", "", 0.0, ""},
        {"vantor-l-50.200 V3.10", 0, 1, 13, "van-l-50.200", "vantor-l-50.200", "3.10", 3.1, "vantor-l-50.200 V3.10"},
        {"vantor-xl-36.250 V2.01", 0, 1, 14, "van-xl-36.250", "vantor-xl-36.250", "2.01", 2.01,
         "vantor-xl-36.250 V2.01"},
        {"vantor-xxl-63.400 V1.00", 0, 1, 15, "van-xxl-63.400", "vantor-xxl-63.400", "1.00", 1.0,
         "vantor-xxl-63.400 V1.00"},
        {"ostel8 V1.2", 0, 1, 4, "ostel8", "", "", 0.0, ""},
        {"ostel4+2 V1.0", 0, 1, 3, "ostel4+2", "", "", 0.0, ""},
        {"pellwix V2.0", 0, 1, 6, "pellwix", "", "", 0.0, ""},
        {"ostel8 V0.5", 0, 0, -1, "", "", "", 0.0, ""},
        {"zelmarkion 7.30-6", 0, 1, 16, "zelm 7.30-6", "", "", 0.0, ""},
        {"zelmarkion 10.36-12", 0, 1, 16, "zelm10.36-12", "", "", 0.0, ""},
        {"zelmarkion II-14.300", 0, 1, 7, "zelm-14-300", "", "", 0.0, ""},
        {"zelmarkion II-2x7.200", 0, 1, 7, "zelm-2x7-200", "", "", 0.0, ""},
        {"zelmarkion 14-300", 0, 0, -1, "", "", "", 0.0, ""},
    };
    for (const Case& c : cases) {
        CDeviceIdent id;
        // Only whether the result is nonzero is compared, not its exact value.
        EXPECT_EQ(Banner(id, c.line, c.lenient) != 0, c.result != 0) << c.line;
        EXPECT_EQ(id.GetTypeCode(), c.type) << c.line;
        EXPECT_EQ(id.GetModelText(), c.model) << c.line;
        EXPECT_EQ(id.GetLongModelName().toStdString(), c.longName) << c.line;
        EXPECT_EQ(id.GetVersionText().toStdString(), c.versionText) << c.line;
        EXPECT_DOUBLE_EQ(id.GetVersion(), c.version) << c.line;
        EXPECT_EQ(id.BuildDisplayName().toStdString(), c.displayName) << c.line;
        EXPECT_EQ(id.GetBannerState(), 3) << c.line;
    }
    // The value model answers as a value model and not as part of the series.
    CDeviceIdent val;
    Banner(val, "vantor-value-24.40e V1.05");
    EXPECT_TRUE(val.IsVantorValue());
    EXPECT_FALSE(val.IsVantorSeries());
    QString model;
    val.GetModelName(model);
    EXPECT_EQ(model, QStringLiteral("van-val-24.40e"));
}

TEST(DeviceIdent, LongControllerLineOnlyResetsTheVersion)
{
    CDeviceIdent id;
    Banner(id, "Softwareversion = 2.5");
    EXPECT_DOUBLE_EQ(id.GetVersion(), 2.5);
    // At 61 characters the line exceeds the 40 the model steps accept, so only the version is
    // reset.
    const std::string longLine = "vantor-m-36.120 V2.00" + std::string(40, ' '); // 61 characters
    EXPECT_EQ(Banner(id, longLine), 0);
    EXPECT_EQ(id.GetVersion(), 0.0);
    EXPECT_EQ(id.GetBannerState(), 3);
    EXPECT_EQ(id.GetVersionText().toStdString(), "2.50"); // only the model steps rewrite it
}

TEST(DeviceIdent, SoftwareVersionLines)
{
    struct Case {
        const char* line;
        const char* versionText;
        double version;
    };
    // "Software Version" lines set only the text and leave the number at 0. An out-of-range 300
    // leaves both as SetVersion(7.0) made them. "Softwareversion =" sets both, and 700 clears
    // both. None of these lines moves the banner state off 0.
    const Case cases[] = {
        {"Software Version 12", "12", 0.0},  {"Software Version.12", "12", 0.0},
        {"Software Version 300", "x", 7.0}, // unchanged
        {"Softwareversion = 2.5", "2.50", 2.5}, {"Softwareversion = 700", "", 0.0},
    };
    for (const Case& c : cases) {
        CDeviceIdent id;
        id.SetVersion(7.0);
        // Holds the text that SetVersion(7.0) produced, for the row marked "x".
        const std::string before = id.GetVersionText().toStdString();
        EXPECT_EQ(Banner(id, c.line), 0) << c.line;
        EXPECT_EQ(id.GetVersionText().toStdString(), std::strcmp(c.versionText, "x") == 0 ? before : c.versionText)
            << c.line;
        EXPECT_DOUBLE_EQ(id.GetVersion(), c.version) << c.line;
        EXPECT_EQ(id.GetBannerState(), 0) << c.line;
    }
}

TEST(DeviceIdent, VersionRange)
{
    CDeviceIdent id;
    // With true, 120 is in range; with false it is not. With true, 0.5 is out of range.
    id.SetVersion(120.0);
    EXPECT_TRUE(id.IsVersionInRange(true));
    EXPECT_FALSE(id.IsVersionInRange(false));
    id.SetVersion(0.5);
    EXPECT_FALSE(id.IsVersionInRange(true));
}

TEST(DeviceClasses, ControllerLinesThroughTheList)
{
    CDeviceObjects devices;
    CDeviceList list;
    // Fill registers the device objects with the list; the assertion checks that there are eight.
    devices.Fill(list);
    ASSERT_EQ(list.GetCount(), 8);
    const std::string line = "vantor-xl-36.250 V2.01";
    // The list hands the line to the class that takes it, makes that class current, and leaves the
    // other classes' names empty.
    EXPECT_EQ(list.OfferLine(line.c_str(), static_cast<int>(line.size())), 1);
    ASSERT_EQ(list.GetCurrent(), &devices.vantorXL);
    EXPECT_EQ(devices.vantorXL.GetNameRef(), QStringLiteral("36.250"));
    EXPECT_EQ(devices.vantorXL.GetTypeText(), QStringLiteral("vantor-xl-36.250"));
    EXPECT_EQ(devices.vantorXL.GetTypeShortText(), QStringLiteral("vantor-xl"));
    EXPECT_DOUBLE_EQ(devices.vantorXL.GetVersion(), 2.01);
    EXPECT_TRUE(devices.vantorXL.IsIdentified());
    EXPECT_EQ(devices.vantorXL.GetVersionText(), QStringLiteral("2.01"));
    for (CDeviceBase* other : {static_cast<CDeviceBase*>(&devices.zelmark), static_cast<CDeviceBase*>(&devices.vantorVal),
                               static_cast<CDeviceBase*>(&devices.vantorM), static_cast<CDeviceBase*>(&devices.vantorL)})
        EXPECT_TRUE(other->IsNameEmpty());

    // Version 700 is refused: the list answers 0 and drops its current device, while vantorXL
    // keeps version 2.01.
    const std::string bad = "vantor-xl-36.250 V700";
    EXPECT_EQ(list.OfferLine(bad.c_str(), static_cast<int>(bad.size())), 0);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_DOUBLE_EQ(devices.vantorXL.GetVersion(), 2.01);

    // Reset all but one keeps that one; with none also the current device goes.
    EXPECT_EQ(Offer(devices.vantorM, "vantor-m-36.120 V2.00"), 1);
    // Every other device loses its name, and its version drops to -1.
    list.ResetAllExcept(&devices.vantorXL);
    EXPECT_FALSE(devices.vantorXL.IsNameEmpty());
    EXPECT_TRUE(devices.vantorM.IsNameEmpty());
    EXPECT_EQ(devices.vantorM.GetVersion(), -1.0);
    list.OfferLine(line.c_str(), static_cast<int>(line.size()));
    // With nullptr, every device is reset, including the current one.
    list.ResetAllExcept(nullptr);
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_TRUE(devices.vantorXL.IsNameEmpty());
}

TEST(DeviceClasses, ControllerTypeTexts)
{
    CVantorVal val;
    // The type text drops the trailing "e", giving "vantor-value-24.40", and this class has no
    // short type text.
    EXPECT_EQ(Offer(val, "vantor-value-24.40e V1.05"), 1);
    EXPECT_EQ(val.GetTypeText(), QStringLiteral("vantor-value-24.40"));
    EXPECT_TRUE(val.GetTypeShortText().isEmpty());
    EXPECT_EQ(Offer(val, "H: vantor-value-12.60o V1.10"), 1); // an "H" group is dropped
    EXPECT_EQ(val.GetNameRef(), QStringLiteral("12.60o"));
    CVantorVal fresh;
    // A fresh object refuses the 24.50e type.
    EXPECT_EQ(Offer(fresh, "vantor-value-24.50e V1.05"), 0);
    // While an earlier name remains, a rejected type still answers with the version step.
    EXPECT_EQ(Offer(val, "vantor-value-24.50e V1.07"), 1);
    EXPECT_EQ(val.GetNameRef(), QStringLiteral("12.60o"));
    // A failed type keeps the earlier name, so SetType still answers nonzero.
    EXPECT_EQ(val.SetType(QStringLiteral("99.99x")), 1);
    EXPECT_EQ(val.GetNameRef(), QStringLiteral("12.60o"));

    CVantorL l;
    // Both classes refuse a 9.120 type, but only the L class sets its invalid flag.
    EXPECT_EQ(Offer(l, "vantor-l-9.120 V1.00"), 0);
    EXPECT_EQ(l.IsTypeInvalid(), 1);
    CVantorM m;
    EXPECT_EQ(Offer(m, "vantor-m-9.120 V1.00"), 0);
    EXPECT_EQ(m.IsTypeInvalid(), 0);
    // The M class accepts 10.20 and prefixes it with "vantor-m-".
    EXPECT_EQ(Offer(m, "vantor-m-10.20 V1.00"), 1);
    EXPECT_EQ(m.GetTypeText(), QStringLiteral("vantor-m-10.20"));
    EXPECT_EQ(m.GetPrefixW(), QStringLiteral("vantor-m-"));
    CVantorXXL xxl;
    EXPECT_EQ(Offer(xxl, "vantor-xxl-63.400 V1.00"), 1);
    EXPECT_EQ(xxl.GetTypeText(), QStringLiteral("vantor-xxl-63.400"));
}

TEST(DeviceClasses, VersionRules)
{
    struct Case {
        double version;
        bool valid;
    };
    // Valid versions lie between 0 and 655.35, yet 0.005 is refused, as are 655.36 and negatives.
    for (const Case& c : {Case{0.0, true}, Case{655.35, true}, Case{0.005, false}, Case{655.36, false},
                          Case{-1.0, false}})
        EXPECT_EQ(CDeviceBase::IsValidVersion(c.version), c.valid) << c.version;
    CVantorXL high;
    Offer(high, "vantor-xl-36.250 V120.00");
    // A device at version 120 allows an update to 1.0. One at 2.00 refuses 1.0 and allows 2.0. A
    // device with no version shows "---" and allows nothing.
    EXPECT_TRUE(high.IsUpdateAllowed(1.0));
    CVantorXL low;
    Offer(low, "vantor-xl-36.250 V2.00");
    EXPECT_FALSE(low.IsUpdateAllowed(1.0));
    EXPECT_TRUE(low.IsUpdateAllowed(2.0));
    CVantorXL none;
    EXPECT_EQ(none.GetVersionText(), QStringLiteral("---"));
    EXPECT_FALSE(none.IsUpdateAllowed(5.0));
}

TEST(DeviceClasses, FirstGenerationCharger)
{
    CZelmark z;
    // The number line is refused before the type line and taken after it.
    EXPECT_EQ(Offer(z, "Device Number = 17"), 0); // before the type line
    EXPECT_EQ(Offer(z, "zelmarkion 7.30-6"), 1);
    EXPECT_EQ(z.GetNameRef(), QStringLiteral("7.30-6"));
    EXPECT_EQ(z.GetTypeShortText(), QStringLiteral("zelmarkion"));
    EXPECT_EQ(z.GetTypeText(), QStringLiteral("zelm 7.30-6"));
    // The type alone does not identify the device. It also needs the version and display lines
    // that follow.
    EXPECT_FALSE(z.IsIdentified());
    EXPECT_EQ(Offer(z, "Displayhardware = 1"), 0); // before the software version
    EXPECT_EQ(Offer(z, "Softwareversion = 2.10"), 1);
    EXPECT_FALSE(z.IsIdentified());
    // Display software 255 and display hardware 0 are refused. Only hardware 1 and software 3
    // complete the identification.
    EXPECT_EQ(Offer(z, "Displaysoftware = 255"), 0);
    EXPECT_EQ(Offer(z, "Displayhardware = 0"), 0);
    EXPECT_EQ(Offer(z, "Displayhardware = 1"), 1);
    EXPECT_EQ(Offer(z, "Displaysoftware = 3"), 1);
    EXPECT_TRUE(z.IsIdentified());
    EXPECT_EQ(Offer(z, "Device Number = 17"), 1);
    QString text;
    z.GetDeviceNumberText(text);
    EXPECT_EQ(text, QStringLiteral("17"));
    // A serial-number line replaces the device number, so the 17 becomes 21.
    EXPECT_EQ(Offer(z, "Serial Number = 21"), 1);
    EXPECT_EQ(z.GetDeviceNumber(), 21u);
    z.GetDisplayHardwareText(text);
    EXPECT_EQ(text, QStringLiteral("1"));
    // Reset turns the display hardware and device number texts back into "---".
    z.Reset();
    z.GetDisplayHardwareText(text);
    EXPECT_EQ(text, QStringLiteral("---"));
    z.GetDeviceNumberText(text);
    EXPECT_EQ(text, QStringLiteral("---"));
    // The hardware value set directly prints without decimals.
    z.SetDisplayHardware(2.0);
    z.GetDisplayHardwareText(text);
    EXPECT_EQ(text, QStringLiteral("2"));
    EXPECT_EQ(Offer(z, "zelmarkion 8.30-6"), 0);
}

TEST(DeviceClasses, SecondGenerationAndCardCharger)
{
    struct Case {
        const char* line;
        int answer;
        bool invalid;
        const char* name;
        const char* typeText;
    };
    // II-14.299 and 3x7-100 are refused and set the invalid flag. The first-generation line is
    // refused without setting it. The name keeps its "II-" prefix, while the type text turns it
    // into "zelm-" with the dot replaced by a dash.
    const Case cases[] = {
        {"zelmarkion II-14.300 V1.00", 1, false, "II-14.300", "zelm-14-300"},
        {"zelmarkion 14-150 V1.00", 1, false, "14-150", "zelm-14-150"},
        {"zelmarkion II-2x7.200 V1.00", 1, false, "II-2x7.200", "zelm-2x7-200"},
        {"zelmarkion II-14.299 V1.00", 0, true, "", ""},
        {"zelmarkion 3x7-100 V1.00", 0, true, "", ""},
        {"zelmarkion 7.30-6 V1.00", 0, false, "", ""},
    };
    for (const Case& c : cases) {
        CZelmark2 z;
        EXPECT_EQ(Offer(z, c.line), c.answer) << c.line;
        EXPECT_EQ(z.IsTypeInvalid() != 0, c.invalid) << c.line;
        EXPECT_EQ(z.GetNameRef().toStdString(), c.name) << c.line;
        EXPECT_EQ(z.GetTypeText().toStdString(), c.typeText) << c.line;
        EXPECT_EQ(z.IsIdentified(), c.answer == 1) << c.line;
    }
    CZelmark2 longLine;
    const std::string l = "zelmarkion II-14.300 Num=4711, HW=1.5, FW=V2.05-Update";
    ASSERT_GT(l.size(), 40u);
    // This class accepts a line longer than 40 characters and reads the number after "Num=" and
    // the version after "FW=V".
    EXPECT_EQ(Offer(longLine, l), 1);
    EXPECT_EQ(longLine.GetDeviceNumber(), 4711u);
    EXPECT_DOUBLE_EQ(longLine.GetVersion(), 2.05);
    EXPECT_EQ(longLine.GetTypeShortText(), QStringLiteral("zelmarkionII"));

    CDovrinak3 d;
    // The model number must be 3. "Dovrinak 4" is refused.
    EXPECT_EQ(Offer(d, "Dovrinak 4 V1.20"), 0);
    EXPECT_EQ(Offer(d, "Dovrinak 3 V1.20"), 1);
    EXPECT_EQ(d.GetNameRef(), QStringLiteral("3"));
    EXPECT_EQ(d.GetTypeShortText(), QStringLiteral("Dovrinak3"));
    EXPECT_EQ(d.GetTypeText(), QStringLiteral("Dovrinak 3"));
    EXPECT_DOUBLE_EQ(d.GetVersion(), 1.2);
    EXPECT_TRUE(d.IsIdentified());
    EXPECT_EQ(d.IsTypeInvalid(), 0);
    // Only the "Serialnumber" spelling is taken, so the number stays 99. Display lines are refused
    // by this class.
    EXPECT_EQ(Offer(d, "Serialnumber = 99"), 1);
    EXPECT_EQ(Offer(d, "Serial Number = 98"), 0);
    EXPECT_EQ(d.GetDeviceNumber(), 99u);
    EXPECT_EQ(Offer(d, "Displayhardware = 1"), 0);
}

TEST(DeviceIdent, LenientRadioAndMixedControllerLines)
{
    // A model name chosen by the user carries no version: accepted only leniently.
    CDeviceIdent chosen;
    // The lenient call accepts the versionless name, but leaves the version text and display name
    // empty.
    EXPECT_NE(Banner(chosen, "vantor-m-36.120", 1), 0);
    EXPECT_EQ(chosen.GetTypeCode(), 12);
    EXPECT_EQ(chosen.GetLongModelName(), QStringLiteral("vantor-m-36.120"));
    EXPECT_TRUE(chosen.GetVersionText().isEmpty());
    EXPECT_TRUE(chosen.BuildDisplayName().isEmpty());

    struct Case {
        const char* line;
        int type;
        const char* model;
    };
    const Case cases[] = {
        {"ostel12 V1.0", 5, "ostel12"},
        {"marrask V1.0", 6, "marrask"},
        {"ostel99 V1.0", -1, ""}, // an unknown name leaves the record reset
        // A value-model type text on a larger controller's line names that controller.
        {"vantor-xl-24.40e V1.00", 14, "van-xl-24.40e"},
        // A larger controller's type text on a value-model line names nothing.
        {"vantor-value-36.120 V1.00", -1, ""},
    };
    for (const Case& c : cases) {
        CDeviceIdent id;
        Banner(id, "vantor-l-50.200 V3.10"); // an earlier model
        // A nonzero result is expected exactly when a type code is.
        EXPECT_EQ(Banner(id, c.line) != 0, c.type != -1) << c.line;
        EXPECT_EQ(id.GetTypeCode(), c.type) << c.line;
        EXPECT_EQ(id.GetModelText(), c.model) << c.line;
    }
    CDeviceIdent balancer;
    Banner(balancer, "Korvath Elektronik GmbH");
    // With a maker line and no model line before it, the balancer line is taken.
    EXPECT_NE(Banner(balancer, "Qarvenok 08"), 0);
    EXPECT_EQ(balancer.GetModelText(), "Qarvenok 08");
    EXPECT_TRUE(balancer.IsBalancerModel());
}

TEST(DeviceClasses, ResetsKeepOrClearTheTypeParsers)
{
    // The larger controllers keep their own parser's texts over a reset; only the name,
    // the version and the value parser are cleared.
    CVantorXL xl;
    EXPECT_EQ(Offer(xl, "vantor-xl-36.250 V2.01"), 1);
    xl.Reset();
    EXPECT_TRUE(xl.IsNameEmpty());
    EXPECT_FALSE(xl.IsIdentified());
    // The type text survives the reset.
    EXPECT_EQ(xl.GetTypeText(), QStringLiteral("vantor-xl-36.250"));
    // The second charger generation clears its parser with its invalid flag.
    CZelmark2 z;
    EXPECT_EQ(Offer(z, "zelmarkion II-14.299 V1.00"), 0);
    EXPECT_EQ(z.IsTypeInvalid(), 1);
    z.Reset();
    // The reset also clears the invalid flag.
    EXPECT_EQ(z.IsTypeInvalid(), 0);
    CZelmark first;
    EXPECT_EQ(Offer(first, "zelmarkion 7.30-6"), 1);
    EXPECT_EQ(Offer(first, "Serialnumber = 5"), 1);
    EXPECT_EQ(first.GetDeviceNumber(), 5u);
    // An out-of-range software version is refused and sets the version to -1.
    EXPECT_EQ(Offer(first, "Softwareversion = 700"), 0);
    EXPECT_EQ(first.GetVersion(), -1.0);
}

} // namespace
