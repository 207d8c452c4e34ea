// The income and expense register, its editor and finder, and the category window against
// the stand-in server: directions from the category, footers over the loaded rows, deletes
// that take back exactly what a collection paid, and the guards on categories in use.
#include "ModuleWindowTest.h"

#include "ledger/IandeType.h"
#include "ledger/IandeTypeEd.h"
#include "ledger/IncmExp.h"
#include "ledger/IncmExpEd.h"
#include "ledger/IncmExpQ.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLibrary>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

QString entry(const char *recno, const char *pabno, const char *custno, const char *fdate, double amt)
{
    // The first arg call fills %1 to %4 with the four strings and leaves %5 for the second call,
    // which writes the amount with two decimals, so 800 becomes 800.00. The strings go in between
    // quotes as they are, so callers pass plain codes with no quote marks.
    return QStringLiteral("exec Proc_ABincmSave '%1','%2','','%3','客户','%4',%5,'admin','101','备注','admin'")
        .arg(QLatin1String(recno), QLatin1String(pabno), QLatin1String(custno), QLatin1String(fdate))
        .arg(amt, 0, 'f', 2);
}

// Each test starts from an empty bill and allocation set, no L customers and no 9xx categories,
// and exactly four register rows. R1 is income 1000, R2 and R3 are expenses 300 and 450.5, and R4
// has a null iFlag.
class LedgerTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // ABincmAlloc rows name both a register recno and a bill abno, so they are deleted before
        // ABincm and abill. Customers are deleted only by the L prefix and categories only by the
        // 9 prefix, so categories 102 and 202, which R1 to R4 use, survive.
        execAll({
            QStringLiteral("delete from ABincmAlloc"),
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from AbillInfo"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from customer where custno like 'L%'"),
            QStringLiteral("delete from iandeType where ItemNo like '9%'"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('L1','联城建设',1,0)"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,Payee,drawer,iFlag,itemno,remark) values('R1','2024-03-01 09:00',1000,'A001','',1,'102','废料')"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,Payee,drawer,iFlag,itemno,remark) values('R2','2024-03-10 10:00',300,'','B002',-1,'202','柴油')"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,Payee,drawer,iFlag,itemno,remark) values('R3','2024-03-31 18:00',450.5,'','B003',-1,'203','修车')"),
            // typed without picking in an older version: no direction, counted nowhere
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,Payee,drawer,iFlag,itemno,remark) values('R4','2024-04-01 08:00',70,'','',null,'102','旧行')"),
        });
    }

    // Server values are compared as text, so a total of 1100 is expected as "1100", not "1100.00".
    QString money(const char *sql) { return scalar(QString::fromUtf8(sql)); }
    // Each row reads abno|inAmt|ovAmt, where inAmt is what has been paid and ovAmt is what is
    // still owed. For example, "LB1|300|200" is a 500 bill with 300 paid.
    QStringList bills()
    {
        return rows(QStringLiteral("select abno,inAmt,ovAmt from abill where custno='L1' order by abno"));
    }
    // The bill is inserted with istat 2 and then confirmed through Proc_ABillConfirm. Confirming
    // is the step that lets money the customer already holds as credit pay it, as LB4 shows below.
    void bill(const char *abno, double amount)
    {
        exec(QStringLiteral("insert into abill(abno,custno,custname,Fdate,amount,istat) values('%1','L1','联城建设','2024-03-01',%2,2)")
                 .arg(QLatin1String(abno))
                 .arg(amount));
        exec(QStringLiteral("exec Proc_ABillConfirm '%1','admin'").arg(QLatin1String(abno)));
    }
};

TEST_F(LedgerTest, RegisterShowsBothDirectionsWithTotalsAndFilters)
{
    auto *w = open<TFmIncmExp>(QStringLiteral("TFmIncmExp"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("收支管理"));
    // Rows are ordered by Fdate descending, so R4 (04-01) comes first and R1 (03-01) comes last.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("recno")), (QStringList{"R4", "R3", "R2", "R1"})) << "newest first";
    plat::DataGrid *g = w->DbgIncmExp;
    // The footers add up only the loaded rows. Income is R1's 1000 and expense is 300 + 450.5 =
    // 750.5, so the difference is 249.5. R4 has no flag and counts in neither sum, but it is still
    // one of the 4 records.
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("pabno"))), QStringLiteral("收入=1000"));
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("pBillno"))), QStringLiteral("支出=750.5"));
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("custname"))), QStringLiteral("收入-支出=249.5"));
    EXPECT_EQ(g->footerText(g->columnOfField(QStringLiteral("custname")), 1), QStringLiteral("4笔记录"));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("empcname")).displayLabel(), QStringLiteral("领款人姓名"));
    // Income rows blue, expense rows black, whichever row is current, also after a branch click.
    const auto rowColours = [&] {
        QStringList colours;
        for (int r = 0; r < w->AdsMain->recordCount(); ++r) {
            const plat::Variant &flag = w->AdsMain->valueAt(r, w->AdsMain->fieldIndex(QStringLiteral("iFlag")));
            const bool income = !flag.isEmptyOrNull() && flag.toInt() == 1;
            const QColor c = g->model()->index(r, g->columnOfField(QStringLiteral("recno"))).data(Qt::ForegroundRole).value<QColor>();
            colours << QStringLiteral("%1:%2").arg(income ? QStringLiteral("收") : QStringLiteral("支"), c.name());
        }
        return colours;
    };
    // Each row's colour must match its kind, whichever row is current.
    for (const QString &c : rowColours())
        EXPECT_TRUE(c == QStringLiteral("收:#0000ff") || c == QStringLiteral("支:#000000")) << c.toStdString();
    // Both colours must appear, so a grid painted all one colour fails here.
    EXPECT_NE(rowColours().join(QString()).count(QStringLiteral("#0000ff")), 0);
    EXPECT_NE(rowColours().join(QString()).count(QStringLiteral("#000000")), 0);

    QTreeWidgetItem *root = w->tvKind->topLevelItem(0);
    // The expense branch keeps only rows flagged -1. R4's null flag keeps it out, even though it
    // is shown as black.
    w->tvKindClick(root->child(1)); // 支出
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("recno")), (QStringList{"R3", "R2"}));

    // Clicking the root again brings back all four rows before the text filter narrows them.
    w->tvKindClick(root);
    // the drawer's name and both dates, the last day counting whole
    w->EdDrawer->setText(QStringLiteral("刘师傅"));
    // The typed name belongs to drawer B003, so only R3 remains.
    w->applyLocalFilter();
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("recno")), QStringList{"R3"});
    w->EdDrawer->clear();
    w->EdFrom->setDate(QDate(2024, 3, 10));
    w->EdTo->setDate(QDate(2024, 3, 31));
    w->CkFrom->setChecked(true);
    w->CkTo->setChecked(true);
    // applyLocalFilter is not called after the date changes; checking the boxes is enough to
    // re-filter. R3 at 18:00 on 03-31 is kept, while R1 (03-01) and R4 (04-01) fall outside the
    // range.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("recno")), (QStringList{"R3", "R2"}));
    w->EdTo->setDate(QDate(2024, 3, 1)); // second date before the first: nothing
    w->applyLocalFilter();
    EXPECT_TRUE(column(w->AdsMain, QStringLiteral("recno")).isEmpty());
}

TEST_F(LedgerTest, SavedRowTakesItsDirectionFromTheCategoryTypedOrPicked)
{
    auto *w = open<TFmIncmExp>(QStringLiteral("TFmIncmExp"));
    ASSERT_NE(w, nullptr);
    struct Case
    {
        const char *itemNo;
        const char *amount;
        const char *messages[2]; // what the user hears, in order
        const char *saved;       // iFlag|TypeName of the new row, or nullptr: nothing saved
    };
    // Categories 202 and 102 save with iFlag -1 and 1 after the empty drawer or payee warning is
    // answered Yes. An unknown code (999) and a zero amount are refused, and nothing is saved.
    const Case cases[] = {
        {"202", "88", {"领款人为空,是否继续?", nullptr}, "-1|油料费用"},
        {"102", "66", {"收款人为空,是否继续?", nullptr}, "1|其它收入"},
        {"999", "10", {"项目类别[999]不存在", nullptr}, nullptr},
        {"202", "0", {"金额不能为零", nullptr}, nullptr},
    };
    for (const Case &c : cases) {
        QString recno;
        // The handler records the recno the editor proposes, then presses OK. If OK is refused,
        // the modal result stays 0, so it cancels and reports mrCancel, and the window sees no
        // save.
        dialogs.expectDialog(QStringLiteral("TFmIncmExpEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmIncmExpEd *>(dlg);
            recno = ed->dataSet()->fieldByName(QStringLiteral("recno")).asString();
            typeText(ed->EdItemNo, QString::fromUtf8(c.itemNo));
            typeText(ed->EdAmt, QString::fromUtf8(c.amount));
            ed->ActOk->execute();
            if (ed->modalResult() == 0)
                ed->ActCancel->execute();
            return ed->modalResult() ? ed->modalResult() : int(plat::mrCancel);
        });
        // Only the non-null messages are queued, each answered Yes, in the order they are expected
        // to appear during ActNew.
        for (const char *m : c.messages)
            if (m)
                dialogs.expectMessage(QString::fromUtf8(m), plat::IdYes);
        w->ActNew->execute();
        // The left join still returns the row if its category is missing. An empty list means
        // nothing was saved under the proposed recno.
        const QStringList saved =
            rows(QStringLiteral("select a.iFlag,i.TypeName from ABincm a left join iandeType i on a.itemno=i.itemno where recno=%1")
                     .arg(QuotedStr(recno)));
        if (c.saved)
            EXPECT_EQ(saved, QStringList{QString::fromUtf8(c.saved)}) << c.itemNo;
        else
            EXPECT_TRUE(saved.isEmpty()) << c.itemNo << "/" << c.amount;
    }
}

// A saved row shows at once as the server has it: the drawer's name beside the number chosen,
// and its day (today, no clock time).
TEST_F(LedgerTest, ANewRowShowsItsDrawersNameAtOnce)
{
    auto *w = open<TFmIncmExp>(QStringLiteral("TFmIncmExp"));
    ASSERT_NE(w, nullptr);
    QString recno;
    dialogs.expectDialog(QStringLiteral("TFmIncmExpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmExpEd *>(dlg);
        recno = ed->dataSet()->fieldByName(QStringLiteral("recno")).asString();
        typeText(ed->EdItemNo, QStringLiteral("202"));
        typeText(ed->EdAmt, QStringLiteral("55"));
        // The drawer is set on the field directly, with no picker, so the name shown must come
        // from the server's answer.
        ed->dataSet()->fieldByName(QStringLiteral("drawer")).setValue(plat::Variant(QStringLiteral("B002")));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActNew->execute());
    ASSERT_EQ(w->AdsMain->fieldByName(QStringLiteral("recno")).asString(), recno);
    const int name = w->DbgIncmExp->columnOfField(QStringLiteral("empcname"));
    ASSERT_GE(name, 0);
    // recNo() counts from 1 and model rows count from 0, hence the -1.
    const QModelIndex shown = w->DbgIncmExp->model()->index(w->AdsMain->recNo() - 1, name);
    EXPECT_EQ(w->DbgIncmExp->model()->data(shown).toString(), QStringLiteral("陈师傅"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QModelIndex day = w->DbgIncmExp->model()->index(w->AdsMain->recNo() - 1, w->DbgIncmExp->columnOfField(QStringLiteral("Fdate")));
    EXPECT_EQ(w->DbgIncmExp->model()->data(day).toString(), today);
    EXPECT_EQ(rows(QStringLiteral("select Fdate from ABincm where recno=%1").arg(QuotedStr(recno))), QStringList{today});
    // The reloaded row leaves no pending changes in the window's data set.
    EXPECT_EQ(w->AdsMain->changeCount(), 0);
}

// SKX pays toward LB1, so it is a collection, and the editor must open with the input panel
// disabled.
TEST_F(LedgerTest, ACollectionOpensReadOnlyInTheRegisterEditor)
{
    bill("LB1", 500);
    exec(entry("SKX", "LB1", "L1", "2024-03-02 10:00", 200));
    auto *w = open<TFmIncmExp>(QStringLiteral("TFmIncmExp"));
    ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("recno"), plat::Variant(QStringLiteral("SKX"))));
    bool disabled = false;
    dialogs.expectDialog(QStringLiteral("TFmIncmExpEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIncmExpEd *>(dlg);
        disabled = !ed->PanelInput->isEnabled();
        ed->ActCancel->execute();
        return int(plat::mrCancel);
    });
    w->ActEdit->execute();
    EXPECT_TRUE(disabled);
}

TEST_F(LedgerTest, DeletingACollectionTakesBackExactlyWhatItPaid)
{
    bill("LB1", 500);
    bill("LB2", 200);
    bill("LB3", 300);
    // After these rows run, SKA has paid 100 on LB3. SKB's 800 fills LB1 (500), LB2 (200) and the
    // rest of LB3 (100). SKC's 1000 meets fully paid bills, so it all becomes credit. LB4's 600 is
    // then paid from that credit, leaving 400 with the customer.
    exec(entry("SKA", "LB3", "L1", "2024-03-02 10:00", 100));  // LB3 100
    exec(entry("SKB", "LB1", "L1", "2024-03-03 10:00", 800));  // LB1 500, LB2 200, LB3 100
    exec(entry("SKC", "", "L1", "2024-03-04 10:00", 1000));    // LB3 100, 900 credit
    bill("LB4", 600);                                          // credit pays it: from SKC
    ASSERT_EQ(bills(), (QStringList{"LB1|500|0", "LB2|200|0", "LB3|300|0", "LB4|600|0"}));

    auto *w = open<TFmIncmExp>(QStringLiteral("TFmIncmExp"));
    // The lambda locates the row, answers the delete confirmation with Yes, and checks that the
    // row is gone from the loaded set, not only from the server.
    auto remove = [&](const char *recno) {
        ASSERT_TRUE(w->AdsMain->locate(QStringLiteral("recno"), plat::Variant(QString::fromLatin1(recno))));
        dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
        w->ActDelete->execute();
        EXPECT_FALSE(column(w->AdsMain, QStringLiteral("recno")).contains(QString::fromLatin1(recno)));
    };
    // SKB takes back 500 from LB1, 200 from LB2 and 100 from LB3. LB3 keeps SKA's 100 and SKC's
    // 100, so 100 is still owed. SKC's 300 credit then pays toward LB1, which reopens with 200
    // owed. payAmt 1100 is SKA plus SKC, and tolAmt 500 is 200 + 200 + 100 owed.
    remove("SKB");
    // SKC's 300 left over is credit: it pays the reopened LB1, so the open bills are what is owed.
    EXPECT_EQ(bills(), (QStringList{"LB1|300|200", "LB2|0|200", "LB3|200|100", "LB4|600|0"}));
    EXPECT_EQ(money("select payAmt from customer where custno='L1'"), QStringLiteral("1100"));
    EXPECT_EQ(money("select tolAmt from customer where custno='L1'"), QStringLiteral("500"));
    // SKC takes back 300 from LB1 and 600 from LB4. Only SKA's 100 on LB3 remains, and neither
    // deleted row leaves allocation rows behind.
    remove("SKC");
    EXPECT_EQ(bills(), (QStringList{"LB1|0|500", "LB2|0|200", "LB3|100|200", "LB4|0|600"}));
    EXPECT_EQ(money("select payAmt from customer where custno='L1'"), QStringLiteral("100"));
    EXPECT_EQ(money("select count(*) from ABincmAlloc where recno in ('SKB','SKC')"), QStringLiteral("0"));
    // a plain expense row just goes
    remove("R2");
    EXPECT_EQ(money("select count(*) from ABincm where recno='R2'"), QStringLiteral("0"));
}

TEST_F(LedgerTest, ReversingABillHandsItsMoneyBackToTheRowsThatPaidIt)
{
    bill("LB1", 500);
    bill("LB2", 200);
    exec(entry("SKA", "LB1", "L1", "2024-03-02 10:00", 500));
    // Unconfirming LB1 frees SKA's 500. 200 of it pays LB2 and 300 becomes credit, so SKA's only
    // allocation row is LB2|200.
    exec(QStringLiteral("exec Proc_ABillUnConfirm 'LB1'"));
    // SKA's money now pays LB2 and the rest is credit; deleting SKA takes it all back
    EXPECT_EQ(bills(), (QStringList{"LB1|0|500", "LB2|200|0"}));
    EXPECT_EQ(rows(QStringLiteral("select abno,Amt from ABincmAlloc where recno='SKA'")), QStringList{"LB2|200"});
    exec(QStringLiteral("exec Proc_ABincmDelete 'SKA'"));
    // tolAmt is 200 although LB1 shows 500 owed, so the unconfirmed LB1 is not counted in the
    // customer's total.
    EXPECT_EQ(bills(), (QStringList{"LB1|0|500", "LB2|0|200"}));
    EXPECT_EQ(money("select tolAmt from customer where custno='L1'"), QStringLiteral("200"));
}

TEST_F(LedgerTest, FinderConditionsAndTheDetailJump)
{
    auto *q = open<TFmIncmExpQ>(QStringLiteral("TFmIncmExpQ"));
    ASSERT_NE(q, nullptr);
    struct Case
    {
        int flag;
        const char *itemNo;
        bool dates;
        QStringList expected;
    };
    // Radio button 2 finds everything, 1 finds the expense rows and 0 finds the income rows, so
    // button ids are not iFlag values. The dates are set on every pass but apply only when both
    // boxes are checked. A code with a quote mark finds nothing and the query still succeeds.
    const Case cases[] = {
        {2, "", false, {"R4", "R3", "R2", "R1"}},
        {1, "", false, {"R3", "R2"}},
        {0, "", false, {"R1"}},
        {2, "102", false, {"R4", "R1"}},
        {2, "", true, {"R3", "R2"}}, // 03-10 .. 03-31: the evening of the last day counts
        {2, "1'0", false, {}},
    };
    for (const Case &c : cases) {
        q->RgFlag->button(c.flag)->click();
        q->EdItemNo->setText(QString::fromUtf8(c.itemNo));
        q->EdFrom->setDate(QDate(2024, 3, 10));
        q->EdTo->setDate(QDate(2024, 3, 31));
        q->CkFrom->setChecked(c.dates);
        q->CkTo->setChecked(c.dates);
        ASSERT_TRUE(q->ActQueryData->execute());
        EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("recno")), c.expected) << c.flag << c.itemNo;
    }
}

// The finder's pickers are the real ones of the picker module, loaded once as the shell's
// package manager loads it; a pick chooses the row holding `value` in the picker's list.
TEST_F(LedgerTest, FinderPickersFillTheirConditionsAndTheQueryFollows)
{
    loadPickers();
    // R5 is the only row for customer L1, so the customer condition can match it alone.
    exec(QStringLiteral("insert into ABincm(recno,Fdate,Amt,Payee,iFlag,itemno,custno,custname,remark) "
                        "values('R5','2024-03-05 11:00',800,'A001',1,'101','L1','联城建设','收款')"));
    auto *q = open<TFmIncmExpQ>(QStringLiteral("TFmIncmExpQ"));
    ASSERT_NE(q, nullptr);
    const struct
    {
        QToolButton *button;
        QLineEdit *condition;
        const char *picker, *field, *value, *filled;
        QStringList rows;
    } cases[] = {
        {q->BtnCustName, q->EdCustName, "TFmSelectCustomer", "custno", "L1", "联城建设", {"R5"}},
        {q->BtnDrawer, q->EdDrawer, "TFmSelectEmp", "empno", "B002", "陈师傅", {"R2"}},
        {q->BtnItemNo, q->EdItemNo, "TFmSelectiande", "Itemno", "102", "102", {"R4", "R1"}},
    };
    for (const auto &c : cases) {
        // The pick selects the row whose field equals value in the picker's own grid, then
        // confirms with mrOk. If locate fails, the message names the missing value.
        dialogs.expectDialog(QString::fromLatin1(c.picker), [&c](QWidget *picker) {
            auto *grid = picker->findChild<plat::DataGrid *>();
            EXPECT_TRUE(grid && grid->dataSet()->locate(QString::fromLatin1(c.field), plat::Variant(QString::fromLatin1(c.value))))
                << c.picker << " lists no " << c.value;
            return int(plat::mrOk);
        });
        c.button->click();
        EXPECT_EQ(c.condition->text(), QString::fromUtf8(c.filled)) << c.picker;
        ASSERT_TRUE(q->ActQueryData->execute());
        EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("recno")), c.rows) << c.picker;
        // Clearing the condition keeps it from narrowing the next case's query.
        c.condition->clear();
    }

    // a cancelled pick leaves the condition as it was
    q->EdItemNo->setText(QStringLiteral("202"));
    dialogs.expectDialog(QStringLiteral("TFmSelectiande"), [](QWidget *) { return int(plat::mrCancel); });
    q->BtnItemNo->click();
    EXPECT_EQ(q->EdItemNo->text(), QStringLiteral("202"));
}

class CategoryTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // 901 is an unused income kind (iType 0). 902 is an expense kind (iType 1) that R9 uses,
        // which is why deleting it or changing its code is refused.
        execAll({
            QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values('901','押金收入',0)"),
            QStringLiteral("insert into iandeType(ItemNo,TypeName,iType) values('902','罚款支出',1)"),
            QStringLiteral("insert into ABincm(recno,Fdate,Amt,iFlag,itemno) values('R9','2024-03-01',5,-1,'902')"),
        });
        w = open<TFmiandeType>(QStringLiteral("TFmiandeType"));
        ASSERT_NE(w, nullptr);
    }
    // go returns false when no category has that code, leaving the current row where it was.
    bool go(const QString &code) { return w->AdsMain->locate(QStringLiteral("ItemNo"), plat::Variant(code)); }
    TFmiandeType *w = nullptr;
};

TEST_F(CategoryTest, TheListNamesTheKindInsteadOfItsCode)
{
    const plat::DataGrid *g = w->DbgIandeType;
    // The grid hides the iType code and shows iTypeName instead: 1 reads as expense kind and 0 as
    // income kind.
    EXPECT_FALSE(g->isColumnVisible(g->columnOfField(QStringLiteral("iType"))));
    const int kind = g->columnOfField(QStringLiteral("iTypeName"));
    ASSERT_GE(kind, 0);
    EXPECT_TRUE(g->isColumnVisible(kind));
    EXPECT_EQ(g->model()->headerData(kind, Qt::Horizontal).toString(), QStringLiteral("收支类别"));
    ASSERT_TRUE(go(QStringLiteral("902")));
    EXPECT_EQ(g->dataModel()->cellText(w->AdsMain->currentRow(), kind), QStringLiteral("支出类"));
    ASSERT_TRUE(go(QStringLiteral("901")));
    EXPECT_EQ(g->dataModel()->cellText(w->AdsMain->currentRow(), kind), QStringLiteral("收入类"));
}

TEST_F(CategoryTest, DeleteAndCodeChangeAreRefusedWhileInUse)
{
    struct Case
    {
        const char *code;
        const char *message;
    };
    const Case refusals[] = {
        {"201", "系统项目,不能删除!"}, // even with no register row using it
        {"902", "收支类别已引用,不能删除!"},
    };
    // With no register row using it, 201 is still refused as a system item, so that refusal does
    // not depend on use.
    exec(QStringLiteral("delete from ABincm where itemno='201'"));
    for (const Case &c : refusals) {
        ASSERT_TRUE(go(QString::fromUtf8(c.code)));
        dialogs.expectMessage(QString::fromUtf8(c.message));
        w->ActDelete->execute();
        // After each refusal, the category must still exist exactly once.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo=%1").arg(QuotedStr(QString::fromUtf8(c.code)))),
                  QStringLiteral("1"));
    }
    ASSERT_TRUE(go(QStringLiteral("901")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from iandeType where ItemNo='901'")), QStringLiteral("0"));

    // a used category keeps its code; its name may change, and typing the old code back is no change
    ASSERT_TRUE(go(QStringLiteral("902")));
    // Typing 903 for the used 902 is refused and leaves the dialog open, with result 0. The
    // message for that is queued below, before ActEdit runs the dialog. Typing 902 back and
    // renaming it is accepted.
    dialogs.expectDialog(QStringLiteral("TFmIandeTypeEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIandeTypeEd *>(dlg);
        typeText(ed->EdItemNo, QStringLiteral("903"));
        ed->ActOk->execute();
        EXPECT_EQ(ed->modalResult(), 0);
        typeText(ed->EdItemNo, QStringLiteral("902"));
        typeText(ed->EdTypeName, QStringLiteral("违章罚款"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    dialogs.expectMessage(QStringLiteral("收支类型已引用,不能修改!"));
    w->ActEdit->execute();
    // 901 was deleted above, so the 90 prefix now matches only the renamed 902.
    EXPECT_EQ(rows(QStringLiteral("select ItemNo,TypeName from iandeType where ItemNo like '90%'")), QStringList{"902|违章罚款"});
}

TEST_F(CategoryTest, NewCategoryTakesTheKindOfTheChosenBranch)
{
    QTreeWidgetItem *root = w->tvKind->topLevelItem(0);
    // With the root chosen, no kind is known, so ActNew shows the branch message and opens no
    // editor.
    w->tvKindClick(root);
    dialogs.expectMessage(QStringLiteral("请选择右边一个分枝，以便确定新增资料类别"));
    w->ActNew->execute();

    w->tvKindClick(root->child(1)); // 支出类
    // The expense branch filters out every iType 0 row.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("iType")).filter(QStringLiteral("0")).size(), 0) << "expense only";
    dialogs.expectDialog(QStringLiteral("TFmIandeTypeEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmIandeTypeEd *>(dlg);
        // An OK with an empty code raises the empty-code message queued below, and the dialog
        // stays open. The second OK saves 904 with iType 1, taken from the chosen branch.
        ed->ActOk->execute(); // no code
        typeText(ed->EdItemNo, QStringLiteral("904"));
        typeText(ed->EdTypeName, QStringLiteral("路桥费"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    dialogs.expectMessage(QStringLiteral("编号不能为空!"));
    w->ActNew->execute();
    EXPECT_EQ(rows(QStringLiteral("select TypeName,iType from iandeType where ItemNo='904'")), QStringList{"路桥费|1"});
}

} // namespace
