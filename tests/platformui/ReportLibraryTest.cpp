// The printing library loaded by name for each call: missing library, missing
// entry, a working entry (its preview through the dialog seam) and an error of
// the entry that reaches the caller.
#include "ReportLibrary.h"
#include "GridFixture.h"
#include "TestReading.h"
#include "DataGrid.h"
#include "Environment.h"
#include "Form.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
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

// A data set printed through the library prints as the grid that shows it:
// the grid's widths (whole time stamps), a sum only under a sum footer (no
// total of the record ids), the caller's variables filled in.
TEST(ReportLibrary, DataSetPrintsAsItsGridShowsIt)
{
    FolderGuard guard;
    setProgramFolder(QStringLiteral(PR_BIN_DIR));
    ClientDataSet ds;
    ds.createDataSet({FieldDef{QStringLiteral("Logid"), FieldType::Integer, 4},
                      FieldDef{QStringLiteral("Date"), FieldType::DateTime},
                      FieldDef{QStringLiteral("Qty"), FieldType::Float}});
    for (int i = 0; i < 3; ++i)
        ds.appendRecord({Variant(101 + i), Variant::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 26, 30 + i))),
                         Variant(1.25)});
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumnWidth(grid.columnOfField(QStringLiteral("Date")), 150);
    grid.setFooter(grid.columnOfField(QStringLiteral("Logid")), FooterKind::StaticText, QStringLiteral("合计:"));
    grid.setFooter(grid.columnOfField(QStringLiteral("Qty")), FooterKind::Sum);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectPreviewSavedAsPdf(pdf);
    EXPECT_EQ(report::dataSetReportPrint(QStringLiteral("操作日志"), QStringLiteral("操作日志"), QString(), {&ds},
                                         {QStringLiteral("单位名称=顺达泵车"), QStringLiteral("报表日期=2026-12-15")}),
              report::CallResult::Done);
    EXPECT_TRUE(dialogs.done());

    const QString text = testsupport::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("顺达泵车"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("报表日期:2026-12-15")));
    EXPECT_TRUE(text.contains(QStringLiteral("2026-12-14 18:26:32")));
    EXPECT_TRUE(text.contains(QStringLiteral("3.75")));
    EXPECT_FALSE(text.contains(QStringLiteral("306")));
}

// A print of several data sets prints the same rows once: a filtered copy of a set printed
// before it (the current customer's part of an account statement of all customers) is left
// out, while a set with rows of its own still prints.
TEST(ReportLibrary, RowsAlreadyPrintedAreNotPrintedAgain)
{
    FolderGuard guard;
    setProgramFolder(QStringLiteral(PR_BIN_DIR));
    auto statement = [](ClientDataSet &ds, const QStringList &customers) {
        ds.createDataSet({FieldDef{QStringLiteral("custno"), FieldType::Text, 10},
                          FieldDef{QStringLiteral("gcAmt"), FieldType::Float}});
        for (const QString &c : customers)
            ds.appendRecord({Variant(c), Variant(1250.5)});
        ds.first();
    };
    ClientDataSet all, current, other;
    statement(all, {QStringLiteral("KH0001"), QStringLiteral("KH0002")});
    current.loadPacket(all.data());
    current.setFilter(QStringLiteral("custno='KH0002'"));
    current.setFiltered(true);
    statement(other, {QStringLiteral("KH0009")});

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("statement.pdf"));
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    dialogs.expectPreviewSavedAsPdf(pdf);
    EXPECT_EQ(report::dataSetReportPrint(QStringLiteral("应收帐款"), QStringLiteral("应收帐款"), QString(),
                                         {&all, &current, &other}, {}),
              report::CallResult::Done);
    EXPECT_TRUE(dialogs.done());
    const QString text = testsupport::pdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral("KH0002")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("KH0009")), 1) << text.toStdString();
}
