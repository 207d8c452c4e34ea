#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <sqlite3.h>

namespace zentor {

namespace {
constexpr int BusyTimeoutMs = 15000;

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
    remove();
    return true;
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
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // No schema writes, no shadow-table writes, no double-quoted texts taken for names.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // No single value, and so no statement text or result cell, beyond this.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, MaxValueBytes);
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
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

void Database::exec(const char *sqliteText)
{
    char *err = nullptr;
    if (sqlite3_exec(m_db, sqliteText, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw SqlError(msg);
    }
}

} // namespace zentor
