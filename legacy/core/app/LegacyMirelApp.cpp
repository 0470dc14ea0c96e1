/*
 * The application object builds the main frame in the place stored in the ini, reads the command
 * line in two passes, runs the Qt event loop and drives the device link from a timer tick and an
 * idle timer. Process-wide pointers at the top (the application, the installed windows library,
 * the help viewer) are set through setters and read through accessors. Run calls InitApplication
 * (parse, pass 1), then InitInstance (frame, pass 2, Start), then exec. An exception caught in a
 * tick or an idle step ends the loop; it is thrown again after exec returns and lands in OwlMain's
 * handler. The recent files live in the ini's "MRU" section.
 */
#include "LegacyMirelApp.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyMessages.h"
#include "LegacyMirelFrame.h"
#include "LegacySerDocManager.h"
#include "LegacyWindowPlace.h"
#include "ScreenKeeper.h"
#include "LegacyWindowsHooks.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace legacy {

namespace {

// Set by the constructor; the destructor clears it only while it still points at that object.
TMirelApp* theMirelApp = nullptr;
TLegacyWindows noWindows;
// Never null: SetLegacyWindows with null goes back to the default instance, so LegacyWindows() can
// always be dereferenced.
TLegacyWindows* installedWindows = &noWindows;
IHelpViewer* helpViewer = nullptr;

const char kTessarin[] = "Tessarin";

// Folds ASCII letters only; every other byte must match exactly.
bool SameNoCase(char a, char b)
{
    if (a >= 'A' && a <= 'Z')
        a = char(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z')
        b = char(b - 'A' + 'a');
    return a == b;
}

// The tick's state is restored however the tick ends.
struct TickScope {
    // Sets the flag on entry; the destructor clears it on an early return or an exception alike,
    // so a tick that ends badly never blocks the later ticks through m_inTick.
    explicit TickScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TickScope() { m_flag = false; }
    bool& m_flag;
};

} // namespace

TLegacyWindows& LegacyWindows()
{
    return *installedWindows;
}

void SetLegacyWindows(TLegacyWindows* windows)
{
    installedWindows = windows ? windows : &noWindows;
}

IHelpViewer* HelpViewer()
{
    return helpViewer;
}

void SetHelpViewer(IHelpViewer* viewer)
{
    helpViewer = viewer;
}

TMirelApp* MirelApp()
{
    return theMirelApp;
}

// ---- recent files ---------------------------------------------------------------------

TRecentFiles::TRecentFiles(int count) : m_size(count < 0 ? 0 : count > 16 ? 16 : count)
{
    // The size is already clamped to 0..16 (20 becomes 16, -3 becomes 0), so Read looks at the
    // keys File1 to File<size>.
    Read();
}

void TRecentFiles::Add(const std::string& path)
{
    // Nothing is kept when the list has no room, for an empty path, or for a value the ini cannot
    // store.
    if (m_size == 0 || path.empty() || !kv::IniFile::IsWritableValue(path))
        return;
    // Erasing any earlier copy and then inserting at the front moves a reopened file to the top
    // without a duplicate, and the tail past the size is dropped: size 4, list A B C D, Add C
    // gives C A B D.
    std::erase(m_files, path);
    m_files.insert(m_files.begin(), path);
    if (int(m_files.size()) > m_size)
        m_files.resize(std::size_t(m_size));
    Write();
}

void TRecentFiles::Remove(int index)
{
    if (index < 0 || index >= int(m_files.size()))
        return;
    // Later entries move up one; Write then numbers them again and deletes the key left over at
    // the end.
    m_files.erase(m_files.begin() + index);
    Write();
}

void TRecentFiles::Read()
{
    m_files.clear();
    for (int i = 1; i <= m_size; ++i) {
        // Empty values are skipped, so gaps close up: File1=A, File2 empty, File3=B reads as A B.
        std::string f = Ini().GetString("MRU", FormatString("File%d", i), std::string(), std::string::npos);
        if (!f.empty())
            m_files.push_back(f);
    }
}

void TRecentFiles::Write() const
{
    // All keys are written in one batch; slots past the list's end are deleted only where they
    // exist.
    kv::IniFile::Batch batch(Ini());
    for (int i = 1; i <= m_size; ++i) {
        const std::string key = FormatString("File%d", i);
        if (i <= int(m_files.size()))
            Ini().WriteString("MRU", key, m_files[std::size_t(i - 1)]);
        else if (Ini().HasKey("MRU", key))
            Ini().DeleteKey("MRU", key);
    }
}

// ---- command line ---------------------------------------------------------------------

bool CommandLine::Matches(const std::string& option, const char* word)
{
    // An option matches when it is a non-empty, case-insensitive prefix of the word: "UNIN"
    // matches Uninstall, while "uninstallx" fails on its length.
    const std::size_t n = std::strlen(word);
    if (option.empty() || option.size() > n)
        return false;
    for (std::size_t i = 0; i < option.size(); ++i)
        if (!SameNoCase(option[i], word[i]))
            return false;
    return true;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& arguments)
{
    CommandLine c;
    for (const std::string& a : arguments) {
        if (a.empty())
            continue;
        // Any non-empty argument, option or file, makes the start not plain, and that turns the
        // splash off (ProcessCommandLine, pass 1).
        c.hasOptionOrFile = true;
        if (a[0] == '-') {
            const std::string option = a.substr(1);
            // Only the first recognised option counts; an unrecognised one leaves None for the
            // next argument to fill.
            if (c.option == None) {
                // Uninstall is tried first, so a prefix both words share, such as -u or -un, means
                // Uninstall.
                if (Matches(option, "Uninstall"))
                    c.option = Uninstall;
                else if (Matches(option, "unregister"))
                    c.option = Unregister;
            }
        } else if (c.file.empty()) {
            // The first argument without a dash is the file to open; any further ones are ignored.
            c.file = a;
        }
    }
    return c;
}

// ---- application ----------------------------------------------------------------------

TMirelApp::TMirelApp() : CWinApp(kTessarin)
{
    // The working members start from the stored presets; WritePresetsNow merges them back.
    theMirelApp = this;
    ReadPresets(m_presets);
    for (int i = 0; i < 3; ++i)
        m_autoWindowGraph[i] = m_presets.autoWindowGraph[i];
    m_autoSave = m_presets.autoSave;
    m_recentFiles = std::make_unique<TRecentFiles>(m_presets.mruCount);

    OnCommandId(CM_CONNECT, [this] { CmConnect(); });
    // Connect and Disconnect are enabled as opposites, following whether the port is open.
    OnUpdateCommandId(CM_CONNECT, [this](CCmdUI* ui) { ui->Enable(!IsPortOpen()); });
    OnCommandId(CM_DISCONNECT, [this] { CmDisconnect(); });
    OnUpdateCommandId(CM_DISCONNECT, [this](CCmdUI* ui) { ui->Enable(IsPortOpen()); });
    OnCommandId(CM_HELP, [this] { HandleHelpKey(Qt::Key_F1, false); });
    OnUpdateCommandId(CM_HELP, [](CCmdUI* ui) { ui->Enable(HelpViewer() != nullptr); });
    OnCommandId(CM_WHATS_THIS, [this] { EnterHelpMode(); });
    // The recent-file choice: the ini's list, not the profile's.
    OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16,
                   [this](UINT id) { OpenRecent(int(id) - int(ID_FILE_MRU_FILE1)); });
    OnUpdateCommandId(CM_WHATS_THIS, [](CCmdUI* ui) { ui->Enable(HelpViewer() != nullptr); });

    // The installed windows library adds the templates; when it reports failure, the default pack
    // template is registered instead.
    if (!LegacyWindows().AddDocTemplates(*this))
        AddDefaultTemplate();
}

TMirelApp::~TMirelApp()
{
    // The idle timer goes first, so no idle step runs while the rest is torn down; the presets are
    // written before the recording and the replay are released.
    m_idleTimer.reset();
    Stop();
    if (m_helpMode)
        LeaveHelpMode();
    WritePresetsNow();
    m_recording.reset();
    RecordingFileName.clear();
    ReplayFileName.clear();
    m_replay.reset();
    // Documents go while their frames still stand.
    CloseAllDocuments(TRUE);
    // The frame is deleted only after the documents are closed, and both main-window pointers are
    // cleared with it.
    delete m_frame;
    m_frame = nullptr;
    m_pMainWnd = nullptr;
    if (theMirelApp == this)
        theMirelApp = nullptr;
}

void TMirelApp::AddDefaultTemplate()
{
    // Without the windows library a pack document has no view.
    auto* tmpl = new CMultiDocTemplate(0, MakeFactoryAs<TDrawDocument, CDocument>(), FrameFactory(), ViewFactory());
    tmpl->SetDocString("\nPack File\nPack\nPack File (*.ak?)\n.ak1;.ak2;.ak3\nTessarin.Document.1\nPack File");
    AddDocTemplate(tmpl);
}

CDocManager* TMirelApp::CreateDocManager()
{
    return new TSerDocManager;
}

bool TMirelApp::WritePresetsNow()
{
    // Works on a copy, so m_presets keeps the values read at start; the graph flags and auto-save
    // come from the working members.
    AppPresets p = m_presets;
    for (int i = 0; i < 3; ++i)
        p.autoWindowGraph[i] = m_autoWindowGraph[i];
    p.autoSave = m_autoSave;
    return WritePresets(p);
}

// ---- start-up -------------------------------------------------------------------------

int TMirelApp::Run(const std::vector<std::string>& arguments)
{
    // The order matters: pass 1 of the command line sets m_plainStart, which InitInstance reads
    // when it decides on the splash.
    InitApplication(arguments);
    InitInstance();
    if (m_quitRequested)
        return 0;
    bool ok = false;
    // When KV_QUIT_AFTER_MS holds a number of 0 or more, the frame is closed after that many
    // milliseconds; with no frame, or a frame that refuses to close, the loop ends directly with
    // status 0.
    const int quitAfter = qEnvironmentVariableIntValue("KV_QUIT_AFTER_MS", &ok);
    if (ok && quitAfter >= 0) {
        // The start-up smoke test: end as the close box would.
        QTimer::singleShot(quitAfter, m_frame ? m_frame->GetWidget() : nullptr, [this] {
            if (!m_frame || !m_frame->Close())
                EndRun(0);
        });
    }
    // m_running lets EndRun call exit only while exec is running.
    m_running = true;
    const int status = QApplication::exec();
    m_running = false;
    // EscapedException ended the loop with status 1; its message is thrown here as a runtime_error
    // and reaches OwlMain's handler.
    if (m_escaped)
        throw std::runtime_error(m_escapedWhat);
    return status;
}

void TMirelApp::EndRun(int status)
{
    if (m_running)
        QCoreApplication::exit(status);
}

void TMirelApp::EscapedException(const char* what)
{
    m_escaped = true;
    m_escapedWhat = what ? what : "";
    EndRun(1);
}

bool TMirelApp::InitApplication(const std::vector<std::string>& arguments)
{
    m_arguments = arguments;
    m_commandLine = CommandLine::Parse(arguments);
    ProcessCommandLine(1);
    return true;
}

BOOL TMirelApp::InitInstance()
{
    // The program starts in English whatever the machine's locale; its
    // boxes' buttons and the window library's dialogs speak that language
    // until a language command switches them along with the program's texts.
    UseProgramLanguage();
    InitMainWindow();
    ProcessCommandLine(2);
    if (m_quitRequested)
        return TRUE;
    // The splash is used only for a plain start (no arguments) with the preset on; the window then
    // stays hidden until the first tick calls ShowMainWindow.
    const bool splashStart = m_presets.splash && m_plainStart;
    if (!splashStart)
        ShowMainWindow();
    Start(m_frame, splashStart ? 1000 : 20);
    return TRUE;
}

void TMirelApp::ProcessCommandLine(int pass)
{
    // Pass 1 only notes whether any argument was given; pass 2 acts on the option and the file.
    if (pass == 1) {
        if (m_commandLine.hasOptionOrFile)
            m_plainStart = false;
        return;
    }
    switch (m_commandLine.option) {
    // Uninstall unregisters the types and quits before the window is shown; unregister only
    // unregisters, and the program runs on; with no option the types are registered on every
    // start.
    case CommandLine::Uninstall:
        UnregisterFileTypes();
        m_quitRequested = true;
        return;
    case CommandLine::Unregister:
        UnregisterFileTypes();
        break;
    case CommandLine::None:
        RegisterFileTypes();
        break;
    }
    // The file opens after the types are handled, in both cases that do not quit.
    if (!m_commandLine.file.empty())
        OpenFile(m_commandLine.file);
}

void TMirelApp::InitMainWindow()
{
    // A second call keeps the existing frame and shows no splash.
    if (m_frame)
        return;
    if (m_presets.splash && m_plainStart)
        LegacyWindows().ShowSplash(*this);
    CreateFrame();
    LegacyWindows().FrameCreated(*this);
}

void TMirelApp::CreateFrame()
{
    m_frame = new TMirelFrame(*this);
    m_pMainWnd = m_frame;
    CWnd::SetMainWnd(m_frame);
    int32_t x = 5, y = 5, w = 640, h = 480;
    // When the stored value does not give all four numbers, all four go back to 5 5 640 480, not
    // only the missing ones.
    if (ScanFields(Ini().GetString(kTessarin, "App", "5 5 640 480"), "%d %d %d %d", x, y, w, h) != 4) {
        x = y = 5;
        w = 640;
        h = 480;
    }
    QWidget* window = m_frame->GetWidget();
    if (!window)
        return;
    // The stored place is the frame's rectangle, as the user sees the window;
    // one from a larger screen or a damaged file comes back on this screen.
    PlaceWindowByFrame(window, StoredFrameOnScreen(x, y, std::max(w, 100), std::max(h, 80)));
    // A place the user chooses drops the kept frame; on a displacement, the frame rectangle passed
    // by the first one is kept until the user places the window again, and CanClose stores it.
    kv::PlaceEvents* events = kv::PlaceEvents::Of(window);
    QObject::connect(events, &kv::PlaceEvents::UserPlaced, window, [this] { m_keptFrame.reset(); });
    QObject::connect(events, &kv::PlaceEvents::Displaced, window, [this](const QRect&, const QRect& frame) {
        if (!m_keptFrame)
            m_keptFrame = frame;
    });
}

void TMirelApp::ShowMainWindow()
{
    QWidget* window = m_frame ? m_frame->GetWidget() : nullptr;
    // Does nothing once the window is visible, so the first tick's call after a start without
    // splash changes nothing.
    if (!window || window->isVisible())
        return;
    // Zoomed defaults to 0; any non-zero number maximises the window.
    int32_t zoomed = 0;
    ScanFields(Ini().GetString(kTessarin, "Zoomed", "0"), "%d", zoomed);
    if (zoomed)
        window->showMaximized();
    else
        window->show();
}

// ---- file types -----------------------------------------------------------------------

std::vector<FileTypeEntry> TMirelApp::FileTypeTable() const
{
    // Without an application object a fixed program name stands in the command.
    const std::string program = QCoreApplication::instance()
                                    ? QCoreApplication::applicationFilePath().toStdString()
                                    : std::string("tessarinfull");
    // The program path is quoted: a folder with blanks must not split the command.
    const std::string command = "\"" + program + "\" %1";
    std::vector<FileTypeEntry> table;
    // The three pack extensions share one type name; the online-data extension has a type of its
    // own.
    for (const char* ext : {".ak1", ".ak2", ".ak3"})
        table.push_back({ext, "Tessarin.Document.1", Tr("Pack File", "Akku Datei"), 1, "Open with &Tessarin", command});
    table.push_back({".lad", "Tessarin.Document.2", Tr("Online Data", "Online Daten"), 3, "Open with &Tessarin", command});
    return table;
}

namespace {

kv::DesktopDatabase* desktopDatabase = nullptr;

kv::DesktopDatabase& Desktop()
{
    // A database given to SetDesktopDatabase replaces the default one; null brings the default
    // back.
    return desktopDatabase ? *desktopDatabase : kv::DefaultDesktopDatabase();
}

// The program's icon: a sheet with "TF" on a band.
QImage ProgramIcon(const QString& text, const QColor& band)
{
    // A transparent 48 by 48 image: a white sheet with a grey edge, and the text in white, centred
    // on a coloured band across its lower part.
    QImage image(48, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(8, 2, 32, 44));
    p.fillRect(QRectF(8.75, 26, 30.5, 14), band);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(8, 26, 32, 14), Qt::AlignCenter, text);
    return image;
}

} // namespace

void TMirelApp::SetDesktopDatabase(kv::DesktopDatabase* database)
{
    desktopDatabase = database;
}

kv::DesktopRegistration TMirelApp::DesktopTypes() const
{
    const std::string program = QCoreApplication::instance()
                                    ? QCoreApplication::applicationFilePath().toStdString()
                                    : std::string("tessarinfull");
    kv::DesktopRegistration r;
    r.id = "tessarinfull";
    // Tessarin's entry offers the same types: an "Open With" list must tell
    // the two apart, whatever the windows call themselves.
    r.name = "TessarinFull";
    r.comment = "Charge data of the Korvath chargers";
    // The quoted path followed by %f, the desktop entry's field for a single file.
    r.exec = kv::QuoteExecArgument(program) + " %f";
    r.programIcon = ProgramIcon(QStringLiteral("TF"), QColor(20, 90, 170));
    // The formats of the table's extensions, each once, as the maker's other
    // programs name and describe them.
    for (const FileTypeEntry& e : FileTypeTable()) {
        // Extensions without a maker format are skipped; formats are compared by MIME type, so a
        // type reached from several extensions is listed once.
        const kv::DesktopFileType* format = kv::MakerFileTypeOfExtension(e.extension);
        if (!format)
            continue;
        const bool listed = std::any_of(r.types.begin(), r.types.end(),
                                        [format](const kv::DesktopFileType& t) { return t.mimeType == format->mimeType; });
        if (!listed)
            r.types.push_back(*format);
    }
    return r;
}

// The file types go to the user's desktop, as the types of the maker's
// formats that Corvane and Tessarin register alike; a glob that another
// program's type claims stays with it.
void TMirelApp::RegisterFileTypes()
{
    ++m_registrationCalls;
    m_lastRegistration = kv::RegisterDesktopTypes(DesktopTypes(), Desktop());
}

// Removes only the files that this registration wrote.
void TMirelApp::UnregisterFileTypes()
{
    ++m_unregistrationCalls;
    m_lastRegistration = kv::UnregisterDesktopTypes(DesktopTypes(), Desktop());
}

// ---- timer, idle, close ---------------------------------------------------------------

void TMirelApp::EvTimer()
{
    // A tick never runs inside another one (a message box's loop would do that).
    if (m_inTick)
        return;
    // Made before the TickScope, so it is destroyed after it: plain message boxes raised in the
    // tick wait, and they are shown from the event loop once the tick is over.
    DeferMessages defer;
    TickScope scope(m_inTick);
    try {
        // Timer messages already queued for the frame are dropped, so this tick stands for them.
        if (m_frame)
            m_frame->DiscardQueuedMessages(WM_TIMER);
        // On the first tick only: show the window (a splash start left it hidden), restart, create
        // the info windows, bring the frame forward and try to connect.
        if (!m_firstTickDone) {
            m_firstTickDone = true;
            ShowMainWindow();
            Restart();
            LegacyWindows().CreateInfoWindows(*this);
            if (m_frame && m_frame->GetWidget())
                m_frame->GetWidget()->activateWindow();
            CmConnect();
        }
        // One beep per tick: the empty beeps are used up first, and the full ones only once none
        // is left; 2 empty and 1 full beep take three ticks.
        if (m_emptyBeeps != 0) {
            Beep(MB_ICONASTERISK);
            --m_emptyBeeps;
        }
        if (m_fullBeeps != 0 && m_emptyBeeps == 0) {
            Beep(MB_ICONASTERISK);
            --m_fullBeeps;
        }
        // Whether the recording's file is still there, also while nothing arrives.
        WatchRecordingFile(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count());
        // Without an open port the tick ends here; the lamps change and the device is polled only
        // while connected.
        if (!IsPortOpen())
            return;
        ToggleBlinkLamp();
        SetPollLamp(1);
        // The poll lamp is lit only around the poll; during a replay nothing is polled and the
        // lamp only flashes on and off.
        if (!m_replay) {
            Poll();
            ++m_polls;
        }
        SetPollLamp(0);
    } catch (const std::exception& e) {
        // A std::exception ends the run through EscapedException; other exception types are not
        // caught here.
        EscapedException(e.what());
    }
}

void TMirelApp::SetPollLamp(int image)
{
    m_pollLamp = image;
    if (m_frame)
        m_frame->SetLamp(12200, image);
}

void TMirelApp::ToggleBlinkLamp()
{
    m_blinkLamp = m_blinkLamp ? 0 : 1;
    if (m_frame)
        m_frame->SetLamp(12201, m_blinkLamp);
}

void TMirelApp::StartIdleWork()
{
    // Made once, with interval 0, so it fires whenever the loop has no other events waiting; it
    // stops itself when a step reports no more work and is started again on request.
    if (!m_idleTimer) {
        m_idleTimer = std::make_unique<QTimer>();
        m_idleTimer->setInterval(0);
        QObject::connect(m_idleTimer.get(), &QTimer::timeout, [this] {
            // Plain message boxes from an idle step wait for the event loop as well, as in the
            // tick.
            DeferMessages defer;
            bool more = false;
            try {
                more = IdleAction(++m_idleCount);
            } catch (const std::exception& e) {
                EscapedException(e.what());
            }
            if (!more && m_idleTimer)
                m_idleTimer->stop();
        });
    }
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

bool TMirelApp::IdleAction(long)
{
    // At most 50 replayed lines per step, so other events get their turn between batches; the
    // batch ends early when ReplayLine reports failure.
    if (m_replay)
        for (int i = 0; i < 50; ++i)
            if (!ReplayLine())
                break;
    if (m_pendingTerminalSwitch) {
        m_pendingTerminalSwitch = false;
        LegacyWindows().SwitchTerminalMode(*this);
    }
    // Work remains while a replay is open, or when the terminal switch asked for another switch,
    // since the flag was cleared before the switch ran.
    return m_replay != nullptr || m_pendingTerminalSwitch;
}

void TMirelApp::RequestTerminalSwitch()
{
    // The switch happens in the next idle step, not inside the caller.
    m_pendingTerminalSwitch = true;
    StartIdleWork();
}

bool TMirelApp::CanClose()
{
    // PackDocuments may hold null slots; any non-null one counts as a pack online.
    bool packOnline = false;
    for (TDrawDocument* d : PackDocuments)
        packOnline = packOnline || d != nullptr;
    // The question is asked only while the port is open and a pack or a recording could still take
    // data; any answer but Yes keeps the program open.
    if (IsPortOpen() && (packOnline || m_recording)) {
        // A yes/no box is never deferred, so the answer is real even inside a tick.
        const int answer = legacy::MessageBox(
            Tr("You are currently connected.\nAre you sure you want to diconnected now?",
               "Es besteht noch eine Verbindung.\nBestehende Verbindung beenden?"),
            kTessarin, MB_YESNO | MB_ICONEXCLAMATION);
        if (answer != IDYES)
            return false;
        // The user chose to disconnect: so it is, before the packs are asked
        // to be saved. A charger that goes on sending would otherwise add to
        // the pack under the question, and open new packs behind it.
        CmDisconnect();
    }
    // A refused save keeps the program open, with the port already closed if the user agreed
    // above.
    if (!SaveAllModified())
        return false;
    Stop();
    kv::IniFile::Batch batch(Ini());
    TLegacyWindows& w = LegacyWindows();
    Ini().WriteString(kTessarin, "CellInfoShow", w.IsCellDialogVisible() ? "1" : "0");
    Ini().WriteString(kTessarin, "cursrinfshow", w.IsCursorInfoVisible() ? "1" : "0");
    Ini().WriteString(kTessarin, "onlnclnwshow", w.IsOnlineWindowVisible() ? "1" : "0");
    // A minimised frame stores nothing; a maximised one stores only Zoomed, so the normal place
    // written earlier stays in the ini.
    if (m_frame && !m_frame->IsMinimised()) {
        const bool maximised = m_frame->IsMaximised();
        Ini().WriteString(kTessarin, "Zoomed", maximised ? "1" : "0");
        QWidget* window = m_frame->GetWidget();
        if (!maximised && window) {
            // Brought back from a monitor that went away, the window keeps the
            // place the user gave it there; one off every screen has none to
            // store.
            std::optional<QRect> g = m_keptFrame;
            // With no kept place, the current frame is stored only while it is on a screen.
            if (!g && kv::PlaceEvents::Of(window)->OnScreen())
                g = window->frameGeometry();
            if (g)
                Ini().WriteString(kTessarin, "App",
                                  FormatString("%d %d %d %d", g->x(), g->y(), g->width(), g->height()));
        }
    }
    // The help viewer is told to quit only when help was shown during this run.
    if (m_helpUsed && HelpViewer())
        HelpViewer()->Quit(HelpFilePath());
    return true;
}

// ---- connection -----------------------------------------------------------------------

bool TMirelApp::CmConnect()
{
    // A port that fails to open leaves the connection text as it was and returns false.
    if (!m_port->Open(true))
        return false;
    ConnectionStarted();
    SetGadgetText(GadgetConnection, m_port->GetDescription());
    return true;
}

void TMirelApp::CmDisconnect()
{
    ClearConnectionMark();
    // ConnectionEnded runs only for a port that was open; the port is closed and the text set in
    // every case.
    if (m_port->IsOpen())
        ConnectionEnded();
    m_port->Close(true);
    SetGadgetText(GadgetConnection,
                  FormatString("Close:%s:%s", m_port->GetPortName().c_str(), m_port->GetSettings().c_str()));
}

void TMirelApp::PortLost()
{
    SetGadgetText(GadgetConnection, "Disconnected");
}

// ---- frame ----------------------------------------------------------------------------

void TMirelApp::SetCaption(const std::string& caption)
{
    // Without a frame the setters do nothing and the getters return empty text.
    if (m_frame)
        m_frame->SetCaption(caption);
}

std::string TMirelApp::GetCaption() const
{
    return m_frame ? m_frame->GetCaption() : std::string();
}

void TMirelApp::SetGadgetText(int gadget, const std::string& text)
{
    if (m_frame)
        m_frame->SetGadgetText(gadget, text);
}

std::string TMirelApp::GetGadgetText(int gadget) const
{
    return m_frame ? m_frame->GetGadgetText(gadget) : std::string();
}

// ---- help -----------------------------------------------------------------------------

std::string TMirelApp::HelpFilePath() const
{
    const std::string folder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath().toStdString() : std::string(".");
    // The help file lies beside the program, with one file name for each language.
    return folder + "/" + (LanguageGerman ? "TESSARIND.HLP" : "TESSARIN.HLP");
}

bool TMirelApp::HandleHelpKey(int key, bool shift)
{
    IHelpViewer* viewer = HelpViewer();
    // Escape matters only in help mode, which it leaves; Shift+F1 enters help mode; plain F1 shows
    // the contents. Any other key, or F1 with no viewer, is left to the caller.
    if (key == Qt::Key_Escape) {
        if (!m_helpMode)
            return false;
        LeaveHelpMode();
        return true;
    }
    if (key != Qt::Key_F1 || !viewer)
        return false;
    if (shift) {
        EnterHelpMode();
        return true;
    }
    // m_helpUsed marks a successful show, so CanClose tells the viewer to quit.
    if (viewer->ShowContents(HelpFilePath()))
        m_helpUsed = true;
    return true;
}

void TMirelApp::EnterHelpMode()
{
    if (m_helpMode || !HelpViewer())
        return;
    m_helpMode = true;
    // The override cursor is set only with a QApplication, and LeaveHelpMode restores it under the
    // same check, so setting and restoring stay paired.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WhatsThisCursor));
}

void TMirelApp::LeaveHelpMode()
{
    if (!m_helpMode)
        return;
    m_helpMode = false;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

bool TMirelApp::HelpOnCommand(UINT id)
{
    // In help mode the command is taken for help (true) and help mode ends whether or not a topic
    // can be shown.
    if (!m_helpMode)
        return false;
    LeaveHelpMode();
    if (IHelpViewer* viewer = HelpViewer())
        if (viewer->ShowTopic(HelpFilePath(), id))
            m_helpUsed = true;
    return true;
}

// ---- recent files ---------------------------------------------------------------------

void TMirelApp::AddToRecentFileList(const std::string& path)
{
    if (m_recentFiles)
        m_recentFiles->Add(path);
}

BOOL TMirelApp::OpenRecent(int index)
{
    // The index is checked against the list's current count.
    if (!m_recentFiles || index < 0 || index >= m_recentFiles->GetCount())
        return FALSE;
    const std::string path = (*m_recentFiles)[index];
    // The open also counts as done when OpenFile reports failure but a replay has started that was
    // not running before; only a real failure removes the entry.
    const bool replaying = IsReplaying();
    if (OpenFile(path) || (!replaying && IsReplaying()))
        return TRUE;
    // Told why, the user would only meet the same entry again.
    m_recentFiles->Remove(index);
    return FALSE;
}

// ---- entry ----------------------------------------------------------------------------

int OwlMain(int argc, char** argv)
{
    // With no display server and no platform chosen, Qt runs offscreen, so the program can start
    // without a screen.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TessarinFull"));
    // The ini path is set before the application object is made, since its constructor reads the
    // recent files from the ini.
    SetIniPath(DefaultIniPath());
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    int status = 0;
    // Any exception, including the one Run throws again, destroys the application first and then
    // shows an error box, with status 1.
    try {
        TMirelApp app;
        status = app.Run(arguments);
    } catch (...) {
        kv::Ui().MessageBox("Application", "ERROR", MB_OK | MB_ICONSTOP);
        status = 1;
    }
    return status;
}

} // namespace legacy
