// The record edit, recording info and replay progress dialogs.
#include "LegacyDrawDocument.h"
#include "LegacyLadFileReadDlg.h"
#include "LegacyPresetDlgs.h"
#include "LegacyRecordDlgs.h"
#include "LegacyWindowsTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace legacy;
using namespace legacytest;

namespace {

class RecordDialogsTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        doc.OnNewDocument();
    }
    void TearDown() override
    {
        // The default clock is restored because ProgressTest's clock lambdas capture `this`, which
        // is destroyed with the fixture.
        SetProgressClock({});
        LegacyTest::TearDown();
    }
    void Fill(int count, int32_t temperature = 25)
    {
        for (int i = 0; i < count; ++i) {
            // Each record has Rec::MinLength slots: time 10*i, voltage 12000+i, current 1500, and
            // the given temperature.
            TAkkuData r(Rec::MinLength);
            r.GetValues()[Rec::Time] = 10 * i;
            r.GetValues()[Rec::Voltage] = 12000 + i;
            r.GetValues()[Rec::Current] = 1500;
            r.GetValues()[Rec::Temperature] = temperature;
            doc.AddRecord(r);
        }
        // The modified flag is cleared so that only the dialogs' edits can set it.
        doc.SetModifiedFlag(FALSE);
    }
    int32_t Value(int index, int slot) { return doc.GetRecord(index)->GetValue(slot); }

    TDrawDocument doc;
};

TEST_F(RecordDialogsTest, AMissingTemperatureShowsAsDashesAndIsStoredAgain)
{
    // Record 1 shows time 10 and voltage 12001. A NoValue temperature shows as "--", and accepting
    // stores NoValue back rather than a number.
    Fill(3, NoValue);
    TEditAkkuDatenDlg dialog(&doc, nullptr, 1);
    EXPECT_EQ(dialog.NumberEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog.ValueEdit(0)->text(), QStringLiteral("10"));
    EXPECT_EQ(dialog.ValueEdit(1)->text(), QStringLiteral("12001"));
    EXPECT_EQ(dialog.ValueEdit(3)->text(), QStringLiteral("--"));
    // Apply stays grey until a value is edited.
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    dialog.ValueEdit(1)->setText(QStringLiteral("11111"));
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(Value(1, Rec::Voltage), 11111);
    EXPECT_EQ(Value(1, Rec::Temperature), NoValue);
    EXPECT_EQ(Value(0, Rec::Voltage), 12000);
    EXPECT_TRUE(doc.IsModified()) << "an edited record asks to be saved";
}

TEST_F(RecordDialogsTest, SetToAllGivesEveryRecordTheTemperature)
{
    Fill(4, 30);
    TEditAkkuDatenDlg dialog(&doc, nullptr, 0);
    // SetToAll copies only the temperature slot (edit 3) to every record. "--" stores NoValue, and
    // the later "41" overwrites all four records while the voltages stay.
    dialog.ValueEdit(3)->setText(QStringLiteral("--"));
    dialog.SetToAll();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Value(i, Rec::Temperature), NoValue) << i;
    dialog.ValueEdit(3)->setText(QStringLiteral("41"));
    dialog.SetToAll();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Value(i, Rec::Temperature), 41) << i;
        EXPECT_EQ(Value(i, Rec::Voltage), 12000 + i) << "the rest stays";
    }
}

TEST_F(RecordDialogsTest, TheUpDownStopsAtTheLastRecord)
{
    Fill(10);
    // Starting at record 8 of 10, a step up reaches 9 and a second step stays there. Time 90 is
    // 10*9, and a step down shows 80 again.
    TEditAkkuDatenDlg dialog(&doc, nullptr, 8);
    dialog.UpDown()->Step(1);
    EXPECT_EQ(dialog.RecordIndex(), 9);
    dialog.UpDown()->Step(1);
    EXPECT_EQ(dialog.RecordIndex(), 9);
    EXPECT_EQ(dialog.ValueEdit(0)->text(), QStringLiteral("90"));
    dialog.UpDown()->Step(-1);
    EXPECT_EQ(dialog.ValueEdit(0)->text(), QStringLiteral("80"));
}

TEST_F(RecordDialogsTest, ANumberThatNamesNoRecordStoresNothing)
{
    Fill(3);
    // With 3 records only 0 to 2 name a record. Each typed number gets a fresh dialog, whose
    // values stay those of record 2 and whose Apply stays grey, so accepting stores nothing.
    for (const char* typed : {"-3", "-1", "3", "99999"}) {
        TEditAkkuDatenDlg dialog(&doc, nullptr, 2);
        dialog.NumberEdit()->setText(QString::fromLatin1(typed));
        EXPECT_EQ(dialog.ValueEdit(1)->text(), QStringLiteral("12002")) << typed << ": values unchanged";
        dialog.ValueEdit(1)->setText(QStringLiteral("1"));
        EXPECT_FALSE(dialog.ApplyButton()->isEnabled()) << typed;
        dialog.accept();
        EXPECT_EQ(doc.GetRecordCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Value(i, Rec::Voltage), 12000 + i) << typed;
    }
}

TEST_F(RecordDialogsTest, TheInfoDialogStoresExactlyTheTextsEntered)
{
    TAkkuDataHd* header = doc.GetHeader();
    header->SetTopText("ABCDEFGH");
    header->SetBottomText("second line");
    TCrvInfoDlg dialog(&doc, nullptr);
    EXPECT_EQ(dialog.CommentEdit(1)->text(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(dialog.CommentEdit(2)->text(), QStringLiteral("second line"));
    dialog.CommentEdit(1)->setText(QStringLiteral("XY"));
    // The typed date has 12 characters and is stored cut to 11, so its last character is dropped.
    dialog.DateEdit()->setText(QStringLiteral("24.12.2026 x"));
    dialog.TimeEdit()->setText(QStringLiteral("18:30"));
    dialog.accept();
    EXPECT_EQ(header->GetTopText(), "XY");
    EXPECT_EQ(header->GetBottomText(), "second line");
    EXPECT_EQ(header->GetDate(), "24.12.2026 ") << "cut to the field's 11 characters";
    EXPECT_EQ(header->GetTime(), "18:30");
    EXPECT_TRUE(doc.IsModified());

    // Without a document the resource texts stay.
    TCrvInfoDlg blank(nullptr, nullptr);
    EXPECT_EQ(blank.DateEdit()->text(), QStringLiteral("00.00.00"));
    EXPECT_EQ(blank.TimeEdit()->text(), QStringLiteral("00:00"));
}

class ProgressTest : public RecordDialogsTest {
protected:
    void SetUp() override
    {
        RecordDialogsTest::SetUp();
        // The progress dialogs read seconds and milliseconds from these members instead of the
        // system clock.
        SetProgressClock({[this] { return seconds; }, [this] { return ms; }});
    }
    // The next update is shown: 40 ms later.
    void Later(int64_t addSeconds = 0)
    {
        // Adding 41 ms moves the clock just past the 40 ms that must pass between shown updates.
        ms += 41;
        seconds += addSeconds;
    }
    int64_t seconds = 1000;
    int64_t ms = 0;
};

TEST_F(ProgressTest, TheBarCountsBytesOfSmallFilesAndHundredthsOfLargeOnes)
{
    TLadFileReadDlg small;
    small.SetTotal(50);
    EXPECT_EQ(small.Bar()->maximum(), 50);
    small.ShowProgress(20);
    EXPECT_EQ(small.Bar()->value(), 20);

    TLadFileReadDlg large;
    // A total of 50 keeps the bar in bytes, while a total of 20000 turns it into percent. For
    // example, 10000 of 20000 shows as 50.
    large.SetTotal(20000);
    EXPECT_EQ(large.Bar()->maximum(), 100);
    large.ShowProgress(10000);
    EXPECT_EQ(large.Bar()->value(), 50);
    large.ShowProgress(20000); // within 40 ms: not shown
    EXPECT_EQ(large.Bar()->value(), 50);
    Later();
    large.ShowProgress(20000);
    EXPECT_EQ(large.Bar()->value(), 100);
    EXPECT_EQ(large.ProgressText()->text(), QStringLiteral("20000 Byte's from 20000 read (100%)"));

    TLadFileReadDlg none;
    // A total of 0 still gives a progress line reading 0%.
    none.SetTotal(0);
    none.ShowProgress(0);
    EXPECT_EQ(none.ProgressText()->text(), QStringLiteral("0 Byte's from 0 read (0%)"));
}

TEST_F(ProgressTest, RecordingsBeyond21MegabytesShowTheirShare)
{
    TLadFileReadDlg dialog;
    // Five billion bytes exceed a 32-bit int, and 4e9 of 5e9 still shows 80%.
    const int64_t total = 5000000000LL;
    dialog.SetTotal(total);
    dialog.ShowProgress(4000000000LL);
    EXPECT_EQ(dialog.ProgressText()->text(), QStringLiteral("4000000000 Byte's from 5000000000 read (80%)"));
    EXPECT_EQ(dialog.Bar()->value(), 80);
    TLadFileReadDlg medium;
    medium.SetTotal(30000000);
    // 29000000 of 30000000 is 96.67%, shown as 96: the share is cut, not rounded.
    medium.ShowProgress(29000000);
    EXPECT_EQ(medium.ProgressText()->text(), QStringLiteral("29000000 Byte's from 30000000 read (96%)"));
}

TEST_F(ProgressTest, TheTimeLineAppearsAfterTwoSecondsWithRateAndRest)
{
    TLadFileReadDlg dialog;
    dialog.SetTotal(10000);
    dialog.ShowProgress(0);
    EXPECT_TRUE(dialog.TimeText()->text().isEmpty());
    // Each Later(1) adds one second and 41 ms, so the time line stays empty through the second
    // second and appears at the third.
    Later(1);
    dialog.ShowProgress(1000);
    Later(1);
    dialog.ShowProgress(2000);
    EXPECT_TRUE(dialog.TimeText()->text().isEmpty()) << "2 seconds in";
    Later(1);
    dialog.ShowProgress(3000);
    // Two finished seconds of 1000 bytes each before this call: 1000 bytes a second, 7 seconds to go.
    EXPECT_EQ(dialog.TimeText()->text(), QStringLiteral("Time:3 Sec., 1000 Byte/Sec. still 7 Sec."));
    EXPECT_FALSE(dialog.IsCancelled());
    // Closing the shown dialog sets the cancelled flag and hides it.
    dialog.show();
    dialog.close();
    EXPECT_TRUE(dialog.IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
