// The receivables window against the stand-in server: confirmed bills one by one and per
// contract and customer, and the account statement figures of a small fixture checked
// against sums worked out by hand.
#include "ModuleWindowTest.h"

#include "receivables/QAbillIncm.h"

#include "DataGrid.h"
#include "Environment.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>

namespace {

class ReceivablesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        execAll({
            QStringLiteral("delete from ABincmAlloc"),
            QStringLiteral("delete from ABincm"),
            QStringLiteral("delete from AbillInfo"),
            QStringLiteral("delete from abill"),
            QStringLiteral("delete from customer"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('R1','瑞丰建设',1,0)"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('R2','O''Hara 50%路桥',1,0)"),
            QStringLiteral("insert into customer(custno,custName,payway,cType) values('9999','临时客户',0,1)"),
            // confirmed bills: R1 on its contract (one paid up), two walk-in jobs, one unconfirmed
            bill("A1", "HT9", "R1", "瑞丰建设", "2024-03-02", 1000, 400),
            bill("A2", "HT9", "R1", "瑞丰建设", "2024-03-31 19:00", 500, 500),
            bill("A3", "", "9999", "张先生", "2024-03-05", 300, 0),
            bill("A4", "", "9999", "李女士", "2024-03-06", 200, 50),
            bill("A5", "HT8", "R2", "O'Hara 50%路桥", "2024-03-07", 800, 0),
            QStringLiteral("update abill set istat=2 where abno='A5'"),
            // the ledger and the register around the period 2024-03-01 .. 2024-03-31
            QStringLiteral("insert into AbillInfo(pabno,custno,custname,Fdate,Amt) values('X1','R1','瑞丰建设','2024-02-20 10:00',1000)"),
            QStringLiteral("insert into AbillInfo(pabno,custno,custname,Fdate,Amt) values('X2','R1','瑞丰建设','2024-03-31 18:00',500)"),
            QStringLiteral("insert into AbillInfo(pabno,custno,custname,Fdate,Amt) values('X3','R1','瑞丰建设','2024-04-01 00:00',300)"),
            QStringLiteral("insert into AbillInfo(pabno,custno,custname,Fdate,Amt) values('X4','R2','O''Hara 50%路桥','2024-03-01 00:00',800)"),
            QStringLiteral("insert into ABincm(recno,custno,Fdate,Amt,iFlag,itemno) values('P1','R1','2024-02-25 09:00',400,1,'101')"),
            QStringLiteral("insert into ABincm(recno,custno,Fdate,Amt,iFlag,itemno) values('P2','R1','2024-03-31 20:00',250,1,'101')"),
            QStringLiteral("insert into ABincm(recno,custno,Fdate,Amt,iFlag,itemno) values('P3','R1','2024-03-10 09:00',999,-1,'202')"),
            QStringLiteral("insert into ABincm(recno,custno,Fdate,Amt,iFlag,itemno) values('P4','R1','2024-04-02 09:00',70,1,'101')"),
        });
        w = open<TFmQAbillIncm>(QStringLiteral("TFmQAbillIncm"));
        ASSERT_NE(w, nullptr);
        w->EdFrom->setDate(QDate(2024, 3, 1));
        w->EdTo->setDate(QDate(2024, 3, 31));
    }

    static QString bill(const char *abno, const char *contract, const char *custno, const char *custname, const char *fdate,
                        double amount, double inAmt)
    {
        return QStringLiteral("insert into abill(abno,pBillno,custno,custname,Fdate,amount,inAmt,ovAmt,bsfl,istat,cType) "
                              "values('%1','%2','%3',%4,'%5',%6,%7,%8,10,1,%9)")
            .arg(QLatin1String(abno), QLatin1String(contract), QLatin1String(custno), QuotedStr(QString::fromUtf8(custname)),
                 QLatin1String(fdate))
            .arg(amount)
            .arg(inAmt)
            .arg(amount - inAmt)
            .arg(qstrcmp(custno, "9999") == 0 ? 1 : 0);
    }
    static QStringList statement(plat::ClientDataSet *ds)
    {
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << QStringList{ds->fieldByName(QStringLiteral("custno")).asString(),
                               ds->fieldByName(QStringLiteral("gcAmt")).asString(),
                               ds->fieldByName(QStringLiteral("fkAmt")).asString(),
                               ds->fieldByName(QStringLiteral("curgcAmt")).asString(),
                               ds->fieldByName(QStringLiteral("curfkAmt")).asString()}
                       .join(QLatin1Char('|'));
        return out;
    }

    TFmQAbillIncm *w = nullptr;
};

TEST_F(ReceivablesTest, DetailAndSummaryShowWhatIsStillOwed)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("应收帐款"));
    // fully paid A2 and unconfirmed A5 are absent; walk-in jobs form one row per name
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), (QStringList{"A3", "A4", "A1"}));
    EXPECT_EQ(w->DbgDetail->footerValue(w->DbgDetail->columnOfField(QStringLiteral("ovAmt"))), 1050.0);
    QStringList order;
    for (int c : w->DbgDetail->visibleColumns())
        order << w->DbgDetail->column(c).fieldName;
    EXPECT_EQ(order.mid(0, 23), (QStringList{"abno", "pBillno", "custname", "Fdate", "Empid", "carno", "pumps", "prjName",
                                             "prjAddr", "point", "prfl", "prtb", "bsfl", "bstb", "yfamt", "sgamt", "glamt",
                                             "amount", "inAmt", "ovAmt", "visaNo", "inTime", "outime"}));
    QStringList summary;
    for (w->AdsSummary->first(); !w->AdsSummary->eof(); w->AdsSummary->next())
        summary << w->AdsSummary->fieldByName(QStringLiteral("custname")).asString() + QLatin1Char('=')
                       + w->AdsSummary->fieldByName(QStringLiteral("ovAmt")).asString();
    EXPECT_EQ(summary.size(), 3);
    EXPECT_TRUE(summary.contains(QStringLiteral("瑞丰建设=600")) && summary.contains(QStringLiteral("张先生=300"))
                && summary.contains(QStringLiteral("李女士=150")))
        << summary.join(QLatin1Char(',')).toStdString();

    // all bills, contract customers only, on the summary tab
    w->CkOpenOnly->setChecked(false); // queries the tab that is showing
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")).size(), 4);
    w->PageControl->setCurrentIndex(1);
    w->RgCustKind->button(0)->click();
    ASSERT_TRUE(w->ActQueryData->execute());
    EXPECT_EQ(column(w->AdsSummary, QStringLiteral("pBillno")), QStringList{"HT9"});
    EXPECT_EQ(w->AdsSummary->fieldByName(QStringLiteral("amount")).asFloat(), 1500.0);

    // both dates ticked: the evening of the last day counts
    w->RgCustKind->button(2)->click();
    w->PageControl->setCurrentIndex(0);
    w->EdFrom->setDate(QDate(2024, 3, 6));
    w->EdTo->setDate(QDate(2024, 3, 31));
    w->CkFrom->setChecked(true);
    w->CkTo->setChecked(true);
    ASSERT_TRUE(w->ActQueryData->execute());
    EXPECT_EQ(column(w->AdsQueryData, QStringLiteral("abno")), (QStringList{"A4", "A2"}));
}

TEST_F(ReceivablesTest, AccountStatementSplitsTheYearAtThePeriod)
{
    // dates unticked: the statement uses them all the same
    ASSERT_TRUE(w->ActQueryData->execute());
    // R1: 1000 booked and 400 paid before; 500 booked and 250 paid within (both on the last
    // evening); the expense row and April's rows count nowhere
    EXPECT_EQ(statement(w->AdsStatement), (QStringList{"9999|0|0|0|0", "R1|1000|400|500|250", "R2|0|0|800|0"}));
    // The printed statement carries captions, not column names.
    for (plat::ClientDataSet *set : {w->AdsStatement, w->AdsStatementCust}) {
        QStringList labels;
        for (const char *f : {"custno", "custname", "gcAmt", "fkAmt", "curgcAmt", "curfkAmt"})
            labels << set->fieldByName(QLatin1String(f)).displayLabel();
        EXPECT_EQ(labels, (QStringList{"客户编号", "客户名称", "期初工程款", "期初付款", "本期工程款", "本期付款"}));
    }

    w->EdCustName->setText(QStringLiteral("o'hara 50%"));
    ASSERT_TRUE(w->ActQueryData->execute());
    EXPECT_EQ(statement(w->AdsStatement), QStringList{"R2|0|0|800|0"});

    w->EdCustName->clear();
    w->RgCustKind->button(1)->click();
    ASSERT_TRUE(w->ActQueryData->execute());
    EXPECT_EQ(statement(w->AdsStatement), QStringList{"9999|0|0|0|0"});

    // the second statement follows the summary's current customer
    w->RgCustKind->button(2)->click();
    w->PageControl->setCurrentIndex(1);
    ASSERT_TRUE(w->ActQueryData->execute());
    ASSERT_TRUE(w->AdsSummary->locate(QStringLiteral("custno"), plat::Variant(QStringLiteral("R1"))));
    EXPECT_EQ(statement(w->AdsStatementCust), QStringList{"R1|1000|400|500|250"});
}

// The print shows what the conditions give now on both pages, one document whose pages are
// numbered through.
TEST_F(ReceivablesTest, PrintShowsTheCurrentPagesNumberedThrough)
{
    // a query with the detail in front leaves the summary unread until something needs it
    w->PageControl->setCurrentIndex(0);
    w->EdContract->setText(QStringLiteral("HT9"));
    exec(QStringLiteral("update abill set Empid='A001',op1='B004' where abno='A1'"));
    ASSERT_TRUE(w->ActQueryData->execute());
    const QString pdf = printedToPdf(QStringLiteral("应收帐款.pdf"), [this] { w->ActPrintFromFile->execute(); });
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("第%1页").arg(i + 1))) << "page " << i + 1 << ":\n"
                                                                         << pages[i].toStdString();
    const QString all = pages.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("瑞丰建设")));
    // the bills' state and customer kind in words, as the grid shows them
    EXPECT_TRUE(all.contains(QStringLiteral("已确认")) && all.contains(QStringLiteral("合同客户"))) << all.toStdString();
    // the salesman and the operator by name, not by work number
    EXPECT_TRUE(all.contains(QStringLiteral("张经理")) && all.contains(QStringLiteral("周建国"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("B004")) || all.contains(QStringLiteral("A001"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("张先生"))) << "the summary printed is the one read at opening";
    EXPECT_FALSE(all.contains(QStringLiteral("李女士")));
}

} // namespace
