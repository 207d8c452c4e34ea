/*
 * Builds the customer record editor and the one shared instance that edits the customer list's
 * data set. The constructor lays out data-aware editors and disables the balance and origin
 * fields. bindFields links each editor to its column on the current data set, and DisplayInfo
 * locks the number unless a record is being inserted. DoSave refuses an empty number or name and,
 * for a new record, a number already in the customer table, before handing over to the base save.
 * doCustomerEd runs binding, display and showing in that order on every call.
 */
#include "CustomerEd.h"
#include "SaveChecks.h"

#include "DbEditors.h"
#include "FieldGrid.h"
#include "SqlText.h"

#include <QVBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

TFmCustomerEd::TFmCustomerEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmCustomerEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(560, 420);

    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 2); // two pairs of label and editor per line
    EdCustNo = g.add(QStringLiteral("客户编号:"), g.make<plat::DbEdit>("EdCustNo"));
    EdCustName = g.add(QStringLiteral("客户名称:"), g.make<plat::DbEdit>("EdCustName"));
    EdAddr = g.add(QStringLiteral("地址:"), g.make<plat::DbEdit>("EdAddr"));
    EdTelno = g.add(QStringLiteral("电话:"), g.make<plat::DbEdit>("EdTelno"));
    EdFax = g.add(QStringLiteral("传真:"), g.make<plat::DbEdit>("EdFax"));
    EdLinkMan = g.add(QStringLiteral("联系人:"), g.make<plat::DbEdit>("EdLinkMan"));
    EdEmail = g.add(QStringLiteral("Email"), g.make<plat::DbEdit>("EdEmail"));
    EdRemark = g.add(QStringLiteral("备注:"), g.make<plat::DbEdit>("EdRemark"));
    CbPayWay = g.make<plat::DbComboBox>("CbPayWay");
    CbPayWay->addItem(QStringLiteral("现金"), 0);
    CbPayWay->addItem(QStringLiteral("月结"), 1);
    g.place(QStringLiteral("付款方式"), CbPayWay);
    EdPayDay = g.add(QStringLiteral("每月结帐日"), g.make<plat::DbEdit>("EdPayDay"));
    CbCType = g.make<plat::DbComboBox>("CbCType");
    CbCType->addItem(QStringLiteral("合同客户"), 0);
    CbCType->addItem(QStringLiteral("临时客户"), 1);
    g.place(QStringLiteral("客户标志"), CbCType);
    grid->addWidget(new QLabel(QStringLiteral("(0表示每月月底结帐)"), this), g.row(), 3);
    g.newRow();
    // The money and the record's origin are shown, never typed.
    EdPayAmt = g.add(QStringLiteral("已付款额:"), g.make<plat::DbEdit>("EdPayAmt"));
    EdConAmt = g.add(QStringLiteral("工程款额:"), g.make<plat::DbEdit>("EdConAmt"));
    EdTolAmt = g.add(QStringLiteral("余额:"), g.make<plat::DbEdit>("EdTolAmt"));
    EdCreateDate = g.add(QStringLiteral("建档日期:"), g.make<plat::DbEdit>("EdCreateDate"));
    EdCreater = g.add(QStringLiteral("建档人:"), g.make<plat::DbEdit>("EdCreater"));
    // These editors are disabled, not just read-only, so their values cannot be focused or changed
    // here.
    for (plat::DbEdit *shown : {EdPayAmt, EdConAmt, EdTolAmt, EdCreateDate, EdCreater})
        shown->setEnabled(false);
    auto *note = new QLabel(
        QStringLiteral("说明:余额=0表示不相欠，为负数表示客户帐上还有余额，为正数表示应收款额。"), this);
    note->setWordWrap(true);
    g.placeRow(note);
    // The stretch goes to the row after the note, so spare height collects below the fields
    // instead of spreading between them.
    grid->setRowStretch(g.row(), 1);
    BodyLayout->addLayout(grid);
}

void TFmCustomerEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    // Each pair links one editor to one column of the data set; the spelling of the column names
    // is kept as written.
    const std::pair<plat::FieldLink *, const char *> links[] = {
        {EdCustNo->link(), "custno"},     {EdCustName->link(), "custName"}, {EdAddr->link(), "Addr"},
        {EdTelno->link(), "Telno"},       {EdFax->link(), "Fax"},           {EdLinkMan->link(), "linkMan"},
        {EdEmail->link(), "Email"},       {EdRemark->link(), "Remark"},     {CbPayWay->link(), "payway"},
        {EdPayDay->link(), "payDay"},     {CbCType->link(), "cType"},       {EdPayAmt->link(), "payAmt"},
        {EdConAmt->link(), "conAmt"},     {EdTolAmt->link(), "tolAmt"},     {EdCreateDate->link(), "createdate"},
        {EdCreater->link(), "creater"},
    };
    // Binding runs on every showing, so the editors follow whichever data set doCustomerEd was
    // given this time.
    for (const auto &[link, field] : links)
        link->setDataField(ds, QLatin1String(field));
}

void TFmCustomerEd::DisplayInfo()
{
    // The number is typed only while the customer is new.
    plat::ClientDataSet *ds = dataSet();
    // Without a data set, or while an existing row is being edited, the number cannot be typed.
    EdCustNo->setReadOnly(!(ds && ds->state() == plat::DataSetState::Insert));
}

bool TFmCustomerEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    // The checks run in order: empty number, empty name, then a duplicate number. Each refusal
    // returns false without calling the base save, and passes refuseSave the message and the field
    // it concerns.
    const QString no = ds->fieldByName(QStringLiteral("custno")).asString();
    if (no.isEmpty()) {
        refuseSave(*ds, {QStringLiteral("客户编号不能为空."), QStringLiteral("custno")});
        return false;
    }
    if (ds->fieldByName(QStringLiteral("custname")).asString().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("客户名称不能为空."), QStringLiteral("custName")});
        return false;
    }
    // Only inserts are checked for duplicates, because DisplayInfo keeps the number read-only when
    // an existing record is edited.
    if (ds->state() == plat::DataSetState::Insert) {
        plat::ClientDataSet existing;
        // If the lookup fails, the save is refused instead of assuming that the number is free.
        if (!FetchData(&existing, QStringLiteral("select * from customer where custno=%1").arg(QuotedStr(no))))
            return false;
        if (!existing.isEmpty()) {
            refuseSave(*ds, {QStringLiteral("客户编号重复，请重新编号!"), QStringLiteral("custno")});
            return false;
        }
    }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
// QPointer becomes null if the editor is destroyed, and the next call then creates a new one.
QPointer<TFmCustomerEd> g_customerEd;
} // namespace

bool doCustomerEd(plat::ClientDataSet *DataSet)
{
    if (!g_customerEd)
        g_customerEd = new TFmCustomerEd;
    // The table and key field are set on every call, before the data set is attached and the
    // fields are bound.
    g_customerEd->FTableName = QStringLiteral("customer");
    g_customerEd->FKeyField = QStringLiteral("custno");
    g_customerEd->setDataSet(DataSet);
    g_customerEd->bindFields();
    g_customerEd->DisplayInfo();
    return g_customerEd->showModal() == plat::mrOk;
}
