#pragma once
// The "ListView" tab of the output pane: one entry per received line; typed
// keys go to the device. While auto-scroll is on, each new line is selected
// and so scrolled into view.
#include "MyFontColor.h"
#include "Window.h"

#include <QListView>

class COutputWnd;
class QStringListModel;

class COutputList : public QListView, public CCmdTarget, public CMyFontColor
{
public:
    explicit COutputList(QWidget* parent = nullptr);
    ~COutputList() override;

    void SetPane(COutputWnd* pane) { m_pane = pane; }
    void AddLine(const QString& text);
    int GetCount() const;
    QString GetLine(int index) const;
    void Clear();
    bool IsAutoScroll() const { return m_autoScroll != 0; }
    void ToggleScroll();
    // The user chose line s: auto-scroll follows the distance from the end.
    void OnUserSelection(int s);
    // All lines, each with CR LF.
    QString WholeText() const;
    void SaveAs();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RegisterCommands();
    void SelectLine(int index);

    QStringListModel* m_model = nullptr;
    int m_autoScroll = 1;
    bool m_selecting = false;
    COutputWnd* m_pane = nullptr;
};
