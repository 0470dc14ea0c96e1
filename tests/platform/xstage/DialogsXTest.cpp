// The dialogs of the UI-services seam under a window manager: each opens
// over the program's window that asked for it (its active one, else its main
// window), never in the middle of the screen over another program; the file
// dialog's first size shows its columns whole; Qt's own texts follow the
// language chosen.
#include "QtTranslations.h"
#include "ScreenFit.h"
#include "UiServices.h"
#include "Window.h"
#include "XSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

bool IsFramed(const QWidget& w)
{
    return kvx::IsFramed(&w);
}

// Runs `open`, which shows a modal dialog and waits for it; once the dialog
// is framed and the program has stopped moving it about (its place the same
// before and after a round trip through the server), `look` sees it, and it
// is closed. False when no dialog came.
bool WhileModal(const std::function<void()>& open, const std::function<void(QWidget&)>& look)
{
    bool looked = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (looked || !modal)
            return;
        if (!IsFramed(*modal) && waited.elapsed() < 20000LL * kvx::SlowFactor())
            return;
        looked = true;
        kvx::WaitUntilStill([&] { return modal ? kvx::FrameOf(modal) : QRect(); });
        if (!modal)
            return;
        look(*modal);
        static_cast<QDialog*>(modal.data())->reject();
    });
    poll.start();
    open();
    return looked;
}

// A window of the program, placed off the screen's centre (on its right
// half), and the program's main window for the seam.
class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        main.setWindowTitle("Program");
        main.resize(640, 600);
        kv::PlaceFrameOnScreen(&main, QRect(QPoint(900, 120), QSize(640, 600)));
        main.show();
        frame.SetWidget(&main);
        CWnd::SetMainWnd(&frame);
        ASSERT_TRUE(kvx::WaitUntil([&] { return IsFramed(main); }));
        ASSERT_TRUE(Activate(main));
    }
    void TearDown() override
    {
        CWnd::SetMainWnd(nullptr);
        frame.SetWidget(nullptr);
    }
    static bool Activate(QWidget& w)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            kvx::Current()->Activate(quint64(w.winId()));
            if (kvx::WaitUntil([&] { return w.isActiveWindow(); }, 3000))
                return true;
        }
        return false;
    }
    // Where the dialog that `open` shows comes up (seen in the picture `shot`).
    static QRect DialogFrame(const std::function<void()>& open, const QString& shot = QString())
    {
        QRect shown;
        EXPECT_TRUE(WhileModal(open, [&](QWidget& d) {
            shown = kvx::FrameOf(&d);
            if (!shot.isEmpty())
                kvx::Current()->Screenshot(shot);
        }));
        return shown;
    }
    // Centred over `owner`: the centres apart by no more than a frame's
    // difference (Qt centres the client area, the window manager adds the frame).
    static ::testing::AssertionResult Over(const QRect& dialog, const QWidget& owner)
    {
        const QPoint apart = dialog.center() - kvx::FrameOf(&owner).center();
        if (std::abs(apart.x()) <= 30 && std::abs(apart.y()) <= 40)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << ::testing::PrintToString(dialog) << " is not over "
                                             << ::testing::PrintToString(kvx::FrameOf(&owner));
    }

    QWidget main;
    CWnd frame;
    kv::QtUiServices qt;
};

TEST_F(ProgramWindows, EveryDialogOfTheSeamOpensOverTheActiveWindow)
{
    const QString folder = kvtest::TempPath("dialog-owner");
    QDir().mkpath(folder);
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    kv::FilePromptRequest prompt;
    prompt.initialFolder = folder.toStdString();
    QDialog made; // a dialog of the programs, made without an owner
    made.setWindowTitle("Made without owner");
    auto* layout = new QVBoxLayout(&made);
    layout->addWidget(new QLabel("A dialog of the program", &made));
    const Case cases[] = {
        {"message box", [&] { qt.MessageBox("Can't open Commport", "Program", MB_OK | MB_ICONHAND); }},
        {"question", [&] { qt.MessageBox("Save changes?", "Program", MB_YESNOCANCEL); }},
        {"file prompt", [&] { qt.PromptFile(prompt); }},
        {"dialog made without owner", [&] { qt.RunModal(made); }},
        {"replace or append", [&] { qt.AskReplaceAppend("Replace the file?", "Program", MB_ICONQUESTION); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Activate(main));
        EXPECT_TRUE(Over(DialogFrame(c.open, QString("dialog-owner-%1").arg(QString(c.what).replace(' ', '-'))), main));
    }
    EXPECT_EQ(made.parentWidget(), nullptr) << "the dialog stays the program's own";

    // A small window of the program is the active one: the box opens over it.
    QWidget info;
    info.setWindowTitle("Info");
    kv::PlaceFrameOnScreen(&info, QRect(60, 80, 300, 500));
    info.show();
    ASSERT_TRUE(kvx::WaitUntil([&] { return IsFramed(info); }));
    ASSERT_TRUE(Activate(info));
    EXPECT_TRUE(Over(DialogFrame([&] { qt.MessageBox("From the info window", "Program", MB_OK); }, "dialog-owner-info"),
                     info));
}

// Another program is the active one (the program's box comes from its
// timer): the box opens over the program's main window, not over the other.
TEST_F(ProgramWindows, ABoxWhileAnotherProgramIsActiveOpensOverTheMainWindow)
{
    QProcess other;
    other.setProcessEnvironment(kvx::Current()->Environment());
    other.start("xmessage", {"-geometry", "+40+300", "Another program"});
    ASSERT_TRUE(other.waitForStarted(10000));
    // The other program does not say its process on its window: found by its class.
    quint64 window = 0;
    kvx::WaitUntil(
        [&] {
            const QString found = kvx::Current()->Tool("xdotool", {"search", "--onlyvisible", "--class", "Xmessage"});
            window = found.section('\n', 0, 0).trimmed().toULongLong();
            return window != 0;
        },
        20000);
    ASSERT_NE(window, 0u);
    kvx::Current()->Activate(window);
    ASSERT_TRUE(kvx::WaitUntil([] { return QApplication::activeWindow() == nullptr; }));
    EXPECT_TRUE(Over(DialogFrame([&] { qt.MessageBox("Can't open Commport", "Program", MB_OK); }, "dialog-owner-inactive"),
                     main));
    other.kill();
    other.waitForFinished(5000);
}

// The file dialog's columns show their texts whole ("362 bytes", the whole
// date) when it first comes up, and the dialog has room for all of them,
// also beside the scroll bar of a folder with more files than rows.
TEST_F(ProgramWindows, TheFileDialogShowsItsColumnsWhole)
{
    const struct {
        const char* folder;
        int extraFiles;
    } cases[] = {{"file-columns", 0}, {"file-columns-scrolled", 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = kvtest::TempPath(c.folder);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        std::vector<std::pair<QString, int>> files = {{"a pack of a charger with a rather long name.ak1", 362},
                                                      {"recorded online data.lad", 12000}};
        for (int i = 0; i < c.extraFiles; ++i)
            files.emplace_back(QStringLiteral("pack %1.ak1").arg(i), 100 + i);
        for (const auto& [name, size] : files) {
            QFile file(folder + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(size, 'x'));
        }
        kv::FilePromptRequest prompt;
        prompt.initialFolder = folder.toStdString();
        prompt.filters = {{"Pack Files (*.ak1)", "*.ak1"}, {"All Files (*.*)", "*"}};
        prompt.filterIndex = 1;
        bool looked = false;
        EXPECT_TRUE(WhileModal(
            [&] { qt.PromptFile(prompt); },
            [&](QWidget& dialog) {
                auto* tree = dialog.findChild<QTreeView*>("treeView");
                ASSERT_NE(tree, nullptr);
                ASSERT_TRUE(kvx::WaitUntil([&] { return tree->model()->rowCount(tree->rootIndex()) == int(files.size()); }));
                // The columns take their widths once the rows are in.
                kvx::WaitUntilStill([&] {
                    std::vector<int> widths{tree->viewport()->width(), tree->horizontalScrollBar()->isVisible()};
                    for (int col = 0; col < tree->header()->count(); ++col)
                        widths.push_back(tree->header()->sectionSize(col));
                    return widths;
                });
                kvx::Current()->Screenshot(QString(c.folder).replace("file-columns", "file-dialog-columns"));
                looked = true;
                const QHeaderView* header = tree->header();
                const QAbstractItemView* view = tree;
                int total = 0;
                for (int col = 0; col < header->count(); ++col) {
                    if (header->isSectionHidden(col))
                        continue;
                    total += header->sectionSize(col);
                    EXPECT_GE(header->sectionSize(col), view->sizeHintForColumn(col))
                        << "column " << col << " "
                        << tree->model()->headerData(col, Qt::Horizontal).toString().toStdString();
                }
                EXPECT_LE(total, tree->viewport()->width()) << "no column out of sight";
                EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << "nothing to scroll to the side";
                const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                EXPECT_TRUE(area.contains(kvx::FrameOf(&dialog))) << ::testing::PrintToString(kvx::FrameOf(&dialog));
            }));
        EXPECT_TRUE(looked);
    }
}

// After the user moves into another folder, the columns still show their
// texts whole and in sight: the new folder's sizes and names are longer than
// those of the first, and a long name pushed the sizes and dates out of the
// view ("882...tes", "1,00...ytes" at its edge). The user double-clicks the
// folder, or types its name (the name field lists its files as the user
// types, so the dialog has read the folder before it shows it; it was then
// not fitted at all) and presses Enter.
TEST_F(ProgramWindows, TheFileDialogKeepsItsColumnsWholeInAnotherFolder)
{
    const QString folder = kvtest::TempPath("file-columns-moved");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + "/recordings of the whole summer");
    const std::vector<std::pair<QString, qint64>> first = {{"a.ak1", 5}, {"b.ak1", 7}};
    const std::vector<std::pair<QString, qint64>> second = {
        {"pack 1.ak1", 882},
        {"online data of a long weekend at the field with three chargers and a balancer, kept for later.lad", 999999},
        {"long charge.lad", 1073741824}};
    auto write = [](const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size)); // sparse: the size is what counts
    };
    for (const auto& [name, size] : first)
        write(folder + "/" + name, size);
    for (const auto& [name, size] : second)
        write(folder + "/recordings of the whole summer/" + name, size);

    // Every shown column as wide as its texts, once the rows are there.
    auto whole = [](QTreeView& tree, int rows) {
        if (tree.model()->rowCount(tree.rootIndex()) != rows)
            return false;
        const QHeaderView* header = tree.header();
        const QAbstractItemView* view = &tree;
        for (int col = 0; col < header->count(); ++col)
            if (!header->isSectionHidden(col) && header->sectionSize(col) < view->sizeHintForColumn(col))
                return false;
        return true;
    };
    const QString sub = QStringLiteral("recordings of the whole summer");
    const struct Way {
        const char* name;
        std::function<void(QWidget& dialog, QTreeView& tree)> move;
    } ways[] = {
        {"double-click",
         [&](QWidget&, QTreeView& tree) {
             QModelIndex folderItem;
             for (int row = 0; row < tree.model()->rowCount(tree.rootIndex()); ++row) {
                 const QModelIndex index = tree.model()->index(row, 0, tree.rootIndex());
                 if (index.data().toString() == sub)
                     folderItem = index;
             }
             ASSERT_TRUE(folderItem.isValid());
             const QPoint at = tree.visualRect(folderItem).center();
             QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
         }},
        {"typed",
         [&](QWidget& dialog, QTreeView&) {
             auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
             auto* model = dialog.findChild<QFileSystemModel*>();
             ASSERT_TRUE(name && model);
             QSignalSpy read(model, &QFileSystemModel::directoryLoaded);
             QTest::keyClicks(name, sub + "/");
             ASSERT_TRUE(kvx::WaitUntil([&] {
                 for (const QList<QVariant>& args : read)
                     if (args.at(0).toString().endsWith(sub))
                         return true;
                 return false;
             }));
             QTest::keyClick(name, Qt::Key_Backspace);
             QTest::keyClick(name, Qt::Key_Return);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        kv::FilePromptRequest prompt;
        prompt.initialFolder = folder.toStdString();
        prompt.filters = {{"All Files (*.*)", "*"}};
        bool looked = false;
        EXPECT_TRUE(WhileModal([&] { qt.PromptFile(prompt); },
                               [&](QWidget& dialog) {
                                   auto* tree = dialog.findChild<QTreeView*>("treeView");
                                   ASSERT_NE(tree, nullptr);
                                   ASSERT_TRUE(kvx::WaitUntil([&] { return whole(*tree, int(first.size()) + 1); }));
                                   way.move(dialog, *tree);
                                   const bool kept = kvx::WaitUntil([&] { return whole(*tree, int(second.size())); });
                                   const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                                   const bool onScreen =
                                       kvx::WaitUntil([&] { return area.contains(dialog.frameGeometry()); });
                                   kvx::Current()->Screenshot(QString("file-dialog-columns-moved-%1").arg(way.name));
                                   looked = true;
                                   EXPECT_TRUE(kept) << "the columns cut their texts in the new folder";
                                   EXPECT_FALSE(tree->horizontalScrollBar()->isVisible())
                                       << "nothing to scroll to the side";
                                   EXPECT_TRUE(onScreen) << ::testing::PrintToString(dialog.frameGeometry());
                               }));
        EXPECT_TRUE(looked);
    }
}

// Qt's own texts follow the language: German buttons and labels with the
// German translations, English again without them. (The program's own boxes
// keep the program's language; their test is with the seam's.)
TEST_F(ProgramWindows, QtsOwnTextsFollowTheLanguage)
{
    struct Case {
        QLocale locale;
        const char* cancel;
        const char* lookIn;
    } cases[] = {{QLocale(QLocale::German, QLocale::Germany), "Abbrechen", "Suchen in:"},
                 {QLocale(QLocale::English, QLocale::UnitedStates), "Cancel", "Look in:"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cancel);
        kv::UseQtTranslations(c.locale);
        QString cancel, lookIn;
        kv::FilePromptRequest prompt;
        EXPECT_TRUE(WhileModal([&] { qt.PromptFile(prompt); },
                               [&](QWidget& dialog) {
                                   if (auto* label = dialog.findChild<QLabel*>("lookInLabel"))
                                       lookIn = label->text().remove('&');
                                   if (auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox"))
                                       if (QPushButton* b = box->button(QDialogButtonBox::Cancel))
                                           cancel = b->text().remove('&');
                               }));
        EXPECT_EQ(cancel.toStdString(), c.cancel);
        EXPECT_EQ(lookIn.toStdString(), c.lookIn);
    }
    kv::UseQtTranslations(QLocale::c());
}

} // namespace
