#pragma once
// The "ListView" tab of the output pane: one entry per received line; typed
// keys go to the device. While auto-scroll is on, each new line is selected
// and so scrolled into view.
//
// A list box of its own rather than an item view: the tab holds every line
// of a long session (a million and more), and an item view lays all its
// items out again after each insertion, so each new line would cost time in
// proportion to the lines already there. Here a line costs the same however
// many there are. The lines themselves are kept packed (LineStore.h): a
// QString per line took three times the line.
#include "LineStore.h"
#include "MyFontColor.h"
#include "Window.h"

#include <QAbstractScrollArea>

class COutputWnd;

class COutputList : public QAbstractScrollArea, public CCmdTarget, public CMyFontColor
{
public:
    explicit COutputList(QWidget* parent = nullptr);
    ~COutputList() override;

    void SetPane(COutputWnd* pane) { m_pane = pane; }
    void AddLine(const QString& text);
    // A note of the program's own, shown as a line among the received ones
    // and never saved as one of them.
    void AddNote(const QString& text);
    int GetCount() const { return m_lines.Count(); }
    QString GetLine(int index) const;
    bool IsNote(int index) const { return m_lines.IsNote(index); }
    void Clear();
    // The selected line (-1 for none) and the first line shown.
    int GetCurSel() const { return m_current; }
    int GetTopIndex() const;
    int VisibleLineCount() const;
    bool IsAutoScroll() const { return m_autoScroll != 0; }
    void ToggleScroll();
    // The user chose line s (mouse or keys): auto-scroll follows the distance
    // from the end.
    void OnUserSelection(int s);
    // The received lines as saved, each with CR LF (notes are not among them).
    QString WholeText() const;
    void SaveAs();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A character typed into the list, for the device.
    virtual void SendTypedKey(QChar character);

private:
    void RegisterCommands();
    // Selects a line and scrolls it into view (no user selection).
    void SelectLine(int index);
    void EnsureVisible(int index);
    void UpdateScrollBars();
    int LineHeight() const;

    CLineStore m_lines;
    int m_current = -1;
    int m_widest = 0;
    int m_autoScroll = 1;
    COutputWnd* m_pane = nullptr;
};
