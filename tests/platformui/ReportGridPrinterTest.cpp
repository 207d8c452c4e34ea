// The grid printer: columns, widths and totals come from the grid as it shows,
// rows run over pages with the titles repeated, variables and page numbers are
// filled, and a PDF read back with pdftotext holds what the layout placed.
#include "ReportGridPrinter.h"
#include "GridFixture.h"
#include "TestReading.h"

#include "Environment.h"

#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {

using testsupport::pdfText;

QStringList texts(const ReportPage &page)
{
    QStringList out;
    for (const auto &it : page.items)
        if (!it.isLine)
            out << it.text;
    return out;
}

// The cell items of the line that starts at `y` (left to right).
QList<PlacedText> lineAt(const ReportPage &page, double y)
{
    QList<PlacedText> out;
    for (const auto &it : page.items)
        if (!it.isLine && it.rect.y() == y && (it.frameTop || it.frameLeft))
            out << it;
    return out;
}

// A grid over the fixture: name hidden, footers "合计:" under code and a sum
// under qty; amount is numeric too but has no sum footer.
struct PrintedGrid {
    ClientDataSet ds;
    DataGrid grid;
    PrintedGrid()
    {
        gridtest::fill(ds);
        grid.setDataSet(&ds);
        grid.setColumnVisible(grid.columnOfField(QStringLiteral("name")), false);
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("code")), 60);
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("qty")), 50);
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("amount")), 90);
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("day")), 110);
        grid.setColumnWidth(grid.columnOfField(QStringLiteral("paid")), 40);
        grid.setFooter(grid.columnOfField(QStringLiteral("code")), FooterKind::StaticText, QStringLiteral("合计:"));
        grid.setFooter(grid.columnOfField(QStringLiteral("qty")), FooterKind::Sum);
    }
};

} // namespace

TEST(GridPrinter, ColumnsWidthsAndTotalsFollowTheGrid)
{
    PrintedGrid g;
    GridPrinter printer; // default layout: landscape A4, margins 10 mm = 36 units, rows 18 high
    const ReportDocument doc = printer.layout(g.grid, QStringLiteral("工资表"));
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.landscape);
    const ReportPage &page = doc.pages[0];
    EXPECT_EQ(page.rows, (QList<int>{0, 1, 2}));

    // Header 36 high under the 36-unit top margin: titles at 72, rows from 90.
    const QList<PlacedText> titles = lineAt(page, 72);
    QStringList titleTexts;
    for (const auto &t : titles)
        titleTexts << t.text;
    EXPECT_EQ(titleTexts, (QStringList{QStringLiteral("工号"), QStringLiteral("数量"), QStringLiteral("金额(元)"),
                                       QStringLiteral("day"), QStringLiteral("paid")})); // name is hidden
    const QList<int> xs{36, 96, 146, 236, 346};
    const QList<int> ws{60, 50, 90, 110, 40};
    const QList<PlacedText> first = lineAt(page, 90);
    ASSERT_EQ(first.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i].rect.x(), xs[i]) << i;
        EXPECT_EQ(first[i].rect.width(), ws[i]) << i;
    }
    EXPECT_EQ(first[0].text, QStringLiteral("007")); // codes keep their zeros
    EXPECT_EQ(first[3].text, QStringLiteral("2024-03-05"));

    // Totals line under the third row: the footer text, the qty sum, and no
    // sum under amount, which has no sum footer.
    const QList<PlacedText> totals = lineAt(page, 90 + 3 * 18);
    ASSERT_EQ(totals.size(), 5);
    EXPECT_EQ(totals[0].text, QStringLiteral("合计:"));
    EXPECT_EQ(totals[1].text, QStringLiteral("9"));
    EXPECT_EQ(totals[2].text, QString());
    EXPECT_FALSE(texts(page).contains(QStringLiteral("12.75")));

    // Without any footer there is no totals line at all.
    g.grid.setFooter(g.grid.columnOfField(QStringLiteral("code")), FooterKind::None);
    g.grid.setFooter(g.grid.columnOfField(QStringLiteral("qty")), FooterKind::None);
    EXPECT_TRUE(lineAt(printer.layout(g.grid).pages[0], 90 + 3 * 18).isEmpty());
}

TEST(GridPrinter, RowsRunOverPagesWithTitlesRepeatedAndNumberedFooters)
{
    PrintedGrid g;
    for (int i = 0; i < 97; ++i)
        g.ds.appendRecord({Variant(QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("x")),
                           Variant(1), Variant(1.0), Variant::null(), Variant(false)});
    GridPrinter printer;
    printer.titleLines = {QStringLiteral("泵车工资表")};
    printer.beforeGridText = QStringLiteral("第一行\r\n第二行");
    printer.afterGridText = QStringLiteral("审核:");
    printer.page.footerRight = QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页");
    const ReportDocument doc = printer.layout(g.grid);
    ASSERT_GE(doc.pages.size(), 3);

    QList<int> all;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const ReportPage &page = doc.pages[p];
        all += page.rows;
        const QStringList t = texts(page);
        EXPECT_TRUE(t.contains(QStringLiteral("工号"))) << "titles on page " << p + 1;
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(doc.pages.size())));
        EXPECT_EQ(t.contains(QStringLiteral("泵车工资表")), p == 0);
        EXPECT_EQ(t.contains(QStringLiteral("第二行")), p == 0);
        // Nothing runs into the page footer.
        double footerTop = doc.pageHeight;
        for (const auto &it : page.items)
            if (it.isLine)
                footerTop = it.rect.y();
        for (const auto &it : page.items)
            if (!it.isLine && it.rect.y() < footerTop)
                EXPECT_LE(it.rect.bottom(), footerTop) << it.text.toStdString();
    }
    QList<int> expected;
    for (int r = 0; r < 100; ++r)
        expected << r;
    EXPECT_EQ(all, expected); // every row once, in order
    const QStringList last = texts(doc.pages.last());
    EXPECT_TRUE(last.contains(QStringLiteral("106"))); // 3 + 5 + 1 + 97 ones
    EXPECT_TRUE(last.contains(QStringLiteral("审核:")));
}

TEST(GridPrinter, AGridWiderThanThePaperIsFittedToThePrintableWidth)
{
    PrintedGrid g;
    g.grid.setColumnWidth(g.grid.columnOfField(QStringLiteral("amount")), 2000);
    GridPrinter printer;
    printer.page.orient = 0; // portrait: 210 mm less two 10 mm margins = 684 units
    const ReportDocument doc = printer.layout(g.grid);
    double right = 0;
    for (const auto &it : lineAt(doc.pages[0], 72))
        right = qMax(right, it.rect.right());
    EXPECT_LE(right, 36 + 684);
    EXPECT_GT(right, 36 + 684 - 6);
}

TEST(GridPrinter, PrintedPdfHoldsTheFilledVariablesAndTheRightTotals)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); });
    PrintedGrid g;
    GridPrinter printer;
    printer.setVariables({QStringLiteral("单位名称=顺达泵车租赁有限公司"), QStringLiteral("操作员=王'小'明"),
                          QStringLiteral("空值=")});
    printer.page.footerLeft = QStringLiteral("制表:[操作员]");
    printer.titleLines = {QStringLiteral("工资汇总表")};
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    printer.writePdf(g.grid, pdf, QStringLiteral("工资汇总表"));
    Clock::setSource({});

    const QString text = pdfText(pdf);
    // The default layout's header and footer, filled.
    EXPECT_TRUE(text.contains(QStringLiteral("顺达泵车租赁有限公司"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("报表日期:2026-12-14")));
    EXPECT_TRUE(text.contains(QStringLiteral("制表:王'小'明")));
    EXPECT_TRUE(text.contains(QStringLiteral("第1页")));
    EXPECT_FALSE(text.contains(QStringLiteral("[单位名称]")));
    EXPECT_FALSE(text.contains(QStringLiteral("[报表日期]")));
    EXPECT_TRUE(text.contains(QStringLiteral("工资汇总表")));
    // The totals line: the footer text and the qty sum; amount is not summed.
    QString totals;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("合计:")))
            totals = line.simplified();
    EXPECT_EQ(totals, QStringLiteral("合计: 9")) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("12.75")));
    EXPECT_TRUE(text.contains(QStringLiteral("2024-03-05"))); // a date column wide enough for its dates
}

// A printed column is never narrower than its widest value: a wide grid of amounts goes
// landscape, then onto further pages a band of columns at a time, each page numbered, and the
// amounts print whole instead of losing their leading digits.
TEST(GridPrinter, WideGridsKeepEveryValueWholeOverFurtherPages)
{
    ClientDataSet ds;
    QList<FieldDef> defs;
    for (int i = 0; i < 24; ++i)
        defs.append(FieldDef{QStringLiteral("amt%1").arg(i), FieldType::Decimal, 0, 18, 2});
    ds.createDataSet(defs);
    for (int i = 0; i < 24; ++i)
        ds.field(i).setDisplayFormat(QStringLiteral("#,##0.00"));
    QList<Variant> row;
    for (int i = 0; i < 24; ++i)
        row.append(Variant(12000.0 + 33800 * i));
    ds.appendRecord(row);
    DataGrid grid;
    grid.setDataSet(&ds);
    for (int c = 0; c < grid.columnCount(); ++c)
        grid.setColumnWidth(c, 20); // far narrower than "456,200.00"

    GridPrinter printer;
    printer.page.orient = 0;
    printer.page.footerCenter = QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页");
    const ReportDocument doc = printer.layout(grid);
    EXPECT_TRUE(doc.landscape) << "too wide for a portrait page";
    ASSERT_GE(doc.pages.size(), 2) << "the columns that do not fit go onto a further page";
    QStringList printed;
    for (int p = 0; p < doc.pages.size(); ++p) {
        const QStringList t = texts(doc.pages[p]);
        EXPECT_TRUE(t.contains(QStringLiteral("第%1页/共%2页").arg(p + 1).arg(doc.pages.size()))) << p;
        for (const PlacedText &cell : lineAt(doc.pages[p], 90)) {
            printed << cell.text;
            QFont f = printer.page.rowFont.toQFont();
            f.setPixelSize(printer.page.rowFont.size * 20);
            const double units = QFontMetricsF(f).horizontalAdvance(cell.text) / 20 * 25.4 / 72 * 18 / 5;
            EXPECT_GE(cell.rect.width(), units) << cell.text.toStdString();
            EXPECT_LE(cell.rect.right(), doc.pageWidth) << cell.text.toStdString();
        }
    }
    EXPECT_EQ(ds.field(0).formatValue(Variant(12000.0)), QStringLiteral("12,000.00"));
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(printed.contains(ds.field(i).formatValue(Variant(12000.0 + 33800 * i))))
            << i << " " << printed.join(QLatin1Char('|')).toStdString();
}

// Several tables in one print (a narrow one first, then a wide one): the pages are numbered
// through, and all take the orientation the wide one needs, so the narrow one is not laid out
// for a page shape it is not printed on.
TEST(GridPrinter, SeveralTablesShareOrientationAndPageNumbers)
{
    PrintedGrid narrow;
    ClientDataSet wideSet;
    QList<FieldDef> defs;
    for (int i = 0; i < 24; ++i)
        defs.append(FieldDef{QStringLiteral("amt%1").arg(i), FieldType::Decimal, 0, 18, 2});
    wideSet.createDataSet(defs);
    QList<Variant> row;
    for (int i = 0; i < 24; ++i)
        row.append(Variant(123456.0 + i));
    wideSet.appendRecord(row);
    DataGrid wide;
    wide.setDataSet(&wideSet);

    GridPrinter printer;
    printer.page.orient = 0;
    printer.page.footerRight = QStringLiteral("第[PAGE#]页");
    const ReportDocument alone = printer.layout(narrow.grid);
    ASSERT_FALSE(alone.landscape);
    const ReportDocument doc =
        printer.layout({{gridPrintColumns(narrow.grid), &narrow.ds}, {gridPrintColumns(wide), &wideSet}});
    EXPECT_TRUE(doc.landscape);
    ASSERT_GT(doc.pages.size(), alone.pages.size() + 1);
    for (int p = 0; p < doc.pages.size(); ++p) {
        EXPECT_TRUE(texts(doc.pages[p]).contains(QStringLiteral("第%1页").arg(p + 1))) << p;
        for (const PlacedText &t : doc.pages[p].items)
            EXPECT_LE(t.rect.right(), doc.pageWidth + 0.5) << p << " " << t.text.toStdString();
    }
}
