// Rows of one statement read straight from an SQLite connection, for the server's own
// housekeeping (schema upgrade, index upkeep) that runs beside the SQL engine, not through it.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>

struct sqlite3;

namespace zentor {

// One row: a null cell is an invalid QVariant, an integer cell a qint64, any other its text.
using SqliteRow = QList<QVariant>;

// Every row of `sql` with `binds` as its text parameters ?1, ?2, ...; SqlError with the
// database's text when the statement fails.
QList<SqliteRow> sqliteRows(sqlite3 *db, const QString &sql, const QStringList &binds = {});

} // namespace zentor
