#pragma once
// A main frame in a profile of its own; its engine never reaches a real
// serial port (the configured port does not exist), and pictures of the
// windows go to the build folder's test artifacts.
#include "MainFrame.h"
#include "PackGlobals.h"
#include "Profile.h"
#include "TestSupport.h"
#include "UiServices.h"
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace kvtest {

inline QString SaveShot(QWidget* widget, const QString& name)
{
    const QString path = ArtifactPath(name + ".png");
    EXPECT_TRUE(widget->grab().save(path)) << qPrintable(path);
    std::printf("picture: %s\n", qPrintable(path));
    return path;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        AdminMode = 0;
        kv::Profile::DeleteRoot("KvFrameTest");
        kv::Profile::Current().SetRegistryKey("KvFrameTest", "Corvane");
        WriteProfileString("CommPort", "CommPort", "/nonexistent/ttyKV");
    }
    void TearDown() override
    {
        frame.reset();
        CWnd::SetMainWnd(nullptr);
        AdminMode = 0;
        kv::Profile::DeleteRoot("KvFrameTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    CMainFrame& MakeFrame()
    {
        frame.reset();
        frame = std::make_unique<CMainFrame>();
        CWnd::SetMainWnd(frame.get());
        EXPECT_TRUE(frame->LoadFrame());
        // The size these tests were written for, on a screen smaller than it.
        frame->GetWidget()->resize(1024, 768);
        return *frame;
    }
    std::unique_ptr<CMainFrame> frame;
};

} // namespace kvtest
