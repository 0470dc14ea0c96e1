#pragma once
// A dialog's title shown whole.
//
// A dialog asks the window manager for a title bar with the close box only
// (Qt's dialog flags). Not every window manager does as asked: openbox puts
// its icon, minimise and maximise boxes on every window it frames, and the
// title of a narrow dialog is cut to "Graph ...lection". The programs give a
// dialog the width its title needs beside such a title bar when it is shown.
class QWidget;

namespace kv {

// The width a window needs to show its title whole beside a title bar's
// icon and three boxes, at most the larger part of its screen; 0 for a
// window without a title.
int TitleRoomWidth(const QWidget& window);

// Widens a window that is narrower than TitleRoomWidth, its layout included
// (a layout that sizes the window keeps the new width).
void GiveTitleRoom(QWidget& window);

// Every dialog of the program gets its title's room when it is shown, as
// long as the returned guard lives. Needs the application object.
class DialogTitleGuard {
public:
    DialogTitleGuard();
    ~DialogTitleGuard();
    DialogTitleGuard(const DialogTitleGuard&) = delete;
    DialogTitleGuard& operator=(const DialogTitleGuard&) = delete;

private:
    bool m_installed = false;
};

} // namespace kv
