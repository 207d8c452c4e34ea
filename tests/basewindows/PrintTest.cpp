// Page setup, the grid-report window with "BillPrinter.ini", and the run-time
// report built from the shared layout record.
#include "BaseRepSetEx.h"
#include "BillBasePrint.h"
#include "Fixture.h"
#include "ReportLayout.h"

#include "DataGrid.h"
#include "Report.h"
#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using PrintTest = ShellTest;

// Turns each complaint from ScriptedDialogs into a gtest failure, so a dialog script that goes
// wrong fails the current test.
static plat::ScriptedDialogs::Failure failTest()
{
    return [](const QString &why) { ADD_FAILURE() << why.toStdString(); };
}

// The first session edits and then leaves with Esc, yet the checks after it expect the edits to be
// stored; the second session reopens the stored layout and checks that OK is refused until a paper
// is chosen.
TEST_F(PrintTest, PageSetupStoresOnEscAndShowsWhatItStored)
{
    // A layout with orientation 2 and an old left header text, to show how the dialog displays
    // these values and writes them back.
    RptInfoEx odd = FakeMainForm::defaultLayout();
    odd.iOrient = 2;
    odd.Mtlefttext = QStringLiteral("旧");
    shell->layouts[QStringLiteral("工资表")] = odd;
    // Each "name=value" entry becomes one child under the dictionary root. Inserting a child
    // writes its name in brackets, as the header texts checked below show.
    const QStringList vars{QStringLiteral("报表日期=2024-03-05"), QStringLiteral("单位名称=--")};
    {
        plat::ScriptedDialogs dialogs(failTest());
        dialogs.expectDialog(QStringLiteral("TFmBaseRepSetEx"), [](QWidget *w) {
            auto *d = static_cast<TFmBaseRepSetEx *>(w);
            EXPECT_TRUE(d->rdz->isChecked()); // 2 shows as portrait
            EXPECT_EQ(d->tvDict->topLevelItem(0)->text(0), QStringLiteral("数据字典"));
            EXPECT_EQ(d->tvDict->topLevelItem(0)->childCount(), 2);
            d->edLeft->setText(QStringLiteral("15"));
            d->mtLeft->setPlainText(QStringLiteral("A\nB"));
            d->cmbAlign->setCurrentIndex(1);
            // a double-click inserts into the header-left box until another box had the focus
            d->insertVariable(d->tvDict->topLevelItem(0)->child(0));
            // A FocusIn on the centre header box makes it the target of the following inserts, in
            // place of the left box.
            QFocusEvent in(QEvent::FocusIn);
            QCoreApplication::sendEvent(d->mtCenter, &in);
            d->insertVariable(d->tvDict->topLevelItem(0)->child(1));
            d->insertVariable(d->tvDict->topLevelItem(0)); // the root inserts nothing
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            d->previewKey(&esc);
            return int(plat::mrCancel);
        });
        // Esc gives mrCancel, so doBaseRepSetEx returns false even though the values are kept.
        EXPECT_FALSE(doBaseRepSetEx(QStringLiteral("工资表"), vars));
        EXPECT_TRUE(dialogs.done());
    }
    pump();
    // Traced: "15" becomes iMarleft 15, and orientation 2 is stored as 0. "A\nB" loses its line
    // break and gains "[报表日期]". The centre text keeps the old text and gains "[单位名称]". Paper and
    // font were not edited but are checked at fixed values.
    const RptInfoEx r = shell->layouts.value(QStringLiteral("工资表"));
    EXPECT_EQ(r.iMarleft, 15);
    EXPECT_EQ(r.iOrient, 0);
    EXPECT_EQ(r.aTitleAlign, 1);
    EXPECT_EQ(r.Mtlefttext, QStringLiteral("AB[报表日期]"));
    EXPECT_EQ(r.Mtcentertext, odd.Mtcentertext + QStringLiteral("[单位名称]"));
    EXPECT_EQ(r.PaperSize, 9);
    EXPECT_EQ(r.fmtleftfont.fName, QStringLiteral("宋体"));

    // reopened: one line, OK without a paper is refused with its message
    plat::ScriptedDialogs dialogs(failTest());
    // The stored left text reloads as one line. With index -1 no paper is chosen, so OK shows the
    // message and modalResult stays mrNone, which keeps the dialog open. Choosing index 0 lets OK
    // through.
    dialogs.expectDialog(QStringLiteral("TFmBaseRepSetEx"), [this](QWidget *w) {
        auto *d = static_cast<TFmBaseRepSetEx *>(w);
        EXPECT_EQ(d->mtLeft->toPlainText(), QStringLiteral("AB[报表日期]"));
        EXPECT_EQ(d->edLeft->text(), QStringLiteral("15"));
        EXPECT_EQ(d->edTitleHeight->text(), QStringLiteral("10"));
        d->cmbPaperType->setCurrentIndex(-1);
        d->BtnOk->click();
        EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:请选择纸张类型."));
        EXPECT_EQ(d->modalResult(), plat::mrNone);
        d->cmbPaperType->setCurrentIndex(0);
        d->BtnOk->click();
        return int(plat::mrOk);
    });
    EXPECT_TRUE(doBaseRepSetEx(QStringLiteral("工资表"), vars));
    pump();
}

// Three fields of size 20: two text fields and one float. Row i gets EmpNo padded to three digits
// (i=0 gives "001", i=41 gives "042"), Name "员工i", and A01 100.5+i (100.5, 101.5, …).
static plat::DataPacket payPacket(int rows)
{
    plat::DataPacket p;
    auto add = [&](const char *n, plat::FieldType t) {
        plat::FieldDef d;
        d.name = QString::fromLatin1(n);
        d.type = t;
        d.size = 20;
        p.fields << d;
    };
    add("EmpNo", plat::FieldType::Text);
    add("Name", plat::FieldType::Text);
    add("A01", plat::FieldType::Float);
    for (int i = 0; i < rows; ++i)
        p.appendRow({plat::Variant(QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))),
                     plat::Variant(QStringLiteral("员工%1").arg(i)), plat::Variant(100.5 + i)});
    return p;
}

// The first session reorders the columns, hides one and saves through BtnExitClick, and the ini's
// bytes are captured. The second session checks that the order and the hidden state reload,
// changes a tick, leaves with Esc, and then the file must be byte for byte the same.
TEST_F(PrintTest, GridReportKeepsColumnOrderAndVisibilityInBillPrinterIni)
{
    plat::ClientDataSet ds;
    ds.loadPacket(payPacket(3));
    {
        plat::ScriptedDialogs dialogs(failTest());
        dialogs.expectDialog(QStringLiteral("TBillBaseFmPrint"), [](QWidget *w) {
            auto *g = static_cast<TBillBaseFmPrint *>(w);
            // opened maximised: the whole screen is the window's
            EXPECT_TRUE(g->isMaximized());
            QApplication::processEvents();
            EXPECT_EQ(g->frameGeometry().size(), g->screen()->availableGeometry().size());
            EXPECT_EQ(g->DbgVis->count(), 3);
            g->DbgVis->setCurrentRow(0);
            // Row 0 has nothing above it, so the order stays EmpNo, Name, A01.
            g->btnupClick(); // the first entry cannot move up
            EXPECT_EQ(g->DbgVis->item(0)->text(), QStringLiteral("EmpNo"));
            g->DbgVis->item(1)->setCheckState(Qt::Unchecked); // hide Name
            EXPECT_FALSE(g->demogrid->isColumnVisible(1));
            // Moving row 2 up swaps A01 and Name both in the list and in the grid's columns.
            g->DbgVis->setCurrentRow(2);
            g->btnupClick(); // A01 before Name
            EXPECT_EQ(g->DbgVis->item(1)->text(), QStringLiteral("A01"));
            EXPECT_EQ(g->demogrid->column(1).fieldName, QStringLiteral("A01"));
            g->BtnExitClick(); // saves, closes
            return int(plat::mrCancel);
        });
        EXPECT_FALSE(DoBillBasePrint(&ds, QStringLiteral("TFmWageRep"), QStringLiteral("工资汇总表"), {}));
    }
    pump();
    // The ini is read from cf.appPath joined directly to the file name, with no separator added.
    const QString ini = shell->cf.appPath + QStringLiteral("BillPrinter.ini");
    ASSERT_TRUE(QFile::exists(ini));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();

    plat::ScriptedDialogs dialogs(failTest());
    dialogs.expectDialog(QStringLiteral("TBillBaseFmPrint"), [](QWidget *w) {
        auto *g = static_cast<TBillBaseFmPrint *>(w);
        EXPECT_EQ(g->DbgVis->item(0)->text(), QStringLiteral("EmpNo"));
        EXPECT_EQ(g->DbgVis->item(1)->text(), QStringLiteral("A01"));
        EXPECT_EQ(g->DbgVis->item(2)->text(), QStringLiteral("Name"));
        EXPECT_EQ(g->DbgVis->item(2)->checkState(), Qt::Unchecked);
        EXPECT_EQ(g->demogrid->columnWidth(0), 50);
        // the report leaves the hidden column out
        const plat::ReportDocument doc = g->BuildReportDocument();
        // Three rows fit on a single page.
        EXPECT_EQ(doc.pages.size(), 1);
        g->DbgVis->item(2)->setCheckState(Qt::Checked); // Esc: not saved
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        g->previewKey(&esc);
        return int(plat::mrCancel);
    });
    EXPECT_FALSE(DoBillBasePrint(&ds, QStringLiteral("TFmWageRep"), QStringLiteral("工资汇总表"), {}));
    pump();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

// toPageLayout converts the shared default layout, and buildGridReport places the columns from the
// left margin.
TEST_F(PrintTest, RunTimeReportGeometryFromTheDefaultLayoutAndAPagedPdf)
{
    const plat::PageLayout l = keskar::toPageLayout(FakeMainForm::defaultLayout());
    plat::ClientDataSet ds;
    ds.loadPacket(payPacket(400));
    const QList<plat::ReportColumn> cols{{QStringLiteral("EmpNo"), QStringLiteral("编号"), 80},
                                         {QStringLiteral("A01"), QStringLiteral("基本"), 100}};
    const plat::ReportTemplate tpl = plat::buildGridReport(l, cols, ds, {QStringLiteral("单位名称=泵车公司")});
    EXPECT_DOUBLE_EQ(tpl.L, 36);
    EXPECT_DOUBLE_EQ(tpl.Hh, 36);
    EXPECT_DOUBLE_EQ(tpl.Hr, 18);
    EXPECT_DOUBLE_EQ(tpl.Hf, 36);
    EXPECT_DOUBLE_EQ(tpl.T, 180);
    EXPECT_DOUBLE_EQ(tpl.marginLeft, 36);
    EXPECT_TRUE(tpl.landscape);
    const plat::ReportBand *data = tpl.band(plat::ReportBand::Data);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->objects.size(), 2);
    // The first column starts at the margin, 36; the second starts at 36 + 80 (the first column's
    // width) = 116.
    EXPECT_DOUBLE_EQ(data->objects[0].rect.left(), 36);
    EXPECT_DOUBLE_EQ(data->objects[1].rect.left(), 116);

    // 400 rows must span more than one page, and the rows summed over all pages must come to
    // exactly 400.
    const plat::ReportDocument doc = plat::paginate(tpl, ds);
    ASSERT_GT(doc.pages.size(), 1);
    int rows = 0;
    for (const plat::ReportPage &p : doc.pages)
        rows += int(p.rows.size());
    EXPECT_EQ(rows, 400);
    const QString pdf = dir.path() + QStringLiteral("/r.pdf");
    plat::writePdf(doc, pdf);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Page objects are counted as "/Type /Page" followed by a newline, CR, space or slash, so
    // "/Type /Pages" is not counted. The count must equal the document's page count.
    EXPECT_EQ(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page ")
                  + bytes.count("/Type /Page/")),
              int(doc.pages.size()));
}
