/*
 * Registers the main program's menu commands, each with a handler and usually an enabler that
 * greys or ticks its item, on an application command target and on the MDI frame. TMainCommands
 * holds references to the app and the program windows, plus its own name counter and remembered
 * file-filter indices. A command id reaches a lambda here, which either calls a member (file
 * prompts, pack start, ranges, language, terminal, port) or goes straight to the app, the windows
 * or shared globals such as CurrentCurveSelections, PresetFlags and LanguageGerman. The lambdas
 * capture this, the app and the windows by reference, so all three must outlive the targets they
 * are registered on.
 */
#include "LegacyMainCommands.h"

#include "DocView.h"
#include "FieldScan.h"
#include "LegacyAboutDlg.h"
#include "LegacyAxisTables.h"
#include "LegacyCrvDlgs.h"
#include "LegacyDocTemplates.h"
#include "LegacyDrawDocument.h"
#include "LegacyInfoWindows.h"
#include "LegacyMirelApp.h"
#include "LegacyMirelFrame.h"
#include "LegacyOnlineWindows.h"
#include "LegacyPortDlgs.h"
#include "LegacyPresetDlgs.h"
#include "LegacyPresets.h"
#include "LegacyProgramWindows.h"
#include "LegacySerDocManager.h"
#include "UiServices.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <filesystem>

namespace legacy {

namespace {

// A function-local static holding an optional replacement for the current date. SetToday fills it;
// while it is empty, SaveOriginalData falls back to QDate::currentDate.
std::function<QDate()>& TodayClock()
{
    static std::function<QDate()> today;
    return today;
}

// Three filters: .lad, .txt and both together. The caller's filter index picks one of them, and
// the words follow the language in force at the time of the call.
std::vector<kv::FileFilter> LadFilters()
{
    const char* word = Tr("Original Data", "Original Daten");
    return {{FormatString("%s (*.lad)", word), "*.lad"},
            {FormatString("%s (*.txt)", word), "*.txt"},
            {FormatString("%s (*.lad;*.txt)", word), "*.lad;*.txt"}};
}

kv::FilePromptRequest LadRequest(bool open, int filterIndex)
{
    kv::FilePromptRequest request;
    request.open = open;
    request.filters = LadFilters();
    request.filterIndex = filterIndex;
    request.initialFolder = LadPath;
    request.defaultExtension = ".lad";
    request.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    return request;
}

// The index is the zero-based pack. The export and save enablers use this count to grey their
// items until the pack's online list holds records.
int DataRecords(TMirelApp& app, int index)
{
    return int(app.OnlineList(index).DataCount());
}

// A null widget counts as hidden, so the tick of a window that was never created stays off.
bool Visible(QWidget* w)
{
    return w && w->isVisible();
}

} // namespace

// Maps a range command id to a zero-based pack and a range index, where range 0 is Fit. Pack p's
// run starts at CM_DESIGN1_FIT + 10p; for example CM_DESIGN1_FIT + 23 gives pack 2, range 3. For
// any other id it returns false and leaves pack and range untouched.
bool DefaultRangeCommand(UINT id, int& pack, int& range)
{
    // This id lies outside pack 1's run and supplies that pack's range 6. It is tested before the
    // loop.
    if (id == 11917) {
        pack = 1;
        range = 6;
        return true;
    }
    for (int p = 0; p < 3; ++p) {
        const UINT fit = CM_DESIGN1_FIT + UINT(10 * p);
        // Pack 1's run is one id shorter: it ends at fit + 5, so fit + 16 matches no pack and
        // returns false.
        const UINT last = p == 1 ? fit + 5 : fit + 6;
        if (id >= fit && id <= last) {
            pack = p;
            range = int(id - fit);
            return true;
        }
    }
    return false;
}

// Passing an empty function brings back the system date.
void TMainCommands::SetToday(std::function<QDate()> today)
{
    TodayClock() = std::move(today);
}

TMainCommands::TMainCommands(TMirelApp& app, TProgramWindows& windows) : m_app(app), m_windows(windows) {}

// ---- files of received bytes -----------------------------------------------------------

std::string TMainCommands::SuggestRecordingName(const std::string& folder, const QDate& today)
{
    // Builds a name of day, month, two-digit year and the counter, each with two digits. The
    // counter rises until no such .lad exists in the folder; after 100 tries the last name is
    // returned even if that file exists.
    std::string name;
    for (int tried = 1;; ++tried) {
        name = FormatString("%02d%02d%02d%02d", today.day(), today.month(), today.year() % 100, m_counter);
        std::error_code ec;
        // The error_code overload returns false when the check itself fails, so an unreadable
        // folder also ends the search.
        if (!std::filesystem::exists(FormatString("%s/%s.lad", folder.c_str(), name.c_str()), ec) || tried >= 100)
            break;
        // The counter is a member, so the next suggestion starts where this search stopped.
        ++m_counter;
    }
    return name;
}

void TMainCommands::ReadOriginalData()
{
    // The filter the user chose last time is offered again. The chosen file name goes to
    // SetLadFolder before the replay of that file starts.
    kv::FilePromptRequest request = LadRequest(true, m_readFilter);
    // Cancelling leaves the folder, the filter and any replay untouched.
    if (!kv::Ui().PromptFile(request))
        return;
    m_app.SetLadFolder(request.fileName);
    m_readFilter = request.filterIndex;
    m_app.StartReplay(request.fileName);
}

void TMainCommands::SaveOriginalData()
{
    kv::FilePromptRequest request = LadRequest(false, m_saveFilter);
    // The replacement clock is called only when one is set.
    const QDate today = TodayClock() ? TodayClock()() : QDate::currentDate();
    request.fileName = SuggestRecordingName(LadPath, today);
    if (!kv::Ui().PromptFile(request))
        return;
    m_saveFilter = request.filterIndex;
    // The counter moves on once the user accepts, so the next suggestion differs even before this
    // file exists on disk.
    ++m_counter;
    m_app.OpenRecordingFile(request.fileName);
}

// ---- graphs and ranges ----------------------------------------------------------------

void TMainCommands::PackOnline(int pack)
{
    // The pack number here is 1-based, unlike the zero-based one of SetDefaultRange.
    if (pack < 1 || pack > 3)
        return;
    // The dialog edits a copy. The accepted choice sits in the global selection only while
    // StartRecording runs, then the saved one is put back, so a one-off start leaves the pack's
    // standing selection unchanged.
    const TCrvSelDlgXfer saved = CurrentCurveSelections[pack - 1];
    TCrvSelDlgXfer copy = saved;
    TCrvSelDlg dialog(m_windows.MainWindow(), &copy, pack == 1, true);
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    CurrentCurveSelections[pack - 1] = dialog.GetTransfer();
    // The live-dispatch flag is raised only for the duration of the StartRecording call.
    PresetFlags[FlagLiveDispatch] = 1;
    m_app.StartRecording(pack);
    PresetFlags[FlagLiveDispatch] = 0;
    CurrentCurveSelections[pack - 1] = saved;
}

void TMainCommands::SetDefaultRange(int pack, int range)
{
    if (pack < 0 || pack > 2)
        return;
    // Every entry of the pack's rangeIndex array gets the same range.
    for (int32_t& r : CurrentCurveSelections[pack].rangeIndex)
        r = range;
}

bool TMainCommands::AllRangesAre(int pack, int range) const
{
    // An out-of-range pack is reported as not matching, so its item stays unticked.
    if (pack < 0 || pack > 2)
        return false;
    for (int32_t r : CurrentCurveSelections[pack].rangeIndex)
        if (r != range)
            return false;
    return true;
}

// ---- language, terminal, port ---------------------------------------------------------

void TMainCommands::SwitchLanguage(bool german)
{
    LanguageGerman = german ? 1 : 0;
    // The help file follows LanguageGerman when it is next asked for.
    MainMenuId = german ? 1100 : 100;
    // A box speaks one language, the program's: the shared texts of the
    // window library's boxes and the buttons of Qt's own dialogs follow the
    // language index, whatever the machine's locale.
    UseProgramLanguage();
    // The menu is rebuilt last, after the language index and the shared texts have changed.
    m_windows.RebuildMenu();
}

void TMainCommands::SwitchTerminalMode()
{
    // Only an existing online window is destroyed, and only then does the terminal mode flip. The
    // window is then shown again in the new mode; without one, the command just shows it.
    if (m_windows.OnlineFrame()) {
        m_windows.DestroyOnlineWindow();
        m_app.Presets().terminalMode = m_app.Presets().terminalMode ? 0 : 1;
    }
    if (!m_windows.OnlineFrame())
        m_windows.ShowOnlineWindow();
}

void TMainCommands::ConnectionProperties()
{
    // Without a port the command does nothing, which matches the enabler below.
    CSerComm* port = m_app.GetPort();
    if (!port)
        return;
    TCommPortDialog dialog(port, m_windows.MainWindow());
    if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
        return;
    // New settings reach the line when it opens again.
    if (m_app.IsPortOpen()) {
        m_app.CmDisconnect();
        m_app.CmConnect();
    }
}

// ---- the table ------------------------------------------------------------------------

void TMainCommands::RegisterApplicationCommands(CCmdTarget& t)
{
    // The lambdas capture these references rather than this wherever members are not needed.
    TMirelApp& app = m_app;
    TProgramWindows& w = m_windows;

    // Connection.
    for (UINT id : {CM_CONNECTION_PROPERTIES, CM_INTERFACE}) {
        t.OnCommandId(id, [this] { ConnectionProperties(); });
        t.OnUpdateCommandId(id, [&app](CCmdUI* ui) { ui->Enable(app.GetPort() != nullptr); });
    }

    // Info windows.
    t.OnCommandId(CM_CURSOR_INFO, [&app, &w] {
        // The info windows are created on first use.
        if (!w.CursorFrame())
            w.CreateInfoWindows(app);
        if (QWidget* f = static_cast<QWidget*>(w.CursorFrame())) {
            f->show();
            f->raise();
            f->activateWindow();
        }
    });
    t.OnUpdateCommandId(CM_CURSOR_INFO, [&w](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(Visible(static_cast<QWidget*>(w.CursorFrame())) ? 1 : 0);
    });
    t.OnCommandId(CM_ONLINE_INFO, [&w] { w.ShowOnlineWindow(); });
    t.OnUpdateCommandId(CM_ONLINE_INFO,
                        [&w](CCmdUI* ui) { ui->SetCheck(Visible(static_cast<QWidget*>(w.OnlineFrame())) ? 1 : 0); });
    // The three ids map to packs 0 to 2.
    t.OnCommandRange(CM_INFO_PACK1, CM_INFO_PACK1 + 2, [&app, &w](UINT id) {
        const int pack = int(id - CM_INFO_PACK1);
        app.ShowPackInfo(pack);
        // A window that is already open comes to the front.
        if (QWidget* f = static_cast<QWidget*>(w.PackFrame(pack)); f && f->isVisible())
            f->raise();
    });
    t.OnUpdateCommandRange(CM_INFO_PACK1, CM_INFO_PACK1 + 2, [&w](CCmdUI* ui) {
        ui->SetCheck(Visible(static_cast<QWidget*>(w.PackFrame(int(ui->m_nID - CM_INFO_PACK1)))) ? 1 : 0);
    });
    t.OnCommandId(CM_INFO_CELLS, [&w] { w.ShowCellDialog(); });
    t.OnUpdateCommandId(CM_INFO_CELLS, [&w](CCmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(Visible(static_cast<QWidget*>(w.CellDialog())) ? 1 : 0);
    });

    // Files of received bytes.
    t.OnCommandId(CM_READ_LAD, [this] { ReadOriginalData(); });
    t.OnUpdateCommandId(CM_READ_LAD, [&app](CCmdUI* ui) {
        // Reading is refused while recording or replaying, or while any of the three pack
        // documents exists.
        ui->Enable(!app.IsRecording() && !app.IsReplaying() && !PackDocuments[0] && !PackDocuments[1]
                   && !PackDocuments[2]);
    });
    t.OnCommandId(CM_SAVE_LAD, [this] { SaveOriginalData(); });
    t.OnCommandId(CM_CLOSE_LAD, [&app] { app.CloseRecordingFile(); });
    t.OnUpdateCommandId(CM_CLOSE_LAD, [&app](CCmdUI* ui) { ui->Enable(app.IsRecording()); });

    // The document manager's commands.
    t.OnCommandId(CM_OPEN_PACK, [&app] {
        if (app.m_pDocManager)
            app.m_pDocManager->OnFileOpen();
    });
    t.OnUpdateCommandId(CM_OPEN_PACK, [&app](CCmdUI* ui) {
        // Enabled only when a manager exists and holds at least one template.
        ui->Enable(app.m_pDocManager && !app.m_pDocManager->GetTemplates().empty());
    });
    t.OnCommandId(CM_SAVE_AS, [&app, &w] {
        // A document that is not a TDrawDocument, or a manager that is not a TSerDocManager, makes
        // the command do nothing.
        auto* doc = dynamic_cast<TDrawDocument*>(w.CurrentDocument());
        if (auto* manager = dynamic_cast<TSerDocManager*>(app.m_pDocManager); manager && doc)
            manager->FileSaveAs(*doc);
    });
    t.OnUpdateCommandId(CM_SAVE_AS, [&w](CCmdUI* ui) { ui->Enable(w.CurrentDocument() != nullptr); });
    t.OnCommandId(CM_FILE_SAVE, [&app, &w] {
        auto* doc = dynamic_cast<TDrawDocument*>(w.CurrentDocument());
        if (auto* manager = dynamic_cast<TSerDocManager*>(app.m_pDocManager); manager && doc)
            manager->FileSave(*doc);
    });
    t.OnUpdateCommandId(CM_FILE_SAVE, [&w](CCmdUI* ui) {
        CDocument* doc = w.CurrentDocument();
        // Save is offered only for a modified document.
        ui->Enable(doc && doc->IsModified());
    });
    t.OnCommandId(CM_ADD_VIEW, [&app, &w] { AddViewFor(app, w.CurrentDocument()); });
    t.OnUpdateCommandId(CM_ADD_VIEW, [&w](CCmdUI* ui) { ui->Enable(w.CurrentDocument() != nullptr); });

    // Online data of the packs.
    t.OnCommandRange(CM_EXPORT_PACK1, CM_EXPORT_PACK1 + 2,
                     [&app](UINT id) { app.ExportOnlineData(int(id - CM_EXPORT_PACK1) + 1); });
    // The command passes a 1-based pack, while the enabler indexes the online list with the
    // zero-based one.
    t.OnUpdateCommandRange(CM_EXPORT_PACK1, CM_EXPORT_PACK1 + 2, [&app](CCmdUI* ui) {
        ui->Enable(DataRecords(app, int(ui->m_nID - CM_EXPORT_PACK1)) > 0);
    });
    t.OnCommandId(CM_EXPORT_FILE, [&app] { app.ExportPackFile(); });
    t.OnCommandRange(CM_SAVE_ONLINE1, CM_SAVE_ONLINE1 + 2,
                     [&app](UINT id) { app.SaveOnlineData(int(id - CM_SAVE_ONLINE1) + 1); });
    t.OnUpdateCommandRange(CM_SAVE_ONLINE1, CM_SAVE_ONLINE1 + 2, [&app](CCmdUI* ui) {
        ui->Enable(DataRecords(app, int(ui->m_nID - CM_SAVE_ONLINE1)) > 0);
    });
    t.OnCommandRange(CM_PACK1_ONLINE, CM_PACK1_ONLINE + 2,
                     [this](UINT id) { PackOnline(int(id - CM_PACK1_ONLINE) + 1); });
    // Starting a pack online is refused once that pack has a document.
    t.OnUpdateCommandRange(CM_PACK1_ONLINE, CM_PACK1_ONLINE + 2,
                           [](CCmdUI* ui) { ui->Enable(PackDocuments[ui->m_nID - CM_PACK1_ONLINE] == nullptr); });

    // Presets.
    t.OnCommandRange(CM_AUTO_WINDOW1, CM_AUTO_WINDOW1 + 2, [&app](UINT id) {
        // AutoWindowGraph hands back a reference, so the flag is toggled in place.
        int32_t& flag = app.AutoWindowGraph(int(id - CM_AUTO_WINDOW1));
        flag = flag ? 0 : 1;
    });
    t.OnUpdateCommandRange(CM_AUTO_WINDOW1, CM_AUTO_WINDOW1 + 2, [&app](CCmdUI* ui) {
        ui->SetCheck(app.AutoWindowGraph(int(ui->m_nID - CM_AUTO_WINDOW1)) ? 1 : 0);
    });
    t.OnCommandRange(CM_SELECTION1, CM_SELECTION1 + 2, [&w](UINT id) {
        const int pack = int(id - CM_SELECTION1) + 1;
        // Unlike PackOnline, this dialog edits the global selection itself and stores its result
        // only on acceptance.
        TCrvSelDlg dialog(w.MainWindow(), &CurrentCurveSelections[pack - 1], pack == 1, true);
        if (kv::Ui().RunModal(dialog) == QDialog::Accepted)
            CurrentCurveSelections[pack - 1] = dialog.GetTransfer();
    });
    // Fit and ranges A to F of each pack; the Properties items between them
    // (11907, 11918) have handlers of their own and no enabler.
    const UINT rangeIds[][2] = {{CM_DESIGN1_FIT, CM_DESIGN1_FIT + 6},
                                {CM_DESIGN1_FIT + 10, CM_DESIGN1_FIT + 15},
                                {11917, 11917},
                                {CM_DESIGN1_FIT + 20, CM_DESIGN1_FIT + 26}};
    // Each block gets the same handler and enabler. DefaultRangeCommand decodes the id, so pack
    // 1's run and its separate id 11917 behave alike.
    for (const auto& ids : rangeIds) {
        t.OnCommandRange(ids[0], ids[1], [this](UINT id) {
            int pack = 0, range = 0;
            if (DefaultRangeCommand(id, pack, range))
                SetDefaultRange(pack, range);
        });
        // The tick shows only when all of the pack's range indices equal this range; mixed ranges
        // leave every item of the pack unticked.
        t.OnUpdateCommandRange(ids[0], ids[1], [this](CCmdUI* ui) {
            int pack = 0, range = 0;
            if (DefaultRangeCommand(ui->m_nID, pack, range))
                ui->SetCheck(AllRangesAre(pack, range) ? 1 : 0);
        });
    }
    for (UINT id : {CM_DESIGN1_PROPERTIES, CM_DESIGN2_PROPERTIES, CM_DESIGN3_PROPERTIES}) {
        // The pack number is 1-based here.
        const int pack = id == CM_DESIGN1_PROPERTIES ? 1 : id == CM_DESIGN2_PROPERTIES ? 2 : 3;
        t.OnCommandId(id, [&w, pack] {
            TCrvDesDlgXfer xfer;
            // Only the range indices are copied back on acceptance; the other fields of the result
            // are not used.
            xfer.storeAsDefault = 1;
            std::copy(std::begin(CurrentCurveSelections[pack - 1].rangeIndex),
                      std::end(CurrentCurveSelections[pack - 1].rangeIndex), std::begin(xfer.rangeIndex));
            TCrvDesDlg dialog(w.MainWindow(), &xfer, AxisDefinitionTable, AxisRowCount, RangeCount, pack == 1, true, 0);
            if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
                return;
            const TCrvDesDlgXfer& result = dialog.GetTransfer();
            std::copy(std::begin(result.rangeIndex), std::end(result.rangeIndex),
                      std::begin(CurrentCurveSelections[pack - 1].rangeIndex));
        });
    }
    t.OnCommandId(CM_CELL_LIMIT, [&app, &w] {
        // The dialog works on Presets().ucMin through the pointer, within 0 to 1000. In English it
        // is passed null texts.
        TUCLevelDlg dialog(w.MainWindow(), &app.Presets().ucMin, 0.0, 1000.0,
                           LanguageGerman ? "Schwellenspannung Zelle" : nullptr, LanguageGerman ? "UZMin:" : nullptr);
        kv::Ui().RunModal(dialog);
    });
    t.OnCommandId(CM_GRAPH_COLORS, [&w] {
        // Fifteen graph colours starting at index 1 of GraphColors.
        TCellColorDlg dialog(w.MainWindow(), &GraphColors[1], 15, Tr("Graph Colors", "Diagramm-Farben"),
                             Tr("Axis ", "Achse "));
        kv::Ui().RunModal(dialog);
    });
    t.OnCommandId(CM_CELL_COLORS, [&w] {
        TCellColorDlg dialog(w.MainWindow(), CellColors, 10, LanguageGerman ? "Zellen-Farben" : nullptr,
                             LanguageGerman ? "Zelle " : nullptr);
        kv::Ui().RunModal(dialog);
    });
    t.OnCommandId(CM_PEN_SIZES, [&w] {
        TPenSizeDlg dialog(w.MainWindow(), CellPenSizes, 14, 1, 4,
                           LanguageGerman ? "Strichst\xC3\xA4rke-Zellen" : nullptr, LanguageGerman ? "Zelle" : nullptr);
        kv::Ui().RunModal(dialog);
    });
    // Grid lines of five axes (flags 0 to 4), then Trickle (flag 5).
    t.OnCommandRange(CM_GRID_TIME, CM_TRICKLE, [](UINT id) {
        int32_t& flag = PresetFlags[id - CM_GRID_TIME];
        flag = flag ? 0 : 1;
    });
    t.OnUpdateCommandRange(CM_GRID_TIME, CM_TRICKLE,
                           [](CCmdUI* ui) { ui->SetCheck(PresetFlags[ui->m_nID - CM_GRID_TIME] ? 1 : 0); });
    t.OnCommandId(CM_FAST_DRAW, [&w] {
        TGraphDrawModeDlg dialog(w.MainWindow(), 0, 2, &GraphDrawMode);
        kv::Ui().RunModal(dialog);
    });
    t.OnUpdateCommandId(CM_FAST_DRAW, [](CCmdUI* ui) { ui->SetCheck(GraphDrawMode != 0 ? 1 : 0); });
    // Automatic saving stopped by a failed save shows unticked; choosing it
    // turns it on again.
    t.OnCommandId(CM_AUTO_SAVE, [&app] {
        // On and not stopped gives 0; off, or stopped by a failed save, gives 1. ResumeAutoSave
        // then clears the stopped state, so a stopped save chosen again ends up on and running.
        app.AutoSave() = app.AutoSave() && !app.IsAutoSaveStopped() ? 0 : 1;
        app.ResumeAutoSave();
    });
    t.OnUpdateCommandId(CM_AUTO_SAVE, [&app](CCmdUI* ui) {
        // Automatic saving cannot be chosen while pack files are not to be saved.
        ui->Enable(PresetFlags[FlagDoNotSavePackFiles] == 0);
        ui->SetCheck(app.AutoSave() && !app.IsAutoSaveStopped() ? 1 : 0);
    });
    t.OnCommandId(CM_DONT_SAVE, [&app] {
        // Switching don't-save either way turns automatic saving off.
        PresetFlags[FlagDoNotSavePackFiles] = PresetFlags[FlagDoNotSavePackFiles] ? 0 : 1;
        app.AutoSave() = 0;
        app.ResumeAutoSave();
    });
    t.OnUpdateCommandId(CM_DONT_SAVE, [](CCmdUI* ui) { ui->SetCheck(PresetFlags[FlagDoNotSavePackFiles] ? 1 : 0); });
    t.OnCommandId(CM_GERMAN, [this] { SwitchLanguage(true); });
    t.OnUpdateCommandId(CM_GERMAN, [](CCmdUI* ui) {
        ui->SetCheck(LanguageGerman ? 1 : 0);
        // Each language item is enabled only while it is not the current language, so choosing it
        // always switches.
        ui->Enable(!LanguageGerman);
    });
    t.OnCommandId(CM_ENGLISH, [this] { SwitchLanguage(false); });
    t.OnUpdateCommandId(CM_ENGLISH, [](CCmdUI* ui) {
        ui->SetCheck(LanguageGerman ? 0 : 1);
        ui->Enable(LanguageGerman != 0);
    });
    // Shared by the terminal and edit enablers. The copies capture w by reference, so they track
    // the current online frame.
    auto onlineShown = [&w] { return Visible(static_cast<QWidget*>(w.OnlineFrame())); };
    t.OnCommandId(CM_TERMINAL_MODE, [this] { SwitchTerminalMode(); });
    t.OnUpdateCommandId(CM_TERMINAL_MODE, [&app, onlineShown](CCmdUI* ui) {
        ui->Enable(onlineShown());
        ui->SetCheck(app.Presets().terminalMode ? 1 : 0);
    });

    // Time formats of the info windows.
    t.OnCommandId(CM_PACK_TIME_SEC, [&w] {
        // The open pack info windows rebuild their texts at once in the new format.
        PackInfoTimeSec = PackInfoTimeSec ? 0 : 1;
        for (int i = 0; i < 3; ++i)
            if (TAkkuInfoClientWindow* f = w.PackFrame(i))
                f->InfoWindow()->UpdateTexts();
    });
    t.OnUpdateCommandId(CM_PACK_TIME_SEC, [](CCmdUI* ui) { ui->SetCheck(PackInfoTimeSec ? 1 : 0); });
    t.OnCommandId(CM_CURSOR_TIME_SEC, [] { CursorInfoTimeSec = CursorInfoTimeSec ? 0 : 1; });
    t.OnUpdateCommandId(CM_CURSOR_TIME_SEC, [](CCmdUI* ui) { ui->SetCheck(CursorInfoTimeSec ? 1 : 0); });

    // The online window's commands: the list's, or else the terminal's.
    t.OnCommandRange(CM_EDIT_CLEAR_ALL, CM_EDIT_TERMINAL_MODE, [&w](UINT id) {
        // The list, when there is one, takes the command before the terminal.
        if (TOnlineListBox* list = w.OnlineList())
            list->Command(int(id));
        else if (TOnlineEdit* terminal = w.OnlineTerminal())
            terminal->Command(int(id));
    });
    t.OnUpdateCommandRange(CM_EDIT_CLEAR_ALL, CM_EDIT_TERMINAL_MODE, [&app, onlineShown](CCmdUI* ui) {
        // The third id of the range is always greyed. The terminal-mode item's tick mirrors the
        // preset.
        ui->Enable(onlineShown() && ui->m_nID != CM_EDIT_CLEAR_ALL + 2);
        if (ui->m_nID == CM_EDIT_TERMINAL_MODE)
            ui->SetCheck(app.Presets().terminalMode ? 1 : 0);
    });

    t.OnCommandId(CM_ABOUT, [&w] {
        TMirelAboutDlg dialog(w.MainWindow(), LanguageGerman != 0);
        kv::Ui().RunModal(dialog);
    });
}

void TMainCommands::RegisterFrameCommands(CMDIFrameWnd& frame)
{
    // The frame is captured by pointer, so it must outlive its handlers.
    CMDIFrameWnd* f = &frame;
    auto area = [f] { return f->GetMdiArea(); };
    auto hasChildren = [f](CCmdUI* ui) { ui->Enable(!f->GetChildren().empty()); };
    frame.OnCommandId(CM_CASCADE, [area] {
        if (QMdiArea* a = area())
            a->cascadeSubWindows();
    });
    // Side by side, or one below the other, over the whole client area.
    auto tile = [area](bool vertical) {
        // Only visible, non-minimised windows are arranged. Cell i starts at width·i/n with
        // width/n integer pixels, so 1000 pixels over 3 windows gives x 0, 333, 666 and a width of
        // 333.
        QMdiArea* a = area();
        if (!a)
            return;
        QList<QMdiSubWindow*> windows;
        for (QMdiSubWindow* s : a->subWindowList())
            if (s->isVisible() && !s->isMinimized())
                windows << s;
        // With no windows to arrange, n is 0 and nothing happens.
        const int n = int(windows.size());
        for (int i = 0; i < n; ++i) {
            const QRect r = a->viewport()->rect();
            QRect cell = vertical ? QRect(r.width() * i / n, 0, r.width() / n, r.height())
                                  : QRect(0, r.height() * i / n, r.width(), r.height() / n);
            // showNormal comes first so that a maximised window accepts the new geometry.
            windows[i]->showNormal();
            windows[i]->setGeometry(cell);
        }
    };
    frame.OnCommandId(CM_TILE_VERTICAL, [tile] { tile(true); });
    frame.OnCommandId(CM_TILE_HORIZONTAL, [tile] { tile(false); });
    frame.OnCommandId(CM_ARRANGE_ICONS, [area] {
        // The minimised windows in a row along the bottom.
        QMdiArea* a = area();
        if (!a)
            return;
        // Each minimised window is placed flush with the bottom of the viewport, right of the one
        // before.
        int x = 0;
        for (QMdiSubWindow* s : a->subWindowList())
            if (s->isMinimized()) {
                s->move(x, a->viewport()->height() - s->height());
                x += s->width();
            }
    });
    frame.OnCommandId(CM_CLOSE_ALL, [f] {
        CWinApp* app = AfxGetApp();
        // Closing goes ahead only when SaveAllModified returns true. The documents are then closed
        // and the remaining children destroyed.
        if (app && app->SaveAllModified()) {
            app->CloseAllDocuments(FALSE);
            // The last child is destroyed each pass until none remain.
            while (!f->GetChildren().empty())
                f->DestroyChild(f->GetChildren().back());
        }
    });
    // All five window commands are enabled only while the frame has children.
    for (UINT id : {CM_CASCADE, CM_TILE_VERTICAL, CM_TILE_HORIZONTAL, CM_ARRANGE_ICONS, CM_CLOSE_ALL})
        frame.OnUpdateCommandId(id, hasChildren);
    frame.OnCommandId(CM_STATUS_BAR, [f] {
        if (auto* window = qobject_cast<QMainWindow*>(f->GetWidget()))
            window->statusBar()->setVisible(!window->statusBar()->isVisible());
    });
    frame.OnUpdateCommandId(CM_STATUS_BAR, [f](CCmdUI* ui) {
        auto* window = qobject_cast<QMainWindow*>(f->GetWidget());
        // isHidden reads the bar's own state, so the tick stays right even while the main window
        // itself is not shown.
        ui->SetCheck(window && !window->statusBar()->isHidden() ? 1 : 0);
    });
    frame.OnCommandId(CM_EXIT, [f] {
        // The exit goes through Qt's close, so the widget's close event handling runs before
        // anything ends.
        if (QWidget* window = f->GetWidget())
            window->close();
    });
}

} // namespace legacy
