// The application's side of the receive engine: new online documents, pack
// file names, the status summary in the header text, the info windows.
#include "LegacyMirelApp.h"

#include "DocView.h"
#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyMessages.h"
#include "LegacyMirelFrame.h"
#include "LegacyWindowsHooks.h"

#include <QDate>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace legacy {

namespace {

bool TwoDigits(const std::string& s, std::size_t at)
{
    return s.size() >= at + 2 && s[at] >= '0' && s[at] <= '9' && s[at + 1] >= '0' && s[at + 1] <= '9';
}

// Day, month and two-digit year of a header date ("dd.mm.yy" from a device,
// "dd.mm.yyyy" from a new header) as they go into a file name. The device's
// characters may be anything: only digits name a file, else today's date.
std::string NameDate(const std::string& date)
{
    std::string year;
    if (date.size() >= 10 && TwoDigits(date, 6) && TwoDigits(date, 8))
        year = date.substr(8, 2);
    else if (TwoDigits(date, 6) && (date.size() == 8 || !(date[8] >= '0' && date[8] <= '9')))
        year = date.substr(6, 2);
    if (TwoDigits(date, 0) && TwoDigits(date, 3) && !year.empty())
        return date.substr(0, 2) + date.substr(3, 2) + year;
    const QDate today = QDate::currentDate();
    return FormatString("%02d%02d%02d", today.day(), today.month(), today.year() % 100);
}

} // namespace

void TMirelApp::StartRecording(int pack)
{
    if (pack < 1 || pack > 3)
        return;
    m_startPending[pack - 1] = 0;
    if (TDrawDocument* doc = PackDocuments[pack - 1]) {
        UpdatePack(doc, m_rows[pack - 1], true, true);
        doc->FinishOnline("", true);
    }
    ResetPack(pack);
    PackBeingStarted = pack;
    if (m_pDocManager)
        m_pDocManager->OnFileNew();
    if (!PresetFlags[FlagLiveDispatch]) {
        if (m_replayProgress) {
            ShowPackInfo(pack - 1);
            LegacyWindows().FocusReplayProgress();
        } else if (m_frame && m_frame->GetWidget()) {
            m_frame->GetWidget()->activateWindow();
        }
    }
    PackBeingStarted = 0;
}

void TMirelApp::MakePackFileName(TDrawDocument* doc, bool discharge)
{
    if (!m_autoSave || !doc)
        return;
    const int pack = doc->GetPackNumber();
    if (pack < 1 || pack > 3 || !doc->GetPathName().empty())
        return;
    TAkkuDataHd* hd = doc->GetHeader();
    if (!hd)
        return;
    // Without a pack folder the files go to the current folder, not to the root.
    std::string folder = PackPath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (discharge) {
        folder += "entladen";
        std::error_code ec;
        fs::create_directories(folder, ec);
        folder += '/';
    }
    const std::string date = NameDate(hd->GetDate());
    unsigned counter = unsigned(PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2]);
    for (int attempt = 0; attempt < 100; ++attempt, ++counter) {
        const std::string path = folder + FormatString("%s%02u.ak%1d", date.c_str(), counter, pack);
        std::error_code ec;
        if (!fs::exists(path, ec) && !ec) {
            doc->SetPathName(path);
            return;
        }
    }
    // Every name of the day is taken: the document stays unnamed and is asked
    // for at close, rather than replacing a file.
}

std::string TMirelApp::StatusSummary(const TAkkuDataClw& row) const
{
    const long seconds = long(row.v[TAkkuDataClw::Time]);
    return FormatString("t[min]:%ld:%02ld  C[mAh]:%.0lf  E[Wh]:%.02lf Umit[V]:%.03lf", seconds / 60, seconds % 60,
                        row.v[TAkkuDataClw::Capacity], row.v[TAkkuDataClw::Energy] * 0.001,
                        row.v[TAkkuDataClw::AverageVoltage] * 0.001);
}

bool TMirelApp::AppendStatus(std::string& text, const TAkkuDataClw& row, bool append)
{
    if (text.size() >= 55)
        return false;
    // Only a header line's text is set off from the summary. Blanks before
    // any other text would put the summary behind them, where the next
    // update no longer finds it at the start and appends it once more.
    if (!text.empty() && text[0] == '*') {
        text[0] = ' ';
        text += "  ";
    }
    if (!append)
        return false;
    const std::string summary = StatusSummary(row);
    if (std::strncmp(text.c_str(), summary.c_str(), 7) < 0) {
        text += summary;
        return true;
    }
    return false;
}

bool TMirelApp::UpdatePack(TDrawDocument* doc, const TAkkuDataClw& row, bool save, bool summary)
{
    if (!doc)
        return false;
    TAkkuDataHd* hd = doc->GetHeader();
    if (!hd)
        return false;
    std::string work = hd->GetTopText();
    const bool named = !doc->GetPathName().empty();
    if (!AppendStatus(work, row, summary)) {
        if (save && m_autoSave && named)
            SaveIfDirty(doc);
        return false;
    }
    // The header's field holds 125 characters; the online list shows the same text.
    if (work.size() > std::size_t(TAkkuDataHd::TextChars))
        work.resize(std::size_t(TAkkuDataHd::TextChars));
    const int pack = doc->GetPackNumber();
    if (pack >= 1 && pack <= 3 && PackDocuments[pack - 1] == doc && !m_onlineLists[pack - 1].Empty())
        m_onlineLists[pack - 1].SetFront(TOnlineObj(work.c_str(), TOnlineObj::KindText));
    hd->SetTopText(work);
    doc->HeaderChanged(0);
    if (save && m_autoSave && named)
        SaveIfDirty(doc);
    return true;
}

bool TMirelApp::ClaimPackFile(TDrawDocument* doc)
{
    if (doc->HoldsOwnFile())
        return true;
    // The name was taken when the pack started; another program naming its
    // packs in the same folder may have written a file under it since.
    const fs::path current(doc->GetPathName());
    const std::string stem = current.stem().string();
    std::string folder = current.parent_path().string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::string date;
    unsigned counter = 0;
    const bool schemed = stem.size() >= 8 && stem.size() <= 16
        && std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (schemed) {
        date = stem.substr(0, 6);
        counter = unsigned(std::stoul(stem.substr(6))) + 1;
    } else {
        TAkkuDataHd* hd = doc->GetHeader();
        date = NameDate(hd ? hd->GetDate() : std::string());
        counter = unsigned(PackDocumentCounts[0] + PackDocumentCounts[1] + PackDocumentCounts[2]);
    }
    const std::string previous = doc->GetPathName();
    std::string path = previous;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int error = doc->ClaimNewFile(path);
        if (error != EEXIST) {
            // Another failure (a folder gone, a full disk) is the save's to report.
            if (error == 0 && path != previous && m_recentFiles)
                for (int i = m_recentFiles->GetCount() - 1; i >= 0; --i)
                    if ((*m_recentFiles)[i] == previous)
                        m_recentFiles->Remove(i);
            return true;
        }
        path = folder + FormatString("%s%02u.ak%1d", date.c_str(), counter++, doc->GetPackNumber());
    }
    return false;
}

void TMirelApp::SaveIfDirty(TDrawDocument* doc)
{
    if (!doc)
        return;
    if (!doc->IsModified()) {
        doc->SetAutoSaveMissed(false);
        return;
    }
    if (m_autoSaveStopped) {
        doc->SetAutoSaveMissed(true);
        return;
    }
    doc->SetDefaultExtension();
    // Every name of the scheme belongs to another file: none is replaced,
    // and the pack asks for a name when it closes.
    if (!ClaimPackFile(doc)) {
        doc->SetAutoSaveMissed(true);
        return;
    }
    std::string failure;
    if (doc->Commit(false, &failure)) {
        doc->SetAutoSaveMissed(false);
        return;
    }
    doc->DropEmptyClaim();
    if (failure.empty())
        return;
    doc->SetAutoSaveMissed(true);
    // The disk that refused this save refuses the next ones too, which come
    // every few seconds for every pack: automatic saving stops, said once.
    // The packs keep their records and are saved when the user turns Auto
    // Save on again, or ask to be saved when they close.
    m_autoSaveStopped = true;
    legacy::MessageBox(
        failure + "\n\n"
            + Tr("Automatic saving of the packs has stopped; their windows keep the records. Choose Presets > Save > "
                 "Auto Save to save them and the following packs automatically.",
                 "Das automatische Speichern der Akkus wurde beendet; ihre Fenster behalten die Messwerte. W\xC3\xA4hlen "
                 "Sie Voreinstellungen > Speichern > Automatisch speichern, um sie und die folgenden Akkus automatisch "
                 "zu speichern."),
        "Tessarin", MB_OK | MB_ICONEXCLAMATION);
}

void TMirelApp::ResumeAutoSave()
{
    m_autoSaveStopped = false;
    if (!m_autoSave || !m_pDocManager)
        return;
    // The packs that ended while saving was stopped would have been saved
    // then; left as they are, each would ask for a name at exit.
    for (CDocument* d : m_pDocManager->GetAllDocuments()) {
        auto* doc = dynamic_cast<TDrawDocument*>(d);
        if (!doc || !doc->IsAutoSaveMissed())
            continue;
        if (doc->GetPathName().empty())
            MakePackFileName(doc, false);
        if (!doc->GetPathName().empty())
            SaveIfDirty(doc);
    }
}

void TMirelApp::ShowPackInfo(int index)
{
    LegacyWindows().ShowPackInfo(index);
}

void TMirelApp::ShowPackRow(int index, const TAkkuDataClw& row)
{
    LegacyWindows().ShowPackRow(index, row);
}

void TMirelApp::ShowCellInfo(const CAkkuDataCellInfoData& cells)
{
    LegacyWindows().ShowCellInfo(cells);
}

void TMirelApp::ShowCursorInfo(const TAkkuInfo& values)
{
    LegacyWindows().ShowCursorInfo(values);
}

void TMirelApp::EchoRawBlock(const char* block, int length)
{
    LegacyWindows().EchoRawBlock(block, length);
}

void TMirelApp::EchoLine(const char* line)
{
    LegacyWindows().EchoLine(line);
}

void TMirelApp::EchoNote(const char* note)
{
    LegacyWindows().EchoNote(note);
}

} // namespace legacy
