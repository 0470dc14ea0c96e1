// Starts of Corvane and Tessarin under a window manager: a pack named at
// start, keys sent to the window as soon as it shows, and the device
// selection by keyboard.
#include "ShellProgramX.h"
#include "DeviceSelDlg.h"
#include "ShellCommandIds.h"
#include "TessarinDoc.h"

#include <QCheckBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QWindow>

#include <cstdlib>
#include <ostream>
#include <utility>

namespace {

using Kind = kv::RecordingUiServices::Kind;
using kvtest::ShellProgramX;
using kvtest::Ui;

void WritePack(const std::string& path)
{
    CTessarinDoc doc;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

struct StartCase {
    const char* name;
    bool tessarin;
    bool dde; // as the file manager's double click starts a program that is not running
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackGivenAtStartX : public ShellProgramX, public ::testing::WithParamInterface<StartCase> {};

// The window of a pack named at start gets the size a pack opened later
// gets, not that of the area before the frame showed.
TEST_P(PackGivenAtStartX, OpensInTheSizeOfOneOpenedLater)
{
    const StartCase c = GetParam();
    const kv::ProgramVariant& program = c.tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
    FreshProfile(program);
    ChargerKnown();
    const std::string first = File("given at start.ak1"), later = File("opened later.ak1");
    WritePack(first);
    WritePack(later);
    std::vector<std::string> arguments{first};
    if (c.dde)
        arguments.insert(arguments.begin(), "-dde");
    CMainFrame& frame = Start(program, arguments);
    ASSERT_EQ(frame.GetChildren().size(), 1u);
    auto* atStart = qobject_cast<QMdiSubWindow*>(frame.GetChildren()[0]->GetWidget());
    ASSERT_NE(atStart, nullptr);
    ASSERT_TRUE(kvx::WaitUntil([&] { return atStart->isVisible() && Area()->viewport()->width() > 300; }));
    // The frame's bars have found their places and the area its size.
    ASSERT_TRUE(kvx::WaitUntilPlaced(Window()));
    ASSERT_TRUE(kvx::WaitUntilStill([&] { return std::make_pair(Area()->viewport()->size(), atStart->geometry()); }));

    // The Open command as the user gives it.
    Ui().QueueFile(later);
    frame.PostMessage(WM_COMMAND, ID_FILE_OPEN);
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == 2; }));
    auto* opened = qobject_cast<QMdiSubWindow*>(frame.GetChildren()[1]->GetWidget());
    ASSERT_TRUE(kvx::WaitUntil([&] { return opened->isVisible(); }));
    ASSERT_TRUE(kvx::WaitUntilStill([&] { return std::make_pair(atStart->geometry(), opened->geometry()); }));
    kvx::Current()->Screenshot(QString("pack-given-at-start-%1").arg(c.name));
    const QSize startSize = atStart->size();
    // The area may settle by a pixel while the frame's bars find their places.
    EXPECT_LE(std::abs(startSize.width() - opened->width()), 2) << startSize.width() << " " << opened->width();
    EXPECT_LE(std::abs(startSize.height() - opened->height()), 2) << startSize.height() << " " << opened->height();
    const QSize room = Area()->viewport()->size();
    EXPECT_GE(startSize.width(), room.width() / 2);
    EXPECT_GE(startSize.height(), room.height() / 2);
}

INSTANTIATE_TEST_SUITE_P(Start, PackGivenAtStartX,
                         ::testing::Values(StartCase{"corvane", false, false}, StartCase{"corvane-dde", false, true},
                                           StartCase{"tessarin", true, false}, StartCase{"tessarin-dde", true, true}),
                         [](const ::testing::TestParamInfo<StartCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

struct KeysCase {
    const char* name;
    bool tessarin;
    std::vector<QString> propertiesKeys; // that open the port's Properties
};

void PrintTo(const KeysCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeysAtStartX : public ShellProgramX, public ::testing::WithParamInterface<KeysCase> {};

// What comes and goes over the frame at start (Corvane's device selection
// confirming the stored kind, Tessarin's start-up picture) leaves the keys
// with the frame: the program knows its window has them, and the keys typed
// at once reach its accelerators and its menus or key tips.
TEST_P(KeysAtStartX, KeysSentToTheWindowJustShownWork)
{
    const KeysCase& c = GetParam();
    const kv::ProgramVariant& program = c.tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane();
    FreshProfile(program);
    ChargerKnown();
    // The windows that had the keys (none at times while the window manager hands them on).
    std::vector<QString> focused;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [&](QWindow* w) {
        if (w)
            focused.push_back(w->objectName());
    });
    Start(program);
    ASSERT_TRUE(kvx::WaitUntil([&] { return !app->IsSplashShown() && !(app->deviceDialog && app->deviceDialog->IsShown()); }));
    EXPECT_TRUE(kvx::WaitUntil([&] { return Window()->isActiveWindow(); })) << "the program knows its window has the keys";
    for (const QString& w : focused)
        EXPECT_EQ(w.toStdString(), Window()->windowHandle()->objectName().toStdString()) << "the keys went elsewhere";

    kvx::SendKeys("ctrl+o");
    EXPECT_TRUE(kvx::WaitUntil([] { return Ui().CountOf(Kind::FilePrompt) == 1; })) << "Ctrl+O opens the Open prompt";
    for (const QString& k : c.propertiesKeys)
        kvx::SendKeys(k);
    EXPECT_TRUE(kvx::WaitUntil([] { return Ui().CountOf(Kind::Modal) == 1; })) << "the keys open the port's Properties";
}

INSTANTIATE_TEST_SUITE_P(Start, KeysAtStartX,
                         ::testing::Values(KeysCase{"corvane", false, {"alt", "h", "p"}},
                                           KeysCase{"tessarin", true, {"alt+d", "p"}}),
                         [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

class DeviceSelectionX : public ShellProgramX, public ::testing::WithParamInterface<bool> {};

// The list takes the arrows as the dialog opens, with the frame's documents
// in tabs or not, and keeps them while a charger on the port opens its pack
// windows behind it; the controller's check box comes and goes without
// moving OK and Cancel; Enter confirms, and the keys go on to the frame.
TEST_P(DeviceSelectionX, DeviceSelectionByKeyboard)
{
    FreshProfile(kv::ProgramVariant::Corvane());
    WriteProfileInt("Settings", "MDITabs", GetParam() ? 1 : 0);
    CMainFrame& frame = Start(kv::ProgramVariant::Corvane());
    CDeviceSelDlg* selection = app->deviceDialog.get();
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(kvx::WaitUntil([&] { return selection->Window() && selection->Window()->isActiveWindow(); }));
    for (int n = 1; n <= 3; ++n)
        ASSERT_NE(frame.CreatePackDocument(n), nullptr) << n;
    ASSERT_TRUE(kvx::WaitUntil([&] { return Area()->subWindowList().size() == 3; }));
    ASSERT_TRUE(kvx::RoundTrip());
    QPushButton* ok = selection->OkButton();
    QPushButton* cancel = nullptr;
    for (QPushButton* b : selection->Window()->findChildren<QPushButton*>())
        if (b->text() == "Cancel")
            cancel = b;
    ASSERT_NE(cancel, nullptr);
    const QPoint okAt = ok->mapToGlobal(QPoint(0, 0));
    const QPoint cancelAt = cancel->mapToGlobal(QPoint(0, 0));
    EXPECT_FALSE(ok->isEnabled());

    struct Step {
        const char* keys;
        int row;
        bool controllerBox;
    };
    for (const Step s : {Step{"Right", 0, false}, Step{"Right Right", 2, true}, Step{"Left", 1, false}}) {
        kvx::SendKeys(s.keys);
        ASSERT_TRUE(kvx::WaitUntil([&] { return selection->List()->currentRow() == s.row; }))
            << s.keys << ": row " << selection->List()->currentRow();
        EXPECT_TRUE(ok->isEnabled()) << s.keys;
        EXPECT_EQ(selection->Box(1)->isVisible(), s.controllerBox) << s.keys;
        // The dialog's layout after the box came or went.
        ASSERT_TRUE(kvx::RoundTrip());
        EXPECT_EQ(ok->mapToGlobal(QPoint(0, 0)), okAt) << s.keys;
        EXPECT_EQ(cancel->mapToGlobal(QPoint(0, 0)), cancelAt) << s.keys;
        if (s.controllerBox)
            kvx::Current()->Screenshot("device-selection-controller");
    }
    EXPECT_TRUE(selection->Window()->isActiveWindow()) << "the frame took the keys from the dialog";
    kvx::SendKeys("Left Return");
    ASSERT_TRUE(kvx::WaitUntil([&] { return !selection->IsShown(); }));
    EXPECT_EQ(GetProfileInt("Settings", "DeviceType", -1), 0u) << "the charger confirmed";
    kvx::SendKeys("ctrl+o");
    EXPECT_TRUE(kvx::WaitUntil([] { return Ui().CountOf(Kind::FilePrompt) == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Start, DeviceSelectionX, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Tabs" : "Windows");
                         });

} // namespace
