#pragma once
// What the end-to-end tests of Corvane and Tessarin look at in a running
// program: a desktop in a folder of the test, a pack file to open, a charge
// of the simulated charger, the records a pack holds and the voltage curve's
// pixels in its diagram. Header only: the programs using it link the shell.
#include "AkkuData.h"
#include "AxisDefinition.h"
#include "CurveSelection.h"
#include "DesktopRegistration.h"
#include "SimCharger.h"
#include "TessarinDoc.h"
#include "TessarinView.h"

#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kvtest {

using Records = std::vector<std::vector<int32_t>>;

// A desktop in a folder of the test.
class TestDesktop : public kv::DesktopDatabase {
public:
    explicit TestDesktop(std::string home) : home_(std::move(home)) {}
    std::string ClaimingType(const std::string&) override { return std::string(); }
    void RunTool(const std::string&, const std::vector<std::string>&) override {}
    std::string DataHome() override { return home_; }

private:
    std::string home_;
};

inline Records ValuesOf(const CTessarinDoc& doc)
{
    Records out;
    for (int i = 0; i < doc.GetRecordCount(); ++i) {
        const CAkkuDataRef r = doc.GetRecord(i);
        out.emplace_back(r->GetValues(), r->GetValues() + r->GetLength() / 4);
    }
    return out;
}

inline CTessarinView* DiagramOf(CDocument* doc)
{
    if (!doc)
        return nullptr;
    for (CView* v : doc->GetViews())
        if (auto* diagram = dynamic_cast<CTessarinView*>(v))
            return diagram;
    return nullptr;
}

// Pixels in the voltage curve's colour (its axis and labels are drawn in it too).
inline int VoltagePixels(CTessarinView& view)
{
    view.UpdateNow();
    const QRgb voltage = QColor(GetRValue(DiagramCurveColors[1]), GetGValue(DiagramCurveColors[1]),
                                GetBValue(DiagramCurveColors[1]))
                             .rgb();
    const QImage& image = view.BackingImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == voltage ? 1 : 0;
    return n;
}

// An empty folder of the test's temporary files.
inline std::string FreshFolder(const QString& name)
{
    const QString path = TempPath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path.toStdString();
}

inline std::string ReadWholeFile(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::string();
    return f.readAll().toStdString();
}

// A pack file of output 1 with a rising voltage.
inline void WritePackFile(const std::string& path, int records)
{
    NewPackNumber = 1;
    CTessarinDoc doc;
    NewPackNumber = 0;
    doc.m_bAutoDelete = false;
    EXPECT_TRUE(doc.OnNewDocument());
    const CTimebase timebase(1.0);
    doc.SetTimebase(&timebase);
    for (int i = 0; i < records; ++i) {
        CAkkuData r(76);
        r.SetValue(PackRecord::Ticks, i);
        r.SetValue(PackRecord::Voltage, 11000 + 20 * i);
        r.SetValue(PackRecord::Current, 1500);
        r.SetValue(PackRecord::Temperature, 25);
        doc.AddRecord(r);
    }
    EXPECT_TRUE(doc.OnSaveDocument(path));
}

// A charge of outputs 1 to `outputs` (output 1 with seven cells), in two
// halves of samples.
struct Charge {
    std::string start, firstHalf, secondHalf, end;
    std::vector<std::vector<kvsim::ChargerSample>> runs;
};

inline Charge MakeCharge(int samples, int outputs)
{
    Charge c;
    for (int n = 1; n <= outputs; ++n) {
        c.start += kvsim::StatusLine(n, "dran") + kvsim::HeaderLine(n, "12.12.26", "18:30:00", "e2e charge");
        c.runs.push_back(kvsim::ChargeRun(n, samples, n == 1 ? 7 : 0));
    }
    for (int i = 0; i < samples; ++i)
        for (const auto& run : c.runs)
            (i < samples / 2 ? c.firstHalf : c.secondHalf) += kvsim::DataLine(run[std::size_t(i)]);
    for (int n = 1; n <= outputs; ++n)
        c.end += kvsim::StatusLine(n, "voll");
    return c;
}

// One charge of output 1 whose cells come and go, a line a sample from
// ticks 1 on: seven cells, then the balancer lead pulled for six lines (the
// line ends behind the temperature), seven cells again, and lines of 14 cell
// places whose last six are "-".
inline std::vector<std::string> ChargeWithCellsComingAndGoing()
{
    std::vector<std::string> lines;
    for (const kvsim::ChargerSample& s : kvsim::ChargeRun(1, 31, 7)) {
        std::string line = kvsim::DataLine(s);
        line.resize(line.size() - 2);
        if (s.ticks > 10 && s.ticks <= 16) {
            char pulled[32];
            std::snprintf(pulled, sizeof pulled, "1:%05d:25890:02000 C 25", s.ticks);
            line = pulled;
        } else if (s.ticks > 26) {
            line += "-;-;-;-;-;-;";
        }
        lines.push_back(line + "\r\n");
    }
    return lines;
}

} // namespace kvtest
