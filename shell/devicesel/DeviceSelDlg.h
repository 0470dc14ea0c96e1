#pragma once
// The device selection: a modeless window with the five device kinds as
// pictures, the two start-up check boxes and the maker's logo. Its OK posts
// WM_SELECT_DEVICE (entry index, device kind) to the main window and stores
// the entry under "Settings"/"DeviceType"; in start-up mode the stored kind
// is announced at once (wParam -1) and Cancel ends the program.
//
// The object lives with the application; its window exists from a showing
// until OK, Cancel or the frame's command closes it.
#include "ImageDeviceData.h"
#include "Settings.h"
#include "WinTypes.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <string>

// To the main window: wParam the entry of the device list (-1: the stored
// kind announced at start-up), lParam the device kind (-1 all kinds).
constexpr UINT WM_SELECT_DEVICE = WM_USER + 1001;

class QCheckBox;
class CStaticLink;
class QLabel;
class QListWidget;
class QPushButton;

class CDeviceSelDlg {
public:
    static constexpr int EntryCount = 5;
    static constexpr UINT LogoId = 1147;
    static constexpr UINT ListId = 1066;

    CDeviceSelDlg();
    ~CDeviceSelDlg();
    CDeviceSelDlg(const CDeviceSelDlg&) = delete;
    CDeviceSelDlg& operator=(const CDeviceSelDlg&) = delete;

    // The settings shown as the two check boxes (not owned; null: none).
    void SetSettings(CSettingsArray* settings) { m_settings = settings; }
    // Creates the window modeless over `parent` (none: a window of its own)
    // and shows it; startupMode: Cancel ends the program and the stored kind
    // is announced at once.
    void Show(QWidget* parent, bool startupMode);
    // As Show, but the window confirms the stored entry by itself (OK is
    // queued) and shows only when there is none to confirm.
    void ConfirmAtOnce(QWidget* parent, bool startupMode);
    bool IsShown() const;
    // Destroys the window without an answer (the frame's command).
    void Close();
    // The "New vantor parameter" setting (the second of the list), 0 without one.
    int GetNewVantorParameter() const;
    // The entry at index (0..4) as the last showing built it; null outside.
    const CImageDeviceData* GetEntry(int index) const;

    // The window's handlers.
    void OnInitDialog();
    // Qt reports selection changes: each deselected item, then each selected
    // one, goes through this rule.
    void OnItemChanged(int item);
    // A double click (doubleClick) or Enter on an item: OK.
    void OnItemActivate(int item, bool doubleClick);
    void OnOK();
    void OnCancel();
    void OnClickedLogo();
    void ApplyLabelStyle();
    // Queues OK for the window (the start-up's confirmation of the stored kind).
    void PostOK();

    QDialog* Window() const { return m_window.data(); }
    QListWidget* List() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QCheckBox* Box(int i) const { return m_boxes[std::size_t(i)]; }
    QLabel* TitleLabel() const { return m_title; }
    QLabel* PromptLabel() const { return m_prompt; }
    CStaticLink* Logo() const { return m_logo; }
    const std::string& GetChosenName() const { return m_chosenName; }
    int GetChosenKind() const { return m_chosenKind; }
    int GetStoredIndex() const { return m_storedIndex; }
    bool IsStartupMode() const { return m_startupMode; }

private:
    class DialogWindow;
    void BuildWindow(QWidget* parent);
    void ShowWindow();
    void ShowOverFrame();
    void Destroy();
    // The first two entries of the settings list that are bool settings.
    CBoolSetting* BoolSetting(int i) const;

    CSettingsArray* m_settings = nullptr;
    bool m_startupMode = false;
    int m_storedIndex = -1;
    std::string m_chosenName;
    int m_chosenKind = -1;
    std::array<CImageDeviceData, EntryCount> m_entries;
    QPointer<QDialog> m_window;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::array<QCheckBox*, 2> m_boxes{};
    QLabel* m_title = nullptr;
    QLabel* m_prompt = nullptr;
    CStaticLink* m_logo = nullptr;
};
