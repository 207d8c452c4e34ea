// The fixture of the service tests: a temporary program folder (with "xml/" and the cipher
// settings), a fake main form over the shared stand-in server, a fresh service object and a
// scripted dialog seam that fails the test on any unexpected box.
#pragma once

#include "../TestPrint.h"
#include "CommFunction.h"
#include "FakeMainForm.h"

#include "platform/core/Environment.h"
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class ServiceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkdir(QStringLiteral("xml"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/Cipher.ini"), dir.filePath(QStringLiteral("Cipher.ini"))));
        plat::setProgramFolder(dir.path());
        mf = std::make_unique<FakeMainForm>();
        cf = std::make_unique<TCommFunction>();
    }

    void TearDown() override
    {
        cf.reset();
        mf.reset();
        plat::setProgramFolder(QString());
        EXPECT_TRUE(dialogs.done()) << dialogs.pending() << " expected boxes or dialogs never came";
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    plat::ScriptedDialogs dialogs{[](const QString& why) { ADD_FAILURE() << why.toStdString(); }};
    std::unique_ptr<FakeMainForm> mf;
    std::unique_ptr<TCommFunction> cf;
};
