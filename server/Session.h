// Session: the server side of one client connection. It owns the connection's database
// (its own SQLite connection), knows whether the client has logged on, and answers the
// remote methods. Nothing but Logon (and the choice of account set) is served before a
// successful logon; the account-set methods are served only after the account-set
// management password (AccountAuth).
#pragma once

#include "DataFolder.h"
#include "Database.h"
#include "PartCompressor.h"

#include "DataPacket.h"
#include "Wire.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3_stmt;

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
    // The management password was given on this connection (since its logon).
    bool accountSetsUnlocked() const { return m_accountSetsUnlocked; }
    const QString &userId() const { return m_user; }
    const QString &accountSet() const { return m_account; }

    // The database of the current account set, opened on first use. Raises SqlError.
    Database &database();

    // Closes the database (the connection ends): the account set is free to drop.
    void close() { closeDatabase(); }

    // The connection rests between a clerk's calls: what its calls freed (the database's
    // unused cache pages, the thread's freed heap) goes back to the system. The next call
    // reads its pages again.
    void rest();

    // Limits for the statements of every call: a time budget and a check asked while they
    // run (true: stop). Applied to the database when it opens.
    void setStatementLimits(int timeBudgetMs, std::function<bool()> cancelled);

    // Before the connection opens its account set: while the server still prepares its sets
    // (at its start), prepares this one or waits for it, or raises to refuse the call (the
    // server stops). `tell` is given when the call takes words (a Logon whose client shows
    // them): it sends the client a word to show while it waits, ahead of the reply.
    using PreparationWait =
        std::function<void(const QString &account, const std::function<void(const QString &word)> &tell)>;
    void setPreparationWait(PreparationWait wait) { m_preparationWait = std::move(wait); }

    // GetData's packet travels zlib-compressed (the default), or as it is where the
    // network costs nothing (a client on the same machine): compressing costs more there.
    void setCompressPackets(bool compress) { m_compressPackets = compress; }
    // Where GetDataInParts sends the parts of a result ahead of its reply (the connection
    // writes them out at once), and their size in bytes of rows. Without a writer the
    // whole result comes in the reply.
    void setPartWriter(std::function<void(const QByteArray &part)> write, qint64 partBytes)
    {
        m_partWriter = std::move(write);
        m_partBytes = partBytes;
    }

    // Applies a packet of pending changes to a table, inside the caller's transaction
    // when one is open, else in one of its own. Every change must touch exactly one row.
    // Raises SqlError (the own transaction undone; the caller's left for it to roll
    // back) when any change fails. Returns the rows applied.
    // `given`, when set, receives the rows the delta inserted as the database holds them (in
    // the delta's order), or stays empty when the database filled in nothing the client did
    // not send (no identity, default or computed value).
    // `delta` is the packet in binary form: damage is refused (PacketError) before any
    // row is applied, as decoding it refuses it.
    int applyDelta(const QByteArray &delta, const QString &tableName, const QString &keyFields,
                   plat::DataPacket *given = nullptr);

    // ApplyDeltas: several tables' pending changes (a bill's header and its lines) in one
    // transaction, each applied by applyDelta: all of them, or none.
    plat::Variant applyDeltas(plat::VariantList &args);
    // The rows of `table` with these rowids, in this order, as a packet.
    plat::DataPacket insertedAsStored(const TableDef &table, const QList<qint64> &rowids);

private:
    plat::Variant dispatch(const QString &method, plat::VariantList &args);
    bool logon(const QString &user, const QString &password);
    void closeDatabase();
    // The database's update hook: notes a write to the numbering settings (BillSetting).
    static void onRowChanged(void *self, int op, const char *db, const char *table, long long rowid);
    // The change-log writer's statements, prepared once per table and row shape and told
    // apart by the shape's key: the cached one (reset, bindings cleared), or null when the
    // shape was not met yet; then prepared from its text and kept.
    sqlite3_stmt *cachedDeltaStatement(QByteArrayView key);
    sqlite3_stmt *prepareDeltaStatement(QByteArrayView key, const QString &sql);

    DataFolder m_folder;
    QString m_account;
    std::unique_ptr<Database> m_db;
    QHash<QByteArray, sqlite3_stmt *> m_deltaStatements;
    bool m_loggedOn = false;
    bool m_billSettingsWritten = false; // since the last call: the kinds' indexes are made after it
    bool m_accountSetsUnlocked = false;
    QString m_user;
    int m_timeBudgetMs = 0;
    std::function<bool()> m_cancelled;
    bool m_compressPackets = true;
    std::function<void(const QByteArray &)> m_partWriter;
    qint64 m_partBytes = 0;
    std::unique_ptr<PartCompressor> m_compressor; // made at the first compressed read in parts
    PreparationWait m_preparationWait;
    bool m_callTakesWords = false; // the call being answered lets the client be told to wait
};

} // namespace zentor
