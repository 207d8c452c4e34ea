// The settings the server's database connections work with, seen from the files the
// database library opens.
#include "Database.h"
#include "WalCheckpointer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace zentor;

namespace {

// The library's methods for one kind of file, with a sync of our own.
struct FileMethods
{
    const sqlite3_io_methods *base = nullptr;
    sqlite3_io_methods withSync{};
};

// The library's default file system with a count of what it opens and of the syncs of
// database files (not of their logs), made the default while it lives. The syncs are told
// apart by thread: the one that made this object (which commits) and any other. While
// others are held, another thread's opening of a database file waits.
class CountingFiles
{
public:
    CountingFiles()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.pNext = nullptr;
        m_vfs.zName = "counting";
        m_vfs.szOsFile = extraAt() + int(sizeof(Extra));
        m_vfs.xOpen = &CountingFiles::open;
        s_owner = std::this_thread::get_id();
        s_statementJournals = 0;
        s_databases = 0;
        s_ownDatabaseSyncs = 0;
        s_otherDatabaseSyncs = 0;
        s_ownLogSyncs = 0;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CountingFiles()
    {
        holdOthers(false);
        sqlite3_vfs_unregister(&m_vfs);
    }
    int statementJournals() const { return s_statementJournals; }
    int databases() const { return s_databases; }
    int ownDatabaseSyncs() const { return s_ownDatabaseSyncs; }
    int ownLogSyncs() const { return s_ownLogSyncs; }
    int otherDatabaseSyncs() const
    {
        std::lock_guard lock(s_mutex);
        return s_otherDatabaseSyncs;
    }
    void holdOthers(bool hold)
    {
        std::lock_guard lock(s_mutex);
        s_holdOthers = hold;
        s_changed.notify_all();
    }

private:
    // Kept behind the library's own file object.
    struct Extra
    {
        int flags;
        const sqlite3_io_methods *base;
    };
    static int extraAt() { return (s_base->szOsFile + 7) & ~7; }
    static Extra &extra(sqlite3_file *file) { return *reinterpret_cast<Extra *>(reinterpret_cast<char *>(file) + extraAt()); }

    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (flags & SQLITE_OPEN_SUBJOURNAL)
            ++s_statementJournals;
        if (flags & SQLITE_OPEN_MAIN_DB) {
            ++s_databases;
            std::unique_lock lock(s_mutex);
            // Held at most so long: a fault that makes the test wait for the held thread
            // fails it, naming the wait, instead of hanging it.
            if (!s_changed.wait_for(lock, std::chrono::seconds(30), [] { return !s_holdOthers || std::this_thread::get_id() == s_owner; }))
                ADD_FAILURE() << "another thread's opening of " << (name ? name : "a database") << " was held for 30 s: nothing let it go";
        }
        const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
        if (rc == SQLITE_OK && file->pMethods) {
            extra(file) = Extra{flags, file->pMethods};
            // The library's methods with our sync, one copy for each kind of file (a
            // journal's methods are not a database's).
            std::lock_guard lock(s_mutex);
            auto own = std::find_if(s_methods.begin(), s_methods.end(), [&](const FileMethods &m) { return m.base == file->pMethods; });
            if (own == s_methods.end()) {
                own = std::find_if(s_methods.begin(), s_methods.end(), [](const FileMethods &m) { return !m.base; });
                own->base = file->pMethods;
                own->withSync = *file->pMethods;
                own->withSync.xSync = &CountingFiles::sync;
            }
            file->pMethods = &own->withSync;
        }
        return rc;
    }
    static int sync(sqlite3_file *file, int flags)
    {
        const Extra &x = extra(file);
        const int rc = x.base->xSync(file, flags);
        std::lock_guard lock(s_mutex);
        const bool own = std::this_thread::get_id() == s_owner;
        if (x.flags & SQLITE_OPEN_MAIN_DB)
            ++(own ? s_ownDatabaseSyncs : s_otherDatabaseSyncs);
        if ((x.flags & SQLITE_OPEN_WAL) && own)
            ++s_ownLogSyncs;
        s_changed.notify_all();
        return rc;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs *s_base = nullptr;
    static inline std::array<FileMethods, 8> s_methods{};
    static inline std::thread::id s_owner;
    static inline std::atomic<int> s_statementJournals{0};
    static inline std::atomic<int> s_databases{0};
    static inline std::mutex s_mutex;
    static inline std::condition_variable s_changed;
    static inline int s_ownDatabaseSyncs = 0;
    static inline int s_otherDatabaseSyncs = 0;
    static inline int s_ownLogSyncs = 0;
    static inline bool s_holdOthers = false;
};

// Commits of about 26 pages each (25 rows of 4,000 bytes).
void writeBatches(Database &db, int batches, const std::function<void()> &afterEach = {})
{
    for (int i = 0; i < batches; ++i) {
        db.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 25)"
                " insert into t(v) select randomblob(4000) from n");
        if (afterEach)
            afterEach();
    }
}

// The header of a file's write-ahead log as on disk.
QByteArray logHeader(const QString &path)
{
    QFile log(path + QStringLiteral("-wal"));
    return log.open(QIODevice::ReadOnly) ? log.read(32) : QByteArray();
}

// What a new connection finds after the writers' connections closed.
void expectAllThere(const QString &path, int rows)
{
    Database db(path);
    const ResultSet count = db.engine().execute(QStringLiteral("select count(*) from t"));
    EXPECT_EQ(count.rows.value(0).value(0).toInt(), rows);
    const ResultSet check = db.engine().execute(QStringLiteral("select * from pragma_integrity_check()"));
    EXPECT_EQ(check.rows.value(0).value(0).toString(), QStringLiteral("ok"));
}

} // namespace

// A statement that may fail midway inside a transaction keeps the pages it changes for its
// own undo; under the WAL journal that is every page it changes. Once one statement's undo
// passes 64 KB the library writes it, and every later statement's of the transaction, to a
// temporary file (a 5,000-line stock audit took 1.3 to 1.7 times as long); the server keeps
// it in memory.
TEST(DatabaseSettings, AStatementsUndoInATransactionStaysInMemory)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    CountingFiles files;
    Database db(tmp.filePath(QStringLiteral("t.db")), true);
    db.exec("create table t(id integer primary key, v text);"
            "create trigger t_check before update on t when length(new.v) > 1000"
            " begin select raise(abort, 'too long'); end;"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000)"
            " insert into t(v) select printf('%.100c', 'a') from n;");
    db.exec("begin; update t set v = v || 'x'; commit;");
    // The statement changed every row (about 100 pages), the journal was the server's.
    const ResultSet rs = db.engine().execute(QStringLiteral("select count(*) from t where length(v) = 101"));
    EXPECT_EQ(rs.rows.value(0).value(0).toInt(), 4000);
    const ResultSet mode = db.engine().execute(QStringLiteral("select * from pragma_journal_mode()"));
    EXPECT_EQ(mode.rows.value(0).value(0).toString(), QStringLiteral("wal"));
    // A commit waits for no disk, yet a crash of the machine loses no committed database (1: NORMAL).
    const ResultSet sync = db.engine().execute(QStringLiteral("select * from pragma_synchronous()"));
    EXPECT_EQ(sync.rows.value(0).value(0).toInt(), 1);
    EXPECT_GE(files.databases(), 1); // the count sees the library's files
    EXPECT_EQ(files.statementJournals(), 0);
}

// A small transaction's commit never copies the log back into the database file (a
// checkpoint waits for the disk twice, tens of milliseconds while other programs keep it
// busy); the server's checkpointer does it on its own thread once the log passed its size,
// and every committed row is in the file. A transaction that itself wrote a log's worth of
// pages checkpoints in its commit, as before.
TEST(DatabaseSettings, TheCheckpointerNotTheCommitCopiesTheLogBack)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("t.db"));
    CountingFiles files;
    {
        Database db(path, true);
        db.exec("create table t(id integer primary key, v blob)");
        const int syncsBefore = files.ownDatabaseSyncs(); // the file's change to the WAL journal
        writeBatches(db, 120); // about three times the log's size
        EXPECT_EQ(files.ownDatabaseSyncs(), syncsBefore);
        // The checkpoints the commits asked for, done on the checkpointer's thread.
        WalCheckpointer::instance().finish(path);
        EXPECT_GE(files.otherDatabaseSyncs(), 1);
        // Once it copied the log whole, the checkpointer starts it again and writes the new
        // log's header itself: the next commit waits for no disk either. The commit comes
        // once no checkpoint waits or runs: one asked for before and run later would copy
        // the log whole again, and a commit then would start the log itself.
        const QByteArray header = logHeader(path);
        WalCheckpointer::instance().request(path);
        WalCheckpointer::instance().finish(path);
        EXPECT_NE(logHeader(path), header);
        const int logSyncs = files.ownLogSyncs();
        writeBatches(db, 1);
        EXPECT_EQ(files.ownLogSyncs(), logSyncs);
        // The big transaction's commit copies the log itself (the checkpointer, held, cannot).
        WalCheckpointer::instance().settle(path);
        files.holdOthers(true);
        db.exec("begin");
        writeBatches(db, 45); // about 1,170 pages
        db.exec("commit");
        EXPECT_GT(files.ownDatabaseSyncs(), syncsBefore);
        files.holdOthers(false);
    }
    WalCheckpointer::instance().settle(path);
    expectAllThere(path, 166 * 25);
}

// When the checkpointer cannot keep up (here: held before it opens the file), the log
// still stays within its bound: a commit past it copies the log back itself.
TEST(DatabaseSettings, TheLogStaysWithinItsBoundWhileTheCheckpointerIsHeldUp)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("t.db"));
    CountingFiles files;
    files.holdOthers(true);
    const auto release = qScopeGuard([&] {
        files.holdOthers(false);
        WalCheckpointer::instance().settle(path);
    });
    constexpr qint64 FrameBytes = 24 + 4096;
    qint64 largestLog = 0;
    {
        Database db(path, true);
        db.exec("create table t(id integer primary key, v blob)");
        const int syncsBefore = files.ownDatabaseSyncs();
        writeBatches(db, 400, [&] { largestLog = std::max(largestLog, QFileInfo(path + QStringLiteral("-wal")).size()); });
        EXPECT_GT(files.ownDatabaseSyncs(), syncsBefore);
    }
    EXPECT_GT(largestLog, Database::CheckpointPages * FrameBytes); // the checkpointer was held
    EXPECT_LE(largestLog, 32 + (Database::MaxWalPages + 30) * FrameBytes);
    expectAllThere(path, 400 * 25);
}
