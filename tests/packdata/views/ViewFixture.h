#pragma once
// Pack documents with records and the views on them, for the view tests:
// the process-wide state the views read is set to plain values first.
#include "ColorStatic.h"
#include "CrsInfoWnd.h"
#include "CurveSelection.h"
#include "InfoPanes.h"
#include "PackGlobals.h"
#include "Settings.h"
#include "TessarinDoc.h"
#include "TestSupport.h"
#include "UiServices.h"
#include "ViewDialogs.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace viewfix {

// One record of a 76-byte pack (14 cells): ticks, U and I in mV and mA,
// cells in mV (the others missing).
inline CAkkuData Record(int32_t ticks, int32_t u, int32_t i, std::vector<int32_t> cells = {}, int32_t temp = 25)
{
    CAkkuData r(76);
    r.SetValue(PackRecord::Ticks, ticks);
    r.SetValue(PackRecord::Voltage, u);
    r.SetValue(PackRecord::Current, i);
    r.SetValue(PackRecord::Temperature, temp);
    for (size_t k = 0; k < cells.size() && k < 14; ++k)
        r.SetValue(PackRecord::CellIndex(int(k)), cells[k]);
    return r;
}

inline void SaveGrab(QWidget& w, const QString& name)
{
    const QString path = kvtest::ArtifactPath(name);
    ASSERT_TRUE(w.grab().save(path));
    std::printf("window picture: %s\n", qPrintable(path));
}

inline void SaveImage(const QImage& image, const QString& name)
{
    const QString path = kvtest::ArtifactPath(name);
    ASSERT_TRUE(image.save(path));
    std::printf("window picture: %s\n", qPrintable(path));
}

// Dialogs of the view that answer OK with the values given.
struct OkDialogs : ViewDialogs
{
    bool EditStandardization(double& value, QWidget*) override
    {
        ++calls;
        value = standardization;
        return true;
    }
    bool EditCellColors(COLORREF* colors, int count, const std::string& title, const std::string& label,
                        QWidget*) override
    {
        ++calls;
        cellCount = count;
        cellTitle = title;
        cellLabel = label;
        colors[0] = 0x123456;
        return true;
    }
    bool EditText(QString& text, int maxLength, QWidget*) override
    {
        ++calls;
        text = newText;
        return true;
    }
    int calls = 0;
    double standardization = 2.0;
    int cellCount = 0;
    std::string cellTitle, cellLabel;
    QString newText = QStringLiteral("edited");
};

class ViewFixture : public ::testing::Test
{
protected:
    static constexpr bool ChargerOnly[5] = {true, false, false, false, false};

    void SetUp() override
    {
        kvtest::Ui().Clear();
        ResetCurveSelections();
        NewPackNumber = 0;
        LiveLineFlag = 0;
        RingHighFlag = 0;
        AdminMode = 0;
        GraphDrawModeSetting.SetValue(0);
        CursorInfoTimeSecSetting.SetValue(0);
        for (auto& s : PackDocSlotTable)
            s = nullptr;
        // A charger is selected: its diagrams show cells and temperature.
        EngineDeviceKindFlags = ChargerOnly;
    }
    void TearDown() override
    {
        EngineDeviceKindFlags = nullptr;
        SetViewDialogService(nullptr);
        CursorInfoPane = nullptr;
        ResetCurveSelections();
        NewPackNumber = 0;
    }

    // A pack document of output `pack` with its header's time base.
    std::unique_ptr<CTessarinDoc> NewDoc(int pack = 1, double timebase = 1.0)
    {
        NewPackNumber = pack;
        auto doc = std::make_unique<CTessarinDoc>();
        NewPackNumber = 0;
        doc->m_bAutoDelete = false;
        EXPECT_TRUE(doc->OnNewDocument());
        const CTimebase tb(timebase);
        doc->SetTimebase(&tb);
        return doc;
    }
};

} // namespace viewfix
