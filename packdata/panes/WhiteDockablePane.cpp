#include "WhiteDockablePane.h"
#include "ColorStatic.h"
#include "MyFontColor.h"

#include "UiServices.h"

#include <QAction>
#include <algorithm>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// The rows take the keyboard (the arrows and page keys scroll them, the Menu
// key opens the pane's menu): a frame in the highlight colour around them
// shows it, as around any list that has the keyboard.
class PaneScroller : public QScrollArea
{
public:
    explicit PaneScroller(QWidget* parent) : QScrollArea(parent)
    {
        m_mark = new FocusMark(*this);
        viewport()->installEventFilter(this);
    }
    // Above the rows once they are in.
    void RaiseMark() { m_mark->raise(); }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QScrollArea::focusInEvent(event);
        m_mark->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QScrollArea::focusOutEvent(event);
        m_mark->update();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == viewport() && event->type() == QEvent::Resize)
            m_mark->setGeometry(viewport()->rect());
        return QScrollArea::eventFilter(watched, event);
    }

private:
    class FocusMark : public QWidget
    {
    public:
        explicit FocusMark(PaneScroller& scroller) : QWidget(scroller.viewport()), m_scroller(scroller)
        {
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setAttribute(Qt::WA_NoSystemBackground);
            setFocusPolicy(Qt::NoFocus);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            if (!m_scroller.hasFocus())
                return;
            QPainter p(this);
            p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }

    private:
        PaneScroller& m_scroller;
    };
    FocusMark* m_mark = nullptr;
};

} // namespace

CWhiteDockablePane::CWhiteDockablePane(const QString& title, QWidget* parent) : QDockWidget(title, parent)
{
    setObjectName(title);
    // The rows lie at fixed places; where the pane is lower than its rows
    // they scroll, so that no pane makes the frame taller than a screen.
    auto* scroller = new PaneScroller(this);
    scroller->setObjectName(QStringLiteral("PaneScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_client = new QWidget;
    m_client->setAutoFillBackground(true);
    // The rows are small: the dialog font of the window library.
    QFont f = m_client->font();
    f.setPixelSize(11);
    m_client->setFont(f);
    scroller->setWidget(m_client);
    scroller->RaiseMark();
    setWidget(scroller);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    UpdateColors();
}

CWhiteDockablePane::~CWhiteDockablePane() = default;

void CWhiteDockablePane::UpdateColors()
{
    m_background = SystemWindowColor();
    QPalette pal = m_client->palette();
    pal.setColor(QPalette::Window, ColorFromRef(m_background));
    // The rows' text colour before their values change: the rows take both
    // colours from here instead of each holding a palette of its own.
    pal.setColor(QPalette::WindowText, QGuiApplication::palette().color(QPalette::Text));
    m_client->setPalette(pal);
    for (CColorStatic* s : m_client->findChildren<CColorStatic*>())
        s->UpdateSystemColors();
}

void CWhiteDockablePane::SetRowsSize(const QSize& size)
{
    m_client->setMinimumSize(size);
    // As wide as the rows with the scroll bar beside them; as low as a few rows.
    auto* scroller = static_cast<QScrollArea*>(widget());
    const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
    scroller->setMinimumSize(size.width() + bar, std::min(size.height(), MinimumRowsHeight));
}

void CWhiteDockablePane::MakeContents()
{
    if (m_hasContents)
        return;
    m_hasContents = true;
    BuildContents();
}

void CWhiteDockablePane::showEvent(QShowEvent* event)
{
    MakeContents();
    QDockWidget::showEvent(event);
}

void CWhiteDockablePane::changeEvent(QEvent* event)
{
    QDockWidget::changeEvent(event);
    // New system colours reach a widget as a change of its palette (the pane
    // sets only its client's, so this is never its own doing).
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        UpdateColors();
}

CColorStatic* CWhiteDockablePane::MakeStatic(const QString& text, int alignment, int x, int y, int width)
{
    auto* s = new CColorStatic(text, alignment, m_client);
    s->setGeometry(x, y, width, 16);
    // Made while the pane shows itself: a child added to a shown widget
    // stays hidden unless told.
    if (m_client->isVisible())
        s->show();
    return s;
}

CWhiteDockablePane::Row CWhiteDockablePane::MakeRow(const QString& caption, int y)
{
    m_rows.push_back({MakeStatic(caption, CColorStatic::Left, 6, y, 60),
                      MakeStatic(QStringLiteral(":"), CColorStatic::Left, 66, y, 16),
                      MakeStatic(QStringLiteral("---"), CColorStatic::Right, 70, y, 56)});
    return m_rows.back();
}

CColorStatic* CWhiteDockablePane::RowStatic(int row, int column)
{
    MakeContents();
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)][size_t(column)] : nullptr;
}

bool CWhiteDockablePane::RunTimeAsSecondsMenu(UINT commandId, bool checked, const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* timeSec = menu.addAction(QStringLiteral("Time as &sec"));
    timeSec->setData(int(commandId));
    timeSec->setCheckable(true);
    timeSec->setChecked(checked);
    return kv::Ui().RunPopupMenu(menu, globalPos) == timeSec;
}
