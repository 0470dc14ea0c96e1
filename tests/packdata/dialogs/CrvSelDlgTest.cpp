// The "Graph Selection" dialog and the font and colour dialogs of the views.
#include "CrvSelDlg.h"
#include "MyFontColor.h"
#include "PackGlobals.h"
#include "QtFontColorDialogs.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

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

std::vector<int> Shown(const CCrvSelDlg& dlg)
{
    std::vector<int> shown;
    for (int q = 0; q < CCrvSelDlg::QuantityCount; ++q)
        if (!dlg.Box(q)->isHidden())
            shown.push_back(q);
    return shown;
}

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
        KindScope kinds(c.kinds);
        CCrvSelDlg dlg(nullptr, record, c.output, false);
        EXPECT_EQ(Shown(dlg), c.shown) << c.name;
    }
}

TEST(CurveSelectionDialog, GroupsExcludeEachOtherAndOnlyOkChangesTheRecord)
{
    KindScope all({0, 1, 2, 3, 4});
    CCrvSelDlgXfer record;
    record.flags[8] = 1;    // cells
    record.flags[9] = 7;    // Voltage 12bit: not offered, passes through
    record.flags[11] = 1;   // Movrak Uc12
    kvtest::Ui().Clear();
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
        return int(QDialog::Rejected);
    });
    CCrvSelDlg cancelled(nullptr, record, 0, false);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(record.flags[8], 1);
    EXPECT_EQ(record.flags[11], 1);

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
    EXPECT_FALSE(b.ChooseColor());
    EXPECT_EQ(seen, QColor(10, 20, 30));
}

} // namespace
