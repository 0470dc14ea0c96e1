#pragma once
// "Settings": any list of settings objects as check boxes (the bool settings
// within the first ten list places), one number field (the cell threshold)
// and one slider (the drawing mode). The settings take the values on OK and
// Apply; nothing is written to the profile here.
#include "Settings.h"

#include <QWidget>

#include <array>
#include <functional>

class CUpDownEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;

class CSettingsPage : public QWidget
{
public:
    static constexpr int BoxCount = 10;

    explicit CSettingsPage(QWidget* parent = nullptr);
    ~CSettingsPage() override;

    // The list is not owned.
    void SetSettings(const CSettingsArray* settings) { m_settings = settings; }
    // What a changed drawing mode runs (every pack view redraws by default).
    void SetRedrawViews(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    // Called when the user changes a control (the sheet enables Apply).
    void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    void OnInitDialog();
    // OK and Apply: the settings take the controls' values.
    void OnOK();

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    QCheckBox* Box(int i) const { return m_boxes[size_t(i)]; }
    QLabel* ValueLabel() const { return m_valueLabel; }
    CUpDownEdit* ValueEdit() const { return m_valueEdit; }
    QLabel* UnitLabel() const { return m_unitLabel; }
    QGroupBox* DrawModeGroup() const { return m_drawModeGroup; }
    QSlider* Slider() const { return m_slider; }

private:
    // Which element of the list each control stands for.
    struct Bound {
        std::array<CBoolSetting*, BoxCount> boxes{};
        CUcellMin* threshold = nullptr;
        CGraphDrawMode* drawMode = nullptr;
    };
    Bound BindList() const;
    void MarkModified();

    const CSettingsArray* m_settings = nullptr;
    std::function<void()> m_redraw;
    std::function<void()> m_changed;
    bool m_modified = false;
    bool m_initialising = false;

    std::array<QCheckBox*, BoxCount> m_boxes{};
    QLabel* m_valueLabel = nullptr;
    CUpDownEdit* m_valueEdit = nullptr;
    QLabel* m_unitLabel = nullptr;
    QGroupBox* m_drawModeGroup = nullptr;
    QSlider* m_slider = nullptr;
};
