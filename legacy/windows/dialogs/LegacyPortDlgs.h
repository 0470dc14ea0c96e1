#pragma once
// The port dialogs: "Commport Properties" chooses the serial port from the
// machine's inventory, "Port Settings" its line settings. Both write the
// port object and the ini file's [Commport] keys; the settings reach the
// line when the port opens again.
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

namespace legacy {

class CSerComm;

// The device paths of the machine's serial ports (tests give their own).
using PortInventory = std::function<std::vector<std::string>()>;
void SetPortInventory(PortInventory inventory);
std::vector<std::string> InventoryPorts();

class TCommPortDialog : public QDialog {
    Q_OBJECT
public:
    TCommPortDialog(CSerComm* port, QWidget* parent);

    // The display texts ("Direct to <path>") and the port names behind them.
    const std::vector<std::string>& DisplayTexts() const { return m_texts; }
    // Sets the port name of the shown entry; false when the text names none.
    bool MapSelection();
    void Apply();
    void Configure();
    bool IsChanged() const { return m_changed; }
    void accept() override;

    QComboBox* Ports() const { return m_combo; }
    QPushButton* ApplyButton() const { return m_apply; }
    QPushButton* ConfigureButton() const { return m_configure; }

private:
    void SetChanged(bool changed);

    CSerComm* m_port;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_names;
    QComboBox* m_combo;
    QPushButton* m_apply;
    QPushButton* m_configure;
    bool m_changed = false;
};

class TCommDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* DefaultSettings = "9600 8 None 1 None";
    TCommDialog(CSerComm* port, QWidget* parent);

    // 0 rate, 1 data bits, 2 parity, 3 stop bits, 4 flow control.
    QComboBox* Combo(int i) const { return m_combos[i]; }
    QPushButton* ApplyButton() const { return m_apply; }
    std::string SettingsLine() const;
    bool IsChanged() const { return m_changed; }

    void Restore();
    void RestoreDefaults();
    void Read();
    bool Save();
    void Apply();
    void accept() override;

private:
    void Show(const std::string& line);
    void SetChanged(bool changed);

    CSerComm* m_port;
    QComboBox* m_combos[5] = {};
    QPushButton* m_apply = nullptr;
    bool m_changed = false;
};

} // namespace legacy
