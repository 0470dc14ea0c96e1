/*
 * Shows received lines as a scrolling list, one line per row, with the current line highlighted
 * and typed characters sent to the pane. Lines go into a packed store; notes are marked there so
 * that the saved text leaves them out. The vertical bar's value is the top line's index, and the
 * horizontal range comes from m_widest, the widest line measured so far. AddLine keeps the bars'
 * ranges and the auto-scroll in step with each new line, and clearing waits while a save is
 * writing.
 */
#include "OutputList.h"
#include "CommandMenu.h"
#include "OutputEdit.h"
#include "OutputWnd.h"
#include "Settings.h"
#include "SystemKeys.h"
#include "UiServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

COutputList::COutputList(QWidget* parent)
    : QAbstractScrollArea(parent), CMyFontColor(nullptr, QStringLiteral("Courier New"), -12, 0, 0, 0, 700)
{
    SetOwner(this);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The bar's value counts lines, not pixels, so one step moves one line.
    verticalScrollBar()->setSingleStep(1);
    RegisterCommands();
    UpdateScrollBars();
}

COutputList::~COutputList() = default;

int COutputList::LineHeight() const
{
    // The extra pixel separates rows; at least 1 keeps the divisions by the line height from
    // dividing by zero.
    return std::max(1, fontMetrics().height() + 1);
}

int COutputList::VisibleLineCount() const
{
    // At least one row even in a viewport shorter than a line: with height 100 and line height 15
    // it is 6.
    return std::max(1, viewport()->height() / LineHeight());
}

int COutputList::GetTopIndex() const
{
    return verticalScrollBar()->value();
}

QString COutputList::GetLine(int index) const
{
    return m_lines.Line(index);
}

void COutputList::UpdateScrollBars()
{
    // The bars always show, so nobody needs to hear of their new ranges: the
    // area would queue a call for every line the list takes.
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const QSignalBlocker quietV(v);
    const QSignalBlocker quietH(h);
    v->setPageStep(VisibleLineCount());
    v->setRange(0, std::max(0, GetCount() - VisibleLineCount()));
    h->setPageStep(viewport()->width());
    // The 4 pixels cover the 2-pixel indent paintEvent draws from and as much after the widest
    // line: widest 500, viewport 300 gives a range of 0 to 204.
    h->setRange(0, std::max(0, m_widest + 4 - viewport()->width()));
}

void COutputList::EnsureVisible(int index)
{
    QScrollBar* v = verticalScrollBar();
    if (index < v->value())
        v->setValue(index);
    else if (index >= v->value() + VisibleLineCount())
        v->setValue(index - VisibleLineCount() + 1);
}

void COutputList::SelectLine(int index)
{
    // An index outside the list, such as -1 or any index of an empty list, leaves the current line
    // as it was.
    if (index < 0 || index >= GetCount())
        return;
    m_current = index;
    EnsureVisible(index);
    viewport()->update();
}

void COutputList::AddLine(const QString& text)
{
    m_lines.AppendLine(text);
    // Shaping a line to measure it cost more than the rest of taking it: a
    // line that cannot be wider than the widest, even in its widest
    // characters, is not measured.
    const QFontMetrics metrics = fontMetrics();
    // The character count times the widest character's advance is an upper bound: 40 characters at
    // 8 pixels give at most 320, below a widest of 600, so no shaping; qint64 keeps the product of
    // a long line from overflowing.
    if (qint64(text.size()) * metrics.maxWidth() > m_widest)
        m_widest = std::max(m_widest, metrics.horizontalAdvance(text));
    UpdateScrollBars();
    // With auto-scroll on, the new last line becomes the current line and is scrolled to.
    if (m_autoScroll)
        SelectLine(GetCount() - 1);
    else
        viewport()->update();
}

void COutputList::AddNote(const QString& text)
{
    AddLine(text);
    // AddLine first, so the note is the last line; WholeText then leaves it out of the saved text.
    m_lines.MarkNote(GetCount() - 1);
}

void COutputList::Clear()
{
    // Events run while a save writes, so the lines may not go meanwhile.
    if (OutputSave::RefusedWhileWriting())
        return;
    m_lines.Clear();
    m_current = -1;
    m_widest = 0;
    UpdateScrollBars();
    viewport()->update();
}

void COutputList::OnUserSelection(int s)
{
    const int n = GetCount();
    if (s < 0 || n < 2)
        return;
    int d = OnlineDataScrollDiffSetting.GetValue();
    if (d < 0)
        d = 0;
    // Auto-scroll turns on only when the user selects near the end: 100 lines with the setting at
    // 2 turn it on from index 97; a negative setting counts as 0, and lists of fewer than 2 lines
    // leave it as it was.
    m_autoScroll = s >= n - (d + 1) ? 1 : 0;
}

void COutputList::ToggleScroll()
{
    m_autoScroll = m_autoScroll ? 0 : 1;
    // Turning it on jumps to the last line at once.
    if (m_autoScroll && GetCount() > 0)
        SelectLine(GetCount() - 1);
}

QString COutputList::WholeText() const
{
    QString text;
    for (int i = 0; i < GetCount(); ++i)
        if (!m_lines.IsNote(i))
            text += m_lines.Line(i) + QStringLiteral("\r\n");
    return text;
}

void COutputList::SaveAs()
{
    // The text is built as one string when the file is written.
    OutputSave::Save([this](CFile& file) { OutputSave::WriteLatin1(file, WholeText()); }, COutputWnd::ListFilterIndex(),
                     m_pane ? m_pane->GetEngine() : nullptr, this);
}

void COutputList::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int h = LineHeight();
    const int top = GetTopIndex();
    const int x = 2 - horizontalScrollBar()->value();
    // The extra row draws the partly visible line under the last whole one.
    const int last = std::min(GetCount(), top + VisibleLineCount() + 1);
    const QPalette& pal = palette();
    for (int i = top; i < last; ++i) {
        const QRect row(0, (i - top) * h, viewport()->width(), h);
        if (i == m_current) {
            p.fillRect(row, pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
            p.setPen(pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText));
        } else {
            p.setPen(pal.color(QPalette::Text));
        }
        // The rectangle is at least as wide as the widest line plus margin, so a long line is not
        // cut off before its end, shifted left by the horizontal bar's value.
        p.drawText(QRect(x, row.top(), std::max(row.width(), m_widest + 4), h), Qt::AlignLeft | Qt::AlignVCenter,
                   m_lines.Line(i));
    }
}

void COutputList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void COutputList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A new font invalidates every measured width, so each line is measured again.
        m_widest = 0;
        for (int i = 0; i < GetCount(); ++i)
            m_widest = std::max(m_widest, fontMetrics().horizontalAdvance(m_lines.Line(i)));
        UpdateScrollBars();
    }
}

void COutputList::mousePressEvent(QMouseEvent* event)
{
    const int index = GetTopIndex() + int(event->position().y()) / LineHeight();
    if (event->button() == Qt::LeftButton && index >= 0 && index < GetCount()) {
        SelectLine(index);
        OnUserSelection(index);
    }
    // The base class still gets the press after the selection is made.
    QAbstractScrollArea::mousePressEvent(event);
}

void COutputList::keyPressEvent(QKeyEvent* event)
{
    // With no current line (-1) Down gives 0 and Up gives -2, which the clamp below turns into 0.
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = m_current - 1; break;
    case Qt::Key_Down: target = m_current + 1; break;
    case Qt::Key_PageUp: target = m_current - VisibleLineCount(); break;
    case Qt::Key_PageDown: target = m_current + VisibleLineCount(); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = GetCount() - 1; break;
    default:
        // Every character typed goes to the device (Return and the other
        // control characters too); Alt with a letter chooses a menu by it,
        // or nothing, and is never typed.
        if (!event->text().isEmpty() && !kv::IsSystemCharacter(*event)) {
            for (QChar c : event->text())
                SendTypedKey(c);
            event->accept();
            return;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // An empty list would give the clamp an upper bound of -1.
    if (GetCount() == 0)
        return;
    target = std::clamp(target, 0, GetCount() - 1);
    SelectLine(target);
    OnUserSelection(target);
}

void COutputList::SendTypedKey(QChar character)
{
    if (m_pane)
        m_pane->SendKey(character);
}

void COutputList::RegisterCommands()
{
    OnCommandId(ID_OUTPUT_SAVE_AS, [this] { SaveAs(); });
    auto hasLines = [this](CCmdUI* ui) { ui->Enable(GetCount() > 0); };
    OnUpdateCommandId(ID_OUTPUT_SAVE_AS, hasLines);
    OnCommandId(ID_OUTPUT_FONT, [this] {
        if (ChooseFont() && GetFont())
            setFont(*GetFont());
    });
    OnCommandId(ID_EDIT_CLEAR_ALL, [this] { Clear(); });
    OnUpdateCommandId(ID_EDIT_CLEAR_ALL, hasLines);
    OnCommandId(ID_OUTPUT_LIST_CLEAR, [this] { Clear(); });
    OnUpdateCommandId(ID_OUTPUT_LIST_CLEAR, hasLines);
    OnCommandId(ID_OUTPUT_SCROLL, [this] { ToggleScroll(); });
    OnUpdateCommandId(ID_OUTPUT_SCROLL, [this](CCmdUI* ui) { ui->SetCheck(m_autoScroll); });
    OnCommandId(ID_OUTPUT_TERMINAL_MODE, [this] {
        // The main frame hands it on to the pane.
        if (CWnd* frame = CWnd::GetMainWnd())
            frame->PostMessage(WM_COMMAND, ID_OUTPUT_TERMINAL_MODE, 0);
        else if (m_pane)
            m_pane->PostMessage(WM_COMMAND, ID_OUTPUT_TERMINAL_MODE, 0);
    });
    OnUpdateCommandId(ID_OUTPUT_TERMINAL_MODE, [](CCmdUI* ui) {
        ui->SetCheck(TerminalModeSetting.GetValue() ? 1 : 0);
    });
    OnCommandId(ID_OUTPUT_EDIT_ITEM, [] {});
    // Edit Item does nothing and is always shown disabled.
    OnUpdateCommandId(ID_OUTPUT_EDIT_ITEM, [](CCmdUI* ui) { ui->Enable(FALSE); });
    OnCommandId(ID_OUTPUT_TOGGLE, [this] {
        if (m_pane)
            m_pane->hide();
    });
}

void COutputList::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    auto add = [&](UINT id, const QString& text) { kv::AddCommandItem(menu, *this, id, text); };
    add(ID_OUTPUT_EDIT_ITEM, QStringLiteral("&Edit Item..."));
    add(ID_OUTPUT_LIST_CLEAR, QStringLiteral("Clear Al&l"));
    add(ID_OUTPUT_SAVE_AS, QStringLiteral("Save &As..."));
    add(ID_OUTPUT_FONT, QStringLiteral("&Font..."));
    menu.addSeparator();
    add(ID_OUTPUT_SCROLL, QStringLiteral("&Scroll"));
    add(ID_OUTPUT_TERMINAL_MODE, QStringLiteral("&TerminalMode"));
    menu.addSeparator();
    add(ID_OUTPUT_TOGGLE, QStringLiteral("Toggle &Online Info"));
    kv::TrackCommandMenu(menu, *this, event->globalPos());
}
