/*
 * Builds the Qt pages of the serial port dialogs over the inventory (CComPortList) and the serial
 * port (CSerComm). The port chooser refills on Attach and on each plug notification, which arrives
 * through a Notifier window registered with the inventory. Each refill probes every candidate by
 * opening it and marks the row with the resulting state. The line settings page maps the port's
 * blank-separated settings text onto five combo boxes and joins them back on OK. CComPortSheet
 * wires the chooser and the optional beep page to OK and Cancel; CCommSheet does the same for the
 * line settings of one port.
 */
#include "PortPages.h"

#include "ComPortList.h"
#include "MainCom.h"
#include "SerComm.h"
#include "SerialPortAccess.h"
#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"
#include "Window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace {

constexpr UINT IDS_COMPORT_PROPERTIES = 101;
constexpr UINT IDS_PROPERTIES_FROM = 103;

// Each caption is registered only where the string table lacks its id, so texts already loaded win
// and repeated sheet construction adds nothing twice.
void EnsurePortTexts()
{
    static const kv::StringEntry texts[] = {
        {IDS_COMPORT_PROPERTIES, "Comport Properties", "Eigenschaften der Schnittstelle"},
        {IDS_PROPERTIES_FROM, "Properties from ", "Eigenschaften von "},
    };
    for (const auto& t : texts)
        if (!kv::HasString(t.id))
            kv::RegisterStringTable(&t, 1);
}

enum PortState { NotFound, InUse, Connected, NoAccess };

// Column 0 is English and column 1 German; any language index other than 1 shows English. The row
// order must match the PortState enum.
const char* StateText(PortState which)
{
    static const char* const texts[4][2] = {{"not found", "nicht gefunden"},
                                            {"in use", "in Verwendung"},
                                            {"connected", "verbunden"},
                                            {"no access", "kein Zugriff"}};
    return texts[which][kv::LanguageIndex() == 1 ? 1 : 0];
}

QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// These are the texts SelectTokens looks up and CCommPage::OnOK writes back, so a settings token
// missing from a table leaves its list on the previous selection.
const char* const kBauds[] = {"9600", "19200", "38400", "57600", "115200", "128000"};
const char* const kDataBits[] = {"5", "6", "7", "8"};
const char* const kParity[] = {"None", "Odd", "Even", "Mark", "Space"};
const char* const kStopBits[] = {"1", "1.5", "2"};
const char* const kFlow[] = {"None"};

// What a sheet around the port chooser needs beside it: its margins, the
// tab frame and the window frame.
constexpr int kSheetAllowance = 96;

// The settings text's five blank-separated tokens and their widest forms.
constexpr int kTokenWidths[CCommPage::kLists] = {9, 1, 5, 3, 8};

} // namespace

// Receives the inventory's plug notifications (WM_USER+1) for the page.
class CComPortPage::Notifier : public CWnd
{
public:
    explicit Notifier(CComPortPage& page) : m_page(page) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The inventory's WM_USER+1 triggers a full refill; every other message goes to CWnd's
        // default handling.
        if (message == WM_USER + 1) {
            m_page.RefreshPorts();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    CComPortPage& m_page;
};

// ---- port chooser ----

CComPortPage::CComPortPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Co&nnect using:"), this);
    layout->addWidget(label);
    m_combo = new QComboBox(this);
    // Its width follows the rows of every refresh: a /dev/serial/by-id name
    // tells adapters of one model apart only by the serial number at its
    // end, and the port's state follows it.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(m_combo);
    layout->addWidget(m_combo);
    m_configure = new QPushButton(tr("Con&figure..."), this);
    layout->addWidget(m_configure, 0, Qt::AlignLeft);
    layout->addStretch();
    // activated fires only on a user choice, not on setCurrentIndex during a refill, so only the
    // user marks the page modified.
    QObject::connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int) {
        m_modified = true;
        m_configure->setEnabled(true);
    });
    QObject::connect(m_configure, &QPushButton::clicked, this, [this] { RunCommSheet(); });
}

CComPortPage::~CComPortPage()
{
    // The notifier window is unregistered before it is destroyed with the page, so the inventory
    // keeps no pointer to it.
    if (m_inventory && m_notifier)
        m_inventory->UnregisterWindow(m_notifier.get());
}

void CComPortPage::Attach(CComPortList* inventory, CSerComm* port, CMainCom* connection)
{
    // Re-attaching drops the old registration first, so only the current inventory notifies this
    // page.
    if (m_inventory && m_notifier)
        m_inventory->UnregisterWindow(m_notifier.get());
    m_inventory = inventory;
    m_port = port;
    m_connection = connection;
    if (m_inventory) {
        m_notifier = std::make_unique<Notifier>(*this);
        m_inventory->RegisterWindow(m_notifier.get());
    }
    RefreshPorts();
}

void CComPortPage::RefreshPorts()
{
    // The wait cursor is ended at the bottom; no path returns in between.
    kv::Ui().BeginWaitCursor();
    m_combo->setEnabled(true);
    m_configure->setEnabled(false);
    // The combo and m_rows are cleared and filled together, so combo index i always matches
    // m_rows[i].
    m_combo->clear();
    m_rows.clear();
    if (m_port && m_inventory) {
        m_inventory->Refresh();
        const std::string current = m_port->GetPortNameOrAuto();
        std::vector<ComPortRow> candidates;
        // Row 0 is never probed because the probe loop starts at 1; its name "auto" matches
        // current when no port is configured.
        candidates.push_back({"Automatic", "auto", 0, true});
        // A configured /dev/serial/by-id link is its device's row and keeps its name.
        const CComPort* configured = current != "auto" ? m_inventory->FindPortAny(current) : nullptr;
        for (int i = 1; i < m_inventory->GetCount(); ++i) {
            const CComPort& entry = (*m_inventory)[i];
            // When the configured name resolves to this entry, the row keeps the configured name,
            // so the selection below matches current by name.
            const std::string& name = &entry == configured ? current : entry.GetPortName();
            candidates.push_back({entry.GetFriendlyName(), name, entry.GetPortNumber(), true});
        }
        // The configured port is offered even where the inventory does not list it.
        if (current != "auto" && !configured)
            candidates.push_back({current, current, m_inventory->GetCount(), true});

        for (std::size_t i = 1; i < candidates.size(); ++i) {
            ComPortRow& row = candidates[i];
            std::string state;
            // Probe mode only tests the path and closes it at once; success leaves state empty, so
            // the row gets no bracket.
            if (!m_port->Open(row.portName.c_str(), 1)) {
                const int error = m_port->GetLastError();
                // A missing device is hidden, unless it is the configured port, which the
                // selection loop still shows as not found.
                if (error == ENOENT || error == ENODEV || error == ENXIO) {
                    state = StateText(NotFound);
                    row.listed = false;
                } else if (kvserial::IsNoAccess(error)) {
                    // Nobody holds it: this user may not open it at all.
                    state = StateText(NoAccess);
                } else if (error == EBUSY) {
                    // EBUSY on the port this CSerComm holds open counts as our own connection,
                    // matched by name or by both names resolving to the same inventory entry.
                    const bool ours = m_port->IsOpen() &&
                                      (m_port->GetPortName() == row.portName ||
                                       m_inventory->FindPortAny(m_port->GetPortName()) ==
                                           m_inventory->FindPortAny(row.portName));
                    state = StateText(ours ? Connected : InUse);
                } else {
                    // Any other errno shows the system's message text.
                    state = std::strerror(error);
                }
            }
            if (!state.empty())
                row.display += " [" + state + "]";
        }
        // selected stays -1 when no kept row matches current, which leaves the combo with no
        // selection.
        int selected = -1;
        for (const auto& row : candidates) {
            if (!row.listed && row.portName != current)
                continue;
            if (row.portName == current)
                selected = static_cast<int>(m_rows.size());
            m_rows.push_back(row);
            m_combo->addItem(Q(row.display));
        }
        m_combo->setCurrentIndex(selected);
    }
    // The sheet grows to the longest row, up to the screen less room for its
    // margins and frame; a sheet already shown follows a refresh.
    int widest = m_combo->sizeHint().width();
    // Example: a hint of 900 on a screen 800 wide gives min(900, max(200, 704)) = 704; the floor
    // of 200 applies only on very narrow screens.
    if (const QScreen* screen = m_combo->screen())
        widest = std::min(widest, std::max(200, screen->availableGeometry().width() - kSheetAllowance));
    m_combo->setMinimumWidth(widest);
    m_configure->setEnabled(true);
    kv::Ui().EndWaitCursor();
}

void CComPortPage::OnOK()
{
    // The choice is matched by its display text against m_rows; with no match the port keeps its
    // name, yet the page is marked unmodified and Connect still runs.
    const std::string text = m_combo->currentText().toStdString();
    for (const auto& row : m_rows) {
        if (row.display == text && m_port) {
            m_port->SetPortName(row.portName);
            m_port->SetPortNumber(row.portNumber);
            m_port->SavePortName();
            break;
        }
    }
    m_modified = false;
    if (m_connection)
        m_connection->Connect();
}

void CComPortPage::RunCommSheet()
{
    CCommSheet sheet(IDS_PROPERTIES_FROM, m_port, this, 0);
    kv::Ui().RunModal(sheet);
}

// ---- line settings ----

CCommPage::CCommPage(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    // The order of labels must match kTokenWidths and the choice tables, since list i reads and
    // writes the i-th token.
    const char* labels[kLists] = {"&Bits per second:", "&Data bits:", "&Parity:", "&Stop bits:", "&Flow control:"};
    for (int i = 0; i < kLists; ++i) {
        m_lists[i] = new QComboBox(this);
        form->addRow(tr(labels[i]), m_lists[i]);
    }
    // Each span carries its array's length, so every list gets exactly the entries of its table.
    const std::span<const char* const> choices[kLists] = {kBauds, kDataBits, kParity, kStopBits, kFlow};
    for (int i = 0; i < kLists; ++i)
        for (const char* v : choices[i])
            m_lists[i]->addItem(v);
    m_restore = new QPushButton(tr("&Restore Defaults"), this);
    form->addRow(QString(), m_restore);
    QObject::connect(m_restore, &QPushButton::clicked, this, [this] { OnRestoreDefaults(); });
}

void CCommPage::SetPort(CSerComm* port)
{
    m_port = port;
}

void CCommPage::SelectTokens(const std::string& settings)
{
    // Each list takes the next token, cut at a blank or at its width. Example: "9600 8 None 1
    // None" selects 9600, 8, None, 1 and None; a 10-digit baud is cut at 9, and its last digit
    // becomes the data bits token.
    std::size_t pos = 0;
    for (int i = 0; i < kLists; ++i) {
        pos = settings.find_first_not_of(" \t", pos);
        // Fewer tokens than lists leave the remaining lists unchanged.
        if (pos == std::string::npos)
            break;
        std::size_t end = pos;
        while (end < settings.size() && settings[end] != ' ' && settings[end] != '\t' && end - pos < static_cast<std::size_t>(kTokenWidths[i]))
            ++end;
        const int index = m_lists[i]->findText(Q(settings.substr(pos, end - pos)));
        if (index >= 0)
            m_lists[i]->setCurrentIndex(index);
        pos = end;
    }
}

void CCommPage::OnInitDialog()
{
    // The lists accept input only when m_editable is set; Restore Defaults stays enabled either
    // way.
    for (auto* list : m_lists)
        list->setEnabled(m_editable);
    m_restore->setEnabled(true);
    if (m_port)
        SelectTokens(m_port->GetSettings());
    m_modified = false;
}

void CCommPage::OnRestoreDefaults()
{
    if (!m_port)
        return;
    // The port's settings text is replaced here at once; SaveSettings runs only in OnOK.
    m_port->GetSettings() = CSerComm::kDefaultSettings;
    SelectTokens(m_port->GetSettings());
    m_modified = true;
}

void CCommPage::OnOK()
{
    if (!m_port)
        return;
    std::string joined;
    for (int i = 0; i < kLists; ++i) {
        if (i)
            joined += ' ';
        // Each choice is cut to the width SelectTokens reads, so the text reads back the same, for
        // example "115200 8 None 1 None".
        joined += m_lists[i]->currentText().left(kTokenWidths[i]).toStdString();
    }
    m_port->GetSettings() = joined;
    m_port->SaveSettings();
    m_modified = false;
}

// ---- beep on connect ----

CComSettingsPage::CComSettingsPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_check = new QCheckBox(tr("&Acoustic signal near connect or disconnect"), this);
    layout->addWidget(m_check);
    layout->addStretch();
}

void CComSettingsPage::SetBeepSetting(CBoolSetting* setting)
{
    m_setting = setting;
}

void CComSettingsPage::OnInitDialog()
{
    // With no setting the box shows unchecked; any nonzero value counts as checked.
    m_check->setChecked(m_setting && m_setting->GetValue() != 0);
}

void CComSettingsPage::OnOK()
{
    if (m_setting)
        m_setting->SetValue(m_check->isChecked() ? 1 : 0);
}

// ---- sheets ----

namespace {
QDialogButtonBox* AddButtons(QDialog* dialog, QVBoxLayout* layout)
{
    // Only rejected is connected here; each sheet connects accepted itself so that its pages store
    // their values before accept().
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

CCommSheet::CCommSheet(UINT captionId, CSerComm* port, QWidget* parent, int firstPage) : QDialog(parent)
{
    EnsurePortTexts();
    auto* layout = new QVBoxLayout(this);
    m_page = new CCommPage(this);
    m_page->SetPort(port);
    layout->addWidget(m_page);
    auto* buttons = AddButtons(this, layout);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        m_page->OnOK();
        accept();
    });
    // The caption text is followed directly by the port's name, or by nothing without a port.
    setWindowTitle(Q(kv::LoadString(captionId) + (port ? port->GetPortName() : std::string())));
    // This runs after SetPort, so the lists show the port's current settings.
    m_page->OnInitDialog();
}

CComPortSheet::CComPortSheet(UINT captionId, QWidget* parent, CComPortList* inventory, CSerComm* port,
                             const std::vector<CSettingsBase*>& settings, CMainCom* connection, int firstPage)
    : QDialog(parent)
{
    EnsurePortTexts();
    setWindowTitle(Q(kv::LoadString(captionId)));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    m_portPage = new CComPortPage(m_tabs);
    m_tabs->addTab(m_portPage, tr("Connect with"));
    if (!settings.empty()) {
        m_settingsPage = new CComSettingsPage(m_tabs);
        // dynamic_cast yields null when the first setting is not a CBoolSetting; the page then
        // shows unchecked and stores nothing.
        m_settingsPage->SetBeepSetting(dynamic_cast<CBoolSetting*>(settings.front()));
        m_settingsPage->OnInitDialog();
        m_tabs->addTab(m_settingsPage, tr("Settings"));
    }
    // An out-of-range firstPage leaves the first tab current; without a settings list only index 0
    // exists.
    if (firstPage >= 0 && firstPage < m_tabs->count())
        m_tabs->setCurrentIndex(firstPage);
    // Attach comes after the tabs are built, and its first refill probes every port during
    // construction.
    m_portPage->Attach(inventory, port, connection);
    auto* buttons = AddButtons(this, layout);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
}

void CComPortSheet::OnOK()
{
    // The port page goes first, so its reconnect can run before the beep setting is stored.
    m_portPage->OnOK();
    if (m_settingsPage)
        m_settingsPage->OnOK();
    accept();
}
