// The printing library loaded by name for each call: missing library, missing
// entry, a working entry (its preview through the dialog seam) and an error of
// the entry that reaches the caller.
#include "ReportLibrary.h"
#include "GridFixture.h"
#include "DataGrid.h"
#include "Environment.h"
#include "Form.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {
struct FolderGuard {
    ~FolderGuard() { setProgramFolder(QString()); }
};
} // namespace

TEST(ReportLibrary, MissingLibraryAndMissingEntry)
{
    FolderGuard guard;
    QTemporaryDir dir;
    setProgramFolder(dir.path());
    ClientDataSet ds;
    gridtest::fill(ds);
    QString err;
    EXPECT_EQ(report::callEntry("ssPrintDataSet", [](void *) { FAIL(); }, &err), report::CallResult::NotLoaded);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(report::printDataSet(QStringLiteral("t"), &ds), report::CallResult::NotLoaded);
    EXPECT_EQ(report::notLoadedText(), QStringLiteral("Can Not Load Dll File  [report.dll] "));

    // A library (in Lib/) that exports none of the entries: nothing happens.
    QDir(dir.path()).mkdir("Lib");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/libplatform.so"), dir.filePath("Lib/report.DLL")));
    EXPECT_EQ(report::printDataSet(QStringLiteral("t"), &ds), report::CallResult::NoEntry);
}

TEST(ReportLibrary, EntriesPreviewAndReportErrors)
{
    FolderGuard guard;
    setProgramFolder(QStringLiteral(PR_BIN_DIR));
    ClientDataSet ds;
    gridtest::fill(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumnVisible(grid.columnOfField("name"), false);
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    QString caption;
    dialogs.expectDialog(QString(), [&](QWidget *w) {
        caption = w->windowTitle();
        return int(mrCancel);
    });
    EXPECT_EQ(report::printGrid(QStringLiteral("客户列表"), &grid), report::CallResult::Done);
    EXPECT_EQ(caption, QStringLiteral("客户列表"));

    dialogs.expectDialog(QString(), [&](QWidget *w) {
        caption = w->windowTitle();
        return int(mrCancel);
    });
    EXPECT_EQ(report::dataSetReportDesign(QStringLiteral("TFmX"), QStringLiteral("客户"), QString(), {&ds}, {}),
              report::CallResult::Done);
    EXPECT_EQ(caption, QStringLiteral("报表设计 - 客户"));

    // An error of the entry reaches the caller (after the library is released).
    EXPECT_THROW(report::dataSetReportPrintFromFile(QStringLiteral("no-such.ini"), QStringLiteral("r"), {&ds}, {}),
                 std::runtime_error);
    EXPECT_TRUE(dialogs.done());
}
