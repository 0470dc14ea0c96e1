#pragma once
// "Options...": the settings page and the resources page, and the port pages
// when the opener gives port data (the Options command never does). OK and
// Apply hand every page's values to its settings; Apply is enabled by a
// change.
#include "ResourcesPage.h"
#include "Settings.h"
#include "WinTypes.h"

#include <QDialog>

class CBoolSetting;
class CComPortList;
class CComPortPage;
class CComSettingsPage;
class CMainCom;
class CSerComm;
class CSettingsPage;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;

// What the port chooser page needs; the page joins only with a port count.
struct OptionsPortData {
    CComPortList* inventory = nullptr;
    int portCount = 0;
    CSerComm* port = nullptr;
    CMainCom* owner = nullptr;
};

class COptionsPropSheet : public QDialog
{
public:
    COptionsPropSheet(UINT captionId, QWidget* parent, const CSettingsArray* settings,
                      const OptionsPortData& ports = OptionsPortData(), CBoolSetting* beepSetting = nullptr,
                      const CSettingsArray* beepSettings = nullptr, int selectPage = 0);
    ~COptionsPropSheet() override;

    int DoModal();
    void OnOK();
    void OnApply();

    CSettingsPage* SettingsPage() const { return m_settingsPage; }
    CResourcesPage* ResourcesPage() const { return m_resourcesPage; }
    CComPortPage* PortPage() const { return m_portPage; }
    CComSettingsPage* BeepPage() const { return m_beepPage; }
    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* ApplyButton() const;

private:
    void StorePages();

    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    CSettingsPage* m_settingsPage = nullptr;
    CResourcesPage* m_resourcesPage = nullptr;
    CComPortPage* m_portPage = nullptr;
    CComSettingsPage* m_beepPage = nullptr;
};

// The Options command: the sheet on the engine's settings, modal; IDOK or
// IDCANCEL. The resources page runs the program's commands unless actions
// are given.
int RunOptionsSheet(QWidget* parent, const CSettingsArray& settings, CResourcesPage::Actions actions = {},
                    CResourcesPage::VersionSource version = {});
