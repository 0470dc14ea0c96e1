/*
 * Draws one or two pages of the printout in a preview dialog and steers them from a toolbar. Each
 * TPreviewPage paints by rendering its page through the printout into an image of the widget's
 * size, and that rendering also reports how many pages the view fills. ShowPages uses this to keep
 * the printer setup's maxPage current, and the paging rules and status text read it from there.
 * The dialog keeps the shown range in m_from..m_to and lays the pages out again by the printer
 * page's proportions on each resize. Every way of closing it goes through Done.
 */
#include "LegacyPreview.h"

#include "LegacyPictures.h"
#include "WinTypes.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace legacy {

// ---- pages ----------------------------------------------------------------------------

TPreviewPage::TPreviewPage(QWidget* parent, TApxPrintout& printout, TPrinter& printer)
    : QWidget(parent), m_printout(printout), m_printer(printer)
{
    // Render fills the whole widget with white and then draws a frame, so Qt need not clear the
    // background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPage::SetPageNumber(int page)
{
    m_page = page;
    update();
}

QImage TPreviewPage::Render() const
{
    // expandedTo keeps the image at least 1x1, so a widget that has not yet been laid out still
    // gives a valid image to paint on.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Page 0 stays blank: ShowPages gives it to the second page when the view has only one page.
    if (m_page > 0) {
        // The printer's page, drawn small.
        QPainter p(&image);
        // The target is the small image while the device page is the printer's paintable area at
        // its resolution, so the printout scales the whole page down to the widget; the count it
        // returns goes into the mutable m_pages even though Render is const.
        m_pages = m_printout.PrintPage(p, m_page, image.rect(), m_printer.PageRect().size(), m_printer.Resolution());
    }
    // The border is drawn after the page, so the page's painting cannot cover it.
    QPainter frame(&image);
    frame.setPen(Qt::black);
    frame.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void TPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Render());
}

// ---- preview frame --------------------------------------------------------------------

TApxPreviewWin::TApxPreviewWin(const QString& mainCaption, TPrinter& printer, TPrintable* window,
                               TMirelPrinting* printing)
    : QDialog(nullptr), m_printer(printer), m_window(window), m_printing(printing),
      m_printout("Print Preview", window, printer)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setWindowTitle(mainCaption.left(255) + QStringLiteral(" (Preview)"));
    setWindowIcon(LegacyIcon(IconProgram));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("PreviewBar"));
    // Each button carries its command id in its data; Action() finds buttons by that id, so
    // UpdateBar, OnePage and TwoPages depend on these values.
    auto add = [this](int id, QStyle::StandardPixmap icon, const char* text) {
        QAction* a = m_bar->addAction(style()->standardIcon(icon), QString::fromLatin1(text));
        a->setData(id);
        return a;
    };
    auto gap = [this](int width) {
        auto* space = new QWidget(m_bar);
        space->setFixedWidth(width);
        m_bar->addWidget(space);
    };
    connect(add(CM_PREV_PAGE, QStyle::SP_ArrowBack, "Previous page"), &QAction::triggered, this, [this] { PageBack(); });
    connect(add(CM_NEXT_PAGE, QStyle::SP_ArrowForward, "Next page"), &QAction::triggered, this,
            [this] { PageForward(); });
    gap(6);
    // In the exclusive group, checking one page mode unchecks the other; OnePage and TwoPages set
    // the check again when they are called directly.
    auto* pages = new QActionGroup(this);
    QAction* one = add(CM_ONE_PAGE, QStyle::SP_FileIcon, "One page");
    QAction* two = add(CM_TWO_PAGES, QStyle::SP_FileDialogListView, "Two pages");
    for (QAction* a : {one, two}) {
        a->setCheckable(true);
        pages->addAction(a);
    }
    pages->setExclusive(true);
    one->setChecked(true);
    connect(one, &QAction::triggered, this, [this] { OnePage(); });
    connect(two, &QAction::triggered, this, [this] { TwoPages(); });
    gap(12);
    m_status = new QLabel(QStringLiteral("Page 1"), m_bar);
    m_status->setObjectName(QStringLiteral("id24504"));
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Leaves room for ten '0' widths plus 6 pixels for the sunken frame.
    m_status->setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 6);
    m_bar->addWidget(m_status);
    gap(20);
    connect(add(CM_FILE_PRINT, QStyle::SP_DialogSaveButton, "Print"), &QAction::triggered, this, [this] {
        if (m_printing)
            m_printing->Print();
    });
    gap(20);
    connect(add(CM_DONE, QStyle::SP_DialogCloseButton, "Close"), &QAction::triggered, this, [this] { Done(); });
    layout->addWidget(m_bar);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("PreviewClient"));
    m_client->setAutoFillBackground(true);
    QPalette pal = m_client->palette();
    // The client area takes the palette's dark colour, so the white pages stand out against it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    m_client->setPalette(pal);
    layout->addWidget(m_client, 1);

    // Escape and Alt+C end the preview the same way the Close button does.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_C)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { Done(); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, this, [this] {
        if (m_printing)
            m_printing->Print();
    });

    m_page1 = new TPreviewPage(m_client, m_printout, m_printer);
    m_page1->SetPageNumber(1);
    // maxPage starts at 1, so the paging rules assume one page until the first render reports the
    // real count.
    m_printer.Setup().maxPage = 1;
    resize(800, 600);
    LayoutPages();
    ShowPages();
}

TApxPreviewWin::~TApxPreviewWin() = default;

// Searches the toolbar's actions for the id stored in their data; null when no button carries it,
// e.g. CM_PAGE_TEXT.
QAction* TApxPreviewWin::Action(int command) const
{
    for (QAction* a : m_bar->actions())
        if (a->data().toInt() == command)
            return a;
    return nullptr;
}

// The page count is kept in the printer's setup, which the printout and the print command share,
// not in the dialog.
int TApxPreviewWin::MaxPage() const
{
    return m_printer.Setup().maxPage;
}

void TApxPreviewWin::LayoutPages()
{
    const QSize client = m_client->size();
    const QRect extent = m_printer.PageRect();
    const int ew = std::max(1, extent.width()), eh = std::max(1, extent.height());
    // The shorter side as a percentage of the longer one, e.g. 4800x6600 gives 72.
    const int ratio = std::min(ew, eh) * 100 / std::max(ew, eh);
    QRect r(15, 15, 1, 1);
    // A client shorter than the page proportion requires is fitted by height. With the client at
    // 800x570 and ratio 72, 570 < 576, so height = 540 and width = 540*4800*95/6600/100 = 373; the
    // 15-pixel margin at each side accounts for the 30.
    if (client.height() < ratio * client.width() / 100) {
        const int height = std::max(1, client.height() - 30);
        r.setSize(QSize(std::max(1, int(double(height) * ew * 95 / eh / 100)), height));
    } else {
        const int width = std::max(1, client.width() - 30);
        r.setSize(QSize(width, std::max(1, int(double(width) * eh * 95 / ew / 100))));
    }
    m_page1->setGeometry(r);
    if (m_page2)
        m_page2->setGeometry(QRect(QPoint(r.right() + 1 + 30, r.top()), r.size()));
}

void TApxPreviewWin::ShowPages()
{
    m_page1->SetPageNumber(m_from);
    m_page1->show();
    // Painting the page tells how many pages the view has.
    m_page1->Render();
    m_printer.Setup().maxPage = std::max(1, m_page1->PaintedPages());
    if (m_page2) {
        // The second page is left empty only when the view has a single page and the range has not
        // been widened.
        m_page2->SetPageNumber(MaxPage() == 1 && m_to == m_from ? 0 : m_to);
        m_page2->show();
    }
    UpdateBar();
}

QString TApxPreviewWin::StatusText() const
{
    // Two different pages read as "Page 3 - 4"; otherwise only m_from is shown.
    if (m_page2 && m_from != m_to)
        return QStringLiteral("Page %1 - %2").arg(m_from).arg(m_to);
    return QStringLiteral("Page %1").arg(m_from);
}

bool TApxPreviewWin::IsEnabled(int command) const
{
    switch (command) {
    case CM_PREV_PAGE:
        return m_from != 1;
    case CM_NEXT_PAGE:
        return m_to != MaxPage();
    case CM_TWO_PAGES: {
        const QRect extent = m_printer.PageRect();
        // Two pages are offered only for a page that is portrait or square.
        return extent.width() <= extent.height();
    }
    default:
        return true;
    }
}

void TApxPreviewWin::UpdateBar()
{
    m_status->setText(StatusText());
    for (int id : {CM_PREV_PAGE, CM_NEXT_PAGE, CM_TWO_PAGES})
        if (QAction* a = Action(id))
            a->setEnabled(IsEnabled(id));
}

void TApxPreviewWin::PageBack()
{
    // Both ends move together, so a two-page view keeps showing a pair; the lower bound comes from
    // the setup's minPage.
    if (m_from > m_printer.Setup().minPage) {
        --m_from;
        --m_to;
        ShowPages();
    }
    UpdateBar();
}

void TApxPreviewWin::PageForward()
{
    if (m_to < MaxPage()) {
        ++m_from;
        ++m_to;
        ShowPages();
    }
    // The bar is refreshed even when nothing moved.
    UpdateBar();
}

void TApxPreviewWin::OnePage()
{
    // The second page is deleted and the range collapses to m_from; page1 already shows m_from, so
    // it needs no new render.
    if (m_page2) {
        delete m_page2;
        m_page2 = nullptr;
        LayoutPages();
        m_to = m_from;
    }
    // Sets the check here as well, for callers other than the button.
    if (QAction* a = Action(CM_ONE_PAGE))
        a->setChecked(true);
    UpdateBar();
}

void TApxPreviewWin::TwoPages()
{
    // Refuses a landscape page, even when called directly.
    if (!IsEnabled(CM_TWO_PAGES))
        return;
    if (!m_page2) {
        m_page2 = new TPreviewPage(m_client, m_printout, m_printer);
        LayoutPages();
        // Pairs the current page with the next one. On the last page the pair moves back instead:
        // with 5 pages and m_from 5, the view shows 4 and 5. A one-page view keeps m_to == m_from,
        // and the second page stays blank.
        if (m_from != MaxPage()) {
            m_to = m_from + 1;
        } else if (m_from >= 2) {
            m_to = m_from;
            --m_from;
        }
        ShowPages();
    }
    if (QAction* a = Action(CM_TWO_PAGES))
        a->setChecked(true);
    UpdateBar();
}

void TApxPreviewWin::Done()
{
    // The preview always ends with the cancel code.
    done(IDCANCEL);
}

void TApxPreviewWin::reject()
{
    Done();
}

void TApxPreviewWin::closeEvent(QCloseEvent* event)
{
    // The event is ignored, so closing always ends the modal run through done() rather than only
    // hiding the dialog.
    event->ignore();
    Done();
}

void TApxPreviewWin::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The pages are fitted to the client area again whenever the dialog changes size.
    LayoutPages();
}

} // namespace legacy
