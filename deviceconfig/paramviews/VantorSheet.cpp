#include "VantorSheet.h"

#include "DocView.h"
#include "ScreenFit.h"
#include "Strings.h"
#include "VantorPage.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QColor Mixed(const QColor& a, const QColor& b, double share)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * share),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * share),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * share));
}

// A scroll bar of the page whose handle stands out from its track. The
// style draws the handle a shade lighter than the track, which in the
// program's pale looks leaves the rest of the track as the part that looks
// like a handle: the bars seemed to run backwards. The handle is drawn again
// in a colour between the look's button colour and its text colour (darker
// on a light look, lighter on a dark one), deeper while it is pressed.
class CPageScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        if (!isEnabled() || minimum() == maximum())
            return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (handle.width() < 4 || handle.height() < 4)
            return;
        const bool pressed = isSliderDown();
        const bool hovered = (option.state & QStyle::State_MouseOver) &&
                             (option.activeSubControls & QStyle::SC_ScrollBarSlider);
        const QColor button = palette().color(QPalette::Button);
        const QColor text = palette().color(QPalette::ButtonText);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Mixed(button, text, 0.6));
        painter.setBrush(Mixed(button, text, pressed ? 0.5 : (hovered ? 0.42 : 0.35)));
        painter.drawRoundedRect(QRectF(handle).adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    }
};

// The page in its tab: as large as the page where there is room, with scroll
// bars where its window is smaller (a laptop screen, a document window beside
// docked panes), so that no control and no label is out of reach.
class CPageScroller : public QScrollArea
{
public:
    explicit CPageScroller(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("VantorPageScroller"));
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBar(new CPageScrollBar(Qt::Vertical, this));
        setHorizontalScrollBar(new CPageScrollBar(Qt::Horizontal, this));
    }
    QSize sizeHint() const override
    {
        QWidget* page = widget();
        if (!page)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return page->sizeHint().expandedTo(page->minimumSizeHint()) + QSize(frame, frame);
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        // A button or field disabled while it has the focus (the page locks
        // itself for a transfer) hands the focus on; the page stays where
        // the user has scrolled it instead of jumping to where the focus
        // went. Tab still brings the field it reaches into view.
        const QWidget* focused = window()->focusWidget();
        if (focused && !focused->isEnabled() && isAncestorOf(focused))
            return QWidget::focusNextPrevChild(next);
        return QScrollArea::focusNextPrevChild(next);
    }
};

// The modeless window: closing it (its close box, Escape) is the sheet's
// close command, which destroys the window once the event is over.
class CSheetDialog : public QDialog
{
public:
    CSheetDialog(CVantorSheet& sheet, QWidget* parent) : QDialog(parent), m_sheet(sheet) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_sheet.PostMessage(WM_COMMAND, IDCLOSE_COMMAND);
    }
    void reject() override { m_sheet.PostMessage(WM_COMMAND, IDCLOSE_COMMAND); }

private:
    CVantorSheet& m_sheet;
};

// The modeless sheet whose window is open (the frame has one at most).
CVantorSheet* OpenModelessSheet = nullptr;

} // namespace

CVantorSheet::CVantorSheet(CDeviceIdent* ident, CVantorBinData* image, CTimebase* timebase, UINT captionId,
                           CWnd* parent, int)
    : m_captionId(captionId)
{
    SetParent(parent);
    m_page = new CVantorPage;
    m_ownsPage = true;
    m_page->SetSheet(this);
    m_page->Bind(ident, image, timebase);
    OnCommandId(IDCLOSE_COMMAND, [this] { DestroyWindow(); });
}

CVantorSheet::CVantorSheet()
{
    OnCommandId(IDCLOSE_COMMAND, [this] { DestroyWindow(); });
}

CVantorSheet::~CVantorSheet()
{
    DestroyWindow();
    if (OpenModelessSheet == this)
        OpenModelessSheet = nullptr;
    if (m_ownsPage)
        delete m_page.data();
}

void CVantorSheet::AddPage(CVantorPage* page)
{
    m_page = page;
    m_ownsPage = false;
    if (page)
        page->SetSheet(this);
}

void CVantorSheet::BuildTabs(QWidget* host)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(host);
    layout->addWidget(m_tabs);
    if (m_page) {
        auto* scroller = new CPageScroller(m_tabs);
        scroller->setWidget(m_page);
        m_page->show();
        m_tabs->addTab(scroller, QStringLiteral("Einstellungen"));
    }
}

BOOL CVantorSheet::Create(QWidget* parentWidget)
{
    if (IsWindow())
        return TRUE;
    auto* dialog = new CSheetDialog(*this, parentWidget);
    dialog->setModal(false);
    dialog->setWindowTitle(QString::fromStdString(kv::LoadString(m_captionId)));
    BuildTabs(dialog);
    // The sheet has no OK button: Enter in a field must not click the first
    // button of the page, which Qt's dialog would otherwise make its default
    // (and any button the focus passes), and the first is "Reset".
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    SetWidget(dialog);
    m_window = dialog;
    // The whole page where the screen has room for it, centred over the
    // frame, and the sheet's frame always inside the screen's available
    // area: its title bar and close box stay in reach.
    dialog->ensurePolished();
    if (QLayout* layout = dialog->layout())
        layout->activate();
    const QMargins margins = kv::ExpectedFrameMargins(dialog);
    QWidget* over = parentWidget ? parentWidget->window() : nullptr;
    const QRect around = over && over->isVisible() ? over->frameGeometry() : kv::AvailableAreaFor(QRect());
    QRect frame(QPoint(), dialog->sizeHint().grownBy(margins));
    frame.moveCenter(around.center());
    kv::PlaceFrameOnScreen(dialog, frame);
    dialog->show();
    OpenModelessSheet = this;
    if (m_page) {
        m_page->InitDialog();
        m_page->OnSetActive();
        FocusFirstControl();
    }
    return IsWindow() ? TRUE : FALSE;
}

BOOL CVantorSheet::CreateEmbedded(QWidget* parentWidget)
{
    if (IsWindow())
        return TRUE;
    if (!parentWidget)
        return FALSE;
    auto* host = new QWidget(parentWidget);
    BuildTabs(host);
    SetWidget(host);
    m_window = host;
    host->show();
    if (m_page) {
        m_page->InitDialog();
        m_page->OnSetActive();
    }
    return TRUE;
}

void CVantorSheet::FocusFirstControl()
{
    // The keyboard starts in the page's first control that takes it, as a
    // property sheet does, not on whatever Qt's focus chain offers first.
    if (!m_page || !m_window)
        return;
    for (QWidget* w = m_page->nextInFocusChain(); w && w != m_page; w = w->nextInFocusChain()) {
        if (!m_page->isAncestorOf(w))
            continue;
        if (w->isEnabled() && w->isVisibleTo(m_page) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CVantorSheet::CloseModelessForDocument()
{
    if (OpenModelessSheet && OpenModelessSheet->IsWindow())
        OpenModelessSheet->PostMessage(WM_COMMAND, IDCLOSE_COMMAND);
}

BOOL CVantorSheet::DestroyWindow()
{
    if (OpenModelessSheet == this)
        OpenModelessSheet = nullptr;
    if (m_window.isNull())
        SetWidget(nullptr);   // gone with its parent already
    if (m_page && IsWindow()) {
        m_page->OnDestroyWindow();
        // The frame's page outlives the window: a new window takes it again.
        if (m_ownsPage) {
            m_page->hide();
            if (auto* scroller = dynamic_cast<QScrollArea*>(m_tabs ? m_tabs->widget(0) : nullptr))
                scroller->takeWidget();
            m_page->setParent(nullptr);
        }
    }
    m_tabs = nullptr;
    return CWnd::DestroyWindow();
}

BOOL CVantorSheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD>(wParam));
    // The frames around the sheet first, the nearest first; then the sheet.
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            if (frame->OnCmdMsg(id, nullptr))
                return TRUE;
    return OnCmdMsg(id, nullptr);
}
