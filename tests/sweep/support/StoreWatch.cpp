#include "StoreWatch.h"

#include "server/sql/SqlFunctions.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace sweep {

namespace {

// Tables written by design whatever the window does: the operation log (opening a window, a
// logon, an export write a line).
bool leftOut(const QString &table)
{
    // SQLite's own tables are left out along with the log; the name match on LogFile ignores
    // letter case.
    return table.compare(QLatin1String("LogFile"), Qt::CaseInsensitive) == 0 || table.startsWith(QLatin1String("sqlite_"));
}

// One FNV-1a step: each byte is XORed in, then multiplied by the 64-bit FNV prime; passing h back
// in lets one hash cover a whole table.
quint64 fnv(quint64 h, const void *data, int size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (int i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

StoreWatch::StoreWatch(const QString &databaseFile)
{
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read the demo database " + databaseFile.toStdString());
    // A read that meets the server's write lock waits up to 5 s instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
    // The columns' own collations (text ignoring letter case, date-times as instants): a read
    // that compares a column needs them as the server has them.
    if (!zentor::registerSqlFunctions(m_db))
        throw std::runtime_error("cannot read the demo database with the server's collations");
}

StoreWatch::~StoreWatch()
{
    sqlite3_close(m_db);
}

qint64 StoreWatch::dataVersion()
{
    // The number changes only when another connection commits, so an equal number proves nothing
    // was written in between.
    return value(QStringLiteral("PRAGMA data_version")).toLongLong();
}

QString StoreWatch::value(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        // A read the watch cannot make proves nothing: said, never taken as an empty answer.
        ADD_FAILURE() << "the store watch cannot read: " << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
    } else if (sqlite3_step(st) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        out = text ? QString::fromUtf8(text) : QString();
    }
    sqlite3_finalize(st);
    return out;
}

QHash<QString, QString> StoreWatch::row(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    QHash<QString, QString> out;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "the store watch cannot read: " << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
    } else if (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
            // Names are lowered so a caller finds "Code" and "CODE" under the same key.
            out.insert(QString::fromUtf8(sqlite3_column_name(st, c)).toLower(), text ? QString::fromUtf8(text) : QString());
        }
    }
    sqlite3_finalize(st);
    return out;
}

QHash<QString, quint64> StoreWatch::digest()
{
    QStringList tables;
    sqlite3_stmt *st = nullptr;
    // When the table list cannot be read, the digest is empty.
    if (sqlite3_prepare_v2(m_db, "select name from sqlite_master where type='table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    QHash<QString, quint64> out;
    // One read transaction: every table as of the same moment.
    sqlite3_exec(m_db, "begin", nullptr, nullptr, nullptr);
    for (const QString &t : std::as_const(tables)) {
        if (leftOut(t))
            continue;
        // The FNV-1a 64-bit offset basis; a table that fails to prepare keeps it as its hash.
        quint64 h = 1469598103934665603ULL;
        const QByteArray sql = "select * from \"" + t.toUtf8() + "\"";
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    const int type = sqlite3_column_type(st, c);
                    // The column type is hashed before the bytes, so integer 5 and text '5' (both
                    // the bytes "5") still differ.
                    h = fnv(h, &type, sizeof type);
                    const void *bytes = sqlite3_column_blob(st, c);
                    h = fnv(h, bytes, sqlite3_column_bytes(st, c));
                }
                // A row separator, so the same bytes split into rows differently give another
                // hash.
                h = fnv(h, "\n", 1);
            }
        }
        sqlite3_finalize(st);
        out.insert(t, h);
    }
    sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr);
    return out;
}

void StoreWatch::mark()
{
    const qint64 v = dataVersion();
    // A second mark() with nothing committed keeps the snapshot already taken.
    if (v == m_markVersion && m_markedFresh)
        return;
    m_marked = digest();
    m_markVersion = v;
    m_markedFresh = true;
}

QStringList StoreWatch::changedSinceMark()
{
    const qint64 v = dataVersion();
    // m_markVersion is not moved here, so each later call still compares against the same mark.
    if (v == m_markVersion)
        return {};
    const QHash<QString, quint64> now = digest();
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_marked.value(it.key()) != it.value())
            changed << it.key();
    changed.sort();
    return changed;
}

} // namespace sweep
