#pragma once
// The process-wide state that pack documents read (pack slots, new pack
// number, live flag, save and title settings, engine hooks), set to plain
// values before each test and put back after it.
#include "PackGlobals.h"
#include "TessarinDoc.h"
#include "TextExport.h"

#include "Settings.h"
#include "Strings.h"
#include "UiServices.h"

#include <gtest/gtest.h>

#include <memory>

class PackDocFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedDoNotSave_ = DoNotSavePackFilesSetting.GetValue();
        savedFullPath_ = DisplayFullPathSetting.GetValue();
        DoNotSavePackFilesSetting.SetValue(0);
        DisplayFullPathSetting.SetValue(0);
        NewPackNumber = 0;
        LiveLineFlag = 0;
        ExportFilterIndex = 0;
        for (auto& s : PackDocSlotTable)
            s = nullptr;
    }
    void TearDown() override
    {
        DoNotSavePackFilesSetting.SetValue(savedDoNotSave_);
        DisplayFullPathSetting.SetValue(savedFullPath_);
        NewPackNumber = 0;
        LiveLineFlag = 0;
        ExportFilterIndex = 0;
        EngineTimebase = nullptr;
        OnlineDataFolderHook = nullptr;
        RecordingFilePath.clear();
        ReplayFilePath.clear();
        kv::SetLanguageIndex(0);
    }

    // A document as the engine (pack number, live flag) or the framework builds it.
    static std::unique_ptr<CTessarinDoc> NewDoc(int pack = 0, int live = 0, bool init = true)
    {
        NewPackNumber = pack;
        LiveLineFlag = live;
        auto doc = std::make_unique<CTessarinDoc>();
        NewPackNumber = 0;
        LiveLineFlag = 0;
        doc->m_bAutoDelete = false;
        if (init) {
            EXPECT_TRUE(doc->OnNewDocument());
        }
        return doc;
    }

    kv::ScopedRecordingUi ui_;
    int savedDoNotSave_ = 1;
    int savedFullPath_ = 0;
};
