#pragma once
// The "Windows" dialog of the frame's window command: every document window
// in a list, with Activate, Save, Close Window(s) and Minimize for the chosen
// ones. It acts on the frame's children at once; OK closes it. Save saves a
// window's document only where its own Save command would (a pack while
// saving packs is off is not saved), and is grey while none of the chosen
// windows may be saved.
#include <QDialog>

#include <vector>

class CMDIChildWnd;
class CMDIFrameWnd;
class QListWidget;
class QPushButton;

class CWindowsDlg : public QDialog
{
public:
    CWindowsDlg(CMDIFrameWnd& frame, QWidget* parent = nullptr);

    // Fills the list anew (after windows were closed or titles changed);
    // the chosen windows that are still open stay chosen, or with none of
    // them left the active window is.
    void Refill(const std::vector<CMDIChildWnd*>& chosen = {});
    // Whether the window's document may be saved now, by its Save command's rule.
    static bool MaySave(CMDIChildWnd* child);
    void OnActivate();
    void OnSave();
    void OnCloseWindows();
    void OnMinimize();

    QListWidget* List() const { return m_list; }

private:
    void UpdateButtons();

    CMDIFrameWnd& m_frame;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_save;
    QPushButton* m_close;
    QPushButton* m_minimize;
};
