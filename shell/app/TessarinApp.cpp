#include "TessarinApp.h"
#include "QtTranslations.h"
#include "AkkuDocManager.h"
#include "DesktopRegistration.h"
#include "DeviceSelDlg.h"
#include "DocumentFactories.h"
#include "DocumentTemplates.h"
#include "EnginePresets.h"
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "ShellCommandIds.h"
#include "ShellFileTypes.h"
#include "ShellFrameStringIds.h"
#include "ShellOpenChannel.h"
#include "Strings.h"
#include "TessarinDoc.h"
#include "UiServices.h"
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPrinter>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr UINT IDS_UNREGISTER_DONE = 61707;
constexpr UINT IDS_UNREGISTER_FAILED = 61708;
constexpr UINT IDS_ALL_PACK_FILES = 150;
constexpr UINT IDS_ALL_PROGRAM_FILES = 151;
constexpr UINT IDS_PACK_FILES = 149;
constexpr UINT IDS_FIRMWARE_FILES = 152;

CTessarinApp::DeviceSelectionStart& DeviceSelection()
{
    static CTessarinApp::DeviceSelectionStart start;
    return start;
}

CTessarinApp::TextProvider& UserNameProvider()
{
    static CTessarinApp::TextProvider provider;
    return provider;
}

CTessarinApp::TextProvider& OrganizationProvider()
{
    static CTessarinApp::TextProvider provider;
    return provider;
}

kv::DesktopDatabase*& Desktop()
{
    static kv::DesktopDatabase* database = nullptr;
    return database;
}

CTessarinApp::SplashFactory& Splash()
{
    static CTessarinApp::SplashFactory factory;
    return factory;
}

std::function<void()>& AboutBox()
{
    static std::function<void()> show;
    return show;
}

std::string LoginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return pw->pw_name;
    return std::string();
}

// The name part of a filter name and its pattern: "All Pack Files (*.a??)" -> "*.a??".
std::string PatternOf(const std::string& name)
{
    std::size_t open = name.rfind('('), close = name.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::string();
    return name.substr(open + 1, close - open - 1);
}

// A template's filter, with the cell template's ".az_" listed as ".az?" so
// that the pattern finds every cell file.
void AppendOpenFilter(kv::FilePromptRequest& request, const CDocTemplate* tmpl)
{
    const std::size_t before = request.filters.size();
    const bool hadDefault = !request.defaultExtension.empty();
    CDocManager::AppendTemplateFilter(request, tmpl);
    if (request.filters.size() == before)
        return;
    auto cell = [](std::string& s) {
        for (std::size_t p; (p = s.find(".az_")) != std::string::npos;)
            s.replace(p, 4, ".az?");
    };
    cell(request.filters.back().pattern);
    if (!hadDefault)
        cell(request.defaultExtension);
}

bool IsLadFile(const std::string& path)
{
    return strcasecmp(fs::path(path).extension().string().c_str(), ".lad") == 0;
}

} // namespace

CTessarinApp* TheTessarinApp()
{
    return dynamic_cast<CTessarinApp*>(AfxGetApp());
}

void CTessarinApp::SetDeviceSelectionStart(DeviceSelectionStart start)
{
    DeviceSelection() = std::move(start);
}

void CTessarinApp::SetUserNameProvider(TextProvider provider)
{
    UserNameProvider() = std::move(provider);
}

void CTessarinApp::SetOrganizationProvider(TextProvider provider)
{
    OrganizationProvider() = std::move(provider);
}

void CTessarinApp::SetDesktopDatabase(kv::DesktopDatabase* database)
{
    Desktop() = database;
}

void CTessarinApp::SetSplashFactory(SplashFactory factory)
{
    Splash() = std::move(factory);
}

// While the start-up picture is up, a key or mouse press anywhere closes it.
class CTessarinApp::SplashCloser : public QObject {
public:
    explicit SplashCloser(CTessarinApp& app) : app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
            // The press itself goes on to where it was meant.
            QTimer::singleShot(0, this, [this] { app_.CloseSplash(); });
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CTessarinApp& app_;
};

void CTessarinApp::ShowSplash()
{
    if (!Splash() || !mainFrame_)
        return;
    splash_ = Splash()(*mainFrame_);
    if (!splash_)
        return;
    // The picture only lies over the frame: the keys stay with the frame,
    // whose first key closes the picture and goes on to the frame's commands.
    splash_->setAttribute(Qt::WA_ShowWithoutActivating);
    splash_->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    splash_->show();
    splash_->repaint();
    splashCloser_ = std::make_unique<SplashCloser>(*this);
    qApp->installEventFilter(splashCloser_.get());
    // The picture's timer: its first tick closes it.
    QTimer::singleShot(kSplashTimerMilliseconds, splashCloser_.get(), [this] { CloseSplash(); });
}

void CTessarinApp::CloseSplash()
{
    if (splashCloser_)
        qApp->removeEventFilter(splashCloser_.get());
    if (splash_)
        delete splash_.data();
    if (mainFrame_ && mainFrame_->GetWidget())
        mainFrame_->GetWidget()->repaint();
    // The closer may be the caller; it goes once the call is over.
    if (splashCloser_)
        splashCloser_.release()->deleteLater();
}

bool CTessarinApp::IsSplashShown() const
{
    return !splash_.isNull();
}

void CTessarinApp::SetAboutBox(std::function<void()> show)
{
    AboutBox() = std::move(show);
}

CTessarinApp::CTessarinApp(const kv::ProgramVariant& program)
    : CWinApp(program.ProgramName()), program_(program), cmdInfo_(program)
{
    CPersistentMDIFrameWnd::SetLayoutRevision(1);
    RegisterCommands();
}

CTessarinApp::~CTessarinApp()
{
    splashCloser_.reset();
    if (splash_)
        delete splash_.data();
    openServer_.reset();
    // The documents go while their windows still stand.
    CloseAllDocuments(TRUE);
    if (mainFrame_ && mainFrame_->GetWidget()) {
        mainFrame_->onDestroyed = nullptr;
        mainFrame_->DestroyWindow();
    }
    if (m_pMainWnd == mainFrame_)
        m_pMainWnd = nullptr;
    delete mainFrame_;
    mainFrame_ = nullptr;
    delete listTemplate;
    listTemplate = nullptr;
}

CDocManager* CTessarinApp::CreateDocManager()
{
    return new CAkkuDocManager;
}

void CTessarinApp::RegisterCommands()
{
    OnCommandId(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // New only offers its sub-menu; the item itself does nothing.
    OnCommandId(ID_FILE_NEW, [] {});
    OnUpdateCommandId(ID_FILE_NEW, [this](CCmdUI* ui) { OnUpdateFileNew(ui); });
    OnCommandId(ID_FILE_OPEN, [this] { OnFileOpen(); });
    OnCommandId(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    OnCommandId(ID_FILE_CLOSE_ALL, [this] { OnCloseAll(); });
    OnCommandId(ID_FILE_CLOSE_ALL_NO_SAVE, [this] { OnCloseAllWithoutSave(); });
    OnUpdateCommandId(ID_FILE_CLOSE_ALL, [this](CCmdUI* ui) { OnUpdateCloseAll(ui); });
    OnUpdateCommandId(ID_FILE_CLOSE_ALL_NO_SAVE, [this](CCmdUI* ui) { OnUpdateCloseAll(ui); });
    OnCommandId(ID_FILE_SAVE_ALL, [this] { OnSaveAll(); });
    OnUpdateCommandId(ID_FILE_SAVE_ALL, [this](CCmdUI* ui) { OnUpdateSaveAll(ui); });
}

BOOL CTessarinApp::InitInstance()
{
    exitCode_ = 1;
    // Common controls, OLE, control containment and the rich-edit library
    // have no meaning here. The window library's own dialogs speak the
    // user's language, as the system's did.
    kv::UseQtTranslations();
    cmdInfo_ = CAkkuCommandLineInfo(program_);
    cmdInfo_.ParseCommandLine(arguments_);

    // The profile root, with or without a session number.
    SetRegistryKey(cmdInfo_.registryRoot);

    // Uninstall: the profile goes, nothing else is touched.
    if (cmdInfo_.IsUninstall() && cmdInfo_.m_nShellCommand != CAkkuCommandLineInfo::AppUnregister) {
        kv::Profile::Current().DeleteProfile();
        exitCode_ = 0;
        return FALSE;
    }
    if (cmdInfo_.m_nShellCommand == CAkkuCommandLineInfo::AppUnregister) {
        ProcessShellCommand(cmdInfo_);
        exitCode_ = 0;
        return FALSE;
    }

    // A file from the desktop goes to the program already running, when one is.
    if (OfferFileToRunningProgram()) {
        exitCode_ = 0;
        return FALSE;
    }

    if (cmdInfo_.IsAdmin() || (program_.IsTessarin() && IsAdminEnvironment()))
        AdminMode = 1;

    LoadStdProfileSettings(10);

    if (!kv::shell::CreateDocumentTemplates(*this))
        return FALSE;

    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(kv::shell::ProgramIcon().Image())));
    mainFrame_ = new CMainFrame;
    m_pMainWnd = mainFrame_;
    CWnd::SetMainWnd(mainFrame_);
    if (!mainFrame_->LoadFrame())
        return FALSE;
    mainFrame_->onDestroyed = [] { QCoreApplication::quit(); };

    RegisterShellFileTypes();
    StartShellOpenServer();

    if (!ProcessShellCommand(cmdInfo_)) {
        exitCode_ = 0;
        return FALSE;
    }

    QWidget* window = mainFrame_->GetWidget();
    mainFrame_->ActivateFrame(startMinimized ? SW_SHOWMINIMIZED : SW_SHOW);
    window->repaint();

    if (!cmdInfo_.m_bRunEmbedded) {
        if (program_.IsTessarin()) {
            // Tessarin offers no device selection; it shows its start-up picture.
            if (!window->isMinimized() && cmdInfo_.m_bShowSplash)
                ShowSplash();
            startTime_.start();
        } else {
            showDevSelOnStart.Init("Presets", "ShowDevSelOnStart", 1226, 1, TRUE, TRUE);
            newVantorParameter.Init("Presets", "NewVantorParameter", 1225, 1, TRUE, TRUE);
            startSettings.clear();
            startSettings.push_back(&showDevSelOnStart);
            startSettings.push_back(&newVantorParameter);
            const bool confirmAtOnce =
                window->isMinimized() || !cmdInfo_.m_bShowSplash || showDevSelOnStart.GetValue() == 0;
            if (DeviceSelection())
                DeviceSelection()(*this, *mainFrame_, startSettings, confirmAtOnce);
        }
    }
    exitCode_ = 0;
    return TRUE;
}

int CTessarinApp::ExitInstance()
{
    openServer_.reset();
    return CWinApp::ExitInstance();
}

BOOL CTessarinApp::ProcessShellCommand(CAkkuCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CAkkuCommandLineInfo::FileOpen:
        OpenDocumentFile(info.m_strFileName);
        return TRUE;
    case CAkkuCommandLineInfo::FileDDE:
    case CAkkuCommandLineInfo::FileNothing:
    case CAkkuCommandLineInfo::FileNew:
        return TRUE;
    case CAkkuCommandLineInfo::FilePrint:
    case CAkkuCommandLineInfo::FilePrintTo:
        // The view prints the document on the printer, then the program ends.
        if (OpenDocumentFile(info.m_strFileName) && mainFrame_) {
            // The printer named or none: never another one in its place.
            if (info.m_nShellCommand == CAkkuCommandLineInfo::FilePrintTo && !SelectPrinter(info.m_strPrinterName))
                AfxMessageBox("Could not start print job.", MB_OK | MB_ICONEXCLAMATION);
            else
                mainFrame_->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        }
        return FALSE;
    case CAkkuCommandLineInfo::AppRegister:
        // The start has registered the types already.
        return FALSE;
    case CAkkuCommandLineInfo::AppUnregister: {
        kv::DesktopRegistration registration = kv::shell::BuildDesktopRegistration(
            program_, kv::shell::RegisteredDocumentStrings(program_),
            kv::shell::DesktopExecLine(QCoreApplication::applicationFilePath().toStdString()));
        const kv::DesktopRegistrationResult removed =
            kv::UnregisterDesktopTypes(registration, Desktop() ? *Desktop() : kv::DefaultDesktopDatabase());
        const bool profileGone = kv::Profile::Current().DeleteProfile();
        if (!info.m_bRunEmbedded)
            kv::Ui().ShowResult(kv::LoadString(removed.ok && profileGone ? IDS_UNREGISTER_DONE : IDS_UNREGISTER_FAILED),
                                kv::CurrentProgram().ProgramName(), MB_OK);
        return FALSE;
    }
    }
    return TRUE;
}

bool CTessarinApp::OfferFileToRunningProgram()
{
    // Online-data files start a program of their own, as the desktop asks.
    if (!cmdInfo_.IsDde() || cmdInfo_.m_nShellCommand != CAkkuCommandLineInfo::FileOpen
        || cmdInfo_.m_strFileName.empty() || IsLadFile(cmdInfo_.m_strFileName))
        return false;
    std::string path, shown;
    if (!CAkkuDocManager::ResolveOpenName(cmdInfo_.m_strFileName, path, shown))
        return false;
    return kv::OfferFileToRunningProgram(SocketName(), path);
}

std::string CTessarinApp::SocketName() const
{
    return kv::ShellOpenSocketPath(program_.ProgramName(), m_pszRegistryKey);
}

void CTessarinApp::StartShellOpenServer()
{
    openServer_ = std::make_unique<CShellOpenServer>([this](const std::string& path) {
        if (mainFrame_)
            mainFrame_->OnDropFiles({path});
    });
    openServer_->Listen(SocketName());
}

void CTessarinApp::RegisterShellFileTypes()
{
    if (!m_pDocManager)
        return;
    kv::DesktopRegistration registration = kv::shell::BuildDesktopRegistration(
        program_, m_pDocManager->GetTemplates(),
        kv::shell::DesktopExecLine(QCoreApplication::applicationFilePath().toStdString()));
    // Failures only leave a type out.
    kv::RegisterDesktopTypes(registration, Desktop() ? *Desktop() : kv::DefaultDesktopDatabase());
}

// ---- administrator environment ----------------------------------------------------------------

BOOL CTessarinApp::GetRegisteredOrganization(std::string& organization)
{
    organization = OrganizationProvider() ? OrganizationProvider()() : std::string();
    return organization.empty() ? FALSE : TRUE;
}

BOOL CTessarinApp::IsAdminEnvironment()
{
    const std::string user = UserNameProvider() ? UserNameProvider()() : LoginName();
    if (user.empty() || user.size() >= 80)
        return FALSE;
    const std::string expectedUser =
        GetProfileString("UserInfo", EnginePresets::AdminUserEntry, EnginePresets::AdminUserDefault);
    if (strcasecmp(user.c_str(), expectedUser.c_str()) != 0)
        return FALSE;
    std::string organization;
    if (!GetRegisteredOrganization(organization))
        return FALSE;
    // The organisation is read into 40 characters: a longer one never matches.
    if (organization.size() >= 40)
        return FALSE;
    const std::string expectedCompany =
        GetProfileString("UserInfo", EnginePresets::AdminCompanyEntry, EnginePresets::AdminCompanyDefault);
    return organization == expectedCompany ? TRUE : FALSE;
}

// ---- commands -----------------------------------------------------------------------------------

void CTessarinApp::OnAppAbout()
{
    if (AboutBox()) {
        AboutBox()();
        return;
    }
    AfxMessageBox(kv::FormatMessageText(kv::LoadString(kv::resources::IDS_ABOUT_TEXT), program_.ProgramName()),
                  MB_OK | MB_ICONASTERISK);
}

void CTessarinApp::OnUpdateFileNew(CCmdUI* cmdUI)
{
    const bool slotsUsed = PackDocSlotTable[0] && PackDocSlotTable[1] && PackDocSlotTable[2];
    cmdUI->Enable(!(OpenVantorParameterDocument && slotsUsed));
}

void CTessarinApp::OnFileOpen()
{
    std::string name;
    if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLESIZING, TRUE,
                          nullptr))
        return;
    OpenDocumentFile(name);
}

void CTessarinApp::OnFilePrintSetup()
{
    kv::Ui().PrintSetup(GetPrinter());
}

BOOL CTessarinApp::DoPromptFileName(std::string& fileName, UINT titleId, DWORD flags, BOOL openFileDialog,
                                    CDocTemplate* tmpl)
{
    kv::FilePromptRequest request =
        CDocManager::MakePromptRequest(fileName, titleId, flags | OFN_ENABLESIZING, openFileDialog);
    auto add = [&request](UINT id) {
        const std::string name = kv::LoadString(id);
        request.filters.push_back({name, PatternOf(name)});
    };
    add(AFX_IDS_ALLFILTER);
    if (!tmpl)
        add(IDS_ALL_PACK_FILES);
    add(IDS_ALL_PROGRAM_FILES);
    if (!tmpl) {
        add(IDS_PACK_FILES);
        add(IDS_FIRMWARE_FILES);
    }
    // The first template's filter is the one the first dialog of each kind
    // starts with; without a template three places earlier ("All Korvath-Files").
    const int firstTemplate = int(request.filters.size());
    if (tmpl)
        AppendOpenFilter(request, tmpl);
    else if (m_pDocManager)
        for (CDocTemplate* t : m_pDocManager->GetTemplates())
            AppendOpenFilter(request, t);
    int& remembered = tmpl ? templateFilterIndex_ : openFilterIndex_;
    if (remembered < 0)
        remembered = !tmpl && firstTemplate >= 3 ? firstTemplate - 3 : firstTemplate;
    request.filterIndex = remembered;
    request.initialFolder = CurrentDialogFolder();
    if (!kv::Ui().PromptFile(request))
        return FALSE;
    fileName = request.fileName;
    remembered = request.filterIndex;
    StoreDialogFolder(fileName);
    return TRUE;
}

void CTessarinApp::OnCloseAll()
{
    if (!m_pDocManager)
        return;
    // A cancelled question spares only that template's documents.
    for (CDocTemplate* t : m_pDocManager->GetTemplates())
        if (t->SaveAllModified())
            t->CloseAllDocuments(FALSE);
}

void CTessarinApp::OnCloseAllWithoutSave()
{
    if (!m_pDocManager)
        return;
    for (CDocTemplate* t : m_pDocManager->GetTemplates())
        t->CloseAllDocuments(FALSE);
}

void CTessarinApp::OnUpdateCloseAll(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_pDocManager && m_pDocManager->GetOpenDocumentCount() > 0);
}

void CTessarinApp::OnSaveAll()
{
    if (!m_pDocManager)
        return;
    for (CDocTemplate* t : m_pDocManager->GetTemplates()) {
        const std::vector<CDocument*> docs = t->GetDocuments();
        for (CDocument* d : docs) {
            bool answered = true;
            if (auto* pack = dynamic_cast<CTessarinDoc*>(d)) {
                if (DoNotSavePackFilesSetting.GetValue() != 0)
                    continue;
                if (!pack->GetPathName().empty()) {
                    pack->DoFileSave();
                } else {
                    // The question is asked as for a modified document; the
                    // document keeps the flag it had.
                    // (the library's flag: the pack's own rule keeps a pack
                    // without a path unmodified)
                    const BOOL modified = pack->IsModified();
                    pack->CDoSaveDocument::SetModifiedFlag(TRUE);
                    answered = pack->SaveModified() != FALSE;
                    pack->CDoSaveDocument::SetModifiedFlag(modified);
                }
            } else if (d->IsModified()) {
                if (!d->GetPathName().empty())
                    d->DoFileSave();
                else
                    answered = d->SaveModified() != FALSE;
            }
            if (!answered)
                break;
        }
    }
}

void CTessarinApp::OnUpdateSaveAll(CCmdUI* cmdUI)
{
    bool enabled = false;
    if (m_pDocManager) {
        for (CDocTemplate* t : m_pDocManager->GetTemplates()) {
            for (CDocument* d : t->GetDocuments()) {
                auto* pack = dynamic_cast<CTessarinDoc*>(d);
                if (!pack) {
                    if (d->IsModified()) {
                        enabled = true;
                        break;
                    }
                    continue;
                }
                if ((pack->IsModified() || pack->GetPathName().empty()) && DoNotSavePackFilesSetting.GetValue() == 0) {
                    if (pack->GetHeader() && pack->GetHeader()->GetTimebase().IsValid()) {
                        enabled = false;
                        break;
                    }
                    enabled = true;
                }
            }
        }
    }
    cmdUI->Enable(enabled);
}

namespace kv::shell {

int RunApplication(const kv::ProgramVariant& program, std::vector<std::string> arguments,
                   const std::function<int()>& eventLoop)
{
    int rc = 0;
    {
        CTessarinApp app(program);
        app.SetCommandLine(std::move(arguments));
        if (app.InitInstance()) {
            rc = eventLoop();
            app.ExitInstance();
        } else {
            app.ExitInstance();
            rc = app.GetExitCode();
        }
        // Settings first, while the profile and everything else still stand.
        kv::SaveProcessWideSettings();
    }
    kv::Profile::Current().Flush();
    return rc;
}

} // namespace kv::shell
