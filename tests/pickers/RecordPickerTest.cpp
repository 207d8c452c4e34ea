// Business-record pickers against the server fixture: out-arguments on OK, none on
// cancel or on an empty list, and what sets each member apart.
#include "CodeTree.h"
#include "DataGrid.h"
#include "Fixture.h"
#include "RecordPickers.h"
#include "ScriptedDialogs.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTest>

using ormalt::CodeTreeBuilder;

// Each test scripts the pickers it opens modally: expect queues one answer for a window class, and
// TearDown fails the test when an answer was never used.
class RecordPickerTest : public PickerTest
{
protected:
    plat::ScriptedDialogs dialogs{[](const QString &why) { ADD_FAILURE() << why.toStdString(); }};
    template <class T>
    void expect(std::function<int(T *)> script)
    {
        // The dialog is matched by T's own meta-object class name, and the widget handed to the
        // script is cast back to T.
        dialogs.expectDialog(QString::fromLatin1(T::staticMetaObject.className()),
                             [script](QWidget *w) { return script(static_cast<T *>(w)); });
    }
    // Reads one field of every row into a list so that whole result sets can be compared; a data
    // set with no fields yet gives an empty list.
    static QStringList column(plat::ClientDataSet *ds, const QString &field)
    {
        QStringList r;
        if (ds->fieldCount() == 0)
            return r;
        // The current record is saved before the walk and restored after it, so a later OK still
        // returns the row the script chose; a record number of zero or less is not restored.
        const int keep = ds->recNo();
        for (ds->first(); !ds->eof(); ds->next())
            r << ds->fieldByName(field).asString();
        if (keep > 0)
            ds->setRecNo(keep);
        return r;
    }
    void TearDown() override
    {
        EXPECT_TRUE(dialogs.done());
        PickerTest::TearDown();
    }
};

// On OK the contract picker copies the chosen row into five texts and six numbers; a refused or
// cancelled pick leaves every out-argument untouched.
TEST_F(RecordPickerTest, ContractOkCancelAndEmptyList)
{
    // OK on the second row: its texts, and the six numbers as zero
    expect<TFmSelectContract>([](TFmSelectContract *f) {
        EXPECT_EQ(column(f->AdsMain, "billno"), (QStringList{"HT001", "HT002"}));
        // Record 2 is made current before ActExit, so HT002 is the row handed back; the numbers
        // went in as 1 to 6 and come back as zero.
        f->AdsMain->setRecNo(2);
        f->ActExit->trigger();
        return plat::mrOk;
    });
    QString bill, custNo, custName, prj, addr;
    double d[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE((new TFmSelectContract)->SelectContract(bill, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]));
    EXPECT_EQ(QStringList({bill, custNo, custName, prj, addr}), QStringList({"HT002", "C2", "乙_公司", "隧道", "西路"}));
    for (double v : d)
        EXPECT_EQ(v, 0.0);

    // a typed "_" matches itself only; a condition matching nothing then OK refuses
    const QString keep = QStringLiteral("keep");
    // Every out-argument gets a marker first, so the checks afterwards show the refused pick wrote
    // none of them.
    bill = custNo = custName = prj = addr = keep;
    d[0] = 9;
    expect<TFmSelectContract>([](TFmSelectContract *f) {
        // An underscore is not a one-character wildcard here: only the customer name 乙_公司 contains
        // one, so HT002 is the only row left.
        f->Conds.value(QStringLiteral("客户名称"))->setText(QStringLiteral("_"));
        f->Conds.value(QStringLiteral("客户名称"))->returnPressed();
        EXPECT_EQ(column(f->AdsMain, "billno"), QStringList{"HT002"});
        // Quotes and comment dashes in a condition are matched as plain text, so no contract is
        // found and the list becomes empty.
        f->Conds.value(QStringLiteral("合同号"))->setText(QStringLiteral("x' or 1=1 --"));
        f->ActSearch->trigger();
        EXPECT_TRUE(f->AdsMain->isEmpty());
        // OK over an empty list still makes SelectContract return false.
        return plat::mrOk;
    });
    EXPECT_FALSE((new TFmSelectContract)->SelectContract(bill, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]));
    EXPECT_EQ(QStringList({bill, custNo, custName, prj, addr}), QStringList(5, keep));
    EXPECT_EQ(d[0], 9.0);

    // Cancel over a full list also returns false and leaves bill at its marker.
    expect<TFmSelectContract>([](TFmSelectContract *) { return plat::mrCancel; });
    EXPECT_FALSE((new TFmSelectContract)->SelectContract(bill, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]));
    EXPECT_EQ(bill, keep);
}

TEST_F(RecordPickerTest, TruckTruckTypeAndCustomer)
{
    // The truck picker has no search action, and its fields carry captions such as 车号.
    expect<TFmSelectCar>([](TFmSelectCar *f) {
        EXPECT_FALSE(f->ActSearch->isVisible());
        EXPECT_EQ(f->AdsMain->fieldByName("carno").displayLabel(), QStringLiteral("车号"));
        return plat::mrOk;
    });
    QString s[8];
    EXPECT_TRUE((new TFmSelectCar)->selectcar(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]));
    // The fifth string comes back empty; s[5] and s[6] are not checked.
    EXPECT_EQ(QStringList({s[0], s[1], s[2], s[3], s[4], s[7]}), QStringList({"7", "泵A", "张三", "李四", "", "37米"}));

    expect<TFmSelectCar>([](TFmSelectCar *) { return plat::mrCancel; });
    s[0] = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectCar)->selectcar(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]));
    EXPECT_EQ(s[0], QStringLiteral("keep"));

    // With no row moved, the row the list opens on is returned: 37米.
    expect<TFmSelectCarType>([](TFmSelectCarType *) { return plat::mrOk; });
    QString ct;
    EXPECT_TRUE((new TFmSelectCarType)->selectCarType(ct));
    EXPECT_EQ(ct, QStringLiteral("37米"));

    expect<TFmSelectCustomer>([](TFmSelectCustomer *f) {
        EXPECT_EQ(column(f->AdsMain, "custno"), (QStringList{"C1", "C2"}));
        // The customer picker opens with the focus in the customer-name condition.
        EXPECT_EQ(f->focusWidget(), f->Conds.value(QStringLiteral("客户名称")));
        f->Conds.value(QStringLiteral("电话号码"))->setText(QStringLiteral("22"));
        // Enter in a condition box searches at once: phone 22 leaves only C2.
        f->Conds.value(QStringLiteral("电话号码"))->returnPressed();
        EXPECT_EQ(column(f->AdsMain, "custno"), QStringList{"C2"});
        EXPECT_EQ(f->focusWidget(), f->Conds.value(QStringLiteral("电话号码")));  // Enter keeps the focus there
        return plat::mrOk;
    });
    QString no, name;
    EXPECT_TRUE((new TFmSelectCustomer)->SelectCustomer(no, name));
    EXPECT_EQ(no + QLatin1Char('|') + name, QStringLiteral("C2|乙_公司"));

    expect<TFmSelectCustomer>([](TFmSelectCustomer *f) {
        // A typed % is taken literally and not as a wildcard, so no customer matches and OK is
        // refused.
        f->Conds.value(QStringLiteral("客户编号"))->setText(QStringLiteral("%"));
        f->ActSearch->trigger();
        EXPECT_TRUE(f->AdsMain->isEmpty());
        return plat::mrOk;
    });
    no = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectCustomer)->SelectCustomer(no, name));
    EXPECT_EQ(no, QStringLiteral("keep"));
}

TEST_F(RecordPickerTest, IncomeExpenseTypesByKind)
{
    // With type 0 the picker lists income types only and hides the kind switch.
    expect<TFmSelectiande>([](TFmSelectiande *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("选择收入类别..."));
        EXPECT_FALSE(f->RgKind->isVisible());
        EXPECT_EQ(column(f->AdsMain, "Itemno"), QStringList{"01"});
        return plat::mrOk;
    });
    QString no, name;
    int type = 0;
    EXPECT_TRUE((new TFmSelectiande)->SelectIande(no, name, type));
    EXPECT_EQ(no, QStringLiteral("01"));
    EXPECT_EQ(type, 0);

    expect<TFmSelectiande>([](TFmSelectiande *f) {
        // Type 2 lists both kinds and shows the switch; the kind of the row chosen comes back in
        // type.
        EXPECT_EQ(f->windowTitle(), QStringLiteral("选择收入/支出类别..."));
        EXPECT_TRUE(f->RgKind->isVisible());
        EXPECT_EQ(column(f->AdsMain, "Itemno"), (QStringList{"01", "02"}));
        // Button 1 (支出) reloads the list with expense types only; first() makes 02 current before
        // OK.
        f->RgKindGroup->button(1)->click();  // "支出"
        EXPECT_EQ(column(f->AdsMain, "Itemno"), QStringList{"02"});
        f->AdsMain->first();
        return plat::mrOk;
    });
    type = 2;
    EXPECT_TRUE((new TFmSelectiande)->SelectIande(no, name, type));
    EXPECT_EQ(no + QLatin1Char('|') + name, QStringLiteral("02|油费"));
    // Type went in as 2 and comes back as 1 for the expense row chosen.
    EXPECT_EQ(type, 1);
}

TEST_F(RecordPickerTest, EmployeesByStatusAndDepartmentTree)
{
    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        // At first only employees with status 在职 are listed, and row 0's status colour is blue.
        EXPECT_EQ(column(f->AdsMain, "empid"), (QStringList{"E1", "E2", "E4"}));  // 在职 only
        EXPECT_EQ(f->statusColour(*f->AdsMain, 0), QColor(Qt::blue));
        QTreeWidgetItem *root = f->TreeDept->topLevelItem(0);
        EXPECT_EQ(root->text(0), QStringLiteral("全部"));
        QTreeWidgetItem *d001 = CodeTreeBuilder::findItem(f->TreeDept, QStringLiteral("001"));
        // Clicking department 001 with false lists E1 and E2; with true the list narrows to E1
        // alone.
        f->treeClicked(d001, false);
        EXPECT_EQ(column(f->AdsMain, "empid"), (QStringList{"E1", "E2"}));
        f->treeClicked(d001, true);
        EXPECT_EQ(column(f->AdsMain, "empid"), QStringList{"E1"});
        // conditions with a quote, and the empty list refused
        f->treeClicked(root, false);
        // A work number holding a quote is searched correctly and finds E4, whose number and name
        // are both O'Neil.
        f->Conds.value(QStringLiteral("工号:"))->setText(QStringLiteral("O'Neil"));
        f->ActSearch->trigger();
        EXPECT_EQ(column(f->AdsMain, "empid"), QStringList{"E4"});
        return plat::mrOk;
    });
    QString id, no, name;
    EXPECT_TRUE((new TFmSelectEmp)->selectEmp(id, no, name));
    EXPECT_EQ(QStringList({id, no, name}), QStringList({"E4", "O'Neil", "O'Neil"}));

    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        // A change of status takes effect only on ActSearch: 离职 lists E3 in grey, 退休 lists nobody,
        // and OK on that empty list returns false.
        f->CbStatus->setCurrentText(QStringLiteral("离职"));
        f->ActSearch->trigger();
        EXPECT_EQ(column(f->AdsMain, "empid"), QStringList{"E3"});
        EXPECT_EQ(f->statusColour(*f->AdsMain, 0), QColor(Qt::gray));
        f->CbStatus->setCurrentText(QStringLiteral("退休"));
        f->ActSearch->trigger();
        EXPECT_TRUE(f->AdsMain->isEmpty());
        return plat::mrOk;
    });
    id = QStringLiteral("keep");
    EXPECT_FALSE((new TFmSelectEmp)->selectEmp(id, no, name));
    EXPECT_EQ(id, QStringLiteral("keep"));
}

// The work number already in the calling box is where the list opens; confirming at once
// takes that person.
TEST_F(RecordPickerTest, EmployeePickerOpensOnTheWorkNumberTyped)
{
    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        // The 002 passed in no makes the grid open on row 1 (E2), so OK at once returns E2 and
        // leaves no as 002.
        EXPECT_EQ(f->DBGridEh1->currentIndex().row(), 1);
        return plat::mrOk;
    });
    QString id, no = QStringLiteral("002"), name;
    EXPECT_TRUE((new TFmSelectEmp)->selectEmp(id, no, name));
    EXPECT_EQ(QStringList({id, no, name}), QStringList({"E2", "002", "李四"}));
}

TEST_F(RecordPickerTest, PurchaseOrderLinesItemNosAndAllItems)
{
    // pick gathers every out-argument of one purchase-order pick; the three runs below reuse and
    // overwrite its fields.
    ProvBillPick pick;

    // lines 1 and 3 selected
    expect<TFmSelectProvBill>([](TFmSelectProvBill *f) {
        EXPECT_EQ(column(f->AdsMain, "BillNo"), QStringList{"CG1"});  // audited, CG3 has iState 1
        EXPECT_EQ(column(f->AdsDetail, "ItemNo"), (QStringList{"1", "2", "3"}));
        QItemSelectionModel *sel = f->DBGridEh2->selectionModel();
        // Rows 0 and 2 of the line grid are selected, so only item numbers 1 and 3 come back, with
        // all false.
        sel->select(f->DBGridEh2->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(f->DBGridEh2->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return plat::mrOk;
    });
    EXPECT_TRUE(pick.run(new TFmSelectProvBill));
    EXPECT_EQ(pick.items, (QStringList{"1", "3"}));
    EXPECT_FALSE(pick.all);
    EXPECT_EQ(QStringList({pick.bill, pick.dept, pick.deptName, pick.prov, pick.provName}), QStringList({"CG1", "003", "材料库", "P1", "供应甲"}));
    EXPECT_EQ(pick.qty, 6.0);
    pump();  // the picker is gone; the caller still holds the lines
    EXPECT_EQ(column(&pick.detail, "ItemNo"), (QStringList{"1", "2", "3"}));

    // none selected: every line, AllItems true, appended to the caller's list
    expect<TFmSelectProvBill>([](TFmSelectProvBill *) { return plat::mrOk; });
    pick.items = QStringList{"x"};
    EXPECT_TRUE(pick.run(new TFmSelectProvBill));
    EXPECT_EQ(pick.items, (QStringList{"x", "1", "2", "3"}));
    EXPECT_TRUE(pick.all);

    // unaudited orders only; a supplier with no order gives an empty list: refused
    expect<TFmSelectProvBill>([](TFmSelectProvBill *f) {
        // Clicking CkAudited switches the list to unaudited orders, which leaves CG2.
        f->CkAudited->click();
        EXPECT_EQ(column(f->AdsMain, "BillNo"), QStringList{"CG2"});
        // The first supplier under the tree root has no unaudited order, so searching empties both
        // the order list and the line list.
        QTreeWidgetItem *p1 = f->TreeProv->topLevelItem(0)->child(0);
        f->TreeProv->setCurrentItem(p1);
        p1->setSelected(true);
        f->ActSearch->trigger();
        EXPECT_TRUE(f->AdsMain->isEmpty());
        EXPECT_TRUE(f->AdsDetail->isEmpty());
        return plat::mrOk;
    });
    // Markers show that the refused pick writes neither bill nor items.
    pick.bill = QStringLiteral("keep");
    pick.items.clear();
    EXPECT_FALSE(pick.run(new TFmSelectProvBill));
    EXPECT_EQ(pick.bill, QStringLiteral("keep"));
    EXPECT_TRUE(pick.items.isEmpty());
}

TEST_F(RecordPickerTest, EmployeeKeysQuickSearchAndCaptionsAfterAReload)
{
    // Tests the employee picker's keyboard: the arrows move the list from a condition box or the
    // quick search, the quick search jumps by id, number or name, a reload keeps captions and
    // footers, and Enter chooses.
    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        auto current = [f] { return f->AdsMain->fieldByName("empid").asString(); };
        auto key = [](QWidget *w, int k) {
            // sendEvent hands the key straight to the widget, so it is handled even when that
            // widget has no focus.
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        EXPECT_EQ(current(), QStringLiteral("E1"));
        // Up and Down in a condition field and in the quick search move the list cursor
        QLineEdit *duty = f->Conds.value(QStringLiteral("职务:"));
        // Two Downs from E1 land on E4, the third listed row, because only E1, E2 and E4 are
        // working.
        key(duty, Qt::Key_Down);
        key(duty, Qt::Key_Down);
        EXPECT_EQ(current(), QStringLiteral("E4"));
        key(f->EdQuick, Qt::Key_Up);
        EXPECT_EQ(current(), QStringLiteral("E2"));
        // the quick search: id, else number, else name ...
        f->EdQuick->setText(QStringLiteral("o'n"));
        EXPECT_EQ(current(), QStringLiteral("E4"));
        f->EdQuick->setText(QStringLiteral("e1"));
        EXPECT_EQ(current(), QStringLiteral("E1"));
        f->EdQuick->setText(QStringLiteral("李"));
        EXPECT_EQ(current(), QStringLiteral("E2"));
        // a second load keeps the captions and the grid's footers
        f->ActSearch->trigger();
        EXPECT_EQ(f->AdsMain->fieldByName("empno").displayLabel(), QStringLiteral("工号"));
        EXPECT_EQ(f->DBGridEh1->footerText(f->DBGridEh1->columnOfField("EmpNo")), QStringLiteral("合计:"));
        // The EmpcName footer shows the row count, 3, and the EmpNo footer shows the label 合计:.
        EXPECT_EQ(f->DBGridEh1->footerText(f->DBGridEh1->columnOfField("EmpcName")), QStringLiteral("3"));
        // Enter in the quick search chooses the current row
        f->EdQuick->setText(QStringLiteral("E2"));
        f->EdQuick->returnPressed();
        // The picker's own modal result is returned, so the pick succeeds only if Enter in the
        // quick search closed it with OK.
        return f->modalResult();
    });
    QString id, no, name;
    EXPECT_TRUE((new TFmSelectEmp)->selectEmp(id, no, name));
    EXPECT_EQ(QStringList({id, no, name}), QStringList({"E2", "002", "李四"}));
    pump();
}

// The "身份证号:" box finds an employee by the ID-card number typed there, never by the
// work number.
TEST_F(RecordPickerTest, EmployeeIdCardBoxFindsTheIdCardNumber)
{
    expect<TFmSelectEmp>([](TFmSelectEmp *f) {
        QLineEdit *idBox = f->Conds.value(QStringLiteral("身份证号:"));
        const struct
        {
            const char *typed;
            QStringList found;
        } cases[] = {
            {"440300198001010011", {"E1"}},
            {"E1", {}}, // a work number is not an ID-card number
            {"", {"E1", "E2", "E4"}},
        };
        // Each case clears the box with select-all and Backspace, types key by key and presses
        // Enter, so the search runs through the box's own key handling.
        for (const auto &c : cases) {
            SCOPED_TRACE(c.typed);
            idBox->setFocus();
            idBox->selectAll();
            QTest::keyClick(idBox, Qt::Key_Backspace);
            QTest::keyClicks(idBox, QString::fromLatin1(c.typed));
            QTest::keyClick(idBox, Qt::Key_Return);
            EXPECT_EQ(column(f->AdsMain, "empid"), c.found);
            // The grid model must show as many rows as the data set holds.
            EXPECT_EQ(f->DBGridEh1->model()->rowCount(), c.found.size());
        }
        // The full ID-card number leaves E1 current, so OK returns 001 and 张三.
        idBox->setText(QStringLiteral("440300198001010011"));
        QTest::keyClick(idBox, Qt::Key_Return);
        return int(plat::mrOk);
    });
    QString id, no, name;
    EXPECT_TRUE((new TFmSelectEmp)->selectEmp(id, no, name));
    EXPECT_EQ(QStringList({id, no, name}), QStringList({"E1", "001", "张三"}));
    pump();
}

TEST_F(RecordPickerTest, IncomeTypeColumnsAndPurchaseOrderGridKeysAndFooters)
{
    expect<TFmSelectiande>([](TFmSelectiande *f) {
        QStringList shown;
        // Only the visible columns are collected, so the income type's hidden fields do not appear
        // in the list.
        for (int c : f->DBGridEh1->visibleColumns())
            shown << f->DBGridEh1->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(shown, (QStringList{"类别码", "名称", "备注"}));
        return plat::mrCancel;
    });
    QString no, name;
    int type = 2;
    // Cancel leaves type at 2.
    EXPECT_FALSE((new TFmSelectiande)->SelectIande(no, name, type));
    EXPECT_EQ(type, 2);

    ProvBillPick pick;
    expect<TFmSelectProvBill>([](TFmSelectProvBill *f) {
        // The footers sum the order amount (60) for CG1, and the line quantity (6) and line amount
        // (60).
        EXPECT_EQ(f->DBGridEh1->footerValue(f->DBGridEh1->columnOfField("GoodsAmt")), 60.0);
        EXPECT_EQ(f->DBGridEh2->footerValue(f->DBGridEh2->columnOfField("Qty")), 6.0);
        EXPECT_EQ(f->DBGridEh2->footerValue(f->DBGridEh2->columnOfField("Amount")), 60.0);
        // Enter on the order grid chooses
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter sent to the order grid closes the picker with OK, which comes back through
        // modalResult.
        QCoreApplication::sendEvent(f->DBGridEh1, &enter);
        return f->modalResult();
    });
    EXPECT_TRUE(pick.run(new TFmSelectProvBill));
    EXPECT_EQ(pick.bill, QStringLiteral("CG1"));
    pump();
}

// Each picker runs twice, once cancelled over a full list and once confirmed while every server
// read returns nothing; every out-argument must keep its marker both times.
TEST_F(RecordPickerTest, CancelOrAnEmptyListLeavesEveryOutArgumentAlone)
{
    const QString keep = QStringLiteral("keep");
    QString s[8];
    double d[6];
    int type = 7;
    bool flag = true;
    QStringList items;
    plat::ClientDataSet detail;
    // The caller's detail set starts with a single line, 9; after the failed pick it must still
    // hold that line, and detailPtr must still point at it.
    detail.loadPacket(textPacket({"ItemNo"}, {{"9"}}));
    plat::ClientDataSet *detailPtr = &detail;
    auto reset = [&] {
        for (QString &v : s)
            v = keep;
        for (double &v : d)
            v = 7;
        type = 7;
        flag = true;
        items = QStringList{"x"};
    };
    struct Member
    {
        QString cls;
        std::function<bool()> run;
    };
    const QList<Member> members{
        {"TFmSelectContract", [&] { return (new TFmSelectContract)->SelectContract(s[0], s[1], s[2], s[3], s[4], d[0], d[1], d[2], d[3], d[4], d[5]); }},
        {"TFmSelectCar", [&] { return (new TFmSelectCar)->selectcar(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]); }},
        {"TFmSelectCarType", [&] { return (new TFmSelectCarType)->selectCarType(s[0]); }},
        {"TFmSelectCustomer", [&] { return (new TFmSelectCustomer)->SelectCustomer(s[0], s[1]); }},
        {"TFmSelectiande", [&] { return (new TFmSelectiande)->SelectIande(s[0], s[1], type); }},
        {"TFmSelectEmp", [&] { return (new TFmSelectEmp)->selectEmp(s[0], s[1], s[2]); }},
        {"TFmSelectProvBill", [&] { return (new TFmSelectProvBill)->selectProvBill(s[0], s[1], s[2], s[3], s[4], flag, detailPtr, items, d[0]); }},
    };
    // The fixture's read hook is saved so that it can be put back once both passes are done.
    const auto serverRead = shell->getData;
    // cancelled with rows listed; then confirmed while every server read fails (an empty list)
    for (bool failedRead : {false, true}) {
        if (failedRead)
            shell->getData = [](const QString &) { return plat::Variant(); };
        for (const Member &m : members) {
            reset();
            dialogs.expectDialog(m.cls, [failedRead](QWidget *) { return int(failedRead ? plat::mrOk : plat::mrCancel); });
            EXPECT_FALSE(m.run()) << m.cls.toStdString();
            EXPECT_EQ(QStringList(std::begin(s), std::end(s)), QStringList(8, keep)) << m.cls.toStdString();
            // d[0] and d[5] are each reset to 7, so a sum of 14 shows neither was overwritten.
            EXPECT_EQ(d[0] + d[5], 14.0) << m.cls.toStdString();
            EXPECT_EQ(type, 7);
            EXPECT_TRUE(flag);
            EXPECT_EQ(items, QStringList{"x"});
            EXPECT_EQ(detailPtr, &detail);
            EXPECT_EQ(column(&detail, "ItemNo"), QStringList{"9"});
        }
    }
    shell->getData = serverRead;
    pump();
}

TEST_F(RecordPickerTest, PurchaseOrderLinesFollowTheKeyboard)
{
    QString msg;
    // Adds an unaudited order, CG5, with a single line, item 7; it is dated after CG2, so it is
    // listed first, and it is deleted again at the end.
    ASSERT_TRUE(calls->execMySQL(
        QStringLiteral("insert into Purchase(BillNo,ProvNo,Deptid,bTrans,iState,iPayState,GoodsQty,GoodsAmt,CreateTime) "
                       "values('CG5','P2','003',0,0,0,4,40,'2026-01-06') "
                       "insert into PurchaseDtl(BillNO,ItemNo,Goodsid,unit,Qty,Price,Amount) values('CG5',7,'G2','把',4,10,40)"),
        msg, true))
        << msg.toStdString();
    ProvBillPick pick;
    expect<TFmSelectProvBill>([](TFmSelectProvBill *f) {
        f->CkAudited->click(); // the unaudited orders, newest first: CG5 and CG2 (no lines)
        EXPECT_EQ(column(f->AdsMain, "BillNo"), (QStringList{"CG5", "CG2"}));
        EXPECT_EQ(column(f->AdsDetail, "ItemNo"), QStringList{"7"});
        auto key = [f](int k) {
            QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
            QCoreApplication::sendEvent(f->DBGridEh1, &e);
        };
        key(Qt::Key_Down);
        EXPECT_EQ(f->AdsMain->fieldByName("BillNo").asString(), QStringLiteral("CG2"));
        EXPECT_TRUE(f->AdsDetail->isEmpty());
        key(Qt::Key_Up);
        EXPECT_EQ(column(f->AdsDetail, "ItemNo"), QStringList{"7"});
        // Return on the order grid chooses CG5; no line is selected, so every line is returned,
        // here only 7.
        key(Qt::Key_Return);
        return f->modalResult();
    });
    EXPECT_TRUE(pick.run(new TFmSelectProvBill));
    EXPECT_EQ(pick.bill, QStringLiteral("CG5"));
    EXPECT_EQ(pick.items, QStringList{"7"});
    pump();
    // Removes CG5 and its line again once the pick is checked.
    ASSERT_TRUE(calls->execMySQL(QStringLiteral("delete from PurchaseDtl where BillNO='CG5' delete from Purchase where BillNo='CG5'"),
                                 msg, true))
        << msg.toStdString();
}
