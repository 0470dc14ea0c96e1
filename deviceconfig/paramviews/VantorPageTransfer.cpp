// The parameter page's commands and its side of the parameter transfer.
#include "VantorPage.h"

#include "Archive.h"
#include "DeviceIdent.h"
#include "DocView.h"
#include "DoSaveDocument.h"
#include "EngineParameterImage.h"
#include "MainFirmUpd.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorArchive.h"
#include "VantorBinData.h"
#include "VantorSheet.h"
#include "VantorStringIds.h"
#include "VantorTransfer.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>

#include <algorithm>
#include <utility>

namespace {

using namespace vantor;

QString TransferText(UINT id)
{
    return QString::fromStdString(kv::LoadString(id));
}

// What the shell's open answers when no program takes the address.
const char* const kNoAssociation =
    "There is no application associated with the given file name extension. This error will also be returned if "
    "you attempt to print a file that is not printable.";

CDocTemplate* ParameterTemplate(CWinApp* app)
{
    if (!app || !app->m_pDocManager)
        return nullptr;
    for (CDocTemplate* t : app->m_pDocManager->GetTemplates())
        for (const std::string& ext : t->GetFilterExtensions())
            if (QString::fromStdString(ext).compare(QStringLiteral(".vpf"), Qt::CaseInsensitive) == 0)
                return t;
    return nullptr;
}

} // namespace

LRESULT CVantorPage::OnVantorMessage(UINT message, LPARAM lParam)
{
    // The set-up rebuilds what these fill: they wait for its end.
    if (m_inSetup && message != WM_VANTOR_UNITS) {
        m_deferred.emplace_back(message, lParam);
        return 0;
    }
    auto* progress = static_cast<QProgressBar*>(Control(IdProgress));
    auto* status = ControlAs<CVantorStatic>(IdStatus);
    switch (message) {
    case WM_VANTOR_UNITS:
        OnUnitChanged();
        break;
    case WM_VANTOR_COLLECT:
        CollectAndWrite();
        break;
    case WM_VANTOR_RESET:
        OnReset();
        break;
    case WM_VANTOR_READSTART: {
        const QString name = m_ident ? m_ident->BuildDisplayName() : QString();
        ControlAs<CVantorStatic>(IdName)->SetText(name);
        // The controller has said what it is: the page follows it, whatever
        // the set-up assumed before it spoke (no model, or the one chosen in
        // the model dialog).
        if (!name.isEmpty()) {
            m_isSeries = m_ident->IsVantorSeries();
            if (m_handlingDeferred) {
                // The read began while the set-up ran (which set the image up
                // for the model it had): it goes on, or is over already.
                if (m_image)
                    m_image->PrepareForModel();
                ShowReading();
            } else {
                StartReading();
            }
        }
        if (m_image) {
            m_image->SetSpinRange(DefUMin - 1, *this);
            m_image->SetSpinRange(DefUMinCell - 1, *this);
        }
        break;
    }
    case WM_VANTOR_READDONE:
        progress->hide();
        status->show();
        if (!m_image) {
            Unlock();
            break;
        }
        if (!m_image->IsChecksumValid() || !m_image->ArePairsValid()) {
            // A damaged read is said so; the page keeps what it showed.
            UnlockKeepingDocument();
            status->SetText(TransferText(IDS_DATA_ERRORS));
            kv::Ui().MessageBeep(MB_ICONHAND);
            break;
        }
        status->SetText(TransferText(IDS_WRITE_AFTER_CHANGES));
        if (!DocumentTakesRead()) {
            UnlockKeepingDocument();
            break;
        }
        m_image->ReleaseDocument();
        Unlock();
        FillFromImage();
        // The page shows what the controller holds: nothing of the user's
        // is left that a following read could take away.
        m_changed = false;
        break;
    case WM_VANTOR_WRITTEN:
        if (lParam == 1) {
            // The controller took what the page sent: only now does the set
            // count as kept (until then a read of the controller may not
            // replace it without asking).
            if (std::exchange(m_writing, false))
                MarkModified(false);
            StartReading();
        } else {
            m_writing = false;
            kv::Ui().MessageBeep(MB_ICONHAND);
            ErrorReset(kv::LoadString(IDS_WRONG_CHECKSUM));
        }
        break;
    case WM_VANTOR_PROGRESS:
        progress->setVisible(lParam > 0);
        progress->setValue(static_cast<int>(std::clamp<LPARAM>(lParam, 0, 1025)));
        break;
    case WM_VANTOR_COMMERROR:
        UnlockKeepingDocument();
        progress->hide();
        status->SetText(TransferText(IDS_COMM_ERROR));
        kv::Ui().MessageBeep(MB_ICONHAND);
        // The status stands at the top of the page, which may be scrolled
        // away from the Write button: a write that did not arrive is said
        // where the user is looking.
        if (std::exchange(m_writing, false))
            ReportNotWritten(kv::LoadString(IDS_COMM_ERROR));
        break;
    case WM_VANTOR_MESSAGE: {
        // Never inside the set-up (which may be what sent it) nor inside the
        // handler of another message: the reset runs on its own.
        const UINT id = static_cast<UINT>(lParam);
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (m_inSetup) {
                    m_deferred.emplace_back(WM_VANTOR_MESSAGE, id);
                    return;
                }
                ErrorReset(kv::LoadString(id));
                if (id == IDS_INVALID_VERSION || id == IDS_UNKNOWN_CONTROLLER)
                    Lock();
            },
            Qt::QueuedConnection);
        break;
    }
    default:
        break;
    }
    return 0;
}

void CVantorPage::UnlockKeepingDocument()
{
    const bool kept = m_image && m_image->IsKeepingDocument();
    if (m_image)
        m_image->RestoreDocument();
    Unlock();
    // The image holds no model word for a document (its model is the
    // combo's until a write): the page shows the document's model as the
    // document had it.
    if (kept) {
        const QString model = ControlAs<CVantorComboBox>(IdConfig)->currentText();
        ApplyEnablingRules(model == QLatin1String("wing"), model == QLatin1String("heli"));
    }
}

bool CVantorPage::DocumentTakesRead()
{
    if (!m_image || !m_image->IsKeepingDocument())
        return true;
    return ChangesMayGo();
}

bool CVantorPage::ChangesMayGo()
{
    // The same question as for a file opened over the document: Yes saves
    // it first, No lets its changes go, Cancel keeps it as it is.
    if (m_document && m_document->IsModified())
        return m_document->SaveModified() != FALSE;
    // An unmodified document's file holds what the page shows. A set never
    // saved is never marked modified, and the sheet has no document: the
    // page's own changes are asked about all the same, or a controller that
    // comes back after a Write it cut off (or after the user's edits, before
    // any Write) would overwrite them unasked.
    if (!m_changed || (m_document && !m_document->GetPathName().empty()))
        return true;
    const std::string name = m_document ? m_document->GetTitle() : window()->windowTitle().toStdString();
    std::string format;
    if (!kv::LoadString(AFX_IDP_ASK_TO_SAVE, format) || format.empty())
        format = "Save changes to %1?";
    switch (AfxMessageBox(kv::FormatMessageText(format, name), MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return m_document ? m_document->DoFileSave() != FALSE : SaveValuesToFile();
    default:
        return true;
    }
}

bool CVantorPage::SaveValuesToFile()
{
    CWinApp* app = AfxGetApp();
    std::string path;
    if (!app || !app->DoPromptFileName(path, AFX_IDS_SAVEFILE, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE,
                                       ParameterTemplate(app)))
        return false;
    try {
        // The lines a parameter document of these values would write.
        kv::WriteFileSafely(path, [this](CFile& file) {
            CVantorArchive archive(&file, CArchive::store);
            archive.WriteHeader();
            SerializeControls(archive);
            archive.Close();
        });
    } catch (const CException& e) {
        e.ReportError(MB_OK | MB_ICONHAND);
        return false;
    }
    return true;
}

void CVantorPage::StartReading()
{
    ShowReading();
    if (m_image)
        m_image->RequestRead(1);
}

void CVantorPage::ShowReading()
{
    // One transfer at a time: a read means no write of this page is pending.
    m_writing = false;
    Lock();
    auto* status = ControlAs<CVantorStatic>(IdStatus);
    status->SetText(TransferText(IDS_READING));
    auto* progress = static_cast<QProgressBar*>(Control(IdProgress));
    progress->setRange(0, 1025);
    progress->setValue(0);
    progress->show();
}

void CVantorPage::ReportNotWritten(const std::string& cause)
{
    const std::string what =
        m_document ? kv::FormatMessageText(kv::LoadString(IDS_DOCUMENT_NOT_WRITTEN), m_document->GetTitle())
                   : kv::LoadString(IDS_PAGE_NOT_WRITTEN);
    kv::Ui().MessageBox(what + "\n\n" + cause, kv::LoadString(IDS_ERROR), MB_OK | MB_ICONHAND);
}

bool CVantorPage::RefusedWithoutPort()
{
    // Without an open port a transfer could only run out its deadlines,
    // seconds of a locked page (and a document that cannot close) before the
    // same communication error: it is said at once instead.
    CVantorImagePort* port = m_image ? m_image->GetPort() : nullptr;
    if (port && port->IsPortOpen())
        return false;
    static_cast<QProgressBar*>(Control(IdProgress))->hide();
    auto* status = ControlAs<CVantorStatic>(IdStatus);
    status->SetText(TransferText(IDS_COMM_ERROR));
    status->show();
    kv::Ui().MessageBeep(MB_ICONHAND);
    return true;
}

void CVantorPage::OnRead()
{
    if (!m_image || RefusedWithoutPort())
        return;
    StartReading();
}

void CVantorPage::FillFromImage()
{
    if (!m_image)
        return;
    const ShownNotEdited shown(this);
    const uint16_t word = m_image->GetConfigRaw();
    const uint16_t teach = m_image->GetRawValue(DefTeachMode);
    if (teach == NoRaw) {
        brakeChecked = backwardChecked = 1;
    } else {
        brakeChecked = (teach & 0x0008) ? 0 : 1;
        backwardChecked = (teach & 0x0004) ? 1 : 0;
    }
    UpdateData(false);

    const auto& definitions = m_image->GetDefinitions();
    for (const CVantorEditDefinition& def : definitions) {
        if (auto* edit = Edit(def.firstControl)) {
            edit->setText(QString::fromStdString(m_image->FormatValue(&def)));
        } else if (def.firstControl == IdConfig) {
            auto* combo = ControlAs<CVantorComboBox>(IdConfig);
            combo->setCurrentIndex(-1);
            for (int i = 0; i < static_cast<int>(m_models.items.size()); ++i) {
                const int value = m_models.items[static_cast<std::size_t>(i)].value;
                if ((value & word) == word) {
                    combo->setCurrentIndex(i);
                    break;
                }
            }
            m_image->ApplyModelDefaults(word);
        } else if (def.firstControl == IdTimebase) {
            auto* combo = ControlAs<CVantorComboBox>(IdTimebase);
            std::string name = "Auto";
            if (m_isSeries) {
                name.clear();
                for (const CTimebaseData& t : m_timebases.items)
                    if (t.value == m_image->GetRawValue(&def)) {
                        name = t.name;
                        break;
                    }
            }
            combo->setCurrentIndex(combo->findText(QString::fromStdString(name)));
        } else if (def.type == DefDilSwitch && m_isSeries) {
            ControlAs<CVantorStatic>(IdNote)->SetText(TransferText(IDS_DIL_NOTE));
        }
    }
    Unlock();
}

uint16_t CVantorPage::CollectTeachMode() const
{
    auto holdsValue = [this](int id) {
        const QString text = Edit(id)->text();
        return !text.isEmpty() && !CVantorEdit::IsAutoText(text);
    };
    uint16_t word = 0;
    if (holdsValue(IdStopPosFW))
        word |= 0x0001;
    if (holdsValue(IdFullPosFW))
        word |= 0x0002;
    if (backwardChecked)
        word |= 0x0004;
    if (!brakeChecked)
        word |= 0x0008;
    if ((word & 0x0003) == 0x0003)
        word |= 0x8000;
    return word;
}

void CVantorPage::CollectAndWrite()
{
    if (!m_image)
        return;
    if (RefusedWithoutPort()) {
        ReportNotWritten(kv::LoadString(IDS_PORT_NOT_OPEN));
        return;
    }
    // A value still being typed counts as entered.
    if (auto* focused = dynamic_cast<CVantorEdit*>(focusWidget()); focused && isAncestorOf(focused))
        OnEditFocusLost(*focused);
    UpdateData(true);
    const std::string model = ControlAs<CVantorComboBox>(IdConfig)->currentText().toStdString();
    m_image->SetRawValue(DefConfig, static_cast<uint16_t>(m_models.Contains(model) ? m_models.Find(model).value
                                                                                     : 0xFFFF));
    if (m_isSeries) {
        const std::string timebase = ControlAs<CVantorComboBox>(IdTimebase)->currentText().toStdString();
        m_image->SetRawValue(DefLogReload, m_timebases.Find(timebase).value);
    }
    m_image->SetRawValue(DefTeachMode, CollectTeachMode());
    Lock();
    StartWriting();
}

void CVantorPage::StartWriting()
{
    m_image->SetOwner(this);
    m_image->RequestWrite();
    ControlAs<CVantorStatic>(IdStatus)->SetText(TransferText(IDS_WRITING));
    // The page's changes stay marked until the controller has acknowledged
    // them (WM_VANTOR_WRITTEN): a write cut off leaves them to be asked
    // about before a read of the controller replaces them.
    m_writing = true;
}

void CVantorPage::OnOK()
{
    CollectAndWrite();
}

void CVantorPage::OnReset()
{
    // Nothing to reset without a controller to talk to: no question first.
    if (!m_image || RefusedWithoutPort())
        return;
    const int answer = kv::Ui().MessageBox(kv::LoadString(IDS_RESET_QUESTION), std::string(),
                                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    if (answer != IDYES)
        return;
    if (m_isSeries) {
        bool sent = false;
        try {
            sent = m_image->SendChar('d') != 0;
        } catch (const CException&) {
            sent = false;
        }
        if (!sent)
            kv::Ui().MessageBeep(MB_ICONHAND);
        return;
    }
    Lock();
    m_image->ResetForModel();
    StartWriting();
}

void CVantorPage::OnFormReset()
{
    if (!m_image)
        return;
    m_image->ResetForModel();
    for (const CVantorEditDefinition& def : m_image->GetDefinitions())
        if (CVantorEdit* edit = Edit(def.firstControl))
            edit->setText(QString::fromStdString(m_image->FormatValue(&def)));
}

void CVantorPage::ErrorReset(const std::string& text)
{
    // The page of a document goes on showing what the document holds (its
    // model, time base, unit, check boxes and values): the set-up below
    // would fill the combos afresh, without a choice, and "PC -> File" would
    // then write that.
    std::vector<BYTE> shown;
    if (m_document && m_image)
        shown = SaveControls();
    // The page forgets the controller: a read of it that still runs would
    // fill the page after the reset, unlocked and without a name. A
    // document gets back what such a read had put aside.
    if (m_image) {
        const vantor::TransferStatus transfer = vantor::GetTransferStatus();
        if (transfer.readArmed || transfer.readActive)
            m_image->RequestRead(0);
        m_image->RestoreDocument();
    }
    if (m_ident)
        m_ident->Reset();
    if (!text.empty())
        kv::Ui().MessageBox(text, kv::LoadString(IDS_ERROR), MB_OK | MB_ICONHAND);
    else
        kv::Ui().MessageBeep(MB_ICONHAND);
    static_cast<QProgressBar*>(Control(IdProgress))->hide();
    ControlAs<CVantorStatic>(IdName)->SetText(QString());
    auto* status = ControlAs<CVantorStatic>(IdStatus);
    status->SetText(TransferText(IDS_CONNECT_FIRST));
    status->show();
    UpdateData(false);
    // The page keeps its document: later edits still mark it modified.
    RunSetup(m_document, shown.empty() ? nullptr : &shown);
}

void CVantorPage::OnPcToFile()
{
    if (kv::CurrentProgram().IsTessarin())
        return;
    if (auto* document = dynamic_cast<CDoSaveDocument*>(m_document)) {
        document->DoSave(std::string(), TRUE);
        return;
    }
    OpenParameterWebPage();
}

void CVantorPage::OpenParameterWebPage()
{
    std::string address;
    if (!kv::LoadString(IDS_PARAMETER_PAGE, address) || address.empty())
        return;
    if (kv::Ui().OpenUrl(address))
        return;
    kv::Ui().MessageBeep(MB_ICONHAND);
    AfxMessageBox(kNoAssociation, MB_OK | MB_ICONHAND);
}

void CVantorPage::OnFileToPc()
{
    if (kv::CurrentProgram().IsTessarin())
        return;
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return;
    std::string name;
    if (!app->DoPromptFileName(name, AFX_IDS_OPENFILE, 0x801004, TRUE, ParameterTemplate(app)))
        return;
    app->OpenDocumentFile(name);
    if (!m_document && m_sheet)
        PostSheetClose();
}
