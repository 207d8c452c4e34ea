/*
 * Edits one register row: date, category, amount, payee or drawer, and remark. The category is
 * picked from a list or typed, and at save its direction (iFlag, 1 income, -1 expense) and name
 * are taken from iandeType; the person box shown follows that direction. Rows carrying a bill
 * number (pabno) or customer (custno) are read-only except when new. After a saved row with a
 * customer, that customer's paid amount is recomputed from its income rows.
 */
#include "IncmExpEd.h"
#include "SaveChecks.h"
#include "FieldGrid.h"

#include "LedgerRules.h"

#include "Abort.h"
#include "DbEditors.h"
#include "SqlText.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

TFmIncmExpEd::TFmIncmExpEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmIncmExpEd"));
    setWindowTitle(QStringLiteral("编码"));
    resize(460, 300);

    PanelInput = new QWidget(this);
    PanelInput->setObjectName(QStringLiteral("PanelInput"));
    auto *grid = new QGridLayout(PanelInput);
    keskar::FieldGrid g(PanelInput, grid, 1);
    EdFdate = g.add(QStringLiteral("日  期:"), g.make<plat::DbDateTimeEdit>("EdFdate"));
    EdItemNo = g.add(QStringLiteral("项目类别:"), g.make<plat::DbButtonEdit>("EdItemNo"));
    EdTypeName = g.make<plat::DbEdit>("EdTypeName", true); // the category's name, beside its number
    // The name sits in column 2 of the row just added, beside the category code.
    grid->addWidget(EdTypeName, g.row() - 1, 2);
    EdAmt = g.add(QStringLiteral("金  额:"), g.make<plat::DbNumberEdit>("EdAmt"));
    CbPayee = g.make<plat::DbComboBox>("CbPayee");
    // g.place moves to the next row, so the drawer goes into the same cells below, and showPerson
    // shows one of the two.
    LabPayee = g.place(QStringLiteral("收款人:"), CbPayee);
    // The drawer takes the payee's place.
    LabDrawer = new QLabel(QStringLiteral("领款人:"), PanelInput);
    CbDrawer = g.make<plat::DbComboBox>("CbDrawer");
    LabDrawer->setBuddy(CbDrawer);
    grid->addWidget(LabDrawer, g.row() - 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(CbDrawer, g.row() - 1, 1);
    EdRemark = g.add(QStringLiteral("备  注:"), g.make<plat::DbEdit>("EdRemark"));
    grid->setRowStretch(g.row(), 1);
    BodyLayout->addWidget(PanelInput, 1);

    EdItemNo->setButtonHandler([this](plat::ClientDataSet &row) { pickCategory(row); });
}

void TFmIncmExpEd::FillLists()
{
    plat::ClientDataSet staff;
    // Only staff whose rylb is 在职 are listed; if the fetch fails the lists keep their old items.
    if (!FetchData(&staff, QStringLiteral("select Empno,Empcname from employees where rylb='在职'")))
        return;
    for (plat::DbComboBox *cb : {CbPayee, CbDrawer}) {
        // Signals are blocked so refilling does not write to the bound field.
        const QSignalBlocker block(cb);
        cb->clear();
        // The leading blank item stores an empty value, letting the person be left unset.
        cb->addItem(QString(), QString());
        // first() resets the staff cursor for the second combo box.
        for (staff.first(); !staff.eof(); staff.next())
            cb->addItem(staff.field(0).asString() + QLatin1Char(' ') + staff.field(1).asString(), staff.field(0).asString());
    }
}

void TFmIncmExpEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    const std::pair<plat::FieldLink *, const char *> links[] = {
        {EdFdate->link(), "Fdate"},   {EdItemNo->link(), "itemno"}, {EdTypeName->link(), "TypeName"},
        {EdAmt->link(), "Amt"},       {CbPayee->link(), "Payee"},   {CbDrawer->link(), "drawer"},
        {EdRemark->link(), "remark"},
    };
    for (const auto &[link, field] : links)
        link->setDataField(ds, QLatin1String(field));
}

void TFmIncmExpEd::showPerson(int iFlag)
{
    // Only -1 shows the drawer; 1, 0 or any other value shows the payee.
    const bool expense = iFlag == -1;
    LabDrawer->setVisible(expense);
    CbDrawer->setVisible(expense);
    LabPayee->setVisible(!expense);
    CbPayee->setVisible(!expense);
}

void TFmIncmExpEd::pickCategory(plat::ClientDataSet &row)
{
    QString itemNo, typeName;
    // 2 asks for income and expense categories alike.
    int iType = 2;
    ICommonFunction *cf = CommonFunction();
    if (!cf || !cf->SelectIande(itemNo, typeName, iType))
        return;
    row.setValue(QStringLiteral("itemno"), plat::Variant(itemNo));
    row.setValue(QStringLiteral("TypeName"), plat::Variant(typeName));
    // Category type 1 (支出) becomes direction -1; any other type becomes 1.
    const int flag = iType == 1 ? -1 : 1;
    row.setValue(QStringLiteral("iFlag"), plat::Variant(flag));
    showPerson(flag);
}

void TFmIncmExpEd::DisplayInfo()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    showPerson(int(ds->fieldByName(QStringLiteral("iFlag")).asInteger()));
    // Collections and prepayments keep what they paid on bills: the collection window owns them.
    const bool ownedByCollections = !ds->fieldByName(QStringLiteral("pabno")).asString().trimmed().isEmpty()
                                    || !ds->fieldByName(QStringLiteral("custno")).asString().trimmed().isEmpty();
    // A new row is always editable; an existing row is locked if either field is non-blank.
    PanelInput->setEnabled(ds->state() == plat::DataSetState::Insert || !ownedByCollections);
}

bool TFmIncmExpEd::resolveCategory(plat::ClientDataSet *ds)
{
    const QString itemNo = ds->fieldByName(QStringLiteral("itemno")).asString().trimmed();
    if (itemNo.isEmpty()) {
        refuseSave(*ds, {QStringLiteral("项目类别不能为空!"), QStringLiteral("itemno")});
        return false;
    }
    plat::ClientDataSet cat;
    // A failed lookup refuses without a message.
    if (!FetchData(&cat, QStringLiteral("select TypeName,iType from iandeType where ItemNo=%1").arg(QuotedStr(itemNo))))
        return false;
    // No matching category gives 0, which is refused as an unknown code.
    const int flag = cat.isEmpty() ? 0 : arnolt::directionOfCategoryType(int(cat.field(1).asInteger()));
    if (flag == 0) {
        refuseSave(*ds, {QStringLiteral("项目类别[%1]不存在,请重新选择!").arg(itemNo), QStringLiteral("itemno")});
        return false;
    }
    ds->setValue(QStringLiteral("TypeName"), plat::Variant(cat.field(0).asString()));
    // The person box is switched only when a typed code changed the direction.
    if (ds->fieldByName(QStringLiteral("iFlag")).asInteger() != flag) {
        ds->setValue(QStringLiteral("iFlag"), plat::Variant(flag));
        showPerson(flag);
    }
    return true;
}

bool TFmIncmExpEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    // Only exactly zero is refused; a negative amount passes.
    if (ds->fieldByName(QStringLiteral("Amt")).asFloat() == 0) {
        refuseSave(*ds, {QStringLiteral("金额不能为零"), QStringLiteral("Amt")});
        return false;
    }
    if (!resolveCategory(ds))
        return false;
    // The checks run in order: amount, category, then the person for the resolved direction.
    const int flag = int(ds->fieldByName(QStringLiteral("iFlag")).asInteger());
    if (flag == 1 && ds->fieldByName(QStringLiteral("Payee")).asString().isEmpty()
        && MsgYesnoBox(QStringLiteral("收款人为空,是否继续?")) != plat::IdYes) {
        plat::keepKeysIn(plat::boxOfField(this, ds, QStringLiteral("Payee"))); // the clerk fills it in
        return false;
    }
    if (flag == -1 && ds->fieldByName(QStringLiteral("drawer")).asString().isEmpty()
        && MsgYesnoBox(QStringLiteral("领款人为空,是否继续?")) != plat::IdYes) {
        plat::keepKeysIn(plat::boxOfField(this, ds, QStringLiteral("drawer")));
        return false;
    }
    // Read before the base save, so the customer update uses the value saved with the row.
    const QString custNo = ds->fieldByName(QStringLiteral("custno")).asString();
    if (!TFmBillBaseEd::DoSave(Err))
        return false;
    // The total is recomputed after the save so it includes this row; its result is not checked
    // and the save still returns true.
    if (!custNo.trimmed().isEmpty()) {
        QString msg;
        ExecMySql(QStringLiteral("update Customer set payAmt=(select sum(isnull(Amt,0)) from Abincm where iFlag=1 and "
                                 "custno=c.custno)  from Customer c where c.custno=%1")
                      .arg(QuotedStr(custNo)),
                  msg, false);
    }
    return true;
}

namespace {
QPointer<TFmIncmExpEd> g_incmExpEd;
} // namespace

bool doIncmExpEd(plat::ClientDataSet *DataSet, const QString &TableName)
{
    // One editor for every call, rebuilt if destroyed; the table name comes from the caller and
    // the key is always recno.
    if (!g_incmExpEd)
        g_incmExpEd = new TFmIncmExpEd;
    g_incmExpEd->FTableName = TableName;
    g_incmExpEd->FKeyField = QStringLiteral("recno");
    g_incmExpEd->setDataSet(DataSet);
    g_incmExpEd->bindFields();
    return g_incmExpEd->showModal() == plat::mrOk;
}
