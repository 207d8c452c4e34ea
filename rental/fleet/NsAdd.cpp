/*
 * Implements the annual inspection window: four data-bound edits for the two fees, the date and
 * the remark, added under the shared entry layout and bound to the base's entries data set by
 * bindFields. entryDefaults stamps today's date and iFlag 2. entrySql copies the current entry row
 * into arnolt::InspectionEntry, and inspectionSql turns that into the insert-and-update batch.
 * doNsAdd reuses one window through g_nsAdd.
 */
#include "NsAdd.h"

#include "CarRules.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QFormLayout>
#include <QPointer>

namespace {
// The pointer turns null when the window is destroyed, and showCarEntry then creates a new one.
QPointer<TFmNsAdd> g_nsAdd;
} // namespace

TFmNsAdd::TFmNsAdd(QWidget *parent)
    : TFmCarEntry(parent)
{
    setObjectName(QStringLiteral("FmNsAdd"));
    setWindowTitle(QStringLiteral("车辆年审"));
    auto *form = new QFormLayout;
    EdNfAmt = new plat::DbNumberEdit(this);
    EdNfAmt->setObjectName(QStringLiteral("EdNfAmt"));
    EdCcfAmt = new plat::DbNumberEdit(this);
    EdCcfAmt->setObjectName(QStringLiteral("EdCcfAmt"));
    EdNckDate = new plat::DbDateEdit(this);
    EdNckDate->setObjectName(QStringLiteral("EdNckDate"));
    EdRemark = new plat::DbEdit(this);
    EdRemark->setObjectName(QStringLiteral("EdRemark"));
    form->addRow(QStringLiteral("年    费:"), EdNfAmt);
    form->addRow(QStringLiteral("车船费:"), EdCcfAmt);
    form->addRow(QStringLiteral("年审日期:"), EdNckDate);
    form->addRow(QStringLiteral("备    注:"), EdRemark);
    // FieldsLayout belongs to TFmCarEntry, whose constructor has already run at this point.
    FieldsLayout->addLayout(form);
}

void TFmNsAdd::bindFields()
{
    plat::ClientDataSet *ds = entries();
    EdNfAmt->setDataField(ds, QStringLiteral("nfAmt"));
    EdCcfAmt->setDataField(ds, QStringLiteral("ccfAmt"));
    EdNckDate->setDataField(ds, QStringLiteral("nCkDate"));
    EdRemark->setDataField(ds, QStringLiteral("remark"));
}

void TFmNsAdd::entryDefaults()
{
    // The date is stored as today at midnight; entrySql keeps only its date part.
    entries()->setValue(QStringLiteral("nCkDate"), plat::Variant::fromDateTime(QDate::currentDate().startOfDay()));
    // This matches the fixed 2 that inspectionSql writes for inspection rows.
    entries()->setValue(QStringLiteral("iFlag"), plat::Variant(2));
}

QString TFmNsAdd::entrySql() const
{
    const plat::ClientDataSet *ds = entries();
    arnolt::InspectionEntry e;
    // carid, carno and creater are read from the row, where the base class set them before
    // entryDefaults.
    e.carId = int(ds->fieldByName(QStringLiteral("carid")).asInteger());
    e.carNo = ds->fieldByName(QStringLiteral("carno")).asString();
    e.annualFee = ds->fieldByName(QStringLiteral("nfAmt")).asFloat();
    e.vesselTax = ds->fieldByName(QStringLiteral("ccfAmt")).asFloat();
    // Only the date part reaches inspectionSql, which writes an invalid date as null.
    e.inspected = ds->fieldByName(QStringLiteral("nCkDate")).value().toDateTime().date();
    e.remark = ds->fieldByName(QStringLiteral("remark")).asString();
    e.creater = ds->fieldByName(QStringLiteral("creater")).asString();
    return arnolt::inspectionSql(e);
}

bool doNsAdd(int CarId, const QString &CarNo)
{
    return showCarEntry(g_nsAdd, CarId, CarNo);
}
