/*
 * Runs one SQLite statement with its text parameters and collects every row as a list of
 * QVariants. A failed prepare or a step that does not end in SQLITE_DONE becomes an SqlError
 * carrying the database's message. The statement is finalized before any step error is thrown.
 */
#include "SqliteRows.h"

#include "SqlEngine.h"

#include <sqlite3.h>

namespace zentor {

QList<SqliteRow> sqliteRows(sqlite3 *db, const QString &sql, const QStringList &binds)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray b = binds[i].toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because b is destroyed at the end of each
        // loop pass.
        sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    QList<SqliteRow> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        SqliteRow r;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL: r << QVariant(); break;
            case SQLITE_INTEGER: r << QVariant(qint64(sqlite3_column_int64(st, i))); break;
            // Floats and blobs are read through sqlite3_column_text as well, so they arrive as
            // text.
            default: r << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            }
        }
        out << r;
    }
    // The message is read before sqlite3_finalize, which could replace it.
    const QString err = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    if (!err.isEmpty())
        throw SqlError(err);
    return out;
}

} // namespace zentor
