// The package manager against two tiny real modules: one load per file whatever the
// letter case, classes by name ignoring case, the load-error box, classes gone after
// unloading.
#include "PackageMgr.h"

#include "platform/ui/ScriptedDialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

plat::ScriptedDialogs::Failure failOnUnexpected()
{
    return [](const QString &why) { ADD_FAILURE() << why.toStdString(); };
}

TEST(PackageMgr, LoadsOnceWhateverTheLetterCaseAndFindsClassesIgnoringCase)
{
    plat::ScriptedDialogs dialogs(failOnUnexpected());
    {
        TPackageMgr mgr({QStringLiteral(PR_SHELL_MODULE_DIR)});
        TComponentClass a = mgr.LoadModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), false);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->ClassName, QStringLiteral("TFmAlpha"));
        // Another spelling of the file name: a second record, the same handle.
        TComponentClass ex = mgr.LoadModule(QStringLiteral("shellalpha.BPL"), QStringLiteral("tfmalphaex"), true);
        ASSERT_NE(ex, nullptr);
        EXPECT_EQ(ex->ClassName, QStringLiteral("TFmAlphaEx"));
        ASSERT_EQ(mgr.packages().size(), 2);
        EXPECT_EQ(mgr.packages()[0].Handle, mgr.packages()[1].Handle);
        EXPECT_EQ(mgr.packages()[0].Name, QStringLiteral("ShellAlpha.bpl"));
        EXPECT_FALSE(mgr.packages()[0].Keep);
        EXPECT_TRUE(mgr.packages()[1].Keep);
        // The same spelling again: no new record.
        EXPECT_EQ(mgr.LoadModule(QStringLiteral("ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), false), a);
        EXPECT_EQ(mgr.packages().size(), 2);

        QWidget *w = a->createInstance(nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("TFmAlpha"));
        delete w;

        EXPECT_NE(ClassRegistry::Find(QStringLiteral("TFMALPHA")), nullptr);
    }
    // The manager is gone: its module was unloaded and its classes with it.
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmAlpha")), nullptr);
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmAlphaEx")), nullptr);
    EXPECT_TRUE(dialogs.done());
}

TEST(PackageMgr, MissingModuleOrClassShowsTheLoadErrorBox)
{
    plat::ScriptedDialogs dialogs(failOnUnexpected());
    TPackageMgr mgr({QStringLiteral(PR_SHELL_MODULE_DIR)});

    dialogs.expectMessage(QStringLiteral("装载包 Nowhere.bpl 出错 !!! \r"));
    EXPECT_EQ(mgr.LoadModule(QStringLiteral("Nowhere.bpl"), QStringLiteral("TFmAlpha"), false), nullptr);
    EXPECT_TRUE(mgr.packages().isEmpty());

    dialogs.expectMessage(QStringLiteral("装载包 TFmGamma 出错 !!! \r"));
    EXPECT_EQ(mgr.LoadModule(QStringLiteral("ShellBeta.bpl"), QStringLiteral("TFmGamma"), false), nullptr);
    // The module itself did load and stays loaded.
    EXPECT_EQ(mgr.packages().size(), 1);
    EXPECT_NE(mgr.LoadModule(QStringLiteral("ShellBeta.bpl"), QStringLiteral("TFmBeta"), false), nullptr);

    // Empty names: nothing, and no box.
    EXPECT_EQ(mgr.LoadModule(QString(), QStringLiteral("TFmBeta"), false), nullptr);
    EXPECT_EQ(mgr.LoadModule(QStringLiteral("ShellBeta.bpl"), QString(), false), nullptr);

    EXPECT_TRUE(dialogs.done());
    const QStringList seen = dialogs.seen();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("非法错误")));

    mgr.unloadAll();
    EXPECT_EQ(ClassRegistry::Find(QStringLiteral("TFmBeta")), nullptr);
}

TEST(PackageMgr, AFileThatIsNoModuleAndAPathAreRefused)
{
    plat::ScriptedDialogs dialogs(failOnUnexpected());
    QTemporaryDir dir;
    QFile junk(dir.filePath(QStringLiteral("Junk.bpl")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an ELF file");
    junk.close();
    TPackageMgr mgr({dir.path() + QLatin1Char('/'), QStringLiteral(PR_SHELL_MODULE_DIR)});
    dialogs.expectMessage(QStringLiteral("装载包 junk.bpl 出错"));
    EXPECT_EQ(mgr.LoadModule(QStringLiteral("junk.bpl"), QStringLiteral("TFmAlpha"), false), nullptr);
    // A module string names a file, never a path into another folder.
    dialogs.expectMessage(QStringLiteral("装载包 ../shellmods/ShellAlpha.bpl 出错"));
    EXPECT_EQ(mgr.LoadModule(QStringLiteral("../shellmods/ShellAlpha.bpl"), QStringLiteral("TFmAlpha"), false),
              nullptr);
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(mgr.packages().isEmpty());
}

} // namespace
