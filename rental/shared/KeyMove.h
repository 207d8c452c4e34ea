// What the editors that change a key need of the server: its clock, and a record saved with
// the statements that carry the record's new key into the rows of other tables, in one
// transaction.
#pragma once

#include <QDateTime>
#include <QString>

class IMainForm;
class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

// The server's clock (rules that count days against stored times use it, so every
// workstation agrees); the local clock when the server gives no answer.
QDateTime serverNow(TBaseFm *window);

// Sends the pending changes of ds for table (key fields keyFields) and then thenSql, all in
// one server transaction. True: everything saved and the changes merged. False: nothing saved,
// the changes stay pending and err holds the server's reason.
bool saveRecordThen(IMainForm *mainForm, plat::ClientDataSet *ds, const QString &table, const QString &keyFields,
                    const QString &thenSql, QString &err);

} // namespace arnolt
