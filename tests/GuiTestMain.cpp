// Entry of every test program that shows windows: one QApplication for the whole
// program, made before any case runs, on the offscreen platform unless the caller
// chose one (the desktop smoke test and local debugging do), in a home of its own.
#include "TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    useTemporaryHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
