/*
 * Shows a modal dialog whose one slider edits an integer setting between the setting's minimum and
 * maximum. The constructor copies the range and the current value into the slider. Only OK writes
 * the slider's value back, so Cancel leaves the setting as it was; with a null setting the slider
 * keeps Qt's default range and OK only closes. UpdateAllPackViews stands apart: it walks every
 * document of every template and has each pack document redraw its views.
 */
#include "GraphDrawModeDlg.h"
#include "DialogText.h"
#include "DocView.h"
#include "TessarinDoc.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

CGraphDrawModeDlg::CGraphDrawModeDlg(QWidget* parent, CIntSetting<int>* setting)
    : QDialog(parent), m_setting(setting)
{
    setObjectName(QStringLiteral("GraphDrawModeDlg"));
    setWindowTitle(QStringLiteral("Graph Draw Mode"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Draw Mode"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Normal"), group));
    m_slider = new QSlider(Qt::Horizontal, group);
    m_slider->setProperty("controlId", 1071);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    // One page step moves one mode, just as the tick interval marks one tick per mode.
    m_slider->setPageStep(1);
    m_slider->setMinimumWidth(140);
    row->addWidget(m_slider);
    row->addWidget(new QLabel(QStringLiteral("Fast"), group));
    layout->addWidget(group);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CGraphDrawModeDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (m_setting) {
        // The range goes in before the value because setValue clamps to the current range; the
        // other way round, a value outside Qt's default 0..99 would be cut.
        m_slider->setRange(m_setting->GetMin(), m_setting->GetMax());
        m_slider->setValue(m_setting->GetValue());
    }
}

CGraphDrawModeDlg::~CGraphDrawModeDlg() = default;

void CGraphDrawModeDlg::OnOK()
{
    if (m_setting)
        m_setting->SetValue(m_slider->value());
    accept();
}

int CGraphDrawModeDlg::DoModal()
{
    return kv::dialogs::DoModal(*this);
}

void UpdateAllPackViews()
{
    CWinApp* app = AfxGetApp();
    // Without an application or a document manager there is nothing to redraw.
    if (!app || !app->m_pDocManager)
        return;
    for (CDocTemplate* tmpl : app->m_pDocManager->GetTemplates())
        for (CDocument* doc : std::vector<CDocument*>(tmpl->GetDocuments()))
            if (auto* pack = dynamic_cast<CTessarinDoc*>(doc))
                pack->UpdateAllViews(nullptr);
}
