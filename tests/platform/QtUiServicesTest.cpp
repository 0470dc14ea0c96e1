/*
 * Drives the Qt user-interface services' message boxes and file dialogs with no one at the
 * keyboard. Each test calls WhenModal first and then the blocking service call. WhenModal's
 * polling timer finds the dialog once it is the active modal widget and clicks a button, presses a
 * key, closes it or rejects it. That ends the call, and the test checks what came back: the
 * Windows-style answer id, the button texts, the cursor shape, the text format or the file
 * prompt's result. The order is required, because the service call does not return while its
 * dialog is up.
 */
#include "QtTranslations.h"
#include "Strings.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "Window.h"
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// Acts on the modal dialog as soon as it is up, so the production
// implementation can be exercised without anybody clicking.
void WhenModal(std::function<void(QWidget*)> act)
{
    // The timer has no parent. It deletes itself through deleteLater once it has acted, and until
    // then it polls every 5 ms, since the modal widget exists only after the blocking call has
    // entered its own event loop.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // Stopping before act runs keeps act from running twice. An act that spins the event loop
        // itself, as the file-pattern test does while it waits for the folder listing, would
        // otherwise let a later timeout find the same dialog again.
        if (QWidget* w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

// Asserts that the modal widget is a message box, then presses the requested standard button
// programmatically.
void ClickButton(QWidget* w, QMessageBox::StandardButton which)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    box->button(which)->click();
}

// Each case arms a fresh watcher before its MessageBox call. The lambda can hold c by reference
// because the call blocks until the click has closed the box.
TEST(QtUiServices, MessageBoxAnswersMapToTheWindowsIds)
{
    kv::QtUiServices qt;
    const struct {
        UINT type;
        QMessageBox::StandardButton click;
        int answer;
    } cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Ok, IDOK},
        {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND, QMessageBox::Ignore, IDIGNORE},
        {MB_OK, QMessageBox::Ok, IDOK},
    };
    for (const auto& c : cases) {
        WhenModal([&](QWidget* w) { ClickButton(w, c.click); });
        EXPECT_EQ(qt.MessageBox("text", "caption", c.type), c.answer) << c.type;
    }
}

// The program's boxes speak the program's language whatever language the
// machine gives Qt's own texts: an English question never gets "Ja" and
// "Nein" under it. The keys go with the texts (Y for Yes in English, J in
// German), Enter takes the default button and Escape the Cancel one.
TEST(QtUiServices, BoxButtonsSpeakTheProgramsLanguageOnAnyMachine)
{
    using Texts = std::map<QMessageBox::StandardButton, std::string>;
    // Expected button texts for program language 0. The '&' marks the mnemonic letter, so Y
    // answers Yes and N answers No.
    const Texts english{{QMessageBox::Ok, "OK"},        {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "&Yes"},
                        {QMessageBox::No, "&No"},       {QMessageBox::Abort, "Abort"},   {QMessageBox::Retry, "Retry"},
                        {QMessageBox::Ignore, "Ignore"}};
    // Expected texts for program language 1. Abort and Cancel both read "Abbrechen" here, so the
    // Abort/Retry/Ignore case below is told apart by its default button and Return, not by the key
    // of a text.
    const Texts german{{QMessageBox::Ok, "OK"},          {QMessageBox::Cancel, "Abbrechen"},
                       {QMessageBox::Yes, "&Ja"},        {QMessageBox::No, "&Nein"},
                       {QMessageBox::Abort, "Abbrechen"}, {QMessageBox::Retry, "Wiederholen"},
                       {QMessageBox::Ignore, "Ignorieren"}};
    // One box to show: the program language index, the MB_ flags, the standard buttons expected on
    // the box, the key sent, and the answer id that key must give.
    struct Box {
        int language;
        UINT type;
        std::vector<QMessageBox::StandardButton> buttons;
        Qt::Key key;
        int answer;
    };
    using B = QMessageBox;
    const Box boxes[] = {
        {0, MB_YESNOCANCEL | MB_ICONEXCLAMATION, {B::Yes, B::No, B::Cancel}, Qt::Key_Y, IDYES},
        {0, MB_YESNOCANCEL, {B::Yes, B::No, B::Cancel}, Qt::Key_N, IDNO},
        {0, MB_YESNOCANCEL, {B::Yes, B::No, B::Cancel}, Qt::Key_Escape, IDCANCEL},
        {0, MB_YESNO | MB_DEFBUTTON2, {B::Yes, B::No}, Qt::Key_Return, IDNO},
        {0, MB_OKCANCEL, {B::Ok, B::Cancel}, Qt::Key_Escape, IDCANCEL},
        {0, MB_OK | MB_ICONHAND, {B::Ok}, Qt::Key_Return, IDOK},
        {0, MB_RETRYCANCEL, {B::Retry, B::Cancel}, Qt::Key_Return, IDRETRY},
        {0, MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {B::Abort, B::Retry, B::Ignore}, Qt::Key_Return, IDIGNORE},
        {1, MB_YESNOCANCEL, {B::Yes, B::No, B::Cancel}, Qt::Key_J, IDYES},
        {1, MB_YESNOCANCEL, {B::Yes, B::No, B::Cancel}, Qt::Key_N, IDNO},
        {1, MB_OKCANCEL, {B::Ok, B::Cancel}, Qt::Key_Escape, IDCANCEL},
        {1, MB_ABORTRETRYIGNORE, {B::Abort, B::Retry, B::Ignore}, Qt::Key_Return, IDABORT},
    };
    // The German machine comes first, so the English program boxes are checked while Qt's German
    // texts are loaded and could leak in.
    const QLocale machines[] = {QLocale(QLocale::German, QLocale::Germany),
                                QLocale(QLocale::English, QLocale::UnitedStates)};
    kv::QtUiServices qt;
    for (const QLocale& machine : machines) {
        // Qt's own texts in the machine's language, as the programs start.
        const bool translated = kv::UseQtTranslations(machine);
        if (machine.language() == QLocale::German) {
            ASSERT_TRUE(translated) << "Qt's German texts are installed";
        }
        for (const Box& box : boxes) {
            SCOPED_TRACE(machine.name().toStdString() + " machine, program language " + std::to_string(box.language)
                         + ", type " + std::to_string(box.type) + ", key " + std::to_string(box.key));
            kv::SetLanguageIndex(box.language);
            Texts shown;
            WhenModal([&](QWidget* w) {
                auto* message = qobject_cast<QMessageBox*>(w);
                ASSERT_NE(message, nullptr);
                for (QAbstractButton* b : message->buttons())
                    shown[message->standardButton(b)] = b->text().toStdString();
                QTest::keyClick(message, box.key);
                // A key the box has no button for leaves it up: closed
                // here, so that the answer tells (a button's letter presses
                // it at once and lets go a moment later).
                const QList<QAbstractButton*> all = message->buttons();
                if (message->isVisible() && std::none_of(all.begin(), all.end(), [](QAbstractButton* b) { return b->isDown(); }))
                    message->reject();
            });
            // Blocks until the watcher's key press or reject closes the box, after the watcher has
            // recorded every button text into shown.
            const int answer = qt.MessageBox("Save changes to pack.ak1?", "Program", box.type);
            Texts expected;
            for (QMessageBox::StandardButton b : box.buttons)
                expected[b] = (box.language == 1 ? german : english).at(b);
            EXPECT_EQ(shown, expected);
            EXPECT_EQ(answer, box.answer);
        }
        // The replace-or-append question: its Cancel too.
        for (int language : {0, 1}) {
            kv::SetLanguageIndex(language);
            // The question dialog is owned here and is never shown. Only its Cancel text is read,
            // through the cast to a message box.
            std::unique_ptr<QDialog> question(kv::BuildReplaceAppendBox("pack.lad already exists.", "Save", MB_ICONEXCLAMATION));
            QAbstractButton* cancel = static_cast<QMessageBox&>(*question).button(QMessageBox::Cancel);
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text().toStdString(), language == 1 ? "Abbrechen" : "Cancel") << machine.name().toStdString();
        }
    }
    // Puts back language 0 and the C locale so that later tests start from the defaults.
    kv::SetLanguageIndex(0);
    kv::UseQtTranslations(QLocale::c());
}

// A question that comes during work under the busy cursor (a file that
// fails to open says so while the open is still going on) shows the normal
// cursor; the busy cursor, and any other the program had set, is back after.
TEST(QtUiServices, QuestionsShowTheNormalCursorAndTheBusyOneComesBack)
{
    kv::QtUiServices qt;
    // The program's own cursor sits at the bottom of the stack, with two nested wait cursors on
    // top. So the first EndWaitCursor must keep the wait cursor and only the second may uncover
    // SizeHorCursor.
    QApplication::setOverrideCursor(Qt::SizeHorCursor);
    qt.BeginWaitCursor();
    qt.BeginWaitCursor();
    // -1 stands for no override cursor, and whileAsked starts at -2 so that a watcher which never
    // ran cannot pass as -1.
    auto shapeNow = [] { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; };
    int whileAsked = -2;
    WhenModal([&](QWidget* w) {
        whileAsked = shapeNow();
        ClickButton(w, QMessageBox::Ok);
    });
    EXPECT_EQ(qt.MessageBox("Failed to open document.", "Corvane", MB_OK | MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(whileAsked, -1) << "no override cursor while the box is up";
    EXPECT_EQ(shapeNow(), int(Qt::WaitCursor));
    qt.EndWaitCursor();
    EXPECT_EQ(shapeNow(), int(Qt::WaitCursor));
    qt.EndWaitCursor();
    EXPECT_EQ(shapeNow(), int(Qt::SizeHorCursor));
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(QtUiServices, ClosingAQuestionCountsAsCancel)
{
    kv::QtUiServices qt;
    // Closing without pressing a button, as the title bar's close does, must yield IDCANCEL.
    WhenModal([](QWidget* w) { w->close(); });
    EXPECT_EQ(qt.MessageBox("text", "caption", MB_YESNOCANCEL), IDCANCEL);
}

// A file's name with markup in it, as an error report and the replace-or-
// append question name it: shown as it is, never as markup (an image tag
// would make the box read the file it points to).
TEST(QtUiServices, MessagesShowFileNamesAsPlainText)
{
    // The folder in the tag does not exist, so a box that did read the tag as markup loads no
    // picture, and the check below catches it through the literal text.
    const std::string path = "/tmp/<img src=\"/nonexistent/kv-picture.png\">.lad";
    kv::QtUiServices qt;
    struct Seen {
        Qt::TextFormat format = Qt::AutoText;
        QString text;
    };
    // Builds a watcher that records the box's format and text into seen, which the caller keeps
    // alive across the blocking call. If the box has no button of that kind, the watcher closes it
    // instead.
    auto look = [](Seen& seen, QMessageBox::StandardButton click) {
        return [&seen, click](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            seen.format = box->textFormat();
            seen.text = box->text();
            if (QAbstractButton* b = box->button(click))
                b->click();
            else
                box->close();
        };
    };
    Seen report;
    WhenModal(look(report, QMessageBox::Ok));
    EXPECT_EQ(qt.MessageBox("The file " + path + " could not be opened.", "Corvane", MB_OK | MB_ICONHAND), IDOK);
    EXPECT_EQ(report.format, Qt::PlainText);
    // The raw tag must still be in the text, which shows it was not turned into markup.
    EXPECT_TRUE(report.text.contains(QLatin1String("<img src="))) << report.text.toStdString();

    Seen question;
    WhenModal(look(question, QMessageBox::Cancel));
    EXPECT_EQ(qt.AskReplaceAppend(path + " already exists.", "Save", MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(question.format, Qt::PlainText);
    EXPECT_TRUE(question.text.contains(QLatin1String("<img src="))) << question.text.toStdString();
}

TEST(QtUiServices, CancelledFilePromptAnswersFalse)
{
    kv::QtUiServices qt;
    kv::FilePromptRequest req;
    req.open = false;
    req.title = "Save As";
    req.fileName = "x.ak1";
    req.filters = {{"Pack1 Files (*.ak1)", "*.ak1"}, {"All Files (*.*)", "*.*"}};
    WhenModal([](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "Save As");
        // One name filter is expected for each entry of req.filters.
        EXPECT_EQ(dlg->nameFilters().size(), 2);
        dlg->reject();
    });
    EXPECT_FALSE(qt.PromptFile(req));
    // A cancelled prompt must leave the requested file name as it was.
    EXPECT_EQ(req.fileName, "x.ak1");
}

TEST(QtUiServices, FilePatternsMatchWithoutRegardToCase)
{
    const QString folder = kvtest::TempPath("case-dialog");
    // Empty files are created by opening them for writing. Three differ only in the case of the
    // extension, and d.txt must be filtered out.
    for (const char* name : {"A.AK1", "b.ak1", "c.Ak1", "d.txt"}) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    kv::QtUiServices qt;
    kv::FilePromptRequest req;
    req.title = "Open";
    req.initialFolder = folder.toStdString();
    req.filters = {{"Pack1 Files (*.ak1)", "*.ak1"}};
    QStringList shown;
    WhenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        auto* model = dlg->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex root = model->index(folder);
        // The file system model fills in asynchronously, so the watcher spins events for up to 10
        // seconds until the folder shows at least three rows before it reads them.
        kv::ProcessMessagesUntil([&] { return model->rowCount(root) >= 3; }, 10000);
        // The list view's model is the filtered one, so its rows are the names the dialog actually
        // offers under the *.ak1 pattern.
        auto* proxy = dlg->findChild<QListView*>("listView");
        ASSERT_NE(proxy, nullptr);
        for (int i = 0; i < proxy->model()->rowCount(proxy->rootIndex()); ++i)
            shown << proxy->model()->index(i, 0, proxy->rootIndex()).data().toString();
        dlg->reject();
    });
    EXPECT_FALSE(qt.PromptFile(req));
    // Sorted because the dialog's row order is not part of what is checked.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"A.AK1", "b.ak1", "c.Ak1"}));
}

} // namespace
