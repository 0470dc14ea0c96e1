#pragma once
// Tessarin's profile in a root of the test's own, and pictures of the
// windows in the build folder.
#include "Profile.h"
#include "ProgramVariant.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QString>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

namespace kvtest {

inline QString SaveClassicShot(QWidget* widget, const QString& name)
{
    const QString path = ArtifactPath("classic-" + name + ".png");
    widget->grab().save(path);
    std::printf("picture: %s\n", qPrintable(path));
    return path;
}

class ClassicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ui().Clear();
        kv::Profile::DeleteRoot("KvClassicTest");
        kv::Profile::Current().SetRegistryKey("KvClassicTest", "Tessarin");
    }
    void TearDown() override
    {
        kv::Profile::DeleteRoot("KvClassicTest");
        kv::Profile::Current().SetRegistryKey("Korvath", "Corvane");
    }
    kv::ScopedProgramVariant tessarin{kv::ProgramVariant::Tessarin()};
};

} // namespace kvtest
