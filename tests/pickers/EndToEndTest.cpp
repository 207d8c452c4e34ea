// The dialogs reached the way every business window reaches them: the real main
// window logged on to the stand-in server, its common functions (Common.bpl) creating
// the window by its registry row from Ormalt.bpl, which the main window's package
// manager loads by file name; the results come back through the out-arguments.
#include "MainWindowFixture.h"
#include "TestReading.h"

#include "CodeTree.h"
#include "FormulaEditor.h"
#include "GoodsLedger.h"
#include "GoodsPicker.h"
#include "IniFile.h"
#include "MainForm.h"
#include "MainWindowTesting.h"
#include "RecordPickers.h"
#include "Report.h"
#include "ScriptedDialogs.h"
#include "SmallDialogs.h"
#include "TreePickers.h"
#include "platform/core/Environment.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

using ormalt::CodeTreeBuilder;

// Tests that reach the pickers through the real main window's common functions and read the
// results from the out-arguments and the program folder.
class EndToEndTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // Every picker call below runs with bCkAcc set on the logon info.
        main->GetLogonInfo()->bCkAcc = true;
        // The program folder must be the temporary dir, since runInfo, Report.dll, WageRep.ini and
        // the picture folder are all placed or read there.
        ASSERT_EQ(cf->GetAppPath(), dir.path() + QLatin1Char('/'));
    }
    // Reads a key that a picker wrote under its own section in the program folder; the pickers
    // store their last choice there.
    QString runInfo(const QString &section, const QString &key) { return testsupport::runInfo(cf->GetAppPath(), section, key); }
};

TEST_F(EndToEndTest, TreePickersThroughTheCommonFunctions)
{
    // The handler stands in for the user: it finds 003001 by code, makes it both current and
    // selected, and confirms.
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        QTreeWidgetItem *it = CodeTreeBuilder::findItem(tree, QStringLiteral("003001"));
        EXPECT_NE(it, nullptr);
        if (it) {
            tree->setCurrentItem(it);
            it->setSelected(true);
        }
        return int(plat::mrOk);
    });
    QString id, name;
    EXPECT_TRUE(cf->SelectDepartInfo(id, name));
    EXPECT_EQ(id + QLatin1Char('|') + name, QStringLiteral("003001|班组"));
    EXPECT_EQ(runInfo(QStringLiteral("TFmSelectDepartInfo"), QStringLiteral("deptid")), QStringLiteral("003001"));
    // Pending events are run first so that a window freeing itself through the event loop is
    // already gone when the windows are counted.
    flushEvents();
    EXPECT_EQ(alive("TFmSelectDepartInfo"), 0);  // the window freed itself
    // the class came from the module file, loaded by the main window's package manager
    QStringList loaded;
    for (const auto &p : main->packageMgr().packages())
        loaded << QFileInfo(p.Path).fileName();
    EXPECT_TRUE(loaded.contains(QStringLiteral("Ormalt.bpl"))) << loaded.join(' ').toStdString();

    // warehouses only, cancelled: nothing changes
    QString caption;
    // The caption is captured before cancelling, to check that the warehouse flag changes the
    // title.
    dialogs.expectDialog(QStringLiteral("TFmSelectDepartInfo"), [&](QWidget *w) {
        caption = w->windowTitle();
        return int(plat::mrCancel);
    });
    // A cancelled picker returns false, and id keeps the 003001 from the earlier pick.
    EXPECT_FALSE(cf->SelectDepartInfo(id, name, true));
    EXPECT_EQ(caption, QStringLiteral("选择仓库..."));
    EXPECT_EQ(id, QStringLiteral("003001"));

    dialogs.expectDialog(QStringLiteral("TFmSelectMainkindsInfo"), [](QWidget *w) {
        auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
        tree->setCurrentItem(CodeTreeBuilder::findItem(tree, QStringLiteral("002001")));
        tree->currentItem()->setSelected(true);
        return int(plat::mrOk);
    });
    EXPECT_TRUE(cf->SelectMainKinds(id, name));
    EXPECT_EQ(id + QLatin1Char('|') + name, QStringLiteral("002001|油品"));
    EXPECT_EQ(runInfo(QStringLiteral("TFmSelectMainkindsInfo"), QStringLiteral("Kindid")), QStringLiteral("002001"));
}

TEST_F(EndToEndTest, GoodsAndRecordPickersThroughTheCommonFunctions)
{
    // Choosing G2 should return its fixture row: price 20 and price1 21 add up to 41, and since
    // its bPasuePur was never set, pause comes back false.
    dialogs.expectDialog(QStringLiteral("TFmSelectGoodsinfo"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectGoodsinfo *>(w);
        // captions of table Goods from the server's field properties
        EXPECT_NE(f->AdsMain->fieldByName("CName").displayLabel(), QStringLiteral("CName"));
        f->AdsMain->locate("Goodsid", plat::Variant(QStringLiteral("G2")), {});
        return int(plat::mrOk);
    });
    QString id, name, unit, specs, addr;
    double price = 0, price1 = 0;
    bool pause = true, b2 = false;
    EXPECT_TRUE(cf->SelectGoodsinfo(id, name, unit, specs, addr, price, price1, pause, b2, QString()));
    EXPECT_EQ(QStringList({id, name, unit, specs}), QStringList({"G2", "扳手500", "把", "S2"}));
    EXPECT_EQ(price + price1, 41.0);
    EXPECT_FALSE(pause);
    EXPECT_EQ(runInfo(QStringLiteral("TFmSelectGoodsinfo"), QStringLiteral("Goodsid")), QStringLiteral("G2"));

    // purchase order: the lines outlive the picker
    ProvBillPick pick;
    dialogs.expectDialog(QStringLiteral("TFmSelectProvBill"), [](QWidget *) { return int(plat::mrOk); });
    EXPECT_TRUE(pick.run(cf));
    flushEvents();
    EXPECT_EQ(alive("TFmSelectProvBill"), 0);
    EXPECT_EQ(QStringList({pick.bill, pick.dept, pick.provName}), QStringList({"CG1", "003", "供应甲"}));
    EXPECT_TRUE(pick.all);
    EXPECT_EQ(pick.items, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(pick.qty, 6.0);
    EXPECT_EQ(pick.detail.recordCount(), 3);

    // income/expense with all kinds: the chosen row's kind comes back
    dialogs.expectDialog(QStringLiteral("TFmSelectiande"), [](QWidget *w) {
        static_cast<TFmSelectiande *>(w)->AdsMain->setRecNo(2);
        return int(plat::mrOk);
    });
    QString no, typeName;
    int type = 2;
    EXPECT_TRUE(cf->SelectIande(no, typeName, type));
    EXPECT_EQ(no + QLatin1Char('|') + typeName, QStringLiteral("02|油费"));
    EXPECT_EQ(type, 1);

    // an employee picker cancelled, and an empty customer list confirmed: nothing comes back
    dialogs.expectDialog(QStringLiteral("TFmSelectEmp"), [](QWidget *) { return int(plat::mrCancel); });
    QString empId = QStringLiteral("keep"), empNo, empName;
    EXPECT_FALSE(cf->selectEmp(empId, empNo, empName));
    EXPECT_EQ(empId, QStringLiteral("keep"));
    // The search for an unknown customer empties the list, so confirming still returns false and
    // leaves custNo as it was.
    dialogs.expectDialog(QStringLiteral("TFmSelectCustomer"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectCustomer *>(w);
        f->Conds.value(QStringLiteral("客户名称"))->setText(QStringLiteral("无此客户"));
        f->ActSearch->trigger();
        return int(plat::mrOk);
    });
    QString custNo = QStringLiteral("keep"), custName;
    EXPECT_FALSE(cf->SelectCustomer(custNo, custName));
    EXPECT_EQ(custNo, QStringLiteral("keep"));
}

// The ledger window is printed through the report library copied into the program folder, using a
// page layout stored in WageRep.ini under the report's name.
TEST_F(EndToEndTest, LedgerPrintsThroughTheReportLibrary)
{
    // the report library in the program folder, and a page layout that prints the variables
    ASSERT_TRUE(QFile::copy(QStringLiteral(PR_REPORT_LIB), dir.filePath(QStringLiteral("Report.dll"))));
    {
        plat::IniFile ini(dir.filePath(QStringLiteral("WageRep.ini")));
        plat::PageLayout layout;
        layout.headerLeft = QStringLiteral("仓库:[depot]");
        layout.headerRight = QStringLiteral("日期:[Date]");
        layout.footerLeft = QStringLiteral("[Desc]");
        plat::writePageLayout(ini, QStringLiteral("物品进销存明细"), layout);
    }
    const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
    dialogs.expectDialog(QStringLiteral("TFmQryGoodsinoutEx"), [](QWidget *w) {
        auto *f = static_cast<TFmQryGoodsinoutEx *>(w);
        // G1 has 4 movements; restricting them to 001002 leaves kinds 4 and 29.
        EXPECT_EQ(f->AdsQueryData->recordCount(), 4);
        f->EdDept->setText(QStringLiteral("001002"));
        f->ActQueryData->trigger();
        EXPECT_EQ(f->AdsQueryData->recordCount(), 2);
        f->ActPrintFromFile->trigger();
        return int(plat::mrCancel);
    });
    // The report preview is saved as a PDF, so its text can then be checked.
    dialogs.expectPreviewSavedAsPdf(pdf, [](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("ReportPreview"));
    });
    cf->QryGoodsinout(QStringLiteral("G1"), QString());
    ASSERT_TRUE(QFile::exists(pdf));

    const QString out = testsupport::pdfText(pdf);
    EXPECT_TRUE(out.contains(QStringLiteral("仓库:001002"))) << out.toStdString();
    // No date range was used, so the [Date] variable prints as "--".
    EXPECT_TRUE(out.contains(QStringLiteral("日期:--"))) << out.toStdString();
    // The inbound line of the printed balance covers only the kind-4 movement: 10 units for 100,
    // one row.
    EXPECT_TRUE(out.contains(QStringLiteral("入库数:10.00,金额:100.00,[笔数:1]"))) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("扳手50%")), 2) << out.toStdString();  // one line per movement
}

TEST_F(EndToEndTest, SmallDialogsAndTheFormulaEditorThroughTheCommonFunctions)
{
    dialogs.expectDialog(QStringLiteral("TFmSelectDate"), [](QWidget *w) {
        auto *f = static_cast<TFmSelectDate *>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("请选择离职日期"));
        f->Calendar->setSelectedDate(QDate(2026, 5, 4));
        return int(plat::mrOk);
    });
    // A TDateTime counts days from 1899-12-30, so the chosen date is expected as that day count.
    TDateTime d = 0;
    EXPECT_TRUE(cf->SelectDate(d, QStringLiteral("请选择离职日期"), false));
    EXPECT_EQ(d, double(QDate(1899, 12, 30).daysTo(QDate(2026, 5, 4))));

    // a colour stored by SetColor is what ReadColor gives back
    dialogs.expectDialog(QStringLiteral("TFmSetColor"), [](QWidget *w) {
        static_cast<TFmSetColor *>(w)->Picker->setCurrentColor(QColor(10, 20, 30));
        return int(plat::mrOk);
    });
    TColor c = 0;
    EXPECT_TRUE(cf->SetColor(QStringLiteral("Grid"), QStringLiteral("Odd"), c));
    TColor back = 0;
    EXPECT_TRUE(cf->ReadColor(QStringLiteral("Grid"), QStringLiteral("Odd"), back));
    // The colour packs red + green·256 + blue·65536: 10 + 5120 + 1966080 = 1971210.
    EXPECT_EQ(back, 10 + 20 * 256 + 30 * 65536);

    // a picture with the program folder in front
    QDir(dir.path()).mkpath(QStringLiteral("picture"));
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("picture/p.bmp")), "BMP"));
    // With the second argument true, SelectPicture returns the file from the picture folder with
    // the program folder in front of it.
    dialogs.expectDialog(QStringLiteral("TFmSelectPicture"), [](QWidget *w) {
        auto *list = static_cast<TFmSelectPicture *>(w)->ListFiles;
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
        return int(plat::mrOk);
    });
    QString file;
    EXPECT_TRUE(cf->SelectPicture(file, true));
    EXPECT_EQ(file, dir.path() + QStringLiteral("/picture/p.bmp"));

    dialogs.expectDialog(QStringLiteral("TFmExpress"), [](QWidget *w) {
        auto *f = static_cast<TFmExpress *>(w);
        f->MemoExpr->moveCursor(QTextCursor::End);
        f->insertText(QStringLiteral("*2"));
        return int(plat::mrOk);
    });
    // The leading space of the given expression does not survive; the editor appends "*2" at the
    // end of the text.
    QString expr = QStringLiteral(" 工资.基本工资");
    EXPECT_TRUE(cf->CalcExp(expr, 1));
    EXPECT_EQ(expr, QStringLiteral("工资.基本工资*2"));
    flushEvents();
    EXPECT_EQ(alive("TFmExpress"), 0);
}
