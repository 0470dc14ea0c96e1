/*
 * Shows the pages of a PageSource one below another in a scroll area, and wraps that in a dialog
 * whose tool bar fits, zooms, turns the paper, moves between pages, opens page setup and prints.
 * The dialog plans the source for the printer's paint area and passes the page count, paper size,
 * paint rectangle and dpi to the page area; each printer change plans again. The page area draws
 * each visible page into an image at the current zoom and device pixel ratio, one page per idle
 * turn of a timer, and caches these pictures. Any zoom change drops the pictures, and the least
 * recently shown ones past CacheBytes are trimmed.
 */
#include "PrintPreview.h"

#include "PageSource.h"
#include "ScreenFit.h"
#include "UiServices.h"
#include "ViewPrinting.h"

#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ViewPrinting {

// ---------------------------------------------------------------------------
// The pages

CPreviewPages::CPreviewPages(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PreviewPages"));
    // Always there, so that fitting the width never takes the bar's room away again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills every exposed rectangle itself, so the viewport's own background fill is
    // not needed.
    viewport()->setAutoFillBackground(false);
    // With interval 0 the timer fires once the event loop is idle, so each page is drawn in its
    // own turn and scrolling and clicks are handled between pages.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { DrawNext(); });
}

// A new plan makes every picture stale, so all are forgotten. A negative count becomes 0 and a dpi
// below 1 becomes 1, so later divisions by m_dpi stay defined.
void CPreviewPages::SetPages(PageSource* source, int count, const QSizeF& paper, const QRectF& paint, int dpi)
{
    m_source = source;
    m_count = std::max(0, count);
    m_paper = paper;
    m_paint = paint;
    m_dpi = std::max(1, dpi);
    m_drawn.clear();
    DropPictures();
    // The zoom limits depend on the dpi, so even without a fit mode the current factor is passed
    // through SetFactor to be clamped again.
    SetFactor(m_fit != Fit::None ? FitFactor() : m_factor);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (onViewChanged)
        onViewChanged();
}

// The whole sheet, not just the paint area, in logical view pixels, at least 1 each way; e.g.
// paper 4961 device pixels wide times factor 0.16 gives 794.
QSize CPreviewPages::PageSize() const
{
    return QSize(std::max(1, int(std::lround(m_paper.width() * m_factor))),
                 std::max(1, int(std::lround(m_paper.height() * m_factor))));
}

// The same size in physical pixels. A cached picture of any other size, for example after a move
// to a screen with another ratio, counts as missing.
QSize CPreviewPages::PagePixels() const
{
    const double dpr = devicePixelRatioF();
    const QSize s = PageSize();
    return QSize(std::max(1, int(std::lround(s.width() * dpr))), std::max(1, int(std::lround(s.height() * dpr))));
}

// With no paper size yet, the current factor stays. Fit::Width uses only the width; otherwise the
// smaller factor wins so the whole sheet shows. E.g. 780 free pixels over paper 4961 wide gives
// about 0.157.
double CPreviewPages::FitFactor() const
{
    if (m_paper.isEmpty())
        return m_factor;
    const double w = std::max(1, viewport()->width() - 2 * Gap()) / m_paper.width();
    if (m_fit == Fit::Width)
        return w;
    const double h = std::max(1, viewport()->height() - 2 * Gap()) / m_paper.height();
    return std::min(w, h);
}

// Factor times printer dpi is view pixels per paper inch; over the screen's dpi that is the
// real-size ratio. E.g. factor 0.16, dpi 600, screen 96 gives 100%.
double CPreviewPages::ZoomPercent() const
{
    const double screenDpi = std::max(1, logicalDpiX());
    return m_factor * m_dpi / screenDpi * 100.0;
}

void CPreviewPages::SetFit(Fit fit)
{
    m_fit = fit;
    ApplyFit();
}

void CPreviewPages::ApplyFit()
{
    if (m_fit != Fit::None)
        SetFactor(FitFactor());
}

// Inverse of ZoomPercent, and it leaves any fit mode: 200% on a 96 dpi screen for a 600 dpi
// printer gives factor 0.32.
void CPreviewPages::SetZoomPercent(double percent)
{
    m_fit = Fit::None;
    const double screenDpi = std::max(1, logicalDpiX());
    SetFactor(percent / 100.0 * screenDpi / m_dpi);
}

void CPreviewPages::SetFactor(double factor)
{
    const double screenDpi = std::max(1, logicalDpiX());
    // Fitting a small window may ask for less than the least zoom.
    const double lowest = m_fit != Fit::None ? 1e-4 : MinPercent / 100.0 * screenDpi / m_dpi;
    // std::clamp needs the lower bound not above the upper, and the max keeps it so.
    factor = std::clamp(factor, lowest, std::max(lowest, MaxPercent / 100.0 * screenDpi / m_dpi));
    // The place in the pages at the top of the view stays there.
    const double place = double(verticalScrollBar()->value()) / double(Pitch());
    const bool changed = std::abs(factor - m_factor) > 1e-12;
    m_factor = factor;
    // Pictures made at the old size would be drawn scaled, so all of them go.
    if (changed)
        DropPictures();
    // The range must be updated before setValue, or the new value would be cut to the old range.
    UpdateScrollBars();
    if (changed)
        verticalScrollBar()->setValue(int(std::clamp<double>(std::round(place * double(Pitch())), 0, INT_MAX)));
    viewport()->update();
    if (onViewChanged)
        onViewChanged();
}

// The content height is one pitch per page plus a trailing Gap, computed in 64 bits. Each range is
// whatever exceeds the viewport, clamped to int, and a single step is a twentieth of the view.
void CPreviewPages::UpdateScrollBars()
{
    const QSize page = PageSize();
    const qint64 height = qint64(m_count) * Pitch() + Gap();
    const qint64 width = qint64(page.width()) + 2 * Gap();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
    v->setPageStep(std::max(1, viewport()->height()));
    v->setSingleStep(std::max(1, viewport()->height() / 20));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, int(std::clamp<qint64>(width - viewport()->width(), 0, INT_MAX)));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, viewport()->width() / 20));
}

QRect CPreviewPages::PageRect(int index) const
{
    const QSize page = PageSize();
    // A sheet that fits the width is centred and ignores the horizontal bar; a wider one starts
    // one Gap in and scrolls.
    const int left = page.width() + 2 * Gap() > viewport()->width() ? Gap() - horizontalScrollBar()->value()
                                                                      : (viewport()->width() - page.width()) / 2;
    const qint64 top = Gap() + qint64(index) * Pitch() - verticalScrollBar()->value();
    // The top is held within half the int range so the rectangle's later adjustments and
    // translations cannot overflow.
    return QRect(left, int(std::clamp<qint64>(top, INT_MIN / 2, INT_MAX / 2)), page.width(), page.height());
}

std::pair<int, int> CPreviewPages::PagesInView() const
{
    // An empty range, so loops from first to last do not run.
    if (m_count == 0)
        return {0, -1};
    const qint64 top = verticalScrollBar()->value(), pitch = Pitch();
    // The division only estimates the range; the loops below drop end pages whose rectangles miss
    // the viewport, for instance when only a gap shows.
    int first = int(std::clamp<qint64>(top / pitch, 0, m_count - 1));
    int last = int(std::clamp<qint64>((top + viewport()->height() - 1) / pitch, 0, m_count - 1));
    const QRect view = viewport()->rect();
    while (first <= last && !PageRect(first).intersects(view))
        ++first;
    while (last >= first && !PageRect(last).intersects(view))
        --last;
    return {first, last};
}

int CPreviewPages::CurrentPage() const
{
    if (m_count == 0)
        return 0;
    // The page under the middle of the view is the current one, 1-based; 0 only when there are no
    // pages.
    const qint64 middle = qint64(verticalScrollBar()->value()) + viewport()->height() / 2;
    return int(std::clamp<qint64>(middle / Pitch(), 0, m_count - 1)) + 1;
}

void CPreviewPages::GoToPage(int page)
{
    if (m_count == 0)
        return;
    // Clamping lets Previous on page 1 and Next on the last page do nothing harmful.
    page = std::clamp(page, 1, m_count);
    verticalScrollBar()->setValue(int(std::min<qint64>(qint64(page - 1) * Pitch(), INT_MAX)));
    // Also called when the scroll value did not change, so a page field holding an out-of-range
    // number is set back.
    if (onViewChanged)
        onViewChanged();
}

QImage CPreviewPages::PagePicture(int index) const
{
    const auto it = m_pictures.find(index);
    // A missing or stale picture gives a null image.
    if (it == m_pictures.end() || it->second.image.size() != PagePixels())
        return QImage();
    return it->second.image;
}

qint64 CPreviewPages::PictureBytes() const
{
    qint64 bytes = 0;
    for (const auto& [index, picture] : m_pictures)
        bytes += picture.image.sizeInBytes();
    return bytes;
}

void CPreviewPages::DropPictures()
{
    m_pictures.clear();
    m_uses.clear();
}

void CPreviewPages::Trim()
{
    const auto [first, last] = PagesInView();
    qint64 bytes = PictureBytes();
    // The least recently used pictures out of view go first.
    for (auto it = m_uses.end(); bytes > CacheBytes && it != m_uses.begin();) {
        --it;
        const int index = *it;
        if (index >= first && index <= last)
            continue;
        const auto picture = m_pictures.find(index);
        bytes -= picture->second.image.sizeInBytes();
        m_pictures.erase(picture);
        // erase returns the next element; the loop steps back from there.
        it = m_uses.erase(it);
    }
}

void CPreviewPages::DrawNext()
{
    // Once the source is gone, nothing more is drawn and the timer is not restarted.
    if (!m_source || m_count == 0 || !m_source->IsAvailable())
        return;
    const auto [first, last] = PagesInView();
    const QSize pixels = PagePixels();
    int index = -1;
    bool more = false;
    // Only the first page in view without a picture is drawn in this turn; any further ones
    // restart the timer at the end.
    for (int i = first; i <= last; ++i)
        if (!m_pictures.count(i)) {
            if (index < 0)
                index = i;
            else
                more = true;
        }
    if (index < 0)
        return;

    QImage image(pixels, QImage::Format_RGB32);
    // With the ratio set, the painter works in logical pixels, so scaling by the factor maps the
    // plan's device pixels onto PageSize.
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.scale(m_factor, m_factor);
        // The source paints with its origin at the paint area's corner; moving there keeps the
        // printer's margins on the sheet.
        p.translate(m_paint.topLeft());
        // Begin and End wrap each page, as PageSource asks for every run of painted pages.
        m_source->BeginPainting();
        m_source->PaintPage(p, index);
        m_source->EndPainting();
    }
    m_uses.push_front(index);
    // The picture keeps its place in m_uses so paintEvent can move it to the front without a
    // search.
    m_pictures[index] = Picture{std::move(image), m_uses.begin()};
    // Records the order pages were drawn in since the last plan.
    m_drawn.push_back(index);
    Trim();
    // Only this sheet with its frame and shadow is painted again.
    viewport()->update(PageRect(index).adjusted(-1, -1, 4, 4));
    if (more)
        m_timer.start();
}

void CPreviewPages::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Dark));
    const auto [first, last] = PagesInView();
    const QSize pixels = PagePixels();
    bool missing = false;
    for (int i = first; i <= last; ++i) {
        const QRect r = PageRect(i);
        // The sheet is widened by its frame (1 up-left) and its shadow (3 down-right) before the
        // test.
        if (!r.adjusted(-1, -1, 4, 4).intersects(event->rect()))
            continue;
        p.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
        const auto it = m_pictures.find(i);
        if (it != m_pictures.end() && it->second.image.size() == pixels) {
            p.drawImage(r, it->second.image);
            // Marks the picture as just used, so Trim keeps it over those not seen lately.
            m_uses.splice(m_uses.begin(), m_uses, it->second.use);
        } else {
            // A blank sheet until its turn comes.
            p.fillRect(r, Qt::white);
            missing = true;
        }
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    // A page without a picture starts the drawing, unless the timer is already running.
    if (missing && !m_timer.isActive())
        m_timer.start();
}

void CPreviewPages::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // With a fit mode, a new size changes the zoom; otherwise only the scroll ranges change.
    if (m_fit != Fit::None)
        SetFactor(FitFactor());
    else
        UpdateScrollBars();
}

void CPreviewPages::scrollContentsBy(int, int)
{
    // PageRect reads the scroll values directly, so the deltas are not used and the whole viewport
    // is painted again.
    viewport()->update();
    if (onViewChanged)
        onViewChanged();
}

void CPreviewPages::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Home:
        // Home and End go to the first and last page; other keys scroll as usual.
        GoToPage(1);
        return;
    case Qt::Key_End:
        GoToPage(m_count);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------
// The window

namespace {

// The framework's own pictures of these commands, where it has them.
QIcon CommandIcon(const char* name)
{
    // Looks for the framework's print preview pictures in its resources at 24 and 32 pixels; the
    // icon stays empty when there are none.
    QIcon icon;
    for (int size : {24, 32}) {
        const QString path = QStringLiteral(":/qt-project.org/dialogs/qprintpreviewdialog/images/%1-%2.png")
                                 .arg(QLatin1String(name))
                                 .arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

// The zoom field's list, and the stops for zoom in and zoom out.
const double ZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300};

QString PercentText(double percent)
{
    return QStringLiteral("%1%").arg(std::lround(percent));
}

} // namespace

CPrintPreviewDlg::CPrintPreviewDlg(QPrinter& printer, PageSource& source, PrintFunction print, QWidget* parent)
    : QDialog(parent), m_printer(printer), m_source(source), m_print(std::move(print))
{
    setObjectName(QStringLiteral("PrintPreviewDialog"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    m_pages = new CPreviewPages(this);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);

    // If any command lacks a picture, the whole bar shows text only, so icons and text are never
    // mixed.
    bool allIcons = true;
    auto add = [&](const char* name, const char* icon, const QString& text, auto handler) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        const QIcon picture = CommandIcon(icon);
        allIcons = allIcons && !picture.isNull();
        a->setIcon(picture);
        QObject::connect(a, &QAction::triggered, this, handler);
        return a;
    };

    QAction* fitWidth = add("fitWidth", "zoom-fit-width", QStringLiteral("Fit width"),
                            [this] { m_pages->SetFit(CPreviewPages::Fit::Width); });
    QAction* fitPage = add("fitPage", "zoom-fit-page", QStringLiteral("Fit page"),
                           [this] { m_pages->SetFit(CPreviewPages::Fit::Page); });
    auto* fits = new QActionGroup(this);
    // Both fit commands may be unchecked, as happens after a zoom is typed.
    fits->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* a : {fitWidth, fitPage}) {
        a->setCheckable(true);
        fits->addAction(a);
    }
    m_zoomField = new QComboBox(this);
    m_zoomField->setObjectName(QStringLiteral("zoomField"));
    m_zoomField->setEditable(true);
    m_zoomField->setInsertPolicy(QComboBox::NoInsert);
    for (double step : ZoomSteps)
        m_zoomField->addItem(PercentText(step));
    m_zoomField->setMinimumContentsLength(5);
    bar->addWidget(m_zoomField);
    // A percent sign is allowed. Text that is not a positive number leaves the zoom as it was, and
    // UpdateControls runs either way.
    auto applyZoom = [this](const QString& text) {
        QString digits = text.trimmed();
        digits.remove(QLatin1Char('%'));
        bool ok = false;
        const double percent = digits.toDouble(&ok);
        if (ok && percent > 0)
            m_pages->SetZoomPercent(percent);
        UpdateControls();
    };
    // Both picking an entry and finishing typing apply the zoom.
    QObject::connect(m_zoomField, &QComboBox::textActivated, this, applyZoom);
    QObject::connect(m_zoomField->lineEdit(), &QLineEdit::editingFinished, this,
                     [this, applyZoom] { applyZoom(m_zoomField->lineEdit()->text()); });
    add("zoomIn", "zoom-in", QStringLiteral("Zoom in"), [this] {
        // The half-percent margin skips a step the zoom already rounds to: at 99.7%, 100 is
        // skipped and 125 is taken. Past the last step, MaxPercent is used.
        const double now = m_pages->ZoomPercent();
        for (double step : ZoomSteps)
            if (step > now + 0.5) {
                m_pages->SetZoomPercent(step);
                return;
            }
        m_pages->SetZoomPercent(CPreviewPages::MaxPercent);
    });
    add("zoomOut", "zoom-out", QStringLiteral("Zoom out"), [this] {
        const double now = m_pages->ZoomPercent();
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it < now - 0.5) {
                m_pages->SetZoomPercent(*it);
                return;
            }
        m_pages->SetZoomPercent(CPreviewPages::MinPercent);
    });
    bar->addSeparator();
    QAction* portrait = add("portrait", "layout-portrait", QStringLiteral("Portrait"),
                            [this] { SetOrientation(QPageLayout::Portrait); });
    QAction* landscape = add("landscape", "layout-landscape", QStringLiteral("Landscape"),
                             [this] { SetOrientation(QPageLayout::Landscape); });
    auto* orientations = new QActionGroup(this);
    for (QAction* a : {portrait, landscape}) {
        a->setCheckable(true);
        orientations->addAction(a);
    }
    bar->addSeparator();
    add("firstPage", "go-first", QStringLiteral("First page"), [this] { m_pages->GoToPage(1); });
    add("previousPage", "go-previous", QStringLiteral("Previous page"),
        [this] { m_pages->GoToPage(m_pages->CurrentPage() - 1); });
    m_pageField = new QLineEdit(this);
    m_pageField->setObjectName(QStringLiteral("pageField"));
    m_pageField->setAlignment(Qt::AlignRight);
    // The range is set by Plan once the page count is known.
    m_pageField->setValidator(new QIntValidator(1, 1, m_pageField));
    // Room for six digits, not the whole tool bar.
    m_pageField->setMaximumWidth(m_pageField->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    bar->addWidget(m_pageField);
    QObject::connect(m_pageField, &QLineEdit::editingFinished, this,
                     [this] { m_pages->GoToPage(m_pageField->text().toInt()); });
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("pageCount"));
    bar->addWidget(m_pageCount);
    add("nextPage", "go-next", QStringLiteral("Next page"), [this] { m_pages->GoToPage(m_pages->CurrentPage() + 1); });
    add("lastPage", "go-last", QStringLiteral("Last page"), [this] { m_pages->GoToPage(m_pages->PageCount()); });
    bar->addSeparator();
    add("pageSetup", "page-setup", QStringLiteral("Page setup"), [this] { OnPageSetup(); });
    add("print", "printer", QStringLiteral("Print"), [this] { OnPrint(); });
    bar->setToolButtonStyle(allIcons ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(close, &QAction::triggered, this, [this] { reject(); });

    // Each scroll, zoom and plan in the page area refreshes the tool bar.
    m_pages->onViewChanged = [this] { UpdateControls(); };

    // Three quarters of the screen's free area, placed as dialogs are.
    const QRect area = kv::AvailableAreaFor(parent ? parent->window()->frameGeometry() : QRect());
    if (!area.isEmpty())
        resize(area.width() * 3 / 4, area.height() * 3 / 4);
    else
        resize(800, 600);
    kv::KeepFrameOnScreen(this);

    // Runs last because it fills the page field, count label and command states made above.
    Plan();
    m_pages->setFocus();
}

CPrintPreviewDlg::~CPrintPreviewDlg()
{
    // The page area is destroyed after this body; cleared so it cannot call UpdateControls on a
    // dialog being taken down.
    m_pages->onViewChanged = nullptr;
}

QAction* CPrintPreviewDlg::Action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

void CPrintPreviewDlg::Plan()
{
    const int dpi = m_printer.resolution();
    // The source is planned for the paint area, while the sheet is drawn at the full paper size
    // with the paint area placed inside it.
    const QRect paint = m_printer.pageLayout().paintRectPixels(dpi);
    const QRect full = m_printer.pageLayout().fullRectPixels(dpi);
    const int count = std::max(1, m_source.Plan(QSizeF(paint.size()), dpi));
    m_pages->SetPages(&m_source, count, QSizeF(full.size()), QRectF(paint), dpi);
    // The validator set in the constructor is a QIntValidator, so the cast holds.
    static_cast<QIntValidator*>(const_cast<QValidator*>(m_pageField->validator()))->setRange(1, count);
    m_pageCount->setText(QStringLiteral(" / %1 ").arg(count));
    UpdateControls();
}

void CPrintPreviewDlg::UpdateControls()
{
    const int current = m_pages->CurrentPage();
    // A field being typed in is not overwritten.
    if (!m_pageField->hasFocus())
        m_pageField->setText(QString::number(current));
    if (!m_zoomField->lineEdit()->hasFocus())
        m_zoomField->lineEdit()->setText(PercentText(m_pages->ZoomPercent()));
    if (QAction* a = Action("fitWidth"))
        a->setChecked(m_pages->GetFit() == CPreviewPages::Fit::Width);
    if (QAction* a = Action("fitPage"))
        a->setChecked(m_pages->GetFit() == CPreviewPages::Fit::Page);
    // Read from the printer, so the checked state matches after page setup changes it too.
    const bool landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    if (QAction* a = Action("landscape"))
        a->setChecked(landscape);
    if (QAction* a = Action("portrait"))
        a->setChecked(!landscape);
    const int count = m_pages->PageCount();
    for (const char* name : {"firstPage", "previousPage"})
        if (QAction* a = Action(name))
            a->setEnabled(current > 1);
    for (const char* name : {"nextPage", "lastPage"})
        if (QAction* a = Action(name))
            a->setEnabled(current < count);
}

void CPrintPreviewDlg::SetOrientation(int orientation)
{
    // Plans again only when the orientation really changes.
    if (m_printer.pageLayout().orientation() != QPageLayout::Orientation(orientation)) {
        m_printer.setPageOrientation(QPageLayout::Orientation(orientation));
        Plan();
    }
    UpdateControls();
}

void CPrintPreviewDlg::OnPageSetup()
{
    // A cancelled page setup keeps the current plan.
    if (kv::Ui().PrintSetup(m_printer))
        Plan();
    UpdateControls();
}

void CPrintPreviewDlg::OnPrint()
{
    // If the print dialog is refused, the preview stays open.
    if (!RunPrintDialog(m_printer, m_pages->PageCount(), this))
        return;
    // The pages are printed once the preview is gone, as the Print command prints them.
    hide();
    if (m_print)
        m_print(m_printer);
    // accept ends the dialog once the print function has returned.
    accept();
}

} // namespace ViewPrinting
