#include "Database.h"

#include <sqlite3.h>

namespace zentor {

namespace {
constexpr int BusyTimeoutMs = 15000;
}

Database::Database(const QString &path, bool create) : m_path(path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        if (m_db)
            sqlite3_close(m_db);
        m_db = nullptr;
        throw SqlError(QStringLiteral("无法打开数据库 %1: %2").arg(path, msg));
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    try {
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        m_engine = std::make_unique<SqlEngine>(m_db);
    } catch (...) {
        m_engine.reset();
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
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
