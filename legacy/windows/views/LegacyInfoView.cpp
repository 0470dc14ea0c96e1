/*
 * Shows a pack document's properties as "name = value" lines in a widget and on a printed page.
 * TDocProperties reads each numbered property from the document and its file. TInfoView turns
 * those properties into a table of entries and keeps their texts current. The table is rebuilt on
 * content hints and on F5, and refreshed on other hints. TInfoViewWidget paints through the view
 * and forwards F5 to it, and Detach cuts that link when the view goes away.
 */
#include "LegacyInfoView.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyGraphCommands.h"
#include "LegacyMenuResources.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>

namespace legacy {

namespace {

// Property names in number order: property n is Names[n - 1].
const char* const Names[12] = {"DocumentClass", "TemplateName", "ViewCount",  "StoragePath",
                               "DocTitle",      "CreateTime",   "ModifyTime", "AccessTime",
                               "StorageSize",   "FileHandle",   "Pack Data Count", "Description"};

// Formats as day.month.year with 24-hour time, and gives an empty string for an invalid time so
// that the line is left out.
std::string TimeText(const QDateTime& time)
{
    if (!time.isValid())
        return std::string();
    return time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toStdString();
}

// The view's commands: F5 redraws.
constexpr UINT RedrawCommand = CM_REDRAW_WINDOW;

} // namespace

// ---- properties -----------------------------------------------------------------------

std::string TDocProperties::PropertyName(int index) const
{
    // Numbers outside 1..12 have no name.
    return index >= 1 && index <= 12 ? Names[index - 1] : std::string();
}

int TDocProperties::PropertyFlags(int index) const
{
    // Only pfGetText properties are ever shown, so property 10 (binary only) never gets a line.
    // Properties 1 and 2 are pfConstant: after their first value they no longer change until the
    // table is rebuilt.
    switch (index) {
    case 1:
    case 2:
        return pfGetText | pfConstant;
    case 10:
        return pfGetBinary;
    case 11:
        return pfGetText | pfGetBinary;
    default:
        return index >= 1 && index <= 12 ? pfGetText : 0;
    }
}

std::string TDocProperties::PropertyText(int index) const
{
    if (!m_doc)
        return std::string();
    // The times and size are read only when the document has a path and the file exists; an
    // unsaved document gives empty texts for properties 6 to 9.
    const QFileInfo file(QString::fromStdString(m_doc->GetPathName()));
    const bool stored = !m_doc->GetPathName().empty() && file.exists();
    switch (index) {
    case 1:
        return "TDrawDocument";
    case 2: {
        std::string description;
        if (CDocTemplate* t = m_doc->GetDocTemplate())
            t->GetDocString(description, CDocTemplate::docName);
        return description;
    }
    case 3:
        return FormatString("%d", int(m_doc->GetViews().size()));
    case 4:
        return m_doc->GetPathName();
    case 5:
        return m_doc->GetTitle();
    case 6:
        // Falls back to the metadata change time where the file system keeps no birth time.
        return stored ? TimeText(file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime())
                      : std::string();
    case 7:
        return stored ? TimeText(file.lastModified()) : std::string();
    case 8:
        return stored ? TimeText(file.lastRead()) : std::string();
    case 9:
        return stored ? FormatString("%lld", (long long)file.size()) : std::string();
    case 11:
        return FormatString("%d", m_doc->GetRecordCount());
    case 12:
        return m_doc->GetDisplayPath();
    default:
        return std::string();
    }
}

// ---- widget ---------------------------------------------------------------------------

TInfoViewWidget::TInfoViewWidget(TInfoView* view) : m_view(view)
{
    // The base palette role paints the widget like an editor background behind the text.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    resize(400, 300);
}

void TInfoViewWidget::paintEvent(QPaintEvent*)
{
    if (!m_view)
        return;
    QPainter p(this);
    m_view->Paint(p);
}

bool TInfoViewWidget::event(QEvent* e)
{
    // F5 of the view's accelerators comes before the main window's.
    if (m_view && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Alt is not checked, so Alt+F5 is taken as well.
        if (key->key() == Qt::Key_F5 && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
            if (e->type() == QEvent::KeyPress)
                m_view->OnCmdMsg(RedrawCommand, nullptr);
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

// ---- view -----------------------------------------------------------------------------

TInfoView::TInfoView(TDrawDocument* document) : m_document(document)
{
    // The view keeps a guarded pointer to the widget, so a widget deleted by its parent reads as
    // null here and in the other methods.
    m_widget = new TInfoViewWidget(this);
    SetWidget(m_widget);
    // Redraw rebuilds the whole table, so the constant properties are read afresh too.
    OnCommandId(RedrawCommand, [this] {
        BuildTable();
        if (m_widget)
            m_widget->update();
    });
}

TInfoView::~TInfoView()
{
    // Detach stops a still-living widget from painting through this view after it is gone. The
    // widget is deleted here only when no parent owns it.
    SetWidget(nullptr);
    if (m_widget) {
        m_widget->Detach();
        if (!m_widget->parent())
            delete m_widget;
    }
}

TDrawDocument* TInfoView::GetDrawDocument() const
{
    // The document attached by the framework comes first; the one given to the constructor serves
    // before attachment.
    if (auto* doc = dynamic_cast<TDrawDocument*>(GetDocument()))
        return doc;
    return m_document;
}

void TInfoView::SetPropertySource(std::unique_ptr<TPropertySource> source)
{
    m_source = std::move(source);
    BuildTable();
}

int TInfoView::ViewMenuId() const
{
    return MENU_INFO_VIEW;
}

void TInfoView::BuildTable()
{
    // Without a source set from outside, the properties are read from the view's own document,
    // made on first use.
    if (!m_source)
        m_source = std::make_unique<TDocProperties>(GetDrawDocument());
    m_entries.clear();
    const int count = m_source->PropertyCount();
    for (int i = 1; i <= count; ++i)
        m_entries.push_back({m_source->PropertyName(i), m_source->PropertyFlags(i), false, std::string()});
    RefreshValues();
}

bool TInfoView::RefreshValues()
{
    bool changed = false;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!(e.flags & pfGetText) || (e.flags & pfHidden))
            continue;
        const std::string text = m_source->PropertyText(int(i) + 1);
        // An empty text leaves an entry as it is: an entry never set stays out of Lines(), and one
        // already set keeps its last text.
        if (text.empty())
            continue;
        if (!e.hasValue) {
            e.value = text;
            e.hasValue = true;
            changed = true;
        } else if (!(e.flags & pfConstant) && e.value != text) {
            e.value = text;
            changed = true;
        }
    }
    if (changed && m_widget)
        m_widget->update();
    return changed;
}

std::vector<std::string> TInfoView::Lines() const
{
    std::vector<std::string> lines;
    for (const Entry& e : m_entries)
        if (e.hasValue)
            lines.push_back(e.name + " = " + e.value);
    return lines;
}

void TInfoView::OnInitialUpdate()
{
    BuildTable();
}

void TInfoView::OnUpdate(CView*, LPARAM hint, CObject*)
{
    // The commit hint and the record and header hints change the content, so the table is rebuilt
    // and constants are read again.
    constexpr LPARAM CommitNotification = 5;
    switch (hint) {
    case CommitNotification:
    case vnRevert:
    case vnRecordAppended:
    case vnRecordDeleted:
    case vnRecordReplaced:
    case vnHeaderReplaced:
    case vnHeaderChanged:
        BuildTable();
        if (m_widget)
            m_widget->update();
        break;
    default:
        // Views opened or closed, the document opened or closed or retitled.
        if (m_entries.empty())
            BuildTable();
        else
            RefreshValues();
        break;
    }
}

QStringList TInfoView::ShownLines() const
{
    // Paths and titles are the file system's names as they are (UTF-8).
    QStringList lines;
    for (const std::string& line : Lines())
        lines << QString::fromStdString(line);
    return lines;
}

void TInfoView::Paint(QPainter& dc)
{
    const QFontMetrics fm(dc.font());
    int y = 0;
    for (const QString& line : ShownLines()) {
        // Lines go top to bottom, each on a baseline one ascent below its top and one font height
        // below the previous line.
        dc.drawText(0, y + fm.ascent(), line);
        y += fm.height();
    }
}

int TInfoView::PaintPage(QPainter& dc, QSize, int)
{
    dc.save();
    dc.setPen(Qt::black);
    // In the page's screen pixels: the font by its pixel size, which the page's scale takes along.
    QFont font = m_widget ? m_widget->font() : QFont();
    // Setting the size in pixels (at least 1) makes the page's scale enlarge the text together
    // with the page. All lines go on one page, so the count returned is 1.
    font.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    dc.setFont(font);
    Paint(dc);
    dc.restore();
    return 1;
}

} // namespace legacy
