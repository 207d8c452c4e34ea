// Database: one SQLite connection to an account set with its T-SQL engine. Every client
// connection of the server owns one (temporary #tables live per connection).
#pragma once

#include "sql/SqlEngine.h"

#include <QString>

#include <functional>
#include <memory>

class QMutex;

struct sqlite3;

namespace zentor {

class Database
{
public:
    // Opens (or, with create, makes) the database file. WAL journal and a busy timeout so
    // that many connections can read while one writes. Raises SqlError.
    explicit Database(const QString &path, bool create = false);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    sqlite3 *handle() const { return m_db; }
    SqlEngine &engine() { return *m_engine; }
    const QString &path() const { return m_path; }

    // Runs plain SQLite text (no translation); raises SqlError.
    void exec(const char *sqliteText);

    // The settings every connection of the server works with (the constructor applies them):
    // WAL journal with synchronous=NORMAL (a commit waits for no disk; every committed
    // transaction survives a kill of the process), the log copied back into the file by the
    // server's checkpointer rather than by a commit (below), a busy timeout, defensive mode,
    // no extensions, the value limits. For a connection opened elsewhere that must behave as
    // the server's (the benchmarks). Raises SqlError.
    static void applyServerSettings(sqlite3 *db);

    // Pages in a file's write-ahead log from which a commit asks the checkpointer
    // (WalCheckpointer) to copy the log back into the file: the size at which the library
    // itself would have checkpointed in the commit. A transaction that itself wrote this
    // many pages still checkpoints in its commit.
    static constexpr int CheckpointPages = 1000;
    // The log's bound: a commit that leaves more pages than this in it (the checkpointer
    // could not keep up) checkpoints the log itself before it returns, as every commit past
    // CheckpointPages did before.
    static constexpr int MaxWalPages = 8 * CheckpointPages;

    // Runs remove() for a database file no connection of this process has open (compared
    // ignoring letter case); false, and nothing run, while one has. Opening waits meanwhile.
    static bool removeIfUnused(const QString &path, const std::function<void()> &remove);
    static bool isOpen(const QString &path);

    // One mutex per database file (compared ignoring letter case) and kind of work on it, for
    // what two connections must not do to one set at once (its upgrade, the making of its
    // bill-number indexes) while the work on other sets goes on.
    static QMutex &workMutex(const QString &path, const char *work);

    // Largest text or blob a value may have, in bytes.
    static constexpr int MaxValueBytes = 32 * 1024 * 1024;

private:
    void release();
    QString m_path;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<SqlEngine> m_engine;
};

} // namespace zentor
