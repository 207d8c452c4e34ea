/*
 * The pumping-bill list window: a customer tree beside a state filter and a read-only grid over
 * the abill table, with confirm, reverse, collect and fittings actions working on the grid's
 * current row. Every change of what the list shows (customer click, search, reload) goes through
 * loadList, which stores the statement in m_listSql and re-applies the checked state filter, so
 * query and filter always combine. reload re-runs m_listSql and returns to a bill by abno.
 * refreshMoneyActions is called after each scroll, filter, load and money step, and enables
 * actions from the current row's istat and m_mayChangeMoney, which onModuleId reads once the base
 * class has set the window's rights.
 */
#include "AbillEx.h"
#include "BillPicks.h"
#include "GridTotals.h"

#include "AbillDtl.h"
#include "AbillEdEx.h"
#include "SaveChecks.h"
#include "AbillQ.h"
#include "BillRules.h"
#include "IncmEd.h"
#include "customers/CustomerTree.h"
#include "shared/GridColumns.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace arnolt;

namespace {

// The starting statement, and the one reload falls back to while m_listSql is still empty.
const QString kListSql = QStringLiteral("select * from abill  order by abno ");

} // namespace

// The calculated status column "statdesc" of a bill list.
void addStateField(plat::ClientDataSet *ds)
{
    plat::FieldDef def;
    def.name = QStringLiteral("statdesc");
    def.type = plat::FieldType::Text;
    def.size = 10;
    def.readOnly = true;
    // Computed from istat row by row, so after a reload the text matches the server's state;
    // readOnly keeps the grid from editing it.
    ds->addCalculatedField(def, [](const plat::RowValues &row) { return plat::Variant(stateText(int(row.asInteger(QStringLiteral("istat"))))); });
}

// The grid columns of a bill list in their order, sum footers on the money and the volume.
void setupBillGrid(plat::DataGrid *grid)
{
    plat::ClientDataSet *ds = grid->dataSet();
    // setupBillGrid is called by loadList right after setDataSet, so the fetched data set is
    // normally active here; otherwise nothing is changed.
    if (!ds || !ds->isActive())
        return;
    arnolt::orderColumns(grid,
                         {{"abno"}, {"pBillno"}, {"custname"}, {"Fdate"}, {"Empid"}, {"carno"}, {"pumps"}, {"prjName"},
                          {"prjAddr"}, {"point"}, {"prfl"}, {"prtb"}, {"yfamt"}, {"sgamt"}, {"glamt"}, {"amount"}, {"inAmt"},
                          {"ovAmt"}, {"visaNo"}, {"oCompay"}, {"op1"}, {"op2"}, {"op3"}, {"op4"}, {"op5"}, {"payee"},
                          {"remark"}, {"linkman"}, {"linktel"}, {"createtime"}, {"creater"}, {"bsfl"}, {"bstb"},
                          {"inTime"}, {"outime"}, {"bstbtim"}, {"otamt"}, {"custno"}},
                         arnolt::OtherFields::Follow);
    keskar::setTotals(grid, {QStringLiteral("abno"),
                             {QStringLiteral("custname")},
                             {QStringLiteral("yfamt"), QStringLiteral("sgamt"), QStringLiteral("glamt"), QStringLiteral("amount"),
                              QStringLiteral("inAmt"), QStringLiteral("ovAmt"), QStringLiteral("bsfl"), QStringLiteral("bstb")}});
    // By the order above, the three frozen columns are abno, pBillno and custname.
    grid->setFrozenColumns(3);
    // Either field may be absent from the statement's columns, and then it is skipped; present
    // ones show to the minute.
    for (const char *f : {"inTime", "outime"}) {
        if (plat::Field *fd = ds->findField(QLatin1String(f)))
            fd->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    // 日期 is the bill's day, in the list and on the printed list, whatever clock time the bill
    // was given (the time of day stays in the editor).
    if (plat::Field *fd = ds->findField(QStringLiteral("Fdate")))
        fd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

TFmAbillEx::TFmAbillEx(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmAbillEx"));
    setWindowTitle(QStringLiteral("泵送确认"));

    m_customers = new CustomerTree({QStringLiteral("所有客户"), 29, 30, 31}, this);
    tvCustomer = m_customers->tree();
    LabCustomer = m_customers->label();

    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(new QLabel(QStringLiteral("状态"), this));
    RgState = new QButtonGroup(this);
    const QStringList states{QStringLiteral("&0.预约"), QStringLiteral("&1.已确认"), QStringLiteral("&2.未确认"),
                             QStringLiteral("&3.全部")};
    // Each button's id equals its index, so ids 0 to 2 are the istat values applyStateFilter
    // filters on and id 3 shows all.
    for (int i = 0; i < states.size(); ++i) {
        auto *rb = new QRadioButton(states[i], this);
        rb->setObjectName(QStringLiteral("RbState%1").arg(i));
        RgState->addButton(rb, i);
        stateRow->addWidget(rb);
    }
    // The first load is unfiltered because "全部" starts checked.
    RgState->button(3)->setChecked(true);
    stateRow->addStretch(1);
    rightLayout->addLayout(stateRow);
    DbgAbill = new plat::DataGrid(this);
    DbgAbill->setObjectName(QStringLiteral("DbgAbill"));
    DbgAbill->setReadOnly(true);
    rightLayout->addWidget(DbgAbill, 1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_customers);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 700});
    BodyLayout->addWidget(split);

    // The money steps need the edit right of the window.
    ActCollect = new TxAction(QStringLiteral("&I.收款"), RightEdit, QStringLiteral("修改"), this);
    ActConfirm = new TxAction(QStringLiteral("&C泵单确认"), RightEdit, QStringLiteral("修改"), this);
    ActReverse = new TxAction(QStringLiteral("&R反确认"), RightEdit, QStringLiteral("修改"), this);
    ActCollect->setObjectName(QStringLiteral("ActCollect"));
    ActConfirm->setObjectName(QStringLiteral("ActConfirm"));
    ActReverse->setObjectName(QStringLiteral("ActReverse"));
    ActCollect->setHandler([this] { ActCollectExecute(); });
    ActConfirm->setHandler([this] { ActConfirmExecute(); });
    ActReverse->setHandler([this] { ActReverseExecute(); });
    ActFittings = addWindowAction(QStringLiteral("&T砼泵管件"), QStringLiteral("本单的砼泵管件"), [this] { ActFittingsExecute(); });
    ActFittings->setObjectName(QStringLiteral("ActFittings"));
    // Each action is added to the window as well as to the toolbar before ActExit, so its shortcut
    // works in the window.
    for (QAction *a : {static_cast<QAction *>(ActCollect), static_cast<QAction *>(ActConfirm),
                       static_cast<QAction *>(ActReverse), static_cast<QAction *>(ActFittings)}) {
        addAction(a);
        ToolBar1->insertAction(ActExit, a);
    }

    connect(tvCustomer, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvCustomerClick(); }); });
    connect(RgState, &QButtonGroup::idClicked, this, [this](int id) { plat::guarded([this, id] { applyStateFilter(id); }); });
    // A double-click runs the same ActEdit action as the toolbar button, not ActEditExecute
    // directly.
    connect(DbgAbill, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { ActEdit->execute(); }); });
}

void TFmAbillEx::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = kListSql;
    FTableName = QStringLiteral("abill");
    FKeyField = QStringLiteral("abno");
    // The record rules, pricing, typed-code lookups and the statdesc field are set on AdsMain
    // before loadList fetches the first rows.
    pumpingBillRules().applyTo(*AdsMain);
    installBillPricing(AdsMain);
    lookUpTypedCodes(*this, AdsMain);
    addStateField(AdsMain);
    // Each move to another row re-enables the money actions for that row's state.
    AdsMain->hooks.afterScroll = [this](plat::ClientDataSet &) { refreshMoneyActions(); };
    {
        // The braces end the status object right after the load.
        const StatusShown status(FMainForm, QStringLiteral("正在进入泵送确认管理系统..."));
        loadList(kListSql);
    }
    // Rows whose istat is Confirmed are drawn blue; when the statement has no istat column no row
    // is coloured.
    DbgAbill->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle s;
        const int f = ds.fieldIndex(QStringLiteral("istat"));
        if (f >= 0 && ds.valueAt(row, f).toInt() == Confirmed)
            s.foreground = QColor(Qt::blue);
        return s;
    });
    FillCustomerTree();
}

void TFmAbillEx::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("abill"));
    refreshMoneyActions();
}

void TFmAbillEx::onModuleId(int moduleId)
{
    TFmBillBaseFmEx::onModuleId(moduleId);
    // Read before refreshMoneyActions runs, since from then on ActConfirm's enabled state also
    // depends on the current bill and would no longer show the user's right alone.
    m_mayChangeMoney = ActConfirm->isEnabled();
    refreshMoneyActions();
}

// setupBillGrid must come after setDataSet, because it returns early when the grid has no active
// data set.
void TFmAbillEx::loadList(const QString &sql)
{
    m_listSql = sql;
    FetchData(AdsMain, sql);
    loadCaptions({QStringLiteral("Abill")}, {AdsMain});
    DbgAbill->setDataSet(AdsMain);
    setupBillGrid(DbgAbill);
    setDbgrid({DbgAbill}, {QStringLiteral("出车预约")});
    LoadFieldLayout(QString());
    // The fetch replaces the rows, so the checked state filter is set on them again.
    applyStateFilter(RgState->checkedId());
}

void TFmAbillEx::reload(const QString &abno)
{
    // An empty abno keeps the current row: reload() from the refresh action reads the row's abno
    // first, e.g. the list reopens on the bill that was selected.
    const QString keep = abno.isEmpty() ? currentAbno() : abno;
    loadList(m_listSql.isEmpty() ? kListSql : m_listSql);
    if (!keep.isEmpty())
        AdsMain->locate(QStringLiteral("abno"), plat::Variant(keep));
    refreshMoneyActions();
}

QString TFmAbillEx::currentAbno() const
{
    // -1 means no row; refreshMoneyActions then disables collecting.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return QString();
    return AdsMain->fieldByName(QStringLiteral("abno")).asString();
}

int TFmAbillEx::currentState() const
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return -1;
    return int(AdsMain->fieldByName(QStringLiteral("istat")).asInteger());
}

void TFmAbillEx::FillCustomerTree()
{
    m_customers->fill(this);
}

void TFmAbillEx::tvCustomerClick()
{
    // No customer chosen (such as the "所有客户" node) gives an empty code and the statement with no
    // customer condition.
    const std::optional<CustomerNode> customer = m_customers->choose(tvCustomer->currentItem());
    m_custNo = customer ? customer->custNo : QString();
    m_custName = customer ? customer->custName : QString();
    if (m_custNo.isEmpty())
        loadList(QStringLiteral("select * from abill where 1=1 order by abno"));
    else
        loadList(QStringLiteral("select * from abill where 1=1%1 order by abno")
                     .arg(customerBillsFragment(m_custNo, m_custName)));
    refreshMoneyActions();
}

void TFmAbillEx::applyStateFilter(int index)
{
    if (!AdsMain->isActive())
        return;
    // Ids 0 to 2 filter on istat; 3, or -1 when nothing is checked, shows every loaded bill.
    if (index >= 0 && index <= 2) {
        AdsMain->setFilter(QStringLiteral("istat=%1").arg(index));
        AdsMain->setFiltered(true);
    } else {
        AdsMain->setFiltered(false);
    }
    refreshMoneyActions();
}

void TFmAbillEx::refreshMoneyActions()
{
    const int state = currentState();
    ActConfirm->setEnabled(m_mayChangeMoney && canConfirm(state));
    ActReverse->setEnabled(m_mayChangeMoney && canReverse(state));
    // Collecting only needs a current bill; ActCollectExecute itself asks to confirm an
    // unconfirmed one.
    ActCollect->setEnabled(m_mayChangeMoney && state >= 0);
}

void TFmAbillEx::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    // Without the common functions the new bill gets an empty abno.
    AdsMain->fieldByName(QStringLiteral("abno")).setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("ABill"), QString()) : QString()));
    // Today at midnight, so a new bill's Fdate carries no clock time.
    AdsMain->fieldByName(QStringLiteral("Fdate")).setValue(plat::Variant::fromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
    AdsMain->fieldByName(QStringLiteral("istat")).setValue(plat::Variant(int(Unconfirmed)));
    AdsMain->fieldByName(QStringLiteral("cType")).setValue(plat::Variant(0));
    for (const char *f : {"inAmt", "amount", "ovAmt"})
        AdsMain->fieldByName(QLatin1String(f)).setValue(plat::Variant(0.0));
    // When a customer is chosen in the tree, the new bill starts as that customer's.
    if (!m_custNo.isEmpty()) {
        AdsMain->fieldByName(QStringLiteral("custno")).setValue(plat::Variant(m_custNo));
        AdsMain->fieldByName(QStringLiteral("custname")).setValue(plat::Variant(m_custName));
    }
}

void TFmAbillEx::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    const QString abno = currentAbno();
    // doAbillEdit's result is not used: the list is reloaded either way and returned to the bill
    // that was current before the editor opened.
    doAbillEdit(AdsMain);
    reload(abno);
}

void TFmAbillEx::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    const QString abno = currentAbno();
    doAbillEdit(AdsMain);
    reload(abno);
}

void TFmAbillEx::ActDeleteExecute()
{
    // A confirmed bill is refused here, before the base delete runs.
    if (currentState() == Confirmed) {
        MsgErrBox(QStringLiteral("已确认的泵送单不能删除!"));
        return;
    }
    // Walk-in money belongs to its bill (the server refuses the delete too): name the
    // collections that hold it, so they can be dealt with in 收支管理 first.
    plat::ClientDataSet held;
    // A failed fetch does not stop the delete; it goes on to the base action. With two such
    // collections the message names both recnos joined by a comma.
    if (FetchData(&held, QStringLiteral("select recno from ABincm where pabno=%1 and custno='9999' order by recno").arg(QuotedStr(currentAbno())))
        && !held.isEmpty()) {
        QStringList recnos;
        for (held.first(); !held.eof(); held.next())
            recnos << held.field(0).asString();
        MsgErrBox(QStringLiteral("泵送单[%1]已有临时客户的收款[%2],不能删除;请先在收支管理中删除这些收款.")
                      .arg(currentAbno(), recnos.join(QLatin1Char(','))));
        return;
    }
    TFmBillBaseFmEx::ActDeleteExecute();
    refreshMoneyActions();
}

void TFmAbillEx::ActRefreshExecute()
{
    reload();
    FillCustomerTree();
}

void TFmAbillEx::ActSearchExecute()
{
    TFmBillBaseFmEx::ActSearchExecute();
    QString where;
    // The fragment goes after "where 1=1 ", so an empty fragment lists every bill; a cancelled
    // search leaves the list as it was.
    if (SearchAbill(where))
        loadList(QStringLiteral("select * from abill where 1=1 %1 order by abno").arg(where));
    refreshMoneyActions();
}

void TFmAbillEx::ActConfirmExecute()
{
    const QString abno = currentAbno();
    if (abno.isEmpty())
        return;
    // From here on new records start with this bill's customer, as AdsMainNewRecord reads these
    // members.
    m_custNo = AdsMain->fieldByName(QStringLiteral("custno")).asString();
    m_custName = AdsMain->fieldByName(QStringLiteral("custname")).asString();
    QString msg;
    // The user id is empty when nobody is logged on.
    const bool ok = ExecMySql(confirmCall(abno, Logon() ? Logon()->UserId : QString()), msg, true);
    if (!ok) {
        MsgErrBox(msg);
        // After a refused confirmation the list is read again so it shows the server's state, and
        // abortSilently stops the action, also a collection that started this confirmation.
        reload(abno);
        plat::abortSilently();
    }
    reload(abno);
    MsginfoBox(QStringLiteral("泵单成功确认!"));
}

void TFmAbillEx::ActReverseExecute()
{
    const QString abno = currentAbno();
    if (abno.isEmpty())
        return;
    QString msg;
    const bool ok = ExecMySql(reverseCall(abno), msg, true);
    if (!ok) {
        MsgErrBox(msg);
        reload(abno);
        plat::abortSilently();
    }
    reload(abno);
    MsginfoBox(QStringLiteral("泵单成功反确认!"));
}

void TFmAbillEx::ActCollectExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QString abno = currentAbno();
    // A bill without a customer code is refused before any confirmation is offered.
    if (AdsMain->fieldByName(QStringLiteral("custno")).asString().trimmed().isEmpty()) {
        MsgErrBox(QStringLiteral("客户编码为空,不能收款."));
        return;
    }
    if (currentState() != Confirmed) {
        if (MsgYesnoBox(QStringLiteral("当前泵送单没有确认,不能进行收款,是否马上确认?")) != plat::IdYes)
            return;
        ActConfirmExecute();
    }
    // The collection is for the chosen bill as the server has it now, not for the list's
    // current row: the reload after a confirmation drops the bill from a filtered list.
    plat::ClientDataSet bill;
    FetchData(&bill, QStringLiteral("select pBillno,custno,custname,ovAmt from abill where abno=%1").arg(QuotedStr(abno)));
    if (!bill.isActive() || bill.isEmpty()) {
        MsgErrBox(QStringLiteral("泵送单[%1]已不存在,不能收款.").arg(abno));
        reload();
        return;
    }
    // Only an open amount of exactly 0 counts as paid.
    if (bill.fieldByName(QStringLiteral("ovAmt")).asFloat() == 0) {
        MsgErrBox(QStringLiteral("当前泵单已付款,无需付款."));
        return;
    }
    const bool saved = DoIncmEdit(abno, bill.fieldByName(QStringLiteral("pBillno")).asString(),
                                  bill.fieldByName(QStringLiteral("custno")).asString(),
                                  bill.fieldByName(QStringLiteral("custname")).asString());
    Q_UNUSED(saved);
    // Re-read whatever the collection window did: a saved entry changes the open amounts.
    reload(abno);
}

void TFmAbillEx::ActFittingsExecute()
{
    // Without a current bill there is nothing to show fittings for.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    doABillDtl(currentAbno());
}
