// The splash window shows the build's version and hides itself about three
// seconds after it was made.
#include "app/Splash.h"
#include "app/Version.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

TEST(Splash, ShowsVersionAndHidesAfterThreeSeconds)
{
    QElapsedTimer clock;
    clock.start();
    tivra::app::TSplash splash;
    splash.show();
    EXPECT_EQ(splash.size(), QSize(312, 196));
    // The project's VERSION, as CMake hands it to this test.
    EXPECT_EQ(tivra::app::programVersion(), QStringLiteral(TIVRA_PROJECT_VERSION));
    EXPECT_EQ(splash.VersionNumber->text(), QStringLiteral(TIVRA_PROJECT_VERSION));
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    QTest::qWait(2500);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash.isVisible(); }, 2000));
    EXPECT_GE(clock.elapsed(), 3000);
}
