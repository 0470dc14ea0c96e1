#pragma once
// A diagram over fourteen units of which the test chooses the shown ones,
// laid out at 1000 x 600 in a recording window, and rows to feed it.
#include "LegacyAkkuGraph.h"
#include "LegacyWindowsTestSupport.h"

#include <array>
#include <memory>
#include <vector>

namespace legacytest {

enum Quantity { QTimeAxis = 0, QVoltage = 1, QCurrent = 2, QCapacity = 3, QEnergy = 4, QTemperature = 5, QCells = 8,
                QMovrakUc12 = 11, QMovrakUmin = 12, QMovrakImax = 13 };

class GraphFixture : public LegacyTest {
protected:
    void Make(std::vector<int> shown, int pack = 1, bool withWindow = true, double ucMin = 250.0,
              bool colourByPosition = true)
    {
        for (int i = 0; i < 14; ++i) {
            units[i] = MakeUnit(i, false);
            pointers[i] = &units[i];
        }
        units[0].shown = 1;
        for (int q : shown)
            units[q].shown = 1;
        graph = std::make_unique<legacy::TAkkuGraph>(withWindow ? &window : nullptr, pointers.data(), 14, pack,
                                                     colourByPosition, ucMin);
        graph->Layout(1000, 600);
    }

    // A row at t seconds with voltage and current and, when given, cell values.
    static legacy::TAkkuDataClw Row(double t, double u, double i, std::vector<double> cells = {})
    {
        legacy::TAkkuDataClw row;
        row.v[legacy::TAkkuDataClw::Time] = t;
        row.v[legacy::TAkkuDataClw::Voltage] = u;
        row.v[legacy::TAkkuDataClw::Current] = i;
        for (std::size_t k = 0; k < cells.size(); ++k)
            row.v[legacy::TAkkuDataClw::Cell1 + k] = cells[k];
        row.cellCount = static_cast<int32_t>(cells.size());
        return row;
    }

    void FeedAll(const std::vector<legacy::TAkkuDataClw>& rows)
    {
        for (std::size_t k = 0; k < rows.size(); ++k)
            k == 0 ? graph->TakeFirstSample(rows[k]) : graph->TakeSample(rows[k]);
        graph->RefitAutoAxes();
    }

    std::array<legacy::TYAxisUnit, 14> units;
    std::array<legacy::TYAxisUnit*, 14> pointers{};
    RecordingWindow window;
    std::unique_ptr<legacy::TAkkuGraph> graph;
};

} // namespace legacytest
