// The customer window, its editor and the customer finder against the stand-in server:
// the filters and the quick search over the loaded rows, new customers numbered and
// checked before saving, and deletes refused while another table still names the customer.
#include "ModuleWindowTest.h"

#include "customers/CustomerEd.h"
#include "customers/CustomerQ.h"
#include "customers/Customers.h"

#include "DataGrid.h"
#include "DbEditors.h"

#include <QButtonGroup>
#include <QAbstractButton>
#include <QLineEdit>

namespace {

// Fixture for the customer window: the setup empties the customer tables and seeds five customers,
// then opens the window. Each test reads or drives that window through `w`.
class CustomerTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // The rows naming customers are deleted before the customer rows, so no reference from an
        // earlier test blocks a delete. The CustNo number row is removed as well, so new numbering
        // starts without a leftover maximum. The seeded rows are: 1302, 0 paid of 350.5 less 100;
        // 9999, the walk-in kind (cType 1); C101, cash; C200 and C300, payway 1.
        execAll({
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from Contract"),
            QStringLiteral("delete from AbillInfo"),
            QStringLiteral("delete from customer"),
            QStringLiteral("delete from MaxBillNo where BillType='CustNo'"),
            QStringLiteral("insert into customer(custno,custName,Addr,Telno,payway,cType,payAmt,conAmt) "
                           "values('1302','北区混凝土','滨海路','0755-1',1,0,100,350.5)"),
            QStringLiteral("insert into customer(custno,custName,Addr,Telno,payway,cType,payAmt,conAmt) "
                           "values('9999','临时客户','','',0,1,0,0)"),
            QStringLiteral("insert into customer(custno,custName,Addr,Telno,payway,cType,payAmt,conAmt) "
                           "values('C101','城东建设','13号路','555',0,0,20,20)"),
            QStringLiteral("insert into customer(custno,custName,Addr,Telno,payway,cType,payAmt,conAmt) "
                           "values('C200','13局工程','东路','777',1,0,0,80)"),
            QStringLiteral("insert into customer(custno,custName,Addr,Telno,payway,cType,payAmt,conAmt) "
                           "values('C300','Abc路桥','X','1380000',1,0,0,0)"),
        });
        // Opened only after the seed rows exist, so the window's first load lists exactly these
        // five.
        w = open<TFmCustomer>(QStringLiteral("TFmCustomer"));
        ASSERT_NE(w, nullptr);
    }

    // The custno column of the loaded rows, in the order the window holds them.
    QStringList listed() { return column(w->AdsMain, QStringLiteral("custno")); }
    QString current() { return w->AdsMain->fieldByName(QStringLiteral("custno")).asString(); }
    // Moves the window's current row to that number; false when no loaded row has it.
    bool go(const QString &custNo) { return w->AdsMain->locate(QStringLiteral("custno"), plat::Variant(custNo)); }

    TFmCustomer *w = nullptr;
};

TEST_F(CustomerTest, OpensWithEveryColumnCaptionedAndTheSettlingWay)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("客户管理"));
    EXPECT_EQ(listed(), (QStringList{"1302", "9999", "C101", "C200", "C300"}));
    QStringList uncaptioned;
    for (int c = 0; c < w->DbgCustomer->columnCount(); ++c) {
        const QString field = w->DbgCustomer->column(c).fieldName;
        const QString title = w->DbgCustomer->model()->headerData(c, Qt::Horizontal).toString();
        // A visible column counts as uncaptioned when its header is empty or only repeats the
        // field name, compared without letter case.
        if (w->DbgCustomer->isColumnVisible(c) && (title.isEmpty() || title.compare(field, Qt::CaseInsensitive) == 0))
            uncaptioned << field;
    }
    EXPECT_TRUE(uncaptioned.isEmpty()) << uncaptioned.join(QLatin1Char(',')).toStdString();
    // payway 1 reads 月结 and payway 0 reads 现金, following the seed order 1302, 9999, C101, C200,
    // C300.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("PayWayDesc")),
              (QStringList{"月结", "现金", "现金", "月结", "月结"}));
    // the balance is what the customer still owes: project amount less what was paid
    ASSERT_TRUE(go(QStringLiteral("1302")));
    // For 1302 this is conAmt 350.5 less payAmt 100, giving 250.5.
    EXPECT_DOUBLE_EQ(w->AdsMain->fieldByName(QStringLiteral("tolAmt")).asFloat(), 250.5);
}

TEST_F(CustomerTest, OnlyTheLatestChosenFilterApplies)
{
    // Only 9999 has cType 1.
    w->RgCustType->button(1)->click(); // 临时
    EXPECT_EQ(listed(), QStringList{"9999"});
    w->RgCustType->button(0)->click(); // 合同
    EXPECT_EQ(listed(), (QStringList{"1302", "C101", "C200", "C300"}));
    w->RgCustType->button(1)->click();
    // C200 and C300 would fail the 临时 filter chosen just before, so seeing all three payway-1
    // customers shows that the earlier choice was dropped.
    w->RgPayWay->button(1)->click(); // 月结 replaces the kind filter
    EXPECT_EQ(listed(), (QStringList{"1302", "C200", "C300"}));
    w->RgPayWay->button(0)->click(); // 现金, walk-in included
    EXPECT_EQ(listed(), (QStringList{"9999", "C101"}));
    // The third payway button lifts the filter, so all five rows show again.
    w->RgPayWay->button(2)->click();
    EXPECT_EQ(listed().size(), 5);
}

TEST_F(CustomerTest, QuickSearchTriesNumberThenNameAddressAndTelephone)
{
    struct Case
    {
        const char *typed;
        const char *expected;
    };
    // The cases run in order and share the current row. The "zz" case expects C300 only because
    // the "138" case before it left the row there.
    const Case cases[] = {
        {"13", "1302"},   // number first, though C200's name and C101's address begin with it too
        {"c2", "C200"},   // letter case ignored
        {"abc", "C300"},  // by name
        {"13号", "C101"}, // by address
        {"138", "C300"},  // by telephone
        {"zz", "C300"},   // no match: the list stays where it is
    };
    // Focus goes to the quick-search box first, so the typed keys reach it.
    for (const Case &c : cases) {
        w->EdQuick->setFocus();
        ModuleWindowTest::typeText(w->EdQuick, QString::fromUtf8(c.typed));
        EXPECT_EQ(current(), QString::fromUtf8(c.expected)) << c.typed;
    }
}

// A new customer is numbered and defaulted; its 建档日期 is the day, without a clock time, in the
// editor, in the list and as stored, as the customers made before.
TEST_F(CustomerTest, NewCustomerIsNumberedDefaultedAndSaved)
{
    QString shown, shownDay;
    // The handler runs when ActNew opens the editor. It records the proposed number and date,
    // fills the name and telephone, then confirms. Any other dialog is cancelled.
    dialogs.expectDialog(QStringLiteral("TFmCustomerEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCustomerEd *>(dlg);
        if (!ed)
            return int(plat::mrCancel);
        shown = ed->EdCustNo->text();
        shownDay = ed->EdCreateDate->text();
        EXPECT_FALSE(ed->EdCustNo->isReadOnly());
        typeText(ed->EdCustName, QStringLiteral("港湾建材"));
        typeText(ed->EdTelno, QStringLiteral("0755-9"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActNew->execute());
    ASSERT_FALSE(shown.isEmpty());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Besides the typed name and telephone, the saved row carries the defaults 0 for payway,
    // payDay and cType, the logged-in user as creater, and the day with no time part.
    EXPECT_EQ(rows(QStringLiteral("select custName,Telno,payway,payDay,cType,creater,createdate from customer where custno=%1")
                       .arg(QuotedStr(shown))),
              QStringList{QStringLiteral("港湾建材|0755-9|0|0|0|%1|%2").arg(zentor::TestServer::demoUser(), today)});
    EXPECT_EQ(shownDay, today);
    ASSERT_TRUE(go(shown));
    // The date is also checked as the grid shows it on the new customer's row, not only as stored.
    EXPECT_EQ(w->DbgCustomer->dataModel()->cellText(w->AdsMain->currentRow(), w->DbgCustomer->columnOfField(QStringLiteral("createdate"))),
              today);

    // an existing customer's number can no longer be typed over
    ASSERT_TRUE(go(QStringLiteral("C101")));
    // The same editor now opens through ActEdit on C101. Here the number box is read-only, and
    // only the address change must be saved.
    dialogs.expectDialog(QStringLiteral("TFmCustomerEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmCustomerEd *>(dlg);
        EXPECT_TRUE(ed->EdCustNo->isReadOnly());
        typeText(ed->EdAddr, QStringLiteral("城东大道1号"));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_EQ(scalar(QStringLiteral("select Addr from customer where custno='C101'")), QStringLiteral("城东大道1号"));
}

TEST_F(CustomerTest, SaveRefusalsKeepTheEditorOpenAndSaveNothing)
{
    struct Case
    {
        const char *no;
        const char *name;
        const char *message;
    };
    const Case cases[] = {
        {"", "有名无号", "客户编号不能为空."},
        {"C900", "", "客户名称不能为空."},
        {"1302", "重号客户", "客户编号重复，请重新编号!"},
    };
    for (const Case &c : cases) {
        bool stayedOpen = false;
        dialogs.expectDialog(QStringLiteral("TFmCustomerEd"), [&](QWidget *dlg) {
            auto *ed = qobject_cast<TFmCustomerEd *>(dlg);
            // Each editor is emptied by select-all and Delete. Text is typed only when the case
            // has some, so an empty case leaves the box blank.
            for (auto [editor, text] : {std::pair{ed->EdCustNo, c.no}, std::pair{ed->EdCustName, c.name}}) {
                editor->setFocus();
                editor->selectAll();
                QTest::keyClick(editor, Qt::Key_Delete);
                if (*text)
                    typeText(editor, QString::fromUtf8(text));
            }
            ed->ActOk->execute();
            // A modal result of 0 means OK was refused and the editor is still open. Cancel then
            // closes it, so the next case can open a fresh one.
            stayedOpen = ed->modalResult() == 0;
            if (stayedOpen)
                ed->ActCancel->execute();
            return ed->modalResult();
        });
        dialogs.expectMessage(QString::fromUtf8(c.message));
        w->ActNew->execute();
        EXPECT_TRUE(stayedOpen) << c.message;
        // The count stays at the five seeded rows. For the duplicate-number case, 1302 also keeps
        // its seeded name.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from customer")), QStringLiteral("5")) << c.message;
        EXPECT_EQ(scalar(QStringLiteral("select custName from customer where custno='1302'")),
                  QStringLiteral("北区混凝土"));
    }
}

TEST_F(CustomerTest, DeleteIsRefusedWhileAnotherTableNamesTheCustomer)
{
    struct Case
    {
        const char *custNo;
        const char *reference; // a row that names the customer, or none
        const char *message;   // the refusal, or none: deleted after the question
    };
    // Every refusal names the referencing table. The last case's statement deletes the bill added
    // by the case before, so 9999 is left with no reference and is refused only as the reserved
    // row.
    const Case cases[] = {
        {"C101", "insert into abill(abno,custno,istat) values('T1','C101',2)", "客户资料已引用,不能删除!表(abill 泵送单)"},
        {"C200", "insert into ABincm(recno,custno,iFlag,Amt) values('T2','C200',1,5)", "客户资料已引用,不能删除!表(abincm 收入表)"},
        {"C300", "insert into Contract(billno,custno) values('T3','C300')", "客户资料已引用,不能删除!表(Contract 合同表)"},
        {"1302", "insert into AbillInfo(pabno,custno) values('T4','1302')", "客户资料已引用,不能删除!表(AbillInfo 工程明细)"},
        // the walk-in customer with bills hears about the bills, without them about the reserved row
        {"9999", "insert into abill(abno,custno,istat) values('T5','9999',1)", "客户资料已引用,不能删除!表(abill 泵送单)"},
        {"9999", "delete from abill where abno='T5'", "系统保留项,不能删除!"},
    };
    for (const Case &c : cases) {
        // References added by earlier cases are left in place. Each case uses a different
        // customer, except 9999, whose second case removes its own bill.
        exec(QString::fromUtf8(c.reference));
        ASSERT_TRUE(go(QString::fromUtf8(c.custNo))) << c.custNo;
        dialogs.expectMessage(QString::fromUtf8(c.message));
        w->ActDelete->execute();
        // Whatever the message, the customer row must still exist after the refused delete.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from customer where custno=%1").arg(QuotedStr(QString::fromUtf8(c.custNo)))),
                  QStringLiteral("1"))
            << c.message;
    }
    // This removes C300's only reference, so its delete now reaches the confirming question.
    exec(QStringLiteral("delete from Contract"));
    ASSERT_TRUE(go(QStringLiteral("C300")));
    // The question is answered Yes, and the row goes both from the table and from the loaded list.
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from customer where custno='C300'")), QStringLiteral("0"));
    EXPECT_EQ(listed(), (QStringList{"1302", "9999", "C101", "C200"}));
}

TEST_F(CustomerTest, FinderConditionsMatchTypedTextLiterally)
{
    // The D1 and D2 names differ only in "%" against "0", and their remarks differ only in "_"
    // against "z". A condition that treated either character as a pattern would match both rows.
    // D1 has payway 1 and D2 has payway 0.
    exec(QStringLiteral("insert into customer(custno,custName,Remark,payway) values('D1','O''Neil 50%','x_y',1)"));
    exec(QStringLiteral("insert into customer(custno,custName,Remark,payway) values('D2','O''Neil 500','xzy',0)"));
    auto *q = open<TFmCustomerQ>(QStringLiteral("TFmCustomerQ"));
    ASSERT_NE(q, nullptr);
    // Seven rows: the five seeded customers plus D1 and D2.
    EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("custno")).size(), 7) << "shown with every customer";
    EXPECT_EQ(q->AdsQueryData->fieldByName(QStringLiteral("custName")).displayLabel(), QStringLiteral("客户名称"));

    struct Case
    {
        const char *name;
        const char *remark;
        int payWay;
        QStringList expected;
    };
    // The first case finds D1 only, though typed in lower case with a quote and a percent sign. So
    // case is ignored, and the quote and the percent sign are matched as plain characters. Button
    // 2 takes every payway, 0 cash and 1 monthly. A name of spaces alone adds no name condition,
    // leaving the payway-1 customers.
    const Case cases[] = {
        {"o'neil 50%", "", 2, {"D1"}},
        {"O'Neil", "", 2, {"D1", "D2"}},
        {"O'Neil", "", 0, {"D2"}},
        {"", "x_y", 2, {"D1"}},
        {"  ", "", 1, {"1302", "C200", "C300", "D1"}},
    };
    for (const Case &c : cases) {
        q->EdCustName->setText(QString::fromUtf8(c.name));
        q->EdRemark->setText(QString::fromUtf8(c.remark));
        q->RgPayWay->button(c.payWay)->click();
        ASSERT_TRUE(q->ActQueryData->execute());
        EXPECT_EQ(column(q->AdsQueryData, QStringLiteral("custno")), c.expected) << c.name << "/" << c.remark;
    }
}

} // namespace
