/*
 * Provides the collection editor for one bill. setBill records the bill, contract and customer,
 * and onShow fills the categories, reads the customer's collections and ledger, opens an empty
 * entry dataset and starts a new entry. NewEntry appends a row prefilled from the bill, the user,
 * the current time, the proposed amount and a fresh number. SaveEntry checks the row and sends it
 * as one Proc_ABincmSave call instead of posting the dataset, then cancels the row and reads
 * everything again. DoIncmEdit reuses one window across bills, and its modal result is OK only
 * when a collection was saved.
 */
#include "IncmEd.h"
#include "SaveChecks.h"
#include "GridTotals.h"
#include "FieldGrid.h"

#include "AbillEdEx.h"
#include "BillRules.h"
#include "shared/GridColumns.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace arnolt;

namespace {

// "where 1=0" returns no rows: the fetch only gives the entry dataset its fields, so a new row can
// be appended. Fetching it again after a save leaves it empty.
const QString kEntrySql = QStringLiteral(
    "select a.recno,a.pabno,a.pbillno,a.CustNo,a.custname,a.Fdate,a.Amt,a.Payee,a.drawer,a.iFlag,a.itemno,i.TypeName,i.iType,"
    "a.remark,a.creater,a.createdatetime  from Abincm a left join iandeType i on a.itemno=i.itemno where 1=0  ");

} // namespace

TFmIncmEd::TFmIncmEd(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmIncmEd"));
    setWindowTitle(QStringLiteral("收款"));
    resize(760, 560);
    // The three datasets are the row being typed, the customer's collections and the customer's
    // ledger.
    AdsEntry = new plat::ClientDataSet(this);
    AdsIncome = new plat::ClientDataSet(this);
    AdsLedger = new plat::ClientDataSet(this);

    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    LabCustomer = new QLabel(this);
    LabCustomer->setObjectName(QStringLiteral("LabCustomer"));
    LabBalance = new QLabel(this);
    LabBalance->setObjectName(QStringLiteral("LabBalance"));
    LabBalance->setToolTip(QStringLiteral("余额 = 工程款额 - 已付款额: 0 表示没有欠款, 负数是客户的预付余额, 正数是应收款"));
    head->addWidget(LabCustomer, 1);
    head->addWidget(LabBalance);
    root->addLayout(head);

    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 2);
    EdPbillno = g.make<plat::DbEdit>("EdPbillno", true);
    g.place(QStringLiteral("合同号"), EdPbillno);
    EdCustno = g.make<plat::DbEdit>("EdCustno", true);
    g.place(QStringLiteral("客户编号"), EdCustno);
    EdCustname = g.make<plat::DbEdit>("EdCustname", true);
    g.place(QStringLiteral("客户名称"), EdCustname);
    EdPayee = g.make<plat::DbEdit>("EdPayee", true);
    g.place(QStringLiteral("收款人"), EdPayee);
    EdFdate = g.make<plat::DbDateEdit>("EdFdate");
    g.place(QStringLiteral("日期:"), EdFdate);
    CbItemno = g.make<plat::DbComboBox>("CbItemno");
    g.place(QStringLiteral("收款类别"), CbItemno);
    EdAmt = g.make<plat::DbNumberEdit>("EdAmt");
    g.place(QStringLiteral("收款金额"), EdAmt);
    EdRemark = g.make<plat::DbEdit>("EdRemark", false);
    g.place(QStringLiteral("备注"), EdRemark);
    for (QWidget *shown : {EdPbillno, EdCustno, EdCustname, EdPayee})
        shown->setFocusPolicy(Qt::NoFocus); // shown, never typed into
    root->addLayout(grid);

    auto *buttons = new QHBoxLayout;
    BtnNew = new QPushButton(QStringLiteral("&N新增"), this);
    BtnSave = new QPushButton(QStringLiteral("&S存盘"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnExit = new QPushButton(QStringLiteral("退出(ESC)"), this);
    BtnNew->setObjectName(QStringLiteral("BtnNew"));
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    buttons->addStretch(1);
    for (QPushButton *b : {BtnNew, BtnSave, BtnCancel, BtnExit})
        buttons->addWidget(b);
    root->addLayout(buttons);

    Pages = new QTabWidget(this);
    DbgIncome = g.make<plat::DataGrid>("DbgIncome");
    DbgIncome->setReadOnly(true);
    DbgLedger = g.make<plat::DataGrid>("DbgLedger");
    DbgLedger->setReadOnly(true);
    Pages->addTab(DbgIncome, QStringLiteral("&1.收款明细"));
    Pages->addTab(DbgLedger, QStringLiteral("&2.工程明细"));
    root->addWidget(Pages, 1);
    // The hint is shown only for a walk-in bill; setBill toggles it.
    LabWalkIn = new QLabel(QStringLiteral("提示：临时客户收款最好在备注说明客户名称用于识别。"), this);
    LabWalkIn->setObjectName(QStringLiteral("LabWalkIn"));
    root->addWidget(LabWalkIn);

    connect(BtnNew, &QPushButton::clicked, this, [this] { plat::guarded([this] { NewEntry(); }); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { plat::guarded([this] { SaveEntry(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { plat::guarded([this] { CancelEntry(); }); });
    // 取消 drops the collection being typed, an amount or a date refused included: it never
    // reads them first.
    plat::setCommitsTyping(BtnCancel, false);
    connect(BtnExit, &QPushButton::clicked, this, [this] { plat::guarded([this] { ExitClick(); }); });
    // Enter in the remark box saves, the same as 存盘.
    connect(EdRemark, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { SaveEntry(); }); });
    connect(DbgLedger, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { LedgerDblClick(); }); });
    // The buttons follow the entry row's state: 新增 only while browsing, and 存盘 and 取消 only while a
    // row is being typed.
    connect(AdsEntry, &plat::ClientDataSet::stateChanged, this, [this] { updateButtons(); });
    // Esc is 退出: a collection being typed is asked about first, as on every close.
    setProperty("escapeCommand", QVariant::fromValue<QObject *>(BtnExit));
}

void TFmIncmEd::setBill(const QString &abno, const QString &pBillno, const QString &custno, const QString &custname)
{
    // m_saved is reset for each bill because the same window serves every bill DoIncmEdit opens.
    m_abno = abno;
    m_pBillno = pBillno;
    m_custno = custno;
    m_custname = custname;
    m_saved = false;
    LabCustomer->setText(QStringLiteral("客户名称:") + (walkIn() ? QStringLiteral("临时客户-") : QString()) + custname);
    LabWalkIn->setVisible(walkIn());
}

bool TFmIncmEd::editing() const
{
    // Editing means the dataset is open and in any state other than browsing, such as a row
    // appended by NewEntry.
    return AdsEntry->isActive() && AdsEntry->state() != plat::DataSetState::Browse;
}

void TFmIncmEd::updateButtons()
{
    BtnNew->setEnabled(!editing());
    BtnSave->setEnabled(editing());
    BtnCancel->setEnabled(editing());
}

void TFmIncmEd::onShow()
{
    TBaseFm::onShow();
    // The categories are read again on each show. Only iandeType rows with iType 0 are listed,
    // each showing TypeName and carrying Itemno as its data.
    CbItemno->clear();
    plat::ClientDataSet cats;
    if (FetchData(&cats, QStringLiteral("select Itemno,TypeName,Remark from iandeType where iType=0 order by itemno")))
        for (cats.first(); !cats.eof(); cats.next())
            CbItemno->addItem(cats.fieldByName(QStringLiteral("TypeName")).asString(), cats.fieldByName(QStringLiteral("Itemno")).asString());
    // Collections are read before NewEntry at the end, so m_default is already set when the new
    // row takes its amount.
    readCollections();
    FetchData(AdsEntry, kEntrySql);
    EdPbillno->setDataField(AdsEntry, QStringLiteral("pbillno"));
    EdCustno->setDataField(AdsEntry, QStringLiteral("CustNo"));
    EdCustname->setDataField(AdsEntry, QStringLiteral("custname"));
    EdPayee->setDataField(AdsEntry, QStringLiteral("Payee"));
    EdFdate->setDataField(AdsEntry, QStringLiteral("Fdate"));
    CbItemno->setDataField(AdsEntry, QStringLiteral("itemno"));
    EdAmt->setDataField(AdsEntry, QStringLiteral("Amt"));
    EdRemark->setDataField(AdsEntry, QStringLiteral("remark"));
    readLedger();
    NewEntry();
}

void TFmIncmEd::readCollections()
{
    // With no customer number, collections of every customer are listed.
    const QString where = m_custno.isEmpty() ? QString() : QStringLiteral(" and a.custno=%1").arg(QuotedStr(m_custno));
    FetchData(AdsIncome, QStringLiteral("select a.pbillno,a.custname,a.Fdate,a.Amt,a.Payee,a.itemno,i.TypeName,a.remark,a.creater,"
                                        "a.createdatetime  from Abincm a left join iandeType i on a.itemno=i.itemno where 1=1 %1 order by recno ")
                             .arg(where));
    plat::ClientDataSet one;
    m_default = 0;
    // The default amount is the bill's ovAmt; it stays 0 without a bill number or when the bill is
    // not found.
    if (!m_abno.isEmpty() && FetchData(&one, QStringLiteral("select ovAmt from Abill where abno=%1").arg(QuotedStr(m_abno))) && !one.isEmpty())
        m_default = one.field(0).asFloat();
    m_balance = 0;
    // The balance is the customer's tolAmt and stays 0 when no customer row is found.
    if (FetchData(&one, QStringLiteral("select tolAmt from customer where custno=%1").arg(QuotedStr(m_custno))) && !one.isEmpty())
        m_balance = one.field(0).asFloat();
    // Walk-in money is no credit for another walk-in job: its bill asks for all it lacks.
    if (!walkIn())
        m_default = proposedCollection(m_default, m_balance);
    LabBalance->setText(QStringLiteral("余额:") + balanceText(m_balance));
    loadCaptions({QStringLiteral("ABincm")}, {AdsIncome});
    DbgIncome->setDataSet(AdsIncome);
    arnolt::orderColumns(DbgIncome,
                         {{"Fdate", QStringLiteral("日期")}, {"Amt", QStringLiteral("金额")}, {"itemno", QStringLiteral("类别码")},
                          {"TypeName", QStringLiteral("收款类别")}, {"Payee", QStringLiteral("收款人")},
                          {"remark", QStringLiteral("备注")}, {"creater", QStringLiteral("录单")}},
                         arnolt::OtherFields::Hidden);
    // readCollections runs again after every save, so the grid captions and the saved layout are
    // applied only once.
    if (!m_gridsSet) {
        m_gridsSet = true;
        setDbgrid({DbgIncome, DbgLedger}, {QStringLiteral("收款明细"), QStringLiteral("工程明细")});
        LoadFieldLayout(QString());
    }
    keskar::setTotals(DbgIncome, {QString(), {}, {QStringLiteral("Amt")}});
}

void TFmIncmEd::readLedger()
{
    // The ledger lists the customer's abillinfo rows in bill-number order, with Amt totalled and
    // the total shown under Fdate.
    FetchData(AdsLedger, QStringLiteral("select * from abillinfo where custno=%1 order by abno").arg(QuotedStr(m_custno)));
    loadCaptions({QStringLiteral("AbillInfo")}, {AdsLedger});
    DbgLedger->setDataSet(AdsLedger);
    arnolt::orderColumns(DbgLedger,
                         {{"Fdate", QStringLiteral("日期")}, {"abno", QStringLiteral("编号")}, {"pabno", QStringLiteral("泵送单号")},
                          {"custno", QStringLiteral("客户编号")}, {"pBillno", QStringLiteral("合同号")},
                          {"custname", QStringLiteral("客户名称")}, {"Amt", QStringLiteral("工程款额")},
                          {"remark", QStringLiteral("备注")}, {"creater", QStringLiteral("录单")},
                          {"createdatetime", QStringLiteral("录单日期")}},
                         arnolt::OtherFields::Hidden);
    keskar::setTotals(DbgLedger, {QStringLiteral("Fdate"), {}, {QStringLiteral("Amt")}});
}

void TFmIncmEd::NewEntry()
{
    // No new row is added before onShow has opened the dataset, or while a row is still being
    // typed.
    if (!AdsEntry->isActive() || editing())
        return;
    const QString user = Logon() ? Logon()->UserId : QString();
    const QDateTime now = QDateTime::currentDateTime();
    AdsEntry->append();
    AdsEntry->fieldByName(QStringLiteral("pabno")).setValue(plat::Variant(m_abno));
    AdsEntry->fieldByName(QStringLiteral("pbillno")).setValue(plat::Variant(m_pBillno));
    AdsEntry->fieldByName(QStringLiteral("CustNo")).setValue(plat::Variant(m_custno));
    AdsEntry->fieldByName(QStringLiteral("custname")).setValue(plat::Variant(m_custname));
    AdsEntry->fieldByName(QStringLiteral("creater")).setValue(plat::Variant(user));
    AdsEntry->fieldByName(QStringLiteral("Payee")).setValue(plat::Variant(user));
    AdsEntry->fieldByName(QStringLiteral("createdatetime")).setValue(plat::Variant::fromDateTime(now));
    AdsEntry->fieldByName(QStringLiteral("Fdate")).setValue(plat::Variant::fromDate(now.date())); // a day
    AdsEntry->fieldByName(QStringLiteral("Amt")).setValue(plat::Variant(m_default));
    ICommonFunction *cf = CommonFunction();
    // The new collection's number comes from GetBillNo for ABincm and is empty when no
    // CommonFunction is available.
    AdsEntry->fieldByName(QStringLiteral("recno")).setValue(plat::Variant(cf ? cf->GetBillNo(QStringLiteral("ABincm"), QString()) : QString()));
    AdsEntry->fieldByName(QStringLiteral("iFlag")).setValue(plat::Variant(1));
    // A clerk taking several collections takes them under one category: the last one saved.
    if (!m_lastCategory.isEmpty())
        AdsEntry->fieldByName(QStringLiteral("itemno")).setValue(plat::Variant(m_lastCategory));
    updateButtons();
    // m_fresh takes the prefilled row as it stands, and onCloseQuery asks it whether the clerk
    // typed into the row since.
    m_fresh.take(*AdsEntry);
}

bool TFmIncmEd::SaveEntry()
{
    if (!editing())
        return false;
    // An amount typed that is no number has been named already: the collection waits for it.
    if (!plat::commitEditors(this))
        return false;
    const auto text = [this](const char *f) { return AdsEntry->fieldByName(QLatin1String(f)).asString(); };
    // The checks run in order: category first, then a non-zero amount (a negative one passes
    // here), then a remark for a walk-in bill. Each refusal points at its field.
    if (text("itemno").trimmed().isEmpty()) {
        refuseSave(*AdsEntry, {QStringLiteral("收款类别不能为空"), QStringLiteral("itemno")});
        return false;
    }
    const double amount = AdsEntry->fieldByName(QStringLiteral("Amt")).asFloat();
    if (amount == 0) {
        refuseSave(*AdsEntry, {QStringLiteral("收款金额不能为零"), QStringLiteral("Amt")});
        return false;
    }
    if (walkIn() && text("remark").trimmed().isEmpty()) {
        refuseSave(*AdsEntry, {QStringLiteral("请在备注里面说明款项客户，用于识别."), QStringLiteral("remark")});
        return false;
    }
    Collection c;
    c.recno = text("recno");
    c.pabno = text("pabno");
    c.pbillno = text("pbillno");
    c.custno = text("CustNo");
    c.custname = text("custname");
    const plat::Variant when = AdsEntry->fieldByName(QStringLiteral("Fdate")).value();
    // Only the day is sent, as yyyy-MM-dd; an empty date is sent as today.
    c.fdate = (when.isEmptyOrNull() ? QDate::currentDate() : when.toDateTime().date()).toString(QStringLiteral("yyyy-MM-dd"));
    c.amount = amount;
    c.payee = text("Payee");
    c.itemno = text("itemno");
    c.remark = text("remark");
    c.creater = text("creater");
    QString msg;
    if (!ExecMySql(collectCall(c), msg, true)) {
        // The server weighs a collection by its amount (more than a walk-in bill lacks, below
        // zero): the amount box takes the keys, its text selected, for the clerk to mend it.
        refuseSave(*AdsEntry, {msg, QStringLiteral("Amt")});
        return false;
    }
    m_saved = true; // only a collection the server took changes what the opener shows
    m_lastCategory = c.itemno;
    // The row is never posted locally, because the server call stored it. Cancelling and fetching
    // again leaves the entry empty, and a further collection starts with 新增.
    AdsEntry->cancel();
    readCollections();
    FetchData(AdsEntry, kEntrySql);
    updateButtons();
    MsginfoBox(QStringLiteral("成功"));
    return true;
}

void TFmIncmEd::CancelEntry()
{
    // Editor text not yet written to the row is dropped before the row is cancelled.
    plat::dropEditors(this);
    if (editing())
        AdsEntry->cancel();
    updateButtons();
}

void TFmIncmEd::ExitClick()
{
    // OK only after a saved collection, which makes DoIncmEdit return true and the list reload
    // what changed.
    setModalResult(m_saved ? plat::mrOk : plat::mrCancel);
}

bool TFmIncmEd::onCloseQuery()
{
    // A collection typed: 否 keeps the window and it; 是 drops it (onClose).
    return TBaseFm::onCloseQuery() && (!m_fresh.typed(*AdsEntry, this) || MsgYesnoBox(QStringLiteral("是否退出?")) == plat::IdYes);
}

void TFmIncmEd::onClose(plat::CloseAction &action)
{
    // A row still being typed when the window closes is discarded.
    if (editing())
        AdsEntry->cancel();
    TBaseFm::onClose(action);
}

void TFmIncmEd::LedgerDblClick()
{
    if (!AdsLedger->isActive() || AdsLedger->isEmpty())
        return;
    // Opens the pumping bill behind the ledger row, found by its pabno.
    doAbillEdit2(AdsLedger->fieldByName(QStringLiteral("pabno")).asString());
}

namespace {
// One editor is shared by every call; QPointer turns null if that window is destroyed, and
// DoIncmEdit then builds a new one.
QPointer<TFmIncmEd> g_incmEd;
} // namespace

bool mayCollect(TBaseFm &window)
{
    // Collecting needs the edit right of the collection module, whichever window asks.
    return window.CheckUserPriv(RightEdit, collectionRightModule());
}

bool DoIncmEdit(const QString &abno, const QString &pBillno, const QString &custno, const QString &custname)
{
    if (!g_incmEd)
        g_incmEd = new TFmIncmEd;
    g_incmEd->setBill(abno, pBillno, custno, custname);
    // The result is true only when at least one collection was saved while the window was open.
    return g_incmEd->showModal() == plat::mrOk;
}
