/*
 * Tests CTessarinApp's start through the AppTest fixture. Start runs InitInstance with the given
 * command line, and its result is false where the program ends at once. `selections` records each
 * device selection the start asks for, Ui() records message boxes and other UI events, and
 * `desktop` records the desktop files written and the tools run. The tests cover the order of file
 * and device selection, the flags the start reads (-Automation, -Embedding, -Session:N, -admin,
 * -Uninstall, -Register, -Unregister, -p, -pt), Tessarin's splash, and how the desktop
 * registration and icons are written and repaired.
 */
#include "AppFixture.h"
#include "ShellCommandIds.h"
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>

namespace {

using kvtest::AppTest;
using kvtest::Ui;
using Kind = kv::RecordingUiServices::Kind;

TEST_F(AppTest, StartShowsTheFrameAndOpensTheFileBeforeTheDeviceSelection)
{
    const std::string pack = File("first.ak1");
    kvtest::WritePackFile(pack);
    // With ShowDevSelOnStart at 0, the selection confirms the stored kind without asking, which
    // appears as confirmAtOnce below.
    WriteProfileInt("Presets", "ShowDevSelOnStart", 0);
    ASSERT_TRUE(Start({pack}));
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->GetWidget()->isVisible());
    EXPECT_EQ(AfxGetMainWnd(), frame);
    EXPECT_TRUE(frame->HasTimer(1));
    // The start registers exactly 14 document templates; this count changes whenever templates are
    // added or removed.
    ASSERT_EQ(app->m_pDocManager->GetTemplates().size(), 14u);
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    EXPECT_EQ(app->m_pDocManager->GetAllDocuments().front()->GetPathName(), pack);

    ASSERT_EQ(selections.size(), 1u);
    // openDocuments is taken when the selection is asked for, so a value of 1 shows the pack was
    // already open.
    EXPECT_EQ(selections[0].openDocuments, 1) << "the file opens first";
    EXPECT_TRUE(selections[0].confirmAtOnce) << "switched off: the stored kind is confirmed by itself";
    EXPECT_EQ(selections[0].labels, (std::vector<UINT>{1226, 1225}));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

TEST_F(AppTest, DeviceSelectionConfirmsItselfWhenMinimisedOrAutomated)
{
    struct Case { const char* what; std::vector<std::string> args; bool minimised; bool confirm; };
    const Case cases[] = {{"plain start", {}, false, false},
                          {"started minimised", {}, true, true},
                          {"automated", {"-Automation"}, false, true}};
    for (const Case& c : cases) {
        selections.clear();
        // Each case builds the app by hand instead of calling Start, so startMinimized can be set
        // before InitInstance. reset() destroys the previous instance before the next one is made.
        app.reset();
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Corvane());
        app->SetCommandLine(c.args);
        // Only a minimised start or -Automation confirms at once; a plain start, with the
        // profile's default, leaves the choice to the user.
        app->startMinimized = c.minimised;
        ASSERT_TRUE(app->InitInstance()) << c.what;
        ASSERT_EQ(selections.size(), 1u) << c.what;
        EXPECT_EQ(selections[0].confirmAtOnce, c.confirm) << c.what;
    }
    // Embedded starts show no device selection at all.
    selections.clear();
    ASSERT_TRUE(Start({"-Embedding"}));
    EXPECT_TRUE(selections.empty());
}

TEST_F(AppTest, TessarinStartsWithItsOwnRootAndNoDeviceSelection)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    ResetProfile("Ondel7", "Tessarin");
    // -Session:N appends N to the registry root: "Ondel" with 7 gives "Ondel7", as "Korvath" with
    // 12 gives "Korvath12" in the admin test.
    ASSERT_TRUE(Start({"-Session:7"}, kv::ProgramVariant::Tessarin()));
    EXPECT_EQ(app->m_pszRegistryKey, "Ondel7");
    EXPECT_EQ(kv::Profile::Current().ProfileName(), "Tessarin");
    EXPECT_TRUE(selections.empty());
    // The app is destroyed first, then the session's own root is deleted, so no session profile is
    // left for later tests.
    app.reset();
    kv::Profile::DeleteRoot("Ondel7");
}

TEST_F(AppTest, TessarinSplashClosesAtTheFirstPress)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    ResetProfile("Ondel", "Tessarin");
    QPointer<QWidget> made;
    // The factory hands the test the splash widget. `made` is a QPointer, so it turns null once
    // that widget is deleted, which shows the splash was really destroyed.
    CTessarinApp::SetSplashFactory([&](CMainFrame& frame) {
        made = new QWidget(frame.GetWidget(), Qt::SplashScreen);
        return made.data();
    });
    struct Case { const char* what; std::vector<std::string> args; bool minimised; bool splash; };
    const Case cases[] = {{"plain start", {}, false, true},
                          {"minimised", {}, true, false},
                          {"automated", {"-Automation"}, false, false}};
    for (const Case& c : cases) {
        // Reset for each case, so a widget from an earlier case cannot pass this case's check.
        made = nullptr;
        app.reset();
        app = std::make_unique<CTessarinApp>(kv::ProgramVariant::Tessarin());
        app->SetCommandLine(c.args);
        app->startMinimized = c.minimised;
        ASSERT_TRUE(app->InitInstance()) << c.what;
        EXPECT_EQ(app->IsSplashShown(), c.splash) << c.what;
        // The start time is recorded in every case, whether or not a splash is shown.
        EXPECT_TRUE(app->GetStartTime().isValid()) << c.what;
    }
    // A start with the picture: a key press closes it.
    app.reset();
    ASSERT_TRUE(Start({}, kv::ProgramVariant::Tessarin()));
    ASSERT_TRUE(app->IsSplashShown());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent delivers the press at once, but the splash may close only on a later message,
    // hence the wait.
    QApplication::sendEvent(app->GetMainFrame()->GetWidget(), &press);
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsSplashShown(); }, 5000));
    EXPECT_TRUE(made.isNull());
    app.reset();
    // Clears the factory because it captures `made` by reference, a local that ends with this
    // test.
    CTessarinApp::SetSplashFactory(nullptr);
}

TEST_F(AppTest, TessarinSplashClosesAtTheFirstTickOfItsHalfSecondTimer)
{
    kv::ScopedProgramVariant tessarin(kv::ProgramVariant::Tessarin());
    ResetProfile("Ondel", "Tessarin");
    QPointer<QWidget> made;
    CTessarinApp::SetSplashFactory([&](CMainFrame& frame) {
        made = new QWidget(frame.GetWidget(), Qt::SplashScreen);
        return made.data();
    });
    QElapsedTimer shown;
    ASSERT_TRUE(Start({}, kv::ProgramVariant::Tessarin()));
    // Started only after Start returns, so the measured time is never longer than the splash has
    // really been up, and the lower bound below stays sound.
    shown.start();
    ASSERT_TRUE(app->IsSplashShown());
    // Nobody presses a key: the timer's first tick, half a second on, ends
    // the picture (the start runs no messages, so the tick cannot have come
    // before; nothing else ends it, so the wait may be long).
    EXPECT_TRUE(kv::ProcessMessagesUntil([&] { return !app->IsSplashShown(); }, 60000));
    // A 50 ms margin under the 500 ms tick.
    EXPECT_GE(shown.elapsed(), 450) << "not before the tick";
    EXPECT_TRUE(made.isNull());
    app.reset();
    CTessarinApp::SetSplashFactory(nullptr);
}

TEST_F(AppTest, AdminFlagSwitchesAdminModeOn)
{
    ASSERT_TRUE(Start({"-Session:12", "-admin"}));
    EXPECT_EQ(AdminMode, 1);
    EXPECT_EQ(app->m_pszRegistryKey, "Korvath12");
    app.reset();
    kv::Profile::DeleteRoot("Korvath12");
}

TEST_F(AppTest, UninstallRemovesTheProfileAndEnds)
{
    // Writing a value makes the profile file exist, so its removal can be checked.
    WriteProfileInt("Presets", "Timer", 20);
    const std::string profile = kv::Profile::Current().FilePath();
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(profile)));
    EXPECT_FALSE(Start({"-Uninstall"}));
    EXPECT_EQ(app->GetExitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(profile)));
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    // Uninstall shows nothing and creates no frame: the recorder holds no events at all.
    EXPECT_EQ(Ui().Events().size(), 0u) << "nothing is shown";
    // A missing home folder shows the desktop data was not written.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(desktop->home))) << "the registration is not touched";
}

TEST_F(AppTest, RegisterWritesTheRegistrationAndUnregisterRemovesIt)
{
    EXPECT_FALSE(Start({"-Register"}));
    EXPECT_EQ(app->GetExitCode(), 0);
    ASSERT_NE(app->GetMainFrame(), nullptr);
    // Register builds the frame but keeps it hidden, then ends with exit code 0.
    EXPECT_FALSE(app->GetMainFrame()->GetWidget()->isVisible()) << "registering shows nothing";
    const QString entry = QString::fromStdString(desktop->home + "/applications/corvane.desktop");
    EXPECT_TRUE(QFileInfo::exists(entry));
    app.reset();

    const std::string profile = kv::Profile::Current().FilePath();
    // The profile path is read before Unregister, which deletes the profile file along with the
    // desktop entry and the MIME package.
    EXPECT_FALSE(Start({"-Unregister"}));
    EXPECT_EQ(app->GetExitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(desktop->home + "/mime/packages/corvane.xml")));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(profile)));
    auto boxes = Ui().EventsOf(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "System registry entries have been removed and the INI file (if any) was deleted.");

    // Embedded: the same without the message.
    Ui().Clear();
    // -Embedding does the same work but shows no message box.
    EXPECT_FALSE(Start({"-Unregister", "-Embedding"}));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

TEST_F(AppTest, RegistrationIsWrittenOnceAndRepairedWhenChanged)
{
    ASSERT_TRUE(Start({}));
    const QString entry = QString::fromStdString(desktop->home + "/applications/corvane.desktop");
    const QString package = QString::fromStdString(desktop->home + "/mime/packages/corvane.xml");
    ASSERT_TRUE(QFileInfo::exists(entry));
    ASSERT_TRUE(QFileInfo::exists(package));
    // Comparing vectors also checks the order: the MIME database is updated before the desktop
    // database.
    EXPECT_EQ(desktop->tools, (std::vector<std::string>{"update-mime-database", "update-desktop-database"}));
    QFile e(entry);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QByteArray text = e.readAll();
    e.close();
    EXPECT_TRUE(text.contains(" -dde %f\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("MimeType=application/x-korvath-pack;application/x-korvath-cell;"
                              "application/x-korvath-online-data;application/x-korvath-firmware;"
                              "application/x-korvath-parameters;\n"))
        << text.toStdString();
    const QDateTime entryTime = QFileInfo(entry).lastModified();
    const QDateTime packageTime = QFileInfo(package).lastModified();

    // The second start writes nothing.
    desktop->tools.clear();
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(desktop->tools.empty());
    EXPECT_EQ(QFileInfo(entry).lastModified(), entryTime);
    EXPECT_EQ(QFileInfo(package).lastModified(), packageTime);

    // A desktop entry changed by someone else is written anew.
    ASSERT_TRUE(e.open(QIODevice::WriteOnly | QIODevice::Truncate));
    e.write("[Desktop Entry]\nExec=/somewhere/else %f\n");
    e.close();
    ASSERT_TRUE(Start({}));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), text);
    EXPECT_EQ(desktop->tools, (std::vector<std::string>{"update-desktop-database"}));
}

TEST_F(AppTest, DeletedOrChangedIconsAreRepairedAtTheNextStart)
{
    ASSERT_TRUE(Start({}));
    const QString programIcon = QString::fromStdString(desktop->home + "/icons/hicolor/48x48/apps/corvane.png");
    const QString packIcon =
        QString::fromStdString(desktop->home + "/icons/hicolor/48x48/mimetypes/application-x-korvath-pack.png");
    auto bytes = [](const QString& path) {
        QFile f(path);
        // An icon that cannot be opened reads as empty bytes, so a missing icon compares unequal.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray programBytes = bytes(programIcon), packBytes = bytes(packIcon);
    ASSERT_FALSE(programBytes.isEmpty());
    ASSERT_FALSE(packBytes.isEmpty());

    // One icon is deleted and the other is replaced by a black image of the same size, so both the
    // missing case and the changed case are repaired by the same start.
    ASSERT_TRUE(QFile::remove(programIcon));
    {
        QImage other(48, 48, QImage::Format_ARGB32);
        other.fill(Qt::black);
        ASSERT_TRUE(other.save(packIcon, "png"));
    }
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(bytes(programIcon), programBytes);
    EXPECT_EQ(bytes(packIcon), packBytes);
}

TEST_F(AppTest, ForeignClaimantKeepsItsExtension)
{
    // `claims` maps a glob to the type another registration gives it. *.ak1 belongs to a foreign
    // type and is dropped from the package; *.lad carries the program's own type and stays.
    desktop->claims["*.ak1"] = "application/x-other-program";
    // The same type, registered by the maker's other programs, is no foreigner.
    desktop->claims["*.lad"] = "application/x-korvath-online-data";
    ASSERT_TRUE(Start({}));
    QFile package(QString::fromStdString(desktop->home + "/mime/packages/corvane.xml"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    const QByteArray text = package.readAll();
    EXPECT_FALSE(text.contains("<glob pattern=\"*.ak1\"/>"));
    // The pack type is still declared, reached through its other globs such as *.ak2.
    EXPECT_TRUE(text.contains("<mime-type type=\"application/x-korvath-pack\">"));
    EXPECT_TRUE(text.contains("<glob pattern=\"*.ak2\"/>"));
    EXPECT_TRUE(text.contains("<glob pattern=\"*.lad\"/>"));
}

TEST_F(AppTest, UnwritableDataFolderDoesNotStopTheProgram)
{
    // A regular file created at the home path cannot serve as a folder, so desktop data cannot be
    // written there.
    QFile blocker(QString::fromStdString(desktop->home));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(Start({}));
    EXPECT_TRUE(app->GetMainFrame()->GetWidget()->isVisible());
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 0);
}

TEST_F(AppTest, NamedFileThatCannotOpenIsReportedAndTheProgramGoesOn)
{
    // The failed open raises exactly one box, and the start still shows the frame and the device
    // selection.
    ASSERT_TRUE(Start({File("missing.ak1")}));
    EXPECT_EQ(Ui().CountOf(Kind::MessageBox), 1);
    EXPECT_TRUE(app->GetMainFrame()->GetWidget()->isVisible());
    EXPECT_EQ(selections.size(), 1u);
}

TEST_F(AppTest, PrintFlagOpensTheFilePrintsItAndEnds)
{
    const std::string pack = File("print.ak1");
    kvtest::WritePackFile(pack);
    // Both forms print and end: -p with the file, and -pt with the file plus three more arguments.
    // Each opens the document, keeps the frame hidden, asks for no device selection and exits with
    // 0.
    for (std::vector<std::string> args : {std::vector<std::string>{"-p", pack},
                                          std::vector<std::string>{"-pt", pack, "Office", "drv", "port"}}) {
        EXPECT_FALSE(Start(args));
        EXPECT_EQ(app->GetExitCode(), 0);
        EXPECT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
        EXPECT_FALSE(app->GetMainFrame()->GetWidget()->isVisible());
        EXPECT_TRUE(selections.empty());
    }
}

TEST_F(AppTest, DroppedFilesOpenThroughTheApplication)
{
    const std::string pack = File("dropped.ak2");
    kvtest::WritePackFile(pack);
    ASSERT_TRUE(Start({}));
    // Dropped files open through the application, so the recent file list gains the path as well
    // as the document manager.
    app->GetMainFrame()->OnDropFiles({pack});
    ASSERT_EQ(app->m_pDocManager->GetOpenDocumentCount(), 1);
    EXPECT_EQ(app->m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ((*app->m_pRecentFileList)[0], pack);
}

} // namespace
