/*
 * Provides the insurance purchase entry on top of TFmCarEntry. The constructor builds the insurer,
 * kind, premium, date and remark editors, and bindFields ties them to the entry data set.
 * entryDefaults fills a new entry, entryValid checks it, and entrySql turns it into the statement
 * that saves it. doBxAdd opens the single shared window for a given truck.
 */
#include "BxAdd.h"
#include "SaveChecks.h"

#include "CarRules.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QFormLayout>
#include <QPointer>

namespace {
// Holds the single entry window; it turns null when that window is deleted.
QPointer<TFmbxAdd> g_bxAdd;
} // namespace

TFmbxAdd::TFmbxAdd(QWidget *parent)
    : TFmCarEntry(parent)
{
    setObjectName(QStringLiteral("FmbxAdd"));
    setWindowTitle(QStringLiteral("购买保险"));
    auto *form = new QFormLayout;
    EdInsAgent = new plat::DbEdit(this);
    EdInsAgent->setObjectName(QStringLiteral("EdInsAgent"));
    RgKind = new plat::DbRadioGroup(QStringLiteral("险种"), this);
    RgKind->setObjectName(QStringLiteral("RgKind"));
    // Kind 交险 stores 0 in iFlag and 商险 stores 1.
    RgKind->setItems({QStringLiteral("交险"), QStringLiteral("商险")}, {plat::Variant(0), plat::Variant(1)});
    RgKind->setColumns(2);
    EdAmt = new plat::DbNumberEdit(this);
    EdAmt->setObjectName(QStringLiteral("EdAmt"));
    EdFdate = new plat::DbDateEdit(this);
    EdFdate->setObjectName(QStringLiteral("EdFdate"));
    EdRemark = new plat::DbEdit(this);
    EdRemark->setObjectName(QStringLiteral("EdRemark"));
    form->addRow(QStringLiteral("保险公司:"), EdInsAgent);
    form->addRow(RgKind);
    form->addRow(QStringLiteral("保    费:"), EdAmt);
    form->addRow(QStringLiteral("购买日期:"), EdFdate);
    form->addRow(QStringLiteral("备    注:"), EdRemark);
    FieldsLayout->addLayout(form);
}

void TFmbxAdd::bindFields()
{
    plat::ClientDataSet *ds = entries();
    EdInsAgent->setDataField(ds, QStringLiteral("insAgent"));
    RgKind->setDataField(ds, QStringLiteral("iFlag"));
    EdAmt->setDataField(ds, QStringLiteral("Amt"));
    EdFdate->setDataField(ds, QStringLiteral("Fdate"));
    EdRemark->setDataField(ds, QStringLiteral("remark"));
}

void TFmbxAdd::entryDefaults()
{
    // A new entry is dated at the start of today and starts as kind 0.
    entries()->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(QDate::currentDate().startOfDay()));
    entries()->setValue(QStringLiteral("iFlag"), plat::Variant(0));
}

bool TFmbxAdd::entryValid()
{
    // Refuses a blank or all-space insurer first, then a premium of zero or less. Each refusal
    // names the field it concerns.
    plat::ClientDataSet *ds = entries();
    if (ds->fieldByName(QStringLiteral("insAgent")).asString().trimmed().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("保险公司不能为空"), QStringLiteral("insAgent")});
        return false;
    }
    if (ds->fieldByName(QStringLiteral("Amt")).asFloat() <= 0) {
        refuseSave(*ds, {QStringLiteral("保险费不能小于等于零"), QStringLiteral("Amt")});
        return false;
    }
    return true;
}

QString TFmbxAdd::entrySql() const
{
    const plat::ClientDataSet *ds = entries();
    arnolt::InsuranceEntry e;
    // Any iFlag other than 0 is sent as kind 1, so only the two kinds reach the statement.
    e.kind = int(ds->fieldByName(QStringLiteral("iFlag")).asInteger()) == 0 ? 0 : 1;
    e.carId = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
    e.carNo = ds->fieldByName(QStringLiteral("carno")).asString();
    e.premium = ds->fieldByName(QStringLiteral("Amt")).asFloat();
    e.insurer = ds->fieldByName(QStringLiteral("insAgent")).asString();
    // Only the date part of Fdate goes into the entry.
    e.bought = ds->fieldByName(QStringLiteral("Fdate")).value().toDateTime().date();
    e.remark = ds->fieldByName(QStringLiteral("remark")).asString();
    e.creater = ds->fieldByName(QStringLiteral("creater")).asString();
    return arnolt::insuranceSql(e);
}

bool doBxAdd(int CarId, const QString &CarNo)
{
    // The shared pointer itself is passed, together with the truck's id and number.
    return showCarEntry(g_bxAdd, CarId, CarNo);
}
