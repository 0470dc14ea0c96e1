// The shell's small windows: version reader, links, about box, start-up
// picture, append-file dialog and device picture entries.
#include "AboutDlg.h"
#include "AppendFileDialog.h"
#include "Bitmaps.h"
#include "ImageDeviceData.h"
#include "ProgramPictures.h"
#include "ProgramVariant.h"
#include "ProjectRCVersion.h"
#include "SplashWnd.h"
#include "StaticLink.h"
#include "Strings.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using Kind = kv::RecordingUiServices::Kind;

// Saves a picture of the widget in the artifact folder and prints its path; the ASSERT only ends
// this helper, not the calling test.
void SaveGrab(QWidget& w, const QString& name)
{
    const QString path = kvtest::ArtifactPath(name);
    ASSERT_TRUE(w.grab().save(path));
    std::printf("window picture: %s\n", qPrintable(path));
}

// Wraps a fixed optional block in a reader, so each case decides what the version object sees.
VersionBlockReader Block(std::optional<VersionBlock> block)
{
    return [block] { return block; };
}

TEST(VersionReader, QueriesAndTheVersionLine)
{
    const VersionBlock full{{"ProductName", "Corvane"}, {"ProductVersion", "1.1.4.37"},
                            {"LegalCopyright", "Copyright (C) 2015 Korvath"}};
    struct Case
    {
        const char* name;
        std::optional<VersionBlock> block;
        bool tessarin;
        const char* line;
    } cases[] = {
        {"Corvane", full, false, "Corvane x64 Version 1.1.4.37"},
        {"Tessarin has no architecture text", VersionBlock{{"ProductName", "Tessarin"}, {"ProductVersion", "2.0"}},
         true, "Tessarin Version 2.0"},
        {"no version", VersionBlock{{"ProductName", "Corvane"}}, false, ""},
        {"no block", std::nullopt, false, ""},
    };
    // The variant is set only for one pass of the loop; one variant adds an architecture text to
    // the line, and the line is empty when the block lacks a version or is absent.
    for (const Case& c : cases) {
        kv::ScopedProgramVariant program(c.tessarin ? kv::ProgramVariant::Tessarin() : kv::ProgramVariant::Corvane());
        const CProjectRCVersion version(Block(c.block));
        EXPECT_EQ(CAboutDlg::FormatVersionLine(version).toStdString(), c.line) << c.name;
        std::string text;
        // GetProductName succeeds exactly when the case has a block.
        EXPECT_EQ(version.GetProductName(text) != FALSE, c.block.has_value()) << c.name;
    }
    const CProjectRCVersion none(Block(std::nullopt));
    std::string legal = "untouched";
    EXPECT_FALSE(none.GetLegalText(legal));
    // A failed query leaves the output string as it was.
    EXPECT_EQ(legal, "untouched");

    // The running program's block is the build's: its name and the project's version.
    EXPECT_EQ(CProjectRCVersion::ProductName(), "Corvane");
    EXPECT_EQ(CProjectRCVersion::ProductVersion(), "1.0.0.0");
    // With a reader that yields no block, both process texts become empty; the last call passes an
    // empty reader in place of the stub.
    CProjectRCVersion::SetProgramReader(Block(std::nullopt));
    EXPECT_EQ(CProjectRCVersion::ProductName(), "");
    EXPECT_EQ(CProjectRCVersion::ProductVersion(), "");
    CProjectRCVersion::SetProgramReader({});
}

TEST(StaticLink, ThreeSourcesAndOnlyWebOrMailAddresses)
{
    kv::ScopedRecordingUi ui;
    struct Case
    {
        const char* name;
        const char* link;
        UINT id;
        const char* text;
        bool ok;
        const char* opened;
    } cases[] = {
        {"own link", "http://a.example/", 0, "", true, "http://a.example/"},
        {"text that is no address: the string table", "", 1073, "www.korvath.example", true,
         "http://www.korvath.example/"},
        {"a file address is refused; the text is a mail address", "file:///etc/passwd", 0,
         "mailto:service@korvath.example", true, "mailto:service@korvath.example"},
        {"a command is refused", "", 0, "xterm -e sh", false, ""},
        {"https", "", 0, "https://www.korvath.example/go", true, "https://www.korvath.example/go"},
    };
    // Up to three sources are tried in turn, the link's own address before its text; a refused
    // one, such as a file address or a command, is passed over.
    for (const Case& c : cases) {
        ui->Clear();
        CStaticLink link(QString::fromLatin1(c.link));
        link.setText(QString::fromLatin1(c.text));
        link.Attach(c.id);
        // Success turns the link to the visited colour; failure beeps with the hand icon and keeps
        // the unvisited colour.
        EXPECT_EQ(link.Navigate() != FALSE, c.ok) << c.name;
        auto opened = ui->EventsOf(Kind::OpenUrl);
        if (c.ok) {
            ASSERT_EQ(opened.size(), 1u) << c.name;
            EXPECT_EQ(opened[0].text, c.opened) << c.name;
            EXPECT_EQ(link.GetLinkColor(), CStaticLink::VisitedColor) << c.name;
        } else {
            EXPECT_TRUE(opened.empty()) << c.name;
            ASSERT_EQ(ui->CountOf(Kind::Beep), 1) << c.name;
            EXPECT_EQ(ui->EventsOf(Kind::Beep)[0].type, MB_ICONHAND);
            EXPECT_EQ(link.GetLinkColor(), CStaticLink::UnvisitedColor) << c.name;
        }
    }

    // A source the shell cannot open counts as failed: the next one is tried.
    ui->Clear();
    // Every open request now fails, so all three sources are tried, giving three OpenUrl events,
    // before a single beep.
    ui->SetOpenUrlResult(false);
    CStaticLink failing(QStringLiteral("http://a.example/"));
    failing.setText(QStringLiteral("http://b.example/"));
    failing.Attach(1073);
    EXPECT_FALSE(failing.Navigate());
    EXPECT_EQ(ui->CountOf(Kind::OpenUrl), 3);
    EXPECT_EQ(ui->CountOf(Kind::Beep), 1);
}

TEST(StaticLink, TheLeftButtonAndTheSpaceKeyOpenIt)
{
    kv::ScopedRecordingUi ui;
    CStaticLink link(QStringLiteral("http://www.korvath.example/"));
    link.setText(QStringLiteral("www.korvath.example"));
    link.resize(200, 20);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A left-button release and a Space key press each open the link once, so two OpenUrl events
    // are expected.
    QCoreApplication::sendEvent(&link, &release);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&link, &space);
    EXPECT_EQ(ui->CountOf(Kind::OpenUrl), 2);
    // The link shows a pointing-hand cursor and an underlined font.
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link.font().underline());
}

TEST(AboutBox, LinesAndLinks)
{
    kv::ScopedRecordingUi ui;
    const VersionBlock block{{"ProductName", "Corvane"}, {"ProductVersion", "1.0.0.0"},
                             {"LegalCopyright", "Copyright (C) 2015 Korvath"}};
    CAboutDlg about(nullptr, Block(block));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Corvane"));
    EXPECT_EQ(about.VersionLine(), QStringLiteral("Corvane x64 Version 1.0.0.0"));
    EXPECT_EQ(about.LegalLine(), QStringLiteral("Copyright (C) 2015 Korvath"));
    // The text shows the address; the icon has no text: both open the string table's page.
    EXPECT_TRUE(about.TextLink()->Navigate());
    EXPECT_TRUE(about.IconLink()->Navigate());
    auto opened = ui->EventsOf(Kind::OpenUrl);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].text, "http://www.korvath.example/");
    EXPECT_EQ(opened[1].text, "http://www.korvath.example/");
    // The icon link shows a picture, not text.
    EXPECT_FALSE(about.IconLink()->pixmap().isNull());
    about.adjustSize();
    SaveGrab(about, QStringLiteral("about-box.png"));

    // Without a version block the box keeps its own texts.
    CAboutDlg bare(nullptr, Block(std::nullopt));
    EXPECT_EQ(bare.VersionLine(), QStringLiteral("Corvane Version 1.0"));
    // The queued handler accepts the dialog, which DoModal reports as IDOK; the recorded modal
    // event names the dialog.
    ui->QueueModal([](QDialog& d) { return int(QDialog::Accepted); });
    EXPECT_EQ(bare.DoModal(), IDOK);
    EXPECT_EQ(ui->EventsOf(Kind::Modal)[0].text, "AboutDlg");
}

TEST(StartupPicture, TheWindowHasThePicturesSizeAtAnyResolution)
{
    for (int dpi : {96, 120, 144}) {
        CSplashWnd splash(nullptr, dpi);
        // At each of the three resolutions the window takes the picture's size and is frameless
        // and kept on top.
        EXPECT_EQ(splash.size(), splash.PictureSize()) << dpi;
        EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
        if (dpi == 120)
            SaveGrab(splash, QStringLiteral("startup-picture.png"));
    }
}

TEST(AppendFileDialog, TheOwnQuestionComesOnlyWithoutTheOverwritePrompt)
{
    kv::ScopedRecordingUi ui;
    const std::string existing = (kvtest::TempPath("appenddlg") + "/old.lad").toStdString();
    // An empty file that already exists, so choosing it can trigger the replace-or-append
    // question.
    std::FILE* f = std::fopen(existing.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const char* filter = "Online Data (*.lad)|*.lad|Online Data (*.txt)|*.txt|";
    struct Case
    {
        const char* name;
        DWORD flags;
        int answer;
        int result;
        BOOL append;
        int questions;
    } cases[] = {
        {"append", OFN_HIDEREADONLY, kv::IDAPPEND, IDOK, TRUE, 1},
        {"replace", OFN_HIDEREADONLY, kv::IDREPLACE, IDOK, FALSE, 1},
        {"cancel returns to the file dialog, which is cancelled", OFN_HIDEREADONLY, IDCANCEL, IDCANCEL, FALSE, 1},
        {"the overwrite prompt asks no append question", OFN_OVERWRITEPROMPT, kv::IDAPPEND, IDOK, FALSE, 0},
    };
    for (const Case& c : cases) {
        ui->Clear();
        ui->QueueFile(existing);
        ui->QueueAnswer(c.answer);
        // The queued file is what the file prompt returns, and the queued answer goes to the
        // question; OFN_OVERWRITEPROMPT turns the question off.
        CAppendFileDialog dialog(FALSE, "lad", nullptr, c.flags, filter, nullptr, TRUE);
        EXPECT_EQ(dialog.AsksOwnQuestion(), !(c.flags & OFN_OVERWRITEPROMPT)) << c.name;
        EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
        EXPECT_EQ(dialog.GetAppend(), c.append) << c.name;
        auto questions = ui->EventsOf(Kind::ReplaceAppend);
        ASSERT_EQ(int(questions.size()), c.questions) << c.name;
        if (!questions.empty()) {
            // The question text is the chosen path followed by a fixed message.
            EXPECT_EQ(questions[0].text, existing + " already exists.\nDo you want to replace or append it?");
            EXPECT_EQ(questions[0].caption, "Confirm Save As");
        }
        auto prompts = ui->EventsOf(Kind::FilePrompt);
        ASSERT_FALSE(prompts.empty());
        // The default extension gains a leading dot, and the '|'-separated filter text yields two
        // filters, the second with the pattern '*.txt'.
        EXPECT_EQ(prompts[0].prompt.defaultExtension, ".lad");
        ASSERT_EQ(prompts[0].prompt.filters.size(), 2u);
        EXPECT_EQ(prompts[0].prompt.filters[1].pattern, "*.txt");
    }
    // The question box on its own answers through the seam.
    ui->Clear();
    ui->QueueAnswer(kv::IDAPPEND);
    CAppendMessageBoxDlg question(nullptr, "x exists", "Confirm", MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    // The first DoModal returns 7 for the queued append answer; with the queue now empty, the
    // second returns IDCANCEL.
    EXPECT_EQ(question.DoModal(), 7);
    EXPECT_EQ(question.DoModal(), IDCANCEL);
}

TEST(DevicePictures, EntriesStayEmptyWhenTheirPictureOrNameIsMissing)
{
    // Registers one string, id 49101; id 49102 has no entry.
    kv::RegisterStringTable(std::initializer_list<kv::StringEntry>({{49101, "Charger", "Ladegerät"}}).begin(), 1);
    struct Case
    {
        const char* name;
        CImageDeviceData entry;
        bool empty;
        int device;
        std::string label;
    } cases[] = {
        {"default", CImageDeviceData(), true, -1, ""},
        {"kind only", CImageDeviceData(3), true, 3, ""},
        {"negative kind", CImageDeviceData(-7), true, -1, ""},
        {"picture and name", CImageDeviceData(kv::resources::IDB_DEVICE_CHARGER, std::string("Charger"), 0), false,
         0, "Charger"},
        {"no picture id", CImageDeviceData(0, std::string("Charger"), 0), true, -1, ""},
        {"unknown picture", CImageDeviceData(49999, std::string("Charger"), 2), true, -1, ""},
        {"name from the strings", CImageDeviceData(kv::resources::IDB_DEVICE_CHARGER, UINT(49101), 0), false, 0,
         "Charger"},
        {"missing string", CImageDeviceData(kv::resources::IDB_DEVICE_CHARGER, UINT(49102), 0), true, -1, ""},
    };
    // An entry is non-empty only with a known picture and a name, given directly or found among
    // the strings. If either is missing the device is -1, while a kind given alone keeps a
    // non-negative value and a negative one becomes -1.
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.IsEmpty(), c.empty) << c.name;
        EXPECT_EQ(c.entry.GetDevice(), c.device) << c.name;
        EXPECT_EQ(c.entry.GetName(), c.label) << c.name;
    }
}

} // namespace
