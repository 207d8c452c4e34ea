// The real main window logged on to the stand-in server as the demo administrator,
// its common functions (Common.bpl) and the modules its package manager loads from
// the build: the road every business window takes to the pickers. The tests answer
// the windows through `dialogs`; every answer must be used.
#pragma once

#include "Fixture.h"

#include "MainForm.h"
#include "MainWindowTesting.h"
#include "ScriptedDialogs.h"
#include "platform/core/Environment.h"

#include <QApplication>
#include <QDir>

#include <memory>

class MainWindowTest : public PickerTest
{
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        plat::setProgramFolder(dir.path());
        main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_MODULE_DIR "/")});
        main->setLogonHandler(demoLogon);
        main->GetConnection()->setCallTimeout(zentor::TestServer::callTimeoutMs);
        ASSERT_TRUE(main->FormShow());
        cf = main->GetCommonFunction();
        ASSERT_NE(cf, nullptr);
    }
    void TearDown() override
    {
        flushEvents();
        EXPECT_TRUE(dialogs.done()) << dialogs.pending() << " answers left unused";
        main.reset();
        plat::setProgramFolder(QString());
        PickerTest::TearDown();
    }

    // Top-level windows of a class still alive (the dialogs free themselves on close).
    static int alive(const char *className)
    {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            if (QString::fromLatin1(w->metaObject()->className()) == QLatin1String(className))
                ++n;
        return n;
    }

    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    std::unique_ptr<TfmMain> main;
    ICommonFunction *cf = nullptr;
};
