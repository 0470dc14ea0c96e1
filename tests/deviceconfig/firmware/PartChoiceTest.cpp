/*
 * Checks how the scripted firmware engine picks a part of a firmware container for a device, and
 * why it refuses one. Tests build a container with AddPart and hand it to the engine. They then
 * feed identification lines through OnLine, so the engine's own device objects learn their type,
 * or pass separate device objects to the Find functions. Results are part indices (-1 for no
 * match), the host's last info text and whether an image was loaded.
 */
#include "ScriptedFirmwareEngine.h"

#include "DeviceClasses.h"
#include "DeviceList.h"

#include <gtest/gtest.h>

namespace {

using kvtest::AddPart;
using kvtest::ScriptedFirmwareEngine;

// The engine's own device objects, identified from their lines.
void Identify(ScriptedFirmwareEngine& e, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        e.OnLine(line, -1);
}

TEST(PartChoice, ChargerPartsByDeviceClass)
{
    ScriptedFirmwareEngine e;
    CFirmwareContainer c;
    AddPart(c, "Display", 1);
    AddPart(c, "7.30-6", 4);
    AddPart(c, "14", 1);
    AddPart(c, "3", 1);
    e.SetContainer(c);

    CZelmark zelmark;
    CZelmark2 zelmark2;
    CDovrinak3 dovrinak3;
    // An unnamed device and a null device both give -1.
    EXPECT_EQ(e.FindZelmarkPart(&zelmark), -1);   // no name yet
    EXPECT_EQ(e.FindZelmarkPart(nullptr), -1);
    ASSERT_TRUE(zelmark.SetType("7.30-6"));
    ASSERT_TRUE(zelmark2.SetType("14-300"));
    ASSERT_TRUE(dovrinak3.SetType("3"));
    // Part indices follow the AddPart order: Display 0, 7.30-6 1, 14 2, 3 3.
    EXPECT_EQ(e.FindZelmarkPart(&zelmark), 1);
    EXPECT_EQ(e.FindZelmarkPart(&zelmark2), 2);   // its first two characters
    EXPECT_EQ(e.FindZelmarkPart(&dovrinak3), 3);
    // A wanted name counts for every charger; "Display" reads as "display".
    EXPECT_EQ(e.FindZelmarkPart(&zelmark, "display"), 0);
    EXPECT_EQ(e.FindZelmarkPart(&dovrinak3, "Display"), 0);
}

TEST(PartChoice, ControllerPartsByName)
{
    ScriptedFirmwareEngine e;
    CFirmwareContainer c;
    AddPart(c, "24.80", 1);
    AddPart(c, "24.120", 1);
    e.SetContainer(c);
    CVantorM m;
    // An unnamed controller gives -1; a name must match a part exactly, so 32.120 finds none.
    EXPECT_EQ(e.FindVantorPart(&m), -1);
    ASSERT_TRUE(m.SetType("24.120"));
    EXPECT_EQ(e.FindVantorPart(&m), 1);
    ASSERT_TRUE(m.SetType("32.120"));
    EXPECT_EQ(e.FindVantorPart(&m), -1);
}

// The display part as its own update (target 17): taken only with exactly one bank.
TEST(PartChoice, TheDisplayPartNeedsExactlyOneBank)
{
    struct Case
    {
        int displayBanks;
        bool found;
    };
    // The display part is always added second, so index 1 is expected in both cases.
    for (const Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.displayBanks);
        ScriptedFirmwareEngine e;
        CFirmwareContainer container;
        AddPart(container, "7.30-6", 4);
        // 136 is passed as the bank size, and it reappears as the loaded total.
        AddPart(container, "Display", c.displayBanks, 136);
        e.SetContainer(container);
        Identify(e, {"* zelmarkion 7.30-6", "* Softwareversion = 2.10", "* Displayhardware = 1",
                     "* Displaysoftware = 3"});
        // With the display target, the first tick chooses the part and loads it.
        e.Start(bootloader::kZelmarkDisplay, "/tmp/c.zmx");
        e.Tick();
        EXPECT_EQ(e.GetPartIndex(), 1);
        EXPECT_EQ(e.GetLoadedImage() != nullptr, c.found);
        if (c.found) {
            // State 1 follows a successful load; without one, the engine stops in state 30 with No
            // DisplayData!.
            EXPECT_EQ(e.GetBootState(), 1);
            EXPECT_EQ(e.GetTotals().bytes, 136);
        } else {
            EXPECT_EQ(e.GetBootState(), 30);
            EXPECT_EQ(e.host.LastInfo(), "No DisplayData!");
        }
    }
}

TEST(PartChoice, WhyNoPartIsTaken)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> lines;
        int target;
        double containerVersion;
        std::string info;
    };
    const Case cases[] = {
        {"controller missing", {"* vantor-m-32.120 V2.00"}, 12, 3.0, "vantor-m-32.120 not found!"},
        {"controller newer", {"* vantor-m-24.120 V2.00"}, 12, 1.5, "vantor-m-24.120 Firmware is up to date!"},
        {"charger missing",
         {"* zelmarkion 6.30-5", "* Softwareversion = 2.10", "* Displayhardware = 1", "* Displaysoftware = 3"},
         16,
         3.0,
         "zelm 6.30-5 not found in firmware file!"},
        {"charger newer",
         {"* zelmarkion 7.30-6", "* Softwareversion = 2.10", "* Displayhardware = 1", "* Displaysoftware = 3"},
         16,
         2.0,
         "zelm 7.30-6 Firmware is up to date!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedFirmwareEngine e;
        CFirmwareContainer container;
        // Target 12 gets a controller part 24.120, target 16 a charger part 7.30-6 with four
        // banks.
        AddPart(container, c.target == 12 ? "24.120" : "7.30-6", c.target == 12 ? 1 : 4);
        container.version = c.containerVersion;
        e.SetContainer(container);
        for (const char* line : c.lines)
            e.OnLine(line, -1);
        e.SetTargetId(c.target);
        CDeviceBase* device = e.DeviceForTarget(c.target);
        ASSERT_NE(device, nullptr);
        // The lines must have identified the target's device before a Select call.
        ASSERT_TRUE(device->IsIdentified());
        const int result = c.target == 12 ? e.SelectVantorPart(device) : e.SelectZelmarkPart(device);
        // Select returns 0 in every case, leaving only the info text and no loaded image.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(e.host.LastInfo(), c.info);
        EXPECT_EQ(e.GetLoadedImage(), nullptr);
    }
}

TEST(PartChoice, ContainerBanksThatCannotBeSent)
{
    ScriptedFirmwareEngine e;
    CFirmwareContainer c;
    AddPart(c, "24.120", 1);
    e.SetContainer(c);
    e.SetPartIndex(0);
    const unsigned char bytes[272] = {};
    // No bytes, a size of no whole block, no part chosen: "Firmwareupdate ERROR!" each time.
    EXPECT_EQ(e.LoadImage(nullptr, 68), 0);
    EXPECT_EQ(e.LoadImage(bytes, 100), 0);
    e.SetPartIndex(-1);
    EXPECT_EQ(e.LoadImage(bytes, 68), 0);
    EXPECT_EQ(std::count(e.host.status.begin(), e.host.status.end(), "Firmwareupdate ERROR!"), 3);
    e.SetPartIndex(0);
    // With a part and 272 bytes it also returns 0 but keeps the image, with zero pages because no
    // row has set the block limit.
    EXPECT_EQ(e.LoadImage(bytes, 272), 0);   // maxBlocks is 0 before a conversation chose its row
    EXPECT_NE(e.GetLoadedImage(), nullptr);
    EXPECT_EQ(e.GetTotals().pages, 0);
}

} // namespace
