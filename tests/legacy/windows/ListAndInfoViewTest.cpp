// The list view's line formats, its answers to the document's notifications
// and its commands; the info view's property lines.
#include "LegacyDrawDocument.h"
#include "LegacyInfoView.h"
#include "LegacyListView.h"
#include "LegacyWindowsTestSupport.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <map>

using namespace legacy;
using namespace legacytest;
using kv::RecordingUiServices;

namespace {

// Builds a record of `length` bytes with only time, voltage, current and temperature written
// through `GetValues()`; the other slots keep whatever the `TAkkuData` constructor leaves in them.
TAkkuData Record(int length, int32_t t, int32_t u, int32_t i, int32_t temperature)
{
    TAkkuData r(length);
    int32_t* v = r.GetValues();
    v[Rec::Time] = t;
    v[Rec::Voltage] = u;
    v[Rec::Current] = i;
    v[Rec::Temperature] = temperature;
    return r;
}

// Format 2 gives raw colon-separated fields, while formats 1, 3 and 7 add units. The temperature
// -300 prints as dashes instead of a number: two in formats 1 and 2 and three in format 7, while 5
// s, 1 mV and 2 mA still print.
TEST(ListLineFormats, RawAndReadableLines)
{
    const TAkkuData plain = Record(16, 60, 12000, 1500, 25);
    EXPECT_EQ(FormatRecordLine(plain, 2), " 60:12000: 1500: 25");
    EXPECT_EQ(FormatRecordLine(plain, 3), " 60Sek 12000mV  1500mA  25Grad");
    const TAkkuData cold = Record(16, 5, 1, 2, -300);
    EXPECT_NE(FormatRecordLine(cold, 1).find("mA  --Grad"), std::string::npos);
    EXPECT_EQ(FormatRecordLine(cold, 2), "  5:    1:    2: --");
    EXPECT_EQ(FormatRecordLine(cold, 7), "  5Sek     1mV     2mA ---Grad");
    // A 16-byte record has no cell slots, so format 1 shows no " UZ" piece at all.
    EXPECT_EQ(FormatRecordLine(plain, 1).find(" UZ"), std::string::npos) << "16 bytes: no cell pieces";

    // 76 bytes: cells 1 to 7 and the 12-bit voltage in format 1, the 14 cells then the 12-bit voltage in format 2.
    TAkkuData full = Record(76, 60, 26000, 2000, 24);
    // Cells hold 3601 to 3614 in slot order, so each value shows where it lands. Slot 0 appears as
    // UZ1 in format 1, and format 1 stops at UZ7 before the 12-bit voltage UG8.
    for (int k = 0; k < 14; ++k)
        full.GetValues()[Rec::CellSlot(k)] = 3601 + k;
    full.GetValues()[Rec::Voltage12] = 26001;
    const std::string one = FormatRecordLine(full, 1);
    EXPECT_NE(one.find(" UZ1: 3601mV UZ2: 3602mV UZ3: 3603mV UZ4: 3604mV UZ5: 3605mV UZ6: 3606mV UZ7: 3607mV"
                       " UG8:26001mV  "),
              std::string::npos)
        << one;
    EXPECT_EQ(FormatRecordLine(full, 2),
              " 60:26000: 2000: 24; 3601; 3602; 3603; 3604; 3605; 3606; 3607; 3608; 3609; 3610; 3611; 3612; 3613;"
              " 3614;26001;");
    // A `NoValue` cell is dropped from format 2 with no placeholder, so 3602 is followed directly
    // by 3604.
    full.GetValues()[Rec::CellSlot(2)] = NoValue;
    EXPECT_EQ(FormatRecordLine(full, 2).find(" 3603;"), std::string::npos) << "left out, no placeholder";
    EXPECT_NE(FormatRecordLine(full, 2).find(" 3602; 3604;"), std::string::npos);

    // No limit on the length of a line.
    TAkkuData huge = Record(76, 2000000000, 2000000000, -2000000000, 2000000000);
    for (int k = 0; k < 14; ++k)
        huge.GetValues()[Rec::CellSlot(k)] = -2000000000;
    huge.GetValues()[Rec::Voltage12] = -2000000000;
    for (double& v : huge.GetClw().v)
        v = -2.0e9;
    huge.GetClw().v[TAkkuDataClw::Voltage12] = -2.0e9;
    const std::string longLine = FormatRecordLine(huge, 1);
    EXPECT_GT(longLine.size(), 255u);
    EXPECT_NE(longLine.find("U12M:-2000000000"), std::string::npos) << "the end is there";
}

// Each test builds a fresh document with one list view attached. The view is removed from the
// document before it is deleted.
class ListViewTest : public LegacyTest {
protected:
    void SetUp() override
    {
        LegacyTest::SetUp();
        // The document is a member of the fixture, so automatic deletion is switched off.
        doc.m_bAutoDelete = false;
        doc.OnNewDocument();
        view = new TMirelLView;
        doc.AddView(view);
        // The list is sized and shown so that `VisibleLineCount()` reflects a real height. The
        // scroll test depends on this.
        view->List()->resize(500, 100);
        view->List()->show();
        // Runs after `AddView`, so the view starts from the document it now belongs to.
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        doc.RemoveView(view);
        delete view;
        LegacyTest::TearDown();
    }
    // Each added record takes the current record count as its time, so the times run 0, 1, 2 and
    // so on.
    void Add(int count, int length = 16)
    {
        for (int i = 0; i < count; ++i)
            doc.AddRecord(Record(length, doc.GetRecordCount(), 12000, 1500, 25));
    }
    // The enabled and checked items of the context menu, by id ("+" enabled, "x" checked).
    std::map<UINT, std::string> MenuStates()
    {
        std::map<UINT, std::string> states;
        // The queued handler reads the menu while it is up and returns `nullptr`, so no command
        // runs. Each state is "+" or "-" for enabled, with "x" appended when checked, for example
        // "+x".
        kvtest::Ui().QueueMenu([&](QMenu& menu) -> QAction* {
            for (QAction* a : menu.actions())
                if (!a->isSeparator())
                    states[a->data().toUInt()] =
                        std::string(a->isEnabled() ? "+" : "-") + (a->isChecked() ? "x" : "");
            return nullptr;
        });
        view->ShowContextMenu(QPoint(5, 5));
        return states;
    }

    TDrawDocument doc;
    TMirelLView* view = nullptr;
};

TEST_F(ListViewTest, DeletingTheLastLineSelectsTheNewLastOneTheOnlyOneLeavesNone)
{
    Add(3);
    EXPECT_EQ(view->List()->GetCount(), 3);
    view->List()->SetCurSel(2);
    view->OnCmdMsg(CM_LIST_DELETE, nullptr);
    EXPECT_EQ(doc.GetRecordCount(), 2);
    EXPECT_EQ(view->List()->GetCurSel(), 1);
    view->List()->SetCurSel(0);
    view->OnCmdMsg(CM_LIST_DELETE, nullptr);
    EXPECT_EQ(view->List()->GetCurSel(), 0) << "the line that moved up";
    view->OnCmdMsg(CM_LIST_DELETE, nullptr);
    EXPECT_EQ(view->List()->GetCount(), 0);
    EXPECT_EQ(view->List()->GetCurSel(), -1);
    EXPECT_TRUE(doc.IsModified());
}

// With 20 records and fewer than 15 visible lines, arriving records keep the list scrolled to its
// end, so the top index equals count minus visible lines. Scroll Lock turns this following off,
// and a second press turns it back on.
TEST_F(ListViewTest, ArrivingRecordsScrollToTheTopWhileScrollIsOnScrollLockTogglesIt)
{
    Add(20);
    ASSERT_LT(view->List()->VisibleLineCount(), 15);
    EXPECT_EQ(view->List()->GetTopIndex(), view->List()->GetCount() - view->List()->VisibleLineCount())
        << "as far as the list scrolls";
    view->List()->SetTopIndex(0);
    view->HandleKey(Qt::Key_ScrollLock, Qt::NoModifier, false);
    EXPECT_FALSE(view->IsScroll());
    Add(1);
    EXPECT_EQ(view->List()->GetTopIndex(), 0);
    view->HandleKey(Qt::Key_ScrollLock, Qt::NoModifier, false);
    Add(1);
    EXPECT_EQ(view->List()->GetTopIndex(), view->List()->GetCount() - view->List()->VisibleLineCount());
}

// The default shown format is 2. Choosing the format already shown leaves the lines as they were,
// while switching to format 1 rewrites them with units and cell pieces.
TEST_F(ListViewTest, FormatsSwitchOnlyWhenTheyDiffer)
{
    Add(2, 48);
    EXPECT_EQ(view->GetShownFormat(), 2);
    const QString raw = view->List()->GetLine(1);
    view->OnCmdMsg(CM_LIST_FORMAT2, nullptr);
    EXPECT_EQ(view->List()->GetLine(1), raw);
    view->OnCmdMsg(CM_LIST_FORMAT1, nullptr);
    EXPECT_EQ(view->GetShownFormat(), 1);
    EXPECT_TRUE(view->List()->GetLine(1).contains(QStringLiteral("Sek")));
    EXPECT_TRUE(view->List()->GetLine(0).contains(QStringLiteral("UZ1:")));
    view->OnCmdMsg(CM_LIST_FORMAT2, nullptr);
    EXPECT_EQ(view->List()->GetLine(1), raw);
}

TEST_F(ListViewTest, ClearingTheDocumentEmptiesTheList)
{
    Add(5);
    view->OnCmdMsg(CM_LIST_CLEAR, nullptr);
    EXPECT_EQ(doc.GetRecordCount(), 0);
    EXPECT_EQ(view->List()->GetCount(), 0);
    EXPECT_EQ(view->List()->GetCurSel(), -1);
}

// Editing a 48-byte record, which has cells, opens no dialog. Pressing Return on a 16-byte record
// opens "dialog5".
TEST_F(ListViewTest, EditItemOnlyForRecordsWithoutCells)
{
    Add(1, 16);
    Add(1, 48);
    view->List()->SetCurSel(1);
    view->OnCmdMsg(CM_LIST_EDIT, nullptr);
    EXPECT_EQ(kvtest::Ui().CountOf(RecordingUiServices::Kind::Modal), 0) << "cells: nothing happens";
    view->List()->SetCurSel(0);
    view->HandleKey(Qt::Key_Return, Qt::NoModifier, false);
    EXPECT_EQ(Modal().Shown(), std::vector<std::string>{"dialog5"});
}

TEST_F(ListViewTest, TheContextMenuGreysWhatCannotRunAndTicksTheFormat)
{
    // With an empty list, the commands that need a record or a modified document are grey.
    // Scrolling is on and format 2 is ticked.
    auto states = MenuStates();
    EXPECT_EQ(states[CM_LIST_DELETE], "-");
    EXPECT_EQ(states[CM_LIST_EDIT], "-");
    EXPECT_EQ(states[CM_LIST_CLEAR], "-");
    EXPECT_EQ(states[24333], "-");
    EXPECT_EQ(states[CM_LIST_SCROLL_TOGGLE], "+x");
    EXPECT_EQ(states[CM_LIST_FORMAT1], "+");
    EXPECT_EQ(states[CM_LIST_FORMAT2], "+x");
    // After two records are added, a line is selected and the modified flag is set, the same items
    // become enabled.
    Add(2);
    view->List()->SetCurSel(1);
    doc.SetModifiedFlag(TRUE);
    states = MenuStates();
    EXPECT_EQ(states[CM_LIST_DELETE], "+");
    EXPECT_EQ(states[CM_LIST_CLEAR], "+");
    EXPECT_EQ(states[24333], "+");
    // The chosen item runs.
    kvtest::Ui().QueueMenuCommand(CM_LIST_FORMAT1);
    view->ShowContextMenu(QPoint(5, 5));
    EXPECT_EQ(view->GetFormat(), 1);
}

// Properties from a table, for the rules of the info view.
class FakeProperties : public TPropertySource {
public:
    // The property source is backed by a table the test keeps owning. Indices are 1-based, so
    // property i reads `table[i - 1]`. The table must outlive the info view.
    struct P {
        std::string name;
        int flags;
        std::string text;
    };
    explicit FakeProperties(std::vector<P>* table) : m_table(table) {}
    int PropertyCount() const override { return int(m_table->size()); }
    std::string PropertyName(int i) const override { return (*m_table)[std::size_t(i - 1)].name; }
    int PropertyFlags(int i) const override { return (*m_table)[std::size_t(i - 1)].flags; }
    std::string PropertyText(int i) const override { return (*m_table)[std::size_t(i - 1)].text; }

private:
    std::vector<P>* m_table;
};

TEST_F(ListViewTest, TheInfoViewShowsTextPropertiesAndKeepsTheFirstTextOfAConstantOne)
{
    // The expected lines leave out the hidden row, the binary-only row and, at first, the row with
    // empty text. The constant row keeps "first" through `RefreshValues`. Only the rebuild under
    // command 11990 picks up "second".
    std::vector<FakeProperties::P> table = {{"Shown", pfGetText, "one"},
                                            {"Hidden", pfGetText | pfHidden, "secret"},
                                            {"Binary", pfGetBinary, "bytes"},
                                            {"Constant", pfGetText | pfConstant, "first"},
                                            {"Empty", pfGetText, ""}};
    TInfoView info;
    info.SetPropertySource(std::make_unique<FakeProperties>(&table));
    EXPECT_EQ(info.Lines(), (std::vector<std::string>{"Shown = one", "Constant = first"}));
    table[0].text = "two";
    table[3].text = "second";
    // Once "Empty" gains text, it appears after a refresh, at the end of the list.
    table[4].text = "now";
    info.RefreshValues();
    EXPECT_EQ(info.Lines(), (std::vector<std::string>{"Shown = two", "Constant = first", "Empty = now"}));
    info.OnCmdMsg(11990, nullptr); // Redraw Window builds the table anew
    EXPECT_EQ(info.Lines()[1], "Constant = second");
}

TEST_F(ListViewTest, APackDocumentsPropertiesIncludeItsRecordCountAndName)
{
    Add(3);
    // The document is saved and given its path so that the storage path and size lines can match
    // the real file.
    const std::string path = kvtest::TempPath(QStringLiteral("info-view")).toStdString() + "/props.ak1";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    doc.SetPathName(path, FALSE);
    // The info view is the document's second view, hence "ViewCount = 2".
    TInfoView* info = new TInfoView;
    doc.AddView(info);
    info->OnInitialUpdate();
    const std::vector<std::string> lines = info->Lines();
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("DocumentClass = TDrawDocument"));
    EXPECT_TRUE(has("ViewCount = 2"));
    EXPECT_TRUE(has("Pack Data Count = 3"));
    EXPECT_TRUE(has("Description = props.ak1"));
    EXPECT_TRUE(has("StoragePath = " + path));
    EXPECT_TRUE(has("StorageSize = " + std::to_string(std::filesystem::file_size(path))));
    // "FileHandle" is binary-only, so no line starts with it.
    for (const std::string& l : lines)
        EXPECT_EQ(l.rfind("FileHandle", 0), std::string::npos) << "binary only";
    // The record count line follows the document to 4 without an explicit refresh.
    Add(1);
    EXPECT_TRUE(std::find(info->Lines().begin(), info->Lines().end(), "Pack Data Count = 4") != info->Lines().end());
    doc.RemoveView(info);
    delete info;
}

} // namespace
