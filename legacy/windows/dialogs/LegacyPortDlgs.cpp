/*
 * Serves two serial-port dialogs and the port list they draw from. InventoryPorts returns the list
 * from the installed inventory function, or else the machine's ports from CComPortList.
 * TCommPortDialog keeps each port name next to its display text, maps the combo's text back to a
 * name, and writes that name to the CSerComm object on Apply or OK; Configure opens TCommDialog
 * for the same object. TCommDialog holds five combos whose texts form a space-separated settings
 * line. Show spreads such a line over the combos, SettingsLine joins them, Save stores and writes
 * the line, and Read fills the combos from the open line's termios state instead.
 */
#include "LegacyPortDlgs.h"

#include "ComPortList.h"
#include "LegacyLineRate.h"
#include "LegacyMessages.h"
#include "LegacySerComm.h"
#include "LegacyPresets.h"
#include "SerialPortAccess.h"
#include "UiServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <sstream>

#include <cerrno>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace legacy {

namespace {

// Empty until SetPortInventory installs a function; while it is empty, InventoryPorts falls back
// to SystemPorts.
PortInventory Inventory;

// Refreshes the machine's list on every call, so each dialog sees the ports present when it opens.
std::vector<std::string> SystemPorts()
{
    CComPortList list;
    list.Refresh();
    std::vector<std::string> ports;
    // Entry 0 is the inventory's "Automatic", which this port cannot be.
    for (int i = 1; i < list.GetCount(); ++i)
        ports.push_back(list[i].GetPortName());
    return ports;
}

// The object name carries the numeric id, so id 101 gives "id101". Auto default is off so that a
// focused button does not take Enter away from the default OK button.
QPushButton* Button(QWidget* parent, int id, const char* text)
{
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QStringLiteral("id%1").arg(id));
    b->setAutoDefault(false);
    return b;
}

QComboBox* Combo(QWidget* parent, int id)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("id%1").arg(id));
    return c;
}

// These texts must match the words of a settings line exactly, because Show finds each word by its
// text. Read indexes Parities with 0 to 4 and StopBits with 0 or 2.
const char* const Rates[] = {"75",   "110",   "134.5", "150",   "300",   "600",    "1200",
                             "1800", "2400",  "4800",  "7200",  "9600",  "14400",  "19200",
                             "38400", "56000", "57600", "115200", "128000", "BAUD_USER"};
const char* const DataBits[] = {"4", "5", "6", "7", "8"};
const char* const Parities[] = {"None", "Odd", "Even", "Mark", "Space"};
const char* const StopBits[] = {"1", "1.5", "2"};
const char* const Flows[] = {"Xon/Xoff", "Hardware", "None"};

// A port this user may not open at all (not in the group that owns it) is
// marked, so that choosing it is not the first a user learns of it. Only the
// permissions are asked: opening would disturb a device that is in use.
std::string AccessMark(const std::string& port)
{
    const std::string path = CSerComm::DevicePath(port);
    // AT_EACCESS checks with the effective user and group. A mark appears only when the check
    // fails with an error that IsNoAccess accepts; any other failure leaves the entry unmarked.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 || !kvserial::IsNoAccess(errno))
        return std::string();
    return std::string(" [") + Tr("no access", "kein Zugriff") + "]";
}

} // namespace

// An empty function returns InventoryPorts to the machine's own list.
void SetPortInventory(PortInventory inventory)
{
    Inventory = std::move(inventory);
}

std::vector<std::string> InventoryPorts()
{
    return Inventory ? Inventory() : SystemPorts();
}

// ---- port chooser ---------------------------------------------------------------------

TCommPortDialog::TCommPortDialog(CSerComm* port, QWidget* parent) : QDialog(parent), m_port(port)
{
    setObjectName(QStringLiteral("dialog1"));
    setWindowTitle(QStringLiteral("Commport Properties"));
    m_combo = legacy::Combo(this, 103);
    m_combo->setMinimumWidth(260);
    m_apply = Button(this, 101, "&Apply");
    m_configure = Button(this, 104, "Con&figure...");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setDefault(true);
    auto* cancel = Button(this, 2, "Cancel");
    auto* help = Button(this, 9, "Help");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Co&nnect using:"), this);
    label->setBuddy(m_combo);
    row->addWidget(label);
    row->addWidget(m_combo, 1);
    row->addWidget(m_configure);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, m_apply, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // The machine's ports, and the configured one when the machine does not
    // list it (a pseudo-terminal, say).
    std::vector<std::string> ports = InventoryPorts();
    // The list entries and the configured name both pass through DevicePath before they are
    // compared, so they match whenever their device paths agree. With no port object, current
    // stays empty and is not appended.
    const std::string current = m_port ? CSerComm::DevicePath(m_port->GetPortName()) : std::string();
    bool listed = false;
    for (const std::string& p : ports)
        listed = listed || CSerComm::DevicePath(p) == current;
    if (!listed && !current.empty())
        ports.push_back(current);
    // Stays -1 when nothing matches, which leaves the combo without a selection.
    int selected = -1;
    for (const std::string& p : ports) {
        if (CSerComm::DevicePath(p) == current)
            selected = int(m_names.size());
        // m_names and m_texts grow together, so index i of one belongs to index i of the other;
        // MapSelection relies on this.
        m_names.push_back(p);
        m_texts.push_back("Direct to " + p + AccessMark(p));
        m_combo->addItem(QString::fromLocal8Bit(m_texts.back().c_str()));
    }
    // The selection is set before the change signal is connected below, so filling the list does
    // not count as a change and Apply starts disabled.
    m_combo->setCurrentIndex(selected);
    SetChanged(false);

    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { SetChanged(true); });
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_configure, &QPushButton::clicked, this, [this] { Configure(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCommPortDialog::SetChanged(bool changed)
{
    m_changed = changed;
    m_apply->setEnabled(changed);
}

bool TCommPortDialog::MapSelection()
{
    // The whole text: a stable device path is far longer than a COM port's name.
    const std::string text = m_combo->currentText().toLocal8Bit().toStdString();
    // The first entry whose text equals the combo's text wins. A match returns true even without a
    // port object, in which case no name is set.
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        if (m_texts[i] == text) {
            if (m_port)
                m_port->SetPortName(m_names[i]);
            return true;
        }
    }
    return false;
}

void TCommPortDialog::Apply()
{
    // The change flag clears only when the name reaches the port object and its write succeeds;
    // otherwise Apply stays enabled.
    if (MapSelection() && m_port && m_port->WritePortName()) {
        SetChanged(false);
        setFocus();
    }
}

void TCommPortDialog::Configure()
{
    // The selection is mapped first, so the settings dialog opens for the port just chosen and its
    // title shows that name.
    if (!m_port || !MapSelection())
        return;
    TCommDialog settings(m_port, this);
    kv::Ui().RunModal(settings);
}

void TCommPortDialog::accept()
{
    // Without a port that the text names, or a name that cannot be stored, the dialog stays.
    if (!MapSelection())
        return;
    // Without a port object, a mapped selection alone is enough to close the dialog.
    if (m_port && !m_port->WritePortName())
        return;
    QDialog::accept();
}

// ---- line settings --------------------------------------------------------------------

TCommDialog::TCommDialog(CSerComm* port, QWidget* parent) : QDialog(parent), m_port(port)
{
    setObjectName(QStringLiteral("dialog2"));
    const std::string name = m_port ? m_port->GetPortName() : std::string();
    setWindowTitle(QString::fromLocal8Bit((name + " Properties").c_str()));
    auto* group = new QGroupBox(QStringLiteral("Port Settings"), this);
    group->setObjectName(QStringLiteral("id104"));
    auto* grid = new QGridLayout(group);
    // Ids, Labels and lists share one order, which is also the index order of Combo(i): rate, data
    // bits, parity, stop bits, flow control.
    static const int Ids[5] = {106, 108, 110, 112, 114};
    static const char* const Labels[5] = {"&Bits per second:", "&Data bits:", "&Parity:", "&Stop bits:",
                                          "&Flow control:"};
    const std::vector<std::vector<const char*>> lists = {
        {std::begin(Rates), std::end(Rates)},       {std::begin(DataBits), std::end(DataBits)},
        {std::begin(Parities), std::end(Parities)}, {std::begin(StopBits), std::end(StopBits)},
        {std::begin(Flows), std::end(Flows)}};
    for (int i = 0; i < 5; ++i) {
        m_combos[i] = legacy::Combo(group, Ids[i]);
        for (const char* entry : lists[std::size_t(i)])
            m_combos[i]->addItem(QString::fromLatin1(entry));
        auto* label = new QLabel(QString::fromLatin1(Labels[i]), group);
        label->setBuddy(m_combos[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_combos[i], i, 1);
    }
    auto* restore = Button(this, 102, "R&estore");
    auto* defaults = Button(this, 115, "&Restore Defaults");
    auto* read = Button(this, 101, "Read");
    auto* save = Button(this, 103, "&Save");
    m_apply = Button(this, 116, "&Apply");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("id1"));
    ok->setDefault(true);
    auto* cancel = Button(this, 2, "Cancel");
    auto* help = Button(this, 9, "Help");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {restore, defaults, read, save})
        side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(group, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    for (QPushButton* b : {ok, cancel, m_apply, help})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    // Restore runs before the change signals are connected, so loading the stored settings is not
    // a change. SetChanged(false) also covers the case where Restore returns early.
    Restore();
    SetChanged(false);
    for (QComboBox* c : m_combos)
        connect(c, &QComboBox::currentIndexChanged, this, [this] { SetChanged(true); });
    connect(restore, &QPushButton::clicked, this, [this] { Restore(); });
    connect(defaults, &QPushButton::clicked, this, [this] { RestoreDefaults(); });
    connect(read, &QPushButton::clicked, this, [this] { Read(); });
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCommDialog::SetChanged(bool changed)
{
    m_changed = changed;
    if (m_apply)
        m_apply->setEnabled(changed);
}

void TCommDialog::Show(const std::string& line)
{
    std::istringstream words(line);
    std::string word;
    // Words are taken in order, one per combo and at most five. A word the combo does not hold
    // leaves that combo as it was. DefaultSettings picks 9600, 8, None, 1 and None.
    for (int i = 0; i < 5 && words >> word; ++i) {
        const int index = m_combos[i]->findText(QString::fromLatin1(word.c_str()));
        if (index >= 0)
            m_combos[i]->setCurrentIndex(index);
    }
}

std::string TCommDialog::SettingsLine() const
{
    std::string line;
    for (int i = 0; i < 5; ++i) {
        if (i)
            line += ' ';
        // Each text is cut to 80 characters, and the five are joined by single spaces, the form
        // Show reads back.
        line += m_combos[i]->currentText().left(80).toLatin1().toStdString();
    }
    return line;
}

void TCommDialog::Restore()
{
    // When the stored settings cannot be read, the combos and the change flag stay as they were.
    if (!m_port || !m_port->ReadSettings())
        return;
    Show(m_port->GetSettings());
    SetChanged(false);
}

void TCommDialog::RestoreDefaults()
{
    if (!m_port)
        return;
    // The defaults go to the port object only in memory; SetChanged(true) keeps Apply enabled so
    // that Save can write them.
    m_port->SetSettings(DefaultSettings);
    Show(DefaultSettings);
    SetChanged(true);
}

void TCommDialog::Read()
{
    termios tio{};
    long baud = 0;
    // A missing port object counts as a closed line (fd -1) and gets the same error message as a
    // failed read.
    const int fd = m_port ? m_port->GetHandle() : -1;
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0 || !ReadLineRate(fd, baud)) {
        legacy::MessageBox("GetCommState", "ERROR", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const tcflag_t size = tio.c_cflag & CSIZE;
    // Any size other than CS5, CS6 or CS7 shows as 8 data bits.
    const int bits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    int parity = 0;
    if (tio.c_cflag & PARENB) {
        const bool odd = (tio.c_cflag & PARODD) != 0;
        // With CMSPAR set, PARODD gives Mark (3) and its absence gives Space (4). Without CMSPAR,
        // PARODD gives Odd (1) and its absence gives Even (2). When PARENB is clear, parity stays
        // None (0).
        parity = (tio.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
    }
    // Indexes StopBits: CSTOPB gives "2" and its absence gives "1", so "1.5" is never chosen here.
    const int stop = (tio.c_cflag & CSTOPB) ? 2 : 0;
    auto show = [](QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        } else {
            // A rate the list does not hold is shown as it is.
            combo->setEditable(true);
            combo->setEditText(text);
        }
    };
    show(m_combos[0], QString::number(baud));
    show(m_combos[1], QString::number(bits));
    show(m_combos[2], QString::fromLatin1(parity <= 4 ? Parities[parity] : "???"));
    show(m_combos[3], QString::fromLatin1(stop <= 2 ? StopBits[stop] : "???"));
    // Flow control always shows as None; the termios flags read above are not consulted for it.
    show(m_combos[4], QStringLiteral("None"));
    // The show calls above fire the change signal, so the flag is cleared only after they are
    // done.
    SetChanged(false);
}

bool TCommDialog::Save()
{
    const std::string line = SettingsLine();
    // The line is stored in the port object even when the write that follows fails.
    if (m_port)
        m_port->SetSettings(line);
    // False without a port object or when WriteSettings fails.
    return m_port && m_port->WriteSettings(line);
}

void TCommDialog::Apply()
{
    if (Save()) {
        SetChanged(false);
        setFocus();
    }
}

void TCommDialog::accept()
{
    // The dialog closes whether or not the write succeeded.
    Save();
    QDialog::accept();
}

} // namespace legacy
