#pragma once
// An application object for the engine and application tests, made after
// the test wrote its ini file; lines are dispatched as the poll (live) or the
// replay does.
#include "LegacyFixture.h"
#include "LegacyMirelApp.h"

#include <memory>

namespace kvtest {

// Device lines of a stream file in tests/data/lines (notes and expectations left out).
inline std::vector<std::string> StreamLines(const std::string& name)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/lines/" + name);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        lines.push_back(line);
    }
    return lines;
}

class LegacyAppTest : public LegacyTest {
protected:
    void TearDown() override
    {
        app.reset();
        LegacyTest::TearDown();
    }
    legacy::TMirelApp& MakeApp(const std::string& ini = std::string())
    {
        app.reset();
        ResetLegacyState();
        if (!ini.empty())
            WriteIni(ini);
        app = std::make_unique<legacy::TMirelApp>();
        return *app;
    }
    int Live(const std::string& line)
    {
        legacy::PresetFlags[legacy::FlagLiveDispatch] = 1;
        const int n = app->DispatchLine(line.c_str());
        legacy::PresetFlags[legacy::FlagLiveDispatch] = 0;
        return n;
    }
    int Replayed(const std::string& line) { return app->DispatchLine(line.c_str()); }
    legacy::TDrawDocument* Doc(int pack) const { return legacy::PackDocuments[pack - 1]; }
    int Beeps(UINT type)
    {
        int n = 0;
        for (const auto& e : Ui().EventsOf(kv::RecordingUiServices::Kind::Beep))
            n += e.type == type ? 1 : 0;
        return n;
    }

    std::unique_ptr<legacy::TMirelApp> app;
};

} // namespace kvtest
