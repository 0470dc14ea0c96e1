/*
 * Shows a pack document's records in a list box, one formatted line per record, and prints the
 * lines page by page. The list box asks the view for the count and text of lines, and each line is
 * formatted only when asked. Document hints become line inserts, removals or changes, and a format
 * change reloads the list. Keys, the context menu and menu commands all go through the command ids
 * in RegisterCommands. Printing uses the view's font, or Arial when none is set.
 */
#include "LegacyListView.h"

#include "FieldScan.h"
#include "LegacyDrawDocument.h"
#include "LegacyGraphCommands.h"
#include "LegacyMenuResources.h"
#include "LegacyPresets.h"
#include "LegacyRecordDlgs.h"
#include "MyFontColor.h"
#include "UiServices.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include <cstdio>

namespace legacy {

namespace {

long Whole(double v)
{
    // Cuts a computed value to a whole number for the "%ld" fields.
    return long(fieldscan::TruncToInt32(v));
}

// Appends printf-style text; the caller's format must match the long and int values passed.
void Append(std::string& line, const char* format, auto... values)
{
    line += FormatString(format, values...);
}

// `rowOf` gives the computed row; only format 1 asks for it.
template <class RowOf>
std::string FormatLine(const int32_t* raw, int32_t length, int cells, const RowOf& rowOf, int format)
{
    // Raw fields are widened to long so they fit the "%ld" conversions.
    const long t = raw[Rec::Time], u = raw[Rec::Voltage], i = raw[Rec::Current], temp = raw[Rec::Temperature];
    std::string line;
    if (format == 1) {
        // The computed row is fetched only here, so formats 2 and above never pay for it.
        const TAkkuDataClw row = rowOf();
        const double* v = row.v;
        Append(line, "%3ldSek %5ldmV %5ldmA ", t, u, i);
        // A temperature below -273 stands for no reading and is shown as dashes.
        if (temp < -273)
            line += " --Grad";
        else
            Append(line, "%3ldGrad", temp);
        // Only records of length 48 or more carry the eight values after the temperature, labelled
        // UZ1 to UZ7 and UG8.
        if (length >= 48) {
            for (int k = 1; k <= 8; ++k)
                Append(line, " U%c%d:%5ldmV", k <= 7 ? 'Z' : 'G', k, long(raw[Rec::Temperature + k]));
            line += "  ";
        }
        Append(line, " %3ldSek %5ldmV %5ldmA %5ldmAh %5ldmWh", Whole(v[TAkkuDataClw::Time]),
               Whole(v[TAkkuDataClw::Voltage]), Whole(v[TAkkuDataClw::Current]), Whole(v[TAkkuDataClw::Capacity]),
               Whole(v[TAkkuDataClw::Energy]));
        if (v[TAkkuDataClw::Temperature] >= -273.0)
            Append(line, " %5ldC", Whole(v[TAkkuDataClw::Temperature]));
        else
            line += " -----C";
        // The slope is scaled by 0.001 before it is cut to a whole number.
        Append(line, " V\xF8:%5ldmV Us:%5ldmVs", Whole(v[TAkkuDataClw::AverageVoltage]),
               Whole(v[TAkkuDataClw::Slope] * 0.001));
        // The 12 values appear only when the computed value is above NoValueD.
        if (v[TAkkuDataClw::Voltage12] > NoValueD)
            Append(line, " U12:%5ldmV U12M:%5ld", Whole(v[TAkkuDataClw::Voltage12]),
                   Whole(v[TAkkuDataClw::AverageVoltage12]));
        return line;
    }
    if (format == 2) {
        // For example, time 12, 4150 mV, -500 mA and 25 degrees give " 12: 4150: -500: 25".
        Append(line, "%3ld:%5ld:%5ld:", t, u, i);
        if (temp < -273)
            line += " --";
        else
            Append(line, "%3ld", temp);
        if (cells > 0) {
            line += ";";
            // Up to 14 cell values follow. Cells 1 to 7 come from the slots right after the
            // temperature; from cell 8 on, one slot is skipped. Values at or below NoValue are
            // left out.
            for (int k = 1; k <= cells && k <= 14; ++k) {
                const int32_t value = raw[k <= 7 ? Rec::Temperature + k : Rec::Temperature + k + 1];
                if (value > NoValue)
                    Append(line, "%5ld;", long(value));
            }
            if (raw[Rec::Voltage12] > NoValue)
                Append(line, "%5ld;", long(raw[Rec::Voltage12]));
        }
        return line;
    }
    // Any other format number gives the short line: time, voltage, current and temperature.
    Append(line, "%3ldSek %5ldmV %5ldmA", t, u, i);
    if (temp < -273)
        line += " ---Grad";
    else
        Append(line, " %3ldGrad", temp);
    return line;
}

} // namespace

std::string FormatRecordLine(const TAkkuData& record, int format)
{
    // The lambda keeps a reference to the record, so it is valid only during this call.
    return FormatLine(record.GetValues(), record.GetLength(), record.GetCellCount(),
                      [&record] { return record.GetClw(); }, format);
}

std::string FormatRecordLine(const TAkkuDataRef& record, int format)
{
    return FormatLine(record.GetValues(), record.GetLength(), record.GetCellCount(),
                      [&record] { return record.GetClw(); }, format);
}

// ---- list box -------------------------------------------------------------------------

TListViewBox::TListViewBox(TMirelLView* view) : m_view(view) {}

bool TListViewBox::event(QEvent* e)
{
    if (m_view && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(e);
        // On ShortcutOverride the key is only claimed, so that the main window's accelerators pass
        // it on to the box; the command runs on the KeyPress.
        const bool probe = e->type() == QEvent::ShortcutOverride;
        if (m_view->HandleKey(key->key(), key->modifiers(), probe)) {
            e->accept();
            return true;
        }
    }
    return TLineListBox::event(e);
}

// ---- view -----------------------------------------------------------------------------

TMirelLView::TMirelLView(TDrawDocument* document)
    : TMyFontColor(nullptr, QStringLiteral("Courier New"), -11, 0, 0, 0, 400), m_document(document)
{
    // The list box draws its lines by calling back LineCount and LineText on this view.
    m_list = new TListViewBox(this);
    SetOwner(m_list);
    SetWidget(m_list);
    m_list->SetSource(this);
    // Records of a replay or a fast device arrive faster than frames.
    m_list->SetFrameCoalescing(true);
    // A double-click edits the selected line, whatever row index the box reports.
    m_list->onDoubleClick = [this](int) { EditItem(); };
    m_list->onRightButtonDown = [this](QPoint at) { ShowContextMenu(at); };
    RegisterCommands();
}

TMirelLView::~TMirelLView()
{
    // Detaching and clearing the source stop a list box that is still alive from calling into this
    // view. The box is deleted here only when no parent owns it.
    SetWidget(nullptr);
    if (m_list) {
        m_list->Detach();
        m_list->SetSource(nullptr);
        if (!m_list->parent())
            delete m_list;
    }
}

TDrawDocument* TMirelLView::GetDrawDocument() const
{
    if (auto* doc = dynamic_cast<TDrawDocument*>(GetDocument()))
        return doc;
    return m_document;
}

int TMirelLView::ViewMenuId() const
{
    // The language flag chooses between the German and the other list-view menu.
    return LanguageGerman ? MENU_LIST_VIEW_GERMAN : MENU_LIST_VIEW;
}

void TMirelLView::ApplyFont()
{
    // The font is applied only when one is set; the text colour is applied always.
    if (m_list && GetFont())
        m_list->setFont(*GetFont());
    if (m_list)
        m_list->SetTextColour(ColorFromRef(GetColor()));
}

void TMirelLView::OnInitialUpdate()
{
    ApplyFont();
    LoadAll();
}

void TMirelLView::LoadAll()
{
    if (m_list)
        m_list->Reload();
}

int TMirelLView::LineCount() const
{
    TDrawDocument* doc = GetDrawDocument();
    return doc ? doc->GetRecordCount() : 0;
}

QString TMirelLView::LineText(int index) const
{
    TDrawDocument* doc = GetDrawDocument();
    // No document, or no record at that index, gives an empty line.
    const TAkkuDataRef record = doc ? doc->GetRecord(index) : nullptr;
    if (!record)
        return QString();
    const std::string line = FormatRecordLine(*record, m_shownFormat);
    // Each byte of the line becomes one character, as in Latin-1.
    return QString::fromLatin1(line.data(), qsizetype(line.size()));
}

void TMirelLView::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    if (!m_list)
        return;
    const auto* notice = dynamic_cast<TDocNotice*>(hintObject);
    // The notice's argument is the record index; without a notice, index 0 is used.
    const int n = notice ? int(notice->arg) : 0;
    switch (hint) {
    case vnRecordAppended:
        // The Scroll setting is passed along and decides whether the list follows the new line.
        m_list->LinesInserted(n, 1, m_scroll);
        break;
    case vnRecordDeleted: {
        m_list->LinesRemoved(n, 1);
        const int count = m_list->GetCount();
        // The selection stays at the deleted index, or moves to the new last line. An empty list
        // gives -1, which means no selection.
        m_list->SetCurSel(n < count ? n : count - 1);
        break;
    }
    case vnRecordReplaced:
        m_list->LineChanged(n);
        m_list->SetCurSel(n);
        break;
    case vnRevert:
        // A cleared document empties the list; a reverted one shows the file again.
        LoadAll();
        break;
    default:
        break;
    }
}

void TMirelLView::SetFormat(int format)
{
    m_format = format;
    // Reloads only when the format shown really changes; setting the same format again costs
    // nothing.
    if (m_shownFormat != m_format) {
        m_shownFormat = m_format;
        LoadAll();
    }
}

void TMirelLView::EditItem()
{
    TDrawDocument* doc = GetDrawDocument();
    const int index = m_list ? m_list->GetCurSel() : -1;
    if (!doc || index < 0)
        return;
    const TAkkuDataRef record = doc->GetRecord(index);
    // Only records without cell values open the edit dialog.
    if (!record || record->GetCellCount() >= 1)
        return;
    TEditAkkuDatenDlg dialog(doc, m_list, index);
    kv::Ui().RunModal(dialog);
}

void TMirelLView::RouteCommand(UINT id)
{
    // The view's own handlers come first; only an id that the view does not take goes on to the
    // main frame.
    if (OnCmdMsg(id, nullptr))
        return;
    // Save goes to the document manager, past the view's own road.
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::GetMainWnd()))
        frame->ExecuteCommand(id);
}

void TMirelLView::ShowContextMenu(QPoint at)
{
    if (!m_list)
        return;
    const TMenuResource* items = FindMenuResource(MENU_LIST_CONTEXT);
    TDrawDocument* doc = GetDrawDocument();
    const bool selected = m_list->GetCurSel() >= 0;
    QMenu menu(m_list);
    // The menu comes from the context menu resource, with each action's id stored in its data.
    // Enabled and checked states are worked out here, as the menu opens, and not through the
    // update handlers.
    for (const TMenuEntry& e : *items) {
        if (e.kind == TMenuEntry::Separator) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf8(e.text.c_str()));
        a->setData(e.id);
        switch (e.id) {
        case CM_LIST_DELETE:
        case CM_LIST_EDIT:
            a->setEnabled(selected);
            break;
        case CM_LIST_CLEAR:
            a->setEnabled(m_list->GetCount() > 0);
            break;
        case 24333:
            a->setEnabled(doc && doc->IsModified());
            break;
        case CM_LIST_SCROLL_TOGGLE:
        case CM_LIST_FORMAT1:
        case CM_LIST_FORMAT2: {
            // The format item's number comes from its offset: CM_LIST_FORMAT2 gives 12403 - 12402
            // + 1 = 2, checked when m_format is 2.
            const bool on = e.id == CM_LIST_SCROLL_TOGGLE ? m_scroll : m_format == int(e.id - CM_LIST_FORMAT1 + 1);
            a->setCheckable(true);
            a->setChecked(on);
            break;
        }
        default:
            break;
        }
    }
    QAction* chosen = kv::Ui().RunPopupMenu(menu, m_list->viewport()->mapToGlobal(at));
    // A disabled item that is chosen does nothing.
    if (chosen && chosen->isEnabled())
        RouteCommand(chosen->data().toUInt());
}

bool TMirelLView::HandleKey(int key, Qt::KeyboardModifiers modifiers, bool probeOnly)
{
    // Only Shift, Ctrl and Alt count, so other modifiers do not stop a match. Scroll Lock is taken
    // with any modifiers.
    const Qt::KeyboardModifiers mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    UINT id = 0;
    if (key == Qt::Key_Delete && mods == Qt::NoModifier)
        id = CM_LIST_DELETE;
    else if (key == Qt::Key_Delete && mods == Qt::ControlModifier)
        id = CM_LIST_CLEAR;
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier)
        id = CM_LIST_EDIT;
    else if (key == Qt::Key_F5 && mods == Qt::NoModifier)
        id = CM_LIST_REFRESH;
    else if (key == Qt::Key_ScrollLock)
        id = CM_LIST_SCROLL_TOGGLE;
    if (!id)
        return false;
    // For a real key press, the update handler is asked first; the command runs only if it comes
    // back enabled.
    if (!probeOnly) {
        CCmdUI ui(id);
        OnCmdMsg(id, &ui);
        if (ui.m_enabled)
            OnCmdMsg(id, nullptr);
    }
    return true;
}

void TMirelLView::RegisterCommands()
{
    auto selected = [this] { return m_list && m_list->GetCurSel() >= 0; };
    // The line under the selection is deleted from the document, and the document is marked
    // modified.
    OnCommandId(CM_LIST_DELETE, [this] {
        TDrawDocument* doc = GetDrawDocument();
        if (doc && m_list && m_list->GetCurSel() >= 0) {
            doc->DeleteRecord(m_list->GetCurSel());
            doc->SetModifiedFlag(TRUE);
        }
    });
    OnUpdateCommandId(CM_LIST_DELETE, [selected](CCmdUI* ui) { ui->Enable(selected()); });
    OnCommandId(CM_LIST_CLEAR, [this] {
        if (TDrawDocument* doc = GetDrawDocument()) {
            doc->Clear();
            doc->SetModifiedFlag(TRUE);
        }
    });
    OnUpdateCommandId(CM_LIST_CLEAR, [this](CCmdUI* ui) { ui->Enable(m_list && m_list->GetCount() > 0); });
    OnCommandId(CM_LIST_EDIT, [this] { EditItem(); });
    OnUpdateCommandId(CM_LIST_EDIT, [selected](CCmdUI* ui) { ui->Enable(selected()); });
    OnCommandId(CM_LIST_SCROLL_TOGGLE, [this] { m_scroll = !m_scroll; });
    OnUpdateCommandId(CM_LIST_SCROLL_TOGGLE, [this](CCmdUI* ui) { ui->SetCheck(m_scroll ? 1 : 0); });
    OnCommandId(CM_LIST_FORMAT1, [this] { SetFormat(1); });
    OnUpdateCommandId(CM_LIST_FORMAT1, [this](CCmdUI* ui) { ui->SetCheck(m_format == 1 ? 1 : 0); });
    OnCommandId(CM_LIST_FORMAT2, [this] { SetFormat(2); });
    OnUpdateCommandId(CM_LIST_FORMAT2, [this](CCmdUI* ui) { ui->SetCheck(m_format == 2 ? 1 : 0); });
    OnCommandId(CM_LIST_SELECT_FONT, [this] {
        if (SelectFont()) {
            ApplyFont();
            if (m_list)
                m_list->viewport()->update();
        }
    });
    // F5 and the refresh command have the document compute all records again.
    OnCommandId(CM_LIST_REFRESH, [this] {
        if (TDrawDocument* doc = GetDrawDocument())
            doc->RecomputeAll();
    });
    OnCommandId(CM_EXPORT_ACTIVE_WINDOW, [this] {
        if (TDrawDocument* doc = GetDrawDocument())
            doc->ExportCsv(false);
    });
    OnCommandId(CM_REDRAW_WINDOW, [this] {
        if (m_list)
            m_list->viewport()->update();
    });
}

// ---- printing -------------------------------------------------------------------------

namespace {

QFont PrintFont(const TMyFontColor& part)
{
    if (part.GetFont())
        return *part.GetFont();
    // Without a font of its own, the view prints in Arial: height -12, weight 400.
    FontDescription arial;
    arial.faceName = QStringLiteral("Arial");
    arial.height = -12;
    arial.weight = 400;
    return CMyFontColor::MakeFont(arial);
}

} // namespace

int TMirelLView::DialogPageCount(int pageHeightPixels, int) const
{
    // The font's height in printer pixels is its height in logical units.
    const QFontMetrics fm(PrintFont(*this));
    // For example, ascent plus descent of 14 and a pixel size of 12 give a leading of 2, so 16 per
    // line. A page height of 3000 gives 1000 / 16 = 62 lines per page. With 130 records that makes
    // 130 / 62 + 1 = 3 pages.
    const int pixelSize = std::max(1, PrintFont(*this).pixelSize());
    const int textHeight = fm.ascent() + fm.descent();
    const int internalLeading = std::max(0, textHeight - pixelSize);
    const int linesPerPage = std::max(1, (pageHeightPixels / 3) / std::max(1, textHeight + internalLeading));
    const int pages = LineCount() / linesPerPage + 1;
    return pages > 0 ? pages : 1;
}

int TMirelLView::PaintPage(QPainter& dc, QSize size, int page)
{
    if (size.isEmpty())
        return 1;
    dc.save();
    dc.setFont(PrintFont(*this));
    const QFontMetrics fm(dc.font());
    // For example, a line height of 20 on a page 1000 high gives 50 lines per page. Page 2 then
    // starts at record 50, and page numbers below 1 count as page 1.
    const int lineHeight = std::max(1, fm.ascent() + fm.descent() + fm.leading());
    const int linesPerPage = size.height() / lineHeight;
    if (linesPerPage == 0) {
        dc.restore();
        return 1;
    }
    const int count = LineCount();
    const int pages = count / linesPerPage + 1;
    dc.setPen(ColorFromRef(GetColor()));
    const int first = (std::max(page, 1) - 1) * linesPerPage;
    // The text rectangle is four page widths wide and not clipped, so long lines run on instead of
    // wrapping.
    for (int k = 0; k < linesPerPage && first + k < count; ++k)
        dc.drawText(QRect(0, k * lineHeight, size.width() * 4, lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs | Qt::TextDontClip, LineText(first + k));
    dc.restore();
    // Returns the total page count worked out from this page's size.
    return pages;
}

} // namespace legacy
