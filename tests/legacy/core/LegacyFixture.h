#pragma once
// Each legacy test starts from the program's start state: a private ini file
// of its own, the presets and tables at their built-in values, no online
// packs, no recording, no replay, and a clean record of the UI seam.
#include "LegacyDrawDocument.h"
#include "LegacyMainAkku.h"
#include "LegacyPresets.h"
#include "Strings.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

inline void ResetLegacyState()
{
    legacy::ResetPresets();
    kv::SetLanguageIndex(0);
    for (int i = 0; i < 3; ++i) {
        legacy::PackDocuments[i] = nullptr;
        legacy::PackDocumentCounts[i] = 0;
        legacy::CMainAkku::WatchdogCounts[i] = 0;
    }
    legacy::RecordingFileName.clear();
    legacy::ReplayFileName.clear();
    legacy::PackBeingStarted = 0;
    legacy::PackFileDefaultExtension = "ak0";
    legacy::TOnlineObj::CsvMode = false;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

class LegacyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        folder = TempPath(QString::fromStdString("legacy/" + name)).toStdString();
        QDir(QString::fromStdString(folder)).removeRecursively();
        QDir().mkpath(QString::fromStdString(folder));
        iniPath = folder + "/Tessarin.ini";
        legacy::SetIniPath(iniPath);
        ResetLegacyState();
        Ui().Clear();
    }
    void TearDown() override { ResetLegacyState(); }

    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // The ini file with these lines before the program reads it.
    void WriteIni(const std::string& text)
    {
        WriteAll(iniPath, text);
        legacy::SetIniPath(iniPath);
    }
    std::string Ini(const std::string& section, const std::string& key)
    {
        return legacy::Ini().GetString(section, key, "<missing>", std::string::npos);
    }

    std::string folder;
    std::string iniPath;
};

} // namespace kvtest
