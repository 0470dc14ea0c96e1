// The "Graph Selection" dialog and the font and colour dialogs of the views.
#include "CrvSelDlg.h"
#include "MyFontColor.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "QtFontColorDialogs.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <gtest/gtest.h>

namespace {

// Points the global EngineDeviceKindFlags at its own five flags for as long as it lives, so a
// dialog built meanwhile sees the listed device kinds. Each kind must lie in 0 to 4. The
// destructor sets the global back to nullptr, so a KindScope must outlive every dialog that reads
// it, which the loops below ensure by declaring it first.
struct KindScope
{
    explicit KindScope(std::initializer_list<int> kinds)
    {
        for (int k : kinds)
            flags[k] = true;
        EngineDeviceKindFlags = flags;
    }
    ~KindScope() { EngineDeviceKindFlags = nullptr; }
    bool flags[5] = {};
};

// Lists the quantities whose box is not hidden, in index order. It calls Box(q) for every quantity
// without a null check, so it suits only the standard layout, where each quantity has a box.
std::vector<int> Shown(const CCrvSelDlg& dlg)
{
    std::vector<int> shown;
    for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
        if (!dlg.Box(q)->isHidden())
            shown.push_back(q);
    return shown;
}

// With only the charger kind, each caption carries the quantity index in front; for example, box 9
// reads "9 Cells Voltage", and box 0 (Time) is disabled so it cannot be unticked.
TEST(CurveSelectionDialog, CaptionsAreNumberedAsTheyLoad)
{
    KindScope charger({0});
    CCrvSelDlgXfer record;
    CCrvSelDlg dlg(nullptr, record, 0, false);
    EXPECT_EQ(dlg.Box(0)->text(), QStringLiteral("0 Time"));
    EXPECT_EQ(dlg.Box(9)->text(), QStringLiteral("9 Cells Voltage"));
    EXPECT_EQ(dlg.Box(12)->text(), QStringLiteral("12 Movrak Uc12"));
    EXPECT_EQ(dlg.Box(20)->text(), QStringLiteral("20 Battery temperature"));
    EXPECT_FALSE(dlg.Box(0)->isEnabled());
    // The controller's captions do not exist: the standard ones stand.
    CCrvSelDlg controller(nullptr, record, 0, true);
    EXPECT_EQ(controller.Box(1)->text(), QStringLiteral("1 Voltage"));
}

// Each case sets the device kinds and the output, then compares the visible boxes. For example, a
// receiver battery offers 12 to 14 on output 1 but only 0 to 8 on output 2. With every kind
// present, boxes 6, 9, 10 and 11 are dropped while 12 to 20 appear.
TEST(CurveSelectionDialog, BoxesOfferedPerOutputAndDeviceKind)
{
    CCrvSelDlgXfer record;
    struct Case
    {
        const char* name;
        std::initializer_list<int> kinds;
        int output;
        std::vector<int> shown;
    } cases[] = {
        {"charger, output 1", {0}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"speed controller", {2}, 0, {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 18, 19, 20}},
        {"receiver battery", {4}, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14}},
        {"receiver battery, output 2", {4}, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"all kinds", {0, 1, 2, 3, 4}, 0, {0, 1, 2, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        // The scope is built before the dialog in each pass, so the flags are set when the
        // constructor reads them and reset only after the dialog is gone.
        KindScope kinds(c.kinds);
        CCrvSelDlg dlg(nullptr, record, c.output, false);
        EXPECT_EQ(Shown(dlg), c.shown) << c.name;
    }
}

TEST(CurveSelectionDialog, GroupsExcludeEachOtherAndOnlyOkChangesTheRecord)
{
    KindScope all({0, 1, 2, 3, 4});
    CCrvSelDlgXfer record;
    // A record flag index is the box number minus one, because box 0 has no flag: flags[8] belongs
    // to box 9 and flags[11] to box 12.
    record.flags[8] = 1;    // cells
    record.flags[9] = 7;    // Voltage 12bit: not offered, passes through
    record.flags[11] = 1;   // Movrak Uc12
    kvtest::Ui().Clear();
    // The queued function runs when DoModal is called and works the boxes. Its return value
    // becomes the dialog's result, which DoModal reports as IDOK or IDCANCEL.
    kvtest::Ui().QueueModal([](QDialog& d) {
        auto& dlg = dynamic_cast<CCrvSelDlg&>(d);
        dlg.Box(16)->click();   // a controller value clears the Movrak values
        EXPECT_FALSE(dlg.Box(12)->isChecked());
        dlg.Box(13)->click();   // a Movrak value clears the cells and the controller values
        EXPECT_FALSE(dlg.Box(9)->isChecked());
        EXPECT_FALSE(dlg.Box(16)->isChecked());
        EXPECT_TRUE(dlg.Box(13)->isChecked());
        dlg.adjustSize();
        const QString path = kvtest::ArtifactPath(QStringLiteral("graph-selection.png"));
        EXPECT_TRUE(dlg.grab().save(path));
        std::printf("window picture: %s\n", qPrintable(path));
        // Rejecting must leave the record as it was: flags[8] and flags[11] keep their 1 although
        // both boxes were cleared inside the dialog.
        return int(QDialog::Rejected);
    });
    CCrvSelDlg cancelled(nullptr, record, 0, false);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(record.flags[8], 1);
    EXPECT_EQ(record.flags[11], 1);

    // Traced to the checks below: unticking box 2 gives flags[1] 0, and clicking box 13 clears the
    // cells (flags[8] 0) and sets flags[12]. Box 12 stays ticked because one Movrak value does not
    // clear another. flags[9] has no box and keeps its 7.
    kvtest::Ui().QueueModal([](QDialog& d) {
        auto& dlg = dynamic_cast<CCrvSelDlg&>(d);
        dlg.Box(2)->setChecked(false);
        dlg.Box(13)->click();
        return int(QDialog::Accepted);
    });
    CCrvSelDlg ok(nullptr, record, 0, false);
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_EQ(record.flags[0], 1);
    EXPECT_EQ(record.flags[1], 0);
    EXPECT_EQ(record.flags[8], 0);
    EXPECT_EQ(record.flags[9], 7);
    EXPECT_EQ(record.flags[11], 1);
    EXPECT_EQ(record.flags[12], 1);
}

// Tessarin's dialog: no Power box, the 12-bit voltages offered, every box of
// an output shown whatever the device kinds.
class TessarinCurveSelection : public ::testing::Test
{
protected:
    void SetUp() override { kvtest::Ui().Clear(); }
    // Resets the shared CurrentCurveSelections, which the profile test writes into, so later tests
    // start from the reset masks.
    void TearDown() override { ResetCurveSelections(); }
    // Holds the Tessarin variant for the fixture's lifetime, so every dialog built in these tests
    // takes the Tessarin layout.
    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
};

// Unlike Shown, this skips quantities without a box, since in the Tessarin layout Box(3) is null.
std::vector<int> Checked(const CCrvSelDlg& dlg)
{
    std::vector<int> checked;
    for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
        if (dlg.Box(q) && dlg.Box(q)->isChecked())
            checked.push_back(q);
    return checked;
}

// Captions number the offered boxes, not the quantities. Power (quantity 3) has no box, so
// quantity 4 reads "3 Capacity" and quantity 20 reads "19 Battery temperature". Each box's control
// id equals TextId of its quantity and BoxById finds that box again, while an unknown id such as
// 100 gives null.
TEST_F(TessarinCurveSelection, TwentyBoxesWithTextIdsAndNumberedCaptions)
{
    CCrvSelDlgXfer record;
    CCrvSelDlg dlg(nullptr, record, 0, true);
    ASSERT_TRUE(dlg.IsTessarinLayout());
    EXPECT_EQ(dlg.Box(3), nullptr) << "Power is not offered";
    // There are 20 check boxes for 21 quantities; the one without a box is Power.
    EXPECT_EQ(dlg.findChildren<QCheckBox*>().size(), 20);
    for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
        if (q != 3) {
            EXPECT_EQ(dlg.ControlId(q), int(CCrvSelDlg::TextId(q))) << q;
            EXPECT_EQ(dlg.BoxById(dlg.ControlId(q)), dlg.Box(q)) << q;
        }
    EXPECT_EQ(dlg.BoxById(100), nullptr);
    struct Caption
    {
        int quantity;
        const char* text;
    } captions[] = {{0, "0 Time"},          {2, "2 Current"},
                    {4, "3 Capacity"},      {10, "9 Voltage 12bit"},
                    {11, "10 Average Voltage 12bit"}, {20, "19 Battery temperature"}};
    for (const Caption& c : captions)
        EXPECT_EQ(dlg.Box(c.quantity)->text(), QString::fromLatin1(c.text));
    EXPECT_FALSE(dlg.Box(0)->isEnabled());
}

// The device kinds make no difference here. Output 0 shows every box but Power whatever the kinds,
// output 1 stops at quantity 9, and output 2 stops at quantity 8.
TEST_F(TessarinCurveSelection, BoxesShownPerOutputWithoutDeviceKindRules)
{
    CCrvSelDlgXfer record;
    struct Case
    {
        std::initializer_list<int> kinds;
        int output;
        std::vector<int> shown;
    } cases[] = {
        {{0}, 0, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {{0, 1, 2, 3, 4}, 0, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {{4}, 1, {0, 1, 2, 4, 5, 6, 7, 8, 9}},
        {{2}, 2, {0, 1, 2, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        KindScope kinds(c.kinds);
        CCrvSelDlg dlg(nullptr, record, c.output, false);
        std::vector<int> shown;
        for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
            if (dlg.Box(q) && !dlg.Box(q)->isHidden())
                shown.push_back(q);
        EXPECT_EQ(shown, c.shown) << "output " << c.output;
    }
}

// Each case ticks the before boxes in a cleared record, clicks one box and compares every ticked
// box afterwards. Clicking 16 clears the Movrak values 12 to 14 and keeps 9 and 15. Clicking 13
// clears 9, 15 and 20. Ticking or unticking 9 clears 12 and 14. Boxes 10 and 11 are left alone by
// every group.
TEST_F(TessarinCurveSelection, ExclusiveGroups)
{
    struct Case
    {
        const char* name;
        std::vector<int> before;
        int clicked;
        std::vector<int> after;
    } cases[] = {
        {"a controller value clears the Movrak values", {9, 12, 13, 14, 15}, 16, {9, 15, 16}},
        {"a Movrak value clears the cells and the controller values", {1, 9, 15, 20}, 13, {1, 13}},
        {"the cells clear the Movrak values", {2, 12, 14, 17}, 9, {2, 9, 17}},
        {"unticking the cells clears them too", {9, 12}, 9, {}},
        {"the 12-bit voltages stand apart", {10, 12, 15}, 11, {10, 11, 12, 15}},
    };
    for (const Case& c : cases) {
        CCrvSelDlgXfer record;
        record.Clear();
        for (int q : c.before)
            record.flags[q - 1] = 1;
        CCrvSelDlg dlg(nullptr, record, 0, false);
        dlg.Box(c.clicked)->click();
        EXPECT_EQ(Checked(dlg), c.after) << c.name;
    }
}

// Cancel must leave flags and range indices equal to before. The record must stay unchanged even
// while the accepted dialog is still open. OK then writes the ticks back, while Power's flag and
// the range indices pass through unchanged.
TEST_F(TessarinCurveSelection, OnlyOkCopiesTheEditedCopyBack)
{
    CCrvSelDlgXfer record;
    record.flags[2] = 1;      // Power: no box, passes through
    record.flags[9] = 1;      // Voltage 12bit
    record.flags[19] = 7;     // Battery temperature, not a plain 1: shows unticked
    for (int i = 0; i < CurveRangeSlotCount; ++i)
        record.rangeIndices[i] = i % 7;
    const CCrvSelDlgXfer before = record;
    // Compares the flags and rangeIndices arrays element by element, the two parts this test
    // checks.
    auto same = [](const CCrvSelDlgXfer& a, const CCrvSelDlgXfer& b) {
        return std::equal(std::begin(a.flags), std::end(a.flags), std::begin(b.flags)) &&
               std::equal(std::begin(a.rangeIndices), std::end(a.rangeIndices), std::begin(b.rangeIndices));
    };

    kvtest::Ui().QueueModal([](QDialog& d) {
        auto& dlg = dynamic_cast<CCrvSelDlg&>(d);
        // These two clicks use the ids that the OK script below names as Voltage and Voltage
        // 12bit; Cancel discards them.
        dlg.BoxById(1002)->click();
        dlg.BoxById(1013)->click();
        dlg.adjustSize();
        const QString path = kvtest::ArtifactPath(QStringLiteral("graph-selection-tessarin.png"));
        EXPECT_TRUE(dlg.grab().save(path));
        std::printf("window picture: %s\n", qPrintable(path));
        return int(QDialog::Rejected);
    });
    CCrvSelDlg cancelled(nullptr, record, 0, false);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(same(record, before));

    bool untouchedWhileOpen = false;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        auto& dlg = dynamic_cast<CCrvSelDlg&>(d);
        // flags[19] holds 7 rather than 1, so Battery temperature opens unticked. The click below
        // ticks it, and OK stores a plain 1.
        EXPECT_FALSE(dlg.Box(20)->isChecked());
        dlg.BoxById(1002)->click();   // Voltage off
        dlg.BoxById(1013)->click();   // Voltage 12bit off
        dlg.BoxById(1014)->click();   // Average Voltage 12bit on
        dlg.BoxById(1024)->click();   // Battery temperature on
        // This is read inside the script, before OK is taken, to show that the dialog edits its
        // own copy and not record.
        untouchedWhileOpen = same(record, before);
        return int(QDialog::Accepted);
    });
    CCrvSelDlg ok(nullptr, record, 0, false);
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_TRUE(untouchedWhileOpen);
    EXPECT_EQ(record.flags[0], 0);
    EXPECT_EQ(record.flags[1], 1);
    EXPECT_EQ(record.flags[2], 1) << "Power passes through";
    EXPECT_EQ(record.flags[9], 0);
    EXPECT_EQ(record.flags[10], 1);
    EXPECT_EQ(record.flags[19], 1);
    EXPECT_TRUE(std::equal(std::begin(record.rangeIndices), std::end(record.rangeIndices),
                           std::begin(before.rangeIndices)));
}

// Each case clears every box but Time through an accepted dialog, then ticks the listed quantities
// directly in that output's entry. The saved string holds one six-digit hex mask per output, with
// bit n for the (n+1)th offered box after Time. For example, quantities 4 and 20 on output 0 are
// offered positions 3 and 19 once Power is skipped. That gives bits 2 and 18, which is 040004.
// Outputs left alone keep the reset mask 000003.
TEST_F(TessarinCurveSelection, ChoicesSurviveTheProfileEntry)
{
    // Each output's mask holds a bit per box the output offers after Time.
    struct Case
    {
        int output;
        std::vector<int> ticked;
        const char* value;
    } cases[] = {
        {0, {1, 2}, "000003 000003 000003"},
        {0, {3}, "000000 000003 000003"},                 // Power is never stored
        {0, {4, 20}, "040004 000003 000003"},             // Battery temperature: bit 18
        {0, {10, 11, 12}, "000700 000003 000003"},
        {1, {9}, "000003 000080 000003"},                 // Cells Voltage: the 8th bit
        {2, {8}, "000003 000003 000040"},                 // Average Voltage: the 7th bit
    };
    for (const Case& c : cases) {
        ResetCurveSelections();
        kvtest::Ui().QueueModal([&](QDialog& d) {
            auto& dlg = dynamic_cast<CCrvSelDlg&>(d);
            for (int q = 1; q < CCrvSelDlg::QuantityCount; ++q)
                if (QCheckBox* box = dlg.Box(q))
                    box->setChecked(false);
            return int(QDialog::Accepted);
        });
        CCrvSelDlgXfer& current = CurrentCurveSelections[size_t(c.output)];
        CCrvSelDlg dlg(nullptr, current, c.output, false);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        for (int q : c.ticked)
            current.flags[q - 1] = 1;
        const std::string value = SaveTessarinCurveSelections();
        EXPECT_EQ(value, c.value);
        // The string is written to the profile, read back after a reset and loaded, so the check
        // covers both saving and parsing.
        WriteProfileString("Presets", "GraphSelection.V2", value);

        const CCrvSelDlgXfer saved = current;
        ResetCurveSelections();
        LoadTessarinCurveSelections(GetProfileString("Presets", "GraphSelection.V2"));
        // Position 0 is Time and is skipped; each later position names an offered quantity through
        // TessarinOfferedQuantities.
        for (int position = 1; position < TessarinOutputQuantityCount[c.output]; ++position) {
            const int q = TessarinOfferedQuantities[position];
            EXPECT_EQ(CurrentCurveSelections[size_t(c.output)].IsShown(q), saved.IsShown(q))
                << c.value << ", quantity " << q;
        }
    }
    // One mask: the outputs after it get Voltage and Current.
    ResetCurveSelections();
    // Box 9 is ticked on output 1 beforehand to show that loading replaces it. Given only one
    // mask, output 1 gets 000003 and IsShown(9) turns false.
    CurrentCurveSelections[1].flags[8] = 1;
    LoadTessarinCurveSelections("040000");
    EXPECT_EQ(SaveTessarinCurveSelections(), "040000 000003 000003");
    EXPECT_FALSE(CurrentCurveSelections[1].IsShown(9));
}

// The script picks a bold 48-point monospaced font. ChooseFont keeps weight 700 but caps the size
// at 32 points, stored as height -43 because 32 × 96 / 72 ≈ 42.7 rounds to 43, and negative like
// the starting -12. The colour set earlier stays, and MonospacedFonts is on because
// SetFixedPitchOnly(1) was called.
TEST(FontAndColourDialogs, TheFontDialogChangesTheFontOnlyAndKeepsTo32Points)
{
    kvtest::Ui().Clear();
    CMyFontColor item(nullptr, QStringLiteral("DejaVu Sans"), -12, 0, 0, 0, 400);
    item.SetColor(0x0000FF);
    item.SetFixedPitchOnly(1);
    bool monospaced = false;
    kvtest::Ui().QueueModal([&](QDialog& d) {
        auto& dialog = dynamic_cast<QFontDialog&>(d);
        monospaced = dialog.testOption(QFontDialog::MonospacedFonts);
        QFont f(QStringLiteral("DejaVu Sans Mono"));
        f.setPointSize(48);
        f.setBold(true);
        dialog.setCurrentFont(f);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(item.ChooseFont());
    EXPECT_TRUE(monospaced);
    EXPECT_EQ(item.GetFontDescription().height, -43) << "32 points at 96 dots per inch";
    EXPECT_EQ(item.GetFontDescription().weight, 700);
    EXPECT_EQ(item.GetColor(), 0x0000FFu) << "the font dialog has no colour";
    // Cancel changes nothing.
    EXPECT_FALSE(item.ChooseFont());
    EXPECT_EQ(item.GetFontDescription().height, -43);
}

// The dialog starts at the font it is asked about (by the face it is drawn
// with, bold, its size), and lists only fixed-pitch families when asked to.
TEST(FontAndColourDialogs, TheFontDialogStartsAtTheOwnFontAndListsFixedPitchFamiliesWhenAsked)
{
    kvtest::Ui().Clear();
    CMyFontColor item(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700);
    // QFontInfo gives the family Qt actually draws with, which can differ from the requested
    // "Courier New" when that face is absent; the dialog must start at this family.
    const QString drawn = QFontInfo(*item.GetFont()).family();
    // The same item is tried twice, once with the fixed-pitch flag set and once with it cleared.
    for (int fixed : {1, 0}) {
        SCOPED_TRACE(fixed ? "fixed pitch only" : "every font");
        item.SetFixedPitchOnly(fixed);
        QFont shown;
        QStringList families;
        kvtest::Ui().QueueModal([&](QDialog& d) {
            auto& dialog = dynamic_cast<QFontDialog&>(d);
            shown = dialog.currentFont();
            // The list of families is the one that holds the shown family.
            for (QListView* list : dialog.findChildren<QListView*>()) {
                QStringList rows;
                for (int r = 0; list->model() && r < list->model()->rowCount(); ++r)
                    rows << list->model()->index(r, 0).data().toString();
                if (rows.contains(shown.family()))
                    families = rows;
            }
            return int(QDialog::Rejected);
        });
        EXPECT_FALSE(item.ChooseFont());
        EXPECT_EQ(shown.family().toStdString(), drawn.toStdString());
        EXPECT_TRUE(shown.bold());
        // The starting size is converted from the item's -12 pixel height: 12 × 72 / 96 = 9
        // points.
        EXPECT_EQ(shown.pointSize(), 9) << "12 pixels at 96 dots per inch";
        ASSERT_FALSE(families.isEmpty());
        QStringList proportional;
        for (const QString& f : families)
            if (!QFontDatabase::isFixedPitch(f))
                proportional << f;
        // With the flag cleared, the list must hold a proportional family, which assumes one is
        // installed on the machine.
        if (fixed)
            EXPECT_TRUE(proportional.isEmpty()) << proportional.join(QStringLiteral(", ")).toStdString();
        else
            EXPECT_FALSE(proportional.isEmpty()) << "a proportional font on this machine";
    }
}

// A custom colour set in one dialog is found in CustomColorTable after an accepted ChooseColor. It
// is then offered again to the next dialog, even one opened from another CMyFontColor.
TEST(FontAndColourDialogs, TheColourDialogSharesSixteenCustomColours)
{
    kvtest::Ui().Clear();
    CMyFontColor a, b;
    kvtest::Ui().QueueModal([](QDialog& d) {
        auto& dialog = dynamic_cast<QColorDialog&>(d);
        QColorDialog::setCustomColor(3, QColor(10, 20, 30));
        dialog.setCurrentColor(QColor(0, 0, 0));
        return int(QDialog::Accepted);
    });
    a.SetColor(0x00FF00);
    ASSERT_TRUE(a.ChooseColor());
    EXPECT_EQ(a.GetColor(), 0u) << "black chosen in the colour dialog is black";
    EXPECT_EQ(CustomColorTable()[3], RGB(10, 20, 30));
    // The next dialog starts with the custom colours of the last.
    QColor seen;
    kvtest::Ui().QueueModal([&](QDialog&) {
        seen = QColorDialog::customColor(3);
        return int(QDialog::Rejected);
    });
    // b's dialog is cancelled, yet slot 3 was already filled when it opened.
    EXPECT_FALSE(b.ChooseColor());
    EXPECT_EQ(seen, QColor(10, 20, 30));
}

} // namespace
