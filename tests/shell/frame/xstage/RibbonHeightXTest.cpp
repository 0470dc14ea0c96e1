// The ribbon keeps one height whichever category is shown: the panes and the
// document area below it stay where they are at every switch of its tabs.
#include "CorvaneXFixture.h"

#include <QMdiArea>
#include <QTabBar>

#include <utility>

namespace {

using kvtest::CorvaneX;
using kvtest::GlobalRect;

class RibbonHeightX : public CorvaneX {};

TEST_F(RibbonHeightX, TheAreaBelowStaysAtEverySwitchOfTheTabs)
{
    Start();
    QWidget* ribbon = window->findChild<QWidget*>("RibbonBar");
    ASSERT_NE(ribbon, nullptr);
    QMdiArea* area = Frame().GetMdiArea();
    ASSERT_NE(area, nullptr);
    // The tab row is made anew at each switch: the one shown.
    const auto tabs = [&]() -> QTabBar* {
        for (QTabBar* bar : ribbon->findChildren<QTabBar*>())
            if (bar->isVisible())
                return bar;
        return nullptr;
    };
    ASSERT_NE(tabs(), nullptr);
    ASSERT_GE(tabs()->count(), 3);
    ASSERT_TRUE(Settled());
    const int ribbonHeight = ribbon->height();
    const QRect documents = GlobalRect(area);
    // Each category and back to the first, by a click on its tab.
    for (int i : {1, 2, 0, 2, 1}) {
        QTabBar* bar = tabs();
        const QString name = bar->tabText(i);
        SCOPED_TRACE(name.toStdString());
        kvx::Current()->Click(bar->mapToGlobal(bar->tabRect(i).center()));
        ASSERT_TRUE(kvx::WaitUntil([&] { return tabs() && tabs()->currentIndex() == i; }));
        // The switch's new layout is in place.
        ASSERT_TRUE(kvx::WaitUntilStill([&] { return std::make_pair(ribbon->height(), GlobalRect(area)); }));
        kvx::Current()->Screenshot(QString("ribbon-tab-%1").arg(i));
        EXPECT_EQ(ribbon->height(), ribbonHeight);
        EXPECT_EQ(GlobalRect(area), documents);
    }
}

} // namespace
