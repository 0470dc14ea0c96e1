#pragma once
// A recorded pack as a whole: its integrator, the 766-byte pack-file header,
// the fourteen axis units and cell labels of its diagram, and its own row.
// The diagram and the text items belong to the windows library; a header
// owns them through IPackChart, made by the factory that library installs.
// Without a factory a header only integrates.
#include "AkkuDataHd.h"
#include "LegacyAkkuData.h"
#include "LegacyAxisTables.h"

#include <functional>
#include <memory>
#include <string>

class CFile;
class CWnd;

namespace legacy {

class TAkkuDataHd;

// The diagram of a pack with its sixteen text items (top text, bottom text,
// the labels of cells 1 to 14), as the header sees them.
class IPackChart {
public:
    virtual ~IPackChart() = default;
    virtual void SetWindow(CWnd* window, int flag) = 0;
    // A computed row as the first sample (index 0) or as a further one.
    virtual void TakeFirstSample(const TAkkuDataClw& row) = 0;
    virtual void TakeSample(const TAkkuDataClw& row) = 0;
    // A new header: the axes forget their ranges.
    virtual void ResetAxes() = 0;
    // The header's top or bottom text changed.
    virtual void TextsChanged() {}
    virtual void LayoutTexts(int width, int height) {}
};

// Made for each header: pack 1..3 (else 0), the option of the caller, the
// cell minimum in mV. Returns null for a header without diagram.
using PackChartFactory = std::function<std::unique_ptr<IPackChart>(TAkkuDataHd& header, int pack, int option,
                                                                   double ucMin)>;
// Installs the factory (an empty one removes it); returns the previous one.
PackChartFactory SetPackChartFactory(PackChartFactory factory);

// The pack for which a new online document is being started (1..3), else 0.
extern int PackBeingStarted;

class TAkkuDataHd : public TAkkuKap {
public:
    enum { HeaderSize = PackFileHeader::Size, TextChars = 125, MaxValueCount = Rec::Count };

    TAkkuDataHd(int pack = 0, int option = 0, double ucMin = 250.0);
    ~TAkkuDataHd();
    TAkkuDataHd(const TAkkuDataHd&) = delete;
    TAkkuDataHd& operator=(const TAkkuDataHd&) = delete;

    // A new header: magic, now's date and time, no texts, value count 4; the
    // row and the integrator start again and the axes forget their ranges.
    void InitHeader();

    int GetVersion() const { return m_block.Version(); }
    // value count x 4 for version 83, else 16.
    int GetRecordLength() const;
    void SetRecordLength(int length);
    int GetCellCount() const;

    // Texts are cut at 125 characters so that their terminator stays in the field.
    void SetTopText(const std::string& text);
    std::string GetTopText() const;
    void SetBottomText(const std::string& text);
    std::string GetBottomText() const;
    void SetDate(const std::string& date); // 8 characters
    std::string GetDate() const;
    void SetTime(const std::string& time); // 5 characters
    std::string GetTime() const;

    void CopyHeaderOut(unsigned char* block) const;
    void CopyHeaderIn(const unsigned char* block);
    const PackFileHeader& Block() const { return m_block; }

    // Runs a record through the integrator into the header's own row.
    void Add(const int32_t* values);
    const TAkkuDataClw& GetClw() const { return m_row; }
    TAkkuDataClw& GetClw() { return m_row; }
    // Row and integrator start again (the header block stays).
    void ResetIntegration();

    void SetWindow(CWnd* window, int flag);
    void LayoutTexts(int width, int height);
    IPackChart* GetChart() const { return m_chart.get(); }

    // The header as written: always version 83, with the value count of the
    // caller's record length already set.
    void Write(CFile& file) const;
    // Reads the 766 bytes from the start of the file and leaves the file at the
    // first record: offset 596 for version 82, else 766. A version-82 header
    // stands in memory in the version-83 layout (its unit tags and scale
    // factors moved to their places). Returns the bytes of the header that
    // could be read. Texts and tags end inside their fields.
    int Read(CFile& file);

    int GetPack() const { return m_pack; }
    double GetUcMin() const { return m_ucMin; }
    const TCrvSelDlgXfer& GetSelection() const { return m_selection; }
    TYAxisUnit* GetUnit(int i) const { return i >= 0 && i < m_unitCount ? m_units[i] : nullptr; }
    TYAxisUnit* const* GetUnits() const { return m_units; }
    int GetUnitCount() const { return m_unitCount; }
    const char* GetCellLabel(int k) const { return m_cellLabels[k]; } // k 0..13

private:
    void BuildUnits();

    int m_pack;
    double m_ucMin;
    TCrvSelDlgXfer m_selection;
    TYAxisUnit* m_units[AxisRowCount] = {};
    int m_unitCount = 0;
    char m_cellLabels[14][126];
    PackFileHeader m_block;
    TAkkuDataClw m_row;
    std::unique_ptr<IPackChart> m_chart;
};

} // namespace legacy
