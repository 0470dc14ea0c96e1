#pragma once
// A small pack of 7 cells with header texts, in a document shown by a graph
// view of 1000 x 600 whose menus and application services are recorded.
#include "LegacyDrawDocument.h"
#include "LegacyMirelWindowView.h"
#include "LegacyPackChart.h"
#include "LegacyWindowsTestSupport.h"

#include <memory>
#include <vector>

namespace legacytest {

class RecordingServices : public legacy::TGraphViewServices {
public:
    double UcMin() const override { return 250.0; }
    void SetPositionText(const std::string& text) override { positions.push_back(text); }
    bool CursorInfoOn() const override { return infoOn; }
    bool CursorInfoVisible() const override { return infoOn; }
    void SetCursorInfoCaption(const QString* c) override { caption = c ? *c : QString(); }
    void ShowCursorInfo(const legacy::TAkkuInfo& i, const QString& c) override
    {
        info = i;
        infoCaption = c;
        ++infoCalls;
    }

    std::vector<std::string> positions;
    bool infoOn = false;
    QString caption;
    legacy::TAkkuInfo info;
    QString infoCaption;
    int infoCalls = 0;
};

class RecordingView : public legacy::TMirelWindowView {
public:
    int TrackPopupMenu(const MenuModel& menu, QPoint client) override
    {
        menus.push_back(menu);
        return menuAnswer;
    }
    std::vector<MenuModel> menus;
    int menuAnswer = 0;
};

class PackViewFixture : public LegacyTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record at t seconds: voltage and current, then seven cells rising
    // from 3.6 V with the time, 20 mV apart.
    static legacy::TAkkuData Record(int t, int voltage, int current);
    // The pack: 7 cells, charged for an hour in one-minute steps from 60 s on.
    void MakePack(int records = 61);
    void Show(int width = 1000, int height = 600);

    RecordingServices services;
    legacy::TGraphViewServices* previousServices = nullptr;
    std::unique_ptr<legacy::TDrawDocument> doc;
    std::unique_ptr<RecordingView> view;
};

} // namespace legacytest
