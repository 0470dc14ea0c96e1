#pragma once
// A list box of text lines that asks for a line only when it paints it: the
// lines live in a source (the online window's received lines, or a pack's
// records formatted when shown), so a list of a million lines opens, takes a
// further line and changes its format at the cost of the lines in view. It
// keeps one selected line (or none) and a top line, as a list box does.
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace legacy {

class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual int LineCount() const = 0;
    virtual QString LineText(int index) const = 0;
};

class TLineListBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TLineListBox(QWidget* parent = nullptr);

    void SetSource(const TLineSource* source);
    int GetCount() const { return m_source ? m_source->LineCount() : 0; }
    QString GetLine(int index) const;

    // The source changed: all lines, lines inserted or removed at an index, one line.
    // Inserted lines followed: the first of them becomes the top line (SetTopIndex).
    void Reload();
    void LinesInserted(int at, int count, bool follow = false);
    void LinesRemoved(int at, int count);
    void LineChanged(int index);

    // -1 for none.
    int GetCurSel() const { return m_current; }
    void SetCurSel(int index);
    int GetTopIndex() const;
    // The line becomes the top line as far as the list can scroll (the last
    // page shows at most).
    void SetTopIndex(int index);
    int VisibleLineCount() const;
    int LineHeight() const;
    void SetTextColour(const QColor& colour);
    // Moves of the top line that come within a display frame of the last
    // one are drawn once, when that frame ends: a list that follows lines
    // pouring in moves its picture once a frame, not once a line. The top
    // line itself (GetTopIndex) changes at once.
    void SetFrameCoalescing(bool on) { m_coalesce = on; }

    // What the owner adds: a key (true when it took it), a double click on a
    // line, the right button released at a point of the list.
    std::function<bool(QKeyEvent*)> onKey;
    std::function<void(int)> onDoubleClick;
    std::function<void(QPoint)> onRightButtonUp;
    std::function<void(QPoint)> onRightButtonDown;
    // The keyboard's context menu (the Menu key, Shift+F10) opens at the
    // selected line while it is in view, else at the top of the list.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateScrollBars();
    void MeasureFont();
    void NoteStyle();
    // The top line to `index` (clamped by the bar), the picture following.
    void MoveTop(int index);
    void TopMoved();
    void EnsureVisible(int index);
    int LineAt(QPoint point) const;
    // The top line of what the viewport shows, behind GetTopIndex() while a
    // move waits for the end of its frame.
    int PaintedTop() const { return m_behind ? m_paintedTop : GetTopIndex(); }
    // Moves the picture by `lines` (positive: down) or repaints it.
    void MovePicture(int lines);
    void CatchUp();
    void RepaintAll();

    const TLineSource* m_source = nullptr;
    int m_current = -1;
    int m_widest = 0;
    int m_lineHeight = 1;
    // The top line the picture was last moved to (or waits to be moved from).
    int m_top = 0;
    bool m_barsFlash = false;
    QColor m_textColour;
    bool m_coalesce = false;
    bool m_behind = false;
    bool m_wholeAtFrameEnd = false;
    int m_paintedTop = 0;
    QElapsedTimer m_lastMove;
    QBasicTimer m_frameEnd;
};

} // namespace legacy
