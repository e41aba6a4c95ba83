// One entry point for every test program: a QApplication exists so that tests
// of windows and of Qt text and image classes run under the offscreen platform,
// drawing in the same Tahoma-metric face as the program.
#include "ui/TahomaFace.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("TivraManagerTests");
    tivra::ui::useProgramFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
