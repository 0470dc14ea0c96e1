#pragma once
// What a pack header owns of the diagram layer: the diagram and its sixteen
// text items (top text, bottom text, the labels of cells 1 to 14), with the
// layout of the texts around the diagram and the header's paint.
#include "LegacyAkkuDataHd.h"
#include "LegacyAkkuGraph.h"
#include "LegacyMyText.h"

#include <array>
#include <memory>

class QPainter;

namespace legacy {

class TPackChart : public IPackChart {
public:
    static constexpr int TextCount = 16;

    TPackChart(TAkkuDataHd& header, int pack, int option, double ucMin);
    ~TPackChart() override;

    // The window must also be a TDiagramWindow (the graph view is); any
    // other window, or none, leaves the items without one.
    void SetWindow(CWnd* window, int flag) override;
    void SetDiagramWindow(TDiagramWindow* window);
    void TakeFirstSample(const TAkkuDataClw& row) override { m_graph.TakeFirstSample(row); }
    void TakeSample(const TAkkuDataClw& row) override { m_graph.TakeSample(row); }
    void ResetAxes() override { m_graph.ResetAxes(); }
    // Lays out the diagram and the texts for a client size; the label
    // colours become the diagram's cell colours.
    void LayoutTexts(int width, int height) override { LayoutTextsOnPage(width, height, 0); }
    // The same on paper, where the print header's centred lines end at
    // printHeaderBottom: they follow the top text's first line down, and the
    // top text leaves them their room above the axes' labels.
    void LayoutTextsOnPage(int width, int height, int printHeaderBottom);

    // The sixteen texts and the diagram's frame.
    void Paint(QPainter& dc, int flag);

    TAkkuGraph& Graph() { return m_graph; }
    TMyText& Text(int i) { return *m_texts[static_cast<std::size_t>(i)]; }
    TAkkuDataHd& Header() { return m_header; }

private:
    TAkkuDataHd& m_header;
    TAkkuGraph m_graph;
    std::array<std::unique_ptr<TMyText>, TextCount> m_texts;
};

// Installs the factory that gives every pack header its chart, and fills the
// colour dialog's custom colours with the legacy set. The program calls it at
// start; it may be called again.
void InstallLegacyDiagram();
void RemoveLegacyDiagram();

} // namespace legacy
