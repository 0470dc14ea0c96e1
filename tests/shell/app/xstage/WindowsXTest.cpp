// Corvane's and Tessarin's windows under a window manager: Cascade gives the
// document windows a size to work in, the device selection of the very first
// start opens over the main window, the window library's own dialogs speak
// the user's language and the program's own boxes the program's.
#include "ShellProgramX.h"
#include "DeviceSelDlg.h"
#include "QtTranslations.h"
#include "Settings.h"
#include "ShellCommandIds.h"
#include "TessarinDoc.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using kvtest::ShellProgramX;

void WriteEmptyPack(const std::string& path)
{
    CTessarinDoc doc;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

struct ProgramCase {
    const char* name;
    bool tessarin;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

const kv::ProgramVariant& Variant(const ProgramCase& c)
{
    return c.tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
}

class WindowsX : public ShellProgramX, public ::testing::WithParamInterface<ProgramCase> {};

// Three packs open, Window > Cascade: every window the same size, the area's
// less a short staircase of title bars, the active one still on top.
TEST_P(WindowsX, CascadeGivesTheWindowsAUsableSize)
{
    const ProgramCase c = GetParam();
    FreshProfile(Variant(c));
    ChargerKnown();
    CMainFrame& frame = Start(Variant(c));
    for (const char* name : {"first.ak1", "second.ak2", "third.ak3"}) {
        WriteEmptyPack(File(name));
        ASSERT_NE(app->OpenDocumentFile(File(name)), nullptr) << name;
    }
    ASSERT_TRUE(kvx::WaitUntil([&] {
        const QList<QMdiSubWindow*> subs = Area()->subWindowList();
        return subs.size() == 3 && std::all_of(subs.begin(), subs.end(), [](QMdiSubWindow* s) { return s->isVisible(); });
    }));
    QMdiSubWindow* active = Area()->activeSubWindow();
    ASSERT_NE(active, nullptr);
    // Tile first, so that Cascade has to change every window.
    const auto places = [&] {
        std::vector<QRect> rects;
        for (QMdiSubWindow* sub : Area()->subWindowList())
            rects.push_back(sub->geometry());
        return rects;
    };
    frame.ExecuteCommand(ID_WINDOW_TILE_VERT);
    ASSERT_TRUE(kvx::WaitUntilStill(places));
    frame.ExecuteCommand(ID_WINDOW_CASCADE);
    ASSERT_TRUE(kvx::WaitUntilStill(places));
    kvx::Current()->Screenshot(QString("cascade-%1").arg(c.name));

    const QRect room = Area()->viewport()->rect();
    const QList<QMdiSubWindow*> stacked = Area()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stacked.size(), 3);
    const QSize size = stacked.front()->size();
    for (int i = 0; i < stacked.size(); ++i) {
        QMdiSubWindow* sub = stacked[i];
        SCOPED_TRACE(sub->windowTitle().toStdString());
        EXPECT_EQ(sub->size(), size) << "every window the same size";
        EXPECT_TRUE(room.contains(sub->geometry())) << ::testing::PrintToString(sub->geometry());
        // Two stairs, each no higher than a generous title bar.
        EXPECT_GE(sub->width(), room.width() - 2 * 48);
        EXPECT_GE(sub->height(), room.height() - 2 * 48);
        if (i > 0) {
            const QPoint stair = sub->pos() - stacked[i - 1]->pos();
            EXPECT_GT(stair.x(), 0);
            EXPECT_EQ(stair.x(), stair.y()) << "down and to the right by a title bar";
        }
    }
    EXPECT_EQ(stacked.back(), active) << "the active window stays on top";
    EXPECT_EQ(Area()->activeSubWindow(), active);
}

// The window library's own dialogs follow the user's language (the system
// locale; the default locale stands in for it here).
TEST_P(WindowsX, QtsOwnDialogsSpeakTheUsersLanguage)
{
    const ProgramCase c = GetParam();
    FreshProfile(Variant(c));
    ChargerKnown();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Start(Variant(c));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    QLocale::setDefault(QLocale::c());
    kv::UseQtTranslations(QLocale::c());
    EXPECT_EQ(cancel.toStdString(), "Abbrechen");
    EXPECT_EQ(lookIn.toStdString(), "Suchen in:");
}

// The program's own question ("Save changes to ...?") speaks the program's
// language, English, on a German machine as on an English one, buttons and
// keys alike, while Qt's own dialogs there speak German.
TEST_P(WindowsX, ItsOwnBoxesSpeakTheProgramsLanguageOnAnyMachine)
{
    const ProgramCase c = GetParam();
    struct Machine {
        const char* name;
        QLocale locale;
        const char* qtsCancel; // a button of Qt's own dialogs there
    } machines[] = {{"german", QLocale(QLocale::German, QLocale::Germany), "Abbrechen"},
                    {"english", QLocale(QLocale::English, QLocale::UnitedStates), "Cancel"}};
    // Packs ask before they go only where they may be saved.
    struct Restore {
        int noSaving = DoNotSavePackFilesSetting.GetValue();
        ~Restore()
        {
            kv::SetUiServices(&kvtest::Ui());
            QLocale::setDefault(QLocale::c());
            kv::UseQtTranslations(QLocale::c());
            DoNotSavePackFilesSetting.SetValue(noSaving);
        }
    } restore;
    for (const Machine& machine : machines) {
        SCOPED_TRACE(std::string(machine.name) + " machine");
        if (app) {
            app->ExitInstance();
            app.reset();
            CWnd::SetMainWnd(nullptr);
        }
        FreshProfile(Variant(c));
        ChargerKnown();
        QLocale::setDefault(machine.locale);
        Start(Variant(c));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), machine.qtsCancel);
        WriteEmptyPack(File("changed.ak1"));
        CDocument* doc = app->OpenDocumentFile(File("changed.ak1"));
        ASSERT_NE(doc, nullptr);
        DoNotSavePackFilesSetting.SetValue(0);
        doc->SetModifiedFlag(TRUE);
        ASSERT_TRUE(doc->IsModified());

        // The box as the program shows it; the user answers Yes with Y.
        kv::SetUiServices(nullptr);
        std::string text;
        std::vector<std::string> buttons;
        bool looked = false;
        bool answered = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QPointer<QMessageBox> box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (looked || !box || !box->isActiveWindow())
                return;
            looked = true;
            kvx::WaitUntilStill([&] { return box ? kvx::FrameOf(box) : QRect(); });
            if (!box)
                return;
            kvx::Current()->Screenshot(QString("own-box-%1-on-%2-machine").arg(c.name, machine.name));
            text = box->text().toStdString();
            QList<QAbstractButton*> shown = box->buttons();
            std::sort(shown.begin(), shown.end(),
                      [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
            for (QAbstractButton* b : shown)
                buttons.push_back(b->text().toStdString());
            kvx::SendKeys("y");
            answered = kvx::WaitUntil([&] { return !box || !box->isVisible(); });
            if (box && box->isVisible())
                box->reject();
        });
        poll.start();
        const BOOL saved = doc->SaveModified();
        poll.stop();
        kv::SetUiServices(&kvtest::Ui());

        EXPECT_TRUE(looked) << "the box was shown";
        EXPECT_EQ(text, "Save changes to " + File("changed.ak1") + "?");
        EXPECT_EQ(buttons, (std::vector<std::string>{"&Yes", "&No", "Cancel"}));
        EXPECT_TRUE(answered) << "Y answers the box";
        EXPECT_TRUE(saved);
        EXPECT_FALSE(doc->IsModified()) << "Yes saved the pack";
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowsX,
                         ::testing::Values(ProgramCase{"corvane", false}, ProgramCase{"tessarin", true}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// The very first start: the frame comes up where the window manager puts it,
// and the device selection opens over it, not where the frame was asked for
// before it was placed, and without a jump to it.
TEST_F(ShellProgramX, TheFirstDeviceSelectionOpensOverTheFrame)
{
    FreshProfile(kv::ProgramVariant::Corvane());
    Start(kv::ProgramVariant::Corvane());
    CDeviceSelDlg* selection = app->deviceDialog.get();
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(kvx::WaitUntil([&] {
        QWidget* d = selection->Window();
        return kvx::IsFramed(d);
    }));
    QWidget* dialog = selection->Window();
    const QRect first = kvx::FrameOf(dialog);
    // Both where the window manager and the program leave them.
    EXPECT_TRUE(kvx::WaitUntilPlaced(Window()));
    EXPECT_TRUE(kvx::WaitUntilPlaced(dialog));
    kvx::Current()->Screenshot("device-selection-first-start");
    const QRect main = kvx::FrameOf(Window());
    const QRect shown = kvx::FrameOf(dialog);
    const QPoint apart = shown.center() - main.center();
    EXPECT_LE(std::abs(apart.x()), 30) << ::testing::PrintToString(shown) << " over " << ::testing::PrintToString(main);
    EXPECT_LE(std::abs(apart.y()), 40) << ::testing::PrintToString(shown) << " over " << ::testing::PrintToString(main);
    EXPECT_GE(shown.left(), main.left()) << "not out of the main window to the left";
    EXPECT_LE((shown.topLeft() - first.topLeft()).manhattanLength(), 40)
        << "it comes up there, not elsewhere first: " << ::testing::PrintToString(first);
}

} // namespace
