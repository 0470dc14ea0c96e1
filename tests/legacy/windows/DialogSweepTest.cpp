// Every dialog of TessarinFull as the user opens it: every command of its
// menus that is enabled, with no document, with a pack file open, and again
// with the German menus, whose callers pass their own captions and labels.
// No label of any of them shows an "&", and each dialog's title bar asks for
// the close box only.
#include "../../platform/DialogChecks.h"

#include "LegacyAppWindowsFixture.h"
#include "LegacyInputDialog.h"
#include "LegacyInputTextDlg.h"
#include "LegacyLadFileReadDlg.h"
#include "LegacyMenuBar.h"
#include "LegacyMinMaxDlg.h"
#include "LegacyRecordDlgs.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <functional>

using namespace legacy;
using namespace legacytest;

namespace {

// Commands the sweep leaves out: Exit would end the program, and German and English change the
// menus, which the test does itself between passes.
constexpr UINT Exit = 24310;
constexpr UINT German = 11949;
constexpr UINT English = 11950;
constexpr UINT OpenPack = 11851;
constexpr UINT AddView = 24341;

class LegacyDialogSweep : public LegacyAppWindowsTest {
protected:
    // Collects the id of every leaf action in the frame's menus, descending into submenus; ids of
    // 0 and the three left-out commands are skipped, and an id met twice is kept twice.
    std::vector<UINT> MenuCommands()
    {
        std::vector<UINT> ids;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            // Each menu's states are updated for the frame before its actions are read, so the
            // list follows the program's current state.
            UpdateMenuStates(*menu, Frame());
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (const UINT id = a->data().toUInt(); id && id != Exit && id != German && id != English)
                    ids.push_back(id);
            }
        };
        for (QAction* top : static_cast<QMainWindow*>(Frame().GetWidget())->menuBar()->actions())
            if (top->menu())
                walk(top->menu());
        return ids;
    }
    // The list is built afresh on each call, so each pass runs the menus as they are then: with no
    // document, with a pack open, or in German.
    void RunEveryCommand(dialogcheck::DialogSweep& sweep)
    {
        for (UINT id : MenuCommands()) {
            RunEnabledCommand(Frame(), id);
            // Pending events are processed before the sweep looks, so a window the command opened
            // is there to be seen.
            kv::ProcessMessages(0);
            sweep.LookAtNewWindows();
        }
    }
};

TEST_F(LegacyDialogSweep, NoLabelShowsAnAmpersandAndNoDialogAsksForMinimiseOrMaximise)
{
    // Forty records, 30 apart in time with voltage rising by 15, e.g. record 39 at time 1170 and
    // 11585.
    const std::string pack = Path("stored.ak1");
    {
        TDrawDocument doc;
        doc.OnNewDocument();
        for (int i = 0; i < 40; ++i) {
            TAkkuData r(16);
            r.GetValues()[Rec::Time] = 30 * i;
            r.GetValues()[Rec::Voltage] = 11000 + 15 * i;
            r.GetValues()[Rec::Current] = 2000;
            doc.AddRecord(r);
        }
        ASSERT_TRUE(doc.OnSaveDocument(pack));
    }
    // The port names a path that does not exist, so no charger connects; the "/nonexistent/ttyKV
    // Properties" title expected below comes from this name.
    Start("[Commport]\nCommPort=/nonexistent/ttyKV\n");
    dialogcheck::DialogSweep sweep("tessarinfull");
    // The preview window is handed to the sweep as a frame rather than checked as a dialog.
    sweep.TreatAsFrame("legacy::TApxPreviewWin");
    RunEveryCommand(sweep);

    // Queued before OpenPack runs, so the command's file dialog is answered with the pack.
    sweep.QueueFile(pack);
    ASSERT_TRUE(Run(OpenPack));
    // The dialogs of the views, their menus and the online window.
    {
        // These dialogs are built directly on the opened document and the main window, then
        // visited with the others.
        auto* doc = dynamic_cast<TDrawDocument*>(Windows().CurrentDocument());
        ASSERT_NE(doc, nullptr);
        QWidget* main = Frame().GetWidget();
        Run(AddView);
        Windows().RecordingInfo(*doc);
        double minimum = 0, maximum = 12000;
        int32_t range = 0;
        TMinMaxDlg minMax(main, &minimum, &maximum, 1000, &range);
        TEditAkkuDatenDlg record(doc, main, 0);
        TInputTextDlg text(main, "Charge", 40);
        TInputDialog line(main, QStringLiteral("Online Data"), QStringLiteral("Line:0, Len:4"), QStringLiteral("text"),
                          4095);
        TLadFileReadDlg replay(main);
        // Each dialog is passed to the sweep once, through the same checks as the dialogs the
        // commands open.
        for (QDialog* d : std::initializer_list<QDialog*>{&minMax, &record, &text, &line, &replay})
            sweep.Visit(*d);
    }
    RunEveryCommand(sweep);

    // English is restored after the German pass.
    ASSERT_TRUE(Run(German));
    RunEveryCommand(sweep);
    Run(English);

    // Titles that the three passes together must have met; a failure lists every title that was
    // met.
    for (const char* title : {"Commport Properties", "/nonexistent/ttyKV Properties", "Pensize Cells", "Add View",
                              "Graph Selection", "Graph Range"})
        EXPECT_TRUE(sweep.Met(title)) << title << " was not met; met:" << sweep.SeenList();
    // Each fault is reported as a failure of its own.
    for (const std::string& fault : sweep.Faults())
        ADD_FAILURE() << fault;
    std::printf("dialogs met:%s\n", sweep.SeenList().c_str());
}

} // namespace
