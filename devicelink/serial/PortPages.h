#pragma once
// The port pages of the "Comport Properties" sheet, as thin Qt widgets over the
// inventory (CComPortList) and the serial port (CSerComm): the port chooser
// with "Automatic" and each port's state, the line settings with their
// defaults, and the check box for the beep on connect and disconnect.
#include "WinTypes.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTabWidget;
class CBoolSetting;
class CComPortList;
class CMainCom;
class CSerComm;
class CSettingsBase;

// One row of the port chooser.
struct ComPortRow
{
    std::string display;
    std::string portName;
    int portNumber = 0;
    bool listed = false;
};

class CComPortPage : public QWidget
{
public:
    explicit CComPortPage(QWidget* parent = nullptr);
    ~CComPortPage() override;

    void Attach(CComPortList* inventory, CSerComm* port, CMainCom* connection);
    // Fills the list (also on every plug notification while the page exists).
    void RefreshPorts();
    // Stores the chosen port ("CommPort"/"CommPort") and reconnects when a
    // connection layer is attached.
    void OnOK();
    bool IsModified() const { return m_modified; }

    QComboBox* Combo() const { return m_combo; }
    QPushButton* ConfigureButton() const { return m_configure; }
    const std::vector<ComPortRow>& Rows() const { return m_rows; }

protected:
    // "Con&figure...": the line settings of the page's port, modal.
    virtual void RunCommSheet();

private:
    class Notifier;
    QComboBox* m_combo;
    QPushButton* m_configure;
    std::vector<ComPortRow> m_rows;
    CComPortList* m_inventory = nullptr;
    CSerComm* m_port = nullptr;
    CMainCom* m_connection = nullptr;
    std::unique_ptr<Notifier> m_notifier;
    bool m_modified = false;
};

class CCommPage : public QWidget
{
public:
    static constexpr int kLists = 5;
    explicit CCommPage(QWidget* parent = nullptr);

    void SetPort(CSerComm* port);
    // Selects the tokens of the port's settings text in the five lists.
    void OnInitDialog();
    void OnRestoreDefaults();
    // Joins the five lists into the port's settings and saves them ("CommPort"/"ComSetup").
    void OnOK();
    bool IsModified() const { return m_modified; }
    QComboBox* List(int index) const { return m_lists[index]; }
    QPushButton* RestoreButton() const { return m_restore; }

private:
    void SelectTokens(const std::string& settings);
    QComboBox* m_lists[kLists];
    QPushButton* m_restore;
    CSerComm* m_port = nullptr;
    bool m_editable = false;
    bool m_modified = false;
};

class CComSettingsPage : public QWidget
{
public:
    explicit CComSettingsPage(QWidget* parent = nullptr);
    void SetBeepSetting(CBoolSetting* setting);
    void OnInitDialog();
    void OnOK();
    QCheckBox* Check() const { return m_check; }

private:
    QCheckBox* m_check;
    CBoolSetting* m_setting = nullptr;
};

// "Properties from " and the port's name: the line settings of one port.
class CCommSheet : public QDialog
{
public:
    CCommSheet(UINT captionId, CSerComm* port, QWidget* parent, int firstPage = 0);
    CCommPage* Page() const { return m_page; }

private:
    CCommPage* m_page;
};

// "Comport Properties": the port chooser and, with a settings list, the beep page.
class CComPortSheet : public QDialog
{
public:
    CComPortSheet(UINT captionId, QWidget* parent, CComPortList* inventory, CSerComm* port,
                  const std::vector<CSettingsBase*>& settings, CMainCom* connection, int firstPage = 0);
    CComPortPage* PortPage() const { return m_portPage; }
    CComSettingsPage* SettingsPage() const { return m_settingsPage; }
    // OK: every page stores its values, then the sheet closes.
    void OnOK();

private:
    QTabWidget* m_tabs;
    CComPortPage* m_portPage;
    CComSettingsPage* m_settingsPage = nullptr;
};
