// The online document opened by its template where no main frame runs: the
// file's bytes as text and back, the size limit, the font kept in the
// profile, and the view's edit commands.
#include "DiagramPrint.h"
#include "MyFontColor.h"
#include "OnlineDoc.h"
#include "MenuLetters.h"
#include "OnlineEditView.h"
#include "OnlineTextPrint.h"
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Kind = kv::RecordingUiServices::Kind;

// Each test starts with no recorded UI events, no main window, no replay hook and a profile root
// of its own. Template 134 pairs the online document with its child frame and edit view.
class OnlineDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::Ui().Clear();
        CWnd::SetMainWnd(nullptr);
        OnlineReplayStarter = nullptr;
        // The test profile root is deleted here and in TearDown, so font entries written by one
        // test are not read by the next.
        kv::Profile::DeleteRoot("KvOnlineTest");
        kv::Profile::Current().SetRegistryKey("KvOnlineTest", "Corvane");
        folder = kvtest::TempPath("online").toStdString();
        // The folder is emptied so that a later directory listing shows only files this test
        // wrote.
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        tmpl = std::make_unique<CMultiDocTemplate>(134, MakeFactoryAs<COnlineDoc, CDocument>(),
                                                   MakeFactoryAs<COnlineChildFrame, CFrameWnd>(),
                                                   MakeFactoryAs<COnlineEditView, CView>());
        tmpl->LoadTemplate();
    }
    void TearDown() override
    {
        tmpl.reset();
        OnlineReplayStarter = nullptr;
        kv::Profile::DeleteRoot("KvOnlineTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    // Returns the full path, ready for OpenDocumentFile; a failed open is recorded as a test
    // failure, but the path is still returned.
    std::string Write(const std::string& name, const QByteArray& bytes)
    {
        const std::string path = folder + "/" + name;
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns no bytes when the file cannot be opened, so a missing file never equals non-empty
    // content.
    static QByteArray Read(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Gives null for a null document or for a first view that is not an online edit view.
    static COnlineEditView* ViewOf(CDocument* doc)
    {
        return doc ? dynamic_cast<COnlineEditView*>(doc->GetFirstView()) : nullptr;
    }

    std::string folder;
    std::unique_ptr<CMultiDocTemplate> tmpl;
};

TEST_F(OnlineDocTest, BytesBecomeCharactersOfTheSameCodeAndGoBackUnchanged)
{
    // The explicit length is the 43 bytes of the literal: 27 for the first line with CRLF, 9 for
    // the second, 7 for the rest.
    const QByteArray bytes("1:00012:11100:+1510 C025i\r\n\xe4\xb0 text\r\n\x01\x7f\xff end", 43);
    const std::string path = Write("raw.lad", bytes);
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr) << "without a main frame the document opens";
    ASSERT_NE(dynamic_cast<COnlineDoc*>(doc), nullptr);
    COnlineEditView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const QString text = view->Edit()->toPlainText();
    // Each byte becomes the Latin-1 character of the same code, and each CRLF becomes one line
    // end.
    EXPECT_EQ(text, QString::fromLatin1(QByteArray(bytes).replace("\r\n", "\n")));
    // The first line is 25 characters plus a single "\n", so character 26 is the first byte of the
    // second line, 0xE4.
    EXPECT_EQ(text.at(26).unicode(), 0xE4);
    EXPECT_EQ(view->Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_FALSE(doc->IsModified());

    // Saved unchanged: the same bytes.
    const std::string copy = folder + "/copy.lad";
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(Read(copy), bytes);

    // An edit marks the document; its lines end as the file's did.
    view->Edit()->appendPlainText(QStringLiteral("\u00b5"));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->OnSaveDocument(copy));
    EXPECT_EQ(Read(copy), bytes + "\r\n\xb5");
    doc->OnCloseDocument();
}

// An edited text saved over its file on a full disk (a file-size limit in a
// child process), or by a program the limit kills, leaves the file as it
// was and nothing beside it.
TEST_F(OnlineDocTest, ASaveThatFailsLeavesTheFileAsItWas)
{
    QByteArray bytes;
    // Each line is 27 bytes (five-digit numbers), so about 3800 lines exceed 100 KiB, well past
    // the 64 KiB limit set below.
    for (int i = 0; bytes.size() < 100 * 1024; ++i)
        bytes += "1:" + QByteArray::number(10000 + i) + ":11100:+1510 C025i\r\n";
    const std::string path = Write("kept.lad", bytes);
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ViewOf(doc)->Edit()->appendPlainText(QStringLiteral("a note"));
    ASSERT_TRUE(doc->IsModified());
    // Run twice: once where writes past the limit fail, once where the child process is killed at
    // the limit.
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed);
        const int status = kvtest::RunWithFileSizeLimit(64 * 1024, killed, [&] {
            kvtest::Ui().Clear();
            // The exit status encodes the outcome: 0 for saved, otherwise 1 plus the number of
            // message boxes, so 2 means not saved and reported once.
            const bool saved = doc->OnCmdMsg(ID_FILE_SAVE, nullptr) && !doc->IsModified();
            return saved ? 0 : 1 + kvtest::Ui().CountOf(Kind::MessageBox);
        });
        ASSERT_NE(status, -1);
        EXPECT_TRUE(kvtest::EndedAtTheLimit(status, killed, 2)) << "not saved, and reported once";
        // The file keeps its old bytes, and the listing shows that no temporary or partial file is
        // left beside it.
        EXPECT_TRUE(Read(path) == bytes) << Read(path).size() << " bytes";
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files), QStringList{"kept.lad"});
    }
    // Without the limit the edit is saved.
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE, nullptr));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Read(path) == bytes + "\r\na note");
    doc->OnCloseDocument();
}

TEST_F(OnlineDocTest, AFileAboveTheTextLimitIsRefusedOnce)
{
    const std::string path = Write("big.lad", "12345");
    COnlineDoc doc;
    // The document lives on the stack, so auto-delete is turned off; the view is removed again
    // before both are destroyed.
    doc.m_bAutoDelete = false;
    auto view = std::make_unique<COnlineEditView>();
    doc.AddView(view.get());
    // A limit of 4 lies below the file's 5 bytes. The open is refused with one message box and the
    // editor stays empty; a limit of 5 equals the size and the file opens.
    view->SetLimitText(4);
    EXPECT_FALSE(doc.OnOpenDocument(path));
    const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The file is too large to open.");
    EXPECT_TRUE(view->Edit()->toPlainText().isEmpty());
    // At the limit it opens.
    view->SetLimitText(5);
    EXPECT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(view->Edit()->toPlainText(), "12345");
    doc.RemoveView(view.get());
}

TEST_F(OnlineDocTest, TheFrameDecidesWhenItReplays)
{
    const std::string path = Write("replayed.lad", "line\r\n");
    std::vector<std::string> replays;
    // The hook is called with the path on each open; returning TRUE only on the first call lets
    // the second open be refused.
    OnlineReplayStarter = [&](const std::string& p) {
        replays.push_back(p);
        return BOOL(replays.size() == 1);
    };
    CDocument* doc = tmpl->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(replays, (std::vector<std::string>{path}));
    doc->OnCloseDocument();
    // A refused replay drops the new document.
    EXPECT_EQ(tmpl->OpenDocumentFile(path), nullptr);
    EXPECT_EQ(replays.size(), 2u);
    EXPECT_TRUE(tmpl->GetDocuments().empty());
}

TEST_F(OnlineDocTest, TheFontComesFromTheProfileAndGoesBack)
{
    struct Case {
        const char* logFont;
        int height, weight;
        const char* face;
    };
    // An empty entry keeps the view's own font: the stored face is not read then.
    for (const Case c : {Case{"-16 0 0 0 400", -16, 400, "DejaVu Sans Mono"}, Case{"-14", -14, 700, "DejaVu Sans Mono"},
                         Case{"", -12, 700, "Courier New"}}) {
        WriteProfileString("Online View", "FaceName", "DejaVu Sans Mono");
        WriteProfileString("Online View", "LogFont", c.logFont);
        {
            COnlineEditView view;
            view.OnInitialUpdate();
            const FontDescription& d = view.GetFontDescription();
            EXPECT_EQ(d.height, c.height) << c.logFont;
            EXPECT_EQ(d.weight, c.weight) << c.logFont;
            EXPECT_EQ(d.faceName.toStdString(), c.face) << c.logFont;
            EXPECT_EQ(view.Edit()->font().pixelSize(), -c.height) << c.logFont;
        }
        // Closing the view writes what it used.
        EXPECT_EQ(GetProfileString("Online View", "LogFont", "?"),
                  std::to_string(c.height) + " 0 0 0 " + std::to_string(c.weight))
            << c.logFont;
        EXPECT_EQ(GetProfileString("Online View", "FaceName", "?"), c.face);
    }
}

// A font dialog that answers with a fixed choice.
class ChoosingFontDialogs : public FontColorDialogs {
public:
    // Records whether only fixed-pitch fonts were asked for, and always accepts the fixed choice.
    bool ChooseFont(QWidget*, FontDescription& d, COLORREF&, bool fixedPitchOnly) override
    {
        askedFixedPitch = fixedPitchOnly;
        d.faceName = QStringLiteral("DejaVu Sans Mono");
        d.height = -20;
        d.weight = 400;
        return true;
    }
    bool askedFixedPitch = false;
};

TEST_F(OnlineDocTest, TheFontCommandStoresTheChoiceWhenTheViewCloses)
{
    ChoosingFontDialogs dialogs;
    // The previous dialog service is restored after the view closes, so later code gets the
    // dialogs it had before.
    FontColorDialogs* previous = SetFontColorDialogService(&dialogs);
    {
        COnlineEditView view;
        view.OnInitialUpdate();
        view.OnCmdMsg(ID_ONLINE_FONT, nullptr);
        EXPECT_TRUE(dialogs.askedFixedPitch);
        // The chosen height of -20 gives a pixel size of 20.
        EXPECT_EQ(view.Edit()->font().pixelSize(), 20);
    }
    SetFontColorDialogService(previous);
    EXPECT_EQ(GetProfileString("Online View", "FaceName"), "DejaVu Sans Mono");
    EXPECT_EQ(GetProfileString("Online View", "LogFont"), "-20 0 0 0 400");
}

TEST_F(OnlineDocTest, ClearAllEmptiesTheTextAndUndoBringsItBack)
{
    COnlineEditView view;
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "1:" + std::to_string(i) + ":12000:+1500 C025i\r\n";
    view.SetTextBytes(text);
    const QString before = view.Edit()->toPlainText();

    // The pop-up menu offers the edit commands by their rules.
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(nullptr));
    // Actions are keyed by the command id in their data(); separators are skipped, and nine
    // commands remain.
    std::map<int, bool> enabled;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            enabled[a->data().toInt()] = a->isEnabled();
    EXPECT_EQ(enabled.size(), 9u);
    EXPECT_FALSE(enabled[ID_ONLINE_EDIT_CUT]) << "nothing selected";
    EXPECT_TRUE(enabled[ID_ONLINE_EDIT_PASTE]);
    EXPECT_TRUE(enabled[ID_ONLINE_EDIT_CLEAR_ALL]);
    const std::vector<std::string> problems = kvtest::MenuLetterProblems(*menu, "online data");
    EXPECT_TRUE(problems.empty()) << "each item by a letter of its own: " << ::testing::PrintToString(problems);

    // The queued command answers the menu that OnContextMenu shows, so Clear All runs as if it had
    // been picked.
    kvtest::Ui().QueueMenuCommand(ID_ONLINE_EDIT_CLEAR_ALL);
    view.OnContextMenu(QPoint(10, 10));
    EXPECT_TRUE(view.Edit()->toPlainText().isEmpty());
    // One undo brings back the whole text that Clear All removed.
    view.OnCmdMsg(ID_ONLINE_EDIT_UNDO, nullptr);
    EXPECT_EQ(view.Edit()->toPlainText(), before);
}

// A text of numbered lines with one far wider than a page in the middle.
QByteArray NumberedLines(int count, int wideLine)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        // The wide line is 344 characters, and only its end carries "tail end", so a print test
        // can tell wrapping from clipping. Every other line carries its own number.
        if (i == wideLine)
            text += "wide " + QByteArray(330, '=') + " tail end\r\n";
        else
            text += "line " + QByteArray::number(i) + ": 1:00012:11100:+1510 C025i\r\n";
    }
    return text;
}

bool HaveTool(const char* name)
{
    // The shell's "command -v" exits with 0 only when the tool is found on the path.
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v %1 >/dev/null").arg(name)}) == 0;
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    // Waits up to 30 s and returns only standard output, decoded as local 8-bit text.
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The online text view in a main window, as the frame hands it its commands.
class OnlinePrintTest : public OnlineDocTest {
protected:
    void SetUp() override
    {
        OnlineDocTest::SetUp();
        // A fixed clock makes the print time in the page header comparable as text.
        DiagramPrint::SetClock([] { return QDateTime(QDate(2026, 12, 11), QTime(15, 31)); });
        frame = std::make_unique<CMDIFrameWnd>();
        // With a main window set, the frame's print commands reach the active text view.
        CWnd::SetMainWnd(frame.get());
    }
    void TearDown() override
    {
        // Open documents are closed before the main window is cleared and the frame destroyed.
        for (CDocument* doc : tmpl->GetDocuments())
            doc->OnCloseDocument();
        CWnd::SetMainWnd(nullptr);
        frame.reset();
        DiagramPrint::SetClock({});
        OnlineDocTest::TearDown();
    }
    // The print dialog answers OK with a PDF printer on A4 landscape.
    static void PrintToPdf(const QString& path)
    {
        // Answers the next modal dialog. It checks that the printer comes preset to landscape,
        // redirects it to an A4 PDF with 10 mm margins and accepts.
        kvtest::Ui().QueueModal([path](QDialog& d) {
            auto& dialog = dynamic_cast<QPrintDialog&>(d);
            QPrinter* printer = dialog.printer();
            EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape) << "the views' page set-up";
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            return int(QDialog::Accepted);
        });
    }
    std::unique_ptr<CMDIFrameWnd> frame;
};

TEST_F(OnlinePrintTest, TheFrameHandsThePrintCommandsToTheTextView)
{
    CDocument* doc = tmpl->OpenDocumentFile(Write("commands.lad", "one line\r\n"));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame->GetActiveDocument(), doc);
    // Every print command is enabled while the text document is active.
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW}) {
        CCmdUI ui(id);
        frame->UpdateCommandUI(ui);
        EXPECT_TRUE(ui.m_enabled) << id;
    }
    // Print asks the print dialog first (cancelled here: nothing printed).
    frame->ExecuteCommand(ID_FILE_PRINT);
    const auto modals = kvtest::Ui().EventsOf(Kind::Modal);
    ASSERT_EQ(modals.size(), 1u);
    EXPECT_EQ(modals[0].text, "PrintDialog");
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 0);
}

// Without any printer Print Direct prints to a PDF file the user names,
// proposed after the document; cancelling the name prints nothing.
TEST_F(OnlinePrintTest, PrintDirectWithoutAPrinterWritesThePdfTheUserNames)
{
    // Skipped where a default printer exists, since Print Direct would print to it instead of
    // asking for a file.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(HaveTool("pdftotext")) << "poppler-utils are needed";
    CDocument* doc = tmpl->OpenDocumentFile(Write("direct.lad", "first line\r\nsecond line\r\n"));
    ASSERT_NE(doc, nullptr);
    const QString pdf = kvtest::ArtifactPath(QStringLiteral("online-text-direct.pdf"));
    QFile::remove(pdf);

    // The first prompt is answered with no file, as a cancel, so no PDF is written; the second
    // gets the path.
    kvtest::Ui().QueueFile(std::nullopt);
    frame->ExecuteCommand(ID_FILE_PRINT_DIRECT);
    EXPECT_FALSE(QFile::exists(pdf));

    kvtest::Ui().QueueFile(pdf.toStdString());
    frame->ExecuteCommand(ID_FILE_PRINT_DIRECT);
    const auto prompts = kvtest::Ui().EventsOf(Kind::FilePrompt);
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(prompts[1].prompt.open);
    // The proposed name is the document's name with .pdf in place of .lad, offered in a save
    // prompt that confirms overwriting.
    EXPECT_EQ(prompts[1].prompt.fileName, "direct.pdf");
    EXPECT_TRUE(prompts[1].prompt.flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 0);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("second line"))) << text.toStdString();
}

TEST_F(OnlinePrintTest, ThePrintedPagesHoldEveryLineOnceWithWideLinesContinued)
{
    ASSERT_TRUE(HaveTool("pdftoppm") && HaveTool("pdfinfo") && HaveTool("pdftotext")) << "poppler-utils are needed";
    CDocument* doc = tmpl->OpenDocumentFile(Write("charge.lad", NumberedLines(120, 40)));
    ASSERT_NE(doc, nullptr);
    const QString pdf = kvtest::ArtifactPath(QStringLiteral("online-text-print.pdf"));
    QFile::remove(pdf);
    PrintToPdf(pdf);
    frame->ExecuteCommand(ID_FILE_PRINT);
    ASSERT_TRUE(QFile::exists(pdf));
    std::printf("printed pages: %s\n", qPrintable(pdf));

    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    const int pageCount = pages.captured(1).toInt();
    // The 120 lines become 121 printed lines because the wide line wraps onto a second one.
    EXPECT_GE(pageCount, 3) << "121 printed lines do not fit on two landscape pages";
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (int i = 1; i <= 120; ++i) {
        if (i == 40)
            continue;
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("line %1: 1:00012").arg(i))), 1) << i;
    }
    EXPECT_EQ(text.count(QStringLiteral("tail end")), 1) << "the wide line goes on below, not off the page";
    // The file name and the print time appear once per page; "Page 1 of N" and "Page N of N" each
    // appear once.
    EXPECT_EQ(text.count(QStringLiteral("charge.lad")), pageCount);
    EXPECT_EQ(text.count(QStringLiteral("Print Time: 11.12.26 Fr 15:31")), pageCount);
    EXPECT_EQ(text.count(QStringLiteral("Page 1 of %1").arg(pageCount)), 1);
    EXPECT_EQ(text.count(QStringLiteral("Page %1 of %1").arg(pageCount)), 1);

    const QString base = kvtest::ArtifactPath(QStringLiteral("online-text-print"));
    QFile::remove(base + ".png");
    // -singlefile renders only the first page, at 80 dpi, to base.png.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                             QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
                                                             base}),
              0);
    const QImage page(base + ".png");
    ASSERT_FALSE(page.isNull());
    std::printf("first printed page: %s.png\n", qPrintable(base));
    EXPECT_GT(page.width(), page.height()) << "landscape";
}

// A disk that fills while the pages are written (writes fail past a file
// size limit): the print says it failed, and the PDF of that name from
// before stays whole.
TEST_F(OnlinePrintTest, APdfTheDiskCannotHoldIsReportedAndTheOneBeforeStays)
{
    CDocument* doc = tmpl->OpenDocumentFile(Write("full.lad", NumberedLines(120, 40)));
    ASSERT_NE(doc, nullptr);
    const QString pdf = kvtest::TempPath(QStringLiteral("online-disk-full")) + QStringLiteral("/text.pdf");
    PrintToPdf(pdf);
    // The check passes only if the limited print shows exactly one message box naming the PDF and
    // the write error.
    EXPECT_TRUE(kvtest::PdfPrintAtTheLimitKeepsTheEarlier(pdf, 2000, [&] {
        frame->ExecuteCommand(ID_FILE_PRINT);
        const auto boxes = kvtest::Ui().EventsOf(Kind::MessageBox);
        return boxes.size() == 1
            && boxes[0].text == "The text could not be printed.\nAn unexpected error occurred while accessing "
                                    + pdf.toStdString() + ". (File too large)";
    }));
    // A new answer is queued for the second print's dialog; without the limit this print succeeds
    // and writes a PDF.
    PrintToPdf(pdf);
    frame->ExecuteCommand(ID_FILE_PRINT);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 0) << "with room on the disk";
    EXPECT_TRUE(kvtest::FileBytes(pdf).startsWith("%PDF-"));
}

TEST_F(OnlinePrintTest, ThePreviewShowsThePagesOfTheText)
{
    CDocument* doc = tmpl->OpenDocumentFile(Write("preview.lad", NumberedLines(80, 10)));
    ASSERT_NE(doc, nullptr);
    int previewPages = 0;
    // The preview is shown and resized so it lays out its pages. The test waits up to 10 s for
    // them, counts them, saves a picture and rejects the dialog.
    kvtest::Ui().QueueModal([&](QDialog& d) {
        auto* preview = dynamic_cast<QPrintPreviewDialog*>(&d);
        EXPECT_NE(preview, nullptr);
        d.resize(1000, 720);
        d.show();
        // Shown, the preview lays out its pages.
        auto* shown = d.findChild<QPrintPreviewWidget*>();
        EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !shown || shown->pageCount() > 0; }, 10000));
        if (auto* widget = d.findChild<QPrintPreviewWidget*>()) {
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        const QString picture = kvtest::ArtifactPath(QStringLiteral("online-text-preview.png"));
        d.grab().save(picture);
        std::printf("preview: %s\n", qPrintable(picture));
        return int(QDialog::Rejected);
    });
    frame->ExecuteCommand(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::Modal), 1);
    // Eighty lines plus a wrapped wide one need at least two pages.
    EXPECT_GE(previewPages, 2);
    EXPECT_EQ(kvtest::Ui().CountOf(Kind::MessageBox), 0);
}

TEST(OnlineTextPrintPlan, LinesWrapAtThePageEdgeAndFillThePagesInOrder)
{
    QImage device(800, 600, QImage::Format_RGB32);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(9);
    const QRectF page(0, 0, 800, 600);
    const QString wide = QString(400, QLatin1Char('w'));
    // The text is "first", an empty line, 400 'w' characters and "last" with a final line end,
    // planned on an 800×600 image.
    const OnlineTextPrint::Layout l =
        OnlineTextPrint::Plan(QStringLiteral("first\n\n") + wide + QStringLiteral("\nlast\n"), font, page, &device);
    ASSERT_GE(l.lines.size(), 5u) << "the wide line takes more than one";
    EXPECT_EQ(l.lines.front(), "first");
    EXPECT_EQ(l.lines[1], "") << "an empty line stays";
    EXPECT_EQ(l.lines.back(), "last") << "no line after the text's last line end";
    QString joined;
    const QFontMetricsF m(font, &device);
    // Indices from 2 up to one before the last cover only the pieces of the wrapped wide line;
    // each must fit the page width, and together they rebuild it.
    for (std::size_t i = 2; i + 1 < l.lines.size(); ++i) {
        joined += l.lines[i];
        EXPECT_LE(m.horizontalAdvance(l.lines[i]), page.width()) << i;
    }
    EXPECT_EQ(joined, wide);
    EXPECT_GE(l.linesPerPage, 10);
    // The header, the body lines and the footer together fit in the page height.
    EXPECT_LE(l.bodyTop + l.linesPerPage * l.lineHeight + l.footerHeight, page.height());
    // A text of three and a half pages of lines takes four.
    QString many;
    // Three and a half pages of lines round up to four pages; for example, 10 lines per page gives
    // 35 lines and four pages. An empty text still plans one page.
    for (int i = 0; i < l.linesPerPage * 3 + l.linesPerPage / 2; ++i)
        many += QStringLiteral("x\n");
    EXPECT_EQ(OnlineTextPrint::Plan(many, font, page, &device).PageCount(), 4);
    EXPECT_EQ(OnlineTextPrint::Plan(QString(), font, page, &device).PageCount(), 1);
}

} // namespace
