// One QApplication for the whole test program, offscreen unless told otherwise.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Creates one QApplication before the first test and deletes it after the last.
class AppEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Offscreen is set only when the variable is unset, so a caller can still choose a
        // display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static because QApplication keeps the argc and argv it is given, so they must outlive
        // it.
        static int argc = 1;
        static char name[] = "test_export";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication *m_app = nullptr;
};

// Registered during static initialisation; gtest then owns the environment.
[[maybe_unused]] ::testing::Environment *const env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);
} // namespace
