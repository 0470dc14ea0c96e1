#pragma once
// "Cell Colors": up to 21 colour buttons for the colours of curves or cells.
// The colour array (and, when given, the colour list of the settings) change
// only on OK.
#include "WinTypes.h"

#include <QDialog>

#include <array>
#include <string>

class CColorButton;
class CColorList;
class QGridLayout;

class CCellColorDlg : public QDialog
{
public:
    static constexpr int MaxColors = 21;

    // With a colour list: the list entries first .. first + n - 1 follow the
    // buttons. Empty title or label: the list's label and entry names, else
    // the template's texts.
    CCellColorDlg(QWidget* parent, CColorList* list, int firstIndex, COLORREF* colors, int count,
                  const std::string& title = std::string(), const std::string& label = std::string());
    // Without a colour list (the diagram's own colours).
    CCellColorDlg(QWidget* parent, COLORREF* colors, int count, const std::string& title,
                  const std::string& label);
    ~CCellColorDlg() override;

    // Runs the dialog through the UI seam; IDOK or IDCANCEL.
    int DoModal();
    void OnOK();

    // Button i (0..20); null when the dialog has no buttons.
    CColorButton* Button(int i) const;
    int ButtonCount() const;

private:
    void Build();

    CColorList* m_list = nullptr;
    int m_first = 0;
    COLORREF* m_colors = nullptr;
    int m_count = 0;
    std::string m_title;
    std::string m_label;
    std::array<CColorButton*, MaxColors> m_buttons{};
    bool m_hasButtons = false;
};
