#pragma once
// The cell threshold: one decimal setting (millivolts) in an edit of five
// characters with an up-down control over the setting's range.
#include "Settings.h"

#include <QDialog>

#include <string>

class CUpDownEdit;
class QLabel;

class CUCLevelDlg : public QDialog
{
public:
    static constexpr int FieldLength = 5;

    // caption: the title when not empty; label: the field's label when not
    // empty (else the template's "UCMin:").
    CUCLevelDlg(QWidget* parent, CIntSetting<double>* setting, const std::string& caption,
                const std::string& label);
    // The frame's use: caption and label from the string table (0 = none);
    // Tessarin brings its own texts.
    CUCLevelDlg(QWidget* parent, CIntSetting<double>* setting, UINT captionId, UINT labelId);
    ~CUCLevelDlg() override;

    int DoModal();
    void OnOK();

    CUpDownEdit* Edit() const { return m_edit; }
    QLabel* Label() const { return m_label; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build(const std::string& caption, const std::string& label);

    CIntSetting<double>* m_setting;
    CUpDownEdit* m_edit = nullptr;
    QLabel* m_label = nullptr;
};
