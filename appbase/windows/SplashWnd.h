#pragma once
// The start-up picture: a top-most window without caption that shows the
// picture, centred on the screen. The application creates and closes it.
#include <QDialog>

class QLabel;

class CSplashWnd : public QDialog
{
public:
    // logicalDpi: the screen's logical resolution; 0 asks the screen.
    explicit CSplashWnd(QWidget* parent = nullptr, int logicalDpi = 0);
    ~CSplashWnd() override;

    QLabel* Picture() const { return m_picture; }
    QSize PictureSize() const;

private:
    QLabel* m_picture = nullptr;
};
