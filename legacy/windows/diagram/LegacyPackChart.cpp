#include "LegacyPackChart.h"

#include "Window.h"

#include <QPainter>

#include <cmath>

namespace legacy {

TPackChart::TPackChart(TAkkuDataHd& header, int pack, int option, double ucMin)
    : m_header(header)
    // The header has every new axis coloured by its position.
    , m_graph(nullptr, header.GetUnits(), header.GetUnitCount(), pack, true, ucMin)
{
    (void)option;
    for (auto& text : m_texts)
        text = std::make_unique<TMyText>(nullptr);
    TAkkuDataHd* h = &m_header;
    m_texts[0]->SetTextAccess([h] { return h->GetTopText(); }, [h](const std::string& t) { h->SetTopText(t); },
                              TAkkuDataHd::TextChars);
    m_texts[1]->SetTextAccess([h] { return h->GetBottomText(); },
                              [h](const std::string& t) { h->SetBottomText(t); }, TAkkuDataHd::TextChars);
    for (int k = 0; k < 14; ++k) {
        TMyText& label = *m_texts[static_cast<std::size_t>(2 + k)];
        // The header keeps the label texts; an edited label lives as long as it.
        label.SetTextBuffer(const_cast<char*>(header.GetCellLabel(k)), TAkkuDataHd::TextChars);
        // Bold first: it sets the colour back to black.
        label.SetBold(CellPenSizes[k] > 1);
        label.SetColor(CellColors[k % 10]);
        label.SetFrame(true);
        label.SetCellLabel(true);
    }
}

TPackChart::~TPackChart() = default;

void TPackChart::SetWindow(CWnd* window, int flag)
{
    (void)flag;
    SetDiagramWindow(dynamic_cast<TDiagramWindow*>(window));
}

void TPackChart::SetDiagramWindow(TDiagramWindow* window)
{
    for (auto& text : m_texts)
        text->SetWindow(window);
    m_graph.SetWindow(window);
}

void TPackChart::LayoutTextsOnPage(int width, int height, int printHeaderBottom)
{
    m_graph.Layout(width, height);
    const int side = m_graph.textHeight1;
    const int offset = m_graph.textRow;

    // A header text is as high as its lines, as far as the room between the
    // window's edge and the axes' labels goes: the lines beyond (in a window
    // of little height, all) are left out rather than written over the
    // labels.
    auto linesHeight = [](const TMyText& text, int room) {
        return text.GetLinesHeightWithin(text.GetDisplayText(), room);
    };
    TMyText& top = *m_texts[0];
    int room = m_graph.GetLabelsTop() - offset;
    if (printHeaderBottom > 0)
        room -= printHeaderBottom - (offset + top.GetLineHeight());
    top.SetRect(LRect{side, offset, width - side, offset + linesHeight(top, room)});
    TMyText& bottom = *m_texts[1];
    const int bottomEnd = height - offset;
    bottom.SetRect(LRect{side, bottomEnd - linesHeight(bottom, bottomEnd - m_graph.GetLabelsBottom()), width - side,
                         bottomEnd});

    // The labels stand right of the plot, from its bottom upwards, spaced
    // for the cells that have a value (all fourteen rows when fewer than 2).
    int present = 0;
    for (int k = 0; k < 14; ++k)
        if (IsValue(m_header.m_cells[k]))
            ++present;
    const int spacing = present < 2 ? 14 : present;
    const double d = (height - m_graph.bottomMargin - m_graph.topMargin) / spacing;
    const int x0 = static_cast<int>(m_graph.rightMargin - 1.5 * m_graph.offset2);
    for (int j = 0; j < 14; ++j) {
        TMyText& label = *m_texts[static_cast<std::size_t>(2 + j)];
        const int y = static_cast<int>((height - m_graph.topMargin) - j * d);
        const int b = label.IsBold() ? 1 : 0;
        const QSize extent = label.GetTextExtent();
        const int h = extent.height();
        const int w = extent.width();
        label.SetRect(LRect{width - x0 - b, y - b - h / 2, width + w + b - x0 + 6, y + h / 2 + b});
        label.SetVisible(IsValue(m_header.m_cells[j]) && j < spacing);
        m_graph.SetCellColor(j, label.GetColor());
    }
}

void TPackChart::Paint(QPainter& dc, int flag)
{
    for (auto& text : m_texts)
        text->Paint(dc, flag);
    m_graph.DrawFrame(dc, flag);
}

void InstallLegacyDiagram()
{
    InstallLegacyCustomColors();
    SetPackChartFactory([](TAkkuDataHd& header, int pack, int option, double ucMin) -> std::unique_ptr<IPackChart> {
        return std::make_unique<TPackChart>(header, pack, option, ucMin);
    });
}

void RemoveLegacyDiagram()
{
    SetPackChartFactory(nullptr);
}

} // namespace legacy
