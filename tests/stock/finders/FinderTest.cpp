// The stock bill finders: the statement built from typed criteria, and the stock-in and
// stock-out finders run against the stand-in server (date range up to the midnight after
// the last day, several goods codes, bills whose kind has no movement-kind row).
#include "../bills/StockFixture.h"

#include "bills/StockIn.h"
#include "finders/StockFinders.h"

#include "DataGrid.h"
#include "PaintCheck.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace pellure;

// Each typed value reaches the statement with its single quotes doubled, and like patterns get
// their %, _ and [ wrapped in brackets, as '00_1' becomes '00[_]1%'.
TEST(FinderRules, TypedCriteriaBecomeQuotedConditions)
{
    FinderCriteria c;
    c.billNo = u"RK'1"_s;
    c.codes.insert(u"ProvNo"_s, u"P'01"_s);
    // Audit state 2 selects the unaudited bills (bTrans=0); state 1, further down, selects the
    // audited ones (bTrans=1).
    c.auditState = 2;
    c.goodsKind = u"00_1"_s;
    c.orderPrefix = u"CG'"_s;
    // Stray commas and blanks are dropped, so two codes remain and become an in list.
    c.goodsCodes = u",G001, G'2,"_s;
    const QString sql = finderSql(*finderKind(u"TFmQryStockIn"_s), c);
    for (const QString &part : {u" and s.BillNo='RK''1'"_s, u" and s.ProvNo='P''01'"_s, u" and s.bTrans=0 "_s,
                                u" and s.pBillNo like 'CG''%'"_s, u" and g.GoodsKind like '00[_]1%'"_s,
                                u" and s1.goodsid in ('G001','G''2')"_s, u"from StockInDtl s1"_s})
        EXPECT_TRUE(sql.contains(part)) << part.toStdString() << "\n" << sql.toStdString();

    FinderCriteria one;
    // A single code gives an equality instead of an in list.
    one.goodsCodes = u"G001,"_s;
    // With the kind box disabled its text is ignored, and no GoodsKind condition appears at all.
    one.goodsKindEnabled = false;
    one.goodsKind = u"001"_s;
    const QString single = finderSql(*finderKind(u"TFmQryStockOut"_s), one);
    EXPECT_TRUE(single.contains(u" and s1.Goodsid='G001'"_s)) << single.toStdString();
    EXPECT_FALSE(single.contains(u"GoodsKind"_s));

    FinderCriteria p;
    // Only the part before '=' is compared, so '2=未完成' yields iState='2'.
    p.purchaseState = u"2=未完成"_s;
    // The goods name matches anywhere in the name, with % added at both ends and the typed %
    // bracketed.
    p.goodsName = u"滤%"_s;
    p.auditState = 1;
    const QString purchase = finderSql(*finderKind(u"TFmQryPurchase"_s), p);
    EXPECT_TRUE(purchase.contains(u" and p.iState='2'"_s)) << purchase.toStdString();
    EXPECT_TRUE(purchase.contains(u" and g.cname like '%滤[%]%'"_s)) << purchase.toStdString();
    EXPECT_TRUE(purchase.contains(u" and p.bTrans=1 "_s));
    EXPECT_TRUE(purchase.endsWith(u" order by p.CreateTime desc "_s));
    p.purchaseState.clear();
    EXPECT_FALSE(finderSql(*finderKind(u"TFmQryPurchase"_s), p).contains(u"iState"_s));
    // The return finder's audit state is on the unqualified column.
    FinderCriteria r;
    r.auditState = 1;
    EXPECT_TRUE(finderSql(*finderKind(u"TfmQryStockReturn"_s), r).contains(u" and bTrans=1 "_s));
}

namespace {

// Every finder test starts from the stock fixture plus five bills, all in warehouse T9.
class FinderTest : public StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // TF1 falls at 18:00 on the last day of March and TF2 exactly at midnight on April 1, so a
        // March range must keep the first and drop the second; TF'3 carries a quote in its number;
        // TF5's kind 99 is the one the stock-out finder is expected to leave out.
        execAll({u"insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('TF1','2025-03-31 18:00',4,'T9',0)"_s,
                 u"insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('TF2','2025-04-01 00:00',4,'T9',1)"_s,
                 u"insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('TF''3','2025-03-01 00:00',4,'T9',1)"_s,
                 u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TF1',1,'TG01',1)"_s,
                 u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TF2',1,'TG02',1)"_s,
                 u"insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TF''3',1,'000001',1)"_s,
                 u"insert into StockOut(BillNo,FDate,Deptid,inoutkind,bTrans) values('TF4','2025-03-05',N'T9',29,0)"_s,
                 u"insert into StockOut(BillNo,FDate,Deptid,inoutkind,bTrans) values('TF5','2025-03-05',N'T9',99,0)"_s});
    }
    // Bill numbers of the finder's result set, in the order the grid shows them.
    QStringList found(TFmStockFinder *w) { return column(w->AdsQueryData, u"BillNo"_s); }
};

TEST_F(FinderTest, StockInFinderRunsOnShowAndFiltersByDatesGoodsAndState)
{
    auto *w = open<TFmQryStockIn>(u"TFmQryStockIn"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"入库单查询"_s);
    EXPECT_TRUE(shell->statuses.contains(u"正在进入库单查询系统..."_s));
    w->CodeEdits.value(u"Deptid"_s)->setText(u"T9"_s);
    // March 1 to March 31 takes in TF1 at 18:00 on the 31st but not TF2 at midnight on April 1;
    // results come newest first.
    w->EdFrom->setDate(QDate(2025, 3, 1));
    w->EdTo->setDate(QDate(2025, 3, 31));
    w->ActQueryData->execute();
    EXPECT_EQ(found(w), (QStringList{u"TF1"_s, u"TF'3"_s}));
    EXPECT_EQ(w->AdsQueryData->fieldByName(u"DeptName"_s).displayLabel(), u"入库仓库"_s);

    // Without a start date TF2 comes back, and the goods list keeps only the bills with TG01 or
    // TG02 lines.
    w->CkFrom->setChecked(false);
    w->EdGoods->setText(u",TG01,TG02,"_s);
    w->ActQueryData->execute();
    EXPECT_EQ(found(w), (QStringList{u"TF2"_s, u"TF1"_s}));
    // Button 1 keeps only audited bills, so TF1 (bTrans 0) drops out.
    w->GrpAudit->button(1)->setChecked(true);
    w->ActQueryData->execute();
    EXPECT_EQ(found(w), QStringList{u"TF2"_s});
    w->EdGoods->clear();
    w->EdBillNo->setText(u"TF'3"_s);
    w->ActQueryData->execute();
    EXPECT_EQ(found(w), QStringList{u"TF'3"_s});

    // An empty result makes the detail command report the message instead of opening anything.
    w->EdBillNo->setText(u"none"_s);
    w->ActQueryData->execute();
    dialogs.expectMessage(u"查询结果为空,不能查看详细资料!"_s);
    w->ActViewDetail->execute();
}

TEST_F(FinderTest, DetailAndDoubleClickOpenTheChosenDocument)
{
    shell->openWindows = true;
    auto *w = open<TFmQryStockIn>(u"TFmQryStockIn"_s);
    ASSERT_NE(w, nullptr);
    w->CkFrom->setChecked(false);
    w->CodeEdits.value(u"Deptid"_s)->setText(u"T9"_s);
    w->ActQueryData->execute();
    ASSERT_EQ(found(w), (QStringList{u"TF2"_s, u"TF1"_s, u"TF'3"_s}));
    // Bill number held by the first open stock-in document window, or a marker when none is open.
    const auto shown = [this]() -> QString {
        for (const QPointer<plat::Form> &f : std::as_const(shell->opened))
            if (auto *bill = qobject_cast<TFmStockIn *>(f.data()))
                return bill->AdsMaster->fieldByName(u"BillNo"_s).asString();
        return u"<no window>"_s;
    };
    // The detail command is clicked through its own tool button, as an operator would click it.
    QToolButton *detail = nullptr;
    for (QToolButton *b : w->findChildren<QToolButton *>())
        if (b->defaultAction() == w->ActViewDetail)
            detail = b;
    ASSERT_NE(detail, nullptr);
    const int billColumn = w->DbgResult->columnOfField(u"BillNo"_s);
    // The document window not open yet: the second row chosen by mouse, then "D详细资料".
    clickCell(w->DbgResult, 1, billColumn);
    ASSERT_EQ(w->DbgResult->currentIndex().row(), 1);
    ASSERT_EQ(w->DbgResult->dataModel()->cellText(1, billColumn), u"TF1"_s);
    QTest::mouseClick(detail, Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(shown(), u"TF1"_s);
    // Shown again (its tab chosen, the start page put away), the document window keeps the
    // document, and the finder the row chosen.
    for (const QPointer<plat::Form> &f : std::as_const(shell->opened))
        if (f) {
            f->hide();
            f->show();
        }
    flushEvents();
    EXPECT_EQ(shown(), u"TF1"_s);
    w->hide();
    w->show();
    flushEvents();
    EXPECT_EQ(w->DbgResult->currentIndex().row(), 1);
    EXPECT_EQ(w->AdsQueryData->fieldByName(u"BillNo"_s).asString(), u"TF1"_s);
    // Open already: a double-click on another row; then the keyboard moves up one row.
    clickCell(w->DbgResult, 2, billColumn, true);
    flushEvents();
    EXPECT_EQ(shown(), u"TF'3"_s);
    // Key presses go to the focused control of the active window, so the grid needs both.
    QApplication::setActiveWindow(w->window());
    w->DbgResult->setFocus();
    QTest::keyClick(w->DbgResult, Qt::Key_Up);
    ASSERT_EQ(w->DbgResult->currentIndex().row(), 1);
    QTest::mouseClick(detail, Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(shown(), u"TF1"_s);
    // No error may be recorded anywhere along the way.
    EXPECT_EQ(errors, QStringList{});
}

TEST_F(FinderTest, ReturnFromDepartmentFinderTakesTheCaptionsOfItsOwnTable)
{
    // Opened through the common finder type, since only its query set and captions are checked.
    auto *w = open<TFmStockFinder>(u"TfmQryStockBack"_s);
    ASSERT_NE(w, nullptr);
    w->ActQueryData->execute();
    EXPECT_EQ(w->AdsQueryData->fieldByName(u"DeptName"_s).displayLabel(), u"退回仓库"_s);
    EXPECT_EQ(w->AdsQueryData->fieldByName(u"backdeptname"_s).displayLabel(), u"退回部门"_s);
}

TEST_F(FinderTest, StockOutFinderLeavesOutBillsOfAnUnknownKind)
{
    auto *w = open<TFmQryStockOut>(u"TFmQryStockOut"_s);
    ASSERT_NE(w, nullptr);
    w->CkFrom->setChecked(false);
    w->CodeEdits.value(u"Deptid"_s)->setText(u"T9"_s);
    w->ActQueryData->execute();
    // TF4 of kind 29 is listed; TF5 of kind 99 is not.
    EXPECT_EQ(found(w), QStringList{u"TF4"_s});
}

// The employee picker beside a work-number box opens on the number typed there (keys on the
// real picker module); the one chosen fills the box and its name.
TEST_F(FinderTest, EmployeePickerOpensOnTheTypedWorkNumber)
{
    // Three employees with work numbers under prefix FKB, which the picker can choose from.
    addPickableEmployees(u"FKB"_s, {u"领甲"_s, u"领乙"_s, u"领丙"_s});
    auto *w = open<TFmQryStockOut>(u"TFmQryStockOut"_s);
    ASSERT_NE(w, nullptr);
    QLineEdit *box = w->CodeEdits.value(u"EmpNo"_s);
    auto *button = w->findChild<QToolButton *>(u"BtnEmpNo"_s);
    ASSERT_TRUE(box && button);
    typeText(box, u"FKB902"_s);
    // The picker reports the number it opened on; the helper picks the row after it, FKB903, named
    // 领丙.
    EXPECT_EQ(pickNextEmployee(button), u"FKB902"_s);
    EXPECT_EQ(box->text(), u"FKB903"_s);
    EXPECT_EQ(w->findChild<QLineEdit *>(u"EdEmpNoName"_s)->text(), u"领丙"_s);
}

// A finder's 部门 box: a department picked shows its name beside the code; the code erased with
// the keys takes the name along.
TEST_F(FinderTest, AnErasedDepartmentTakesItsNameAlong)
{
    // Each finder paired with the field of its department box.
    const std::pair<const char *, const char *> boxes[] = {
        {"TFmQryStockOut", "AccDeptid"}, {"TFmQryPurchase", "reqDeptid"}, {"TfmQryStockBack", "backdeptid"}};
    for (const auto &[finder, field] : boxes) {
        SCOPED_TRACE(finder);
        auto *w = open<TFmStockFinder>(QString::fromLatin1(finder));
        ASSERT_NE(w, nullptr);
        QLineEdit *code = w->CodeEdits.value(QLatin1String(field));
        QLineEdit *name = w->NameEdits.value(QLatin1String(field));
        ASSERT_TRUE(code && name);
        QApplication::setActiveWindow(w);
        code->setText(u"003001"_s); // as the department picker leaves them
        name->setText(u"一车队"_s);
        code->setFocus();
        // End and six Backspaces erase the six-character code key by key.
        QTest::keyClick(code, Qt::Key_End);
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(code, Qt::Key_Backspace);
        // Leaving the box is what must clear the name.
        QTest::keyClick(code, Qt::Key_Tab);
        paintChecked(w);
        // Code and name are joined with '|', so a single comparison shows both are empty.
        EXPECT_EQ(QString(code->text() + u'|' + name->text()).toStdString(), "|");
    }
}

} // namespace
