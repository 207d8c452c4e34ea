#include "KeyMove.h"

#include "BaseFm.h"

#include "ClientDataSet.h"

#include "interfaces/MainIntf.h"

namespace arnolt {

QDateTime serverNow(TBaseFm *window)
{
    plat::ClientDataSet now;
    if (window && window->FetchData(&now, QStringLiteral("select getdate() now")) && !now.isEmpty() && !now.field(0).isNull())
        return now.field(0).value().toDateTime();
    return QDateTime::currentDateTime();
}

bool saveRecordThen(IMainForm *mainForm, plat::ClientDataSet *ds, const QString &table, const QString &keyFields,
                    const QString &thenSql, QString &err)
{
    err.clear();
    if (!mainForm) {
        err = QStringLiteral("没有连接到服务器,数据没有保存.");
        return false;
    }
    return mainForm->UpdateDataSetThen(ds, table, keyFields, thenSql, err);
}

} // namespace arnolt
