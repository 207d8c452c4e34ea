// The spreadsheet export written and read back with an independent reader:
// titles in row 1, text cells from row 2 (leading zeros kept), hidden columns
// left out without gaps, the footer row two rows below the data with the grid's totals.
#include "SpreadsheetExport.h"
#include "GridFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {
// Cell reference -> [text, text-formatted]
QMap<QString, QPair<QString, bool>> readBack(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(PR_SOURCE_DIR "/tests/platformui/read_xlsx.py"), path});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QMap<QString, QPair<QString, bool>> cells;
    for (const auto &v : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        const QJsonArray a = v.toArray();
        cells.insert(a[0].toString(), {a[1].toString(), a[2].toBool()});
    }
    return cells;
}
} // namespace

TEST(SpreadsheetExport, GridReadsBackAsTextWithFooterRow)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumnVisible(grid.columnOfField("name"), false);
    grid.setFooter(grid.columnOfField("code"), FooterKind::StaticText, QStringLiteral("合计:"));
    grid.setFooter(grid.columnOfField("qty"), FooterKind::Sum);
    grid.setFooter(grid.columnOfField("amount"), FooterKind::Average);
    grid.setFooter(grid.columnOfField("day"), FooterKind::Count);
    ds.setRecNo(2);

    QTemporaryDir dir;
    setExportFolder(dir.path());
    setOpenExportedFiles(false);
    QList<int> seen;
    const QString path = exportGridToSpreadsheet(grid, QStringLiteral("工资/表"), [&](int row, int count) {
        seen << row;
        EXPECT_EQ(count, 3);
        return true;
    });
    EXPECT_EQ(QFileInfo(path).dir().path(), dir.path());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("工资_表_")));
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(ds.recNo(), 2); // the cursor stays

    const auto cells = readBack(path);
    using Cell = QPair<QString, bool>;
    // Titles (name hidden: qty moves to column B)
    EXPECT_EQ(cells.value("A1"), Cell(QStringLiteral("工号"), true));
    EXPECT_EQ(cells.value("B1"), Cell(QStringLiteral("数量"), true));
    EXPECT_EQ(cells.value("C1"), Cell(QStringLiteral("金额(元)"), true));
    EXPECT_EQ(cells.value("D1"), Cell(QStringLiteral("day"), true));
    EXPECT_EQ(cells.value("E1"), Cell(QStringLiteral("paid"), true));
    EXPECT_FALSE(cells.contains("F1"));
    // Data as text cells
    EXPECT_EQ(cells.value("A2"), Cell(QStringLiteral("007"), true));
    EXPECT_EQ(cells.value("B2"), Cell(QStringLiteral("3"), true));
    EXPECT_EQ(cells.value("C2"), Cell(QStringLiteral("10.5"), true));
    EXPECT_EQ(cells.value("D2"), Cell(QStringLiteral("2024-03-05"), true));
    EXPECT_EQ(cells.value("A3"), Cell(QStringLiteral("002"), true));
    EXPECT_EQ(cells.value("C4").first, QString()); // null
    // Footer: row 6 = two below the last data row 4, with the figures the grid's footer shows
    EXPECT_EQ(cells.value("A6"), Cell(QStringLiteral("合计:"), true));
    EXPECT_EQ(cells.value("B6"), Cell(QStringLiteral("9"), false)) << "the sum, as a number";
    EXPECT_EQ(cells.value("B6").first.toDouble(), grid.footerValue(grid.columnOfField("qty")));
    EXPECT_EQ(cells.value("C6").first.toDouble(), grid.footerValue(grid.columnOfField("amount"))) << "the average";
    EXPECT_EQ(cells.value("C6").first.toDouble(), 6.375);
    EXPECT_EQ(cells.value("D6"), Cell(QStringLiteral("3"), false)) << "the count";
    EXPECT_FALSE(cells.contains("E6"));
    EXPECT_FALSE(cells.contains("A5"));
    EXPECT_FALSE(cells.contains("A7"));
}

TEST(SpreadsheetExport, EmptyDataPutsFooterOnRowThreeAndStopLeavesNoFile)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    ds.emptyDataSet();
    QTemporaryDir dir;
    QList<ExportColumn> cols{{QStringLiteral("code"), QStringLiteral("工号"), FooterKind::StaticText, QStringLiteral("合计:")}};
    const QString path = dir.filePath("e.xlsx");
    writeWorkbook(path, ds, cols);
    const auto cells = readBack(path);
    EXPECT_EQ(cells.value("A1").first, QStringLiteral("工号"));
    EXPECT_EQ(cells.value("A3").first, QStringLiteral("合计:"));

    ClientDataSet full;
    gridtest::fill(full);
    const QString stopped = dir.filePath("s.xlsx");
    EXPECT_THROW(writeWorkbook(stopped, full, cols, [](int row, int) { return row < 2; }), ExportError);
    EXPECT_FALSE(QFileInfo::exists(stopped));
    EXPECT_FALSE(QFileInfo::exists(stopped + ".part"));
    // A missing folder is created; a place that cannot be a folder (under a
    // file) is refused with a message in Chinese, and nothing is left behind.
    writeWorkbook(dir.filePath("no/such/dir/x.xlsx"), full, cols);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("no/such/dir/x.xlsx")));
    try {
        writeWorkbook(dir.filePath("e.xlsx/under/y.xlsx"), full, cols);
        ADD_FAILURE() << "no error";
    } catch (const ExportError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("无法创建文件夹"))) << e.what();
    }
}
