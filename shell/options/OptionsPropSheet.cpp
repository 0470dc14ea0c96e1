/*
 * Builds the options dialog as a tab widget of pages above OK, Cancel and Apply. The constructor
 * adds the resources page in every case and adds the other pages only for what the caller
 * supplied: the settings page for a settings list, the port page for a nonzero port count, and the
 * beep page for a bool setting. StorePages hands each built page's values to its settings. Apply
 * does that and greys itself again, while OK does it and closes. DoModal initialises the resources
 * page just before the dialog is shown.
 */
#include "OptionsPropSheet.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "PortPages.h"
#include "SettingsPage.h"
#include "Strings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

COptionsPropSheet::COptionsPropSheet(UINT captionId, QWidget* parent, const CSettingsArray* settings,
                                     const OptionsPortData& ports, CBoolSetting* beepSetting,
                                     const CSettingsArray* beepSettings, int selectPage)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsPropSheet"));
    setWindowTitle(kv::dialogs::Q(kv::LoadString(captionId)));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // Apply starts grey; only the settings page's change handler enables it.
    ApplyButton()->setEnabled(false);
    auto enableApply = [this] { ApplyButton()->setEnabled(true); };

    if (settings) {
        m_settingsPage = new CSettingsPage(m_tabs);
        m_settingsPage->SetSettings(settings);
        // The page is filled before the change handler is set, so filling its controls cannot
        // enable Apply.
        m_settingsPage->OnInitDialog();
        m_settingsPage->SetChangeHandler(enableApply);
        m_tabs->addTab(m_settingsPage, QStringLiteral("Settings"));
    }
    m_resourcesPage = new CResourcesPage(m_tabs);
    m_tabs->addTab(m_resourcesPage, QStringLiteral("Resources"));
    if (ports.portCount != 0) {
        m_portPage = new CComPortPage(m_tabs);
        m_portPage->Attach(ports.inventory, ports.port, ports.owner);
        m_tabs->addTab(m_portPage, QStringLiteral("Connect with"));
    }
    // An explicit beep setting wins. Otherwise the first element of beepSettings is used if it is
    // a bool setting, and with neither there is no beep page.
    CBoolSetting* beep = beepSetting;
    if (!beep && beepSettings && !beepSettings->empty())
        beep = dynamic_cast<CBoolSetting*>(beepSettings->front());
    if (beep) {
        m_beepPage = new CComSettingsPage(m_tabs);
        m_beepPage->SetBeepSetting(beep);
        m_beepPage->OnInitDialog();
        m_tabs->addTab(m_beepPage, QStringLiteral("Settings"));
    }
    // An out-of-range index leaves the first tab current. Example: selectPage 3 with only the
    // settings and resources tabs (count 2) is ignored.
    if (selectPage >= 0 && selectPage < m_tabs->count())
        m_tabs->setCurrentIndex(selectPage);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &COptionsPropSheet::OnOK);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ApplyButton(), &QPushButton::clicked, this, &COptionsPropSheet::OnApply);
    layout->addWidget(m_buttons);
}

COptionsPropSheet::~COptionsPropSheet() = default;

QPushButton* COptionsPropSheet::ApplyButton() const
{
    return m_buttons->button(QDialogButtonBox::Apply);
}

void COptionsPropSheet::StorePages()
{
    // Pages are stored in the order settings, port, beep; a page that was not built is skipped.
    if (m_settingsPage)
        m_settingsPage->OnOK();
    if (m_portPage)
        m_portPage->OnOK();
    if (m_beepPage)
        m_beepPage->OnOK();
}

void COptionsPropSheet::OnApply()
{
    StorePages();
    ApplyButton()->setEnabled(false);
}

void COptionsPropSheet::OnOK()
{
    StorePages();
    accept();
}

int COptionsPropSheet::DoModal()
{
    // The resources page is initialised here rather than in the constructor, so the actions and
    // version source set after construction, as RunOptionsSheet does, are the ones used.
    if (m_resourcesPage)
        m_resourcesPage->OnInitDialog();
    return kv::dialogs::DoModal(*this);
}

int RunOptionsSheet(QWidget* parent, const CSettingsArray& settings, CResourcesPage::Actions actions,
                    CResourcesPage::VersionSource version)
{
    // No port data and no beep setting are given, so only the settings and resources pages appear.
    COptionsPropSheet sheet(kv::resources::IDS_OPTIONS_CAPTION, parent, &settings);
    sheet.ResourcesPage()->SetActions(std::move(actions));
    sheet.ResourcesPage()->SetVersionSource(std::move(version));
    return sheet.DoModal();
}
