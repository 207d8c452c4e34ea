// The settings the server's database connections work with, seen from the files the
// database library opens.
#include "Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>

using namespace zentor;

namespace {

// The library's default file system with a count of what it opens, made the default while
// it lives.
class CountingFiles
{
public:
    CountingFiles()
    {
        s_base = sqlite3_vfs_find(nullptr);
        m_vfs = *s_base;
        m_vfs.pNext = nullptr;
        m_vfs.zName = "counting";
        m_vfs.xOpen = &CountingFiles::open;
        s_statementJournals = 0;
        s_databases = 0;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~CountingFiles() { sqlite3_vfs_unregister(&m_vfs); }
    int statementJournals() const { return s_statementJournals; }
    int databases() const { return s_databases; }

private:
    static int open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (flags & SQLITE_OPEN_SUBJOURNAL)
            ++s_statementJournals;
        if (flags & SQLITE_OPEN_MAIN_DB)
            ++s_databases;
        return s_base->xOpen(s_base, name, file, flags, outFlags);
    }
    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs *s_base = nullptr;
    static inline std::atomic<int> s_statementJournals{0};
    static inline std::atomic<int> s_databases{0};
};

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
