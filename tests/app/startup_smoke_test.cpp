#include <QApplication>
#include <gtest/gtest.h>

TEST(Harness, RunsUnderOffscreenPlatform)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
