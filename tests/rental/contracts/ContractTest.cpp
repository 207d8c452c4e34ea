// The contract window, its editor with the price lines and the contract search against the
// stand-in server: the customer tree, lines that follow the list, a contract saved with its
// lines in one go, pending lines never dropped when the server refuses them, and a delete
// that takes the lines along.
#include "ModuleWindowTest.h"

#include "contracts/ContractEd.h"
#include "contracts/ContractQ.h"
#include "contracts/ContractRules.h"
#include "contracts/Contracts.h"

#include "DataGrid.h"
#include "ImageList.h"
#include "DbEditors.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Drives the contract window TFmContract and the dialogs it opens, TFmContractEd and TFmContractQ,
// against a server seeded in SetUp. The dialogs are modal, so each test registers a script with
// dialogs.expectDialog, or an answer with expectMessage, before the action that opens it. The
// script acts on the dialog and returns its modalResult. Results are then read back from the
// server through rows, scalar and lines, or from the window's AdsMain and AdsPrice data sets.
class ContractTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        // Every test starts from three contracts: HT1 with two lines and HT3 with none, both for
        // C1, and HT2 with one line for C2. HT2's project name holds a quote and a percent sign
        // for the search cases. Lines are deleted before contracts, and the MaxBillNo row for
        // contracts is cleared as well.
        execAll({
            QStringLiteral("delete from ContractDtl"),
            QStringLiteral("delete from Contract"),
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from AbillInfo"),
            QStringLiteral("delete from customer"),
            QStringLiteral("delete from MaxBillNo where BillType='Contract'"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('C1','城东建设',1,0)"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('C2','北区混凝土',0,0)"),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values('HT1','2024-03-01','C1','城东建设','东区厂房')"),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values('HT2','2024-03-05','C2','北区混凝土','O''Neil 50% 大楼')"),
            QStringLiteral("insert into Contract(billno,Fdate,custno,custname,prjName) values('HT3','2024-04-20','C1','城东建设','西区仓库')"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values('HT1','37米',18,2800,1200,1800)"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values('HT1','46米',22,3500,1500,2200)"),
            QStringLiteral("insert into ContractDtl(billno,ctname,priceFL,priceTB,priceTB2,priceTB3) values('HT2','52米',25,4200,1800,2600)"),
        });
        w = open<TFmContract>(QStringLiteral("TFmContract"));
        ASSERT_NE(w, nullptr);
    }

    bool go(const QString &billNo) { return w->AdsMain->locate(QStringLiteral("billno"), plat::Variant(billNo)); }
    // Customer nodes are the root's children whose text begins with the number in brackets, as in
    // "(C1)城东建设". The closing bracket keeps C1 from matching a C10. Returns nullptr when no node
    // matches.
    QTreeWidgetItem *customerNode(const QString &custNo)
    {
        QTreeWidgetItem *root = w->tvCustomer->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0).startsWith(QStringLiteral("(%1)").arg(custNo)))
                return root->child(i);
        return nullptr;
    }
    QStringList lines(const QString &billNo)
    {
        // Each row comes back as "ctname|priceFL" in itemno order, for example "37米|18".
        return rows(QStringLiteral("select ctname,priceFL from ContractDtl where billno=%1 order by itemno").arg(QuotedStr(billNo)));
    }

    TFmContract *w = nullptr;
};

TEST_F(ContractTest, TreeChoosesTheCustomerAndTheLinesFollowTheList)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("租赁合同"));
    QTreeWidgetItem *root = w->tvCustomer->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("全部客户"));
    EXPECT_EQ(root->childCount(), 2);
    // the list's pictures: root 28 and customers 29, both 30 while selected
    const auto picture = [](const QIcon &icon, QIcon::Mode mode) { return icon.pixmap(QSize(16, 16), mode).toImage(); };
    const QIcon chosen = plat::imageListIcon(30);
    // The root shows image 28 and the first customer shows 29. In the selected mode each shows
    // image 30, compared as 16×16 pictures.
    for (const auto &[node, image] : {std::pair{root, 28}, std::pair{root->child(0), 29}}) {
        const QIcon icon = node->icon(0);
        ASSERT_FALSE(icon.isNull()) << image;
        EXPECT_EQ(picture(icon, QIcon::Normal), picture(plat::imageListIcon(image), QIcon::Normal)) << image;
        EXPECT_EQ(picture(icon, QIcon::Selected), picture(chosen, QIcon::Normal)) << image;
    }
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("billno")), (QStringList{"HT1", "HT2", "HT3"}));
    EXPECT_EQ(w->AdsMain->fieldByName(QStringLiteral("prjName")).displayLabel(), QStringLiteral("工程名称"));

    // Choosing C1 filters the list to HT1 and HT3 and shows the lines of the first row, HT1.
    w->tvCustomerClick(customerNode(QStringLiteral("C1")));
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("billno")), (QStringList{"HT1", "HT3"}));
    EXPECT_EQ(w->LabCustomer->text(), QStringLiteral("(C1)城东建设"));
    EXPECT_EQ(column(w->AdsPrice, QStringLiteral("ctname")), (QStringList{"37米", "46米"}));

    // scrolling starts the one-shot timer; the lines are those of the row current when it fires
    w->AdsMain->last();
    EXPECT_TRUE(w->TimerPrice->isActive());
    w->AdsMain->first();
    w->AdsMain->last();
    // Moves only restart TimerPrice, so AdsPrice still holds HT1's lines. Calling the timer
    // handler by hand then reads the lines of the row now current, HT3.
    EXPECT_EQ(column(w->AdsPrice, QStringLiteral("ctname")), (QStringList{"37米", "46米"})) << "not yet read";
    w->TimerPriceTimer();
    EXPECT_FALSE(w->TimerPrice->isActive());
    EXPECT_TRUE(column(w->AdsPrice, QStringLiteral("ctname")).isEmpty()) << "HT3 has no lines";

    // Clicking the root node lifts the customer filter.
    w->tvCustomerClick(root);
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("billno")).size(), 3);
}

TEST_F(ContractTest, NewContractIsSavedWithItsLinesInOneGo)
{
    // C2 is chosen first, so the new contract takes its customer from the tree and the editor
    // opens with C2.
    w->tvCustomerClick(customerNode(QStringLiteral("C2")));
    QString billNo;
    dialogs.expectDialog(QStringLiteral("TFmContractEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmContractEd *>(dlg);
        billNo = ed->EdBillNo->text();
        EXPECT_EQ(ed->EdCustNo->text(), QStringLiteral("C2"));
        // Number and customer are given, never typed, whatever the bound fields allow.
        for (QLineEdit *shown : {static_cast<QLineEdit *>(ed->EdBillNo), static_cast<QLineEdit *>(ed->EdCustName),
                                 static_cast<QLineEdit *>(ed->EdCustNo)})
            EXPECT_TRUE(shown->isReadOnly()) << shown->objectName().toStdString();
        typeText(ed->EdPrjName, QStringLiteral("港湾码头"));
        ed->BtnAddLine->click();
        // While a line is pending, adding another is off and saving it is on.
        EXPECT_FALSE(ed->BtnAddLine->isEnabled());
        EXPECT_TRUE(ed->BtnSaveLine->isEnabled());
        ed->AdsPrice->setValue(QStringLiteral("priceFL"), plat::Variant(19.5));
        // no pump type: refused, nothing posted
        ed->BtnSaveLine->click();
        // The refused line stays in Insert, so the pump type can still be set on the same row. The
        // refusal's message is the one expected below, queued before ActNew runs.
        EXPECT_EQ(ed->AdsPrice->state(), plat::DataSetState::Insert);
        ed->AdsPrice->setValue(QStringLiteral("ctname"), plat::Variant(QStringLiteral("37米")));
        ed->ActOk->execute();
        return ed->modalResult();
    });
    dialogs.expectMessage(QStringLiteral("泵式不能为空."));
    ASSERT_TRUE(w->ActNew->execute());
    // The script fills in billNo, so an empty one means the editor never opened.
    ASSERT_FALSE(billNo.isEmpty());
    // 建档日期 is the day, without a clock time
    EXPECT_EQ(rows(QStringLiteral("select custno,custname,prjName,bTax,creater,createdate from Contract where billno=%1").arg(QuotedStr(billNo))),
              QStringList{QStringLiteral("C2|北区混凝土|港湾码头|False|%1|%2")
                              .arg(zentor::TestServer::demoUser(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))});
    // ActOk stored the pending line with the contract: one line, with 19.5 as set.
    EXPECT_EQ(lines(billNo), QStringList{"37米|19.5"});
}

TEST_F(ContractTest, RefusedLinesAreReportedAndTheEditorStays)
{
    ASSERT_TRUE(go(QStringLiteral("HT1")));
    bool stayed = false, closedAfterCancel = false;
    dialogs.expectDialog(QStringLiteral("TFmContractEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmContractEd *>(dlg);
        ed->ActCancel->execute(); // the contract itself stays as it is: browse it
        EXPECT_EQ(column(ed->AdsPrice, QStringLiteral("ctname")), (QStringList{"37米", "46米"}));
        ed->AdsPrice->first();
        ed->AdsPrice->edit();
        ed->AdsPrice->setValue(QStringLiteral("priceFL"), plat::Variant(20));
        ed->AdsPrice->post();
        // another user removes the line meanwhile: the save of the change is refused
        exec(QStringLiteral("delete from ContractDtl where billno='HT1' and ctname='37米'"));
        // The changed line is gone from the server, so saving it fails. The editor stays on HT1
        // with the change still counted in changeCount.
        ed->ActNext->execute();
        stayed = ed->dataSet()->fieldByName(QStringLiteral("billno")).asString() == QStringLiteral("HT1")
                 && ed->AdsPrice->changeCount() > 0;
        // closing tries again, is refused again and stays open
        ed->ActExit->execute();
        EXPECT_EQ(ed->modalResult(), 0) << "closed with its lines pending";
        // cancel drops the pending lines; now the editor moves and closes
        ed->ActCancel->execute();
        // Cancel drops the pending change and rereads HT1's lines, leaving only 46米 because 37米
        // was deleted on the server.
        EXPECT_EQ(column(ed->AdsPrice, QStringLiteral("ctname")), QStringList{"46米"});
        ed->ActNext->execute();
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("billno")).asString(), QStringLiteral("HT2"));
        EXPECT_EQ(column(ed->AdsPrice, QStringLiteral("ctname")), QStringList{"52米"});
        ed->ActExit->execute();
        closedAfterCancel = ed->modalResult() != 0;
        return ed->modalResult();
    });
    w->ActEdit->execute();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(closedAfterCancel);
    // the server's reason reached the user at the move and again at the first close
    EXPECT_EQ(sink.texts.filter(QStringLiteral("记录不存在或已被其他用户修改")).size(), 2) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ContractTest, LinesSavedOnMoveAndDeletedOneByOne)
{
    ASSERT_TRUE(go(QStringLiteral("HT1")));
    dialogs.expectDialog(QStringLiteral("TFmContractEd"), [&](QWidget *dlg) {
        auto *ed = qobject_cast<TFmContractEd *>(dlg);
        ed->ActCancel->execute();
        ed->BtnAddLine->click();
        ed->AdsPrice->setValue(QStringLiteral("ctname"), plat::Variant(QStringLiteral("52米")));
        ed->AdsPrice->setValue(QStringLiteral("priceFL"), plat::Variant(26));
        ed->ActNext->execute(); // saves the pending line before moving
        EXPECT_EQ(ed->dataSet()->fieldByName(QStringLiteral("billno")).asString(), QStringLiteral("HT2"));
        ed->AdsPrice->first();
        // HT2's single line, 52米, is deleted by itself, leaving HT2 with none.
        ed->BtnDeleteLine->click();
        ed->ActExit->execute();
        return ed->modalResult();
    });
    w->ActEdit->execute();
    // The move stored the line added on HT1, after the existing two in itemno order.
    EXPECT_EQ(lines(QStringLiteral("HT1")), (QStringList{"37米|18", "46米|22", "52米|26"}));
    EXPECT_TRUE(lines(QStringLiteral("HT2")).isEmpty());
}

TEST_F(ContractTest, DeleteTakesTheLinesAlongAndLeavesBills)
{
    // Bill B1 points at HT1 through pBillno, to show that the delete leaves bills alone.
    exec(QStringLiteral("insert into abill(abno,pBillno,custno,istat) values('B1','HT1','C1',2)"));
    ASSERT_TRUE(go(QStringLiteral("HT1")));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdNo);
    // 否 leaves the contract in place; only the 是 answer below deletes it.
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Contract where billno='HT1'")), QStringLiteral("1"));
    dialogs.expectMessage(QStringLiteral("你确定要删除当前记录吗?"), plat::IdYes);
    w->ActDelete->execute();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Contract where billno='HT1'")), QStringLiteral("0"));
    EXPECT_TRUE(lines(QStringLiteral("HT1")).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select pBillno from abill where abno='B1'")), QStringLiteral("HT1"));
    // The list is reread without HT1.
    EXPECT_EQ(column(w->AdsMain, QStringLiteral("billno")), (QStringList{"HT2", "HT3"}));
}

TEST_F(ContractTest, SearchMatchesTypedTextLiterallyAndBothDates)
{
    struct Case
    {
        const char *billNo;
        const char *prjName;
        bool dates;
        QStringList expected;
    };
    // The quote and percent sign are matched as typed. Lower-case "ht" finds the upper-case
    // numbers. With both dates checked, 3/1 to 3/5 takes HT2 on the last day and leaves out HT3 of
    // 4/20.
    const Case cases[] = {
        {"", "O'Neil 50%", false, {"HT2"}},
        {"", "50%", false, {"HT2"}},
        {"ht", "", false, {"HT1", "HT2", "HT3"}},
        {"", "", true, {"HT1", "HT2"}}, // 2024-03-01 .. 2024-03-05 includes the last day
    };
    for (const Case &c : cases) {
        // Each case registers its own script, because every ActSearch opens a new TFmContractQ.
        // The dates are always set, and only the checkboxes decide whether they count.
        dialogs.expectDialog(QStringLiteral("TFmContractQ"), [&](QWidget *dlg) {
            auto *q = qobject_cast<TFmContractQ *>(dlg);
            q->EdBillNo->setText(QString::fromUtf8(c.billNo));
            q->EdPrjName->setText(QString::fromUtf8(c.prjName));
            q->CkFrom->setChecked(c.dates);
            q->CkTo->setChecked(c.dates);
            q->EdFrom->setDate(QDate(2024, 3, 1));
            q->EdTo->setDate(QDate(2024, 3, 5));
            q->ActQueryEx->execute();
            return q->modalResult();
        });
        w->ActSearch->execute();
        EXPECT_EQ(column(w->AdsMain, QStringLiteral("billno")), c.expected) << c.prjName;
    }
}

} // namespace
