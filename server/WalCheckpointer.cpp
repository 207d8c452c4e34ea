#include "WalCheckpointer.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace zentor {

namespace {

// Rounds of copying before the log is started again from its beginning (below).
constexpr int MaxCopyRounds = 4;

// The first commit into a log started again writes the log's new header and waits for the
// disk to hold it, before any page (the library's rule: no page of the new log may be taken
// for one of the old). This connection makes that commit itself, so that no client's commit
// waits for the disk: it writes the file's header page back as it is (the user version set
// to the value it holds). With a transaction open it gives up at once (no busy handler), and
// the client's commit writes the header as before.
void writeLogHeader(sqlite3 *db)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return;
    sqlite3_stmt *st = nullptr;
    int version = 0;
    bool read = false;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        version = sqlite3_column_int(st, 0);
        read = true;
    }
    sqlite3_finalize(st);
    const QByteArray rewrite = "PRAGMA user_version=" + QByteArray::number(version);
    if (!read || sqlite3_exec(db, rewrite.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Checkpoints the file on a connection of its own, blocking no reader and no writer (a
// passive checkpoint copies what the log holds up to the oldest snapshot still read). The
// connection keeps the library's default synchronous=FULL, which makes a checkpoint durable
// exactly as the server's synchronous=NORMAL does (the log on disk before its pages are
// copied, the database file after); it never commits. A file that is gone (an account set
// dropped) is left alone.
void checkpointFile(const QString &path)
{
    sqlite3 *db = nullptr;
    // Reading the file's header opens its log; the schema (megabytes) stays unread.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK
        && sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // Once the log is copied whole, the next commit may write it again from its start
        // (a commit that finds it copied whole when it begins does so itself; commits
        // following each other closely never do). A restart takes the writers' lock, so it
        // is tried only right after a round that found nothing new to copy: it then copies
        // nothing while it holds the lock, and a transaction open at that moment makes it
        // give up at once (no busy handler on this connection).
        int logged = 0, copied = 0, before = -1;
        for (int round = 0; round < MaxCopyRounds; ++round) {
            if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK
                || copied != logged)
                break; // a read still uses older pages: the next commit asks again
            if (logged == before) {
                if (sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK)
                    writeLogHeader(db);
                break;
            }
            before = logged;
        }
    }
    // When the server's connections closed meanwhile this is the file's last connection:
    // closing it copies back the rest and removes the log, as the last one always does.
    sqlite3_close(db);
}

} // namespace

WalCheckpointer &WalCheckpointer::instance()
{
    // Never destroyed: its thread may still run while the program's statics go. A program
    // that ends during a checkpoint loses nothing: the log stays until its pages are in
    // the database file, and the next connection takes it up.
    static WalCheckpointer *const c = new WalCheckpointer;
    return *c;
}

void WalCheckpointer::request(const QString &path)
{
    std::lock_guard lock(m_mutex);
    if (std::find(m_pending.begin(), m_pending.end(), path) != m_pending.end())
        return;
    m_pending.push_back(path);
    if (!m_started) {
        m_started = true;
        std::thread([this] { run(); }).detach();
    }
    m_changed.notify_all();
}

QString WalCheckpointer::requestName(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

void WalCheckpointer::settle(const QString &path)
{
    const QString file = requestName(path);
    std::unique_lock lock(m_mutex);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), file), m_pending.end());
    m_changed.wait(lock, [&] { return m_running != file; });
}

void WalCheckpointer::finish(const QString &path)
{
    const QString file = requestName(path);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] {
        return m_running != file && std::find(m_pending.begin(), m_pending.end(), file) == m_pending.end();
    });
}

void WalCheckpointer::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pending.empty(); });
        const QString path = m_pending.front();
        m_pending.pop_front();
        m_running = path;
        lock.unlock();
        checkpointFile(path);
        lock.lock();
        m_running.clear();
        m_changed.notify_all();
    }
}

} // namespace zentor
