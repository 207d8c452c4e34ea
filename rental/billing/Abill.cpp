/*
 * Lists the abill table's bills with istat 0 in a read-only grid beside a customer tree, and ties
 * the base bill window's actions to them. Every list load goes through loadList, which remembers
 * its query, so a customer click, a search and a refresh all rebuild the grid the same way.
 * onCreate sets the base class's query, table and key, and loads the first list before it fills
 * the tree. New and Edit open the reservation editor. Refresh reloads the remembered query and
 * finds the current bill again by its abno.
 */
#include "Abill.h"
#include "BillPicks.h"
#include "AbillEd.h"

#include "AbillDtl.h"
#include "AbillEdEx.h"
#include "AbillQ.h"
#include "BillRules.h"
#include "customers/CustomerTree.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QLabel>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QTreeWidget>

using namespace arnolt;

namespace {
// Only bills with istat 0 are listed, in bill-number order; refresh falls back to this list when
// no other has been loaded yet.
const QString kListSql = QStringLiteral("select * from abill where istat=0 order by abno ");
} // namespace

TFmAbill::TFmAbill(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmAbill"));
    setWindowTitle(QStringLiteral("出车预约"));
    m_customers = new CustomerTree({QStringLiteral("全部客户"), 29, 30, 31}, this);
    tvCustomer = m_customers->tree();
    LabCustomer = m_customers->label();
    DbgAbill = new plat::DataGrid(this);
    DbgAbill->setObjectName(QStringLiteral("DbgAbill"));
    DbgAbill->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_customers);
    split->addWidget(DbgAbill);
    split->setStretchFactor(1, 1);
    // The customer tree starts 200 pixels wide and the grid 700, and only the grid takes extra
    // width.
    split->setSizes({200, 700});
    BodyLayout->addWidget(split);
    ActFittings = addWindowAction(QStringLiteral("&T砼泵管件"), QStringLiteral("本单的砼泵管件"), [this] {
        // The fittings action does nothing on a closed or empty list, so it never reads abno
        // without a current row.
        if (AdsMain->isActive() && !AdsMain->isEmpty())
            doABillDtl(AdsMain->fieldByName(QStringLiteral("abno")).asString());
    });
    ActFittings->setObjectName(QStringLiteral("ActFittings"));
    // Inserted before Exit, the fittings action appears to the left of Exit on the toolbar.
    ToolBar1->insertAction(ActExit, ActFittings);
    connect(tvCustomer, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvCustomerClick(); }); });
    // A double click on a row runs the Edit action, the same path as its toolbar entry.
    connect(DbgAbill, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { ActEdit->execute(); }); });
}

void TFmAbill::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    // FBaseSql, FTableName and FKeyField are set before the first list is loaded.
    FBaseSql = kListSql;
    FTableName = QStringLiteral("abill");
    FKeyField = QStringLiteral("abno");
    installReservationPricing(AdsMain);
    lookUpTypedCodes(*this, AdsMain);
    addStateField(AdsMain);
    {
        // The block limits the status object's life to the list load, so it ends before the
        // customer tree is filled.
        const StatusShown status(FMainForm, QStringLiteral("正在进入出车预约管理系统..."));
        loadList(kListSql);
    }
    FillCustomerTree();
}

void TFmAbill::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("abill"));
}

void TFmAbill::loadList(const QString &sql)
{
    // The query is kept so that refresh reloads the list the user was looking at, including its
    // customer filter or search.
    m_listSql = sql;
    FetchData(AdsMain, sql);
    loadCaptions({QStringLiteral("Abill")}, {AdsMain});
    // The grid is rebound to the data set and its captions and field layout are applied again
    // after every fetch.
    DbgAbill->setDataSet(AdsMain);
    setupBillGrid(DbgAbill);
    setDbgrid({DbgAbill}, {QStringLiteral("出车预约")});
    LoadFieldLayout(QString());
}

void TFmAbill::FillCustomerTree()
{
    m_customers->fill(this);
}

void TFmAbill::tvCustomerClick()
{
    const std::optional<CustomerNode> customer = m_customers->choose(tvCustomer->currentItem());
    // A tree item with no customer clears both fields; the list then reloads unfiltered, and new
    // bills start without a customer.
    m_custNo = customer ? customer->custNo : QString();
    m_custName = customer ? customer->custName : QString();
    if (m_custNo.isEmpty())
        loadList(QStringLiteral("select * from abill where istat=0 order by abno"));
    else
        loadList(QStringLiteral("select * from abill where istat=0%1 order by abno")
                     .arg(customerBillsFragment(m_custNo, m_custName)));
}

void TFmAbill::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    // A new bill gets its number from CommonFunction when that returns one, otherwise an empty
    // string, and its date is today at midnight.
    AdsMain->fieldByName(QStringLiteral("abno")).setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("ABill"), QString()) : QString()));
    AdsMain->fieldByName(QStringLiteral("Fdate")).setValue(plat::Variant::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    AdsMain->fieldByName(QStringLiteral("istat")).setValue(plat::Variant(int(Reservation)));
    // The customer chosen in the tree is preset on the new bill.
    AdsMain->fieldByName(QStringLiteral("custno")).setValue(plat::Variant(m_custNo));
    AdsMain->fieldByName(QStringLiteral("custname")).setValue(plat::Variant(m_custName));
}

void TFmAbill::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doAbillResEdit(AdsMain);
    // New bills are followed by a refresh so that they appear in the list; edits are not.
    ActRefreshExecute();
}

void TFmAbill::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doAbillResEdit(AdsMain);
}

void TFmAbill::ActSearchExecute()
{
    TFmBillBaseFmEx::ActSearchExecute();
    QString where;
    // The list is reloaded only when SearchAbill returns true, with its condition text placed
    // after istat=0 as it stands.
    if (SearchAbill(where))
        loadList(QStringLiteral("select * from abill where istat=0 %1 order by abno").arg(where));
}

void TFmAbill::ActRefreshExecute()
{
    // The current bill number is read before the reload and located afterwards, so the cursor
    // returns to the same bill if it is still listed.
    const QString keep = AdsMain->isActive() && !AdsMain->isEmpty() ? AdsMain->fieldByName(QStringLiteral("abno")).asString() : QString();
    loadList(m_listSql.isEmpty() ? kListSql : m_listSql);
    if (!keep.isEmpty())
        AdsMain->locate(QStringLiteral("abno"), plat::Variant(keep));
}
