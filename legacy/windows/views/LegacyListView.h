#pragma once
// The list view of a pack document: one line per stored record, readable
// (format 1) or raw (format 2). A line is made when it is shown, so opening
// the view and switching the format cost nothing per record; a record that
// arrives online is one line more, scrolled to the top while Scroll is on.
// Lines have no length limit.
#include "DocView.h"
#include "LegacyLineList.h"
#include "LegacyMyFontColor.h"
#include "LegacyPrintable.h"

#include <QPointer>

#include <string>

namespace legacy {

class TAkkuData;
class TAkkuDataRef;
class TDrawDocument;
class TMirelLView;

enum ListViewCommand : UINT {
    CM_LIST_DELETE = 24325,
    CM_LIST_CLEAR = 24326,
    CM_LIST_EDIT = 24328,
    CM_LIST_SCROLL_TOGGLE = 12401,
    CM_LIST_FORMAT1 = 12402,
    CM_LIST_FORMAT2 = 12403,
    CM_LIST_SELECT_FONT = 12404,
    CM_LIST_REFRESH = 12405,
};

// The text of a record's line in format 1, 2 or any other.
std::string FormatRecordLine(const TAkkuData& record, int format);
std::string FormatRecordLine(const TAkkuDataRef& record, int format);

// The view's list box: it takes the view's keys before the main window's
// accelerators do.
class TListViewBox : public TLineListBox {
    Q_OBJECT
public:
    explicit TListViewBox(TMirelLView* view);
    void Detach() { m_view = nullptr; }
    QSize sizeHint() const override { return QSize(640, 400); }

protected:
    bool event(QEvent* event) override;

private:
    TMirelLView* m_view;
};

class TMirelLView : public CView, public TMyFontColor, public TLineSource, public TPrintable {
public:
    static constexpr const char* StaticName = "List View";

    explicit TMirelLView(TDrawDocument* document = nullptr);
    ~TMirelLView() override;

    TDrawDocument* GetDrawDocument() const;
    TListViewBox* List() const { return m_list; }
    int GetFormat() const { return m_format; }
    int GetShownFormat() const { return m_shownFormat; }
    bool IsScroll() const { return m_scroll; }
    // The menu the view brings into the main menu (by the language).
    int ViewMenuId() const;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void LoadAll();
    void SetFormat(int format);
    void EditItem();
    void ShowContextMenu(QPoint at);
    // The view's own keys (Del, Ctrl+Del, Enter, F5, Scroll Lock); true when taken.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers, bool probeOnly);

    // TLineSource
    int LineCount() const override;
    QString LineText(int index) const override;
    // TPrintable
    int DialogPageCount(int pageHeightPixels, int printerDpi) const override;
    int PaintPage(QPainter& dc, QSize size, int page) override;

private:
    void RegisterCommands();
    void ApplyFont();
    void RouteCommand(UINT id);

    QPointer<TListViewBox> m_list;
    TDrawDocument* m_document = nullptr;
    int m_format = 2;
    int m_shownFormat = 2;
    bool m_scroll = true;
};

} // namespace legacy
