#include "SchemaUpgrade.h"

#include "Database.h"
#include "Schema.h"
#include "ServerLog.h"
#include "procs/stock/StockLedger.h"
#include "sql/SqlEngine.h"
#include "sql/SqliteRows.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QVariant>

#include <sqlite3.h>

namespace zentor {

namespace {

using Row = SqliteRow;

// Rows of a statement with at most one text parameter.
QList<Row> rowsOf(sqlite3 *db, const QString &sql, const QString &bind = QString())
{
    return sqliteRows(db, sql, bind.isNull() ? QStringList() : QStringList{bind});
}

// One object of the schema as SQLite keeps it.
struct SchemaObject
{
    QString type, name, table, sql;
};

// The schema this server builds: its objects, and the declared columns of each table. Built
// in a database in memory, and only to bring an older set up to date: it costs as much as
// making a set, so a set that is current never pays for it.
struct Reference
{
    QList<SchemaObject> objects; // tables first, in the order they were made
    QHash<QString, QList<Row>> columns; // lower-case table -> its zt_columns rows, in order
    QList<Row> movementKinds; // Inoutid, Remark, iDir of the kinds this server names
};

const QString kColumnFields = QStringLiteral("tbl,col,ord,tsqltype,required,ident,pk,dflt,coll,expr");

Reference buildReference()
{
    Database ref(QStringLiteral(":memory:"), true);
    Schema::buildStructure(ref);
    Reference out;
    for (const Row &r : rowsOf(ref.handle(), QStringLiteral("select type,name,tbl_name,sql from sqlite_master where sql is not null"
                                                             " and name not like 'sqlite\\_%' escape '\\'"
                                                             " order by case type when 'table' then 0 else 1 end, rowid")))
        if (r[0].toString() != QLatin1String("view"))
            out.objects << SchemaObject{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()};
    for (const Row &r : rowsOf(ref.handle(), QStringLiteral("select %1 from zt_columns order by tbl, ord").arg(kColumnFields)))
        out.columns[r[0].toString().toLower()] << r;
    // The movement kinds, as the seed of a new set has them (one statement a line).
    for (const QString &line : Schema::text(QStringLiteral(":/zentor/seed/system.sql")).split(QLatin1Char('\n')))
        if (line.trimmed().startsWith(QLatin1String("insert into Inoutkinds("), Qt::CaseInsensitive))
            ref.engine().execute(line);
    out.movementKinds = rowsOf(ref.handle(), QStringLiteral("select Inoutid, Remark, iDir from Inoutkinds order by Inoutid"));
    return out;
}

// The rows an earlier server left behind that this one reads otherwise: the movement kinds it
// names (a set made before the kinds of a change of value has journal rows of kinds the
// ledger cannot place), and the value rows of the journal (quantity 0, kinds 9 and 24), which
// carried their value only as their cost: their amount is that value, as this server books
// them, so the ledger's amounts add up to the balances. A kind the set has is left as it is.
QStringList bringRowsUpToDate(Database &db, const Reference &ref)
{
    QStringList added;
    sqlite3 *h = db.handle();
    for (const Row &k : ref.movementKinds) {
        if (!rowsOf(h, QStringLiteral("select 1 from Inoutkinds where Inoutid=?1"), k[0].toString()).isEmpty())
            continue;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "insert into Inoutkinds(Inoutid, Remark, iDir) values(?1, ?2, ?3)", -1, &st, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(h)));
        const QByteArray remark = k[1].toString().toUtf8();
        sqlite3_bind_int64(st, 1, k[0].toLongLong());
        sqlite3_bind_text(st, 2, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, k[2].toLongLong());
        const int rc = sqlite3_step(st);
        const QString err = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
        if (!err.isEmpty())
            throw SqlError(err);
        added << QStringLiteral("movement kind %1").arg(k[0].toLongLong());
    }
    db.exec(QStringLiteral("update GoodsInout set Amount=CostAmt where InoutId in (%1,%2) and Qty=0"
                           " and ifnull(Amount,0)=0 and ifnull(CostAmt,0)<>0")
                .arg(stock::kValueRiseKind)
                .arg(stock::kValueFallKind)
                .toUtf8()
                .constData());
    if (sqlite3_changes(h) > 0)
        added << QStringLiteral("value rows %1").arg(sqlite3_changes(h));
    return added;
}

// Raised when the engine comes to build other tables, columns, indexes or rules from the same
// schema texts (another column metadata, rules made of declarations), or the upgrade brings
// other rows up to date, so that the sets of earlier servers are compared with the new build once.
// 2: the rows of bringRowsUpToDate.
constexpr int kSchemaBuildRevision = 2;

// The version of the schema this server builds, kept in a set brought up to it.
int schemaVersion()
{
    static const int version = SchemaUpgrade::versionOf(SchemaUpgrade::schemaTexts());
    return version;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// The T-SQL declaration of a column from its metadata row (see kColumnFields).
QString columnDeclaration(const Row &c)
{
    QString s = quotedName(c[1].toString()) + QLatin1Char(' ') + c[3].toString();
    if (c[8].isValid())
        s += QStringLiteral(" collate ") + c[8].toString();
    if (c[7].isValid())
        s += QStringLiteral(" default ") + c[7].toString();
    // A required column is added as required only with a default for the rows there are.
    if (c[4].toInt() != 0 && c[7].isValid())
        s += QStringLiteral(" not null");
    return s;
}

void copyColumnRows(sqlite3 *db, const QList<Row> &rows)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("insert into zt_columns(%1) values(?,?,?,?,?,?,?,?,?,?)").arg(kColumnFields).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db)));
    for (const Row &r : rows) {
        sqlite3_reset(st);
        for (int i = 0; i < r.size(); ++i) {
            if (!r[i].isValid())
                sqlite3_bind_null(st, i + 1);
            else if (r[i].typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, r[i].toLongLong());
            else {
                const QByteArray t = r[i].toString().toUtf8();
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            const QString err = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
            throw SqlError(err);
        }
    }
    sqlite3_finalize(st);
}

} // namespace

QStringList SchemaUpgrade::bringUpToDate(Database &db)
{
    const Reference ref = buildReference();
    sqlite3 *h = db.handle();
    QSet<QString> present;
    for (const Row &r : rowsOf(h, QStringLiteral("select type || ':' || lower(name) from sqlite_master")))
        present.insert(r[0].toString());
    auto has = [&](const SchemaObject &o) { return present.contains(o.type + QLatin1Char(':') + o.name.toLower()); };

    SqlEngine &e = db.engine();
    const SqlEngine::Trusted trusted(e);
    QStringList added;
    e.begin();
    try {
        QSet<QString> newTables;
        for (const SchemaObject &o : ref.objects) {
            if (o.type != QLatin1String("table"))
                continue;
            const QString key = o.name.toLower();
            if (!has(o)) {
                // A table this set never had: made as this server makes it, with its columns'
                // declarations; its indexes and rules follow below.
                db.exec(o.sql.toUtf8().constData());
                copyColumnRows(h, ref.columns.value(key));
                newTables.insert(key);
                added << QStringLiteral("table ") + o.name;
                continue;
            }
            QSet<QString> columns;
            for (const Row &c : rowsOf(h, QStringLiteral("select lower(name) from pragma_table_info(?1)"), o.name))
                columns.insert(c[0].toString());
            for (const Row &c : ref.columns.value(key)) {
                // Computed columns cannot be added to a table that exists; none has been
                // added to the schema since account sets were first written.
                if (columns.contains(c[1].toString().toLower()) || c[9].isValid())
                    continue;
                e.execute(QStringLiteral("alter table %1 add %2").arg(quotedName(o.name), columnDeclaration(c)));
                added << QStringLiteral("column %1.%2").arg(o.name, c[1].toString());
            }
        }
        // Indexes and rules the set lacks (the column checks of a table that got columns were
        // renewed with them).
        present.clear();
        for (const Row &r : rowsOf(h, QStringLiteral("select type || ':' || lower(name) from sqlite_master")))
            present.insert(r[0].toString());
        for (const SchemaObject &o : ref.objects) {
            if (o.type == QLatin1String("table") || has(o))
                continue;
            db.exec(o.sql.toUtf8().constData());
            if (!newTables.contains(o.table.toLower()))
                added << o.type + QLatin1Char(' ') + o.name;
        }
        added << bringRowsUpToDate(db, ref);
        markCurrent(db);
        e.commit();
    } catch (...) {
        e.rollback();
        throw;
    }
    return added;
}

bool SchemaUpgrade::isCurrent(sqlite3 *db)
{
    return rowsOf(db, QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt() == schemaVersion();
}

QList<SchemaUpgrade::SchemaText> SchemaUpgrade::schemaTexts()
{
    QList<SchemaText> texts;
    for (const QString &file : Schema::schemaFiles() + Schema::ruleFiles())
        texts << SchemaText{file, Schema::text(file)};
    return texts;
}

int SchemaUpgrade::versionOf(const QList<SchemaText> &texts)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(kSchemaBuildRevision));
    for (const SchemaText &t : texts) {
        hash.addData(t.name.toUtf8());
        hash.addData(t.text.toUtf8());
    }
    const QByteArray d = hash.result();
    return int((quint32(quint8(d[0])) << 24 | quint8(d[1]) << 16 | quint8(d[2]) << 8 | quint8(d[3])) & 0x7fffffffu) | 1;
}

void SchemaUpgrade::markCurrent(Database &db)
{
    db.exec(QStringLiteral("PRAGMA user_version=%1").arg(schemaVersion()).toUtf8().constData());
}

void SchemaUpgrade::ensureCurrent(Database &db)
{
    // The set keeps the version of the schema it was last brought up to: a set already
    // current costs one read; one made or restored by an earlier server is compared with
    // this server's schema once.
    if (isCurrent(db.handle()))
        return;
    auto version = [&db] { return rowsOf(db.handle(), QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt(); };
    // Two connections opening the set together do not both upgrade it; other sets' upgrades
    // go on meanwhile.
    QMutexLocker lock(&Database::workMutex(db.path(), "upgrade"));
    const int from = version();
    if (from == schemaVersion())
        return;
    // An upgrade takes a second or more (the schema is built to compare with): the log says
    // which set waits for it, from which version, and for how long.
    const QString set = QFileInfo(db.path()).completeBaseName();
    serverlog::say(QStringLiteral("account set %1: upgrading its schema from version %2 to %3").arg(set).arg(from).arg(schemaVersion()));
    QElapsedTimer took;
    took.start();
    try {
        const QStringList added = bringUpToDate(db);
        constexpr int kNamed = 5;
        const QString what = added.isEmpty()
            ? QStringLiteral("nothing added")
            : QStringLiteral("%1 added: %2%3")
                  .arg(added.size())
                  .arg(added.mid(0, kNamed).join(QStringLiteral(", ")), added.size() > kNamed ? QStringLiteral(", ...") : QString());
        serverlog::say(QStringLiteral("account set %1: schema upgraded from version %2 to %3 in %4 ms (%5)")
                .arg(set)
                .arg(from)
                .arg(schemaVersion())
                .arg(took.elapsed())
                .arg(what));
    } catch (const SqlError &e) {
        serverlog::say(QStringLiteral("account set %1: schema upgrade from version %2 failed after %3 ms: %4")
                .arg(set)
                .arg(from)
                .arg(took.elapsed())
                .arg(e.message()));
        throw SqlError(QStringLiteral("帐套[%1]的数据库结构升级失败: %2").arg(set, e.message()));
    }
}


} // namespace zentor
