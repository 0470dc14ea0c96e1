/*
 * Tests the graph dialogs by building each one directly over the caller's data, working its
 * controls, and then either pressing OK through PressOk or calling reject. Each test checks that
 * the data changes only on an accepted OK. It also checks that a refused entry makes PressOk
 * answer false and leaves exactly one message box recorded by kvtest::Ui(), and how text is cut to
 * length and turned into Latin-1. SaveGrab keeps a picture of several dialogs, and the last test
 * covers GetDllVersion when a library or its export cannot be had.
 */
#include "AkkuDataHd.h"
#include "CrvInfoDlg.h"
#include "DialogFixture.h"
#include "DllVersion.h"
#include "GraphDrawModeDlg.h"
#include "InputTextDlg.h"
#include "LimitedTextEdit.h"
#include "PenSizeDlg.h"
#include "ProgramVariant.h"
#include "Settings.h"
#include "UCLevelDlg.h"
#include "UpDownEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using dialogtest::PressOk;
using Kind = kv::RecordingUiServices::Kind;

namespace {

TEST(CrvInfoDlgTest, ShowsTheHeaderAndStoresOnlyTheCommentsOnOk)
{
    CAkkuDataHd header;
    PackFileHeader& block = header.Block();
    // The copy lengths 11 and 9 include the terminating zero of each literal.
    std::memcpy(block.Field(PackFileHeader::OffDate), "12.03.2024", 11);
    std::memcpy(block.Field(PackFileHeader::OffTime), "14:05:33", 9);
    header.SetText("Lipo 4S \xB0" "C", 1);
    header.SetText("line one\r\nline two", 2);
    CCrvInfoDlg dialog(nullptr, &header);
    EXPECT_EQ(dialog.DateEdit()->text(), QStringLiteral("12.03.2024"));
    EXPECT_EQ(dialog.TimeEdit()->text(), QStringLiteral("14:05:33"));
    EXPECT_TRUE(dialog.DateEdit()->isReadOnly());
    EXPECT_EQ(dialog.CommentEdit(1)->toPlainText(), QStringLiteral("Lipo 4S °C"));
    EXPECT_EQ(dialog.CommentEdit(2)->toPlainText(), QStringLiteral("line one\nline two"));
    dialogtest::SaveGrab(dialog, "CrvInfoDlg");

    // The date field is read-only to the user, and even text put there by code is not stored on
    // OK.
    dialog.DateEdit()->setText(QStringLiteral("01.01.2000"));
    // "€" and the emoji lie outside Latin-1 and each become one "?", although the emoji takes two
    // UTF-16 units in the QString.
    dialog.CommentEdit(1)->setPlainText(QStringLiteral("Zelle ä € 😀"));
    dialog.CommentEdit(2)->setPlainText(QStringLiteral("a\nb"));
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_STREQ(header.GetTextBuffer(1), "Zelle \xE4 ? ?") << "one '?' per character outside Latin-1";
    // The "\n" from the edit is stored as CR LF.
    EXPECT_STREQ(header.GetTextBuffer(2), "a\r\nb");
    EXPECT_STREQ(header.GetDate(), "12.03.2024") << "shown only";
}

TEST(CrvInfoDlgTest, CommentsStopAt125Characters)
{
    CAkkuDataHd header;
    header.SetText("old", 1);
    CCrvInfoDlg dialog(nullptr, &header);
    // A 130-character text is cut to the field's 125 characters.
    const QString longText(130, QLatin1Char('x'));
    dialog.CommentEdit(1)->setPlainText(longText);
    EXPECT_EQ(dialog.CommentEdit(1)->toPlainText().size(), 125);
    // Typed at the front of a full field: the new characters are refused,
    // the text that was there stays.
    dialog.CommentEdit(2)->setPlainText(QString(125, QLatin1Char('a')));
    QTextCursor cursor = dialog.CommentEdit(2)->textCursor();
    cursor.setPosition(0);
    dialog.CommentEdit(2)->setTextCursor(cursor);
    dialog.CommentEdit(2)->insertPlainText(QStringLiteral("zz"));
    EXPECT_EQ(dialog.CommentEdit(2)->toPlainText(), QString(125, QLatin1Char('a')));
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_EQ(std::strlen(header.GetTextBuffer(1)), 125u);

    // Closes the first dialog after its OK was checked. The second dialog works over another
    // header and is rejected, so "keep" stays.
    dialog.reject();
    CAkkuDataHd other;
    other.SetText("keep", 1);
    CCrvInfoDlg cancelled(nullptr, &other);
    cancelled.CommentEdit(1)->setPlainText(QStringLiteral("changed"));
    cancelled.reject();
    EXPECT_STREQ(other.GetTextBuffer(1), "keep");
}

// Widths 1 + i % 4 give 2 in row 5. The constructor supplies the count 14 and the bounds 1 to 4,
// and stepping row 0 up by 10 stops at 4.
TEST(PenSizeDlgTest, CellWidthsShowFourteenRowsAndStoreOnOk)
{
    std::array<int, 14> widths{};
    for (int i = 0; i < 14; ++i)
        widths[size_t(i)] = 1 + i % 4;
    CPenSizeDlg dialog(nullptr, widths.data(), 14, 1, 4);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pensize Cells"));
    EXPECT_EQ(dialog.ShownRows(), 14);
    for (int i = 0; i < CPenSizeDlg::MaxRows; ++i)
        EXPECT_EQ(dialog.Edit(i)->isVisibleTo(&dialog), i < 14) << i;
    EXPECT_EQ(dialog.Label(0)->text(), QStringLiteral("Cell &1:"));
    EXPECT_EQ(dialog.Edit(5)->Text(), QStringLiteral("2"));
    dialogtest::SaveGrab(dialog, "PenSizeDlg-cells");
    dialog.Edit(13)->SetText(QStringLiteral("4"));
    dialog.Edit(0)->stepBy(10);
    ASSERT_TRUE(PressOk(dialog));
    EXPECT_EQ(widths[13], 4);
    EXPECT_EQ(widths[0], 4) << "the arrows stop at the maximum";
}

// With 3 widths only 3 rows count as shown, yet row 4 holds widths[4 % 3] = 2. Labels get an
// accelerator only for rows 1 to 9, so the ninth label reads "Axis &9:" and the tenth "Axis 10:".
TEST(PenSizeDlgTest, CurveWidthsNameTheAxesAndRepeatAShortArray)
{
    std::array<int, 3> widths = {1, 2, 3};
    CPenSizeDlg dialog(nullptr, widths.data(), 3, 1, 4, "Pensize", "Axis ");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pensize"));
    EXPECT_EQ(dialog.ShownRows(), 3);
    EXPECT_EQ(dialog.Edit(4)->Text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.Label(8)->text(), QStringLiteral("Axis &9:"));
    EXPECT_EQ(dialog.Label(9)->text(), QStringLiteral("Axis 10:"));
    EXPECT_EQ(dialog.Label(19)->text(), QStringLiteral("Axis 20:"));
    dialog.reject();

    std::array<int, 20> curve{};
    curve.fill(2);
    // Twenty widths fill all 20 rows.
    CPenSizeDlg full(nullptr, curve.data(), 20, 1, 4, "Pensize", "Axis ");
    EXPECT_EQ(full.ShownRows(), 20);
    dialogtest::SaveGrab(full, "PenSizeDlg-curves");
}

// Each bad entry in row 6 is refused with one message: "5" above the maximum, "0" below the
// minimum, an empty entry, and "x". The valid 3 typed into row 0 is not stored either.
TEST(PenSizeDlgTest, AWrongWidthIsRefusedWithTheLibraryMessage)
{
    for (const char* text : {"5", "0", "", "x"}) {
        kvtest::Ui().Clear();
        std::array<int, 14> widths{};
        widths.fill(2);
        CPenSizeDlg dialog(nullptr, widths.data(), 14, 1, 4);
        dialog.Edit(0)->SetText(QStringLiteral("3"));
        dialog.Edit(6)->Edit()->setText(QString::fromLatin1(text));
        EXPECT_FALSE(PressOk(dialog)) << text;
        EXPECT_EQ(widths[0], 2) << "nothing stored";
        const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Enter an integer between 1 and 4.");
    }
}

// A null array or a count of 0 gives no rows, and OK is accepted without writing anything.
TEST(PenSizeDlgTest, NoArrayShowsNoRowsAndWritesNothing)
{
    CPenSizeDlg none(nullptr, nullptr, 14, 1, 4);
    EXPECT_EQ(none.ShownRows(), 0);
    EXPECT_TRUE(PressOk(none));
    std::array<int, 2> widths = {3, 3};
    CPenSizeDlg zero(nullptr, widths.data(), 0, 1, 4);
    EXPECT_EQ(zero.ShownRows(), 0);
    EXPECT_TRUE(PressOk(zero));
    EXPECT_EQ(widths[0], 3);
}

// With the range 0 to 999, the entries 1200 and 3300 are stored as 999 and 12.5 is stored as it
// is. An empty or non-numeric entry is stored as 0. OK is accepted in every case.
TEST(UCLevelDlgTest, TheSettingTakesTheEntryClampedIntoItsRange)
{
    struct Case {
        const char* text;
        double stored;
    };
    const Case cases[] = {{"1200", 999.0}, {"3300", 999.0}, {"12.5", 12.5}, {"0", 0.0}, {"", 0.0}, {"abc", 0.0}};
    for (const Case& c : cases) {
        CUcellMin setting(250.0);
        setting.SetRange(0.0, 999.0);
        CUCLevelDlg dialog(nullptr, &setting, 1227, 1228);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Threshold voltage cell"));
        EXPECT_EQ(dialog.Label()->text(), QStringLiteral("UCMin:"));
        EXPECT_EQ(dialog.Edit()->Text(), QStringLiteral("250"));
        dialog.Edit()->SetText(QString::fromLatin1(c.text));
        ASSERT_TRUE(PressOk(dialog)) << c.text;
        EXPECT_EQ(setting.GetValue(), c.stored) << c.text;
    }
}

// The field takes at most 5 characters. Once the inner line edit is widened to 10, a 6-character
// text gets in, and OK refuses it with the 5-character message while 250 is kept.
TEST(UCLevelDlgTest, MoreThanFiveCharactersAreRefused)
{
    kvtest::Ui().Clear();
    CUcellMin setting(250.0);
    setting.SetRange(0.0, 999.0);
    CUCLevelDlg dialog(nullptr, &setting, 1227, 1228);
    dialogtest::SaveGrab(dialog, "UCLevelDlg");
    EXPECT_EQ(dialog.Edit()->MaxLength(), 5);
    // Only text from elsewhere can be longer than the field takes.
    dialog.Edit()->Edit()->setMaxLength(10);
    dialog.Edit()->SetText(QStringLiteral("123456"));
    EXPECT_FALSE(PressOk(dialog));
    EXPECT_EQ(setting.GetValue(), 250.0);
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Enter no more than 5 characters.");
}

// Under the Tessarin variant the window title is empty, while the label keeps "UCMin:".
TEST(UCLevelDlgTest, TessarinsEnglishCaptionIsEmpty)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    CUcellMin setting(250.0);
    CUCLevelDlg dialog(nullptr, &setting, 1227, 1228);
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_EQ(dialog.Label()->text(), QStringLiteral("UCMin:"));
}

// The slider's range and start come from the setting, 1 within 0 to 2. Moving it to 2 and
// rejecting keeps 1, while moving it to 0 and pressing OK stores 0.
TEST(GraphDrawModeDlgTest, TheSliderCoversTheSettingAndSetsItOnOk)
{
    CIntSetting<int> mode(1, 0, 2);
    CGraphDrawModeDlg dialog(nullptr, &mode);
    EXPECT_EQ(dialog.Slider()->minimum(), 0);
    EXPECT_EQ(dialog.Slider()->maximum(), 2);
    EXPECT_EQ(dialog.Slider()->value(), 1);
    dialogtest::SaveGrab(dialog, "GraphDrawModeDlg");
    dialog.Slider()->setValue(2);
    dialog.reject();
    EXPECT_EQ(mode.GetValue(), 1);
    CGraphDrawModeDlg again(nullptr, &mode);
    again.Slider()->setValue(0);
    ASSERT_TRUE(PressOk(again));
    EXPECT_EQ(mode.GetValue(), 0);
}

// The edit's limit is the smaller of the given maximum and 125, so 200 gives 125 and 40 gives 40.
// After OK, GetText returns the text at that length.
TEST(InputTextDlgTest, TakesAtMost125CharactersWhateverTheItemHolds)
{
    struct Case {
        int maximum;
        int limit;
    };
    for (const Case& c : {Case{200, 125}, Case{40, 40}, Case{125, 125}}) {
        CInputTextDlg dialog(nullptr, QStringLiteral("Top"), c.maximum);
        EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("Top"));
        dialog.Edit()->setPlainText(QString(300, QLatin1Char('t')));
        EXPECT_EQ(dialog.Edit()->toPlainText().size(), c.limit) << c.maximum;
        ASSERT_TRUE(PressOk(dialog));
        EXPECT_EQ(dialog.GetText().size(), c.limit);
    }
    // A const char* text is read as Latin-1, so byte 0xB0 shows as "°".
    CInputTextDlg latin(nullptr, "Temp \xB0" "C", 60);
    EXPECT_EQ(latin.Edit()->toPlainText(), QStringLiteral("Temp °C"));
    dialogtest::SaveGrab(latin, "InputTextDlg");
}

TEST(DllVersionTest, AMissingLibraryOrExportAnswersFalseWithACleanRecord)
{
    DLLVERSIONINFO info;
    // The record is first filled with 0x5A bytes so the checks show GetDllVersion rewriting it.
    // After a failed lookup cbSize is 20 and dwMajorVersion is 0.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    EXPECT_FALSE(GetDllVersion("comctl32.dll", &info));
    EXPECT_EQ(info.cbSize, 20u);
    EXPECT_EQ(info.dwMajorVersion, 0u);
    // A library that loads but exports no such function.
    std::memset(static_cast<void*>(&info), 0x5A, sizeof info);
    EXPECT_FALSE(GetDllVersion("libc.so.6", &info));
    EXPECT_EQ(info.dwMajorVersion, 0u);
    // A null library name or a null record also gives false.
    EXPECT_FALSE(GetDllVersion(nullptr, &info));
    EXPECT_FALSE(GetDllVersion("comctl32.dll", nullptr));
}

} // namespace
