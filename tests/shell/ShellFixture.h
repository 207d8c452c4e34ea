// A main window logged on to the in-process stand-in server as the demo
// administrator, with the real Common.bpl, the two test modules, a temporary
// program folder (xml/, settings, logs) and every message box answered in advance.
#pragma once

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "platform/core/ClientDataSet.h"
#include "platform/core/Environment.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        plat::setProgramFolder(dir.path());
        dialogs = std::make_unique<plat::ScriptedDialogs>(
            [](const QString &why) { ADD_FAILURE() << why.toStdString(); });
        main = std::make_unique<TfmMain>(
            QStringList{QStringLiteral(PR_BIN_DIR "/Lib/"), QStringLiteral(PR_SHELL_MODULE_DIR "/")});
        main->setLogonHandler(demoLogon);
        main->GetConnection()->setCallTimeout(zentor::TestServer::callTimeoutMs);
    }

    void TearDown() override
    {
        main.reset();
        if (dialogs) {
            EXPECT_TRUE(dialogs->done()) << dialogs->pending() << " answers left unused";
        }
        dialogs.reset();
        plat::setProgramFolder(QString());
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs a statement on the server through the window (the window must be logged on).
    void exec(const QString &sql)
    {
        QString msg;
        ASSERT_TRUE(main->ExecMySQL(sql, msg, true)) << msg.toStdString();
    }

    // The rows of a query as a data set.
    std::unique_ptr<plat::ClientDataSet> query(const QString &sql)
    {
        auto ds = std::make_unique<plat::ClientDataSet>();
        main->serverCalls().getData(sql, *ds);
        return ds;
    }

    QTemporaryDir dir;
    std::unique_ptr<plat::ScriptedDialogs> dialogs;
    std::unique_ptr<TfmMain> main;
};
