// The parameter page's set-up, vocabulary, editing and enabling rules.
#include "VantorPage.h"

#include "DeviceIdent.h"
#include "DocView.h"
#include "EngineParameterImage.h"
#include "FileNewVantorDlg.h"
#include "MainFirmUpd.h"
#include "Profile.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UiServices.h"
#include "VantorArchive.h"
#include "VantorBinData.h"
#include "VantorSheet.h"
#include "VantorStringIds.h"
#include "VantorTransfer.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace {

using namespace vantor;

// Process-wide flags that every page shares. SetLocked sets both to the same value, and
// ApplyEnablingRules reads EditLocked, so a lock taken by one page shows in the next page's rules.
bool EditLocked = false;
bool PageLocked = false;
// The page that set the two flags last.
const CVantorPage* LastLocker = nullptr;

// Groups of control ids that SetGroup switches as one. Recording and temperature follow the series
// flag, brake and backward follow their check values, positions follow the lock and the model, and
// parameters and commands follow SetLocked.
const int kRecording[] = {1203, 1181, 1101};
const int kBrake[] = {1204, 1158, 1121, 1140, 1175, 1159, 1122, 1141, 1176};
const int kBackward[] = {1205, 1160, 1123, 1142, 1177, 1161, 1124, 1143, 1178, 1162, 1125, 1144, 1179};
const int kTemperature[] = {1198, 1182, 1126, 1145, 1184, 1183, 1127, 1146, 1185};
const int kForwardPositions[] = {1148, 1109, 1128, 1163, 1149, 1110, 1129, 1164, 1113, 1132, 1167};
const int kBackwardPositions[] = {1150, 1111, 1130, 1165, 1151, 1112, 1131, 1166, 1114, 1133, 1168};
const int kParameters[] = {1180, 1152, 1115, 1134, 1169, 1153, 1116, 1135, 1170, 1154, 1117, 1136, 1171,
                           1155, 1118, 1137, 1172, 1156, 1119, 1138, 1173, 1157, 1120, 1139, 1174};
const int kCommands[] = {1186, 1103, 1099, 1106, 1208, 1209, 1222, 1223};

QString SetupText(UINT id)
{
    return QString::fromStdString(kv::LoadString(id));
}

// Enables every control of the group. With show set, it also hides the disabled controls and shows
// the enabled ones, so show=false only greys them out. For example, SetGroup(kBrake, false, true)
// hides all nine brake controls.
template <std::size_t N> void SetGroup(CVantorPage& page, const int (&ids)[N], bool enable, bool show)
{
    for (int id : ids) {
        page.EnableControl(id, enable);
        if (show)
            page.ShowControl(id, enable);
    }
}

// Replaces the items with names in their order and leaves nothing selected (index -1), so the
// caller must pick the current entry afterwards.
void FillCombo(CVantorComboBox* combo, const std::vector<std::string>& names)
{
    combo->clear();
    for (const std::string& n : names)
        combo->addItem(QString::fromStdString(n));
    combo->setCurrentIndex(-1);
}

// Gives an empty string when the id is no combo box, so callers can compare the result with names
// without a null check.
std::string ComboText(const CVantorPage& page, int id)
{
    auto* combo = page.ControlAs<CVantorComboBox>(id);
    return combo ? combo->currentText().toStdString() : std::string();
}

} // namespace

bool IsVantorEditLocked()
{
    return EditLocked;
}

bool IsVantorPageLocked()
{
    return PageLocked;
}

// The function-local static means that a replacement assigned through the returned reference holds
// for every later call. The default runs the new-document model dialog modally and yields its
// selection, or nullopt when the dialog is not accepted.
CVantorPage::ModelChooser& CVantorPage::ModelPrompt()
{
    static ModelChooser chooser = [](QWidget* parent) -> std::optional<std::string> {
        CFileNewVantorDlg dialog(parent);
        if (kv::Ui().RunModal(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetSelection();
    };
    return chooser;
}

// Only stores the pointers. It must come before Setup: without an ident or image, SetupSteps only
// locks or unlocks by the name label and returns.
void CVantorPage::Bind(CDeviceIdent* ident, CVantorBinData* image, CTimebase* timebase)
{
    m_ident = ident;
    m_image = image;
    m_timebase = timebase;
}

// Keeps the document's modified flag and m_changed in step. Without a document only m_changed
// changes, which KeepsDocument and OnDestroyWindow read for the sheet's page.
void CVantorPage::MarkModified(bool modified)
{
    if (m_document)
        m_document->SetModifiedFlag(modified ? TRUE : FALSE);
    m_changed = modified;
}

// Exchanges the two check boxes with brakeChecked and backwardChecked. On save, a partially
// checked box counts as checked. Both controls are expected to exist.
void CVantorPage::UpdateData(bool save)
{
    auto* brake = ControlAs<CVantorButton>(IdBrake);
    auto* backward = ControlAs<CVantorButton>(IdBackward);
    if (save) {
        brakeChecked = brake->checkState() != Qt::Unchecked ? 1 : 0;
        backwardChecked = backward->checkState() != Qt::Unchecked ? 1 : 0;
    } else {
        brake->setChecked(brakeChecked != 0);
        backward->setChecked(backwardChecked != 0);
    }
}

// Always returns TRUE, even when no ident or image is bound and the set-up only locks.
BOOL CVantorPage::Setup(CDocument* document)
{
    RunSetup(document, nullptr);
    return TRUE;
}

// Only the outermost call (m_inSetup not yet set) restores the flags it found, clears m_inSetup
// and replays deferred messages. A nested call only runs the steps and loads the shown lines.
void CVantorPage::RunSetup(CDocument* document, const std::vector<BYTE>* shown)
{
    const bool outer = !m_inSetup;
    // Setting the page up is no edit: a document that the user has not
    // changed does not ask about changes on closing after it.
    const bool documentModified = document && document->IsModified();
    const bool pageChanged = m_changed;
    m_inSetup = true;
    SetupSteps(document);
    // Before the image's messages that waited: a read they bring in is
    // newer than what the page showed.
    if (shown)
        LoadControls(*shown);
    // SetupSteps calls OnModelTypeChanged, which marks the page modified. A clean document is set
    // back to unmodified here, and m_changed goes back to its earlier value.
    if (outer) {
        if (document)
            document->SetModifiedFlag(documentModified ? TRUE : FALSE);
        m_changed = pageChanged;
        m_inSetup = false;
        HandleDeferredMessages();
    }
}

// Replays the deferred image messages in arrival order. A replayed message that runs a set-up ends
// by calling this again; the guard stops that call from starting a second loop, and the outer loop
// carries on with the rest.
void CVantorPage::HandleDeferredMessages()
{
    if (m_handlingDeferred)
        return;
    m_handlingDeferred = true;
    while (!m_deferred.empty() && !m_inSetup) {
        const std::pair<UINT, LPARAM> next = m_deferred.front();
        // Removed before it is handled, so a message deferred by a handler joins the back of the
        // queue and nothing is replayed twice.
        m_deferred.erase(m_deferred.begin());
        OnVantorMessage(next.first, next.second);
    }
    m_handlingDeferred = false;
}

// Without an ident or image, only the document is taken and the page is locked by its name label.
// Otherwise the steps fill the four vocabularies, each with its change handler, then bind the
// definitions and lock by the name.
void CVantorPage::SetupSteps(CDocument* document)
{
    m_document = document;
    auto* nameLabel = ControlAs<CVantorStatic>(IdName);
    if (!m_ident || !m_image) {
        if (nameLabel->text().isEmpty())
            Lock();
        else
            Unlock();
        return;
    }

    // 1-2: owner, colours, the controller's name and the status.
    m_initialised = true;
    m_image->SetOwner(this);
    nameLabel->SetTextColor(RGB(0, 127, 0));
    nameLabel->SetFontSize(12);
    auto* status = ControlAs<CVantorStatic>(IdStatus);
    status->SetTextColor(RGB(0, 127, 0));
    status->SetFontSize(9);
    auto* note = ControlAs<CVantorStatic>(IdNote);
    note->SetTextColor(RGB(255, 0, 0));
    note->SetFontSize(9);
    const QString name = m_ident->BuildDisplayName();
    nameLabel->SetText(name);
    m_isSeries = m_ident->IsVantorSeries();
    status->SetText(SetupText(name.isEmpty() ? IDS_CONNECT_FIRST : IDS_WRITE_AFTER_CHANGES));

    // 3: no controller: the user names the model.
    if (name.isEmpty()) {
        // The chosen designation is parsed as a banner line to learn the series flag and the model
        // text for the image. On Cancel the name stays empty, so step 8 clears the values and step
        // 10 locks. A sheet without a document is also asked to close.
        if (const std::optional<std::string> chosen = ModelPrompt()(this)) {
            nameLabel->SetText(QString::fromStdString(*chosen));
            CDeviceIdent chosenIdent;
            chosenIdent.ParseBannerLine(chosen->c_str(), static_cast<int>(chosen->size()), 1);
            m_isSeries = chosenIdent.IsVantorSeries();
            m_image->PrepareForModel(chosenIdent.GetModelText());
        } else if (!m_document && m_sheet) {
            PostSheetClose();
        }
    }

    // 4: model types.
    m_models.items = ModelTypes();
    // The default element carries 0xFFFF, the same value ApplyModelToImage passes for a text that
    // is no model type.
    m_models.defaultElement = CConfigData{std::string(), 0xFFFF};
    std::vector<std::string> names;
    for (const CConfigData& m : m_models.items)
        names.push_back(m.name);
    FillCombo(ControlAs<CVantorComboBox>(IdConfig), names);
    // Nothing is selected after FillCombo, so the handler sees an empty text. That is neither wing
    // nor heli, so both check values become 1 and the image gets 0xFFFF.
    OnModelTypeChanged();

    // 5: unit systems, the one of the settings.
    m_units.items = UnitSystems();
    m_units.defaultElement = m_units.Find(DefaultUnitName);
    auto* unit = ControlAs<CVantorComboBox>(IdUnit);
    unit->SetName("Unit");
    unit->SetNotifyMessage(WM_VANTOR_UNITS);
    names.clear();
    for (const CUnitData& u : m_units.items)
        names.push_back(u.name);
    FillCombo(unit, names);
    // Takes the unit from the settings. A name missing from the list falls back to the default
    // element's name before the lookup in the combo.
    std::string unitName = GetProfileString("Settings", "Unit", DefaultUnitName);
    if (!m_units.Contains(unitName))
        unitName = m_units.defaultElement.name;
    unit->setCurrentIndex(unit->findText(QString::fromStdString(unitName)));
    OnUnitChanged();

    // 6: time bases.
    m_timebases.items = Timebases();
    m_timebases.defaultElement = CTimebaseData{};
    names.clear();
    for (const CTimebaseData& t : m_timebases.items)
        names.push_back(t.name);
    FillCombo(ControlAs<CVantorComboBox>(IdTimebase), names);

    // 7: pack types, the one of the settings.
    m_packs.items = PackTypes();
    m_packs.defaultElement = CTypeofPackData{};
    auto* pack = ControlAs<CVantorComboBox>(IdPackType);
    names.clear();
    for (const CTypeofPackData& p : m_packs.items)
        names.push_back(p.name);
    FillCombo(pack, names);
    const std::string packName = GetProfileString("Settings", "TypeofPack", "Auto");
    // A name that is no pack type goes to the combo's prefix search as empty.
    const int packIndex = m_packs.Contains(packName) ? pack->findText(QString::fromStdString(packName))
                                                     : pack->FindPrefix(QString());
    pack->setCurrentIndex(packIndex);
    OnPackTypeChanged();
    // Recorded after both combos are set, so OnDestroyWindow can tell the user's choice from the
    // value the page started with.
    m_unitAtStart = ComboText(*this, IdUnit);
    m_packTypeAtStart = ComboText(*this, IdPackType);

    // 8: the definitions bound to the controls; values cleared without a name.
    const bool noName = nameLabel->text().isEmpty();
    m_image->BindControls(*this, noName);

    // 9-10: progress, locking.
    auto* progress = static_cast<QProgressBar*>(Control(IdProgress));
    progress->hide();
    progress->setRange(0, 1025);
    progress->setValue(0);
    // A page without a controller name (no controller and no chosen model) stays locked.
    if (noName)
        Lock();
    else
        Unlock();
}

// Gives the image the selected model's value, or 0xFFFF for an empty or unknown text. It does
// nothing without an image.
void CVantorPage::ApplyModelToImage()
{
    if (!m_image)
        return;
    const std::string text = ComboText(*this, IdConfig);
    const int value = m_models.Contains(text) ? m_models.Find(text).value : 0xFFFF;
    m_image->ApplyModelDefaults(static_cast<uint16_t>(value));
}

// The model sets the check values first. Wing turns brake on and backward off, heli turns both
// off, and anything else, including no selection, turns both on. ApplyEnablingRules reads these
// values, then UpdateData(false) puts them into the boxes.
void CVantorPage::OnModelTypeChanged()
{
    MarkModified(true);
    const std::string text = ComboText(*this, IdConfig);
    const bool wing = text == "wing";
    const bool heli = text == "heli";
    if (wing) {
        brakeChecked = 1;
        backwardChecked = 0;
    } else if (heli) {
        brakeChecked = backwardChecked = 0;
    } else {
        brakeChecked = backwardChecked = 1;
    }
    ApplyEnablingRules(wing, heli);
    UpdateData(false);
    ApplyModelToImage();
}

// Sets the six labels from IdPositionUnitFirst to IdPositionUnitFirst + 5 to the unit's text; an
// id without a label is skipped.
void CVantorPage::RefreshUnitLabels()
{
    const CUnitData& unit = m_units.Find(ComboText(*this, IdUnit));
    for (int id = IdPositionUnitFirst; id < IdPositionUnitFirst + 6; ++id)
        if (auto* label = ControlAs<QLabel>(id))
            label->setText(QString::fromStdString(unit.unitText));
}

// The image gets the unit before ApplyUnitRange, so the ranges of the definitions from the forward
// stop position through the backward way are converted in the new unit. The Def constants less one
// index those definitions.
void CVantorPage::OnUnitChanged()
{
    const CUnitData& unit = m_units.Find(ComboText(*this, IdUnit));
    if (m_image)
        m_image->SetUnitData(unit);
    RefreshUnitLabels();
    if (m_image)
        for (int i = DefStopPosFW - 1; i <= DefWayBW - 1; ++i)
            m_image->ApplyUnitRange(i, *this, unit);
    ApplyModelToImage();
}

// Marks the page modified even when nothing is sent. Only a series controller with an image gets
// the time base's code, and an unknown text sends nothing.
void CVantorPage::OnTimebaseChanged()
{
    MarkModified(true);
    if (!m_isSeries || !m_image)
        return;
    const std::string text = ComboText(*this, IdTimebase);
    if (!m_timebases.Contains(text))
        return;
    m_image->SendChar(m_timebases.Find(text).code);
}

// Unlike a model or time base change, a pack type change does not mark the page modified.
void CVantorPage::OnPackTypeChanged()
{
    const CTypeofPackData& pack = m_packs.Find(ComboText(*this, IdPackType));
    if (m_image)
        m_image->SetTypeOfPack(pack);
    RefreshVoltageLabels();
}

// The pack voltage shows "V" only while the UMin edit has text; the cell voltage always shows it.
// The UMin edit is expected to exist.
void CVantorPage::RefreshVoltageLabels()
{
    if (auto* pack = ControlAs<QLabel>(IdPackVoltUnit))
        pack->setText(Edit(IdUMin)->text().isEmpty() ? QString() : QStringLiteral("V"));
    if (auto* cell = ControlAs<QLabel>(IdCellVoltUnit))
        cell->setText(QStringLiteral("V"));
}

// Edits outside IdFirstEdit..IdLastEdit are ignored entirely. In range, a typed edit with a spin
// at id + SpinOffset (1109 gives 1128) moves the spin to the converted raw value, or to the
// definition's default when the text does not convert.
void CVantorPage::OnEditTextChanged(CVantorEdit& edit)
{
    const int id = ControlIdOf(&edit);
    if (id < IdFirstEdit || id > IdLastEdit)
        return;
    auto* spin = ControlAs<CVantorSpin>(id + SpinOffset);
    if (m_image && edit.GetType() > 0 && spin) {
        const CVantorEditDefinition* def = m_image->GetDefinition(edit.GetType());
        uint16_t raw = m_image->FromPhysical(def, edit.GetValue(), false);
        if (raw == NoRaw && def)
            raw = def->defaultRaw;
        if (raw != NoRaw)
            spin->SetPos32(raw);
    }
    MarkModified(true);
}

// Positions are checked against each other only for a typed edit in range while the image is not
// released; the tip is hidden in every case.
void CVantorPage::OnEditFocusLost(CVantorEdit& edit)
{
    const int id = ControlIdOf(&edit);
    if (m_image && !m_released && edit.GetType() > 0 && id >= IdFirstEdit && id <= IdLastEdit) {
        m_image->CheckPositions(edit, *this);
        // The unit label of the pack voltage follows its edit.
        RefreshVoltageLabels();
    }
    edit.HideTip();
}

// The spin's target becomes the raw value: the image stores it, the edit shows it formatted, and
// the positions are checked. Without an image, after ReleaseImage, or without a typed edit at id -
// SpinOffset, nothing changes, not even the spin.
void CVantorPage::OnSpinStep(CVantorSpin& spin, int step)
{
    const int position = spin.StepTarget(step);
    CVantorEdit* edit = Edit(ControlIdOf(&spin) - SpinOffset);
    if (!m_image || m_released || !edit || edit->GetType() <= 0)
        return;
    const CVantorEditDefinition* def = m_image->GetDefinition(edit->GetType());
    m_image->SetRawValueByDef(def, static_cast<uint16_t>(position));
    edit->setText(QString::fromStdString(m_image->FormatValue(def)));
    m_image->CheckPositions(*edit, *this);
    RefreshVoltageLabels();
    spin.SetPos32(position);
    MarkModified(true);
}

// The boxes are read first, then only the clicked box's group is enabled and shown by its state;
// the other group keeps its state.
void CVantorPage::OnCheckClicked(int id)
{
    MarkModified(true);
    UpdateData(true);
    const bool on = (id == IdBrake ? brakeChecked : backwardChecked) != 0;
    if (id == IdBrake)
        SetGroup(*this, kBrake, on, true);
    else
        SetGroup(*this, kBackward, on, true);
}

// The model combo may change only when unlocked and the controller is a series one or the image
// has no model word. Backward positions, the backward box and the backward group need neither wing
// nor heli, and the brake box and group need no heli. The groups also need their check value, so
// an unlocked wing with brakeChecked 1 shows brake and hides backward.
void CVantorPage::ApplyEnablingRules(bool wing, bool heli)
{
    const bool locked = EditLocked;
    const bool series = m_isSeries;
    const bool noModelWord = !m_image || m_image->GetConfigRaw() == NoRaw;
    EnableControl(IdConfig, !locked && (series || noModelWord));
    SetGroup(*this, kForwardPositions, !locked, false);
    if (m_travelForwardCaption)
        m_travelForwardCaption->setEnabled(!locked);
    const bool backwardPositions = !locked && !wing && !heli;
    SetGroup(*this, kBackwardPositions, backwardPositions, true);
    if (m_travelBackwardCaption)
        m_travelBackwardCaption->setVisible(backwardPositions);
    EnableControl(IdBackward, backwardPositions);
    ShowControl(IdBackward, backwardPositions);
    EnableControl(IdBrake, !locked && !heli);
    ShowControl(IdBrake, !locked && !heli);
    SetGroup(*this, kBrake, !locked && brakeChecked && !heli, true);
    SetGroup(*this, kBackward, !locked && backwardChecked && !wing && !heli, true);
    SetGroup(*this, kRecording, !locked && series, false);
    SetGroup(*this, kTemperature, !locked && series, true);
}

// Wing and heli come from the bits of the image's model word; without a word (NoRaw) the model
// counts as neither.
void CVantorPage::ApplyCurrentEnablingRules()
{
    const uint16_t word = m_image ? m_image->GetConfigRaw() : NoRaw;
    const bool known = word != NoRaw;
    ApplyEnablingRules(known && (word & MaskWing), known && (word & MaskHeli));
}

// The first call records the flags as it found them, for OnDestroyWindow to give back. Every call
// makes this page the last locker. The focus is read before anything is disabled.
void CVantorPage::SetLocked(bool locked)
{
    if (!m_locksTaken) {
        m_locksTaken = true;
        m_pageLockFound = PageLocked;
        m_editLockFound = EditLocked;
    }
    LastLocker = this;
    QWidget* focus = QApplication::focusWidget();
    const bool focusInPage = focus && isAncestorOf(focus);
    PageLocked = locked;
    SetGroup(*this, kCommands, !locked, false);
    // Tessarin's page has no file commands: their buttons show it.
    if (kv::CurrentProgram().IsTessarin()) {
        EnableControl(IdPcToFile, false);
        EnableControl(IdFileToPc, false);
    }
    // EditLocked must be set before ApplyCurrentEnablingRules, which reads it.
    EditLocked = locked;
    SetGroup(*this, kParameters, !locked, false);
    ApplyCurrentEnablingRules();
    // Disabling the focused control sends the focus elsewhere, often out of
    // the page (to the ribbon) or nowhere: a keyboard user would be lost
    // after every transfer.
    if (locked) {
        // Only the first lock that takes the focus away records it; a later lock while the page is
        // locked keeps the first record.
        if (focusInPage && !focus->isEnabled() && !m_focusBeforeLock) {
            m_focusBeforeLock = focus;
            m_focusAfterLock = QApplication::focusWidget();
        }
        return;
    }
    QWidget* back = m_focusBeforeLock;
    QWidget* movedTo = m_focusAfterLock;
    m_focusBeforeLock = nullptr;
    m_focusAfterLock = nullptr;
    // The focus goes back only when the old control can take it again and the focus is still where
    // Qt put it, so a user who moved on keeps their place.
    if (back && back->isEnabled() && back->isVisible() && QApplication::focusWidget() == movedTo)
        back->setFocus(Qt::OtherFocusReason);
}

// Fills only when the name label has text, that is, when a controller is named or chosen.
void CVantorPage::OnSetActive()
{
    if (!ControlAs<QLabel>(IdName)->text().isEmpty())
        FillFromImage();
}

// Held values are kept only for the sheet's page (no document) with changes and a complete image;
// any earlier held values are dropped first.
void CVantorPage::OnDestroyWindow()
{
    m_heldValues.reset();
    if (m_sheet && !m_document && m_image && m_changed && m_image->IsComplete())
        m_heldValues = std::make_unique<CVantorImageValues>(m_image->GetValues());
    if (m_initialised) {
        // What the user did not change is not written over another program's choice.
        WriteProfileSetting("Settings", "Unit", ComboText(*this, IdUnit), m_unitAtStart);
        WriteProfileSetting("Settings", "TypeofPack", ComboText(*this, IdPackType), m_packTypeAtStart);
    }
    // Lets the image go only while this page still owns it, since another page may have taken it
    // over.
    if (m_image && m_image->GetOwner() == this)
        m_image->SetOwner(nullptr);
    // A page that never got its image (the page of a parameter file whose
    // open failed) locked the frame's commands only for its own set-up: it
    // gives back the flags it found, unless another page has set them since.
    if (LastLocker == this) {
        if (!m_image && m_locksTaken) {
            PageLocked = m_pageLockFound;
            EditLocked = m_editLockFound;
        }
        LastLocker = nullptr;
    }
}

// Runs once, and only for a document page with an image. The image is reset for its model only
// when no read is armed or running and no write is pending.
void CVantorPage::ReleaseImage()
{
    if (!m_image || !m_document || m_released)
        return;
    m_released = true;
    const vantor::TransferStatus transfer = vantor::GetTransferStatus();
    if (!transfer.readArmed && !transfer.readActive && !transfer.writePending)
        m_image->ResetForModel();
    if (m_image->GetOwner() == this)
        m_image->SetOwner(nullptr);
}

void CVantorPage::PostSheetClose()
{
    if (m_sheet)
        m_sheet->PostMessage(WM_COMMAND, IDCLOSE_COMMAND);
}

// Stores the controls into memory and returns the bytes. LoadControls feeds such bytes back
// through the same SerializeControls, so both directions visit the controls in one order.
std::vector<BYTE> CVantorPage::SaveControls()
{
    CMemFile file;
    CVantorArchive archive(&file, CArchive::store);
    SerializeControls(archive);
    archive.Close();
    return file.Data();
}

void CVantorPage::LoadControls(const std::vector<BYTE>& lines)
{
    CMemFile file(lines);
    CVantorArchive archive(&file, CArchive::load);
    SerializeControls(archive);
}

// Order: the unit combo, then for each definition (at most DefinitionCount) its first control and
// a second check box. Storing and loading must visit the same controls in the same order, or the
// lines shift. Without an image nothing is read or written.
void CVantorPage::SerializeControls(CVantorArchive& archive)
{
    if (!m_image)
        return;
    ControlAs<CVantorComboBox>(IdUnit)->Serialize(archive);
    const auto& definitions = m_image->GetDefinitions();
    const std::size_t count = std::min<std::size_t>(definitions.size(), DefinitionCount);
    for (std::size_t i = 0; i < count; ++i) {
        const CVantorEditDefinition& def = definitions[i];
        QWidget* first = Control(def.firstControl);
        if (auto* edit = dynamic_cast<CVantorEdit*>(first)) {
            // Only a value read from the file goes to the image: the text of
            // an edit without its line is what the rebuilt page shows for
            // the image (the RPM limit's text for no value would become one).
            if (edit->Serialize(archive)) {
                m_image->TakeOverEditValue(*edit);
                RefreshVoltageLabels();
            }
        } else if (auto* combo = dynamic_cast<CVantorComboBox*>(first)) {
            combo->Serialize(archive);
        } else if (auto* button = dynamic_cast<CVantorButton*>(first)) {
            button->Serialize(archive);
        }
        if (auto* second = dynamic_cast<CVantorButton*>(Control(def.secondControl)))
            second->Serialize(archive);
    }
    if (archive.IsLoading()) {
        // The groups follow the check boxes and the model just read.
        UpdateData(true);
        const std::string model = ComboText(*this, IdConfig);
        ApplyEnablingRules(model == "wing", model == "heli");
        ApplyModelToImage();
    }
}
