#pragma once
// The "Windows" dialog of the frame's window command: every document window
// in a list, with Activate, Save, Close Window(s) and Minimize for the chosen
// ones. It acts on the frame's children at once; OK closes it.
#include <QDialog>

class CMDIFrameWnd;
class QListWidget;
class QPushButton;

class CWindowsDlg : public QDialog
{
public:
    CWindowsDlg(CMDIFrameWnd& frame, QWidget* parent = nullptr);

    // Fills the list anew (after windows were closed).
    void Refill();
    void OnActivate();
    void OnSave();
    void OnCloseWindows();
    void OnMinimize();

    QListWidget* List() const { return m_list; }

private:
    CMDIFrameWnd& m_frame;
    QListWidget* m_list;
    QPushButton* m_activate;
    QPushButton* m_save;
    QPushButton* m_close;
    QPushButton* m_minimize;
};
