// Bill-number indexes; see BillNumberIndexes.h.
#include "BillNumberIndexes.h"

#include "BillNumber.h"
#include "Database.h"
#include "ServerLog.h"
#include "sql/SqlEngine.h"
#include "sql/SqliteRows.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <sqlite3.h>

namespace zentor {

namespace {

// What the process knows, per set file (lower-case absolute path): the indexes that exist,
// and whether the set was prepared.
struct Known
{
    QMutex mutex;
    QHash<QString, QSet<QString>> indexes;
    QSet<QString> prepared;
};

Known &known()
{
    // Never destroyed: a connection's thread may take a number while the program exits.
    static Known *const k = new Known;
    return *k;
}

QString fileKey(const QString &path)
{
    return QFileInfo(path).absoluteFilePath().toLower();
}

QString fileOf(sqlite3 *db)
{
    const char *name = sqlite3_db_filename(db, "main");
    return name ? QString::fromUtf8(name) : QString();
}

// Rows of a statement with text bindings, each as its text columns.
QList<QStringList> textRows(sqlite3 *db, const char *sql, const QStringList &binds = {})
{
    QList<QStringList> out;
    for (const SqliteRow &r : sqliteRows(db, QString::fromUtf8(sql), binds)) {
        QStringList texts;
        for (const QVariant &cell : r)
            texts << cell.toString();
        out << texts;
    }
    return out;
}

bool columnExists(sqlite3 *db, const QString &table, const QString &field)
{
    return !textRows(db, "select 1 from pragma_table_info(?1) where name=?2 collate nocase", {table, field}).isEmpty();
}

// Makes the index of table.field (the caller holds the engine trusted), saying so.
BillNumberIndexes::Made make(sqlite3 *db, const QString &table, const QString &field)
{
    const QString set = QFileInfo(fileOf(db)).completeBaseName();
    serverlog::say(QStringLiteral("account set %1: making the bill-number index of %2.%3").arg(set, table, field));
    QElapsedTimer t;
    t.start();
    BillNumberIndexes::Made m{table, field, 0, QString()};
    char *err = nullptr;
    if (sqlite3_exec(db, CodeLengthIndexSql(table, field).toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        m.error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
    }
    m.ms = t.elapsed();
    serverlog::say(m.error.isEmpty() ? QStringLiteral("account set %1: bill-number index of %2.%3 made in %4 ms").arg(set, table, field).arg(m.ms)
                          : QStringLiteral("account set %1: bill-number index of %2.%3 not made: %4").arg(set, table, field, m.error));
    return m;
}

// The tables and columns the set's kinds name, once each, and the names of the indexes it
// has (on a connection the server's rules do not restrict, or one held trusted).
struct Kinds
{
    QList<QStringList> tableAndField;
    QSet<QString> present;
};

Kinds kindsOf(sqlite3 *db)
{
    Kinds out;
    for (const QStringList &r :
         textRows(db, "select lower(name) from sqlite_master where type='index' and name like 'zt\\_codelen\\_%' escape '\\'"))
        out.present.insert(r.value(0));
    // The kinds are settings: every table and column a kind names, once.
    const bool hasSettings =
        !textRows(db, "select 1 from sqlite_master where type='table' and name='BillSetting' collate nocase").isEmpty();
    if (hasSettings)
        out.tableAndField = textRows(db, "select distinct trim(TableName), trim(FieldName) from BillSetting"
                                         " where trim(ifnull(TableName,''))<>'' and trim(ifnull(FieldName,''))<>''");
    return out;
}

// Makes the indexes the set lacks for its kinds; `indexed` receives the names of those there.
QList<BillNumberIndexes::Made> makeMissing(SqlEngine &engine, QSet<QString> &indexed)
{
    sqlite3 *db = engine.db();
    // Two connections opening a set together do not both make its indexes (the second would
    // wait on the first's write lock); other sets' indexes are made meanwhile.
    QMutexLocker one(&Database::workMutex(fileOf(db), "bill-number indexes"));
    const SqlEngine::Trusted trusted(engine);
    const Kinds kinds = kindsOf(db);
    QList<BillNumberIndexes::Made> made;
    for (const QStringList &k : kinds.tableAndField) {
        const QString name = CodeLengthIndexName(k[0], k[1]);
        if (indexed.contains(name))
            continue;
        if (!kinds.present.contains(name)) {
            if (!columnExists(db, k[0], k[1]))
                continue;
            made << make(db, k[0], k[1]);
            if (!made.last().error.isEmpty())
                continue;
        }
        indexed.insert(name);
    }
    return made;
}

} // namespace

QList<BillNumberIndexes::Made> BillNumberIndexes::prepare(SqlEngine &engine)
{
    QSet<QString> indexed;
    const QList<Made> made = makeMissing(engine, indexed);
    const QString key = fileKey(fileOf(engine.db()));
    QMutexLocker lock(&known().mutex);
    known().indexes[key].unite(indexed);
    known().prepared.insert(key);
    return made;
}

bool BillNumberIndexes::complete(sqlite3 *db)
{
    const Kinds kinds = kindsOf(db);
    for (const QStringList &k : kinds.tableAndField)
        if (!kinds.present.contains(CodeLengthIndexName(k[0], k[1])) && columnExists(db, k[0], k[1]))
            return false;
    return true;
}

void BillNumberIndexes::makeFor(SqlEngine &engine)
{
    QSet<QString> indexed;
    makeMissing(engine, indexed);
}

bool BillNumberIndexes::prepared(const QString &path)
{
    const QString key = fileKey(path);
    QMutexLocker lock(&known().mutex);
    return known().prepared.contains(key);
}

bool BillNumberIndexes::ensure(SqlEngine &engine, const QString &table, const QString &field, Made *made)
{
    sqlite3 *db = engine.db();
    const QString key = fileKey(fileOf(db));
    const QString name = CodeLengthIndexName(table, field);
    {
        QMutexLocker lock(&known().mutex);
        if (known().indexes.value(key).contains(name))
            return true;
    }
    // A kind the process has not met: its setting was written since the set was prepared.
    const SqlEngine::Trusted trusted(engine);
    const bool present = !textRows(db, "select 1 from sqlite_master where type='index' and name=?1 collate nocase", {name}).isEmpty();
    if (!present) {
        if (!columnExists(db, table, field))
            return false;
        const Made m = make(db, table, field);
        if (made)
            *made = m;
        // One that could not be made is not tried again by this process: the kind's numbers
        // are read without it, and the next opening of the set tries again.
    }
    QMutexLocker lock(&known().mutex);
    known().indexes[key].insert(name);
    return true;
}

void BillNumberIndexes::forget(const QString &path)
{
    const QString key = fileKey(path);
    QMutexLocker lock(&known().mutex);
    known().indexes.remove(key);
    known().prepared.remove(key);
}

} // namespace zentor
