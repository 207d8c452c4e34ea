// Entry of every test program that shows windows: one QApplication for the whole
// program, made before any case runs, on the offscreen platform unless the caller
// chose one (the desktop smoke test and local debugging do), with a settings folder of its own.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's settings that windows remember (the last export folder, ...) go to a folder
    // of this run, never into the real user's configuration.
    QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
