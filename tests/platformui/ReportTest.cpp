// Run-time grid report: the geometry of the build from its own numbers, totals
// by field type, rules, variables, paging with page numbers and a PDF whose
// page count is read back with pdfinfo.
#include "Report.h"
#include "PrintColumns.h"
#include "ReportGridPrinter.h"
#include "GridFixture.h"
#include "TestReading.h"
#include "IniFile.h"
#include "DataGrid.h"
#include "ScriptedDialogs.h"
#include "Form.h"
#include "SpreadsheetExport.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>

#include <QProcess>
#include <QPushButton>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace plat;

namespace {
const ReportObject &obj(const ReportTemplate &t, ReportBand::Kind k, int i) { return t.band(k)->objects[i]; }
}

TEST(Report, DefaultLayoutGeometry)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    const ReportTemplate t = buildGridReport(PageLayout(), {{"code", "", 80}}, ds);
    EXPECT_EQ(t.L, 36);
    EXPECT_EQ(t.Hh, 36);
    EXPECT_EQ(t.Hr, 18);
    EXPECT_EQ(t.Hf, 36);
    EXPECT_EQ(obj(t, ReportBand::PageHeader, 0).rect.height(), 35);
    EXPECT_EQ(t.band(ReportBand::PageFooter)->height, 35);
    EXPECT_EQ(obj(t, ReportBand::PageFooter, 1).rect.height(), 35);
    EXPECT_EQ(t.marginLeft, 36);
    EXPECT_EQ(t.marginTop, 36);
    EXPECT_EQ(t.marginRight, 36);
    EXPECT_EQ(t.marginBottom, 36);
    EXPECT_TRUE(t.landscape);
    EXPECT_EQ(t.paperWidthMm, 210);
    EXPECT_EQ(t.paperHeightMm, 297);
}

TEST(Report, ColumnsTotalsAndRules)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    PageLayout layout;
    layout.zLine = false;
    // Visible columns 80, 120, 100 (a hidden column between the first two is simply not passed).
    const QList<ReportColumn> cols{{"name", "", 80}, {"amount", "", 120}, {"day", "", 100}};
    const ReportTemplate t = buildGridReport(layout, cols, ds);
    EXPECT_EQ(t.T, 300);
    EXPECT_EQ(t.S, 100);
    for (auto kind : {ReportBand::ColumnTitles, ReportBand::Data, ReportBand::Totals}) {
        EXPECT_EQ(obj(t, kind, 0).rect.x(), 36);
        EXPECT_EQ(obj(t, kind, 1).rect.x(), 116);
        EXPECT_EQ(obj(t, kind, 2).rect.x(), 236);
        EXPECT_EQ(obj(t, kind, 2).rect.width(), 100);
    }
    EXPECT_EQ(obj(t, ReportBand::ColumnTitles, 1).rect, QRectF(116, 60, 120, 18));
    EXPECT_EQ(obj(t, ReportBand::Data, 0).rect, QRectF(36, 100, 80, 18));
    EXPECT_EQ(obj(t, ReportBand::Totals, 0).rect, QRectF(36, 140, 80, 20));
    EXPECT_EQ(obj(t, ReportBand::PageHeader, 1).rect, QRectF(220, 20, 100, 35));
    EXPECT_EQ(obj(t, ReportBand::PageHeader, 2).rect, QRectF(420, 20, 100, 35));
    const ReportObject &rule = obj(t, ReportBand::PageFooter, 3);
    EXPECT_EQ(rule.kind, ReportObject::Line);
    EXPECT_EQ(rule.rect, QRectF(36, 200, 300, 1));
    // Titles from labels; totals: text "-", number sum, date empty.
    EXPECT_EQ(obj(t, ReportBand::ColumnTitles, 0).text, QStringLiteral("姓名"));
    EXPECT_EQ(obj(t, ReportBand::Totals, 0).text, QStringLiteral("-"));
    EXPECT_EQ(obj(t, ReportBand::Totals, 1).content, ReportObject::SumRef);
    EXPECT_EQ(obj(t, ReportBand::Totals, 2).text, QString());
    EXPECT_EQ(obj(t, ReportBand::Totals, 2).content, ReportObject::Fixed);
    // Horizontal rules only.
    const ReportObject &cell = obj(t, ReportBand::Data, 1);
    EXPECT_TRUE(cell.frameTop && cell.frameBottom);
    EXPECT_FALSE(cell.frameLeft || cell.frameRight);
    layout.hLine = false;
    const ReportObject &bare = obj(buildGridReport(layout, cols, ds), ReportBand::Data, 1);
    EXPECT_FALSE(bare.frameTop || bare.frameBottom || bare.frameLeft || bare.frameRight);
}

TEST(Report, ColumnsFromAGridSkipHiddenOnes)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumnWidth(grid.columnOfField("name"), 80);
    grid.setColumnVisible(grid.columnOfField("qty"), false);
    grid.setColumnWidth(grid.columnOfField("amount"), 120);
    grid.setColumnWidth(grid.columnOfField("day"), 100);
    grid.setColumnVisible(grid.columnOfField("code"), false);
    grid.setColumnVisible(grid.columnOfField("paid"), false);
    const QList<ReportColumn> cols = reportColumns(grid);
    ASSERT_EQ(cols.size(), 3);
    const ReportTemplate t = buildGridReport(PageLayout(), cols, ds);
    EXPECT_EQ(t.T, 300);
    EXPECT_EQ(obj(t, ReportBand::Data, 1).rect.x(), 116);
    EXPECT_EQ(obj(t, ReportBand::ColumnTitles, 1).text, QStringLiteral("金额|(元)"));
}

TEST(Report, VariablesAndPageNumbers)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    PageLayout layout;
    layout.headerLeft = QStringLiteral("单位:[单位名称] 空:[空值]");
    layout.footerRight = QStringLiteral("第[PAGE#]页/共[TOTALPAGES]页");
    const ReportTemplate t = buildGridReport(layout, {{"name", "", 80}, {"amount", "", 80}}, ds,
                                             {QStringLiteral("单位名称=O'Neil 泵车"), QStringLiteral("空值=")});
    const ReportDocument doc = paginate(t, ds);
    ASSERT_EQ(doc.pages.size(), 1);
    QStringList texts;
    for (const auto &it : doc.pages[0].items)
        texts << it.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("单位:O'Neil 泵车 空:[空值]")));
    EXPECT_TRUE(texts.contains(QStringLiteral("第1页/共1页")));
    EXPECT_TRUE(texts.contains(QStringLiteral("李\"四")));
    EXPECT_TRUE(texts.contains(QStringLiteral("12.75"))); // total of amount
}

TEST(Report, PagingSplitsRowsAndPdfHasThatManyPages)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    for (int i = 0; i < 60; ++i)
        ds.appendRecord({Variant(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))), Variant(QStringLiteral("员工%1").arg(i)),
                         Variant(1), Variant(1.0), Variant::null(), Variant(false)});
    PageLayout layout; // landscape A4: 210 mm high = 756 units
    const ReportTemplate t = buildGridReport(layout, {{"code", "", 80}, {"name", "", 120}, {"qty", "", 60}}, ds,
                                             {}, QStringLiteral("报表打印"));
    PagingOptions opts;
    opts.pageTotals = true;
    const ReportDocument doc = paginate(t, ds, opts);
    // Landscape A4 is 756 units high: rows start at 36 + 36 + 18 = 90 and stop
    // at the page footer (756 - 36 - 35 = 685) less a line of page totals (18):
    // 32 rows a page. The 20-unit totals band no longer fits under the last 31
    // rows (648 + 20 > 667) and moves to a third page.
    ASSERT_EQ(doc.pages.size(), 3);
    EXPECT_EQ(doc.pages[0].rows.size(), 32);
    EXPECT_EQ(doc.pages[1].rows.size(), 31);
    EXPECT_EQ(doc.pages[2].rows.size(), 0);
    int total = 0;
    for (const auto &p : doc.pages)
        total += int(p.rows.size());
    EXPECT_EQ(total, 63);
    // Page totals: the first page holds rows with qty 3, 1, 5 and 29 ones.
    QStringList first;
    for (const auto &it : doc.pages[0].items)
        first << it.text;
    EXPECT_TRUE(first.contains(QStringLiteral("38")));
    EXPECT_TRUE(first.contains(QStringLiteral("第1页")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("r.pdf");
    writePdf(doc, pdf);
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), 3);
    const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    ASSERT_TRUE(size.hasMatch());
    EXPECT_NEAR(size.captured(1).toDouble(), 841.9, 1.0); // landscape A4 in points
    EXPECT_NEAR(size.captured(2).toDouble(), 595.3, 1.0);

    // The text is really in the file (Chinese included): titles, a cell, the footer.
    const QString page2 = testsupport::pdfText(pdf, {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2")});
    EXPECT_TRUE(page2.contains(QStringLiteral("姓名"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("员工59")));
    EXPECT_TRUE(page2.contains(QStringLiteral("第2页")));
}

TEST(Report, LayoutRoundTripThroughProfileFile)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("WageRep.ini"));
    EXPECT_EQ(readPageLayout(ini, QStringLiteral("工资表")), PageLayout());
    PageLayout l;
    l.headerLeft = QStringLiteral("A\r\nB");
    l.marLeft = 15;
    l.gztHeight = 19.5;
    l.titleFont.charset = 1;
    l.mjFont.size = 12;
    ini.writeString(QStringLiteral("工资表"), QStringLiteral("1"), QStringLiteral("scheme"));
    writePageLayout(ini, QStringLiteral("工资表"), l);
    const PageLayout back = readPageLayout(IniFile(dir.filePath("WageRep.ini")), QStringLiteral("工资表"));
    EXPECT_EQ(back.headerLeft, QStringLiteral("AB"));
    l.headerLeft = QStringLiteral("AB");
    EXPECT_EQ(back.marLeft, 15);
    EXPECT_EQ(back.gztHeight, 19.5);
    EXPECT_EQ(back.titleFont, l.titleFont);
    EXPECT_EQ(back.mjFont, l.mjFont);
    EXPECT_EQ(back.headerCenterFont, l.headerCenterFont);
    EXPECT_TRUE(back == l);
    EXPECT_EQ(ini.readSection(QStringLiteral("工资表")).size(), 87); // 86 keys + the other one
}

TEST(Report, PreviewRunsThroughTheDialogSeam)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    const ReportDocument doc = paginate(buildGridReport(PageLayout(), {{"code", "", 80}}, ds), ds);
    ScriptedDialogs dialogs([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
    QTemporaryDir dir;
    dialogs.expectPreviewSavedAsPdf(dir.filePath("p.pdf"), [](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("ReportPreview"));
    });
    previewDocument(doc);
    EXPECT_TRUE(QFile::exists(dir.filePath("p.pdf")));
    EXPECT_TRUE(dialogs.done());
}

// 保存PDF proposes the documents folder, then the folder this user chose last; a name typed
// with another format's extension gets the PDF's in its place.
TEST(Report, SavePdfProposesTheLastFolderAndKeepsThePdfExtension)
{
    ClientDataSet ds;
    gridtest::fill(ds);
    ReportDocument doc = paginate(buildGridReport(PageLayout(), {{"code", "", 80}}, ds), ds);
    doc.title = QStringLiteral("应收款");
    QTemporaryDir dir;
    setExportSettingsFile(dir.filePath(QStringLiteral("user/Export.ini")));
    QStringList proposed, replaceAsked, written;
    const QString chosen = dir.filePath(QStringLiteral("out/应收款.xls"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    const ModalHandler previous = setModalHandler([&](const ModalRequest &r, QVariant *out) {
        if (r.kind == ModalRequest::SaveFile) {
            proposed << r.value.toString();
            *out = chosen;
            return 1;
        }
        if (r.kind == ModalRequest::Message) { // the second time "应收款.pdf" is there: replace it
            (r.text.contains(QStringLiteral("覆盖")) ? replaceAsked : written) << r.text;
            return int(IdYes);
        }
        if (r.kind == ModalRequest::Dialog)
            for (QPushButton *b : r.dialog->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("保存PDF"))
                    b->click();
        return int(mrCancel);
    });
    previewDocument(doc);
    previewDocument(doc);
    setModalHandler(previous);
    setExportSettingsFile(QString());

    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), QStringLiteral("应收款.pdf"));
    EXPECT_NE(QFileInfo(proposed[0]).absolutePath(), dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(QFileInfo(proposed[1]).absolutePath(), dir.filePath(QStringLiteral("out"))) << "the folder chosen last";
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("out/应收款.pdf")))) << "named as what it holds";
    EXPECT_EQ(replaceAsked.size(), 1) << "asked before the PDF of the first save is replaced";
    const QString said = QStringLiteral("数据已导出到文件:\n") + QDir::toNativeSeparators(dir.filePath(QStringLiteral("out/应收款.pdf")));
    EXPECT_EQ(written, (QStringList{said, said})) << "each save says where the file went";
    EXPECT_FALSE(QFile::exists(chosen));
}

// Every print road prints a wide pay sheet the same way: each value whole (never narrower
// than its text, nothing past the paper's edge, and drawn uncut in the PDF), the columns that
// do not fit on further pages that start again with the key columns (编号, 工号, 姓名), a sum
// only under the columns the grid sums (not under 编号), every page numbered although the
// layout names no page number, and the company filled into the header of a print whose
// caller gave no variables.
TEST(PrintRoads, AWideSheetPrintsWholeWithKeyColumnsTotalsAndNumberedPages)
{
    ClientDataSet ds;
    gridtest::fillWide(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    for (int c = 0; c < grid.columnCount(); ++c) {
        grid.setColumnWidth(c, 50);
        if (c >= 3)
            grid.setFooter(c, FooterKind::Sum);
    }
    PageLayout layout;
    layout.footerRight = QStringLiteral("制表:");
    layout.footerCenter.clear();
    setStandardReportVariables({QStringLiteral("单位名称=泵送测试公司")});
    GridPrinter printer;
    printer.page = layout;
    const QList<std::pair<const char *, ReportDocument>> roads{
        {"run-time report", paginate(buildGridReport(layout, reportColumns(grid), ds), ds)},
        {"grid printer", printer.layout(grid)},
    };
    setStandardReportVariables({});
    const QString amount = QStringLiteral("8,888,888.88");
    QTemporaryDir dir;
    for (const auto &[road, doc] : roads) {
        SCOPED_TRACE(road);
        ASSERT_GE(doc.pages.size(), 2) << "eighteen amounts do not fit across one page";
        QStringList all;
        for (int p = 0; p < doc.pages.size(); ++p) {
            QStringList t;
            for (const auto &it : doc.pages[p].items) {
                t << it.text;
                if (it.text == amount) {
                    EXPECT_GE(it.rect.width(), printedTextWidth(amount, layout.rowFont)) << "page " << p + 1;
                    EXPECT_LE(it.rect.right(), doc.pageWidth) << "page " << p + 1;
                }
            }
            EXPECT_TRUE(std::any_of(t.begin(), t.end(), [&](const QString &s) {
                return s.endsWith(QStringLiteral("第%1页").arg(p + 1));
            })) << "page " << p + 1 << ": " << t.join(QLatin1Char('|')).toStdString();
            for (const QString &key : {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("A001"),
                                       QStringLiteral("员工3"), QStringLiteral("泵送测试公司")})
                EXPECT_TRUE(t.contains(key)) << "page " << p + 1 << " lacks " << key.toStdString();
            all += t;
        }
        EXPECT_TRUE(all.contains(QStringLiteral("26,666,669.64"))) << "the sum of an amount column";
        EXPECT_FALSE(all.contains(QStringLiteral("183"))) << "编号 is not summed";
        EXPECT_FALSE(all.join(QString()).contains(QStringLiteral("[单位名称]")));

        const QString pdf = dir.filePath(QString::fromLatin1(road) + QStringLiteral(".pdf"));
        writePdf(doc, pdf);
        const QList<testsupport::PdfWordBox> boxes = testsupport::pdfWordBoxes(pdf, amount);
        ASSERT_FALSE(boxes.isEmpty()) << testsupport::pdfText(pdf).toStdString();
        EXPECT_TRUE(testsupport::drawnWhole(pdf, boxes.first(), int(amount.size())));
        EXPECT_TRUE(testsupport::drawnWhole(pdf, boxes.last(), int(amount.size())));
    }
}

// Columns that do not fit across the page go on further pages, each starting with the key
// columns in their order and going on with the columns not printed yet; a key column that
// stands beyond the first page leads the further pages and is never printed twice on one.
TEST(PrintRoads, FurtherPagesStartWithTheKeyColumnsEachPrintedOnce)
{
    PaperRoom paper; // 450 units across either way: four columns of 100, none narrower
    paper.paperWidthMm = paper.paperHeightMm = 125;
    paper.marginLeft = paper.marginRight = 0;
    const QList<double> widths(10, 100.0), needed(10, 100.0);
    const auto shown = [](const QList<QList<int>> &bands) {
        QStringList out;
        for (const QList<int> &band : bands) {
            QStringList cols;
            for (int c : band)
                cols << QString::number(c);
            out << cols.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char('|')).toStdString();
    };
    const struct
    {
        QList<int> keys;
        const char *bands;
    } cases[] = {
        {{}, "0,1,2,3|4,5,6,7|8,9"},
        {{0, 1}, "0,1,2,3|0,1,4,5|0,1,6,7|0,1,8,9"},
        {{0, 5}, "0,1,2,3|0,5,4,6|0,5,7,8|0,5,9"},
        {{0, 4}, "0,1,2,3|0,4,5,6|0,4,7,8|0,4,9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bands);
        const ColumnPlan plan = planPrintedColumns(widths, needed, c.keys, paper);
        EXPECT_EQ(shown(plan.bands), c.bands);
    }
}
