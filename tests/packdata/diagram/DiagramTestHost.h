#pragma once
// A diagram owner for the tests: records invalidations and menus and answers
// dialogs from a script.

#include "AkkuGraph.h"
#include "DiagramHost.h"

#include <QImage>
#include <QMenu>

#include <functional>
#include <initializer_list>
#include <vector>

class TestHost : public CDiagramHost
{
public:
    void Invalidate(bool) override { ++invalidations; }
    void InvalidateRect(const LRect& r, bool erase) override { rects.push_back(r); }
    void SetCursorShape(Qt::CursorShape shape) override { cursor = shape; }
    bool CursorPaneVisible() const override { return paneVisible; }
    void SetCursorCaption(const QString* c) override { caption = c ? *c : QString(); }
    void SetCursorInfo(const std::vector<CursorInfoRow>& r, double) override { info = r; }
    int PopupMenu(const MenuModel& menu, QPoint) override
    {
        menus.push_back(menu);
        return menuAnswer;
    }
    void RouteCommand(int id) override
    {
        routed.push_back(id);
        if (graph)
            graph->OnCommand(id);
    }
    bool EditMinMax(double& low, double& high, double) override
    {
        if (!minMax)
            return false;
        low = minMaxLow;
        high = minMaxHigh;
        return true;
    }
    bool ChooseColor(COLORREF& c) override
    {
        if (!colorAnswer)
            return false;
        c = *colorAnswer;
        return true;
    }
    bool EditCurveSelection(CCrvSelDlgXfer& record, int output) override
    {
        if (!selectionEdit)
            return false;
        selectionEdit(record);
        return true;
    }
    int EditRanges(int* indices, AxisDefinition* defs, int, int, int, bool& asDefault) override
    {
        if (!rangesEdit)
            return 0;
        return rangesEdit(indices, defs, asDefault);
    }
    bool EditText(QString& text, int) override
    {
        textShown = text;
        if (!textAnswer)
            return false;
        text = *textAnswer;
        return true;
    }

    int invalidations = 0;
    std::vector<LRect> rects;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    bool paneVisible = true;
    QString caption;
    std::vector<CursorInfoRow> info;
    std::vector<MenuModel> menus;
    int menuAnswer = 0;
    std::vector<int> routed;
    CAkkuGraph* graph = nullptr;
    bool minMax = false;
    double minMaxLow = 0, minMaxHigh = 0;
    const COLORREF* colorAnswer = nullptr;
    std::function<void(CCrvSelDlgXfer&)> selectionEdit;
    std::function<int(int*, AxisDefinition*, bool&)> rangesEdit;
    const QString* textAnswer = nullptr;
    QString textShown;   // the text the last text dialog opened on
};

// A blank white image in the format the raster operations work on.
inline QImage WhiteImage(int w = 1058, int h = 768)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A selection showing exactly the given quantities (1..20).
inline CCrvSelDlgXfer SelectionOf(std::initializer_list<int> quantities)
{
    CCrvSelDlgXfer s;
    s.Clear();
    for (int q : quantities)
        s.flags[q - 1] = 1;
    return s;
}

// Feeds values to an axis as a pack does: the first starts it.
inline void FeedValues(CYAxis& axis, std::initializer_list<double> values)
{
    bool first = true;
    for (double v : values) {
        if (first)
            axis.StartValues(v);
        else
            axis.AddValue(v);
        first = false;
    }
}

// The menu a view shows for a diagram's menu model, built as the views build it.
inline void FillMenu(QMenu& menu, const MenuModel& model)
{
    for (const MenuItem& item : model) {
        if (item.separator)
            menu.addSeparator();
        else if (!item.submenu.empty())
            FillMenu(*menu.addMenu(item.text), item.submenu);
        else
            menu.addAction(item.text)->setEnabled(item.enabled);
    }
}
