#include "ContractEd.h"
#include "FieldGrid.h"

#include "ContractRules.h"
#include "SaveChecks.h"

#include "Abort.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "RefusedInput.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace arnolt {
void setUpPriceLineGrid(plat::DataGrid *grid)
{
    grid->setColumns({
        {QStringLiteral("ctname"), QStringLiteral("泵式"), 90},
        {QStringLiteral("priceFL"), QStringLiteral("价格|方量"), 80},
        {QStringLiteral("priceTB"), QStringLiteral("价格|标准台班"), 90},
        {QStringLiteral("priceTB2"), QStringLiteral("价格|2.5小时内台班"), 110},
        {QStringLiteral("priceTB3"), QStringLiteral("价格|4小时内台班"), 110},
        {QStringLiteral("remark"), QStringLiteral("备注"), 160},
    });
}
} // namespace arnolt

TFmContractEd::TFmContractEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmContractEd"));
    setWindowTitle(QStringLiteral("合同编辑"));
    resize(760, 620);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(12, 8, 12, 4);
    keskar::FieldGrid g(this, grid, 2);
    EdBillNo = g.add(QStringLiteral("合同号"), g.make<plat::DbEdit>("EdBillNo", true));
    EdFdate = g.add(QStringLiteral("签定日期"), g.make<plat::DbDateEdit>("EdFdate"));
    EdCustName = g.add(QStringLiteral("客户名称"), g.make<plat::DbButtonEdit>("EdCustName", true));
    EdCustNo = g.add(QStringLiteral("客户编号"), g.make<plat::DbEdit>("EdCustNo", true));
    EdPrjName = g.add(QStringLiteral("工程名称"), g.make<plat::DbEdit>("EdPrjName"));
    EdPrjAddr = g.add(QStringLiteral("工程地址"), g.make<plat::DbEdit>("EdPrjAddr"));
    EdPrjDist = g.add(QStringLiteral("运距(KM)"), g.make<plat::DbEdit>("EdPrjDist"));
    EdStruct = g.add(QStringLiteral("结构/层数"), g.make<plat::DbEdit>("EdStruct"));
    EdFdate1 = g.add(QStringLiteral("计划工期开始日"), g.make<plat::DbDateEdit>("EdFdate1"));
    EdFdate2 = g.add(QStringLiteral("计划工期结束日"), g.make<plat::DbDateEdit>("EdFdate2"));
    EdRequest = g.make<plat::DbMemo>("EdRequest");
    EdRequest->setMaximumHeight(48);
    g.placeWide(QStringLiteral("租赁要求"), EdRequest, 2);
    EdConfer = g.make<plat::DbMemo>("EdConfer");
    EdConfer->setMaximumHeight(48);
    g.placeWide(QStringLiteral("补充协议"), EdConfer, 2);
    EdRemark = g.add(QStringLiteral("备注"), g.make<plat::DbEdit>("EdRemark"));
    CbTax = g.make<plat::DbCheckBox>("CbTax");
    CbTax->setText(QStringLiteral("含税"));
    EdTaxRat = g.add(QStringLiteral("税率%:"), g.make<plat::DbEdit>("EdTaxRat"));
    g.placeRow(CbTax);
    EdCreateDate = g.add(QStringLiteral("建档日期"), g.make<plat::DbEdit>("EdCreateDate", true));
    EdCreater = g.add(QStringLiteral("建档人"), g.make<plat::DbEdit>("EdCreater", true));
    // The required fields are drawn blue.
    for (QWidget *w : {static_cast<QWidget *>(EdFdate), static_cast<QWidget *>(EdCustName)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, Qt::blue);
        w->setPalette(p);
    }
    g.placeRow(new QLabel(QStringLiteral("*注意:蓝色项目为必输项目"), this));
    BodyLayout->addLayout(grid);

    auto *title = new QLabel(QStringLiteral("工程报价"), this);
    BodyLayout->addWidget(title);
    AdsPrice = new plat::ClientDataSet(this);
    AdsPrice->setObjectName(QStringLiteral("AdsPrice"));
    DbgPrice = new plat::DataGrid(this);
    DbgPrice->setObjectName(QStringLiteral("DbgPrice"));
    DbgPrice->setDataSet(AdsPrice);
    BodyLayout->addWidget(DbgPrice, 1);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const QString &text, const char *name, void (TFmContractEd::*fn)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, fn] { plat::guarded([this, fn] { (this->*fn)(); }); });
        buttons->addWidget(b);
        return b;
    };
    BtnAddLine = button(QStringLiteral("&A增加"), "BtnAddLine", &TFmContractEd::BtnAddLineClick);
    BtnDeleteLine = button(QStringLiteral("&D删除"), "BtnDeleteLine", &TFmContractEd::BtnDeleteLineClick);
    BtnSaveLine = button(QStringLiteral("&S保存"), "BtnSaveLine", &TFmContractEd::BtnSaveLineClick);
    BtnCancelLine = button(QStringLiteral("&C放弃"), "BtnCancelLine", &TFmContractEd::BtnCancelLineClick);
    // 放弃 drops the line being typed, a price the cell refused included: it never reads it first.
    plat::setCommitsTyping(BtnCancelLine, false);
    buttons->addStretch(1);
    BodyLayout->addLayout(buttons);

    // A line added by the grid (or its pump-type button) belongs to the contract being edited.
    AdsPrice->hooks.onNewRecord = [this](plat::ClientDataSet &lines) {
        if (plat::ClientDataSet *ds = dataSet())
            lines.setValue(QStringLiteral("billno"), plat::Variant(ds->fieldByName(QStringLiteral("billno")).asString()));
    };
    connect(AdsPrice, &plat::ClientDataSet::stateChanged, this, [this] { updateLineButtons(); });
    // A pump type that names none is refused as its cell is left, as a price that does not read is.
    m_lineRules = arnolt::priceLineRules([this](const QString &name) { return pumpTypeExists(name); });
    m_lineRules.applyTo(*AdsPrice);
    EdCustName->setButtonHandler([this](plat::ClientDataSet &contract) {
        QString no, name;
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectCustomer(no, name)) {
            contract.setValue(QStringLiteral("custno"), plat::Variant(no));
            contract.setValue(QStringLiteral("custname"), plat::Variant(name));
        }
    });
}

void TFmContractEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    const std::pair<plat::FieldLink *, const char *> links[] = {
        {EdBillNo->link(), "billno"},       {EdFdate->link(), "Fdate"},       {EdCustName->link(), "custname"},
        {EdCustNo->link(), "custno"},       {EdPrjName->link(), "prjName"},   {EdPrjAddr->link(), "prjAddr"},
        {EdPrjDist->link(), "prjdist"},     {EdStruct->link(), "struct"},     {EdFdate1->link(), "Fdate1"},
        {EdFdate2->link(), "Fdate2"},       {EdRequest->link(), "Request"},   {EdConfer->link(), "confer"},
        {EdRemark->link(), "remark"},       {CbTax->link(), "bTax"},          {EdTaxRat->link(), "taxrat"},
        {EdCreateDate->link(), "createdate"}, {EdCreater->link(), "creater"},
    };
    for (const auto &[link, field] : links)
        link->setDataField(ds, QLatin1String(field));
}

bool TFmContractEd::linesEditing() const
{
    return AdsPrice->isActive()
           && (AdsPrice->state() == plat::DataSetState::Edit || AdsPrice->state() == plat::DataSetState::Insert);
}

bool TFmContractEd::linesPending() const
{
    return linesEditing() || (AdsPrice->isActive() && AdsPrice->changeCount() > 0);
}

void TFmContractEd::updateLineButtons()
{
    const bool editing = linesEditing();
    BtnAddLine->setEnabled(!editing);
    BtnDeleteLine->setEnabled(!editing);
    BtnSaveLine->setEnabled(editing);
    BtnCancelLine->setEnabled(editing);
}

void TFmContractEd::readLines()
{
    plat::ClientDataSet *ds = dataSet();
    const QString billNo =
        ds && ds->isActive() && !ds->isEmpty() ? ds->fieldByName(QStringLiteral("billno")).asString() : QString();
    FetchData(AdsPrice, arnolt::contractLinesSql(billNo));
    arnolt::setUpPriceLineGrid(DbgPrice);
    DbgPrice->setColumnButton(DbgPrice->columnOfField(QStringLiteral("ctname")),
                              [this](plat::ClientDataSet &lines) { pickPumpType(lines); });
    updateLineButtons();
}

void TFmContractEd::pickPumpType(plat::ClientDataSet &lines)
{
    QString name;
    if (ICommonFunction *cf = CommonFunction(); cf && cf->selectCarType(name))
        lines.setValue(QStringLiteral("ctname"), plat::Variant(name));
}

bool TFmContractEd::postLine()
{
    if (!plat::commitEditors(DbgPrice)) // a price the cell refused stays there to be mended
        return false;
    if (!linesEditing())
        return true;
    // Said as every check of the window's own is: the keys go to the line's 泵式 cell, so the
    // pump type typed next lands there and not over a price.
    if (AdsPrice->fieldByName(QStringLiteral("ctname")).asString().trimmed().isEmpty()) {
        refuseSave(*AdsPrice, {QStringLiteral("泵式不能为空."), QStringLiteral("ctname")});
        return false;
    }
    if (const keskar::SaveRefusal r = m_lineRules.check(*AdsPrice); r.refused()) {
        refuseSave(*AdsPrice, r);
        return false;
    }
    AdsPrice->post();
    return true;
}

bool TFmContractEd::pumpTypeExists(const QString &name)
{
    plat::ClientDataSet found;
    return FetchData(&found, arnolt::pumpTypeCountSql(name)) && found.isActive() && !found.isEmpty()
           && found.field(0).asInteger() > 0;
}

bool TFmContractEd::saveLines()
{
    if (!postLine())
        return false;
    if (AdsPrice->changeCount() == 0)
        return true;
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsPrice, QStringLiteral("ContractDtl"), err, ok, QStringLiteral("billno;itemno"), false);
    if (!ok) {
        // The server's reason has been shown; without one, say at least that nothing was saved.
        if (err.trimmed().isEmpty())
            MsgErrBox(QStringLiteral("价格明细保存失败!"));
        ActCancel->setEnabled(true); // the way to drop the refused lines
        return false;
    }
    readLines(); // the database numbers new lines
    return true;
}

void TFmContractEd::BtnAddLineClick()
{
    if (!AdsPrice->isActive())
        readLines();
    AdsPrice->append(); // the grid gives the keys to the new line's first cell
}

void TFmContractEd::BtnDeleteLineClick()
{
    if (linesEditing() || !AdsPrice->isActive() || AdsPrice->isEmpty())
        return;
    AdsPrice->remove();
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsPrice, QStringLiteral("ContractDtl"), err, ok, QStringLiteral("billno;itemno"), true);
    if (!ok && err.trimmed().isEmpty())
        MsgErrBox(QStringLiteral("价格明细删除失败!"));
}

void TFmContractEd::BtnSaveLineClick()
{
    saveLines();
}

void TFmContractEd::BtnCancelLineClick()
{
    dropLineBeingTyped();
}

void TFmContractEd::dropLineBeingTyped()
{
    plat::dropEditors(DbgPrice);
    if (linesEditing())
        AdsPrice->cancel();
}

void TFmContractEd::DisplayInfo()
{
    readLines();
}

void TFmContractEd::onShow()
{
    TFmBillBaseEd::onShow(); // DisplayInfo reads the lines
}

bool TFmContractEd::DoSave(QString &Err)
{
    if (!postLine())
        return false;
    // The contract and its pending lines travel together: the server keeps both or neither.
    TDataSetList sets{dataSet()};
    QStringList tables{QStringLiteral("contract")};
    QStringList keys{QStringLiteral("billno")};
    if (AdsPrice->isActive()) {
        sets << AdsPrice;
        tables << QStringLiteral("ContractDtl");
        keys << QStringLiteral("billno;itemno");
    }
    bool ok = false;
    int failed = -1;
    FMainForm->UpdateDataSets(sets, tables, keys, Err, ok, failed);
    if (!ok) {
        if (!Err.trimmed().isEmpty())
            Err.clear(); // already shown with the server's reason
        else
            Err = QStringLiteral("合同保存失败!");
        return false;
    }
    readLines();
    return true;
}

void TFmContractEd::ActOkExecute()
{
    // Only lines changed: they are what OK saves.
    plat::ClientDataSet *ds = dataSet();
    const bool contractChanging =
        ds && (ds->state() == plat::DataSetState::Edit || ds->state() == plat::DataSetState::Insert);
    if (!contractChanging && linesPending()) {
        if (!saveLines())
            return;
    }
    TFmBillBaseEd::ActOkExecute();
}

void TFmContractEd::ActPreExecute()
{
    if (linesPending() && !saveLines())
        return; // stay on this contract with its lines pending
    TFmBillBaseEd::ActPreExecute();
}

void TFmContractEd::ActNextExecute()
{
    if (linesPending() && !saveLines())
        return;
    TFmBillBaseEd::ActNextExecute();
}

void TFmContractEd::ActCancelExecute()
{
    // The line being typed goes with the rest, unread: a line without its pump type is no
    // line to post, and reading the lines again over it would.
    dropLineBeingTyped();
    TFmBillBaseEd::ActCancelExecute();
    readLines();
}

void TFmContractEd::ActSaveAndInsertExecute()
{
    TFmBillBaseEd::ActSaveAndInsertExecute();
    readLines();
}

bool TFmContractEd::onCloseQuery()
{
    // Typing into a line turns the contract to 修改: while the contract is being added or
    // changed, the base's question covers its lines too, and its 是 leaves without them (a price
    // a cell refused included, which is not read again). A contract only browsed keeps its
    // posted lines: closing saves them.
    plat::ClientDataSet *ds = dataSet();
    const bool contractChanging = ds && ds->isActive()
                                  && (ds->state() == plat::DataSetState::Insert || ds->state() == plat::DataSetState::Edit);
    if (!TFmBillBaseEd::onCloseQuery())
        return false;
    if (contractChanging) {
        dropLineBeingTyped();
        AdsPrice->cancelUpdates();
        return true;
    }
    return !linesPending() || saveLines();
}

namespace {
QPointer<TFmContractEd> g_contractEd;
} // namespace

bool DoContractEdit(plat::ClientDataSet *DataSet)
{
    if (!g_contractEd)
        g_contractEd = new TFmContractEd;
    g_contractEd->FTableName = QStringLiteral("contract");
    g_contractEd->FKeyField = QStringLiteral("billno");
    g_contractEd->setDataSet(DataSet);
    g_contractEd->bindFields();
    return g_contractEd->showModal() == plat::mrOk;
}
