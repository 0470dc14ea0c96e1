#pragma once
// The modeless pack dialogs, one per output: the latest computed row of the
// output (status, time, voltage, current, capacity, energy, temperature,
// averages, 12-bit voltage and up to 14 cells). Rows arrive as fast as the
// device sends them; the dialog shows at most one every 50 milliseconds and
// its own 50-millisecond timer brings the latest one up.
#include "AkkuData.h"
#include "InfoDlgTexts.h"
#include "InfoDialog.h"
#include "ShellCommandIds.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CColorStatic;
class QTimer;

constexpr UINT IDD_AKKU_INFO = 166;

class CAkkuInfoDlg : public CInfoDialog {
public:
    // The tick count in milliseconds (32 bits, wrapping), injectable for tests.
    using MillisecondClock = std::function<uint32_t()>;
    static void SetClock(MillisecondClock clock);
    static uint32_t TickCount();
    static constexpr uint32_t RefreshMilliseconds = 50;

    // name: shown instead of "Pack" (null: the layout's caption, else "Pack").
    CAkkuInfoDlg(QWidget* parent, const char* name, int output);
    ~CAkkuInfoDlg() override;

    BOOL OnInitDialog() override;
    void SetData(const CAkkuDataClw& row);
    void Refresh();
    // The dialog's timer tick.
    void OnTimer(UINT_PTR id) override;

    int GetOutput() const { return output_; }
    const std::string& GetTitle() const { return title_; }
    int VisibleRowCount() const;
    CColorStatic* Value(int row) const { return values_[size_t(row)]; }
    CColorStatic* Label(int row) const { return labels_[size_t(row)]; }
    const CAkkuDataClw& GetData() const { return data_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplySizeLimits();

    std::string name_;
    int output_;
    std::string title_;
    CAkkuDataClw data_;
    uint32_t refreshTime_ = 0;
    std::array<CColorStatic*, InfoDlgText::PackRowCount> values_{};
    std::array<CColorStatic*, InfoDlgText::PackRowCount> labels_{};
};
