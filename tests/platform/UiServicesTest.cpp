/*
 * Checks the UI-services seam that stands between the programs and their message boxes, file
 * prompts, modal dialogs, popup menus and URL opening. A recording implementation answers from
 * queues the test fills beforehand, logs each request as an event, and falls back to the
 * cancelling answer when its queue is empty. A ScopedRecordingUi installs one recorder for a block
 * and then restores the previous one. The file prompt also carries two checks run inside
 * PromptFile: the replace-or-append question for an existing file, and refusing a save name made
 * of blanks, which re-asks the dialog. The real Qt box for that question and the bitmap registry
 * by id are checked as well.
 */
#include "Bitmaps.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = kv::RecordingUiServices::Kind;

TEST(UiServices, TestMainInstalledTheRecorder)
{
    // The static_cast brings the recorder's pointer to the base type, so the two addresses compare
    // as the same object.
    EXPECT_EQ(&kv::Ui(), static_cast<kv::UiServices*>(&kvtest::Ui()));
}

TEST(UiServices, UnscriptedQuestionsGetTheCautiousAnswer)
{
    kv::ScopedRecordingUi ui;
    // With no script, each button set gets its most cautious button: OK where it is the only one,
    // Cancel where there is one, No for yes/no, and Abort for abort/retry/ignore.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},           {MB_OKCANCEL, IDCANCEL},      {MB_YESNO | MB_ICONQUESTION, IDNO},
                 {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases)
        EXPECT_EQ(kv::Ui().MessageBox("q", "cap", c.type), c.answer) << c.type;
    kv::FilePromptRequest req;
    // An empty file queue counts as a cancelled dialog.
    EXPECT_FALSE(kv::Ui().PromptFile(req));
}

TEST(UiServices, ScriptedAnswersAndRecordedRequests)
{
    kv::ScopedRecordingUi ui;
    // The second argument of the first QueueFile becomes the request's filterIndex, as checked
    // below; the nullopt file stands for a cancelled dialog.
    ui->QueueAnswer(IDYES);
    ui->QueueFile(std::string("/tmp/x.ak1"), 1);
    ui->QueueFile(std::nullopt);

    // AfxMessageBox goes through the seam, and with no caption given it records the programs' name
    // as the caption (events[0]).
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL), IDYES);
    // With the one queued answer used up, the cautious default applies: IDCANCEL for
    // yes/no/cancel.
    EXPECT_EQ(AfxMessageBox("Again?", MB_YESNOCANCEL), IDCANCEL) << "script used up";
    MessageBeep(MB_ICONASTERISK);

    kv::FilePromptRequest req;
    req.open = false;
    req.title = "Save As";
    req.fileName = "Pack1 1.ak1";
    req.flags = OFN_HIDEREADONLY;
    EXPECT_TRUE(kv::Ui().PromptFile(req));
    EXPECT_EQ(req.fileName, "/tmp/x.ak1");
    EXPECT_EQ(req.filterIndex, 1);
    // This takes the queued nullopt, so the dialog reports cancel and the request is left as the
    // first prompt set it.
    EXPECT_FALSE(kv::Ui().PromptFile(req));
    EXPECT_TRUE(kv::Ui().OpenUrl("http://127.0.0.1/"));

    auto events = ui->Events();
    // Six events, in order: two boxes, the beep, two file prompts and the URL.
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, Kind::MessageBox);
    EXPECT_EQ(events[0].caption, "Corvane");
    EXPECT_EQ(events[2].kind, Kind::Beep);
    EXPECT_EQ(events[2].type, MB_ICONASTERISK);
    // The event keeps the name proposed at request time, even though the script then replaced
    // req.fileName with the chosen path.
    EXPECT_EQ(events[3].text, "Pack1 1.ak1") << "the proposed name is recorded";
    EXPECT_EQ(events[3].prompt.title, "Save As");
    EXPECT_EQ(events[5].text, "http://127.0.0.1/");
    // The cancelled prompt counts too.
    EXPECT_EQ(ui->CountOf(Kind::FilePrompt), 2);
}

TEST(UiServices, ScopedRecorderRestoresThePrevious)
{
    kv::UiServices* before = &kv::Ui();
    {
        kv::ScopedRecordingUi ui;
        EXPECT_NE(&kv::Ui(), before);
    }
    EXPECT_EQ(&kv::Ui(), before);
}

} // namespace

namespace {

using Kind = kv::RecordingUiServices::Kind;

TEST(UiServicesModal, DialogsAndMenusAreScriptedAndCancelledWithoutAScript)
{
    kv::ScopedRecordingUi ui;
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("Probe"));
    dialog.setWindowTitle(QStringLiteral("Probe title"));
    // With nothing queued the dialog is not shown and the answer is Rejected.
    EXPECT_EQ(kv::Ui().RunModal(dialog), int(QDialog::Rejected));
    ui->QueueModal([](QDialog& d) {
        d.setWindowTitle(QStringLiteral("worked"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(kv::Ui().RunModal(dialog), int(QDialog::Accepted));
    auto modals = ui->EventsOf(Kind::Modal);
    ASSERT_EQ(modals.size(), 2u);
    // A modal event keeps the dialog's object name as text and its title as caption; the title is
    // read after the script ran, so the second event shows "worked".
    EXPECT_EQ(modals[0].text, "Probe");
    EXPECT_EQ(modals[1].caption, "worked");

    QMenu menu;
    QAction* a = menu.addAction(QStringLiteral("&First"));
    a->setData(100);
    menu.addSeparator();
    QMenu* sub = menu.addMenu(QStringLiteral("More"));
    QAction* deep = sub->addAction(QStringLiteral("Deep"));
    deep->setData(200);
    // With no queued command no action is chosen.
    EXPECT_EQ(kv::Ui().RunPopupMenu(menu, QPoint()), nullptr);
    // The command is matched against the actions' data, submenus included: 200 finds the "Deep"
    // action inside "More".
    ui->QueueMenuCommand(200);
    EXPECT_EQ(kv::Ui().RunPopupMenu(menu, QPoint()), deep);
    ui->QueueMenuCommand(999);
    // A command that no action carries gives nullptr but is still recorded, hence three events.
    EXPECT_EQ(kv::Ui().RunPopupMenu(menu, QPoint()), nullptr) << "no such item";
    auto menus = ui->EventsOf(Kind::PopupMenu);
    ASSERT_EQ(menus.size(), 3u);
    // The recorded text lists the top-level entries one per line, with "-" for a separator and a
    // submenu by its title only.
    EXPECT_EQ(menus[0].text, "&First\n-\nMore");
    EXPECT_EQ(menus[1].answer, 200);
}

TEST(UiServicesModal, AnExistingFileAsksReplaceOrAppendAndCancelGoesBackToTheDialog)
{
    kv::ScopedRecordingUi ui;
    const std::string existing = (kvtest::TempPath("uiseam") + "/old.lad").toStdString();
    // An empty file is written so that this path exists when the prompt returns it.
    std::FILE* f = std::fopen(existing.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string fresh = (kvtest::TempPath("uiseam") + "/new.lad").toStdString();

    // Each case gives the files the dialog returns in turn, the answers to the question, and the
    // expected result, chosen name, append flag and number of questions. A Cancel on the question
    // opens the dialog again, which then takes the next queued file.
    struct Case
    {
        const char* name;
        std::vector<std::optional<std::string>> files;
        std::vector<int> answers;
        bool ok;
        std::string chosen;
        bool append;
        int questions;
    } cases[] = {
        {"new file: no question", {fresh}, {}, true, fresh, false, 0},
        {"replace", {existing}, {kv::IDREPLACE}, true, existing, false, 1},
        {"append", {existing}, {kv::IDAPPEND}, true, existing, true, 1},
        {"cancel, then a new name", {existing, fresh}, {IDCANCEL}, true, fresh, false, 1},
        {"cancel, then the dialog cancelled", {existing, std::nullopt}, {IDCANCEL}, false, "", false, 1},
    };
    for (const Case& c : cases) {
        // Clearing keeps each case's ReplaceAppend count to its own events.
        ui->Clear();
        for (const auto& file : c.files)
            ui->QueueFile(file);
        for (int a : c.answers)
            ui->QueueAnswer(a);
        kv::FilePromptRequest req;
        req.open = false;
        req.title = "Save As";
        req.askReplaceAppend = true;
        // The %s is replaced by the chosen path, giving "<existing> already exists.".
        req.replaceAppendText = "%s already exists.";
        req.replaceAppendCaption = "Confirm Save As";
        EXPECT_EQ(kv::Ui().PromptFile(req), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(req.fileName, c.chosen) << c.name;
            EXPECT_EQ(req.append, c.append) << c.name;
        }
        auto questions = ui->EventsOf(Kind::ReplaceAppend);
        ASSERT_EQ(int(questions.size()), c.questions) << c.name;
        if (!questions.empty()) {
            EXPECT_EQ(questions[0].text, existing + " already exists.");
            EXPECT_EQ(questions[0].caption, "Confirm Save As");
            // The question uses yes/no/cancel with an exclamation icon and the third button,
            // Cancel, as default.
            EXPECT_EQ(questions[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
        }
    }
    // Without the question an existing file is simply taken.
    ui->Clear();
    ui->QueueFile(existing);
    kv::FilePromptRequest plain;
    plain.open = false;
    // askReplaceAppend is left false here, so the existing file is returned without a question.
    EXPECT_TRUE(kv::Ui().PromptFile(plain));
    EXPECT_EQ(ui->CountOf(Kind::ReplaceAppend), 0);
}

// A name of blanks (with or without the default extension the dialog adds)
// is no name to save under: the user is told and the dialog asks again, as
// for an empty name. Every program's save prompts come this way.
TEST(UiServicesModal, ASaveUnderANameOfBlanksIsRefusedAndAskedAgain)
{
    kv::ScopedRecordingUi ui;
    const std::string folder = kvtest::TempPath("uiseam-blank").toStdString();
    struct Case {
        const char* name;
        bool refused;
    } cases[] = {{"   .ak1", true}, {"   ", true}, {" \t .lad", true}, {".ak1", true},
                 {" a .ak1", false}, {"a", false}, {"   .x.ak1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.name + "\"");
        const std::string chosen = folder + "/" + c.name;
        const std::string next = folder + "/next.ak1";
        for (const bool open : {false, true}) {
            ui->Clear();
            ui->QueueFile(chosen);
            // The second queued file is the answer to the dialog asked again after a refusal.
            ui->QueueFile(next);
            kv::FilePromptRequest req;
            req.open = open;
            req.title = "Save As";
            ASSERT_TRUE(kv::Ui().PromptFile(req));
            const bool refused = c.refused && !open; // only a name to save under must be one
            EXPECT_EQ(req.fileName, refused ? next : chosen) << (open ? "open" : "save");
            const auto boxes = ui->EventsOf(Kind::MessageBox);
            ASSERT_EQ(boxes.size(), refused ? 1u : 0u) << (open ? "open" : "save");
            if (refused) {
                EXPECT_EQ(boxes[0].caption, "Save As");
                // The refusal is a plain OK box with an exclamation icon, and it carries the
                // prompt's title as caption.
                EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_ICONEXCLAMATION));
                EXPECT_NE(boxes[0].text.find("blanks"), std::string::npos) << boxes[0].text;
            }
        }
    }
}

TEST(UiServicesModal, TheQuestionBoxHasItsThreeButtonsAndFocus)
{
    struct Case
    {
        UINT style;
        const char* focus;
    } cases[] = {{MB_ICONEXCLAMATION | MB_DEFBUTTON3, "Cancel"},
                 {MB_ICONQUESTION | MB_DEFBUTTON2, "&Append"},
                 {0, "&Replace"}};
    for (const Case& c : cases) {
        // The default button follows the MB_DEFBUTTON bits: 3 gives Cancel, 2 gives Append, and
        // none gives Replace.
        std::unique_ptr<QDialog> box(kv::BuildReplaceAppendBox("/tmp/a.lad already exists.\nReplace or append?",
                                                               "Confirm Save As", c.style));
        auto* message = qobject_cast<QMessageBox*>(box.get());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->buttons().size(), 3);
        ASSERT_NE(message->defaultButton(), nullptr);
        // Mnemonic ampersands are removed from both texts, so only the label words are compared.
        EXPECT_EQ(message->defaultButton()->text().remove('&'), QString::fromLatin1(c.focus).remove('&'));
        EXPECT_EQ(message->windowTitle(), QStringLiteral("Confirm Save As"));
        EXPECT_NE(message->icon(), QMessageBox::NoIcon);
        if (c.style == (MB_ICONEXCLAMATION | MB_DEFBUTTON3)) {
            // Only the first case is saved as a picture; adjustSize lays the box out before it is
            // grabbed.
            message->adjustSize();
            const QString path = kvtest::ArtifactPath(QStringLiteral("replace-append-question.png"));
            EXPECT_TRUE(message->grab().save(path));
            std::printf("window picture: %s\n", qPrintable(path));
        }
    }
}

TEST(Bitmaps, PicturesByIdAndAnUnknownId)
{
    // The registry keeps a factory per id, and LoadBitmap fills the pixmap from it.
    kv::RegisterBitmap(60001, [] {
        QPixmap p(4, 3);
        p.fill(Qt::red);
        return p;
    });
    QPixmap p;
    EXPECT_TRUE(kv::LoadBitmap(60001, p));
    EXPECT_EQ(p.size(), QSize(4, 3));
    // An unknown id returns false and also resets the pixmap that the previous load filled.
    EXPECT_FALSE(kv::LoadBitmap(60002, p));
    EXPECT_TRUE(p.isNull());
    // The programs' own pictures are there.
    EXPECT_TRUE(kv::LoadBitmap(163, p));
    EXPECT_FALSE(p.isNull());
}

} // namespace
