// The truck file, its insurance and inspection entries, the upkeep registers and the fitted
// parts against the stand-in server: trucks that records name stay, a new number moves the
// records that name the truck (pumping bills keep theirs), an entry and the truck's copy of it
// are saved together or not at all, also for a truck just created, upkeep dates are whole
// days, and one wear rule on the server's clock holds in every window that shows it.
#include "ModuleWindowTest.h"
#include "GridReading.h"
#include "PaintCheck.h"

#include "fleet/Car.h"
#include "fleet/CarEd.h"
#include "fleet/CarQ.h"
#include "fleet/BxAdd.h"
#include "fleet/NsAdd.h"
#include "fleet/CarRules.h"
#include "fleet/Pjaz.h"
#include "fleet/PjazEd.h"
#include "fleet/PjazQ.h"
#include "fleet/Upkeep.h"
#include "fleet/WearStatus.h"
#include "staff/Reminder.h"

#include "DataGrid.h"
#include "DbEditors.h"
#include "ErrorHandlerScope.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Fixture for the fleet windows. Each test starts from the same three trucks: T1 carries operators
// and a compulsory insurance copy and is named by a pumping bill, T2 is named only by a fitted
// part, and T3 is named by nothing.
class FleetTest : public ModuleWindowTest
{
protected:
    // Rows left by an earlier run are removed before the fresh ones are inserted, so a second run
    // does not meet duplicate T1 to T3 numbers.
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // The pattern 'T%' matches every truck the tests make, including T7, T8 and the renumbered
        // ones. Rows such as TW1 or TQ1 also go, because they are filed under T trucks.
        execAll({
            QStringLiteral("delete from car where carno like 'T%'"),
            QStringLiteral("delete from bxlst where carno like 'T%'"),
            QStringLiteral("delete from abill where carno like 'T%'"),
            QStringLiteral("delete from tbPjaz where carno like 'T%'"),
            QStringLiteral("delete from carRepair where carno like 'T%'"),
            QStringLiteral("delete from carcheck where carno like 'T%'"),
            QStringLiteral("delete from carmt where carno like 'T%'"),
            QStringLiteral("delete from carpec where carno like 'T%'"),
            QStringLiteral("delete from StockOut where carno like 'T%'"),
            QStringLiteral("insert into car(carno,pumps,op1,op2,bjx,jxAmt,insAgent1) values('T1','37米','E01','E02',1,900,'平安')"),
            QStringLiteral("insert into car(carno,pumps) values('T2','46米')"),
            QStringLiteral("insert into car(carno,pumps) values('T3','52米')"),
            QStringLiteral("insert into abill(abno,carno,Fdate) values('TAB1','T1','2024-03-02')"),
            QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,Fdate) values('TPJ1','T2','000001','2024-03-02')"),
        });
    }
    // Pastes the number between quotes and returns the server's id. When no truck has that number
    // the empty result converts to 0.
    int carId(const QString &no) { return scalar(QStringLiteral("select carid from car where carno='%1'").arg(no)).toInt(); }

    // How a code reaches a box: typed and left with Tab, or chosen with the box's picker.
    enum class Road { TypedKnown, TypedUnknown, Picked };
    // Label used in SCOPED_TRACE messages. Any value other than the two typed roads reads as
    // "picked".
    static const char *nameOf(Road r)
    {
        return r == Road::TypedKnown ? "typed known" : r == Road::TypedUnknown ? "typed unknown" : "picked";
    }
    // Puts `code` into a code box by that road; the picker (of class `picker`, its row found by
    // `pickField`) answers a click on the box's button.
    void enterCode(QLineEdit *box, Road road, const QString &code, const char *picker, const char *pickField)
    {
        // The box's window is made active first, so the typed keys and the Tab that leaves the box
        // reach it as they would for a user.
        QApplication::setActiveWindow(box->window());
        // The pick answer is queued before the click because the click opens the picker and runs
        // it to its end.
        if (road == Road::Picked) {
            expectPick(picker, pickField, code);
            // The picker button is taken to be the QToolButton inside the line edit.
            auto *button = box->findChild<QToolButton *>();
            ASSERT_NE(button, nullptr) << "the box has its picker button";
            QTest::mouseClick(button, Qt::LeftButton);
            // The queued pick must have been consumed. Otherwise the click never opened the
            // picker.
            EXPECT_TRUE(dialogs.done()) << picker << " did not open";
            return;
        }
        // Typed roads end with Tab so that the box's check on leaving runs, as it does when a
        // clerk moves on.
        typeText(box, code);
        QTest::keyClick(box, Qt::Key_Tab);
    }
};

// Walks one truck list through both refusals, a renumber that carries its records, and an allowed
// delete.
TEST_F(FleetTest, TrucksThatRecordsNameStayAndOnlyBillsKeepTheirNumber)
{
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    // Delete and Edit act on the list's current row, so the truck is located first.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    // Queued before the delete. The message names the bill table that holds T1.
    dialogs.expectMessage(QStringLiteral("当前车辆已引用,泵送表ABill,不能删除!"));
    w->ActDelete->execute();
    // The refused delete leaves the truck row in place.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from car where carno='T1'")), QStringLiteral("1"));

    // Queues an editor answer. It types the number, expects the refusal and checks that
    // modalResult is still 0, which means the editor stayed open. It then cancels so that ActEdit
    // returns.
    auto expectNumber = [this](const QString &no, const QString &refusal) {
        dialogs.expectDialog(QStringLiteral("TFmCarEd"), [=, this](QWidget *dlg) {
            auto *ed = qobject_cast<TFmCarEd *>(dlg);
            typeText(ed->EdCarNo, no);
            dialogs.expectMessage(refusal);
            ed->ActOk->execute();
            EXPECT_EQ(ed->modalResult(), 0) << refusal.toStdString();
            ed->ActCancel->execute();
            return ed->modalResult();
        });
    };
    // T1 is still current from the locate above, and its bill blocks any change of number.
    expectNumber(QStringLiteral("T9"), QStringLiteral("该车已引用,车号不能修改!")); // named by a bill
    w->ActEdit->execute();
    // T3 is named by nothing, so giving it T1's number meets the duplicate refusal and not the
    // reference one.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T3"))));
    expectNumber(QStringLiteral("T1"), QStringLiteral("车号重复."));
    w->ActEdit->execute();
    // Neither refused edit changed a number.
    EXPECT_EQ(rows(QStringLiteral("select carno from car where carno like 'T%' order by carno")),
              (QStringList{"T1", "T2", "T3"}));

    // every other record that names the truck moves with its new number, in the same save
    const int t3 = carId(QStringLiteral("T3"));
    // T3 gets one row in each table that follows the number, plus an insurance row. None of these
    // stops a renumber.
    execAll({
        QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,Fdate) values('TPJ3','T3','000001','2024-03-02')"),
        QStringLiteral("insert into StockOut(BillNo,carno) values('TSO1','T3')"),
        QStringLiteral("insert into carRepair(carno,Fdate) values('T3','2024-03-02')"),
        QStringLiteral("insert into carpec(carno,Fdate) values('T3','2024-03-02')"),
        QStringLiteral("insert into carcheck(carno,Fdate) values('T3','2024-03-02')"),
        QStringLiteral("insert into carmt(carno,Fdate) values('T3','2024-03-02')"),
        QStringLiteral("insert into bxlst(iFlag,carid,carno,Amt) values(0,%1,'T3',800)").arg(t3),
    });
    // No message is queued, so this save must go through without any question.
    dialogs.expectDialog(QStringLiteral("TFmCarEd"), [this](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarEd *>(dlg);
        typeText(ed->EdCarNo, QStringLiteral("T8"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    // The edit has to report that it was carried through.
    ASSERT_TRUE(w->ActEdit->execute());
    // The id stays the same, so the renumber updated the same truck row and did not make a new
    // one.
    EXPECT_EQ(carId(QStringLiteral("T8")), t3);
    // Each follower table had exactly one T3 row. Finding exactly one T8 row and no T3 row means
    // the row moved and was not copied.
    for (const QString &t : arnolt::truckNumberFollowers())
        EXPECT_EQ(rows(QStringLiteral("select carno from %1 where carno in ('T3','T8')").arg(t)), QStringList{QStringLiteral("T8")})
            << t.toStdString();

    // a truck that only has fitted parts can go
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T2"))));
    // The delete question is answered yes. T2's only reference, fitted part TPJ1, does not block
    // the delete.
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from car where carno='T2'")), QStringLiteral("0"));
}

// A premium typed that is no number is named and the entry is not saved with the premium the
// field held before: no question, no row; mended, it saves.
TEST_F(FleetTest, AnEntryWithARefusedTypedAmountIsNotSaved)
{
    // Checks that a premium which is not a number stops the save.
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    // The count before is read rather than assumed, so the check below does not depend on what
    // SetUp gave T1.
    const QString before = scalar(QStringLiteral("select count(*) from bxlst where carno='T1'"));
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [&](QWidget *dlg) {
        auto *e = qobject_cast<TFmbxAdd *>(dlg);
        typeText(e->EdInsAgent, QStringLiteral("人保"));
        typeText(e->EdAmt, QStringLiteral("950"));
        // A valid 950 is committed first, so the check below shows the save does not fall back to
        // it.
        EXPECT_TRUE(plat::commitEditors(e));
        // The letter O in place of a zero makes the text no number.
        typeText(e->EdAmt, QStringLiteral("95O"));
        QStringList errors;
        {
            // While the click runs, raised errors are collected here instead of being shown. The
            // scope closes before the checks.
            ErrorHandlerScope shown([&errors](std::exception_ptr x) { errors << plat::exceptionText(x); });
            e->BtnSave->click();
        }
        // Exactly one error is expected. No question is queued, so a save question asked before
        // the refusal would also fail the test.
        EXPECT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
        // The error quotes the refused text itself.
        EXPECT_TRUE(errors.value(0).contains(QStringLiteral("“95O”"))) << errors.value(0).toStdString();
        // No insurance row was added.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from bxlst where carno='T1'")), before);
        EXPECT_TRUE(e->BtnSave->isEnabled()) << "the entry stays to be mended";
        // The bad text is kept in the box so the clerk can correct it.
        EXPECT_EQ(e->EdAmt->text(), QStringLiteral("95O"));
        typeText(e->EdAmt, QStringLiteral("960"));
        // After the correction the save asks its question, which is answered yes, and then reports
        // success.
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("成功!"));
        e->BtnSave->click();
        // Return closes the entry window so that Actbx can finish.
        e->BtnReturn->click();
        return e->modalResult();
    });
    w->Actbx->execute();
    EXPECT_TRUE(dialogs.done());
    // The stored premium is the corrected 960, neither 950 nor anything parsed from "95O".
    EXPECT_EQ(rows(QStringLiteral("select Amt from bxlst where carno='T1' and insAgent='人保'")), QStringList{QStringLiteral("960")});
}

// Checks that insurance and inspection entries are stored and copied into T1's truck row.
TEST_F(FleetTest, InsuranceAndInspectionEntriesReachTheTruckTogether)
{
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    // A zero premium is refused first. A commercial entry is then saved and the window is left
    // with Escape.
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmbxAdd *>(dlg);
        typeText(e->EdInsAgent, QStringLiteral("人保"));
        // Button 1 sets kind 1, which later lands in iFlag and in the truck's commercial columns.
        e->RgKind->button(1)->click(); // 商险
        typeText(e->EdAmt, QStringLiteral("0"));
        // The zero-premium refusal comes before the save question, so the first click stores
        // nothing.
        dialogs.expectMessage(QStringLiteral("保险费不能小于等于零"));
        e->BtnSave->click();
        typeText(e->EdAmt, QStringLiteral("12000.5"));
        // The date chosen here is the one expected later in both bxlst.Fdate and car.sxFdate.
        e->EdFdate->setDate(QDate(2024, 5, 6));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("成功!"));
        e->BtnSave->click();
        // After a save the window stays open for another entry, with New enabled.
        EXPECT_TRUE(e->BtnNew->isEnabled());
        QTest::keyClick(e, Qt::Key_Escape);
        return e->modalResult();
    });
    // Runs the entry window queued above.
    w->Actbx->execute();
    // Only one row exists, which shows the refused zero entry stored nothing.
    EXPECT_EQ(rows(QStringLiteral("select iFlag,Amt,insAgent,Fdate from bxlst where carno='T1'")),
              QStringList{QStringLiteral("1|12000.5|人保|2024-05-06")});
    // The compulsory columns keep SetUp's 900 and insurer. Only the commercial columns took the
    // new entry.
    EXPECT_EQ(rows(QStringLiteral("select bjx,jxAmt,insAgent1,bsx,sxAmt,insAgent2,sxFdate from car where carno='T1'")),
              QStringList{QStringLiteral("True|900|平安|True|12000.5|人保|2024-05-06")});
    // The list's current row was reread, so it shows the new commercial premium without reopening
    // the window.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("sxAmt")).asFloat(), 12000.5) << "the list shows the truck's copy";

    // An inspection entry: a yearly fee, a tax and an inspection date.
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [this](QWidget *dlg) {
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        typeText(e->EdNfAmt, QStringLiteral("1200"));
        typeText(e->EdCcfAmt, QStringLiteral("360"));
        // Sets the inspection date, which is expected back in bxlst and in the truck row.
        e->EdNckDate->setDate(QDate(2024, 4, 1));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("保存成功."));
        e->BtnSave->click();
        // Return closes the inspection window so that ActNs can finish.
        e->BtnReturn->click();
        return e->modalResult();
    });
    // Runs the inspection window queued above.
    w->ActNs->execute();
    // Inspections are stored as iFlag 2 with a premium of 0.
    EXPECT_EQ(rows(QStringLiteral("select nfAmt,ccfAmt,nCkDate,Amt from bxlst where carno='T1' and iFlag=2")),
              QStringList{QStringLiteral("1200|360|2024-04-01|0")});
    // The same three values are copied into the truck row.
    EXPECT_EQ(rows(QStringLiteral("select nfAmt,ccfAmt,nCkDate from car where carno='T1'")),
              QStringList{QStringLiteral("1200|360|2024-04-01")});

    // leaving without saving reports nothing saved
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [](QWidget *dlg) {
        // Leaves at once without entering anything.
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        e->BtnReturn->click();
        return e->modalResult();
    });
    // doNsAdd returns false because nothing was saved.
    EXPECT_FALSE(doNsAdd(carId(QStringLiteral("T3")), QStringLiteral("T3")));
    // T3 gained no insurance row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from bxlst where carno='T3'")), QStringLiteral("0"));

    // the truck editor's insurance history names the kind, not its stored code
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    // T1 now holds the commercial row and the inspection row. The history grid shows a kind name
    // column and no raw iFlag column.
    dialogs.expectDialog(QStringLiteral("TFmCarEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarEd *>(dlg);
        // columnOfField returns -1 when the field is not shown. The checks below rely on that.
        const int kind = ed->DbgSx->columnOfField(QStringLiteral("KindName"));
        EXPECT_GE(kind, 0);
        EXPECT_EQ(ed->DbgSx->columnOfField(QStringLiteral("iFlag")), -1);
        if (kind >= 0) {
            EXPECT_EQ(ed->DbgSx->model()->headerData(kind, Qt::Horizontal).toString(), QStringLiteral("险种"));
            // The first history row shows the same kind name as the button clicked at the top of
            // this test.
            EXPECT_EQ(ed->DbgSx->model()->index(0, kind).data().toString(), QStringLiteral("商险"));
        }
        ed->ActCancel->execute();
        // mrCancel is returned explicitly so that ActEdit sees a cancel.
        return int(plat::mrCancel);
    });
    // Runs the truck editor queued above.
    w->ActEdit->execute();
}

// Checks a newly created truck, its first papers, and entries that fail without changing anything.
TEST_F(FleetTest, ANewTruckTakesItsPapersAndAFailedEntryChangesNothing)
{
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    // Creates truck T7 through the editor.
    dialogs.expectDialog(QStringLiteral("TFmCarEd"), [](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarEd *>(dlg);
        typeText(ed->EdCarNo, QStringLiteral("T7"));
        // Pumps is set on the data set directly and not through a box.
        ed->dataSet()->setValue(QStringLiteral("pumps"), plat::Variant(QStringLiteral("37米")));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    // The new truck must be saved.
    ASSERT_TRUE(w->ActNew->execute());
    // The list moves to the truck it just created.
    ASSERT_EQ(w->AdsMain->fieldByName(QStringLiteral("carno")).asString(), QStringLiteral("T7"));
    // The stored creation date must read as the bare day, yyyy-MM-dd, with no time part.
    EXPECT_EQ(scalar(QStringLiteral("select createdate from car where carno='T7'")), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))
        << "建档日期 is the day, without a clock time";
    // The list row holds the id the server gave, which the insurance entry below needs.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("carid")).asInteger(), carId(QStringLiteral("T7")))
        << "the list row knows the number the server gave the truck";
    // No unsaved change remains in the list's data set after the save.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);

    auto carColumns = [this] {
        return rows(QStringLiteral("select bjx,jxAmt,insAgent1,nfAmt from car where carno='T7'"));
    };
    // Snapshot of the truck row, compared after the refused entry.
    const QStringList untouched = carColumns();
    dialogs.expectDialog(QStringLiteral("TFmbxAdd"), [&](QWidget *dlg) {
        auto *e = qobject_cast<TFmbxAdd *>(dlg);
        typeText(e->EdInsAgent, QStringLiteral("平安"));
        // An 11-digit premium is too large for the column.
        typeText(e->EdAmt, QStringLiteral("99999999999")); // more than the premium column holds
        // errors is the fixture's list, so it is cleared first and holds only this click's
        // messages.
        errors.clear();
        e->BtnSave->click(); // refused by the box as the save takes it, before anything is asked
        // Exactly one message names the too-large value, and no save question was asked.
        EXPECT_EQ(errors.filter(QStringLiteral("的值99999999999太大,不能保存")).size(), 1) << errors.join(u'\n').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from bxlst where carno='T7'")), QStringLiteral("0"));
        // The truck row is byte for byte as before, so the entry and its copy failed together.
        EXPECT_EQ(carColumns(), untouched);
        EXPECT_TRUE(e->BtnSave->isEnabled()) << "the entry stays to be mended";
        // With 950 the same entry saves.
        typeText(e->EdAmt, QStringLiteral("950"));
        dialogs.expectMessage(QStringLiteral("是否存盘?"), plat::IdYes);
        dialogs.expectMessage(QStringLiteral("成功!"));
        // The save is confirmed and reports success.
        e->BtnSave->click();
        // Return closes the insurance window so that Actbx can finish.
        e->BtnReturn->click();
        return e->modalResult();
    });
    // Runs the insurance window queued above.
    w->Actbx->execute();
    // The row carries T7's server id and kind 0, the compulsory kind.
    EXPECT_EQ(rows(QStringLiteral("select carid,iFlag,Amt,insAgent from bxlst where carno='T7'")),
              QStringList{QString::number(carId(QStringLiteral("T7"))) + QStringLiteral("|0|950|平安")});
    // The compulsory columns of the new truck now hold the entry.
    EXPECT_EQ(rows(QStringLiteral("select bjx,jxAmt,insAgent1 from car where carno='T7'")), QStringList{QStringLiteral("True|950|平安")});

    // an inspection the server refuses leaves the truck as it was; one without a truck is refused here
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [&](QWidget *dlg) {
        // The first inspection window meets the server's too-large refusal.
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        // The server refuses this value, as it refused the premium above.
        typeText(e->EdNfAmt, QStringLiteral("99999999999"));
        errors.clear();
        // Save must fail with only the size error.
        e->BtnSave->click();
        EXPECT_EQ(errors.filter(QStringLiteral("的值99999999999太大,不能保存")).size(), 1) << errors.join(u'\n').toStdString();
        // Leaving asks whether to abandon, because the refused entry is still there. The answer is
        // yes.
        dialogs.expectMessage(QStringLiteral("是否放弃?"), plat::IdYes); // the refused entry is still there
        e->BtnReturn->click();
        return e->modalResult();
    });
    // This is T7's real id, so the only refusal is the server's.
    EXPECT_FALSE(doNsAdd(carId(QStringLiteral("T7")), QStringLiteral("T7")));
    // The second inspection window has no truck id.
    dialogs.expectDialog(QStringLiteral("TFmNsAdd"), [&](QWidget *dlg) {
        auto *e = qobject_cast<TFmNsAdd *>(dlg);
        // A fee that fits; only the empty id can stop this save.
        typeText(e->EdNfAmt, QStringLiteral("100"));
        // With id 0 the window refuses before sending anything.
        dialogs.expectMessage(QStringLiteral("车辆编号为空"));
        // Save must fail with the empty-id message.
        e->BtnSave->click();
        // Leaving again asks whether to abandon the unsaved entry.
        dialogs.expectMessage(QStringLiteral("是否放弃?"), plat::IdYes);
        e->BtnReturn->click();
        return e->modalResult();
    });
    // Passes 0 as the truck id.
    EXPECT_FALSE(doNsAdd(0, QStringLiteral("T7")));
    // Neither attempt stored an inspection row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from bxlst where iFlag=2 and carno='T7'")), QStringLiteral("0"));
    // The truck's fee column keeps 0.
    EXPECT_EQ(scalar(QStringLiteral("select nfAmt from car where carno='T7'")), QStringLiteral("0"));
}

// Checks that the wear rule gives the same status in the parts list, the truck editor and the
// reminder.
TEST_F(FleetTest, OneWearRuleOnTheServersClockInEveryWindow)
{
    // Fitting times counted back from the server's clock (the stand-in server shares this
    // machine's): whole days are 24-hour periods, a day limit counts on the day it is
    // reached, a volume limit only once it is exceeded.
    const QDateTime now = QDateTime::currentDateTime();
    // One fitted part: its number, how long ago it was fitted, its day and volume limits, the
    // volume pumped, its maintained flag and the status expected.
    struct Row
    {
        // Part number, also the map key for the expected statuses.
        const char *tbno;
        // Seconds between fitting and now.
        qint64 secondsAgo;
        // Day limit; 0 means no day limit.
        int dayLimit;
        // Volume limit and volume pumped since fitting.
        double volumeLimit, pumped;
        // Maintained flag, 1 for maintained.
        int stat;
        // Status text expected for the part.
        const char *status;
    };
    // Worked cases: TW1, fitted 30 days and one minute ago with a 30-day limit, is due. TW3 is one
    // hour short of 30 days, so it is not due. TW4 pumped exactly its 500 limit and is not due,
    // while TW5 at 500.5 is. TW6 has both limits at 0 and is never due.
    const qint64 day = 86400;
    // Every part belongs to T1, so the truck editor below lists all of them.
    const Row table[] = {
        {"TW1", 30 * day + 60, 30, 0, 0, 0, "配件需要保养."},
        {"TW2", 29 * day + 60, 30, 0, 0, 0, "-"},
        {"TW3", 30 * day - 3600, 30, 0, 0, 0, "-"}, // the 30th calendar day, not yet 30 whole days
        {"TW4", day, 0, 500, 500, 0, "-"},
        {"TW5", day, 0, 500, 500.5, 0, "配件需要保养."},
        {"TW6", 400 * day, 0, 0, 99999, 0, "-"},
        {"TW7", 3 * day, 10, 0, 0, 1, "已保养处理."},
        {"TW8", 20 * day, 10, 0, 0, 1, "已保养处理."},
    };
    // Every fitted part is removed, not only T ones, so the reminder counts just these eight.
    exec(QStringLiteral("delete from tbPjaz"));
    QMap<QString, QString> expected;
    for (const Row &r : table) {
        // The first arg fills %1 and %2. Each later arg fills the next lowest marker, giving
        // period2=day limit, period3=volume limit, FLS=pumped and iStat=flag.
        exec(QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,Fdate,period2,period3,FLS,iStat) values('%1','T1','000001','%2',%3,%4,%5,%6)")
                 .arg(QLatin1String(r.tbno), now.addSecs(-r.secondsAgo).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 .arg(r.dayLimit)
                 .arg(r.volumeLimit)
                 .arg(r.pumped)
                 .arg(r.stat));
        // Expected status keyed by part number.
        expected.insert(QLatin1String(r.tbno), QString::fromUtf8(r.status));
    }
    // Walks the data set from first to eof, so it moves that set's current row.
    auto statuses = [](plat::ClientDataSet *ds) {
        QMap<QString, QString> out;
        // Each row adds its part number and status text.
        for (ds->first(); !ds->eof(); ds->next())
            out.insert(ds->fieldByName(QStringLiteral("tbno")).asString(), ds->fieldByName(QStringLiteral("statdesc")).asString());
        // Returns the map to compare with the expected one.
        return out;
    };

    // The fitted-parts list.
    auto *parts = open<TFmPjaz>(QStringLiteral("TFmPjaz"));
    // The list must open.
    ASSERT_NE(parts, nullptr);
    // The list shows the expected status for all eight parts.
    EXPECT_EQ(statuses(parts->AdsMain), expected);
    // the status cell is coloured, the rest of the row is not
    ASSERT_TRUE(parts->AdsMain->locate(QStringLiteral("tbno"), plat::Variant(QStringLiteral("TW1"))));
    // After locate, the current row is TW1's row in the grid model.
    const int row = parts->AdsMain->currentRow();
    // The grid's model, read for cell colours.
    plat::DataSetModel *model = parts->DbgPjaz->dataModel();
    // Column of the status cell.
    const int statCol = parts->DbgPjaz->columnOfField(QStringLiteral("statdesc"));
    // Column of the part number cell, expected uncoloured.
    const int noCol = parts->DbgPjaz->columnOfField(QStringLiteral("tbno"));
    // TW1 is due, so its status cell is painted red.
    EXPECT_EQ(model->data(model->index(row, statCol), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The part number cell in the same row is not red.
    EXPECT_NE(model->data(model->index(row, noCol), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // The truck list, for T1's editor.
    auto *trucks = open<TFmCar>(QStringLiteral("TFmCar"));
    // The truck list must open.
    ASSERT_NE(trucks, nullptr);
    // T1 is made current so that Edit opens its editor.
    ASSERT_TRUE(trucks->AdsMain->locate(QStringLiteral("carno"), plat::Variant(QStringLiteral("T1"))));
    // Filled by the editor answer below.
    QMap<QString, QString> inEditor;
    // Reads the editor's fitted-parts set and cancels.
    dialogs.expectDialog(QStringLiteral("TFmCarEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCarEd *>(dlg);
        // The editor's own parts set is read.
        inEditor = statuses(ed->AdsPjaz);
        // Cancel closes without a save.
        ed->ActCancel->execute();
        return ed->modalResult();
    });
    // Runs the truck editor queued above.
    trucks->ActEdit->execute();
    // The editor's parts set shows the same statuses.
    EXPECT_EQ(inEditor, expected);

    // The reminder window.
    auto *reminder = open<TFmReminder>(QStringLiteral("TFmReminder"));
    // The reminder must open.
    ASSERT_NE(reminder, nullptr);
    // Item 4 counts three parts: TW1 and TW5, which are due, and TW7, which is maintained and
    // fitted three days ago. TW8, fitted 20 days ago, is left out.
    EXPECT_EQ(reminder->tvLists->topLevelItem(4)->text(0), QStringLiteral("车辆保养(3笔)"));
    // Loads the list behind item 4.
    reminder->showList(4);
    // TW1, fitted 30 days ago, comes before TW7 (3 days) and TW5 (1 day).
    EXPECT_EQ(column(reminder->list(4), QStringLiteral("tbno")), (QStringList{"TW1", "TW7", "TW5"}))
        << "the due parts and the ones maintained in the last ten days, by fitting time";
    // TW1 is made current to read its day count.
    ASSERT_TRUE(reminder->list(4)->locate(QStringLiteral("tbno"), plat::Variant(QStringLiteral("TW1"))));
    // 30 days and one minute counts as 30 whole days.
    EXPECT_EQ(reminder->list(4)->fieldByName(QStringLiteral("iDays")).asInteger(), 30);
}

// The truck finder and the fitted-parts query: each box's condition finds its rows, a
// typed quote is a character to find, and a date pair takes whole days.
TEST_F(FleetTest, TruckAndFittedPartQueriesFindByEachBox)
{
    // The owner's quote is doubled to store it. The test below types it single.
    execAll({
        QStringLiteral("update car set owner='张''三',carcert='2024-05-06' where carno='T1'"),
        QStringLiteral("update car set carcard='粤Z99T31',EngNo='EN-Q77' where carno='T3'"),
    });
    // The truck list, searched through its finder.
    auto *w = open<TFmCar>(QStringLiteral("TFmCar"));
    ASSERT_NE(w, nullptr);
    // Search case: the box to fill, its value and the trucks expected.
    struct TruckCase
    {
        // Object name of the box and the value typed into it.
        const char *box, *value;
        // Truck numbers expected, in list order.
        QStringList expected;
    };
    // Worked cases: "Z99T3" finds T3 because it lies inside 粤Z99T31, and "N-Q7" finds T3 inside
    // EN-Q77. The last text, shaped like an always-true condition, finds no truck.
    const TruckCase trucks[] = {
        {"EdCarNo", "T2", {"T2"}},
        {"EdOwner", "张'三", {"T1"}},
        {"EdCarCard", "Z99T3", {"T3"}},
        {"EdEngNo", "N-Q7", {"T3"}},
        {"CkCarCert", "2024-05-06", {"T1"}},
        {"EdCarNo", "T' or '1'='1", {}},
    };
    // Each case opens the finder afresh.
    for (const TruckCase &c : trucks) {
        // Fills one box and runs the query.
        dialogs.expectDialog(QStringLiteral("TFmCarQ"), [&](QWidget *dlg) {
            // The truck finder window.
            auto *q = qobject_cast<TFmCarQ *>(dlg);
            // Every box is cleared so that only the case's own box adds a condition.
            for (QLineEdit *e : q->findChildren<QLineEdit *>())
                e->clear();
            // The date tick from an earlier case is cleared too.
            q->CkCarCert->setChecked(false);
            // The date case ticks and sets the date instead of filling a box.
            if (QLatin1String(c.box) == QLatin1String("CkCarCert")) {
                // Ticking the date makes it a condition.
                q->CkCarCert->setChecked(true);
                // The date is parsed from the case's text.
                q->EdCarCert->setDate(QDate::fromString(QLatin1String(c.value), QStringLiteral("yyyy-MM-dd")));
            } else {
                // The box is found by its object name.
                q->findChild<QLineEdit *>(QLatin1String(c.box))->setText(QString::fromUtf8(c.value));
            }
            // Runs the query and closes the finder.
            q->ActQueryEx->execute();
            // The finder's result goes back to ActSearch.
            return q->modalResult();
        });
        // Runs the finder queued above.
        w->ActSearch->execute();
        // The list holds exactly the expected trucks.
        EXPECT_EQ(column(w->AdsMain, QStringLiteral("carno")), c.expected) << c.box << "=" << c.value;
    }

    // Fitting times for the date case: TQ1 is 1 March 08:00, TQ2 is 31 March 18:00 and TQ3 is 1
    // April 00:00.
    execAll({
        QStringLiteral("delete from tbPjaz"),
        QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,CName,zaren,wz,Fdate) values('TQ1','T2','000001','输送管','张三','末端','2024-03-01 08:00')"),
        QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,CName,zaren,wz,Fdate) values('TQ2','T3','000003','眼镜板','李四','前臂','2024-03-31 18:00')"),
        QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,CName,zaren,wz,Fdate) values('TQ3','T3','000001','输送管','张三','末端','2024-04-01 00:00')"),
    });
    // The fitted-part query window, used directly.
    auto *q = open<TFmPjazQ>(QStringLiteral("TFmPjazQ"));
    // The query window must open.
    ASSERT_NE(q, nullptr);
    // Search case: whether dates count, the box to fill, its value and the parts expected.
    struct PartCase
    {
        // Ticks both date boxes when true.
        bool dates;
        // Box to fill; null for the date-only case.
        QLineEdit *box;
        // Text typed into the box.
        const char *value;
        // Part numbers expected.
        QStringList expected;
    };
    // In the first case TQ2, at 18:00 on the 31st, is inside the range, while TQ3, at midnight on
    // 1 April, is outside.
    const PartCase parts[] = {
        {true, nullptr, "", {"TQ1", "TQ2"}}, // 1 to 31 March, the 31st whole
        {false, q->EdCarNo, "T3", {"TQ2", "TQ3"}},
        {false, q->EdFitter, "李四", {"TQ2"}},
        {false, q->EdGoodsid, "000001", {"TQ1", "TQ3"}},
        {false, q->EdCName, "镜", {"TQ2"}},
        {false, q->EdPosition, "前", {"TQ2"}},
        {false, q->EdCarNo, "T3' or '1'='1", {}},
    };
    // Each case starts from empty boxes.
    for (const PartCase &c : parts) {
        // The five boxes are cleared before each case.
        for (QLineEdit *e : {q->EdCarNo, q->EdFitter, q->EdGoodsid, q->EdCName, q->EdPosition})
            e->clear();
        // The dates are set in every case but count only when both ticks are on.
        q->CkFrom->setChecked(c.dates);
        // The end date is ticked or cleared along with the start.
        q->CkTo->setChecked(c.dates);
        // The start date is 1 March.
        q->EdFrom->setDate(QDate(2024, 3, 1));
        // The end date is 31 March.
        q->EdTo->setDate(QDate(2024, 3, 31));
        // The date-only case fills no box.
        if (c.box)
            c.box->setText(QString::fromUtf8(c.value));
        // Runs the query without a dialog round.
        q->QueryData();
        // The result holds exactly the expected parts.
        EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("tbno")), c.expected) << c.value;
    }
}

// Checks that repair dates are stored as whole days and that searches find them by day.
TEST_F(FleetTest, UpkeepRecordsKeepWholeDaysAndAreFoundByThem)
{
    // The repair register.
    auto *w = open<TFmCarRepair>(QStringLiteral("TFmCarRepair"));
    // The register must open.
    ASSERT_NE(w, nullptr);
    // The truck tree opens with an all-trucks node first.
    EXPECT_EQ(w->tvCars->topLevelItem(0)->text(0), QStringLiteral("全部"));
    // T1's id, expected in pcarid.
    const int t1 = carId(QStringLiteral("T1"));
    // Enters one repair for T1 with a fault time that includes a clock time, a repair date one day
    // later, a changed part and a charge of 350.
    auto enter = [&](const QDateTime &fault, const QString &part) {
        // The repair editor's answer.
        dialogs.expectDialog(QStringLiteral("TFmCarRepairEd"), [=](QWidget *dlg) {
            // The editor opened for this register.
            auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
            // Id and number of T1. The empty list sets no operators.
            ed->applyTruck(QString::number(t1), QStringLiteral("T1"), {});
            // The fault time includes a clock time.
            ed->dataSet()->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(fault));
            // The repair date is the next day.
            ed->dataSet()->setValue(QStringLiteral("RDate"), plat::Variant::fromDateTime(fault.addDays(1)));
            // The changed part's field and its name.
            ed->applyGoods(QStringLiteral("ChangeDev"), part);
            // A charge of 350.
            typeText(ed->editors.value(QStringLiteral("charge")), QStringLiteral("350"));
            // Saves the entry.
            ed->ActOk->execute();
            // The save result goes back to ActNew.
            return ed->modalResult();
        });
        // The new entry must be saved.
        ASSERT_TRUE(w->ActNew->execute());
    };
    // Fault on 31 March at 15:40.
    enter(QDateTime(QDate(2024, 3, 31), QTime(15, 40)), QStringLiteral("眼镜板"));
    // Fault on 1 April at 08:05.
    enter(QDateTime(QDate(2024, 4, 1), QTime(8, 5)), QStringLiteral("直管"));
    // 15:40 on 31 March is stored as 2024-03-31, so the clock time is dropped.
    EXPECT_EQ(rows(QStringLiteral("select carno,pcarid,Fdate,RDate,ChangeDev,Charge from carRepair where carno='T1' order by Fdate")),
              (QStringList{QStringLiteral("T1|%1|2024-03-31|2024-04-01|眼镜板|350").arg(t1),
                           QStringLiteral("T1|%1|2024-04-01|2024-04-02|直管|350").arg(t1)}));

    // Runs the register's finder with the given filling and returns the changed parts listed.
    auto search = [&](std::function<void(TFmCarUpkeepQ *)> fill) {
        // The finder's answer.
        dialogs.expectDialog(QStringLiteral("TFmCarRepairQ"), [fill](QWidget *dlg) {
            // The finder opened for this register.
            auto *q = qobject_cast<TFmCarUpkeepQ *>(dlg);
            // Applies the case's filling.
            fill(q);
            // Runs the query and closes the finder.
            q->ActQueryEx->execute();
            // The finder's result goes back to ActSearch.
            return q->modalResult();
        });
        // Runs the finder queued above.
        w->ActSearch->execute();
        // The changed parts now listed.
        return column(w->AdsMain, QStringLiteral("ChangeDev"));
    };
    // Ticks and sets a start date and, when both is true, its end date, which has the same field
    // name followed by 2.
    auto range = [](TFmCarUpkeepQ *q, const QString &field, QDate from, QDate to, bool both = true) {
        // The start tick.
        q->ticks.value(field)->setChecked(true);
        // The start date.
        q->dates.value(field)->setDate(from);
        // The end tick, left off when both is false.
        q->ticks.value(field + QLatin1Char('2'))->setChecked(both);
        // The end date.
        q->dates.value(field + QLatin1Char('2'))->setDate(to);
    };
    // T1 between 1 and 31 March finds only the 31 March repair.
    EXPECT_EQ(search([&](TFmCarUpkeepQ *q) {
                  // Only T1's repairs.
                  q->texts.value(QStringLiteral("carno"))->setText(QStringLiteral("T1"));
                  // Faults from 1 to 31 March.
                  range(q, QStringLiteral("Fdate"), QDate(2024, 3, 1), QDate(2024, 3, 31));
              }),
              QStringList{QStringLiteral("眼镜板")});
    // Only the start tick is on, so both repairs come back.
    EXPECT_EQ(search([&](TFmCarUpkeepQ *q) { range(q, QStringLiteral("Fdate"), QDate(2024, 3, 1), QDate(2024, 3, 31), false); }).size(), 2)
        << "one date alone adds no condition";

    // the safety checks: a work number is found in any of the five operator columns
    auto *checks = open<TFmCarCheck>(QStringLiteral("TFmCarCheck"));
    // The check register must open.
    ASSERT_NE(checks, nullptr);
    // E07 appears only in op3 of T1's row, and E08 only in op2 of T3's row.
    execAll({QStringLiteral("insert into carcheck(carno,Fdate,op1,op3) values('T1','2024-05-02','E01','E07')"),
             QStringLiteral("insert into carcheck(carno,Fdate,op2) values('T3','2024-05-02','E08')")});
    // Searches the checks for work number E07.
    dialogs.expectDialog(QStringLiteral("TFmCarCheckQ"), [](QWidget *dlg) {
        // The check finder window.
        auto *q = qobject_cast<TFmCarUpkeepQ *>(dlg);
        // Work number E07.
        q->texts.value(QStringLiteral("op"))->setText(QStringLiteral("E07"));
        // Only the start date is ticked, which adds no condition as shown above, so the work
        // number alone picks T1.
        q->ticks.value(QStringLiteral("Fdate"))->setChecked(true);
        // The start date.
        q->dates.value(QStringLiteral("Fdate"))->setDate(QDate(2024, 5, 2));
        // Runs the query and closes the finder.
        q->ActQueryEx->execute();
        // The finder's result goes back to ActSearch.
        return q->modalResult();
    });
    // Runs the check finder queued above.
    checks->ActSearch->execute();
    // Only T1's check names E07.
    EXPECT_EQ(column(checks->AdsMain, QStringLiteral("carno")), QStringList{QStringLiteral("T1")});
}

// Each upkeep register's query dialog, shown at its own size: the toolbar stays at the top
// and the conditions follow right under it, whatever room they leave spare.
TEST_F(FleetTest, UpkeepQueriesKeepToolbarAndConditionsAtTheTop)
{
    // The finder's name is the register's name followed by Q.
    for (const char *name : {"TFmCarRepair", "TFmCarPec", "TFmCarCheck", "TFmCarmt"}) {
        // Failures are labelled with the register.
        SCOPED_TRACE(name);
        // Each register opens as an upkeep list.
        auto *w = open<TFmCarUpkeep>(QString::fromLatin1(name));
        // The register must open.
        ASSERT_NE(w, nullptr);
        // The finder opened for this register.
        dialogs.expectDialog(QString::fromLatin1(name) + QLatin1Char('Q'), [](QWidget *dlg) {
            // The finder window.
            auto *q = qobject_cast<TFmCarUpkeepQ *>(dlg);
            // The finder is shown and painted before its geometry is read, so the layout is final.
            q->show();
            // Paints it so the geometry is laid out.
            paintChecked(q);
            // The toolbar's place in the finder.
            const QRect bar = q->TBToolbar1->geometry();
            // The toolbar starts within 12 pixels of the top.
            EXPECT_LE(bar.top(), 12);
            // The carno box is the first condition.
            QLineEdit *first = q->texts.value(QStringLiteral("carno"));
            // Its top must lie within 24 pixels of the toolbar's bottom.
            EXPECT_NEAR(first->mapTo(q, QPoint(0, 0)).y(), bar.bottom(), 24)
                << "the first condition sits right under the toolbar";
            // Closes the finder without a query.
            q->ActExit->execute();
            // The finder's result goes back to ActSearch.
            return q->modalResult();
        });
        // Runs the finder queued above.
        w->ActSearch->execute();
    }
}

// Checks the maintenance and violation editors.
TEST_F(FleetTest, UpkeepEditorsFollowTheirRegister)
{
    // a maintenance entry needs its date
    auto *mt = open<TFmCarmt>(QStringLiteral("TFmCarmt"));
    // The register must open.
    ASSERT_NE(mt, nullptr);
    // A new entry whose date is cleared is refused.
    dialogs.expectDialog(QStringLiteral("TFmcarmtEd"), [this](QWidget *dlg) {
        // The maintenance editor.
        auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
        // A new maintenance entry starts with today at midnight, with no clock time.
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("Fdate")).value().toDateTime(), QDate::currentDate().startOfDay());
        // Truck T3.
        ed->applyTruck(QStringLiteral("1"), QStringLiteral("T3"), {});
        // Clears the date to hit the refusal.
        ed->dataSet()->setValue(QStringLiteral("Fdate"), plat::Variant());
        // The editor refuses an entry with no date.
        dialogs.expectMessage(QStringLiteral("保养日期不能为空!"));
        // Tries to save.
        ed->ActOk->execute();
        // 0 means the refused editor stayed open.
        EXPECT_EQ(ed->modalResult(), 0);
        // Cancel closes it.
        ed->ActCancel->execute();
        // The cancel result goes back to ActNew.
        return ed->modalResult();
    });
    // Runs the editor queued above.
    mt->ActNew->execute();
    // Nothing was stored for T3.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from carmt where carno='T3'")), QStringLiteral("0"));

    // picking a truck for a violation takes all five of its operators, empty ones too
    auto *pec = open<TFmCarPec>(QStringLiteral("TFmCarPec"));
    // The register must open.
    ASSERT_NE(pec, nullptr);
    // A preset op5 is overwritten by the truck's empty one.
    dialogs.expectDialog(QStringLiteral("TFmCarpecEd"), [](QWidget *dlg) {
        // The violation editor.
        auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
        // op5 is preset so the check shows that picking a truck overwrites it.
        ed->dataSet()->setValue(QStringLiteral("op5"), plat::Variant(QStringLiteral("E09")));
        // Five operators are given, the last three empty. op5 becomes empty.
        ed->applyTruck(QStringLiteral("1"), QStringLiteral("T1"), {QStringLiteral("E01"), QStringLiteral("E02"), {}, {}, {}});
        // The violation place.
        typeText(ed->editors.value(QStringLiteral("wzaddr")), QStringLiteral("滨海路"));
        // Saves the entry.
        ed->ActOk->execute();
        // The save result goes back to ActNew.
        return ed->modalResult();
    });
    // The violation must be saved.
    ASSERT_TRUE(pec->ActNew->execute());
    // Stores op1 and op2 from the truck and empties op3 to op5, including the preset E09.
    EXPECT_EQ(rows(QStringLiteral("select wzAddr,op1,op2,op3,op4,op5 from carpec where carno='T1'")),
              QStringList{QStringLiteral("滨海路|E01|E02|||")});
}

// 保养人 holds a work number; the register shows the person's name (with the number where two
// share it), and a new record starts with the user only where the user is one of the staff.
TEST_F(FleetTest, MaintenanceShowsWhoByNameAndStartsWithTheUserAsStaff)
{
    // B002 and B006 share a person's name, while B004's name is held by one person only.
    execAll({QStringLiteral("insert into carmt(carno,Fdate,op1) values('T3','2024-03-03','B004')"),
             QStringLiteral("insert into carmt(carno,Fdate,op1) values('T3','2024-03-02','B002')"),
             QStringLiteral("insert into carmt(carno,Fdate,op1) values('T3','2024-03-01','B006')")});
    // The maintenance register.
    auto *mt = open<TFmCarmt>(QStringLiteral("TFmCarmt"));
    // The register must open.
    ASSERT_NE(mt, nullptr);
    // Only T3's entries are shown.
    mt->AdsMain->setFilter(QStringLiteral("carno='T3'"));
    // Turns the filter on.
    mt->AdsMain->setFiltered(true);
    // Painted first so the grid has its display texts.
    paintChecked(mt);
    // The two shared-name entries show their numbers appended. B004 shows the name alone.
    EXPECT_EQ(testsupport::shownColumn(mt->DbgMain, QStringLiteral("op1")),
              (QStringList{QStringLiteral("陈师傅 (B006)"), QStringLiteral("陈师傅 (B002)"), QStringLiteral("周建国")}));

    // User name, an employee row to insert first, and the op1 expected.
    const struct
    {
        // User, employee insert or empty, expected op1.
        const char *userName, *staffFirst, *op1;
    } cases[] = {
        {"系统管理员", "", ""},  // no staff member: the clerk chooses
        {"周建国", "", "B004"}, // the user's name is one staff member's
        {"陈师傅", "", ""},     // two of that name: the clerk chooses
        {"周建国",              // the user id is a work number: that one
         "insert into employees(EmpId,EmpNo,EmpcName,rylb,bsys) values('T901','admin','管理员甲','在职',0)", "admin"},
    };
    // Each case opens its own register.
    for (const auto &c : cases) {
        // Failures are labelled with the user name.
        SCOPED_TRACE(c.userName);
        // An empty insert text means nothing is inserted.
        if (*c.staffFirst)
            exec(QString::fromUtf8(c.staffFirst));
        // The logon name is set before the window is opened.
        shell->logon.UserName = QString::fromUtf8(c.userName);
        // The register is opened under the case's logon.
        auto *entry = open<TFmCarmt>(QStringLiteral("TFmCarmt")); // a window takes the logon when made
        // The register must open.
        ASSERT_NE(entry, nullptr);
        // Filled by the editor answer below.
        QString op1, shown;
        // Reads op1 and its shown text, then cancels.
        dialogs.expectDialog(QStringLiteral("TFmcarmtEd"), [&](QWidget *dlg) {
            // The maintenance editor.
            auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
            // The stored work number.
            op1 = ed->dataSet()->fieldByName(QStringLiteral("op1")).asString();
            // The text the op1 box shows.
            shown = static_cast<QComboBox *>(ed->editors.value(QStringLiteral("op1")))->currentText();
            // Cancel stores nothing.
            ed->ActCancel->execute();
            // The cancel result goes back to ActNew.
            return ed->modalResult();
        });
        // Runs the editor queued above.
        entry->ActNew->execute();
        // op1 holds the expected work number or stays empty.
        EXPECT_EQ(op1, QLatin1String(c.op1));
        // The box shows text exactly when op1 holds a work number.
        EXPECT_EQ(shown.isEmpty(), op1.isEmpty()) << shown.toStdString();
    }
}

// Checks numbering, pricing, captions and default flags of fitted parts.
TEST_F(FleetTest, FittedPartsAreNumberedPricedAndShowTheirWear)
{
    // A volume limit of 500 with 500.5 pumped, so the part is due.
    exec(QStringLiteral("insert into tbPjaz(tbno,carno,Goodsid,CName,Fdate,period3,FLS,iStat) values('TPJ2','T1','000003','眼镜板','2024-01-05',500,500.5,0)"));
    // The fitted-parts list.
    auto *w = open<TFmPjaz>(QStringLiteral("TFmPjaz"));
    // The list must open.
    ASSERT_NE(w, nullptr);
    // The due part is made current.
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("tbno"), plat::Variant(QStringLiteral("TPJ2"))));
    // TPJ2 shows the due status.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("statdesc")).asString(), QStringLiteral("配件需要保养."));
    // The status field has its own caption.
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("statdesc")).displayLabel(), QStringLiteral("保养状态"));
    // Every column shown has a caption of its own: the wear status and the maintained mark too.
    QStringList titles;
    // Only visible columns count toward the captions.
    for (int c : w->DbgPjaz->visibleColumns())
        titles << w->DbgPjaz->model()->headerData(c, Qt::Horizontal).toString();
    // The status caption appears exactly once.
    EXPECT_EQ(titles.count(QStringLiteral("保养状态")), 1) << titles.join(u',').toStdString();
    // A set of the captions is the same size as the list only when no caption repeats.
    EXPECT_EQ(QSet<QString>(titles.begin(), titles.end()).size(), titles.size()) << titles.join(u',').toStdString();

    // The new part's number, read in the editor.
    QString number;
    // Enters a part for T3 and checks its defaults, labels and amount.
    dialogs.expectDialog(QStringLiteral("TFmPjazEd"), [&](QWidget *dlg) {
        // The fitted-part editor.
        auto *ed = qobject_cast<TFmPjazEd *>(dlg);
        // The editor's record.
        plat::ClientDataSet *ds = ed->dataSet();
        // The part number exists as soon as the editor opens, before any save.
        number = ds->fieldByName(QStringLiteral("tbno")).asString();
        // the labels stand clear of the window's edge
        int labels = 0;
        // Labels tied to an edit box.
        for (QLabel *label : ed->findChildren<QLabel *>())
            if (label->isVisible() && label->buddy()) {
                // Counts one more checked label.
                ++labels;
                // Each such label starts at least 8 pixels from the left edge.
                EXPECT_GE(label->mapTo(ed, QPoint(0, 0)).x(), 8) << label->text().toStdString();
            }
        // At least ten labels were checked.
        EXPECT_GE(labels, 10);
        // A new part starts with quantity 1.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Qty")).asFloat(), 1.0);
        // A new part starts with amount 0.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Amount")).asFloat(), 0.0);
        // Truck T3 by its id and number.
        ed->applyTruck(QString::number(carId(QStringLiteral("T3"))), QStringLiteral("T3"));
        // Goods 000003 with wear limits of 180 days and a volume of 20000, stored later as period2
        // and period3.
        ed->applyGoods(QStringLiteral("000003"), QStringLiteral("眼镜板"), 180, 20000);
        // Quantity 2.
        typeText(ed->editors.value(QStringLiteral("qty")), QStringLiteral("2"));
        // Price 12.5.
        typeText(ed->editors.value(QStringLiteral("price")), QStringLiteral("12.5"));
        // Commits the typed values to the record.
        plat::commitEditors(ed);
        // Amount = quantity × price = 2 × 12.5 = 25.
        EXPECT_EQ(ds->fieldByName(QStringLiteral("Amount")).asFloat(), 25.0);
        // Saves the part.
        ed->ActOk->execute();
        // The save result goes back to ActNew.
        return ed->modalResult();
    });
    // The new part must be saved.
    ASSERT_TRUE(w->ActNew->execute());
    // A number was read from the editor.
    ASSERT_FALSE(number.isEmpty());
    // The unit comes from the goods.
    EXPECT_EQ(rows(QStringLiteral("select carno,Goodsid,Unit,Qty,Price,Amount,period2,period3,bBoy from tbPjaz where tbno='%1'").arg(number)),
              QStringList{QStringLiteral("T3|000003|块|2|12.5|25|180|20000|True")});

    // goods that say nothing about upkeep or fuel make a part that is both; a "no" is kept
    struct Flags
    {
        // Goods flag values and the part flags expected.
        const char *boy, *yh, *expected;
    };
    // With goods flags null and null the part gets True|True. With 0 and 1 it keeps False|True.
    for (const Flags &f : {Flags{"null", "null", "True|True"}, Flags{"0", "1", "False|True"}}) {
        // TG1 is made again for each case with the case's flags.
        execAll({QStringLiteral("delete from Goods where Goodsid='TG1'"),
                 QStringLiteral("insert into Goods(Goodsid,CName,Unit,bBoy,bYH) values('TG1','柴油','升',%1,%2)")
                     .arg(QLatin1String(f.boy), QLatin1String(f.yh))});
        // The part flags read in the editor.
        QString flags;
        // Applies the goods and reads the part's two flags, then cancels.
        dialogs.expectDialog(QStringLiteral("TFmPjazEd"), [&](QWidget *dlg) {
            // The fitted-part editor.
            auto *ed = qobject_cast<TFmPjazEd *>(dlg);
            // Applies TG1 with no wear limits.
            ed->applyGoods(QStringLiteral("TG1"), QStringLiteral("柴油"), 0, 0);
            // Both flags as stored, joined by a bar.
            flags = ed->dataSet()->fieldByName(QStringLiteral("bBoy")).asString() + QLatin1Char('|')
                    + ed->dataSet()->fieldByName(QStringLiteral("bYH")).asString();
            // Cancel stores nothing.
            ed->ActCancel->execute();
            // The cancel result goes back to ActNew.
            return ed->modalResult();
        });
        // Runs the editor queued above.
        w->ActNew->execute();
        // The part's flags match the case.
        EXPECT_EQ(flags, QString::fromUtf8(f.expected)) << f.boy << "," << f.yh;
    }
}

// A goods id and a truck number reach a fitted part typed or picked, and both roads end in one
// fill step: a known code typed shows at once and stores what the picker brings; one that names
// nothing is refused as the box is left, the text kept and nothing taken, and again by the save.
TEST_F(FleetTest, FittedPartsTakeTypedAndPickedGoodsAndTrucksAlike)
{
    // Loads the goods and truck pickers for the picked road.
    loadPickers();
    // Gives goods 000003 wear limits of 90 and 3000, expected in period2 and period3.
    exec(QStringLiteral("update Goods set period2=90,period3=3000 where Goodsid='000003'"));
    // The expected price is read from the server's own price procedure, so it is not fixed in the
    // test.
    const QString price = scalar(QStringLiteral("exec Proc_GetGoodsPrice '000003',2,'',0"));
    // T3's id, expected in pcarid.
    const QString t3 = QString::number(carId(QStringLiteral("T3")));
    // The fitted-parts list.
    auto *w = open<TFmPjaz>(QStringLiteral("TFmPjaz"));
    // The list must open.
    ASSERT_NE(w, nullptr);
    // One code box: its editor field, its picker, the picker's field, a known code and the refusal
    // for an unknown one.
    struct Box
    {
        // Editor field, picker class, picker field, known code, refusal text.
        const char *editor, *picker, *pickField, *known, *unknownRefusal;
    };
    // The goods box.
    const Box goods{"goodsid", "TFmSelectGoodsinfo", "Goodsid", "000003", "物品[%1]不存在,请重新输入或选择!"};
    // The truck box.
    const Box truck{"carno", "TFmSelectCar", "carno", "T3", "车号[%1]不存在,请重新输入或选择!"};
    // Finds an editor's box by field name.
    auto editBox = [](TFmPjazEd *ed, const char *name) { return qobject_cast<QLineEdit *>(ed->editors.value(QLatin1String(name))); };
    // As stored: truck, truck id, goods, name, unit, price, wear limits.
    const QString whole = QStringLiteral("T3|%1|000003|眼镜板|块|%2|90|3000").arg(t3, price);
    // Three roads for each of the two boxes makes six editor runs.
    for (const Box *box : {&goods, &truck}) {
        // The other box always gets its known code typed.
        const Box *other = box == &goods ? &truck : &goods;
        // Each road into the box under test.
        for (const Road road : {Road::TypedKnown, Road::TypedUnknown, Road::Picked}) {
            // Failures are labelled with the box and the road.
            SCOPED_TRACE(std::string(box->editor) + ", " + nameOf(road));
            // A code that names nothing.
            const QString unknown = QStringLiteral("X9");
            // The part number, for reading the stored row.
            QString number;
            // The texts the five boxes show.
            QStringList shown;
            // Fills the other box, then this box by the road, and saves or cancels.
            dialogs.expectDialog(QStringLiteral("TFmPjazEd"), [&](QWidget *dlg) {
                // The fitted-part editor.
                auto *ed = qobject_cast<TFmPjazEd *>(dlg);
                // The part number.
                number = ed->dataSet()->fieldByName(QStringLiteral("tbno")).asString();
                // The other box is filled by typing its known code.
                enterCode(editBox(ed, other->editor), Road::TypedKnown, QLatin1String(other->known), other->picker, other->pickField);
                // The refusal names the unknown code.
                const QString refusal = QString::fromUtf8(box->unknownRefusal).arg(unknown);
                // The refusal is queued before the code is entered, because it is shown as the box
                // is left.
                if (road == Road::TypedUnknown)
                    dialogs.expectMessage(refusal);
                // This box is filled by the road under test.
                enterCode(editBox(ed, box->editor), road, road == Road::TypedUnknown ? unknown : QLatin1String(box->known), box->picker,
                          box->pickField);
                // Every queued message and pick was used.
                EXPECT_TRUE(dialogs.done());
                // Painted so the boxes show their texts.
                paintChecked(ed);
                // Reads the goods, name, unit, price and truck boxes.
                for (const char *f : {"goodsid", "cname", "unit", "price", "carno"})
                    shown << editBox(ed, f)->text();
                // An unknown code must block the save.
                if (road == Road::TypedUnknown) {
                    // The save refuses it again.
                    dialogs.expectMessage(refusal);
                    // Alt+S saves, as the clerk's key would.
                    altKey(ed, Qt::Key_S);
                    // The refused editor stays open.
                    EXPECT_EQ(ed->modalResult(), plat::mrNone) << "the refused editor stays open";
                    // The refused text is kept.
                    EXPECT_EQ(editBox(ed, box->editor)->text(), unknown) << "the text stays for correction";
                    // The text is cleared before the cancel.
                    editBox(ed, box->editor)->clear();
                    // Cancel stores nothing.
                    ed->ActCancel->execute();
                    // Returns a cancel to ActNew.
                    return int(plat::mrCancel);
                }
                // Alt+S saves the good entry.
                altKey(ed, Qt::Key_S);
                // The save result goes back to ActNew.
                return ed->modalResult();
            });
            // Runs the editor queued above.
            w->ActNew->execute();
            // Lets the closed editor go.
            flushEvents(); // the closed editor goes, as between two clicks
            // Reads the stored part by its number.
            const QStringList stored =
                rows(QStringLiteral("select carno,pcarid,Goodsid,CName,Unit,Price,period2,period3 from tbPjaz where tbno='%1'").arg(number));
            // The unknown road stored nothing.
            if (road == Road::TypedUnknown) {
                // Unknown goods leave the name, unit and price empty. An unknown truck keeps the
                // goods fill, whatever price was shown.
                const QStringList otherOnly = box == &goods ? QStringList{unknown, QString(), QString(), QString(), QStringLiteral("T3")}
                                                            : QStringList{QStringLiteral("000003"), QStringLiteral("眼镜板"),
                                                                          QStringLiteral("块"), shown.value(3), unknown};
                // Nothing was taken from the refused code.
                EXPECT_EQ(shown, otherOnly) << "nothing taken from the refused code";
                // No part row exists.
                EXPECT_TRUE(stored.isEmpty()) << "nothing stored";
                // The stored-row checks apply only to the roads that saved.
                continue;
            }
            // Goods, name and unit come from goods 000003.
            EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("000003"), QStringLiteral("眼镜板"), QStringLiteral("块")}));
            // Thousands separators are removed before the shown price is compared with the
            // procedure's price.
            EXPECT_EQ(shown.value(3).remove(QLatin1Char(',')).toDouble(), price.toDouble());
            // The truck box shows T3.
            EXPECT_EQ(shown.value(4), QStringLiteral("T3"));
            // Typed and picked roads store the same whole row.
            EXPECT_EQ(stored, QStringList{whole});
        }
    }

    // A part without its truck or its goods is refused and nothing is stored.
    for (const Box *given : {&goods, &truck}) {
        // The box left empty.
        const Box *missing = given == &goods ? &truck : &goods;
        // Failures are labelled with the missing box.
        SCOPED_TRACE(std::string("without ") + missing->editor);
        // The part number, for the count below.
        QString number;
        // Fills one box only and tries to save.
        dialogs.expectDialog(QStringLiteral("TFmPjazEd"), [&](QWidget *dlg) {
            // The fitted-part editor.
            auto *ed = qobject_cast<TFmPjazEd *>(dlg);
            // The part number.
            number = ed->dataSet()->fieldByName(QStringLiteral("tbno")).asString();
            // Types the given box's known code.
            enterCode(editBox(ed, given->editor), Road::TypedKnown, QLatin1String(given->known), given->picker, given->pickField);
            // The refusal names the empty box.
            dialogs.expectMessage(given == &goods ? QStringLiteral("车号不能为空!") : QStringLiteral("配件编号不能为空!"));
            // Alt+S tries to save.
            altKey(ed, Qt::Key_S);
            // The refused editor stays open.
            EXPECT_EQ(ed->modalResult(), plat::mrNone);
            // The focus moves to the box that needs filling.
            EXPECT_EQ(QApplication::focusWidget(), editBox(ed, missing->editor)) << "the box to fill has the focus";
            // Cancel stores nothing.
            ed->ActCancel->execute();
            // Returns a cancel to ActNew.
            return int(plat::mrCancel);
        });
        // Runs the editor queued above.
        w->ActNew->execute();
        // Lets the closed editor go.
        flushEvents();
        // No part with that number was stored.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from tbPjaz where tbno='%1'").arg(number)), QStringLiteral("0"));
    }
}

// A truck number typed into an upkeep entry fills it as a picked truck does (its id, and its
// operators where the register records them): typed and picked store the same row.
TEST_F(FleetTest, UpkeepEntriesTakeATypedTruckAsAPickedOne)
{
    // Loads the truck picker for the picked road.
    loadPickers();
    // T1's id, expected shown and stored.
    const QString t1 = QString::number(carId(QStringLiteral("T1")));
    // Register list, editor name, stored-row query and expected row.
    const struct
    {
        // %1 is the remark and %2 the truck id.
        const char *list, *editor, *stored, *expected;
    } registers[] = {
        {"TFmCarmt", "TFmcarmtEd", "select carno,pcarid,remark from carmt where remark='%1'", "T1|%2|%1"},
        {"TFmCarPec", "TFmCarpecEd", "select carno,pcarid,op1,op2,remark from carpec where remark='%1'", "T1|%2|E01|E02|%1"},
    };
    // Each register opens its own list.
    for (const auto &r : registers) {
        // The register list.
        auto *w = open<TFmCarUpkeep>(QString::fromLatin1(r.list));
        // The register must open.
        ASSERT_NE(w, nullptr);
        // The unknown road comes last in each register.
        for (const Road road : {Road::TypedKnown, Road::Picked, Road::TypedUnknown}) {
            // Failures are labelled with the register and the road.
            SCOPED_TRACE(std::string(r.list) + ", " + nameOf(road));
            // The road's number makes each remark unique within a register, so each run finds only
            // its own row.
            const QString remark = QStringLiteral("%1-%2").arg(QLatin1String(r.list)).arg(int(road));
            // The id box's text after the truck is entered.
            QString shownId;
            // Enters a truck by the road, then saves or cancels.
            dialogs.expectDialog(QString::fromLatin1(r.editor), [&](QWidget *dlg) {
                // The upkeep editor.
                auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
                // The truck number box.
                auto *carno = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("carno")));
                // The truck id box.
                auto *carId = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("pcarid")));
                // The id can only come from a truck, not be typed.
                EXPECT_TRUE(carId->isReadOnly()) << "the truck's id is shown only";
                // An unknown number is refused as its box is left.
                if (road == Road::TypedUnknown)
                    dialogs.expectMessage(QStringLiteral("车号[X9]不存在,请重新输入或选择!"));
                // Enters T1, or X9 for the unknown road.
                enterCode(carno, road, road == Road::TypedUnknown ? QStringLiteral("X9") : QStringLiteral("T1"), "TFmSelectCar", "carno");
                // Every queued message and pick was used.
                EXPECT_TRUE(dialogs.done());
                // Painted so the id box shows its text.
                paintChecked(ed);
                // Records the shown id.
                shownId = carId->text();
                if (road == Road::TypedUnknown)
                    carno->clear(); // the refused code keeps the keys until it is mended
                // The remark marks this run's row.
                typeText(ed->editors.value(QStringLiteral("remark")), remark);
                // The unknown road cancels and stores nothing.
                if (road == Road::TypedUnknown) {
                    // Cancel stores nothing.
                    ed->ActCancel->execute();
                    // Returns a cancel to ActNew.
                    return int(plat::mrCancel);
                }
                // Saves the entry.
                ed->ActOk->execute();
                // The save result goes back to ActNew.
                return ed->modalResult();
            });
            // ActNew must finish.
            ASSERT_TRUE(w->ActNew->execute());
            // Lets the closed editor go.
            flushEvents(); // the closed editor goes, as between two clicks
            // Reads the stored row by its remark.
            const QStringList stored = rows(QString::fromLatin1(r.stored).arg(remark));
            // The unknown road stored nothing.
            if (road == Road::TypedUnknown) {
                // An unknown number shows no id.
                EXPECT_TRUE(shownId.isEmpty());
                // No row carries that remark.
                EXPECT_TRUE(stored.isEmpty());
                // The stored-row checks apply only to the roads that saved.
                continue;
            }
            // Typed and picked both show T1's id.
            EXPECT_EQ(shownId, t1);
            // For violations, op1 and op2 take T1's E01 and E02 from SetUp, typed or picked alike.
            EXPECT_EQ(stored, QStringList{QString::fromLatin1(r.expected).arg(remark, t1)});
        }
    }
}

// A truck number erased in an upkeep entry takes the truck along: the entry shows no 车编号 and
// is stored with neither number nor id, in every register that may keep an entry without a truck.
TEST_F(FleetTest, AnErasedTruckNumberStoresNoTruck)
{
    // T1's id, shown once the number is typed.
    const QString t1 = QString::number(carId(QStringLiteral("T1")));
    // Register list, editor name and table.
    const struct
    {
        // Register list, editor name and table.
        const char *list, *editor, *table;
    } registers[] = {
        {"TFmCarRepair", "TFmCarRepairEd", "carRepair"},
        {"TFmCarPec", "TFmCarpecEd", "carpec"},
        {"TFmCarCheck", "TFmCarCheckEd", "carcheck"},
    };
    // Each register opens its own list.
    for (const auto &r : registers) {
        // Failures are labelled with the register.
        SCOPED_TRACE(r.list);
        // The register list.
        auto *w = open<TFmCarUpkeep>(QString::fromLatin1(r.list));
        // The register must open.
        ASSERT_NE(w, nullptr);
        // One remark for each register.
        const QString remark = QStringLiteral("erased-%1").arg(QLatin1String(r.list));
        // Rows from an earlier run with this remark are removed, so the check below finds only
        // one.
        exec(QStringLiteral("delete from %1 where remark='%2'").arg(QLatin1String(r.table), remark));
        // The id shown after typing, then number and id after erasing.
        QStringList shownIds;
        // Types T1, erases it, and saves by the toolbar.
        dialogs.expectDialog(QString::fromLatin1(r.editor), [&](QWidget *dlg) {
            // The upkeep editor.
            auto *ed = qobject_cast<TFmCarUpkeepEd *>(dlg);
            // The editor is made active so that the typed keys and Tab reach it.
            QApplication::setActiveWindow(ed);
            // The truck number box.
            auto *carno = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("carno")));
            // The truck id box.
            auto *carIdBox = qobject_cast<QLineEdit *>(ed->editors.value(QStringLiteral("pcarid")));
            // The number box takes the keys.
            carno->setFocus();
            // Keys are typed one by one, as a clerk would.
            QTest::keyClicks(carno, QStringLiteral("T1"));
            // Tab leaves the box so that T1 is looked up.
            QTest::keyClick(carno, Qt::Key_Tab);
            // Painted so the id box shows its text.
            paintChecked(ed);
            // Records T1's id.
            shownIds << carIdBox->text();
            // Focus goes back to the number box.
            carno->setFocus();
            // End and two Backspaces erase the whole of T1.
            QTest::keyClick(carno, Qt::Key_End);
            // Erases the 1.
            QTest::keyClick(carno, Qt::Key_Backspace);
            // Erases the T.
            QTest::keyClick(carno, Qt::Key_Backspace);
            // Tab leaves the now empty box.
            QTest::keyClick(carno, Qt::Key_Tab);
            // Painted so both boxes show their texts.
            paintChecked(ed);
            // Number and id after erasing, both expected empty.
            shownIds << carno->text() + QLatin1Char('|') + carIdBox->text();
            // The remark marks this run's row.
            typeText(ed->editors.value(QStringLiteral("remark")), remark);
            // Saves through the toolbar button, as a user clicks it.
            QTest::mouseClick(ed->RzToolbar1->widgetForAction(ed->ActOk), Qt::LeftButton);
            // The save result goes back to ActNew.
            return ed->modalResult();
        });
        // New is clicked on the list's toolbar, so the editor opens as it does for a user.
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ActNew), Qt::LeftButton);
        // Lets the closed editor go.
        flushEvents(); // the closed editor goes, as between two clicks
        // Every queued answer was used.
        EXPECT_TRUE(dialogs.done());
        // T1's id showed first. After erasing, both boxes were empty.
        EXPECT_EQ(shownIds, (QStringList{t1, QStringLiteral("|")})) << "the id goes with the number it stood for";
        // A null carno reads as an empty text through coalesce. The pcarid column must come back
        // empty as well.
        EXPECT_EQ(rows(QStringLiteral("select coalesce(carno,''),pcarid from %1 where remark='%2'").arg(QLatin1String(r.table), remark)),
                  QStringList{QStringLiteral("|")});
    }
}

} // namespace
