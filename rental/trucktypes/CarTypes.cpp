/*
 * Lists the pump-truck types in a read-only grid over AdsMain, loaded from carType in name order,
 * with new, edit (also by double-click) and delete actions. New and edit run the base action and
 * then open the shared type editor on AdsMain. Delete stops before the base delete for a type that
 * trucks still use. onShow sets the table, the key field and the column captions that the base
 * actions and the editor rely on.
 */
#include "CarTypes.h"

#include "CarTypeEd.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "SqlText.h"

#include <QVBoxLayout>

namespace {
// The same statement loads the list and becomes FBaseSql.
const QString kListSql = QStringLiteral(" select * from carType order by ctname ");
}

TFmCarType::TFmCarType(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmCarType"));
    setWindowTitle(QStringLiteral("泵车类型"));
    DbgCarType = new plat::DataGrid(this);
    DbgCarType->setObjectName(QStringLiteral("DbgCarType"));
    DbgCarType->setReadOnly(true);
    BodyLayout->addWidget(DbgCarType, 1);
    // A double-click runs the edit action, so it takes the same path as ActEditExecute.
    connect(DbgCarType, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmCarType::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = kListSql;
    FetchData(AdsMain, kListSql);
    DbgCarType->setDataSet(AdsMain);
    setDbgrid({DbgCarType}, {QStringLiteral("泵车类型")});
}

void TFmCarType::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("carType"));
    FTableName = QStringLiteral("carType");
    FKeyField = QStringLiteral("ctno");
    loadCaptions({QStringLiteral("CarType")}, {AdsMain}, ChineseCaptions);
}

void TFmCarType::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doCarTypeEd(AdsMain);
}

void TFmCarType::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doCarTypeEd(AdsMain);
}

void TFmCarType::ActDeleteExecute()
{
    // With no open data set or no row there is nothing to check or delete.
    if (!AdsMain->isActive() || AdsMain->isEmpty())
        return;
    const int trucks = carTypeTruckCount(this, AdsMain->fieldByName(QStringLiteral("ctname")).asString());
    // An in-use type and an unreadable count (-1) both end here before the base delete; only the
    // in-use case shows a message.
    if (trucks != 0) {
        if (trucks > 0)
            MsgErrBox(QStringLiteral("泵车类型已引用,不能删除!"));
        plat::abortSilently();
    }
    TFmBillBaseFmEx::ActDeleteExecute();
}
