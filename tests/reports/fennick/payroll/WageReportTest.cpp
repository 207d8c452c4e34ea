// The payroll reports and the payroll query of Fennick.bpl against the stand-in server, on
// pay rows of their own (the year 2098, so the demo months stay out of the way): their rows,
// the printed pages (read back from the PDF the preview saves), the Excel export read back,
// and the demo year the annual report shows.
#include "MessagesTakeFocus.h"
#include "ModuleWindowTest.h"
#include "PaintCheck.h"
#include "TestReading.h"

#include "payroll/WageQuery.h"
#include "payroll/WageReports.h"

#include "engine/PayrollEngine.h"
#include "sheet/WageSql.h"

#include "formula/ExprParser.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "ReportLayout.h"
#include "SpreadsheetExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <QMenu>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

using testsupport::rowsOf;

// Each test has its own employees and pay rows of 2098. SetUp and TearDown both call cleanUp, so
// rows left by a run that stopped part way do not reach the next test.
class WageReportTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        cleanUp();
        // Writes one unpaused, undone pay row with A01 and A05 both set to the amount; pay("R01",
        // "209805", 300) sets both to 300.
        auto pay = [](const char *emp, const char *ym, double a05, const char *account = nullptr) {
            Q_UNUSED(account);
            return QStringLiteral("insert into wage(Empid,WageYm,bDone,bPause,A01,A05) values('%1','%2',0,0,%3,%3)")
                .arg(QLatin1String(emp), QLatin1String(ym))
                .arg(a05);
        };
        // The seeded periods are 209801, 209802, 209805 and the thirteenth period 209813. 209805
        // has three rows, 300 + 700 + 0 = 1000.
        execAll({
            // one without a department, one who left, one whose account holds only blanks
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,YGXZ,GZFS,YHZH,bsys) "
                           "values('R01','Y01','钱一','','在职','临时工','现金','   ',0)"),
            QStringLiteral("insert into employees(EmpId,EmpNo,EmpcName,Deptid,RYLB,YGXZ,GZFS,YHZH,bsys) "
                           "values('R02','Y02','钱二','001','离职','正式工','银行代发','6222',0)"),
            pay("R01", "209805", 300), pay("R02", "209805", 700), pay("0001", "209805", 0),
            pay("0001", "209801", 100), pay("0001", "209813", 50), pay("0003", "209802", 10),
        });
    }
    void TearDown() override
    {
        ModuleWindowTest::TearDown();
        cleanUp();
    }
    // Removes every 2098 pay row and the two seeded employees, whatever a test added to them.
    void cleanUp()
    {
        execAll({QStringLiteral("delete from wage where WageYm like '2098%'"), QStringLiteral("delete from employees where EmpId in ('R01','R02')")});
    }
    // Visits every item of the tree. An item is checked only if its UserRole code is in codes, so
    // an empty list unchecks all items.
    static void check(QTreeWidget *tree, const QStringList &codes)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setCheckState(0, codes.contains((*it)->data(0, Qt::UserRole).toString()) ? Qt::Checked : Qt::Unchecked);
    }
    // A failing ASSERT here ends only this helper. The calling test goes on with the period it had
    // before.
    static void choosePeriod(TBaseWageRep *w, const QString &ym)
    {
        const int i = w->cmbZq->findText(ym);
        ASSERT_GE(i, 0) << ym.toStdString();
        w->cmbZq->setCurrentIndex(i);
    }
};

TEST_F(WageReportTest, DetailListsEveryPayRowOfThePeriodByWorkNumber)
{
    auto *w = open<TFmWageRepDtl>(QStringLiteral("TFmWageRepDtl"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("工资明细表"));
    // The periods are listed newest first, so the thirteenth period of 2098 comes before 209805.
    EXPECT_EQ(w->cmbZq->itemText(0), QStringLiteral("209813")) << "newest period first";
    choosePeriod(w, QStringLiteral("209805"));
    w->OpenDataSet();
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("Empid")), (QStringList{"0001", "R01", "R02"})) << "A001, Y01, Y02";
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("DeptName")).at(0), scalar(QStringLiteral("select CName from Depart where DepartId='001'")));
    // The footer of A05 sums the period's three rows: 300 + 700 + 0.
    EXPECT_EQ(w->demogrid->footerValue(w->demogrid->columnOfField(QStringLiteral("A05"))), 1000.0);
    EXPECT_EQ(w->AdsWage->fieldByName(QStringLiteral("A05")).displayLabel(), QStringLiteral("实发工资"));

    // status, ids and types narrow it down
    w->cmbRylb->setCurrentText(QStringLiteral("离职"));
    w->OpenDataSet();
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("Empid")), QStringList{"R02"});
    w->cmbRylb->setCurrentIndex(0);
    // The leading and trailing commas are what the picker leaves. Both ids still match, and empty
    // entries match nothing.
    w->edEmpid->setText(QStringLiteral(",R01,0001,"));
    w->OpenDataSet();
    EXPECT_EQ(column(w->AdsWage, QStringLiteral("Empid")), (QStringList{"0001", "R01"}));
    // The quoted text is compared as one id, so it matches no row and the window shows no error.
    w->edEmpid->setText(QStringLiteral("x' or '1'='1"));
    w->OpenDataSet();
    EXPECT_EQ(w->AdsWage->recordCount(), 0) << "typed ids are values, never SQL";
}

TEST_F(WageReportTest, DictionaryNamesThatAreNoColumnsOfWageStayOutOfTheStatements)
{
    // A row naming a column wage lacks, and one naming SQL: neither reaches a statement.
    execAll({QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,DispEQNo,gzAccid) "
                            "values('Wage','工资','Z99','幽灵','N','G',98,0)"),
             QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ItemType,DispEQNo,gzAccid) "
                            "values('Wage','工资','A01 from wage--','注入','N','G',99,0)")});
    auto *w = open<TFmWageRepDtl>(QStringLiteral("TFmWageRepDtl"));
    ASSERT_NE(w, nullptr);
    choosePeriod(w, QStringLiteral("209805"));
    w->OpenDataSet();
    // The period still has its three rows. A05 is read, and the dictionary's column Z99 is not.
    EXPECT_EQ(w->AdsWage->recordCount(), 3);
    EXPECT_NE(w->AdsWage->findField(QStringLiteral("A05")), nullptr);
    EXPECT_EQ(w->AdsWage->findField(QStringLiteral("Z99")), nullptr);
    auto *q = open<TFmWageQuery>(QStringLiteral("TFmWageQuery"));
    ASSERT_NE(q, nullptr);
    // The query's item drop-down lists neither dictionary row.
    for (int i = 0; i < q->edGz.first()->count(); ++i)
        EXPECT_FALSE(q->edGz.first()->itemText(i).contains(QStringLiteral("Z99")) || q->edGz.first()->itemText(i).contains(QStringLiteral("--")));
    exec(QStringLiteral("delete from sysFields where DispEQNo in (98,99) and TableEName='Wage'"));
}

// Runs a reader program over a file and returns what it printed.
QString readBack(const QString &program, const QStringList &args)
{
    // Waits at most 30 seconds. A timeout or a nonzero exit code fails the test but does not stop
    // it, and whatever the program printed is still returned.
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(WageReportTest, DetailReportPrintsItsHeaderVariablesAndRowsAndExportsToExcel)
{
    auto *w = open<TFmWageRepDtl>(QStringLiteral("TFmWageRepDtl"));
    ASSERT_NE(w, nullptr);
    choosePeriod(w, QStringLiteral("209805"));
    w->cmbRylb->setCurrentText(QStringLiteral("在职"));
    // Logon() must exist before the company name is written into it.
    ASSERT_NE(w->Logon(), nullptr);
    w->Logon()->cCmpName = QStringLiteral("泵送测试公司");
    // the page layout of a report never set up, with page header texts naming report variables
    w->FLayout = keskar::fromPageLayout(plat::PageLayout());
    w->FLayout.Mtlefttext = QStringLiteral("[单位名称]");
    w->FLayout.Mtcentertext = QStringLiteral("工资明细表");
    w->FLayout.Mtrighttext = QStringLiteral("帐期:[帐期] 状态:[员工状态]");

    // "&1.预览", then the preview's "保存PDF": the printed pages read back as text
    const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
    // The preview's "保存PDF" writes the printed pages to pdf. The check inside runs on the preview
    // window that N3 opens.
    dialogs.expectPreviewSavedAsPdf(pdf, [](QWidget *preview) {
        EXPECT_EQ(preview->objectName(), QStringLiteral("ReportPreview"));
    });
    w->N3->trigger();
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString printed = testsupport::pdfText(pdf);
    const QString company = QStringLiteral("泵送测试公司");
    for (const QString &text : {company, QStringLiteral("工资明细表"), QStringLiteral("帐期:209805"), QStringLiteral("状态:在职"),
                                QStringLiteral("实发工资"), QStringLiteral("钱一")})
        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << " not in:\n" << printed.toStdString();
    // R02 has the status 离职, so the 在职 filter keeps him out of the print.
    EXPECT_FALSE(printed.contains(QStringLiteral("钱二"))) << "the status filter holds for the print";

    // "&2.打印" on a machine without a printer says so
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // This expected message is set only when the machine has no printer, so N4 is triggered
        // only then.
        dialogs.expectMessage(QStringLiteral("没有可用的打印机."));
        w->N4->trigger();
    }

    // "&4.导出Excel": asks where to save, writes as the export window does (numbers as numbers,
    // captions in row 1, the totals right under the rows) and says where it went.
    const QString folder = dir.filePath(QStringLiteral("export"));
    QDir().mkpath(folder);
    // The save dialog is answered with a name without an extension. The export adds .xlsx, as the
    // expected message shows.
    dialogs.expectChoice(plat::ModalRequest::SaveFile, QDir(folder).filePath(QStringLiteral("工资表")));
    dialogs.expectMessage(QStringLiteral("数据已导出到文件:\n") + QDir(folder).filePath(QStringLiteral("工资表.xlsx")));
    w->Excel1->trigger();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    ASSERT_EQ(files, QStringList{QStringLiteral("工资表.xlsx")}) << "the chosen name, as a workbook";
    QMap<QString, QString> cells;
    // The reader prints a JSON array of [cell, value, is-text] entries. cells maps each cell
    // reference to its value, and textCells keeps the cells stored as text.
    const QJsonArray all = QJsonDocument::fromJson(readBack(QStringLiteral("python3"), {QStringLiteral(PR_SOURCE_DIR "/tests/platformui/read_xlsx.py"),
                                                                                      QDir(folder).filePath(files.first())})
                                                     .toUtf8())
                               .array();
    QSet<QString> textCells;
    for (const auto &v : all) {
        cells.insert(v.toArray()[0].toString(), v.toArray()[1].toString());
        if (v.toArray()[2].toBool())
            textCells.insert(v.toArray()[0].toString());
    }
    QStringList header, row3; // row 2 is 张经理 (A001), row 3 钱一 (Y01)
    // Reads row 1 (captions) and row 3 across columns A to Z only, so name and paid are found only
    // among the first 26 columns.
    for (char col = 'A'; col <= 'Z'; ++col) {
        header << cells.value(QStringLiteral("%1%2").arg(QLatin1Char(col)).arg(1));
        row3 << cells.value(QStringLiteral("%1%2").arg(QLatin1Char(col)).arg(3));
    }
    // The name column is found by the grid's own caption for EmpcName, so a caption changed in the
    // dictionary still matches.
    const int name = int(header.indexOf(w->AdsWage->fieldByName(QStringLiteral("EmpcName")).displayLabel()));
    const int paid = int(header.indexOf(QStringLiteral("实发工资")));
    ASSERT_GE(name, 0) << header.join(QLatin1Char(',')).toStdString();
    ASSERT_GE(paid, 0) << header.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(row3[name], QStringLiteral("钱一"));
    EXPECT_EQ(row3[paid].toDouble(), 300.0);
    EXPECT_FALSE(QStringList(cells.values()).contains(QStringLiteral("钱二")));
    // 'A' + paid gives the sheet's column letter. paid is below 26, because the search above
    // covers A to Z only.
    const QString paidColumn(QLatin1Char('A' + paid));
    EXPECT_FALSE(textCells.contains(paidColumn + QStringLiteral("3"))) << "an amount is a number, not text";
    // Sheet column paid is taken as the grid's visible column paid. This holds because the export
    // writes the visible columns in order.
    const plat::GridColumn &paidGrid = w->demogrid->column(w->demogrid->visibleColumns()[paid]);
    // Captions fill row 1 and the n data rows fill rows 2 to n + 1, so the totals are in row n +
    // 2. Three rows would put them in row 5. They are checked only when the paid column's footer
    // is a sum.
    if (paidGrid.footer == plat::FooterKind::Sum)
        EXPECT_DOUBLE_EQ(cells.value(paidColumn + QString::number(w->AdsWage->recordCount() + 2)).toDouble(),
                         w->AdsWage->sum(paidGrid.fieldName))
            << "the totals line carries the sum, right under the rows";
}

// 工资明细表 printed through "&1.预览" and its "保存PDF": an amount far wider than the 50 pixels
// the report grid gives each column prints whole (in the PDF's text and in its drawing), and
// the totals line sums the pay columns, not 编号.
TEST_F(WageReportTest, DetailReportPrintsEveryDigitAndSumsOnlyThePayColumns)
{
    // Makes R01's pay far wider than a report column.
    exec(QStringLiteral("update wage set A01=8888888.88,A05=8888888.88 where Empid='R01' and WageYm='209805'"));
    auto *w = open<TFmWageRepDtl>(QStringLiteral("TFmWageRepDtl"));
    ASSERT_NE(w, nullptr);
    choosePeriod(w, QStringLiteral("209805"));
    w->FLayout = keskar::fromPageLayout(plat::PageLayout());
    w->FLayout.ckHline = w->FLayout.ckZline = false; // nothing but its text is drawn in a cell
    const QString pdf = dir.filePath(QStringLiteral("detail-wide.pdf"));
    dialogs.expectPreviewSavedAsPdf(pdf);
    w->N3->trigger();
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const plat::Field &paid = w->AdsWage->fieldByName(QStringLiteral("A05"));
    // Formats the amount as the field itself does, so the text searched for is the text printed.
    const QString amount = paid.formatValue(plat::Variant(8888888.88));
    const QList<testsupport::PdfWordBox> boxes = testsupport::pdfWordBoxes(pdf, amount);
    ASSERT_FALSE(boxes.isEmpty()) << amount.toStdString() << " not in:\n" << testsupport::pdfText(pdf).toStdString();
    for (const testsupport::PdfWordBox &box : boxes)
        EXPECT_TRUE(testsupport::drawnWhole(pdf, box, int(amount.size()))) << "page " << box.page << " cuts " << amount.toStdString();
    // The period's A05 sum here is 8888888.88 + 700 + 0 = 8889588.88, formatted the same way.
    const QString total = paid.formatValue(plat::Variant(w->AdsWage->sum(QStringLiteral("A05"))));
    EXPECT_FALSE(testsupport::pdfWordBoxes(pdf, total).isEmpty()) << "the pay column's sum " << total.toStdString();
    // If 编号 were totalled, its sum would be printed. Finding no such number shows it is not
    // summed.
    const QString numbers = QString::number(qRound64(w->AdsWage->sum(QStringLiteral("wageNo"))));
    EXPECT_TRUE(testsupport::pdfWordBoxes(pdf, numbers).isEmpty()) << "编号 summed: " << numbers.toStdString();
}

TEST_F(WageReportTest, DepartmentAndTypeTotals)
{
    // 奖金 entered as 0 in department 001, never entered for the one without a department
    exec(QStringLiteral("update wage set A02=0 where WageYm='209805' and Empid in ('R02','0001')"));
    auto *d = open<TFmWageRepbyDept>(QStringLiteral("TFmWageRepbyDept"));
    ASSERT_NE(d, nullptr);
    choosePeriod(d, QStringLiteral("209805"));
    d->OpenDataSet();
    // R01 has no department and gets a row of his own with an empty departid. 001 adds R02's 700
    // and 0001's 0, and counts 2.
    EXPECT_EQ(rowsOf(d->AdsWage, {"departid", "A05", "iCount"}), (QStringList{"|300|1", "001|700|2"}))
        << "the employee without a department has a row of his own";
    // 人数 is totalled; an item no row of a department holds shows 0.00 as the others do.
    plat::DataGrid *g = d->demogrid;
    const int bonus = g->columnOfField(QStringLiteral("A02"));
    const int count = g->columnOfField(QStringLiteral("iCount"));
    ASSERT_GE(bonus, 0);
    ASSERT_GE(count, 0);
    EXPECT_EQ(g->model()->headerData(count, Qt::Horizontal).toString(), QStringLiteral("人数"));
    // The 人数 footer totals the counts: 1 + 2 = 3.
    EXPECT_EQ(g->footerText(count), QStringLiteral("3"));
    // A02 is 0 for both employees of 001 and never entered for R01, yet each row shows 0.00.
    for (int r = 0; r < g->model()->rowCount(); ++r)
        EXPECT_EQ(g->model()->index(r, bonus).data().toString(), QStringLiteral("0.00")) << "row " << r;

    auto *t = open<TFmWageRepbyEmp>(QStringLiteral("TFmWageRepbyEmp"));
    ASSERT_NE(t, nullptr);
    choosePeriod(t, QStringLiteral("209805"));
    // Only R01 is a 临时工, so the type report has one row, his 300.
    check(t->ckEmpType, {QStringLiteral("临时工")});
    t->OpenDataSet();
    EXPECT_EQ(rowsOf(t->AdsWage, {"ygxz", "A05"}), QStringList{"临时工|300"});
    const int typeBonus = t->demogrid->columnOfField(QStringLiteral("A02"));
    ASSERT_GE(typeBonus, 0);
    EXPECT_EQ(t->demogrid->model()->index(0, typeBonus).data().toString(), QStringLiteral("0.00"));
}

// The annual table's own check speaks on every road that reads the table, the entries of the
// print drop-downs too: said once, the keys in the item to choose, and no preview, print, export
// or design of a table that was never read.
TEST_F(WageReportTest, AnnualTableWithoutAnItemRefusesEveryOutputOfTheDropDowns)
{
    auto *w = open<TFmWageRepbyD>(QStringLiteral("TFmWageRepbyD"));
    ASSERT_NE(w, nullptr);
    // Each road names the entry's text, the button that opens the drop-down, the menu and the
    // entry's accelerator key. Qt::Key_unknown marks entries without a key; those are made active
    // and chosen with Return.
    const struct
    {
        const char *entry;
        QPushButton *button;
        QMenu *menu;
        Qt::Key key;
    } roads[] = {{"&1.预览", w->Btnother, w->pother, Qt::Key_1}, {"&2.打印", w->Btnother, w->pother, Qt::Key_2},
                 {"&4.导出Excel", w->Btnother, w->pother, Qt::Key_4}, {"报表打印", w->BtnDefine, w->PWage, Qt::Key_unknown},
                 {"报表设计", w->BtnDefine, w->PWage, Qt::Key_unknown}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.entry);
        QApplication::setActiveWindow(w);
        w->edYear->setFocus();
        // The message count before this road, so that mid(before) holds only what this road
        // showed.
        const qsizetype before = dialogs.messages().size();
        dialogs.expectMessage(QStringLiteral("工资项目不能为空"));
        {
            const MessagesTakeFocus boxes;
            QTest::mouseClick(road.button, Qt::LeftButton);
            flushEvents();
            ASSERT_TRUE(road.menu->isVisible()) << "the drop-down is open";
            QAction *entry = nullptr;
            // Compares the full action text, & marker included, with the entry named in the road.
            for (QAction *a : road.menu->actions())
                if (a->text() == QString::fromUtf8(road.entry))
                    entry = a;
            ASSERT_NE(entry, nullptr);
            if (road.key != Qt::Key_unknown) {
                QTest::keyClick(road.menu, road.key);
            } else {
                road.menu->setActiveAction(entry);
                QTest::keyClick(road.menu, Qt::Key_Return);
            }
            flushEvents();
        }
        EXPECT_TRUE(dialogs.done());
        EXPECT_EQ(dialogs.messages().mid(before), QStringList{QStringLiteral("工资项目不能为空")}) << "said once, nothing else shown";
        EXPECT_EQ(QApplication::focusWidget(), w->cmbItem) << "the keys go to the item to choose";
        // The refusal comes before any read, so the wage dataset was never opened.
        EXPECT_FALSE(w->AdsWage->isActive()) << "no table read";
    }
}

TEST_F(WageReportTest, AnnualTableFillsThirteenMonthsPerDepartment)
{
    auto *w = open<TFmWageRepbyD>(QStringLiteral("TFmWageRepbyD"));
    ASSERT_NE(w, nullptr);
    // The annual table takes a year and not a period, so the period box is hidden.
    EXPECT_FALSE(w->cmbZq->isVisibleTo(w));
    QApplication::setActiveWindow(w);
    w->edYear->setFocus();
    {
        const MessagesTakeFocus boxes;
        dialogs.expectMessage(QStringLiteral("工资项目不能为空"));
        // No item is chosen, so the table refuses to open.
        w->OpenDataSet();
        flushEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), w->cmbItem) << "the keys go to the item to choose";

    w->cmbItem->setCurrentIndex(w->cmbItem->findText(QStringLiteral("A05|实发工资")));
    w->edYear->setValue(2098);
    check(w->tvDepartInfo, {QStringLiteral("001"), QStringLiteral("002")});
    w->OpenDataSet();
    // Department 001: m1 is 0001's 100 and m5 is R02's 700 plus 0001's 0. The thirteenth month is
    // 50, so mAmt = 100 + 700 + 50 = 850. 002 has no pay rows, so its months are empty and its
    // total is 0.
    EXPECT_EQ(rowsOf(w->AdsWage, {"Deptid", "m1", "m2", "m5", "m12", "m13", "mAmt"}),
              (QStringList{"001|100||700||50|850", "002||||||0"}));
    // With nothing checked, every department that is not a system one gets a row.
    check(w->tvDepartInfo, {});
    w->OpenDataSet();
    EXPECT_EQ(w->AdsWage->recordCount(), scalar(QStringLiteral("select count(*) from Depart where bSys=0")).toInt())
        << "every department, with or without pay rows";
    // 850 from 001 plus 0003's 10 for 209802 gives 860. R01's 300 has no department and is counted
    // in no row.
    EXPECT_EQ(w->demogrid->footerValue(w->demogrid->columnOfField(QStringLiteral("mAmt"))), 860.0) << "pay rows without a department are in no row";
    // DoDict fills the report variables, and the chosen item is one of them.
    w->DoDict();
    EXPECT_TRUE(w->ReturnVarList().contains(QStringLiteral("工资项目=A05|实发工资")));

    // what "&2.打印" prints: the item in the page header, a department's year
    w->FLayout = keskar::fromPageLayout(plat::PageLayout());
    w->FLayout.Mtcentertext = QStringLiteral("部门工资年报 [工资项目]");
    check(w->tvDepartInfo, {QStringLiteral("001")});
    QStringList printed;
    // Collects the texts of the built report in the order they are placed on each page.
    for (const plat::ReportPage &page : w->BuildReportDocument().pages)
        for (const plat::PlacedText &t : page.items)
            printed << t.text;
    EXPECT_TRUE(printed.contains(QStringLiteral("部门工资年报 A05|实发工资"))) << printed.join(QLatin1Char(',')).toStdString();
    // The department's code is found; the text before it is the department's name. Sixteen texts
    // follow from the name: name, code, thirteen months and the year's total.
    const qsizetype row = printed.indexOf(QStringLiteral("001"));
    ASSERT_GT(row, 0) << printed.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(printed.mid(row - 1, 16),
              (QStringList{"办公室", "001", "100", "", "", "", "700", "", "", "", "", "", "", "", "50", "850"}));
}

TEST_F(WageReportTest, QueryPeriodKindsExcludeEachOther)
{
    auto *q = open<TFmWageQuery>(QStringLiteral("TFmWageQuery"));
    ASSERT_NE(q, nullptr);
    // Opens on the newest period.
    EXPECT_EQ(q->cmbZq->currentText(), QStringLiteral("209813"));
    // Checking the year clears the single period and enables the year box.
    q->ckyear->setChecked(true);
    EXPECT_TRUE(q->cmbZq->currentText().isEmpty());
    EXPECT_TRUE(q->edYm->isEnabled());
    // Checking the period range unchecks the year and moves the input to the start period.
    q->ckzq->setChecked(true);
    EXPECT_FALSE(q->ckyear->isChecked());
    EXPECT_FALSE(q->edYm->isEnabled());
    EXPECT_TRUE(q->cmbzq1->isEnabled());
    q->cmbzq1->setCurrentIndex(q->cmbzq1->findText(QStringLiteral("209802")));
    q->cmbZq->setCurrentIndex(q->cmbZq->findText(QStringLiteral("209805")));
    // Emits activated by hand because setCurrentIndex alone does not emit it. Choosing a single
    // period this way clears the range, and choosing a start period clears the single period.
    Q_EMIT q->cmbZq->activated(q->cmbZq->currentIndex());
    EXPECT_FALSE(q->ckzq->isChecked());
    EXPECT_TRUE(q->cmbzq1->currentText().isEmpty());
    Q_EMIT q->cmbzq1->activated(0);
    EXPECT_TRUE(q->cmbZq->currentText().isEmpty());

    // A condition missing is refused naming the box to fill, which takes the keys.
    QApplication::setActiveWindow(q);
    // Moves the keys to ckyear first, so a focus on box afterwards comes from the refusal.
    const auto refused = [&](const char *message, QWidget *box) {
        q->ckyear->setFocus();
        {
            const MessagesTakeFocus boxes;
            dialogs.expectMessage(QString::fromUtf8(message));
            q->ActQueryDataExecute();
            flushEvents();
        }
        EXPECT_EQ(QApplication::focusWidget(), box) << message;
    };
    // At this point the single period is cleared, the range is unchecked and the year is
    // unchecked, so no condition holds.
    refused("以下三个查询条件必须有一个满足", q->cmbZq);
    q->ckzq->setChecked(true);
    q->cmbzq1->setCurrentIndex(-1);
    refused("起始帐期不能为空.", q->cmbzq1);
    q->cmbzq1->setCurrentIndex(q->cmbzq1->findText(QStringLiteral("209802")));
    q->cmbzq2->setCurrentIndex(-1);
    refused("结束帐期不能为空.", q->cmbzq2);
    q->cmbzq2->setCurrentIndex(q->cmbzq2->findText(QStringLiteral("209805")));
    q->ActQueryDataExecute();
    // 209802 to 209805 takes four rows ordered by employee. The rows of 209801 and 209813 are
    // outside the range.
    EXPECT_EQ(rowsOf(q->AdsQueryData, {"empid", "wageym"}), (QStringList{"0001|209805", "0003|209802", "R01|209805", "R02|209805"}));

    // each row is drawn in the colour of the person's status
    QAbstractItemModel *m = q->DbgResult->model();
    // The rows are ordered by employee, so R01 is the last row but one and R02 the last. Checking
    // columns 0 and 2 shows the colour is not kept to one cell.
    const int last = q->AdsQueryData->recordCount() - 1;
    EXPECT_EQ(m->index(last - 1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue)) << "R01 在职";
    EXPECT_EQ(m->index(last, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray)) << "R02 离职";
}

// The query's 部门 box: a department picked shows its name beside the code; the code erased
// with the keys takes the name along, so no condition shows a department it no longer has.
TEST_F(WageReportTest, QueryDepartmentErasedTakesItsNameAlong)
{
    auto *q = open<TFmWageQuery>(QStringLiteral("TFmWageQuery"));
    ASSERT_NE(q, nullptr);
    QApplication::setActiveWindow(q);
    // Writes both boxes directly, the way the department picker leaves them.
    q->edDeptid->setText(QStringLiteral("001")); // as the department picker leaves them
    q->edDeptName->setText(QStringLiteral("办公室"));
    q->edDeptid->setFocus();
    // End then three Backspaces erase "001". Tab then leaves the box, and the name is cleared too.
    QTest::keyClick(q->edDeptid, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(q->edDeptid, Qt::Key_Backspace);
    QTest::keyClick(q->edDeptid, Qt::Key_Tab);
    paintChecked(q);
    EXPECT_EQ(q->edDeptid->text() + QLatin1Char('|') + q->edDeptName->text(), QStringLiteral("|"));
}

TEST_F(WageReportTest, QueryByYearItemsAndAccounts)
{
    auto *q = open<TFmWageQuery>(QStringLiteral("TFmWageQuery"));
    ASSERT_NE(q, nullptr);
    q->ckyear->setChecked(true);
    q->edYm->setValue(2098);
    // The first click switches to all months, disabling the month box. 2098 has six rows: 209801,
    // 209802, three of 209805 and 209813.
    q->bCkYear->click();
    EXPECT_FALSE(q->cmbMonth->isEnabled());
    q->ActQueryDataExecute();
    EXPECT_EQ(q->AdsQueryData->recordCount(), 6) << "every period of 2098, the thirteenth included";

    // The month box lists only months of the year that have pay rows.
    q->bCkYear->click();
    EXPECT_TRUE(q->cmbMonth->isEnabled());
    QStringList months;
    for (int i = 0; i < q->cmbMonth->count(); ++i)
        months << q->cmbMonth->itemText(i);
    EXPECT_EQ(months, (QStringList{"01", "02", "05", "13"}));
    q->cmbMonth->setCurrentText(QStringLiteral("13"));
    q->ActQueryDataExecute();
    EXPECT_EQ(rowsOf(q->AdsQueryData, {"empid", "A05"}), QStringList{"0001|50"});

    q->bCkYear->click(); // all months again
    // The range 0 to 0 on A05 keeps only the one row paid 0.
    q->edGz[0]->setCurrentIndex(q->edGz[0]->findText(QStringLiteral("A05|实发工资")));
    q->gzFrom[0]->setValue(0);
    q->gzTo[0]->setValue(0);
    q->ActQueryDataExecute();
    EXPECT_EQ(rowsOf(q->AdsQueryData, {"empid", "wageym"}), QStringList{"0001|209805"});
    q->edGz[0]->setCurrentIndex(0);

    // With the single period cleared, the year 2098 is still the condition. ckzh2 leaves out R01,
    // whose account holds only blanks, and ckzh lists him alone.
    q->ckzh2->setChecked(true);
    q->cmbZq->setCurrentIndex(-1);
    q->ActQueryDataExecute();
    EXPECT_FALSE(column(q->AdsQueryData, QStringLiteral("empid")).contains(QStringLiteral("R01"))) << "blanks are no account";
    q->ckzh2->setChecked(false);
    q->ckzh->setChecked(true);
    q->ActQueryDataExecute();
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("empid")), QStringList{"R01"});
    q->ckzh->setChecked(false);

    // 钱 matches both seeded employees. A typed % matches no name, so it ends with the window's
    // no-records message.
    q->edEmpName->setText(QStringLiteral("钱"));
    q->ActQueryDataExecute();
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("empid")), (QStringList{"R01", "R02"}));
    q->edEmpName->setText(QStringLiteral("%"));
    dialogs.expectMessage(QStringLiteral("没有找到符合条件的记录."));
    q->ActQueryDataExecute();
}

// The demo books: a closed year of pay months fills every column of the annual table, and
// every demo pay row is what the payroll engine computes from the item formulas.
TEST_F(WageReportTest, DemoYearFillsTheAnnualTableAndItsRowsFollowTheFormulas)
{
    auto *w = open<TFmWageRepbyD>(QStringLiteral("TFmWageRepbyD"));
    ASSERT_NE(w, nullptr);
    w->cmbItem->setCurrentIndex(w->cmbItem->findText(QStringLiteral("A05|实发工资")));
    w->edYear->setValue(2023);
    // Each of the two departments must have all thirteen months filled in 2023, with mAmt equal to
    // their sum within half a cent.
    check(w->tvDepartInfo, {QStringLiteral("001"), QStringLiteral("003001")});
    w->OpenDataSet();
    ASSERT_EQ(w->AdsWage->recordCount(), 2);
    for (w->AdsWage->first(); !w->AdsWage->eof(); w->AdsWage->next()) {
        double sum = 0;
        for (int m = 1; m <= 13; ++m) {
            const plat::Field &f = w->AdsWage->fieldByName(QStringLiteral("m%1").arg(m));
            EXPECT_FALSE(f.isNull()) << w->AdsWage->fieldByName(QStringLiteral("Deptid")).asString().toStdString() << " month " << m;
            sum += f.asFloat();
        }
        EXPECT_NEAR(w->AdsWage->fieldByName(QStringLiteral("mAmt")).asFloat(), sum, 0.005);
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct WageYm) from wage where WageYm like '2023%' and bDone=1")), QStringLiteral("13"));

    // Every demo pay row as the payroll engine computes it from the items' formulas and the
    // brackets: the seeded gross pay, tax and net pay are what a full run gives.
    plat::ClientDataSet cols;
    // The item column names are read first, and they decide which columns each month's sheet
    // holds.
    ASSERT_TRUE(calls->getData(wage::itemColumnsSql(), cols));
    QStringList names;
    for (cols.first(); !cols.eof(); cols.next())
        names << cols.field(0).asString();
    wage::PayrollServer server;
    // The engine's own lookups go through the same server connection as the test.
    server.fetch = [this](const QString &sql, plat::ClientDataSet &into) { return calls->getData(sql, into); };
    int checked = 0;
    for (const QString &month : rows(QStringLiteral("select distinct WageYm from wage where WageYm between '202301' and '202403'"))) {
        SCOPED_TRACE(month.toStdString());
        wage::SheetFilter f;
        f.month = month;
        plat::ClientDataSet sheet;
        ASSERT_TRUE(calls->getData(wage::sheetSql(wage::itemList(names), f), sheet));
        // The seeded gross pay, tax and net pay are kept before calculate overwrites them in the
        // sheet.
        const QStringList seeded = rowsOf(&sheet, {"A03", "A04", "A05"});
        TExprParser parser;
        parser.SetCurrentPeriod(month);
        wage::PayrollEngine engine(server, &parser, month);
        QStringList errors;
        engine.setErrorSink([&](const QString &m) { errors << m; });
        engine.calculate(sheet, true);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
        const QStringList computed = rowsOf(&sheet, {"A03", "A04", "A05"});
        // Writes each value with two decimals, so 12.5 and 12.50 compare equal and an empty value
        // reads as 0.00.
        auto number = [](const QString &row) {
            QStringList out;
            for (const QString &v : row.split(u'|'))
                out << QString::number(v.toDouble(), 'f', 2);
            return out.join(u'|');
        };
        ASSERT_EQ(computed.size(), seeded.size());
        for (int i = 0; i < computed.size(); ++i)
            EXPECT_EQ(number(computed[i]), number(seeded[i])) << "row " << i;
        checked += int(computed.size());
    }
    // Requires more than 65 rows in all across the months from 202301 to 202403.
    EXPECT_GT(checked, 13 * 5);
}

} // namespace
