/*
 * Shows a settings list as up to ten check boxes, a digits-only number field with its caption and
 * unit, and a draw-mode slider, all created hidden by the constructor. BindList maps the list to
 * these controls each time it is called. OnInitDialog uses that map to fill and show the bound
 * controls, and OnOK uses it again to write the controls back into the settings. A user change
 * marks the page modified and calls the change handler, except while OnInitDialog fills the
 * controls. After OK, a changed draw mode runs the redraw callback.
 */
#include "SettingsPage.h"
#include "CNumber.h"
#include "DialogStrings.h"
#include "DialogText.h"
#include "GraphDrawModeDlg.h"
#include "ProgramVariant.h"
#include "Strings.h"
#include "UpDownEdit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using kv::dialogs::Q;

namespace {
// The number field takes at most five characters.
constexpr int FieldLength = 5;

// The setting's double limit is clamped to the int range before rounding, so lround never returns
// a value that would overflow int. Example: 1e12 becomes 2147483647, and 2.5 rounds to 3.
int RangeEnd(double v)
{
    return int(std::lround(std::clamp(v, -2147483647.0, 2147483647.0)));
}
} // namespace

CSettingsPage::CSettingsPage(QWidget* parent) : QWidget(parent), m_redraw(UpdateAllPackViews)
{
    setObjectName(QStringLiteral("SettingsPage"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < BoxCount; ++i) {
        auto* box = new QCheckBox(this);
        box->setProperty("controlId", 100 + i);
        // Each box stays hidden and disabled until OnInitDialog binds a bool setting to its place.
        box->setVisible(false);
        box->setEnabled(false);
        layout->addWidget(box);
        m_boxes[size_t(i)] = box;
        // clicked fires only on user action, not on setChecked, so filling the boxes does not mark
        // the page.
        connect(box, &QCheckBox::clicked, this, [this] { MarkModified(); });
    }

    auto* row = new QHBoxLayout;
    m_valueLabel = new QLabel(this);
    m_valueLabel->setProperty("controlId", 1032);
    m_valueEdit = new CUpDownEdit(this);
    m_valueEdit->setProperty("controlId", 1001);
    m_valueEdit->SetDigitsOnly(true);
    m_valueEdit->SetMaxLength(FieldLength);
    m_valueEdit->setFixedWidth(70);
    m_valueLabel->setBuddy(m_valueEdit);
    m_unitLabel = new QLabel(this);
    m_unitLabel->setProperty("controlId", 1033);
    row->addWidget(m_valueLabel);
    row->addWidget(m_valueEdit);
    row->addWidget(m_unitLabel);
    row->addStretch(1);
    layout->addLayout(row);
    for (QWidget* w : {static_cast<QWidget*>(m_valueLabel), static_cast<QWidget*>(m_valueEdit),
                       static_cast<QWidget*>(m_unitLabel)})
        w->setVisible(false);
    // If TextChanged fires while OnInitDialog sets the text, MarkModified ignores it through
    // m_initialising.
    connect(m_valueEdit, &CUpDownEdit::TextChanged, this, [this] { MarkModified(); });

    m_drawModeGroup = new QGroupBox(QStringLiteral("Draw Mode"), this);
    auto* slide = new QHBoxLayout(m_drawModeGroup);
    slide->addWidget(new QLabel(QStringLiteral("Normal"), m_drawModeGroup));
    m_slider = new QSlider(Qt::Horizontal, m_drawModeGroup);
    m_slider->setProperty("controlId", 1071);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setPageStep(1);
    m_slider->setMinimumWidth(140);
    // The slider shows only when a draw-mode setting is bound; the group around it shows for every
    // program except Tessarin.
    m_slider->setVisible(false);
    slide->addWidget(m_slider);
    slide->addWidget(new QLabel(QStringLiteral("Fast"), m_drawModeGroup));
    layout->addWidget(m_drawModeGroup);
    // valueChanged also fires for setRange and setValue in OnInitDialog; MarkModified ignores
    // those calls.
    connect(m_slider, &QSlider::valueChanged, this, [this] { MarkModified(); });
    // Tessarin's page has the check boxes only.
    m_drawModeGroup->setVisible(!kv::CurrentProgram().IsTessarin());
    layout->addStretch(1);
}

CSettingsPage::~CSettingsPage() = default;

void CSettingsPage::MarkModified()
{
    // Changes made while the page fills its own controls are not counted as the user's.
    if (m_initialising)
        return;
    m_modified = true;
    if (m_changed)
        m_changed();
}

CSettingsPage::Bound CSettingsPage::BindList() const
{
    Bound bound;
    // Tessarin's page has no number field and no slider.
    const bool numbers = !kv::CurrentProgram().IsTessarin();
    int bools = 0;
    // A null list binds nothing, so every control stays hidden.
    const int count = m_settings ? int(m_settings->size()) : 0;
    for (int i = 0; i < count; ++i) {
        CSettingsBase* setting = (*m_settings)[size_t(i)];
        // Each element is tested as a bool, a threshold or a draw-mode setting in turn; other
        // kinds are skipped. Example: the list [threshold, bool, bool] binds boxes 1 and 2 and
        // leaves box 0 hidden.
        if (auto* flag = dynamic_cast<CBoolSetting*>(setting)) {
            // The box is the one of the list place; a bool setting placed
            // after the tenth has none.
            if (bools < BoxCount && i < BoxCount)
                bound.boxes[size_t(i)] = flag;
            ++bools;
        } else if (auto* threshold = dynamic_cast<CUcellMin*>(setting)) {
            // Only the first threshold and the first draw mode are bound; later ones get no
            // control.
            if (numbers && !bound.threshold)
                bound.threshold = threshold;
        } else if (auto* mode = dynamic_cast<CGraphDrawMode*>(setting)) {
            if (numbers && !bound.drawMode)
                bound.drawMode = mode;
        }
    }
    // The list is read afresh on each call, so OnOK writes to the same elements OnInitDialog
    // showed, as long as the list has not changed in between.
    return bound;
}

void CSettingsPage::OnInitDialog()
{
    m_initialising = true;
    const Bound bound = BindList();
    for (int i = 0; i < BoxCount; ++i) {
        CBoolSetting* flag = bound.boxes[size_t(i)];
        if (!flag)
            continue;
        QCheckBox* box = m_boxes[size_t(i)];
        const std::string& label = flag->GetLabel();
        // An empty label keeps the box's current text.
        if (!label.empty())
            box->setText(Q(label));
        // Any value other than 1 shows as unchecked.
        box->setChecked(flag->GetValue() == 1);
        // IsEnabled is compared with TRUE, so only that exact value enables the box.
        box->setEnabled(flag->IsEnabled() == TRUE);
        box->setVisible(true);
    }
    if (CUcellMin* threshold = bound.threshold) {
        m_valueLabel->setText(Q(kv::LoadString(kv::resources::IDS_THRESHOLD_CAPTION)));
        m_unitLabel->setText(Q(kv::LoadString(kv::resources::IDS_THRESHOLD_UNIT)));
        m_valueEdit->SetRange(RangeEnd(threshold->GetMin()), RangeEnd(threshold->GetMax()));
        // %g writes the value in its shortest form, for example 20 as "20".
        m_valueEdit->SetText(Q(kv::FormatC("%g", threshold->GetValue())));
        m_valueLabel->setVisible(true);
        m_valueEdit->setVisible(true);
        m_unitLabel->setVisible(true);
    }
    if (CGraphDrawMode* mode = bound.drawMode) {
        m_slider->setRange(mode->GetMin(), mode->GetMax());
        m_slider->setValue(mode->GetValue());
        m_slider->setVisible(true);
    }
    // The flag is cleared only at the end, so no control change during the fill marks the page.
    m_initialising = false;
}

void CSettingsPage::OnOK()
{
    const Bound bound = BindList();
    for (int i = 0; i < BoxCount; ++i)
        if (CBoolSetting* flag = bound.boxes[size_t(i)])
            flag->SetValue(m_boxes[size_t(i)]->isChecked() ? 1 : 0);
    if (CUcellMin* threshold = bound.threshold) {
        // An empty field reads as 0; the setting clamps into its range.
        const double value = kv::StrToDoubleC(m_valueEdit->Text().toStdString().c_str());
        // A result that is not finite is stored as 0.
        threshold->SetValue(std::isfinite(value) ? value : 0.0);
    }
    bool drawModeChanged = false;
    if (CGraphDrawMode* mode = bound.drawMode) {
        // The value is read back after SetValue, so if the setting adjusts the value to the old
        // one, it counts as no change.
        const int before = mode->GetValue();
        mode->SetValue(m_slider->value());
        drawModeChanged = mode->GetValue() != before;
    }
    m_modified = false;
    // The redraw runs once, after all settings have taken their values, and only when the draw
    // mode really changed.
    if (drawModeChanged && m_redraw)
        m_redraw();
}
