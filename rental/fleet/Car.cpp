/*
 * Runs the truck file window: a read-only grid of car rows, with new, edit, search and delete
 * extending the base actions. Two further actions record an insurance purchase or an annual
 * inspection for the current truck. m_listSql remembers the statement behind the list, so after a
 * saved entry the same list, searched or full, is read again and the cursor returns to the truck
 * by carid.
 */
#include "Car.h"

#include "CarEd.h"
#include "BxAdd.h"
#include "NsAdd.h"
#include "CarQ.h"
#include "CarRules.h"

#include "Abort.h"
#include "Action.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kListSql = QStringLiteral("select * from car order by carno ");
}

TFmCar::TFmCar(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmCar"));
    setWindowTitle(QStringLiteral("车辆档案"));
    DbgCar = new plat::DataGrid(this);
    DbgCar->setObjectName(QStringLiteral("DbgCar"));
    DbgCar->setReadOnly(true);
    BodyLayout->addWidget(DbgCar, 1);
    Actbx = addWindowAction(QStringLiteral("&B购买保险"), QStringLiteral("购买保险"), [this] { ActbxExecute(); });
    Actbx->setObjectName(QStringLiteral("Actbx"));
    ActNs = addWindowAction(QStringLiteral("&A车辆年审"), QStringLiteral("车辆年审"), [this] { ActNsExecute(); });
    ActNs->setObjectName(QStringLiteral("ActNs"));
    ToolBar1->addAction(Actbx);
    ToolBar1->addAction(ActNs);
    connect(DbgCar, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmCar::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = kListSql;
    // The status text stays shown while the list below is loaded.
    const StatusShown status(FMainForm, QStringLiteral("正在进入车辆管理系统..."));
    FTableName = QStringLiteral("car");
    FKeyField = QStringLiteral("carid");
    m_listSql = kListSql;
    FetchData(AdsMain, kListSql);
    DbgCar->setDataSet(AdsMain);
    setDbgrid({DbgCar}, {QStringLiteral("车辆管理")});
}

void TFmCar::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("car"));
    FTableName = QStringLiteral("car");
    FKeyField = QStringLiteral("carid");
    loadCaptions({QStringLiteral("car")}, {AdsMain});
}

void TFmCar::reload(const QString &sql)
{
    m_listSql = sql;
    FetchData(AdsMain, sql);
    setDbgrid({DbgCar}, {QStringLiteral("车辆管理")});
    loadCaptions({QStringLiteral("car")}, {AdsMain});
    LoadFieldLayout(QString());
}

void TFmCar::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    AdsMain->setValue(QStringLiteral("creater"), plat::Variant(Logon() ? Logon()->UserId : QString()));
    AdsMain->setValue(QStringLiteral("createdate"), plat::Variant::fromDate(QDate::currentDate())); // 建档日期: a day
}

void TFmCar::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doCarEdit(AdsMain);
}

void TFmCar::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doCarEdit(AdsMain);
}

void TFmCar::ActSearchExecute()
{
    QString where;
    // CarSearch fills where with extra conditions, and 1=1 lets them be appended whether or not
    // there are any. When CarSearch returns false, the list stays as it was.
    if (CarSearch(where))
        reload(QStringLiteral("select * from car where 1=1 %1 order by carno ").arg(where));
}

void TFmCar::ActDeleteExecute()
{
    // Without a row there is nothing to delete, and the base delete is not reached.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const QString carNo = AdsMain->fieldByName(QStringLiteral("carno")).asString();
    // Each reference table is counted for this truck number. A failed or empty count stops the
    // delete silently, and a positive count shows that table's refusal and stops it.
    for (const arnolt::TruckReference &ref : arnolt::truckDeleteReferences()) {
        plat::ClientDataSet count;
        if (!FetchData(&count, arnolt::truckReferenceCountSql(ref.table, carNo)) || count.isEmpty())
            plat::abortSilently();
        if (count.field(0).asInteger() > 0) {
            MsgErrBox(ref.refusal);
            plat::abortSilently();
        }
    }
    TFmBillBaseFmEx::ActDeleteExecute();
}

void TFmCar::ActbxExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsgErrBox(QStringLiteral("车辆档案为空."));
        return;
    }
    // The id is read as a 64-bit number. The entry window takes it as int, while reloadAt locates
    // by the full value.
    const qint64 carId = AdsMain->fieldByName(QStringLiteral("carid")).asInteger();
    if (doBxAdd(int(carId), AdsMain->fieldByName(QStringLiteral("carno")).asString()))
        reloadAt(carId);
}

void TFmCar::ActNsExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsgErrBox(QStringLiteral("车辆档案为空."));
        return;
    }
    const qint64 carId = AdsMain->fieldByName(QStringLiteral("carid")).asInteger();
    if (doNsAdd(int(carId), AdsMain->fieldByName(QStringLiteral("carno")).asString()))
        reloadAt(carId);
}

void TFmCar::reloadAt(qint64 carId)
{
    // Reloads with the last statement, so a searched list stays searched, then puts the cursor
    // back on the truck.
    reload(m_listSql);
    AdsMain->locate(QStringLiteral("carid"), plat::Variant(carId));
}
