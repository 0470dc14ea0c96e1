/*
 * Opens container files through the application's templates and checks the results. It checks what
 * the engine takes over, the content list and device fields of the view, the start button, the
 * save and export command states, the raw export, refused files and child-frame sizes. A non-empty
 * firmware path on the engine marks another update as running, so an opened file only shows its
 * content and starts nothing.
 */
#include "ContainerViewFixture.h"

#include "CNumber.h"
#include "DeviceClasses.h"
#include "DeviceList.h"
#include "ProgramVariant.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>
#include <functional>

#include <optional>

namespace {

using kvtest::ContainerViews;
using kvtest::CrLf;
using kvtest::HexLine;
using kvtest::TestImage;
using Kind = kv::RecordingUiServices::Kind;
using V = CZelmarkFormView;

std::string ZmxText(const std::string& language = std::string())
{
    // The optional language is added to the version line. The four banks (272, 136, 68 and 68
    // bytes, seeds 1 to 4) and the one 136-byte bank with seed 5 are split by a blank line, which
    // gives the two list rows the tests expect.
    return CrLf({"* V2.50" + (language.empty() ? std::string() : " " + language), "* zelmarkion 7.30-6",
                 "* zelmdisplay V3", "", HexLine(TestImage(272, 1)), HexLine(TestImage(136, 2)),
                 HexLine(TestImage(68, 3)), HexLine(TestImage(68, 4)), "", HexLine(TestImage(136, 5))});
}

std::string ColumnHeaders(QTreeWidget* list)
{
    std::string text;
    for (int c = 0; c < list->columnCount(); ++c)
        text += (c ? "|" : "") + list->headerItem()->text(c).toStdString();
    return text;
}

std::string Row(QTreeWidget* list, int row)
{
    std::string text;
    QTreeWidgetItem* item = list->topLevelItem(row);
    // A missing row gives an empty string, because the item check stops the loop.
    for (int c = 0; item && c < list->columnCount(); ++c)
        text += (c ? "|" : "") + item->text(c).toStdString();
    return text;
}

// Opening while the engine is idle gives the file to the engine. The part name comes from the
// header line, and bank 1 of the first part holds the 136 bytes of seed 2.
TEST_F(ContainerViews, OpeningAContainerStartsTheUpdateWhenTheEngineIsIdle)
{
    const std::string first = WriteFile("first.zmx", ZmxText());
    CDocument* doc = Open(first);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(engine->GetFirmwarePath(), first);
    EXPECT_EQ(engine->GetTargetId(), bootloader::kZelmarkContainer);
    EXPECT_EQ(engine->GetContainer().partName[0], "7.30-6");
    EXPECT_EQ(engine->GetContainer().bankData[1][0].size(), 136u);
    // The frame's next timer shows the firmware dialog.
    frame->SendMessage(WM_TIMER, 1, 0);
    ASSERT_NE(frame->owner.GetDialog(), nullptr);
    EXPECT_TRUE(frame->owner.GetDialog()->isVisible());

    // A second container only shows its content while the first runs.
    const std::string second = WriteFile("second.m", CrLf({"* V1", "* vantor-m-24.120", "", HexLine(TestImage(68, 1))}));
    CDocument* other = Open(second);
    ASSERT_NE(other, nullptr);
    // The engine still holds the first file; the second is not taken over.
    EXPECT_EQ(engine->GetFirmwarePath(), first);
    EXPECT_EQ(engine->GetTargetId(), bootloader::kZelmarkContainer);
    EXPECT_EQ(Row(static_cast<QTreeWidget*>(ViewOf(other)->Control(V::IDC_CONTENT)), 0), "vantor-m-24.120|1.00");
    // Start is off while the engine holds another file.
    EXPECT_FALSE(ViewOf(other)->GetStartAction()->isEnabled());
}

TEST_F(ContainerViews, ContentLists)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool admin;
        std::string headers;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"plain.zx2", CrLf({"* V1.5", "* zelmarkion II", "", HexLine(TestImage(68, 1))}), false, "Name|Version",
         {"zelmarkion II|1.50"}},
        {"lang.zmx", ZmxText("Deutsch"), false, "Name|Version|Language",
         {"zelm 7.30-6|2.50|Deutsch", "zelmdisplay|3|Deutsch"}},
        {"admin.zmx", ZmxText(), true, "Name|Version|Bank1|Bank2|Bank3|Bank4",
         {"zelm 7.30-6|2.50|272 Byte|136 Byte|68 Byte|68 Byte", "zelmdisplay|3|136 Byte|||"}},
        {"rating.val", CrLf({"* V1.05", "* vantor-value-12.40e", "", HexLine(TestImage(68, 1))}), true,
         "Name|Version|Bank1", {"vantor-value-12.40e|1.05|68 Byte"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Admin mode is set before each open, and the headers checked are the ones for that mode:
        // bank columns with byte sizes in admin mode, a language column when the version line has
        // one.
        AdminMode = c.admin ? 1 : 0;
        CDocument* doc = Open(WriteFile(c.name, c.text));
        ASSERT_NE(doc, nullptr);
        auto* list = static_cast<QTreeWidget*>(ViewOf(doc)->Control(V::IDC_CONTENT));
        EXPECT_EQ(ColumnHeaders(list), c.headers);
        // An ASSERT here stops the case before the row loop would index past the expected rows.
        ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(c.rows.size()));
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            EXPECT_EQ(Row(list, r), c.rows[static_cast<std::size_t>(r)]);
        // Each document is closed, so the next case starts without it.
        doc->OnCloseDocument();
    }
}

TEST_F(ContainerViews, AdminModeShowsLengthAndVersion)
{
    AdminMode = 1;
    const std::string text = ZmxText();
    CDocument* doc = Open(WriteFile("admin.zmx", text));
    ASSERT_NE(doc, nullptr);
    V* view = ViewOf(doc);
    EXPECT_TRUE(view->IsControlVisible(V::IDC_LENGTH));
    // For ZmxText the file has 1427 bytes, so the text is "1427 Byte [1.39355 KB]" (1427/1024
    // printed with %g).
    EXPECT_EQ(view->ControlText(V::IDC_LENGTH),
              std::to_string(text.size()) + " Byte [" + kv::FormatC("%g", text.size() / 1024.0) + " KB]");
    EXPECT_TRUE(view->IsControlVisible(V::IDC_VERSION));
    EXPECT_EQ(view->ControlText(V::IDC_VERSION), "2.50");
    AdminMode = 0;
    // The same text opened without admin mode hides the length field.
    CDocument* plain = Open(WriteFile("plain.zmx", text));
    EXPECT_FALSE(ViewOf(plain)->IsControlVisible(V::IDC_LENGTH));
}

TEST_F(ContainerViews, AControllerViewFollowsTheAttachedDevice)
{
    // Another update holds the engine, so the view only shows.
    engine->SetFirmwarePath("/tmp/other.zmx");
    CDocument* doc = Open(WriteFile("controller.m",
                                    CrLf({"* V2.50", "* vantor-m-24.120", "* vantor-m-32.200", "", HexLine(TestImage(68, 1)),
                                          "", HexLine(TestImage(68, 2))})));
    ASSERT_NE(doc, nullptr);
    engine->SetContainer(static_cast<CZelmarkDoc*>(doc)->GetContainer());
    V* view = ViewOf(doc);
    // Before any device line, the tick shows "Not detected." and no picture, while the device
    // group comes from the container's name.
    view->OnTick();
    EXPECT_EQ(view->ControlText(V::IDC_NAME), "Not detected.");
    EXPECT_FALSE(view->IsControlVisible(V::IDC_PICTURE));
    EXPECT_EQ(view->ControlText(V::IDC_DEVICE_GROUP), "vantor-m");
    // The controller says who it is: the engine's broadcast refreshes the view.
    LiveLineFlag = 1;
    // No OnTick follows. The new fields reach the view only through the frame's broadcast, which
    // the check on broadcasts confirms.
    engine->OnLine("* vantor-m-24.120 V2.10", -1);
    LiveLineFlag = 0;
    EXPECT_EQ(view->ControlText(V::IDC_NAME), "24.120");
    EXPECT_EQ(view->ControlText(V::IDC_SOFTWARE), "2.10");
    EXPECT_TRUE(view->IsControlVisible(V::IDC_PICTURE));
    EXPECT_NE(std::find(frame->broadcasts.begin(), frame->broadcasts.end(), WM_DEVICE_VIEW_REFRESH),
              frame->broadcasts.end());
    SaveShot(view->GetWidget(), "view-vantor-m");
    // A rating without a picture hides the picture again.
    LiveLineFlag = 1;
    // 32.200 is also in the container, but this rating shows no picture.
    engine->OnLine("* vantor-m-32.200 V2.10", -1);
    LiveLineFlag = 0;
    EXPECT_EQ(view->ControlText(V::IDC_NAME), "32.200");
    EXPECT_FALSE(view->IsControlVisible(V::IDC_PICTURE));
}

TEST_F(ContainerViews, ChargerViewsShowTheDeviceFields)
{
    CDocument* doc = Open(WriteFile("charger.zmx", ZmxText()));
    ASSERT_NE(doc, nullptr);
    LiveLineFlag = 1;
    // A name line, then "key = value" lines. The view picks them up on the tick that follows.
    for (const char* line : {"* zelmarkion 7.30-6", "* Softwareversion = 2.10", "* Displayhardware = 1",
                             "* Displaysoftware = 3", "* Device Number = 17"})
        engine->OnLine(line, -1);
    LiveLineFlag = 0;
    V* view = ViewOf(doc);
    view->OnTick();
    EXPECT_EQ(view->ControlText(V::IDC_NAME), "7.30-6");
    EXPECT_EQ(view->ControlText(V::IDC_SERIAL), "17");
    EXPECT_EQ(view->ControlText(V::IDC_SOFTWARE), "2.10");
    EXPECT_EQ(view->ControlText(V::IDC_DISPLAY_HARDWARE), "1");
    EXPECT_EQ(view->ControlText(V::IDC_DISPLAY_SOFTWARE), "3");
    EXPECT_EQ(view->ControlText(V::IDC_DEVICE_GROUP), "zelmarkion");
    EXPECT_TRUE(view->IsControlVisible(V::IDC_PICTURE));
    // The display start is enabled but not visible for this container.
    EXPECT_TRUE(view->Control(V::IDC_START_DISPLAY)->isEnabled());
    EXPECT_FALSE(view->IsControlVisible(V::IDC_START_DISPLAY));
    SaveShot(view->GetWidget(), "view-zelmark");

    // The card charger: name and detection, serial number and version from its own object.
    CDocument* card = Open(WriteFile("card.dq3", CrLf({"* V1.30", "* Dovrinak 3", "", HexLine(TestImage(68, 1))})));
    ASSERT_NE(card, nullptr);
    // Clears the device list, so the card charger's lines are not mixed with the zelmarkion
    // fields.
    engine->GetDeviceList().ResetAllExcept(nullptr);   // another device now
    LiveLineFlag = 1;
    for (const char* line : {"* Dovrinak 3 V1.20", "* Serialnumber = 1234"})
        engine->OnLine(line, -1);
    LiveLineFlag = 0;
    // The engine is given the card's container, because the engine still holds the earlier file's.
    engine->SetContainer(static_cast<CZelmarkDoc*>(card)->GetContainer());
    V* cardView = ViewOf(card);
    cardView->OnTick();
    EXPECT_EQ(cardView->ControlText(V::IDC_NAME), "Dovrinak 3");
    EXPECT_EQ(cardView->ControlText(V::IDC_SERIAL), "1234");
    EXPECT_EQ(cardView->ControlText(V::IDC_SOFTWARE), "1.20");
    EXPECT_EQ(cardView->ControlText(V::IDC_DEVICE_GROUP), "Dovrinak 3");
    EXPECT_TRUE(cardView->IsControlVisible(V::IDC_PICTURE));
    SaveShot(cardView->GetWidget(), "view-dovrinak3");
}

TEST_F(ContainerViews, TheStartButtonFollowsTheEngine)
{
    engine->SetFirmwarePath("/tmp/running.zmx");
    CDocument* doc = Open(WriteFile("waiting.xl", CrLf({"* V1", "* vantor-xl-24.250", "", HexLine(TestImage(68, 1))})));
    ASSERT_NE(doc, nullptr);
    V* view = ViewOf(doc);
    // UpdateToolBar is called by hand so the action state matches the engine's path.
    view->UpdateToolBar();
    EXPECT_FALSE(view->GetStartAction()->isEnabled());
    CCmdUI ui(V::ID_START_UPDATE);
    // The frame routes the command update to the active view. It is handled, and it is disabled
    // while the engine is busy.
    EXPECT_TRUE(frame->UpdateCommandUI(ui));
    EXPECT_FALSE(ui.m_enabled);
    // The other update ends: enabled again, and the button starts this one.
    engine->SetFirmwarePath("");
    view->UpdateToolBar();
    EXPECT_TRUE(view->GetStartAction()->isEnabled());
    // Triggering starts the update: the engine takes this file with target 14, and the button
    // turns off at once.
    view->GetStartAction()->trigger();
    EXPECT_EQ(engine->GetFirmwarePath(), doc->GetPathName());
    EXPECT_EQ(engine->GetTargetId(), 14);
    EXPECT_FALSE(view->GetStartAction()->isEnabled());
    // Tab reaches the button from the form's other controls.
    engine->SetFirmwarePath("");
    view->UpdateToolBar();
    QWidget* button = view->GetToolBar()->widgetForAction(view->GetStartAction());
    ASSERT_NE(button, nullptr);
    bool reached = false;
    // Walks the whole focus ring from the form until it comes back to the form. The button counts
    // only if it is enabled and takes tab focus.
    for (QWidget* w = view->GetWidget()->nextInFocusChain(); w != view->GetWidget(); w = w->nextInFocusChain())
        reached = reached || (w == button && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled());
    EXPECT_TRUE(reached) << "Tab never reaches Start Update";
    // Starts the update again, so the context menu action below is disabled.
    view->GetStartAction()->trigger();
    // The context menu offers the same.
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text().toStdString(), "&Start Update");
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
}

TEST_F(ContainerViews, TessarinHasItsFormButton)
{
    // The variant lasts for this scope; the later Corvane scope nests inside it.
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    CDocument* doc = Open(WriteFile("t.zx2", CrLf({"* V1", "* zelmarkion II", "", HexLine(TestImage(68, 1))})));
    ASSERT_NE(doc, nullptr);
    V* view = ViewOf(doc);
    ASSERT_NE(view->Control(V::IDC_START), nullptr);
    EXPECT_EQ(view->ControlText(V::IDC_START), "Start FirmwareUpdate");
    // With the form button, the tool bar sits at the left edge.
    EXPECT_EQ(view->GetToolBar()->geometry().left(), 0);
    // The update started on opening: the button is disabled until it ends.
    EXPECT_FALSE(view->Control(V::IDC_START)->isEnabled());
    SaveShot(view->GetWidget(), "view-zelmark2-tessarin");
    engine->SetFirmwarePath("");
    // The tick enables the form button once the engine's path is empty.
    view->OnTick();
    EXPECT_TRUE(view->Control(V::IDC_START)->isEnabled());
    // Corvane has no form button; its tool bar sits top right.
    kv::ScopedProgramVariant corvane(kv::ProgramVariant::Corvane());
    // A view built without a document, so only the variant decides its layout. The right edge is
    // width-1 because geometry().right() is left plus width minus 1.
    CZelmark2FormView plain;
    EXPECT_EQ(plain.Control(V::IDC_START), nullptr);
    EXPECT_EQ(plain.GetToolBar()->geometry().right(), plain.GetWidget()->width() - 1);
}

// A container named on the command line opens before the frame shows, and
// the frame places the new window (as the main frame gives a new document
// window most of its area): once the window has settled, the file group and
// the content list span the form, whatever size the window first had.
TEST_F(ContainerViews, TheFirstDisplayFitsTheFileGroupToTheForm)
{
    // Busy, so the test measures only the view's layout.
    engine->SetFirmwarePath("/tmp/busy");   // only the view, no update
    QWidget* window = frame->GetWidget();
    window->resize(1000, 700);
    for (const QSize placed : {QSize(700, 500), QSize(235, 260)}) {
        SCOPED_TRACE(placed.width());
        // Resizes a sub-window only on its first activation. The property marks it, so later
        // activations keep the size. The sizes are a large one and the child frame's minimum.
        QObject::connect(frame->GetMdiArea(), &QMdiArea::subWindowActivated, window,
                         [placed](QMdiSubWindow* sub) {
                             if (sub && !sub->property("kvTestPlaced").toBool()) {
                                 sub->setProperty("kvTestPlaced", true);
                                 sub->resize(placed);
                             }
                         });
        // The file opens while the frame is hidden, and the frame is shown only afterwards.
        window->hide();
        CDocument* doc = Open(WriteFile("shown" + std::to_string(placed.width()) + ".zmx", ZmxText()));
        ASSERT_NE(doc, nullptr);
        window->show();
        kv::ProcessMessages();
        V* view = ViewOf(doc);
        QWidget* form = view->GetWidget();
        ASSERT_TRUE(form->isVisible());
        // The file group ends 10 pixels, and the list 20 pixels, inside the form's right edge.
        EXPECT_EQ(view->Control(V::IDC_FILE_GROUP)->geometry().right(), form->width() - 11);
        EXPECT_EQ(view->Control(V::IDC_CONTENT)->geometry().right(), form->width() - 21);
        auto* list = static_cast<QTreeWidget*>(view->Control(V::IDC_CONTENT));
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
        SaveShot(view->GetParentFrame()->GetWidget(), "view-first-display-" + std::to_string(placed.width()));
        // Removes the lambda, so the next pass does not run two resizers; all documents are closed
        // too.
        QObject::disconnect(frame->GetMdiArea(), &QMdiArea::subWindowActivated, window, nullptr);
        app->CloseAllDocuments(TRUE);
    }
}

TEST_F(ContainerViews, RejectedFilesOpenNoDocument)
{
    // The bank has 67 bytes where the accepted files use 68.
    const std::string broken = WriteFile("broken.zmx", CrLf({"* V1", "* zelmarkion 7.30-6", "", HexLine(TestImage(67, 1))}));
    EXPECT_EQ(Open(broken), nullptr);
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unexpected file format.");
    // A refused file leaves the engine without a path and opens no document.
    EXPECT_EQ(engine->GetFirmwarePath(), "");
    EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
}

// A refused file of any container type opens nothing: while its message is
// shown no half-made container window (an empty list, an enabled "Start
// Update") stands behind it, and none is left afterwards.
TEST_F(ContainerViews, RefusedFilesShowNoWindowBehindTheirMessage)
{
    // Runs atBox at the moment a message box is asked for, so the test sees which sub-windows are
    // visible behind the message.
    class WatchingUi : public kv::RecordingUiServices
    {
    public:
        int MessageBox(const std::string& text, const std::string& caption, UINT type) override
        {
            if (atBox)
                atBox();
            return RecordingUiServices::MessageBox(text, caption, type);
        }
        std::function<void()> atBox;
    };
    WatchingUi ui;
    // SetUiServices returns the services in use, and they are put back after the loop.
    kv::UiServices* previous = kv::SetUiServices(&ui);
    QWidget* window = frame->GetWidget();
    window->resize(1000, 700);
    window->show();
    kv::ProcessMessages(20);
    std::vector<std::string> shownAtTheBox;
    ui.atBox = [&] {
        for (QMdiSubWindow* sub : frame->GetMdiArea()->subWindowList())
            if (sub->isVisible())
                shownAtTheBox.push_back(sub->windowTitle().toStdString() + " (a window)");
    };
    struct Case
    {
        const char* name;
        std::string text;   // empty: a folder, which cannot be read
        const char* message;
    };
    const Case cases[] = {
        {"broken.zmx", CrLf({"* V1", "* zelmarkion 7.30-6", "", HexLine(TestImage(67, 1))}), "Unexpected file format."},
        {"broken.zx2", CrLf({"* V1", "* zelmarkion II", "", HexLine(TestImage(67, 1))}), "Unexpected file format."},
        {"wrong-name.l", CrLf({"* V1", "* vantor-l-77.160", "", HexLine(TestImage(68, 1))}),
         "Unexpected file format."},
        {"unreadable.dq3", std::string(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.Clear();
        shownAtTheBox.clear();
        std::string path = folder + "/" + c.name;
        // An empty text means a folder is made in place of the file, so reading fails. Its message
        // text is not checked.
        if (c.text.empty())
            std::filesystem::create_directories(path);
        else
            path = WriteFile(c.name, c.text);
        EXPECT_EQ(Open(path), nullptr);
        const auto boxes = ui.EventsOf(Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        if (c.message) {
            EXPECT_EQ(boxes[0].text, c.message);
        }
        // front() is only evaluated when the expectation fails, and then the list is not empty.
        EXPECT_TRUE(shownAtTheBox.empty()) << shownAtTheBox.front();
        // Lets queued window work run before the test checks that no document and no sub-window is
        // left.
        kv::ProcessMessages();
        EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 0);
        EXPECT_TRUE(frame->GetMdiArea()->subWindowList().isEmpty());
        EXPECT_EQ(engine->GetFirmwarePath(), "");
    }
    kv::SetUiServices(previous);
    // A good file still opens with its window shown.
    engine->SetFirmwarePath("/tmp/busy");
    // With the normal services back and the engine busy, a valid file opens a window that is
    // shown.
    CDocument* doc = Open(WriteFile("good.zmx", ZmxText()));
    ASSERT_NE(doc, nullptr);
    kv::ProcessMessages();
    ASSERT_EQ(frame->GetMdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(frame->GetMdiArea()->subWindowList().front()->isVisible());
    engine->SetFirmwarePath("");
}

TEST_F(ContainerViews, SaveAndExportByDocumentType)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool saveAs;
        bool exportAdmin;
    };
    const std::string vantor = CrLf({"* V1", "* vantor-l-24.160", "", HexLine(TestImage(68, 1))});
    const Case cases[] = {
        {"a.zmx", ZmxText(), true, true},
        {"b.zx2", CrLf({"* V1", "* zelmarkion II", "", HexLine(TestImage(68, 1))}), false, false},
        {"c.dq3", CrLf({"* V1", "* Dovrinak 3", "", HexLine(TestImage(68, 1))}), false, false},
        {"d.l", vantor, true, false},
    };
    engine->SetFirmwarePath("/tmp/busy");   // no update starts on opening
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDocument* doc = Open(WriteFile(c.name, c.text));
        ASSERT_NE(doc, nullptr);
        // Save is off for every type; Save As only where saveAs is set. Both update the item's
        // text.
        for (UINT id : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
            CCmdUI ui(id, true);
            doc->OnCmdMsg(id, &ui);
            EXPECT_EQ(ui.m_enabled, c.saveAs && id == ID_FILE_SAVE_AS) << id;
            EXPECT_TRUE(ui.m_textChanged);
        }
        // Export is handled for every type but enabled only for the .zmx file in admin mode.
        for (int admin : {0, 1}) {
            AdminMode = admin;
            CCmdUI ui(CZelmarkDoc::ID_FILE_EXPORT);
            EXPECT_TRUE(doc->OnCmdMsg(CZelmarkDoc::ID_FILE_EXPORT, &ui));
            EXPECT_EQ(ui.m_enabled, c.exportAdmin && admin == 1);
        }
        AdminMode = 0;
    }
}

TEST_F(ContainerViews, RawExportWritesEveryBank)
{
    AdminMode = 1;
    engine->SetFirmwarePath("/tmp/busy");
    CDocument* doc = Open(WriteFile("export.zmx", ZmxText()));
    ASSERT_NE(doc, nullptr);
    const std::string out = kvtest::TempPath("export-out").toStdString();
    // The first bank under a name of the user's, the others follow it; the
    // display's prompt is cancelled.
    kvtest::Ui().Clear();
    // Four answers for the four banks, then nullopt, which cancels the fifth prompt for the
    // display part.
    kvtest::Ui().QueueFile(out + "/Fw.PSA");
    kvtest::Ui().QueueFile(out + "/Fw.psb");
    kvtest::Ui().QueueFile(out + "/Fw.psc");
    kvtest::Ui().QueueFile(out + "/Fw.psd");
    kvtest::Ui().QueueFile(std::nullopt);
    // A null CCmdUI runs the command itself rather than asking for its state.
    doc->OnCmdMsg(CZelmarkDoc::ID_FILE_EXPORT, nullptr);
    const auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 5u);
    EXPECT_EQ(prompts[0].prompt.fileName, "Zelmark 7_30-6.psa");
    // After the first answer, the next prompt proposes the chosen folder and name with the next
    // extension (.psb).
    EXPECT_EQ(prompts[1].prompt.fileName, out + "/Fw.psb");
    EXPECT_EQ(prompts[3].prompt.fileName, out + "/Fw.psd");
    EXPECT_EQ(prompts[4].prompt.fileName, "ZelmDisp.avr");
    EXPECT_EQ(prompts[0].prompt.filters[0].pattern, "*.ps?;*.avr");
    const int sizes[4] = {272, 136, 68, 68};
    for (int b = 0; b < 4; ++b) {
        // Bank 0 went to the name typed in uppercase, and the others to .psb, .psc and .psd. Each
        // holds the bytes ZmxText wrote for that bank.
        std::ifstream in(out + "/Fw." + (b == 0 ? std::string("PSA") : std::string("ps") + char('a' + b)),
                         std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes, TestImage(sizes[b], b + 1)) << b;
    }
}

TEST_F(ContainerViews, ChildFramesKeepTheirMinimumSize)
{
    engine->SetFirmwarePath("/tmp/busy");
    for (const char* name : {"small.zx2", "small.dq3"}) {
        const std::string text = std::string(name).find("dq3") != std::string::npos
                                     ? CrLf({"* V1", "* Dovrinak 3", "", HexLine(TestImage(68, 1))})
                                     : CrLf({"* V1", "* zelmarkion II", "", HexLine(TestImage(68, 1))});
        CDocument* doc = Open(WriteFile(name, text));
        ASSERT_NE(doc, nullptr);
        auto* child = dynamic_cast<CZelmarkChildFrame*>(ViewOf(doc)->GetParentFrame());
        ASSERT_NE(child, nullptr);
        auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget());
        ASSERT_NE(sub, nullptr);
        // Both the .zx2 and the .dq3 child frames get a minimum of 235 by 260.
        EXPECT_EQ(sub->minimumSize(), QSize(235, 260));
        // A smaller resize is held at the minimum.
        sub->resize(100, 100);
        EXPECT_GE(sub->width(), 235);
        EXPECT_GE(sub->height(), 260);
    }
}

} // namespace
