/*
 * Runs the rental contract window: a customer tree on the left, the contract list above and the
 * current contract's price lines below. readContracts loads AdsMain from a statement, sets up both
 * grids and captions, then reloads the price lines at once. Afterwards, a change of current row
 * starts a one-second single-shot timer whose timeout reloads the lines. Clicking a customer
 * narrows the list to that customer's contracts, and clicking the root restores FBaseSql. New and
 * edit reload the lines after the editor returns; delete reloads them only when it succeeds.
 */
#include "Contracts.h"

#include "ContractEd.h"
#include "ContractQ.h"
#include "ContractRules.h"
#include "customers/CustomerTree.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QLabel>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

TFmContract::TFmContract(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmContract"));
    setWindowTitle(QStringLiteral("租赁合同"));
    resize(900, 560);

    m_customers = new arnolt::CustomerTree({QStringLiteral("全部客户"), 28, 29, 30}, this);
    tvCustomer = m_customers->tree();
    LabCustomer = m_customers->label();

    DbgContract = new plat::DataGrid(this);
    DbgContract->setObjectName(QStringLiteral("DbgContract"));
    DbgContract->setReadOnly(true);
    DbgPrice = new plat::DataGrid(this);
    DbgPrice->setObjectName(QStringLiteral("DbgPrice"));
    DbgPrice->setReadOnly(true);
    auto *right = new QSplitter(Qt::Vertical, this);
    right->addWidget(DbgContract);
    right->addWidget(DbgPrice);
    // The contract list takes three parts of the height and the price lines one; the initial
    // widths of 200 and 700 share the 900 of the window.
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 1);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_customers);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    BodyLayout->addWidget(split);

    AdsPrice = new plat::ClientDataSet(this);
    AdsPrice->setObjectName(QStringLiteral("AdsPrice"));
    TimerPrice = new QTimer(this);
    TimerPrice->setSingleShot(true);
    TimerPrice->setInterval(1000);

    connect(TimerPrice, &QTimer::timeout, this, [this] { plat::guarded([this] { TimerPriceTimer(); }); });
    // A scroll while the timer runs does not restart it: the lines come a second after the first.
    connect(AdsMain, &plat::ClientDataSet::currentChanged, this, [this] {
        if (!TimerPrice->isActive())
            TimerPrice->start();
    });
    connect(tvCustomer, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { plat::guarded([this, item] { tvCustomerClick(item); }); });
    // A double-click runs the edit action, so it follows the same path as the edit button,
    // including the reload of the price lines.
    connect(DbgContract, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmContract::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    // FBaseSql is the unfiltered list. The first read, a click on the root and a refresh with no
    // previous statement all fall back to it.
    FBaseSql = arnolt::contractListSql();
    DbgContract->setDataSet(AdsMain);
    DbgPrice->setDataSet(AdsPrice);
}

void TFmContract::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("contract"));
    FTableName = QStringLiteral("contract");
    FKeyField = QStringLiteral("billno");
    {
        // The braces limit the status object's scope to the first read alone.
        const StatusShown status(FMainForm, QStringLiteral("正在进入租赁合同管理系统..."));
        readContracts(FBaseSql);
    }
    LoadFieldLayout(QString());
    FillCustomerTree();
}

void TFmContract::readContracts(const QString &sql)
{
    FetchData(AdsMain, sql);
    setDbgrid({DbgContract, DbgPrice}, {QStringLiteral("租赁合同"), QStringLiteral("单价")});
    // Columns and footer kinds pair up by position: billno takes FooterStaticText, while Fdate and
    // custname each take FooterCount.
    CalcTotalAmt(DbgContract, {QStringLiteral("billno"), QStringLiteral("Fdate"), QStringLiteral("custname")},
                 {FooterStaticText, FooterCount, FooterCount});
    loadCaptions();
    // The lines are read at once, so the lower grid matches the new current row without waiting
    // for the timer.
    TimerPriceTimer();
}

void TFmContract::loadCaptions()
{
    TBaseFm::loadCaptions({QStringLiteral("contract")}, {AdsMain});
}

void TFmContract::TimerPriceTimer()
{
    // Stopping first means a timeout that is still pending cannot read the same lines again after
    // a direct call.
    TimerPrice->stop();
    // A closed or empty list passes an empty number to contractLinesSql.
    const QString billNo = AdsMain->isActive() && !AdsMain->isEmpty()
                               ? AdsMain->fieldByName(QStringLiteral("billno")).asString()
                               : QString();
    FetchData(AdsPrice, arnolt::contractLinesSql(billNo));
    arnolt::setUpPriceLineGrid(DbgPrice);
}

void TFmContract::FillCustomerTree()
{
    tvCustomer->setCurrentItem(m_customers->fill(this));
}

void TFmContract::tvCustomerClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const std::optional<arnolt::CustomerNode> customer = m_customers->choose(item);
    // The root gives no customer, which clears both fields. New contracts then get no preset
    // customer, and the list goes back to FBaseSql.
    FCustNo = customer ? customer->custNo : QString();
    FCustName = customer ? customer->custName : QString();
    readContracts(customer ? arnolt::customerContractsSql(FCustNo) : FBaseSql);
}

void TFmContract::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    auto set = [this](const char *field, const plat::Variant &v) { AdsMain->fieldByName(QLatin1String(field)).setValue(v); };
    set("billno", plat::Variant(cf ? cf->GetBillNo(QStringLiteral("Contract"), QString()) : QString()));
    set("bTax", plat::Variant(false));
    set("creater", plat::Variant(Logon() ? Logon()->UserId : QString()));
    set("createdate", plat::Variant::fromDate(QDate::currentDate())); // 建档日期: a day
    set("Fdate", plat::Variant::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    // The customer is preset only when a customer node, not the root, was last chosen in the tree.
    if (!FCustNo.isEmpty()) {
        set("custno", plat::Variant(FCustNo));
        set("custname", plat::Variant(FCustName));
    }
}

void TFmContract::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    DoContractEdit(AdsMain);
    TimerPriceTimer();
}

void TFmContract::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    DoContractEdit(AdsMain);
    TimerPriceTimer();
}

void TFmContract::ActDeleteExecute()
{
    // The contract and its price lines go together or not at all.
    if (deleteCurrentThroughServer(
            [this] { return arnolt::deleteContractSql(AdsMain->fieldByName(QStringLiteral("billno")).asString()); }))
        TimerPriceTimer();
}

void TFmContract::ActSearchExecute()
{
    TFmBillBaseFmEx::ActSearchExecute();
    QString where;
    if (ContractSearch(where))
        readContracts(QStringLiteral("select * from contract where 1=1 %1 order by billno ").arg(where));
}

void TFmContract::ActRefreshExecute()
{
    // A refresh re-runs the statement the list was last read with (a search or a customer filter),
    // and FBaseSql only when there is none.
    readContracts(AdsMain->commandText().isEmpty() ? FBaseSql : AdsMain->commandText());
    LoadFieldLayout(QString());
}
