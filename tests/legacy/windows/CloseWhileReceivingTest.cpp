// Closing TessarinFull while a charger goes on sending: the questions of the
// close paths (connected?, save changes?) run their own event loop, in which
// the engine keeps taking lines and opening pack windows while it is
// connected. Once the user agreed to disconnect, the port is closed before
// the packs are asked to be saved. A question the user cancels leaves the
// program as it was; the next close finds every window and document whole.
#include "LegacyAppWindowsFixture.h"
#include "LegacyMainCommands.h"
#include "LegacyMenuBar.h"
#include "SimCharger.h"
#include "SimDevice.h"
#include "Window.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>
#include <set>

using namespace legacy;
using namespace legacytest;

namespace {

// The user's side of the questions: while a message box is up the program
// runs in the box's own event loop, as under a real box (objects it lets go
// of later go there); then the box gives the queued answer.
class AnsweringUi : public kv::RecordingUiServices {
public:
    std::function<void(const std::string&)> whileAsked;
    int MessageBox(const std::string& text, const std::string& caption, UINT type) override
    {
        if (whileAsked) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                whileAsked(text);
                // Queued after whatever the program posted meanwhile.
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
            loop.exec();
        }
        return RecordingUiServices::MessageBox(text, caption, type);
    }
};

class CloseWhileReceiving : public LegacyAppWindowsTest {
protected:
    void SetUp() override
    {
        LegacyAppWindowsTest::SetUp();
        previous = kv::SetUiServices(&ui);
    }
    void TearDown() override
    {
        ui.whileAsked = nullptr;
        LegacyAppWindowsTest::TearDown();
        kv::SetUiServices(previous);
    }
    std::set<const CDocument*> OpenDocuments()
    {
        std::set<const CDocument*> docs;
        for (CMDIChildWnd* c : Frame().GetChildren())
            if (CDocument* d = c->GetActiveDocument())
                docs.insert(d);
        return docs;
    }
    int OpenPacks() { return int(OpenDocuments().size()); }
    void Connect()
    {
        ASSERT_TRUE(Run(11961));
        ASSERT_TRUE(app->IsPortOpen());
    }
    static bool IsCloseQuestion(const std::string& text) { return text.find("diconnected") != std::string::npos; }
    // A device restart: every output starts a new charge, whose pack window
    // opens; the pack before keeps its records, unsaved.
    void Restart(int samples = 6)
    {
        ++restarts;
        std::string bytes;
        for (int n = 1; n <= 3; ++n) {
            bytes += kvsim::StatusLine(n, "dran");
            bytes += kvsim::HeaderLine(n, "14.12.26", "22:10:00", "restart " + std::to_string(restarts));
        }
        std::vector<std::vector<kvsim::ChargerSample>> runs;
        for (int n = 1; n <= 3; ++n)
            runs.push_back(kvsim::ChargeRun(n, samples, n == 1 ? 7 : 0));
        for (int i = 0; i < samples; ++i)
            for (const auto& run : runs)
                bytes += kvsim::DataLine(run[std::size_t(i)]);
        ASSERT_TRUE(sim.Send(bytes));
        const int want = 3 * restarts;
        ASSERT_TRUE(kv::ProcessMessagesUntil(
            [&] {
                int full = 0;
                for (TDrawDocument* d : PackDocuments)
                    full += d && d->GetRecordCount() == samples ? 1 : 0;
                return PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2] == want && full == 3;
            },
            15000))
            << "restart " << restarts;
    }

    AnsweringUi ui;
    kv::UiServices* previous = nullptr;
    kvsim::SimDevice sim;
    int restarts = 0;
};

// Close, Yes to the connection question, Cancel at the first pack; Close All
// and Exit from the menus, Cancel at the first pack; close again: each
// question asked while connected comes while the charger restarts and new
// pack windows open behind it; after Yes to disconnecting, the packs are
// asked for with the port closed.
TEST_F(CloseWhileReceiving, CancelledClosesLeaveEveryWindowWholeAndTheLastCloseEndsCleanly)
{
    ASSERT_TRUE(sim.IsValid());
    Start("[Commport]\nCommPort=" + sim.SlavePath() + "\nComSetup=115200 8 None 1 None\n");
    ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return app->IsPortOpen(); }, 5000));
    for (UINT id : {11881u, 11884u, 11885u, 11886u})
        ASSERT_TRUE(Run(id)) << id;
    ui.QueueFile(Path("charge.lad"));
    ASSERT_TRUE(Run(11854));
    ASSERT_TRUE(app->IsRecording());
    for (int k = 0; k < 8; ++k)
        Restart();
    ASSERT_EQ(OpenPacks(), 24);
    QWidget* main = Frame().GetWidget();

    // Every question of the program asked while connected is up while the
    // charger restarts once. The close question is answered Yes throughout.
    bool agreed = false;
    int askedConnectedAfterYes = 0;
    ui.whileAsked = [&](const std::string& text) {
        if (IsCloseQuestion(text)) {
            Restart();
            agreed = true;
            return;
        }
        if (!app->IsPortOpen())
            return;
        askedConnectedAfterYes += agreed ? 1 : 0;
        Restart();
    };

    // 1. Close: Yes, disconnect; Cancel at the first pack's question.
    ui.QueueAnswer(IDYES);
    ui.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(agreed);
    EXPECT_EQ(askedConnectedAfterYes, 0) << "a pack was asked for while the charger could still add to it";
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(app->IsPortOpen()) << "disconnected, as the user chose";
    EXPECT_EQ(OpenPacks(), 3 * restarts);
    Connect();

    // 2. Window > Close All and File > Exit, chosen in their menus: Cancel at
    // the first pack's question. The new pack windows bring a new menu bar
    // while the question is up; the menu whose item runs stays until its
    // item has returned, and goes afterwards.
    auto* bar = qobject_cast<QMainWindow*>(main)->menuBar();
    struct Choice {
        UINT id;
        std::vector<int> answers;
    } choices[] = {{CM_CLOSE_ALL, {IDCANCEL}}, {CM_EXIT, {IDYES, IDCANCEL}}};
    for (const Choice& c : choices) {
        QAction* item = FindMenuAction(bar, c.id);
        ASSERT_NE(item, nullptr) << c.id;
        QPointer<QMenu> menu = qobject_cast<QMenu*>(item->parent());
        ASSERT_NE(menu, nullptr) << c.id;
        menu->popup(QPoint(0, 0));
        ASSERT_TRUE(kv::ProcessMessagesUntil([&] { return menu->isVisible(); }, 2000)) << c.id;
        menu->setActiveAction(item);
        for (int answer : c.answers)
            ui.QueueAnswer(answer);
        agreed = false;
        const int asked = ui.CountOf(kv::RecordingUiServices::Kind::MessageBox);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
        EXPECT_EQ(ui.CountOf(kv::RecordingUiServices::Kind::MessageBox), asked + int(c.answers.size())) << c.id;
        EXPECT_NE(FindMenuAction(bar, c.id), item) << c.id;
        EXPECT_FALSE(menu.isNull()) << c.id << ": the menu was deleted under its running item";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(menu.isNull()) << c.id;
        EXPECT_TRUE(main->isVisible()) << c.id;
        EXPECT_EQ(OpenPacks(), 3 * restarts) << c.id;
        EXPECT_EQ(askedConnectedAfterYes, 0) << c.id;
        EXPECT_EQ(app->IsPortOpen(), !agreed) << c.id;
        if (!app->IsPortOpen())
            Connect();
    }

    // 3. Close again: Yes, and No to saving each pack; the charger restarts
    // while the connection question is up.
    ui.whileAsked = [&](const std::string& text) {
        if (IsCloseQuestion(text))
            Restart();
    };
    const std::size_t before = ui.EventsOf(kv::RecordingUiServices::Kind::MessageBox).size();
    ui.QueueAnswer(IDYES);
    for (int k = 0; k < 3 * (restarts + 1); ++k)
        ui.QueueAnswer(IDNO);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(Frame().GetChildren().size(), 0u);
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
    // Each pack was asked for, those that opened behind the question too.
    const auto boxes = ui.EventsOf(kv::RecordingUiServices::Kind::MessageBox);
    int saveQuestions = 0;
    for (std::size_t i = before; i < boxes.size(); ++i)
        saveQuestions += boxes[i].text.rfind("Save changes to Graph Pack", 0) == 0 ? 1 : 0;
    EXPECT_EQ(saveQuestions, 3 * restarts);
}

} // namespace
