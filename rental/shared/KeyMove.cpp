/*
 * Holds server-side helpers for windows: reading the server clock, and saving one data set's
 * change log together with a follow-up SQL batch in a single ApplyDeltas call.
 */
#include "KeyMove.h"

#include "BaseFm.h"

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "StoredRows.h"
#include "ServerConnection.h"

#include "interfaces/MainIntf.h"

namespace arnolt {

QDateTime serverNow(TBaseFm *window)
{
    plat::ClientDataSet now;
    if (window && window->FetchData(&now, QStringLiteral("select getdate() now")) && !now.isEmpty() && !now.field(0).isNull())
        return now.field(0).value().toDateTime();
    // Without a window, or when the fetch fails or returns null, the local clock is returned
    // instead.
    return QDateTime::currentDateTime();
}

bool saveRecordThen(IMainForm *mainForm, plat::ClientDataSet *ds, const QString &table, const QString &keyFields,
                    const QString &thenSql, QString &err)
{
    // err is cleared first, so a successful save leaves it empty.
    err.clear();
    plat::ServerConnection *conn = mainForm ? mainForm->GetConnection() : nullptr;
    if (!conn || !ds || !ds->isActive()) {
        err = QStringLiteral("没有连接到服务器,数据没有保存.");
        return false;
    }
    ds->checkBrowseMode();
    // The server's ApplyDeltas runs the batch after the change log, in the same transaction.
    const plat::VariantList one{plat::Variant(ds->deltaBinary()), plat::Variant(table), plat::Variant(keyFields)};
    plat::CallResult r;
    try {
        r = conn->call(QStringLiteral("ApplyDeltas"), {plat::Variant(plat::VariantList{plat::Variant(one)}), plat::Variant(QString()),
                                                        plat::Variant(-1), plat::Variant(thenSql), plat::Variant::null()});
    } catch (const std::exception &e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
    if (!r.value.isEmptyOrNull() && r.value.toBool()) {
        // args[4] holds the accepted results per delta, and value(0) takes this single delta's;
        // when it is missing, a null Variant is merged.
        plat::mergeAccepted(*ds, r.args.size() > 4 ? r.args[4].toArray().value(0) : plat::Variant());
        return true;
    }
    // The server's error text is read from args[1], and a blank one is replaced by the generic
    // failure message.
    err = r.args.size() > 1 ? r.args[1].toString() : QString();
    if (err.trimmed().isEmpty())
        err = QStringLiteral("保存数据失败.");
    return false;
}

} // namespace arnolt
