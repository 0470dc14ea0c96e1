// The vantor properties sheet and the parameter window under a real window
// manager: the sheet opens with its whole frame on the screen beside the
// maximised program, every time, and the page's controls are in reach.
#include "DocumentTemplates.h"
#include "MainFrame.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ShellCommandIds.h"
#include "Strings.h"
#include "TessarinApp.h"
#include "UiServices.h"
#include "VantorPage.h"
#include "VantorSheet.h"
#include "VantorSoftDoc.h"
#include "VantorSoftView.h"
#include "VantorTransfer.h"
#include "VantorVocabulary.h"
#include "XSession.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

QRect Available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool Framed(const QWidget* w)
{
    return kvx::IsFramed(w);
}

// Corvane's frame and templates, shown maximised as a user left it.
class ParameterWindowsX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        vantor::ResetTransferForTest();
        kv::Profile::DeleteRoot("KvVpfXTest");
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetRegistryKey("KvVpfXTest");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
        WriteProfileString("Settings", "Unit", vantor::DefaultUnitName);
        ASSERT_TRUE(kv::shell::CreateDocumentTemplates(*app));
        frame = std::make_unique<CMainFrame>();
        app->m_pMainWnd = frame.get();
        CWnd::SetMainWnd(frame.get());
        ASSERT_TRUE(frame->LoadFrame());
        // No controller: the model is chosen in the dialog the page asks.
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return "vantor-m-36.120"; };
        window = frame->GetWidget();
        ASSERT_TRUE(kvx::WaitUntil([] { return Available().height() < QGuiApplication::primaryScreen()->size().height(); }));
        window->showMaximized();
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(window) && window->isMaximized(); }));
        ASSERT_TRUE(kvx::WaitUntilPlaced(window));
    }
    void TearDown() override
    {
        CancelParameterTransfer();
        if (app)
            app->CloseAllDocuments(TRUE);
        frame.reset();
        app.reset();
        CWnd::SetMainWnd(nullptr);
        CVantorPage::ModelPrompt() = [](QWidget*) -> std::optional<std::string> { return std::nullopt; };
        kv::Profile::DeleteRoot("KvVpfXTest");
    }
    static QWidget* SheetWindow()
    {
        const QString title = QString::fromStdString(kv::LoadString(335));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == title)
                return w;
        return nullptr;
    }
    // The sheet's frame inside the available area once the window manager
    // has framed it and it has settled.
    static void ExpectOnTheScreen(QWidget* w, const char* what)
    {
        ASSERT_TRUE(kvx::WaitUntil([&] { return Framed(w); })) << what;
        kvx::WaitUntil([&] { return Available().contains(kvx::FrameOf(w)); }, 3000);
        EXPECT_TRUE(kvx::WaitUntilPlaced(w)) << what;
        EXPECT_TRUE(Available().contains(kvx::FrameOf(w)))
            << what << ": frame " << ::testing::PrintToString(kvx::FrameOf(w)) << " in "
            << ::testing::PrintToString(Available());
    }

    // Properties... opens the sheet on the screen, five times of five, and every
    // button of its page can be scrolled into view inside the screen.
    void OpensOnTheScreenEveryTime(const QString& shot)
    {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            frame->SendMessage(WM_COMMAND, ID_VANTOR_PROPERTIES);
            QWidget* sheet = nullptr;
            ASSERT_TRUE(kvx::WaitUntil([&] { return (sheet = SheetWindow()) != nullptr; }));
            ExpectOnTheScreen(sheet, "sheet");
            auto* scroller = sheet->findChild<QScrollArea*>();
            ASSERT_NE(scroller, nullptr);
            auto* page = dynamic_cast<CVantorPage*>(scroller->widget());
            ASSERT_NE(page, nullptr);
            for (const int id : {int(vantor::IdReset), int(vantor::IdWrite), int(vantor::IdFileToPc), 1126, 1125}) {
                QWidget* control = page->Control(id);
                scroller->ensureWidgetVisible(control);
                ASSERT_TRUE(kvx::RoundTrip());
                const QRect global(control->mapToGlobal(QPoint()), control->size());
                EXPECT_TRUE(Available().contains(global)) << id << " at " << ::testing::PrintToString(global);
            }
            if (i == 0)
                kvx::Current()->Screenshot(shot);
            frame->SendMessage(WM_COMMAND, ID_VANTOR_PROPERTIES);   // closes it
            ASSERT_TRUE(kvx::WaitUntil([] { return SheetWindow() == nullptr; }));
        }
    }

    std::unique_ptr<CTessarinApp> app;
    std::unique_ptr<CMainFrame> frame;
    QWidget* window = nullptr;
};

class ParameterWindowsX_1366x768 : public ParameterWindowsX {};

TEST_F(ParameterWindowsX_1366x768, ThePropertiesSheetOpensOnTheScreen)
{
    OpensOnTheScreenEveryTime("vantor-sheet-1366x768");
}

TEST_F(ParameterWindowsX, ThePropertiesSheetOpensOnTheScreen)
{
    OpensOnTheScreenEveryTime("vantor-sheet-1600x1000");
    // With room for the whole page, the sheet shows it whole.
    frame->SendMessage(WM_COMMAND, ID_VANTOR_PROPERTIES);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(kvx::WaitUntil([&] { return (sheet = SheetWindow()) != nullptr; }));
    ExpectOnTheScreen(sheet, "sheet");
    auto* scroller = sheet->findChild<QScrollArea*>();
    if (scroller->widget()->sizeHint().height() + 120 < Available().height()) {
        kvx::WaitUntil([&] { return !scroller->verticalScrollBar()->isVisible(); }, 3000);
        EXPECT_FALSE(scroller->verticalScrollBar()->isVisible())
            << "page " << ::testing::PrintToString(scroller->widget()->size()) << " hint "
            << ::testing::PrintToString(scroller->widget()->sizeHint()) << " in "
            << ::testing::PrintToString(scroller->viewport()->size()) << ", sheet "
            << ::testing::PrintToString(kvx::FrameOf(sheet));
    }
}

// On a laptop's screen the sheet shows its whole page as it opens, with the
// longest texts its status and note have: no scroll bar, and every command
// button in view without scrolling.
TEST_F(ParameterWindowsX_1366x768, ThePropertiesSheetShowsItsWholePageWithItsButtons)
{
    frame->SendMessage(WM_COMMAND, ID_VANTOR_PROPERTIES);
    QWidget* sheet = nullptr;
    ASSERT_TRUE(kvx::WaitUntil([&] { return (sheet = SheetWindow()) != nullptr; }));
    ExpectOnTheScreen(sheet, "sheet");
    auto* scroller = sheet->findChild<QScrollArea*>();
    ASSERT_NE(scroller, nullptr);
    auto* page = dynamic_cast<CVantorPage*>(scroller->widget());
    ASSERT_NE(page, nullptr);
    page->ControlAs<CVantorStatic>(vantor::IdStatus)->SetText(QString::fromStdString(kv::LoadString(405)));
    page->ControlAs<CVantorStatic>(vantor::IdNote)->SetText(QString::fromStdString(kv::LoadString(416)));
    page->ControlAs<CVantorStatic>(vantor::IdName)->SetText(QStringLiteral("vantor-xxl-80.800 V12.34"));
    // Laid out in the size the window manager gave it.
    ASSERT_TRUE(kvx::WaitUntilStill([&] {
        return std::make_pair(kvx::FrameOf(sheet), QRect(page->pos(), page->size()));
    }));
    EXPECT_FALSE(scroller->verticalScrollBar()->isVisible())
        << "page " << ::testing::PrintToString(page->size()) << " in "
        << ::testing::PrintToString(scroller->viewport()->size());
    EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
    for (const int id : {int(vantor::IdReset), int(vantor::IdRead), int(vantor::IdFormReset), int(vantor::IdWrite),
                         int(vantor::IdPcToFile), int(vantor::IdFileToPc)}) {
        QWidget* control = page->Control(id);
        const QRect inView(control->mapTo(scroller->viewport(), QPoint()), control->size());
        EXPECT_TRUE(scroller->viewport()->rect().contains(inView)) << id << " at " << ::testing::PrintToString(inView);
        const QRect global(control->mapToGlobal(QPoint()), control->size());
        EXPECT_TRUE(Available().contains(global)) << id << " at " << ::testing::PrintToString(global);
    }
    kvx::Current()->Screenshot("vantor-sheet-whole-1366x768");
}

// The parameter window in the maximised program at a laptop's screen: the
// page scrolls inside it and its buttons come into view on the screen.
TEST_F(ParameterWindowsX_1366x768, TheParameterWindowScrollsOnASmallScreen)
{
    frame->SendMessage(WM_COMMAND, ID_NEW_VANTOR_PARAMETER);
    ASSERT_TRUE(kvx::WaitUntil([] { return OpenVantorParameterDocument != nullptr; }));
    auto* view = dynamic_cast<CVantorSoftView*>(OpenVantorParameterDocument->GetFirstView());
    ASSERT_NE(view, nullptr);
    CVantorPage* page = view->GetPage();
    auto* scroller = qobject_cast<QScrollArea*>(page->parentWidget()->parentWidget());
    ASSERT_NE(scroller, nullptr);
    // The window laid out in the area it was given.
    ASSERT_TRUE(kvx::WaitUntilStill([&] {
        return std::make_pair(scroller->viewport()->geometry(), QRect(scroller->mapToGlobal(QPoint()), scroller->size()));
    }));
    for (const int id : {int(vantor::IdReset), int(vantor::IdWrite), int(vantor::IdFileToPc), 1126}) {
        QWidget* control = page->Control(id);
        scroller->ensureWidgetVisible(control);
        ASSERT_TRUE(kvx::RoundTrip());
        const QRect global(control->mapToGlobal(QPoint()), control->size());
        EXPECT_TRUE(Available().contains(global)) << id << " at " << ::testing::PrintToString(global);
        const QRect inArea(control->mapTo(frame->GetMdiArea()->viewport(), QPoint()), control->size());
        EXPECT_TRUE(frame->GetMdiArea()->viewport()->rect().contains(inArea)) << id;
    }
    kvx::Current()->Screenshot("vantor-window-1366x768");
}

} // namespace
