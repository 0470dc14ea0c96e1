// A document window closed by its close box under a window manager: the
// window's view goes with it (and the document with its last view), and the
// window in front of the others gets the commands.
#include "ShellProgramX.h"
#include "DocumentFactories.h"
#include "ShellCommandIds.h"
#include "TessarinDoc.h"
#include "TessarinListView.h"
#include "TessarinView.h"
#include "VantorPage.h"

#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <utility>

namespace {

using kvtest::ShellProgramX;

bool Enabled(CMainFrame& frame, UINT id)
{
    CCmdUI ui(id);
    frame.UpdateCommandUI(ui);
    return ui.m_enabled;
}

void WritePack(const std::string& path)
{
    CTessarinDoc doc;
    doc.m_bAutoDelete = false;
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// Where the close box of a document window is on the screen.
QPoint CloseBox(QMdiSubWindow* sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_TitleBarCloseButton;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    return sub->mapToGlobal(box.center());
}

QMdiSubWindow* WindowOf(CMDIChildWnd* child)
{
    return child ? qobject_cast<QMdiSubWindow*>(child->GetWidget()) : nullptr;
}

class ClosedByItsCloseBoxX : public ShellProgramX {
protected:
    void TearDown() override
    {
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
        ShellProgramX::TearDown();
    }
    // Clicks the active window's close box; returns once the window is gone.
    void CloseActiveWindow(CMainFrame& frame)
    {
        const std::size_t before = frame.GetChildren().size();
        QMdiSubWindow* sub = WindowOf(frame.MDIGetActive());
        ASSERT_NE(sub, nullptr);
        ASSERT_TRUE(sub->isMaximized()) << "the window opened maximised";
        kvx::Current()->Screenshot(QString("close-box-%1-before").arg(Name()));
        kvx::Current()->Click(CloseBox(sub));
        ASSERT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == before - 1; }))
            << "the close box closes the window's view";
        // The one left in front is shown maximised and drawn active.
        ASSERT_TRUE(kvx::WaitUntilStill([&] {
            QMdiSubWindow* front = Area()->activeSubWindow();
            return std::make_pair(front ? front->geometry() : QRect(), front ? int(front->windowState()) : -1);
        }));
        kvx::Current()->Screenshot(QString("close-box-%1-after").arg(Name()));
    }
    // The window in front has the commands: it is the active one, drawn so,
    // and maximised as the closed one was.
    void ExpectInFront(CMainFrame& frame, CMDIChildWnd* diagram)
    {
        EXPECT_EQ(frame.MDIGetActive(), diagram);
        QMdiSubWindow* sub = WindowOf(diagram);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(Area()->activeSubWindow(), sub);
        EXPECT_TRUE(sub->windowState() & Qt::WindowActive) << "its title bar shows it active";
        EXPECT_TRUE(sub->isMaximized());
        EXPECT_NE(dynamic_cast<CTessarinView*>(diagram->GetActiveView()), nullptr);
        EXPECT_TRUE(Enabled(frame, ID_WINDOW_REDRAW));
    }
    static QString Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
};

TEST_F(ClosedByItsCloseBoxX, AMaximisedListWindow)
{
    FreshProfile(kv::ProgramVariant::Corvane());
    ChargerKnown();
    const std::string pack = File("pack.ak1");
    WritePack(pack);
    CMainFrame& frame = Start(kv::ProgramVariant::Corvane(), {pack});
    CMDIChildWnd* diagram = frame.MDIGetActive();
    ASSERT_NE(WindowOf(diagram), nullptr);
    ASSERT_TRUE(kvx::WaitUntil([&] { return WindowOf(diagram)->isVisible(); }));
    WindowOf(diagram)->showMaximized();
    CDocument* doc = diagram->GetActiveDocument();
    frame.PostMessage(WM_COMMAND, ID_NEW_LIST_WINDOW);
    ASSERT_TRUE(kvx::WaitUntil([&] { return frame.GetChildren().size() == 2; }));
    ASSERT_NE(dynamic_cast<CTessarinListView*>(frame.MDIGetActive()->GetActiveView()), nullptr);
    ASSERT_TRUE(kvx::WaitUntil([&] { return WindowOf(frame.MDIGetActive())->isVisible(); }));

    CloseActiveWindow(frame);
    ASSERT_EQ(doc->GetViews().size(), 1u) << "the list view went with its window";
    ExpectInFront(frame, diagram);
}

TEST_F(ClosedByItsCloseBoxX, TheParameterWindow)
{
    CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return "vantor-m-36.120"; };
    FreshProfile(kv::ProgramVariant::Corvane());
    WriteProfileInt("Settings", "DeviceType", 2);
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    WriteProfileInt("Presets", "NewVantorParameter", 1);
    const std::string pack = File("pack.ak1");
    WritePack(pack);
    CMainFrame& frame = Start(kv::ProgramVariant::Corvane(), {pack});
    CMDIChildWnd* diagram = frame.GetChildren().empty() ? nullptr : frame.GetChildren().front();
    // The confirmed kind opens a new parameter document, maximised.
    ASSERT_TRUE(kvx::WaitUntil([&] { return OpenVantorParameterDocument != nullptr && frame.GetChildren().size() == 2; }));
    ASSERT_TRUE(kvx::WaitUntil([&] { return WindowOf(frame.MDIGetActive())->isVisible(); }));
    EXPECT_FALSE(Enabled(frame, ID_NEW_VANTOR_PARAMETER));

    CloseActiveWindow(frame);
    EXPECT_EQ(OpenVantorParameterDocument, nullptr) << "the close box closes the document";
    EXPECT_TRUE(Enabled(frame, ID_NEW_VANTOR_PARAMETER));
    EXPECT_TRUE(Enabled(frame, ID_VANTOR_PROPERTIES));
    ExpectInFront(frame, diagram);
}

} // namespace
