#pragma once
// Tessarin's profile in a root of the test's own, and pictures of the
// windows in the build folder.
#include "Profile.h"
#include "ProgramVariant.h"
#include "TestSupport.h"
#include "UiServices.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>
#include <vector>

namespace kvtest {

inline QString SaveClassicShot(QWidget* widget, const QString& name)
{
    const QString path = ArtifactPath("classic-" + name + ".png");
    widget->grab().save(path);
    std::printf("picture: %s\n", qPrintable(path));
    return path;
}

// The main window with its modeless dialogs where they stand on the screen,
// as one picture.
inline QString SaveDesktopShot(QWidget* window, const std::vector<QWidget*>& dialogs, const QString& name)
{
    // The offscreen screens draw no captions: each window gets a plain one.
    constexpr int Caption = 18;
    auto outer = [&](QWidget* w) { return w->geometry().adjusted(-1, -Caption - 1, 1, 1); };
    QRect area = outer(window);
    for (QWidget* d : dialogs)
        if (d && d->isVisible())
            area |= outer(d);
    QImage image(area.size(), QImage::Format_ARGB32);
    image.fill(QColor(58, 110, 165));
    QPainter p(&image);
    auto paint = [&](QWidget* w) {
        const QRect frame = outer(w).translated(-area.topLeft());
        p.fillRect(frame, QColor(30, 30, 30));
        p.fillRect(QRect(frame.left() + 1, frame.top() + 1, frame.width() - 2, Caption), QColor(40, 70, 130));
        p.setPen(Qt::white);
        p.drawText(QRect(frame.left() + 6, frame.top() + 1, frame.width() - 12, Caption),
                   Qt::AlignLeft | Qt::AlignVCenter, w->windowTitle());
        p.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    };
    paint(window);
    for (QWidget* d : dialogs)
        if (d && d->isVisible())
            paint(d);
    p.end();
    const QString path = ArtifactPath("classic-" + name + ".png");
    image.save(path);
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
