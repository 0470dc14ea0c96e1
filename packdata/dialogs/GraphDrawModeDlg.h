#pragma once
// "Graph Draw Mode": a slider from Normal to Fast over the drawing-mode
// setting's range.
#include "Settings.h"

#include <QDialog>

class QSlider;

class CGraphDrawModeDlg : public QDialog
{
public:
    CGraphDrawModeDlg(QWidget* parent, CIntSetting<int>* setting);
    ~CGraphDrawModeDlg() override;

    int DoModal();
    void OnOK();

    QSlider* Slider() const { return m_slider; }

private:
    CIntSetting<int>* m_setting;
    QSlider* m_slider = nullptr;
};

// Every view of every pack document redraws (after the drawing mode changed).
void UpdateAllPackViews();
