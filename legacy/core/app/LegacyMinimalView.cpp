/*
 * A view whose widget is one centred label holding the document's title and its record count on
 * two lines; the initial update runs the ordinary update, which builds the text again from the
 * document each time.
 */
#include "LegacyMinimalView.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"

#include <QLabel>

namespace legacy {

TMinimalPackView::TMinimalPackView()
{
    m_label = new QLabel;
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumSize(320, 120);
    SetWidget(m_label);
}

TMinimalPackView::~TMinimalPackView()
{
    // In an MDI window the window deletes the label with itself.
    SetWidget(nullptr);
    // The QPointer reads as null once a parent has deleted the label; a label that never got a
    // parent is still this view's to delete.
    if (m_label && !m_label->parent())
        delete m_label;
}

void TMinimalPackView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void TMinimalPackView::OnUpdate(CView*, LPARAM, CObject*)
{
    // A document of another type, or a label already gone, leaves the text as it was.
    auto* doc = dynamic_cast<TDrawDocument*>(GetDocument());
    if (!doc || !m_label)
        return;
    m_label->setText(QString::fromStdString(
        FormatString("%s\n%d records", doc->GetTitle().c_str(), doc->GetRecordCount())));
}

std::string TMinimalPackView::GetText() const
{
    return m_label ? m_label->text().toStdString() : std::string();
}

} // namespace legacy
