#pragma once
// "New vantor Parameter Document": the user picks the controller model by
// its picture when the parameter page is set up without an identified
// controller. The chosen designation is then read like the identification
// line a controller sends when it starts.
#include <QDialog>

#include <string>

class QDialogButtonBox;
class QListWidget;
class QPushButton;

class CFileNewVantorDlg : public QDialog
{
public:
    explicit CFileNewVantorDlg(QWidget* parent = nullptr);

    // The designation of the chosen model; empty until one is chosen.
    const std::string& GetSelection() const { return m_selection; }
    QListWidget* GetList() const { return m_list; }
    QPushButton* GetOkButton() const;

private:
    void OnItemChanged();

    std::string m_selection;
    QListWidget* m_list;
    QDialogButtonBox* m_buttons;
};
