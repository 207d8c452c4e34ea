// The master-detail bill window against the stand-in server: item refetch with
// a quote in the key, audit and unaudit with relocation, the closed-month
// guard, and save/delete flows the server refuses.
#include "MdBillBaseFm.h"
#include "Fixture.h"

#include "Abort.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "DbEditors.h"
#include "GridReading.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

class TFmTestStockIn : public TMdFmBaseBill
{
    Q_OBJECT
public:
    explicit TFmTestStockIn(QWidget *parent = nullptr) : TMdFmBaseBill(parent)
    {
        setWindowTitle(QStringLiteral("入库单"));
    }
    void setUp()
    {
        FTableName = QStringLiteral("StockIn");
        setLinkMainField(QStringLiteral("BillNo"));
        SetDetailUniqueTable(QStringLiteral("StockInDtl"));
        FDetailKey = QStringLiteral("BillNo;ItemNo");
        AdsDetail->setCommandText(QStringLiteral("select * from StockInDtl where BillNo=:BillNo order by ItemNo"));
        FetchData(AdsMaster, QStringLiteral("select * from StockIn where BillNo like 'TB%' order by BillNo"));
    }
    // Audited through the server's receipt procedures, as the real receipt window does: the
    // server changes an audited document through them only.
    bool Audit(const QString &, QString &Err) override
    {
        const QString b = keskar::sqlLiteral(AdsMaster->fieldByName(QStringLiteral("BillNo")).asString());
        return TMdFmBaseBill::Audit(QStringLiteral("exec Proc_AuditInStockBill %1,'admin'").arg(b), Err);
    }
    bool UnAudit(const QString &, QString &Err) override
    {
        const QString b = keskar::sqlLiteral(AdsMaster->fieldByName(QStringLiteral("BillNo")).asString());
        return TMdFmBaseBill::UnAudit(QStringLiteral("exec Proc_unAuditInStockBill %1,'admin'").arg(b), Err);
    }
};

class BillTest : public ServerShellTest
{
protected:
    void SetUp() override
    {
        ServerShellTest::SetUp();
        shell->logon.bStart = true;
        exec(QStringLiteral(
            "delete from StockInDtl where BillNo like 'TB%' delete from StockIn where BillNo like 'TB%' "
            "insert into StockIn(BillNo,FDate,bTrans) values('TB01','%1',0) "
            "insert into StockIn(BillNo,FDate,bTrans) values('TB''02','%1',0) "
            "insert into StockIn(BillNo,FDate,bTrans,Deptid) values('TB03','%1',0,'01') "
            "insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TB01',1,'G1',1) "
            "insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TB''02',1,'G2',2) "
            "insert into StockInDtl(BillNo,ItemNo,Goodsid,Qty) values('TB''02',2,'G3',3)")
                 .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        shell->cf.rights[70] = 1 | 2 | 4 | 8 | 16 | 32 | 128 | 512 | 1048;
        w = new TFmTestStockIn;
        w->initialize();
        w->setUp();
        w->show();
        w->postModuleId(70);
        pump();
    }
    void TearDown() override
    {
        delete w;
        ServerShellTest::TearDown();
    }
    QString billNo() const { return w->AdsMaster->fieldByName(QStringLiteral("BillNo")).asString(); }
    TFmTestStockIn *w = nullptr;
};

TEST_F(BillTest, ItemsFollowTheHeaderEvenWithAQuoteInTheKey)
{
    ASSERT_EQ(w->AdsMaster->recordCount(), 3);
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB'02"))));
    pump();
    EXPECT_EQ(w->AdsDetail->recordCount(), 2);
    EXPECT_TRUE(shell->sqls.contains(QStringLiteral("select * from StockInDtl where BillNo='TB''02' order by ItemNo")));
    EXPECT_EQ(w->AdsDetail->commandText(), QStringLiteral("select * from StockInDtl where BillNo=:BillNo order by ItemNo"));
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    EXPECT_EQ(w->AdsDetail->recordCount(), 1);
    EXPECT_EQ(w->MdStatuePanel1->text(), QStringLiteral("状态:浏览"));
    EXPECT_TRUE(w->ActNew->isEnabled());
    EXPECT_FALSE(w->ActSave->isEnabled());
    EXPECT_FALSE(w->ActInsertSub->isEnabled());
    // items cannot change outside an edit session
    EXPECT_FALSE(plat::guarded([&] { w->AdsDetail->append(); }));
    EXPECT_FALSE(plat::guarded([&] { w->AdsMaster->edit(); }));
}

TEST_F(BillTest, ANewBillStartsWithoutTheLinesOfTheBillShownBefore)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB'02"))));
    ASSERT_EQ(w->AdsDetail->recordCount(), 2);
    ASSERT_TRUE(w->ActNew->execute());
    EXPECT_EQ(w->FBillState, EmInsert);
    EXPECT_EQ(w->AdsDetail->recordCount(), 0);
}

TEST_F(BillTest, AuditAndUnauditRelocateTheBill)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB03"))));
    w->SetButtonStatus();
    EXPECT_TRUE(w->ActAudit->isEnabled());
    EXPECT_FALSE(w->ActUnAudit->isEnabled());
    EXPECT_EQ(w->lblstatus->text(), QStringLiteral("单据状态：未审核"));
    shell->cf.yesNoAnswers = {6};
    ASSERT_TRUE(w->ActAudit->execute());
    EXPECT_EQ(billNo(), QStringLiteral("TB03"));
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("info:审核成功!"));
    EXPECT_EQ(w->lblstatus->text(), QStringLiteral("单据状态：已审核"));
    EXPECT_FALSE(w->ActAudit->isEnabled());
    EXPECT_TRUE(w->ActUnAudit->isEnabled());
    // an audited bill can be neither changed nor deleted
    w->ActEdit->setEnabled(true);
    w->ActEdit->execute();
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("err:当前记录已审核,不能修改当前记录!"));
    EXPECT_EQ(w->FBillState, EmBrowse);
    ASSERT_TRUE(w->ActUnAudit->execute());
    EXPECT_EQ(billNo(), QStringLiteral("TB03"));
    EXPECT_EQ(shell->cf.lastMessage(), QStringLiteral("info:反审核成功!"));
    EXPECT_TRUE(w->ActAudit->isEnabled());
    EXPECT_EQ(scalar(QStringLiteral("select bTrans from StockIn where BillNo='TB03'")).toLower(),
              QStringLiteral("false"));
}

// The audit commands follow the list: with the last bill deleted there is no bill to audit, the
// tool buttons are disabled, and a press asks nothing and shows no box.
TEST_F(BillTest, AuditCommandsAreDisabledWhenTheListHoldsNoBill)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB03"))));
    w->SetButtonStatus();
    QWidget *audit = w->MdToolBar->widgetForAction(w->ActAudit);
    QWidget *del = w->MdToolBar->widgetForAction(w->ActDelete);
    ASSERT_TRUE(audit && del);
    EXPECT_TRUE(audit->isEnabled());
    while (!w->AdsMaster->isEmpty()) {
        shell->cf.yesNoAnswers = {6};
        QTest::mouseClick(del, Qt::LeftButton);
        pump();
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo like 'TB%'")), QStringLiteral("0"));
    EXPECT_FALSE(audit->isEnabled());
    EXPECT_FALSE(w->MdToolBar->widgetForAction(w->ActUnAudit)->isEnabled());
    const qsizetype told = shell->cf.messages.size();
    QTest::mouseClick(audit, Qt::LeftButton);
    pump();
    EXPECT_EQ(shell->cf.messages.size(), told) << shell->cf.lastMessage().toStdString();
}

TEST_F(BillTest, UnauditNeedsAllThreeBitsOf1048)
{
    shell->cf.rights[71] = 1 | 2 | 4 | 512 | 1024 | 16; // no 8
    w->postModuleId(71);
    pump();
    exec(QStringLiteral("update StockIn set bTrans=1 where BillNo like 'TB%'"));
    w->ActRefreshExecute();
    w->SetButtonStatus();
    EXPECT_EQ(w->lblstatus->text(), QStringLiteral("单据状态：已审核"));
    EXPECT_FALSE(w->ActUnAudit->isEnabled());
}

TEST_F(BillTest, ClosedMonthRefusesOldBillsOnly)
{
    const QDate today = QDate::currentDate();
    const QDate lastMonth = today.addMonths(-1);
    exec(QStringLiteral("update sysSetting set YearMth='%1'").arg(lastMonth.toString(QStringLiteral("yyyyMM"))));
    exec(QStringLiteral("update StockIn set FDate='%1' where BillNo='TB01'")
             .arg(QDate(lastMonth.year(), lastMonth.month(), 15).toString(QStringLiteral("yyyy-MM-dd"))));
    w->FCheckMonth = true;
    w->ActRefreshExecute();
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    w->ActEditExecute();
    EXPECT_EQ(shell->cf.lastMessage(),
              QStringLiteral("err:当前月份已作月结或单据日期已过月结日期!不能修改单据!"));
    EXPECT_EQ(w->FBillState, EmBrowse);
    w->AdsMaster->last(); // dated today
    w->ActEditExecute();
    EXPECT_EQ(w->FBillState, EmModify);
    shell->cf.yesNoAnswers = {6};
    w->ActCancelExecute();
    // the current month closed: no new bill
    exec(QStringLiteral("update sysSetting set YearMth='%1'").arg(today.toString(QStringLiteral("yyyyMM"))));
    w->ActNewExecute();
    EXPECT_EQ(shell->cf.lastMessage(),
              QStringLiteral("err:当前月份已作月结或单据日期已过月结日期!不能新增单据!"));
    EXPECT_EQ(w->FBillState, EmBrowse);
    exec(QStringLiteral("update sysSetting set YearMth=null"));
    w->ActNewExecute();
    EXPECT_EQ(w->FBillState, EmInsert);
}

TEST_F(BillTest, ARefusedLineLeavesNothingOnTheServerAndEverythingPending)
{
    ASSERT_TRUE(w->ActNew->execute());
    w->AdsMaster->fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB09")));
    ASSERT_TRUE(w->ActInsertSub->execute());
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(1));
    ASSERT_TRUE(w->ActInsertSub->execute());
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(1)); // same key: refused
    w->ActSaveExecute();
    ASSERT_FALSE(shell->cf.messages.isEmpty());
    EXPECT_TRUE(shell->cf.lastMessage().startsWith(QStringLiteral("err:明细单据出错\r")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo='TB09'")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB09'")), QStringLiteral("0"));
    // the window keeps the whole bill pending, still being added
    EXPECT_EQ(w->FBillState, EmInsert);
    EXPECT_TRUE(w->ActSave->isEnabled());
    EXPECT_EQ(billNo(), QStringLiteral("TB09"));
    EXPECT_EQ(w->AdsMaster->changeCount(), 1);
    EXPECT_EQ(w->AdsDetail->changeCount(), 2);

    // the line mended, one more save brings header and both lines together
    w->AdsDetail->last();
    w->AdsDetail->edit();
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(2));
    w->ActSaveExecute();
    EXPECT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo='TB09'")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB09' and ItemNo in (1,2)")),
              QStringLiteral("2"));
    EXPECT_EQ(w->AdsMaster->changeCount(), 0);
    EXPECT_EQ(w->AdsDetail->changeCount(), 0);
}

TEST_F(BillTest, ARefusedChangeOfASavedBillKeepsTheServersLinesAndCancelDropsIt)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("改")));
    w->AdsDetail->first();
    w->AdsDetail->edit();
    w->AdsDetail->fieldByName(QStringLiteral("Qty")).setValue(plat::Variant(5));
    // the line is gone on the server meanwhile: its change touches no row
    exec(QStringLiteral("delete from StockInDtl where BillNo='TB01'"));
    w->ActSaveExecute();
    EXPECT_TRUE(shell->cf.lastMessage().startsWith(QStringLiteral("err:明细单据出错\r")));
    EXPECT_EQ(scalar(QStringLiteral("select isnull(Remark,'') from StockIn where BillNo='TB01'")), QString());
    EXPECT_EQ(w->FBillState, EmModify);
    EXPECT_EQ(w->AdsMaster->fieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("改"));
    shell->cf.yesNoAnswers = {6};
    ASSERT_TRUE(w->ActCancel->execute());
    EXPECT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(w->AdsMaster->changeCount(), 0);
    EXPECT_EQ(w->AdsDetail->changeCount(), 0);
    EXPECT_EQ(w->AdsMaster->fieldByName(QStringLiteral("Remark")).asString(), QString());
}

TEST_F(BillTest, ClosingWithUnsavedChangesAsksTheExitQuestion)
{
    const QString question = QStringLiteral("yesno:正在编辑资料中,是否要退出?");
    auto asked = [&] { return shell->cf.messages.count(question); };
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("改")));

    // the close button or the tab (both close the window), then the Exit action: "no" keeps it
    shell->cf.yesNoAnswers = {7, 7};
    EXPECT_FALSE(w->close());
    w->ActExit->execute();
    EXPECT_EQ(asked(), 2) << "Exit asks once";
    EXPECT_TRUE(w->isVisible());
    // (the program's exit closes the window by this same close step: tests/shell)
    EXPECT_EQ(w->AdsMaster->fieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("改"));

    // "yes" closes the window and drops the change; the server never saw it
    QPointer<TFmTestStockIn> bill = w;
    shell->cf.yesNoAnswers = {6};
    EXPECT_TRUE(w->close());
    pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
    w = bill.data();
    EXPECT_EQ(scalar(QStringLiteral("select isnull(Remark,'') from StockIn where BillNo='TB01'")), QString());
}

// Pending line changes count as much as a changed header, whether the line is still being
// typed or was posted (the clerk moved on to the next line): closing asks, "no" keeps every
// pending change, "yes" closes and the server never sees them. The bill's state is what
// tells: a posted line leaves no open edit behind.
TEST_F(BillTest, ClosingAsksAboutPendingLinesUnderAnUnchangedHeader)
{
    enum Change { ChangedLine, NewLine, ChangedHeaderAndLine };
    struct Case { Change change; bool posted; int answer; bool closes; };
    const Case cases[] = {
        {ChangedLine, false, plat::IdNo, false}, {NewLine, false, plat::IdNo, false},
        {ChangedLine, false, plat::IdYes, true}, {NewLine, false, plat::IdYes, true},
        {ChangedLine, true, plat::IdNo, false},  {NewLine, true, plat::IdNo, false},
        {ChangedLine, true, plat::IdYes, true},  {NewLine, true, plat::IdYes, true},
        {ChangedHeaderAndLine, true, plat::IdNo, false}, {ChangedHeaderAndLine, true, plat::IdYes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "change " << int(c.change) << (c.posted ? " posted" : " open") << " answered "
                                        << c.answer);
        if (!w) {
            w = new TFmTestStockIn;
            w->initialize();
            w->setUp();
            w->show();
            w->postModuleId(70);
            pump();
        }
        ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
        ASSERT_TRUE(w->ActEdit->execute());
        if (c.change == ChangedHeaderAndLine)
            w->AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("改")));
        else if (w->AdsMaster->state() != plat::DataSetState::Browse)
            w->AdsMaster->cancel(); // nothing typed in the header: only the lines are left pending
        if (c.change == NewLine) {
            ASSERT_TRUE(w->ActInsertSub->execute());
            w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(2));
            w->AdsDetail->fieldByName(QStringLiteral("Goodsid")).setValue(plat::Variant(QStringLiteral("G2")));
        } else {
            w->AdsDetail->first();
            w->AdsDetail->edit();
            w->AdsDetail->fieldByName(QStringLiteral("Qty")).setValue(plat::Variant(9));
        }
        if (c.posted) {
            w->AdsDetail->post();
            ASSERT_EQ(w->AdsDetail->state(), plat::DataSetState::Browse);
        }
        ASSERT_EQ(w->AdsMaster->changeCount(), 0); // the header itself is not posted
        shell->cf.messages.clear();
        shell->cf.yesNoAnswers = {c.answer};
        QPointer<TFmTestStockIn> bill = w;
        EXPECT_EQ(w->close(), c.closes);
        EXPECT_EQ(shell->cf.messages, QStringList{QStringLiteral("yesno:正在编辑资料中,是否要退出?")}) << "asked once";
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = bill.data(); // gone if it closed, whatever the case expected
        EXPECT_EQ(w == nullptr, c.closes);
        if (w) {
            EXPECT_TRUE(w->AdsDetail->state() != plat::DataSetState::Browse || w->AdsDetail->changeCount() > 0)
                << "no keeps the line";
            if (c.change == ChangedHeaderAndLine) {
                EXPECT_EQ(w->AdsMaster->fieldByName(QStringLiteral("Remark")).asString(), QStringLiteral("改"));
            }
            w->AdsDetail->cancel();
            shell->cf.yesNoAnswers = {plat::IdYes};
            w->ActCancel->execute();
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB01'")), QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("select Qty from StockInDtl where BillNo='TB01'")), QStringLiteral("1"));
        EXPECT_EQ(scalar(QStringLiteral("select isnull(Remark,'') from StockIn where BillNo='TB01'")), QString());
    }
}

// A refused new line on a saved bill whose header did not change is the lines' fault, and the
// message says so.
TEST_F(BillTest, ARefusedNewLineUnderAnUnchangedHeaderNamesTheLines)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    ASSERT_TRUE(w->ActEdit->execute());
    ASSERT_TRUE(w->ActInsertSub->execute());
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(1)); // the number of the saved line
    w->ActSaveExecute();
    ASSERT_FALSE(shell->cf.messages.isEmpty());
    EXPECT_TRUE(shell->cf.lastMessage().startsWith(QStringLiteral("err:明细单据出错\r"))) << shell->cf.lastMessage().toStdString();
    EXPECT_EQ(w->FBillState, EmModify);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB01'")), QStringLiteral("1"));
}

// A save of lines alone under an unchanged header leaves the lines with nothing pending: the
// next save of the same bill in the same window sends only what changed since, so the line
// added first is not sent again and the line changed next is found as it was saved.
TEST_F(BillTest, LinesSavedAloneAreNotSentAgainByTheNextSave)
{
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    const auto editLinesOnly = [&] {
        ASSERT_TRUE(w->ActEdit->execute());
        if (w->AdsMaster->state() != plat::DataSetState::Browse)
            w->AdsMaster->cancel(); // nothing typed in the header
    };
    editLinesOnly();
    ASSERT_TRUE(w->ActInsertSub->execute());
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(2));
    w->AdsDetail->fieldByName(QStringLiteral("Goodsid")).setValue(plat::Variant(QStringLiteral("G2")));
    w->ActSaveExecute();
    ASSERT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(w->AdsDetail->changeCount(), 0);

    editLinesOnly();
    ASSERT_TRUE(w->AdsDetail->locate(QStringLiteral("ItemNo"), plat::Variant(2)));
    w->AdsDetail->edit();
    w->AdsDetail->fieldByName(QStringLiteral("Qty")).setValue(plat::Variant(7));
    const qsizetype before = shell->cf.messages.size();
    w->ActSaveExecute();
    EXPECT_EQ(shell->cf.messages.mid(before), QStringList{});
    EXPECT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(w->AdsDetail->changeCount(), 0);
    QStringList lines;
    for (const QString &item : {QStringLiteral("1"), QStringLiteral("2")})
        lines << scalar(QStringLiteral("select Goodsid+'|'+cast(Qty as varchar(10)) from StockInDtl where BillNo='TB01' and ItemNo=%1").arg(item));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("G1|1"), QStringLiteral("G2|7")}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB01'")), QStringLiteral("2"));
}

TEST_F(BillTest, ClosingASavedBillAsksNothing)
{
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("存")));
    w->ActSaveExecute();
    ASSERT_EQ(w->FBillState, EmBrowse);
    const qsizetype before = shell->cf.messages.size();
    QPointer<TFmTestStockIn> bill = w;
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bill.isNull());
    w = bill.data();
    EXPECT_EQ(shell->cf.messages.size(), before);
}

TEST_F(BillTest, RefusedHeaderAndRefusedDeleteLeaveNothingPending)
{
    // a new header with a taken number: refused; Cancel drops it
    ASSERT_TRUE(w->ActNew->execute());
    w->AdsMaster->fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB01")));
    w->ActSaveExecute();
    EXPECT_TRUE(shell->cf.lastMessage().startsWith(QStringLiteral("err:主单据出错\r")));
    shell->cf.yesNoAnswers = {6};
    ASSERT_TRUE(w->ActCancel->execute());
    EXPECT_EQ(w->AdsMaster->changeCount(), 0);
    EXPECT_EQ(w->AdsMaster->recordCount(), 3);

    // a bill removed behind the window's back: the delete is refused and comes back
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB01"))));
    exec(QStringLiteral("delete from StockIn where BillNo='TB01'"));
    shell->cf.yesNoAnswers = {6};
    ASSERT_TRUE(w->ActDelete->execute());
    EXPECT_EQ(w->AdsMaster->recordCount(), 3);
    EXPECT_EQ(w->AdsMaster->changeCount(), 0);
    EXPECT_EQ(w->FBillState, EmBrowse);
    for (const LogEntry &l : shell->logs)
        EXPECT_NE(l.code, 4);
    // the next save of another bill sends only its own change
    w->AdsMaster->last();
    ASSERT_TRUE(w->ActEdit->execute());
    w->AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("改")));
    w->ActSaveExecute();
    EXPECT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(scalar(QStringLiteral("select Remark from StockIn where BillNo='TB03'")), QStringLiteral("改"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo like 'TB%'")), QStringLiteral("2"));
}

// A new document whose save the server refused (its number is taken) stays on screen as typed;
// 取消 (是) then shows the document shown before 新增 whole: the header and, in the grid, its
// lines, as on any move to it.
TEST_F(BillTest, CancelAfterTheServerRefusedANewDocumentShowsTheDocumentBeforeItWhole)
{
    auto *grid = new plat::DataGrid(w);
    grid->setDataSet(w->AdsDetail);
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB'02"))));
    const QStringList before = testsupport::shownColumn(grid, QStringLiteral("Goodsid"));
    ASSERT_EQ(before, (QStringList{QStringLiteral("G2"), QStringLiteral("G3")}));
    ASSERT_TRUE(w->ActNew->execute());
    w->AdsMaster->fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB01"))); // taken
    w->AdsDetail->append();
    w->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(1));
    w->AdsDetail->fieldByName(QStringLiteral("Goodsid")).setValue(plat::Variant(QStringLiteral("G7")));
    w->AdsDetail->post();
    w->ActSaveExecute();
    ASSERT_TRUE(shell->cf.lastMessage().startsWith(QStringLiteral("err:主单据出错\r"))) << shell->cf.lastMessage().toStdString();
    EXPECT_EQ(testsupport::shownColumn(grid, QStringLiteral("Goodsid")), QStringList{QStringLiteral("G7")}) << "as typed";
    shell->cf.yesNoAnswers = {plat::IdYes};
    ASSERT_TRUE(w->ActCancel->execute());
    EXPECT_EQ(billNo(), QStringLiteral("TB'02"));
    EXPECT_EQ(testsupport::shownColumn(grid, QStringLiteral("Goodsid")), before) << "the lines of the document shown again";
    EXPECT_EQ(w->FBillState, EmBrowse);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where Goodsid='G7'")), QStringLiteral("0"));
}

// A bill's lines take typing only as the bill's state lets them change: in 浏览 a line's cell
// shows no "…" and Ctrl+Enter picks nothing; 修改 brings the pick, and the save takes it away.
TEST_F(BillTest, LinesTakeTypingByTheBillsState)
{
    auto *grid = new plat::DataGrid(w);
    grid->setDataSet(w->AdsDetail);
    grid->setGeometry(0, 0, 500, 200);
    grid->show();
    int picks = 0;
    grid->setColumnButton(grid->columnOfField(QStringLiteral("Qty")), [&picks](plat::ClientDataSet &d) {
        ++picks;
        d.setValue(QStringLiteral("Qty"), plat::Variant(9));
    });
    ASSERT_TRUE(w->AdsMaster->locate(QStringLiteral("BillNo"), plat::Variant(QStringLiteral("TB'02"))));
    QApplication::setActiveWindow(w);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, grid->columnOfField(QStringLiteral("Qty"))));
    const auto picksNow = [&] {
        const bool shown = grid->cellButton() && grid->cellButton()->isVisible();
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        return shown;
    };
    EXPECT_FALSE(picksNow()) << "浏览: no pick";
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(w->AdsDetail->state(), plat::DataSetState::Browse);
    ASSERT_TRUE(w->ActEdit->execute());
    EXPECT_TRUE(picksNow()) << "修改: the pick shows at once";
    EXPECT_EQ(picks, 1);
    w->ActSaveExecute();
    ASSERT_EQ(w->FBillState, EmBrowse) << shell->cf.messages.join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select Qty from StockInDtl where BillNo='TB''02' and ItemNo=1")), QStringLiteral("9"));
    EXPECT_FALSE(picksNow()) << "saved, 浏览 again: no pick";
    EXPECT_EQ(picks, 1);
}

TEST_F(BillTest, DrillDownRefetchesAndLocates)
{
    exec(QStringLiteral("insert into StockIn(BillNo,bTrans) values('TB00',0)"));
    w->ViewDetailData(QString(), QString(), QStringLiteral("TB03"), QString());
    EXPECT_EQ(w->AdsMaster->recordCount(), 3); // empty key fields: unchanged
    w->ViewDetailData(QString(), QStringLiteral("BillNo"), QStringLiteral("TB03"), QString());
    EXPECT_EQ(w->AdsMaster->recordCount(), 4);
    EXPECT_EQ(billNo(), QStringLiteral("TB03"));
}

// A bill kind that takes part in the save through the three hooks: each is called in its
// place, what it hands on is saved in the bill's one transaction, and a hook that refuses
// stops the save with nothing on the server and everything pending.
class TFmHookedStockIn : public TFmTestStockIn
{
public:
    QStringList calls;
    QString refuseAt; // "header", "items" or "other"
    plat::ClientDataSet other;

    TFmHookedStockIn()
    {
        FOtherSet = &other;
        FOtherTable = QStringLiteral("StockInDtl");
    }
    bool DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table) override
    {
        calls << QStringLiteral("DoSave:") + Table;
        if (DataSet == AdsMaster) {
            // What the kind prepares lands with the bill.
            AdsMaster->edit();
            AdsMaster->fieldByName(QStringLiteral("Remark")).setValue(plat::Variant(QStringLiteral("hooked")));
            AdsMaster->post();
        }
        return TFmTestStockIn::DoSave(Err, DataSet, Table);
    }
    bool DoSave(QString &Err, plat::ClientDataSet *DataSet, const QString &Table, const QString &KeyFields) override
    {
        calls << QStringLiteral("DoSave:%1:%2").arg(Table, KeyFields);
        const QString step = DataSet == AdsMaster ? QStringLiteral("header") : DataSet == AdsDetail ? QStringLiteral("items") : QString();
        if (!step.isEmpty() && step == refuseAt) {
            Err = QStringLiteral("refused ") + step;
            return false;
        }
        return TFmTestStockIn::DoSave(Err, DataSet, Table, KeyFields);
    }
    bool DoSaveOther(QString &Err) override
    {
        calls << QStringLiteral("DoSaveOther");
        if (refuseAt == QLatin1String("other")) {
            Err = QStringLiteral("refused other");
            return false;
        }
        return TFmTestStockIn::DoSaveOther(Err);
    }
};

TEST_F(BillTest, TheSaveHooksTakePartInTheOneTransaction)
{
    delete w;
    w = nullptr;
    const struct
    {
        const char *refuseAt;
        const char *message; // empty: saved
    } cases[] = {
        {"header", "err:主单据出错\rrefused header"},
        {"items", "err:明细单据出错\rrefused items"},
        {"other", "err:refused other"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refuseAt);
        auto *h = new TFmHookedStockIn;
        w = h;
        h->initialize();
        h->setUp();
        h->other.setCommandText(QStringLiteral("select * from StockInDtl where 1=0"));
        ASSERT_TRUE(h->FetchData(&h->other, h->other.commandText()));
        h->show();
        h->postModuleId(70);
        pump();
        h->refuseAt = QString::fromLatin1(c.refuseAt);
        shell->cf.messages.clear();
        ASSERT_TRUE(h->ActNew->execute());
        h->AdsMaster->fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB09")));
        ASSERT_TRUE(h->ActInsertSub->execute());
        h->AdsDetail->fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(1));
        h->other.append();
        h->other.fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB09")));
        h->other.fieldByName(QStringLiteral("ItemNo")).setValue(plat::Variant(9));
        h->other.post();
        h->ActSaveExecute();

        const bool saved = QString::fromUtf8(c.message).isEmpty();
        const QStringList allSteps{"DoSave:StockIn", "DoSave:StockIn:BillNo", "DoSave:StockInDtl:BillNo;ItemNo",
                                   "DoSaveOther", "DoSave:StockInDtl", "DoSave:StockInDtl:BillNo"};
        const int reached = QString::fromLatin1(c.refuseAt) == QLatin1String("header") ? 2
            : QString::fromLatin1(c.refuseAt) == QLatin1String("items")               ? 3
            : QString::fromLatin1(c.refuseAt) == QLatin1String("other")               ? 4
                                                                                        : 6;
        EXPECT_EQ(h->calls, allSteps.mid(0, reached));
        EXPECT_EQ(shell->cf.lastMessage(), saved ? QString() : QString::fromUtf8(c.message));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockIn where BillNo='TB09' and Remark='hooked'")),
                  saved ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockInDtl where BillNo='TB09' and ItemNo in (1,9)")),
                  saved ? QStringLiteral("2") : QStringLiteral("0"));
        EXPECT_EQ(h->FBillState, saved ? EmBrowse : EmInsert);
        EXPECT_EQ(h->ActSave->isEnabled(), !saved);
        EXPECT_EQ(h->AdsDetail->changeCount(), saved ? 0 : 1);
        EXPECT_EQ(h->other.changeCount(), saved ? 0 : 1);
        delete h;
        w = nullptr;
    }
}

#include "BillTest.moc"

// 增行 gives the keys to the new line's first cell that takes typing, by its Alt+I and by the
// mouse alike, whatever header box they were in: a goods code typed next goes into the line,
// never into 原始单号.
TEST_F(BillTest, NewLineTakesTheKeysInItsFirstCellThatTakesTyping)
{
    auto *origin = new plat::DbEdit;
    origin->setDataField(w->AdsMaster, QStringLiteral("OriginNo"));
    (new QVBoxLayout(w->PanelMaster))->addWidget(origin);
    auto *grid = new plat::DataGrid;
    grid->setDataSet(w->AdsDetail);
    grid->setColumns({{.fieldName = QStringLiteral("ItemNo"), .title = QStringLiteral("项次"), .readOnly = true}, // numbered, not typed
                      {.fieldName = QStringLiteral("Goodsid"), .title = QStringLiteral("物品编号")},
                      {.fieldName = QStringLiteral("Qty"), .title = QStringLiteral("数量")}});
    (new QVBoxLayout(w->PanelDetail))->addWidget(grid);
    w->resize(800, 500);
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    pump(); // the boxes added to the shown window show
    const std::pair<const char *, std::function<void()>> roads[] = {
        {"Alt+I", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier); }},
        {"the mouse", [&] { QTest::mouseClick(w->MdToolBar->widgetForAction(w->ActInsertSub), Qt::LeftButton); }},
    };
    for (const auto &[road, insert] : roads) {
        SCOPED_TRACE(road);
        ASSERT_TRUE(w->ActNew->execute());
        w->AdsMaster->fieldByName(QStringLiteral("BillNo")).setValue(plat::Variant(QStringLiteral("TB09")));
        origin->setFocus();
        QTest::keyClicks(origin, QStringLiteral("YS1"));
        insert();
        pump();
        ASSERT_EQ(w->AdsDetail->recordCount(), 1);
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keys are in the new line";
        EXPECT_EQ(grid->currentIndex(), grid->model()->index(0, grid->columnOfField(QStringLiteral("Goodsid"))));
        for (const QChar c : QStringLiteral("G7")) // each key to the widget with the focus, as typed
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        pump(); // the cell hands its text over once the key is done
        EXPECT_EQ(w->AdsDetail->fieldByName(QStringLiteral("Goodsid")).asString(), QStringLiteral("G7"));
        EXPECT_EQ(w->AdsMaster->fieldByName(QStringLiteral("OriginNo")).asString(), QStringLiteral("YS1")) << "the header keeps its own";
        shell->cf.yesNoAnswers = {plat::IdYes};
        ASSERT_TRUE(w->ActCancel->execute());
    }
}
