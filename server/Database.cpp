#include "Database.h"

#include "WalCheckpointer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

namespace zentor {

namespace {
constexpr int BusyTimeoutMs = 15000;

// A statement inside a transaction that may fail midway (every write: the type checks are
// triggers that can abort it) keeps the pages it changes in a statement journal, to undo
// that statement alone (and a savepoint its own work). Under the WAL journal that is every
// page it changes. Once one statement's journal passes 64 KB the library writes it to a
// temporary file, and the journals of the transaction's later statements go to that file
// too: in a run of the 500- and 5,000-line stock-out audits (bench_stock) 1.46 million
// writes. The journal only serves the running transaction (nothing of it matters after a
// crash), so it stays in memory. In memory, the library walks the journal at the end of
// every statement inside a savepoint: a savepoint held over many statements makes each of
// them cost more the more came before it, so the stock audit, thousands of small writes,
// holds none (a failed batch is undone by its transaction). A setting of the whole process,
// made before the library is first used; every program that opens the server's databases
// links this file.
[[maybe_unused]] const bool g_statementJournalsInMemory = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1) == SQLITE_OK;

// Runs after every commit, with the pages the file's log now holds. The commit has written
// its pages to the log; copying the log back into the file (a checkpoint, which waits for
// the disk) is left to the checkpointer's thread, so that a small transaction (a window's
// save) returns without waiting for it. A transaction that itself wrote a log's worth of
// pages (a stock audit, a pay month's save) checkpoints in its commit as before: it waited
// for as much writing already, and a copy of that size running behind it would slow the
// transactions after it. And when the log passed its bound, because the checkpointer cannot
// keep up, every commit checkpoints itself again, so that the log cannot grow without end.
int onCommit(void *, sqlite3 *db, const char *dbName, int walPages)
{
    // The pages written to the log since the last commit: this transaction's (the count
    // starts again at every commit).
    int written = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &written, &highest, 1);
    if (walPages < Database::CheckpointPages)
        return SQLITE_OK;
    const char *file = sqlite3_db_filename(db, dbName);
    const bool onDisk = file && *file;
    if (written >= Database::CheckpointPages) {
        // After the checkpointer's copy of the file, if one runs (it would keep this one
        // from copying anything).
        if (onDisk)
            WalCheckpointer::instance().settle(QString::fromUtf8(file));
        sqlite3_wal_checkpoint_v2(db, dbName, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (walPages > Database::MaxWalPages) {
        sqlite3_wal_checkpoint_v2(db, dbName, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (onDisk) {
        WalCheckpointer::instance().request(QString::fromUtf8(file));
    }
    return SQLITE_OK;
}

void execOn(sqlite3 *db, const char *sqliteText)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sqliteText, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

// Database files open in this process, by lower-case absolute path.
struct OpenFiles
{
    QMutex mutex;
    QHash<QString, int> count;
};

OpenFiles &openFiles()
{
    // Never destroyed: a connection's thread may still close its database while the
    // program exits and its statics go.
    static OpenFiles *const f = new OpenFiles;
    return *f;
}

QString fileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().toLower();
}
} // namespace

bool Database::removeIfUnused(const QString &path, const std::function<void()> &remove)
{
    QMutexLocker lock(&openFiles().mutex);
    if (openFiles().count.value(fileKey(path)) > 0)
        return false;
    // The checkpointer's connection is the last to let go of a file.
    WalCheckpointer::instance().settle(path);
    remove();
    return true;
}

QMutex &Database::workMutex(const QString &path, const char *work)
{
    // Never destroyed, as the open files: a connection's thread may hold one while the
    // program exits. A process serves a few sets: one mutex each stays.
    struct Mutexes
    {
        QMutex guard;
        QHash<QString, QMutex *> byKey;
    };
    static Mutexes *const all = new Mutexes;
    const QString key = QString::fromLatin1(work) + QLatin1Char('|') + fileKey(path);
    QMutexLocker lock(&all->guard);
    QMutex *&m = all->byKey[key];
    if (!m)
        m = new QMutex;
    return *m;
}

bool Database::isOpen(const QString &path)
{
    QMutexLocker lock(&openFiles().mutex);
    return openFiles().count.value(fileKey(path)) > 0;
}

Database::Database(const QString &path, bool create) : m_path(path)
{
    {
        // Counted before the file is opened, so that a drop cannot remove it in between.
        QMutexLocker lock(&openFiles().mutex);
        ++openFiles().count[fileKey(path)];
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        release();
        throw SqlError(QStringLiteral("无法打开数据库 %1: %2").arg(path, msg));
    }
    if (create)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        applyServerSettings(m_db);
        m_engine = std::make_unique<SqlEngine>(m_db);
    } catch (...) {
        m_engine.reset();
        sqlite3_close(m_db);
        m_db = nullptr;
        release();
        throw;
    }
}

void Database::release()
{
    QMutexLocker lock(&openFiles().mutex);
    const QString key = fileKey(m_path);
    if (--openFiles().count[key] <= 0)
        openFiles().count.remove(key);
}

Database::~Database()
{
    if (m_engine && m_engine->inTransaction()) {
        try {
            m_engine->rollback();
        } catch (...) {
        }
    }
    m_engine.reset();
    if (m_db)
        sqlite3_close_v2(m_db);
    release();
}

void Database::applyServerSettings(sqlite3 *db)
{
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    // No schema writes, no shadow-table writes, no double-quoted texts taken for names.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // No single value, and so no statement text or result cell, beyond this.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, MaxValueBytes);
    execOn(db, "PRAGMA journal_mode=WAL");
    execOn(db, "PRAGMA synchronous=NORMAL");
    // In place of the library's checkpoint in the commit (the hook replaces it).
    sqlite3_wal_hook(db, &onCommit, nullptr);
}

void Database::exec(const char *sqliteText)
{
    execOn(m_db, sqliteText);
}

} // namespace zentor
