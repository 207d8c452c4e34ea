// Session: the server side of one client connection. It owns the connection's database
// (its own SQLite connection), knows whether the client has logged on, and answers the
// remote methods. Nothing but Logon (and the choice of account set) is served before a
// successful logon.
#pragma once

#include "DataFolder.h"
#include "Database.h"

#include "DataPacket.h"
#include "Wire.h"

#include <QString>

#include <memory>

namespace zentor {

class Session
{
public:
    explicit Session(DataFolder folder);
    ~Session();

    // Answers one call. Never throws: every failure becomes an error reply (or the method's
    // own failure result where its contract has one).
    plat::wire::Reply handle(const plat::wire::Call &call);

    bool loggedOn() const { return m_loggedOn; }
    const QString &userId() const { return m_user; }
    const QString &accountSet() const { return m_account; }

    // The database of the current account set, opened on first use. Raises SqlError.
    Database &database();

    // Applies a packet of pending changes to a table in one transaction. Raises SqlError
    // (nothing applied) when any change fails or touches no row. Returns the rows applied.
    int applyDelta(const plat::DataPacket &delta, const QString &tableName, const QString &keyFields);

    // ApplyDeltas: several tables' pending changes (a bill's header and its lines) in one
    // transaction, each applied by applyDelta: all of them, or none.
    plat::Variant applyDeltas(plat::VariantList &args);

private:
    plat::Variant dispatch(const QString &method, plat::VariantList &args);

    DataFolder m_folder;
    QString m_account;
    std::unique_ptr<Database> m_db;
    bool m_loggedOn = false;
    QString m_user;
};

} // namespace zentor
