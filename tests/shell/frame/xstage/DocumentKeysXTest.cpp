// Corvane's document windows from the keyboard, with real keys under a window
// manager: Ctrl+F6 and Ctrl+Shift+F6 go round the tabbed document windows,
// Ctrl+F4 closes the active one as its tab's close button does, and Shift+F10
// opens the online pane's menu as the Menu key does.
#include "CorvaneXFixture.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "TessarinDoc.h"

#include <QMdiArea>

#include <string>
#include <vector>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::Ui;

class DocumentKeysX : public kvtest::CorvaneX {};

// A pack file of output 1 with a few records.
void WritePack(const std::string& path)
{
    NewPackNumber = 1;
    CTessarinDoc doc;
    NewPackNumber = 0;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OnNewDocument());
    const CTimebase timebase(1.0);
    doc.SetTimebase(&timebase);
    for (int i = 0; i < 20; ++i) {
        CAkkuData r(76);
        r.SetValue(PackRecord::Ticks, i);
        r.SetValue(PackRecord::Voltage, 11000 + 20 * i);
        doc.AddRecord(r);
    }
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

TEST_F(DocumentKeysX, TheDocumentWindowKeysAndShiftF10)
{
    WriteProfileInt("Settings", "MDITabs", 1);
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.GetMdiArea()->viewMode(), QMdiArea::TabbedView);
    const QString folder = kvtest::TempPath("document-keys");
    for (const char* name : {"first.ak1", "second.ak1", "third.ak1"}) {
        const std::string pack = (folder + "/" + name).toStdString();
        WritePack(pack);
        const std::size_t before = frame.GetChildren().size();
        Ui().QueueFile(pack);
        kvx::SendKeys("ctrl+o");
        ASSERT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == before + 1; })) << name;
    }
    ASSERT_TRUE(kvx::WaitUntil([&] { return window->isActiveWindow(); }));
    const std::vector<CMDIChildWnd*> children = frame.GetChildren();
    ASSERT_EQ(frame.MDIGetActive(), children[2]);

    struct Step {
        const char* keys;
        int active;
    };
    for (const Step& s : {Step{"ctrl+F6", 0}, Step{"ctrl+F6", 1}, Step{"ctrl+shift+F6", 0}, Step{"ctrl+shift+F6", 2}}) {
        kvx::SendKeys(s.keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return frame.MDIGetActive() == children[std::size_t(s.active)]; }))
            << s.keys << " to window " << s.active;
    }
    kvx::Current()->Screenshot("corvane-keys-document-windows");

    // A pack with changes asks before it goes: Cancel keeps it, No lets it go.
    // (Packs ask only where they may be saved: the administrator's choice.)
    const int noSaving = DoNotSavePackFilesSetting.GetValue();
    DoNotSavePackFilesSetting.SetValue(0);
    frame.MDIGetActive()->GetActiveDocument()->SetModifiedFlag();
    ASSERT_TRUE(frame.MDIGetActive()->GetActiveDocument()->IsModified());
    const int boxes = Ui().CountOf(Kind::MessageBox);
    Ui().QueueAnswer(IDCANCEL);
    kvx::SendKeys("ctrl+F4");
    ASSERT_TRUE(kvx::WaitUntil([&] { return Ui().CountOf(Kind::MessageBox) == boxes + 1; })) << "the save question";
    // What the answer set off has run by the end of a round trip.
    ASSERT_TRUE(kvx::RoundTrip());
    EXPECT_EQ(frame.GetChildren().size(), 3u);
    Ui().QueueAnswer(IDNO);
    kvx::SendKeys("ctrl+F4");
    EXPECT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == 2; }));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), boxes + 2);
    DoNotSavePackFilesSetting.SetValue(noSaving);
    // An unchanged pack goes at once, and the next one takes the front.
    kvx::SendKeys("ctrl+F4");
    EXPECT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == 1; }));
    EXPECT_EQ(frame.MDIGetActive(), frame.GetChildren().front());

    // Shift+F10 and the Menu key in the online pane's terminal, clicked into.
    QWidget* terminal = frame.GetOutputPane()->Terminal();
    ASSERT_TRUE(terminal->isVisible());
    kvx::Current()->Click(kvtest::GlobalCentre(terminal));
    ASSERT_TRUE(kvx::WaitUntil([&] { return terminal->hasFocus(); }));
    for (const char* keys : {"Menu", "shift+F10"}) {
        const int menus = Ui().CountOf(Kind::PopupMenu);
        kvx::SendKeys(keys);
        EXPECT_TRUE(kvx::WaitUntil([&] { return Ui().CountOf(Kind::PopupMenu) == menus + 1; })) << keys;
        if (Ui().CountOf(Kind::PopupMenu) > menus) {
            EXPECT_EQ(Ui().EventsOf(Kind::PopupMenu).back().text.substr(0, 4), "Cu&t") << keys;
        }
    }
}

} // namespace
