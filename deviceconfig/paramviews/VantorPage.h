#pragma once
// The page on which the user edits a vantor controller's parameter memory
// (tab "Einstellungen"). It lives in the modeless properties sheet of the main
// frame or inside the view of a parameter document. It shows the 23 parameter
// definitions of the controller parameter image in edits, check boxes and
// combo boxes, holds the vocabulary of model types, unit systems, time bases
// and pack types, enables and shows its controls by the model and the
// controller, starts reads and writes of the image and shows their outcome.
//
// The page is the image's owner (the last page set up, focused or started on
// a transfer): the image's messages arrive at OnVantorMessage. Its controls
// carry the ids of the page template and are found with Control(id).
#include "VantorControls.h"
#include "VantorImagePort.h"
#include "VantorVocabulary.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDeviceIdent;
class CDocument;
class CTimebase;
class CVantorArchive;
class CVantorBinData;
class CVantorSheet;
struct CVantorImageValues;
class QLabel;
class QProgressBar;
class QPushButton;

// True while the page's parameter controls are disabled / the whole page.
bool IsVantorEditLocked();
bool IsVantorPageLocked();

namespace vantor {
// Control ids of the page.
enum PageId : int {
    IdReset = 1099, IdTimebase = 1101, IdConfig = 1102, IdUnit = 1103, IdName = 1104, IdStatus = 1105,
    IdWrite = 1106, IdBrake = 1107, IdBackward = 1108, IdFullPosFW = 1109, IdStopPosFW = 1110,
    IdStopPosBW = 1111, IdFullPosBW = 1112, IdWayFW = 1113, IdWayBW = 1114, IdStartPower = 1116,
    IdUMin = 1119, IdPackType = 1188, IdCellCount = 1190, IdCellSpin = 1191, IdNote = 1192,
    IdPositionUnitFirst = 1163, IdPackVoltUnit = 1173, IdCellVoltUnit = 1174, IdProgress = 1036, IdLogo = 1147,
    IdRead = 1208, IdFormReset = 1209, IdPcToFile = 1222, IdFileToPc = 1223,
    IdFirstEdit = 1109, IdLastEdit = 1127, SpinOffset = 19
};
} // namespace vantor

class CVantorPage : public QWidget, public CVantorImageOwner
{
public:
    explicit CVantorPage(QWidget* parent = nullptr);
    ~CVantorPage() override;

    // The frame's identification, image and time base (before the window).
    void Bind(CDeviceIdent* ident, CVantorBinData* image, CTimebase* timebase);
    // The set-up: vocabulary, controls, enabling; TRUE. The image's messages
    // that arrive meanwhile (while the model dialog waits for the user, the
    // controller may speak and be read) are handled once it is over.
    BOOL Setup(CDocument* document);
    virtual void SerializeControls(CVantorArchive& archive);
    void Lock() { SetLocked(true); }
    void Unlock() { SetLocked(false); }
    // Sets the document's modified flag (when there is one) and the page's.
    void MarkModified(bool modified);
    bool IsPageModified() const { return m_changed; }

    // The dialog's initialisation: the logo becomes a link, the set-up runs
    // without a document and, in the open sheet, a read of the controller is
    // asked for.
    void InitDialog();
    // The page becomes the active page: filled from the image when a
    // controller is known.
    void OnSetActive();
    // Its window goes: the unit and pack type are kept, the image let go;
    // a page that never got its image gives back the lock flags it found.
    // The sheet's page keeps the values of its changes that no controller
    // holds: a parameter document may take the image over (and empty it)
    // before the sheet is opened again.
    void OnDestroyWindow();
    // The page's document closes: the image no longer holds its set (the
    // sheet that edits the controller next must not find it there, nor
    // write it), and nothing the page does from now on goes into the image.
    // A running transfer keeps the image it works on.
    void ReleaseImage();
    // The sheet applies the changes: collect and write.
    void OnOK();
    void SetSheet(CVantorSheet* sheet) { m_sheet = sheet; }
    CVantorSheet* GetSheet() const { return m_sheet; }

    // CVantorImageOwner
    LRESULT OnVantorMessage(UINT message, LPARAM lParam) override;
    CVantorPage* GetParameterPage() override { return this; }
    // A document's values, and changes of the page that no controller holds
    // (in the sheet too): a read that would replace them asks first.
    bool KeepsDocument() override { return m_document != nullptr || m_changed; }

    // ---- controls ----
    QWidget* Control(int id) const;
    template <class T> T* ControlAs(int id) const { return dynamic_cast<T*>(Control(id)); }
    CVantorEdit* Edit(int id) const { return ControlAs<CVantorEdit>(id); }
    void EnableControl(int id, bool enable);
    void ShowControl(int id, bool show);
    // The 25 labels that take their string-table text at binding.
    static const int* FurtherLabelIds(int& count);

    // ---- handlers (buttons, selections, edits) ----
    void OnRead();
    void OnWrite() { CollectAndWrite(); }
    void OnReset();
    void OnFormReset();
    void OnPcToFile();
    void OnFileToPc();
    void OnModelTypeChanged();
    void OnUnitChanged();
    void OnTimebaseChanged();
    void OnPackTypeChanged();
    void OnEditTextChanged(CVantorEdit& edit);
    void OnEditFocusLost(CVantorEdit& edit);
    void OnSpinStep(CVantorSpin& spin, int step);
    void OnCheckClicked(int id);

    // ---- the transfer's side ----
    void StartReading();
    // Locked, "Please wait until all data are read.", the progress bar.
    void ShowReading();
    // Shows what the image holds; no edit of the user's.
    void FillFromImage();
    // While one lives, texts the page shows for the image (its values, the
    // ranges of a model or a unit) are no change of the user's: the page's
    // changed state stays as it was.
    class ShownNotEdited
    {
    public:
        explicit ShownNotEdited(CVantorPage* page) : m_page(page), m_changed(page && page->m_changed) {}
        ~ShownNotEdited()
        {
            if (m_page)
                m_page->m_changed = m_changed;
        }
        ShownNotEdited(const ShownNotEdited&) = delete;
        ShownNotEdited& operator=(const ShownNotEdited&) = delete;

    private:
        QPointer<CVantorPage> m_page;
        bool m_changed;
    };
    // A read that arrived over values the page keeps: TRUE when the page
    // takes it, after the question about its changes when it has any.
    bool DocumentTakesRead();
    // The question about changes that no controller holds, as a modified
    // document asks it before it closes: Yes saves them first (a document,
    // or the sheet's values into a parameter file), No lets them go, Cancel
    // keeps them. TRUE when they may go.
    bool ChangesMayGo();
    // The sheet's values into a parameter file the user names; TRUE when written.
    bool SaveValuesToFile();
    // The end of a read that the page does not take: unlocked, with the
    // document's values back in the image.
    void UnlockKeepingDocument();
    void CollectAndWrite();
    // A write that did not reach the controller, said in a box: what was
    // not written (the document's set or the page's) and `cause`.
    void ReportNotWritten(const std::string& cause);
    void ErrorReset(const std::string& text);
    uint16_t CollectTeachMode() const;
    void ApplyEnablingRules(bool wing, bool heli);
    void RefreshVoltageLabels();

    // Reads the check boxes into the check values (save) or sets them.
    void UpdateData(bool save);

    CDocument* GetDocument() const { return m_document; }
    CVantorBinData* GetImage() const { return m_image; }
    CDeviceIdent* GetIdent() const { return m_ident; }
    bool IsSeries() const { return m_isSeries; }
    bool IsInitialised() const { return m_initialised; }
    bool IsInSetup() const { return m_inSetup; }
    int brakeChecked = 0;
    int backwardChecked = 0;

    // Asks for the controller model when none is identified (the new
    // parameter document dialog); a designation, or nothing on Cancel.
    // Tests replace it.
    using ModelChooser = std::function<std::optional<std::string>(QWidget* parent)>;
    static ModelChooser& ModelPrompt();

private:
    void BuildLayout();
    // The set-up; afterwards the controls show `shown` (lines of a
    // parameter file, SaveControls) when it is given.
    void RunSetup(CDocument* document, const std::vector<BYTE>* shown);
    void SetupSteps(CDocument* document);
    // What the controls show, as the lines "PC -> File" writes, and back.
    std::vector<BYTE> SaveControls();
    void LoadControls(const std::vector<BYTE>& lines);
    void HandleDeferredMessages();
    template <class T, class... Args> T* Make(int id, Args&&... args);
    QLabel* MakeLabel(int id, const QString& text = QString());
    void ApplyModelToImage();
    void RefreshUnitLabels();
    void OpenParameterWebPage();
    void ApplyCurrentEnablingRules();
    void SetLocked(bool locked);
    void PostSheetClose();
    // Read, Write and Reset with no open port: refused with the page's
    // communication error and the stop sound, the page left as it was.
    bool RefusedWithoutPort();
    // Asks the image for a write of what it holds; the page is locked.
    void StartWriting();

    // The control that had the focus when a lock took it away, and where Qt
    // put the focus then: an unlock gives it back unless the user has moved on.
    QPointer<QWidget> m_focusBeforeLock;
    QPointer<QWidget> m_focusAfterLock;

    std::map<int, QWidget*> m_controls;
    // The captions of the two travels (no controls of their own) go with them.
    QLabel* m_travelForwardCaption = nullptr;
    QLabel* m_travelBackwardCaption = nullptr;
    CDeviceIdent* m_ident = nullptr;
    CVantorBinData* m_image = nullptr;
    CTimebase* m_timebase = nullptr;
    CDocument* m_document = nullptr;
    CVantorSheet* m_sheet = nullptr;
    bool m_initialised = false;
    // The unit system and pack type the page started with.
    std::string m_unitAtStart;
    std::string m_packTypeAtStart;
    bool m_isSeries = false;
    bool m_changed = false;
    // Set by ReleaseImage: the page's edits stay out of the image.
    bool m_released = false;
    // The image's values as the sheet's page left them with its changes.
    std::unique_ptr<CVantorImageValues> m_heldValues;
    bool m_questionOpen = false;
    // A write this page asked for has not ended yet.
    bool m_writing = false;
    bool m_inSetup = false;
    // Messages of the image that came during the set-up, in order; handled
    // after it, when a read they announce has been asked for already.
    std::vector<std::pair<UINT, LPARAM>> m_deferred;
    bool m_handlingDeferred = false;
    // The two process-wide flags as this page found them before it first
    // set them.
    bool m_locksTaken = false;
    bool m_pageLockFound = false;
    bool m_editLockFound = false;

    CVantorList<CConfigData> m_models;
    CVantorList<CUnitData> m_units;
    CVantorList<CTimebaseData> m_timebases;
    CVantorList<CTypeofPackData> m_packs;

    friend class CVantorBinData;
};
