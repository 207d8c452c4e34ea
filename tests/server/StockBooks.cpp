/*
 * Builds a per-test copy of a prepared stock database and drives it with T-SQL through one
 * SqlEngine: documents go in as master and detail rows, are audited or unaudited by running the
 * procedure statement as text, and are then inspected. The schema and system rows are built once
 * per process into a template file, which each StockBooks copies and opens with the server's
 * settings. The checks read SQLite directly: snapshot dumps the tables the procedures write,
 * invariantFaults reconciles layers against the journal in fixed-point integers, and
 * rowsNotAsStored rewrites rows inside a savepoint it rolls back. The engine is destroyed before
 * the connection is closed.
 */
#include "StockBooks.h"

#include "Database.h"
#include "Schema.h"
#include "procs/Procedures.h"

#include <QFile>
#include <QHash>

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>

namespace stocktest {

namespace {

// Turns a value into a T-SQL string literal by doubling every single quote, so a'b becomes 'a''b'.
QString q(const QString &s)
{
    QString out = s;
    out.replace(u'\'', QStringLiteral("''"));
    return u'\'' + out + u'\'';
}

// Always writes four decimals in fixed notation, so 1.5 becomes 1.5000 and no exponent form
// reaches the SQL.
QString num(double v)
{
    return QString::number(v, 'f', 4);
}

// A count line's difference amount as the count window writes it: a gain at the company's two
// decimals, a loss at the line's four, what its layer loses.
double differenceAmount(double diff, double price)
{
    // A gain is rounded to cents, e.g. diff 2 at price 1.2345 gives 246.9, which rounds to 247,
    // giving 2.47.
    if (diff >= 0)
        return std::round(diff * price * 100) / 100;
    // For a loss, the quantity in hundredths times the price in ten-thousandths gives millionths,
    // which are rounded half up on the magnitude to four decimals. For diff -1.5 at price 0.3333:
    // -150 × 3333 = -499950, then (499950 + 50) / 100 = 5000, giving -0.5000.
    const qint64 millionths = std::llround(diff * 100) * std::llround(price * 10000);
    return double(-((-millionths + 50) / 100)) / 10000.0;
}

// For one document type: the master and detail table names, the date column name, the column that
// holds the kind, and the kind value written there.
struct Tables
{
    const char *master, *detail, *date, *kindColumn;
    int kind;
};

// Count, and any value outside the four others, maps to StockCheck with no kind column and kind 0.
Tables tablesOf(Doc kind)
{
    switch (kind) {
    case Doc::StockIn: return {"StockIn", "StockInDtl", "FDate", "InoutId", 4};
    case Doc::StockOut: return {"StockOut", "StockOutDtl", "FDate", "inoutkind", 29};
    case Doc::Return: return {"StockReturn", "StockReturnDtl", "Fdate", "inoutkind", 32};
    case Doc::Back: return {"StockBack", "StockBackDtl", "Fdate", "inoutid", 8};
    case Doc::Count: break;
    }
    return {"StockCheck", "StockCheckDtl", "FDate", nullptr, 0};
}

// Rounds a value to an integer at the given scale, e.g. 2.5 at scale 100 gives 250, so that sums
// and products can be compared exactly.
qint64 fixed(double v, double scale)
{
    return std::llround(v * scale);
}

} // namespace

namespace {

void openOrThrow(const QString &path, sqlite3 **db)
{
    if (sqlite3_open(path.toUtf8().constData(), db) != SQLITE_OK)
        throw std::runtime_error("cannot open the test database " + path.toStdString());
}

// The fresh books every case starts from (schema and system rows), built once per program and
// copied for each case: building the schema is most of what a case would cost otherwise.
const QString &freshBooksFile()
{
    // The folder is static, so the template file lasts until the program exits. The lambda runs
    // once, on the first call; if it throws, the next call tries again.
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid())
            throw std::runtime_error("no temporary folder");
        const QString file = dir.filePath(QStringLiteral("fresh.db"));
        sqlite3 *db = nullptr;
        openOrThrow(file, &db);
        // A file only copied from: nothing of it needs to reach the disk before it is whole.
        sqlite3_exec(db, "PRAGMA journal_mode=MEMORY; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        {
            // The scope destroys the engine before sqlite3_close runs, because the engine was
            // built on this handle.
            zentor::SqlEngine engine(db);
            // The schema files are applied in the order schemaFiles returns them, and the system
            // seed rows go in only after the whole schema exists.
            for (const QString &f : zentor::Schema::schemaFiles())
                engine.applySchema(zentor::Schema::text(f));
            engine.execute(zentor::Schema::text(QStringLiteral(":/zentor/seed/system.sql")));
        }
        sqlite3_close(db);
        return file;
    }();
    return path;
}

} // namespace

StockBooks::StockBooks()
{
    // Each StockBooks owns its own temporary folder, so cases never share a database file, and the
    // folder goes away with the object.
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    const QString path = m_dir.filePath(QStringLiteral("books.db"));
    // The copy is made into a new, empty folder, so the target name can never already exist and
    // block QFile::copy.
    if (!QFile::copy(freshBooksFile(), path))
        throw std::runtime_error("cannot copy the fresh books");
    openOrThrow(path, &m_db);
    // Commits as the server's connections do: the WAL journal without a wait for the disk.
    zentor::Database::applyServerSettings(m_db);
    // The engine is created only after the server settings are applied to the connection it will
    // use.
    m_engine = std::make_unique<zentor::SqlEngine>(m_db);
    zentor::registerServerProcedures();
}

StockBooks::~StockBooks()
{
    // The engine was built on m_db, so it is released before the connection is closed.
    m_engine.reset();
    sqlite3_close(m_db);
}

zentor::ResultSet StockBooks::run(const QString &tsql)
{
    return m_engine->execute(tsql);
}

// Only SqlError is turned into text; any other exception still propagates. An error with no
// message gets a placeholder, so a failure is never mistaken for the empty string that means
// success.
QString StockBooks::tryRun(const QString &tsql)
{
    try {
        m_engine->execute(tsql);
        return QString();
    } catch (const zentor::SqlError &e) {
        return e.message().isEmpty() ? QStringLiteral("(error without text)") : e.message();
    }
}

// Returns an empty string when there is no row, no column, or a first cell that is null or empty.
QString StockBooks::scalar(const QString &tsql)
{
    const zentor::ResultSet rs = m_engine->execute(tsql);
    if (rs.rows.isEmpty() || rs.rows.first().isEmpty() || rs.rows.first().first().isEmptyOrNull())
        return QString();
    return rs.rows.first().first().toString();
}

void StockBooks::setCostMethod(int mode)
{
    // The mode is written as a number into every row of sysSetting.
    run(QStringLiteral("update sysSetting set PriceMode=%1").arg(mode));
}

void StockBooks::add(Doc kind, const QString &billNo, const QString &date, const QString &dept, const QList<Line> &lines)
{
    const Tables t = tablesOf(kind);
    // The first .arg fills %1 to %6 with strings, and the second fills the remaining %7 with the
    // kind as a number. bTrans 0 leaves the document unaudited.
    QString sql = QStringLiteral("insert into %1(BillNo,%2,Deptid,%3,bTrans) values(%4,%5,%6,%7,0)")
                      .arg(QLatin1String(t.master), QLatin1String(t.date), QLatin1String(t.kindColumn), q(billNo), q(date),
                           q(dept))
                      .arg(t.kind);
    // Lines are numbered from 1, and every insert is appended to one batch that is run once.
    int item = 0;
    for (const Line &l : lines)
        sql += QStringLiteral(" insert into %1(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) values(%2,%3,%4,%5,%6,%7,%8)")
                   .arg(QLatin1String(t.detail), q(billNo))
                   .arg(++item)
                   .arg(q(l.goods), q(l.unit), num(l.qty), num(l.price),
                        num(l.amount.value_or(std::round(l.qty * l.price * 100) / 100)));
    run(sql);
}

void StockBooks::addCount(const QString &billNo, const QString &date, const QString &dept, const QList<CountLine> &lines)
{
    QString sql = QStringLiteral("insert into StockCheck(BillNo,FDate,DeptId,bTrans) values(%1,%2,%3,0)").arg(q(billNo), q(date), q(dept));
    int item = 0;
    for (const CountLine &l : lines) {
        // A positive diff is a gain and a negative one a loss; a layer 0 line uses the counted
        // price as its book price.
        const double diff = l.countedQty - l.bookQty;
        const double bookPrice = l.layer ? l.bookPrice : l.price;
        sql += QStringLiteral(" insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,loAmt,stkno)"
                              " values(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11,%12)")
                   .arg(q(billNo))
                   .arg(++item)
                   .arg(q(l.goods), q(l.unit), num(l.bookQty), num(bookPrice), num(l.bookQty * bookPrice), num(l.countedQty),
                        num(l.price), num(diff), num(differenceAmount(diff, l.price)),
                        l.layer ? QString::number(l.layer) : QStringLiteral("null"));
    }
    // The whole count document, master row and lines together, goes to the engine as one batch.
    run(sql);
}

// Returns the statement text the client sends. Count, and any value outside the four others, gets
// the stock-check procedures.
QString StockBooks::procedure(Doc kind, bool auditing)
{
    switch (kind) {
    case Doc::StockIn: return auditing ? QStringLiteral("Exec Proc_AuditInStockBill") : QStringLiteral("exec Proc_unAuditInStockBill");
    case Doc::StockOut: return auditing ? QStringLiteral("Exec Proc_AuditStockOutBill") : QStringLiteral("exec Proc_unAuditOutStockBill");
    case Doc::Return: return auditing ? QStringLiteral("Exec Proc_AuditStockReturn") : QStringLiteral("Exec Proc_unAuditStockReturn");
    case Doc::Back: return auditing ? QStringLiteral("Exec Proc_AuditStockBack") : QStringLiteral("Exec Proc_unAuditStockBack");
    case Doc::Count: break;
    }
    return auditing ? QStringLiteral("Exec Proc_AuditStockCheck") : QStringLiteral("Exec Proc_unAuditStockCheck");
}

QString StockBooks::audit(Doc kind, const QString &billNo, const QString &user)
{
    // The bill number and the user are passed as two quoted arguments after the procedure name.
    return tryRun(procedure(kind, true) + QStringLiteral(" %1,%2").arg(q(billNo), q(user)));
}

QString StockBooks::unaudit(Doc kind, const QString &billNo, const QString &user)
{
    return tryRun(procedure(kind, false) + QStringLiteral(" %1,%2").arg(q(billNo), q(user)));
}

// The queries run in a fixed order, each with an order by and each followed by "--", so two
// snapshots can be compared as whole strings. A null prints as <null>, which keeps it apart from
// an empty text.
QString StockBooks::snapshot()
{
    static const char *const queries[] = {
        "select * from GoodsStock order by stkno",
        "select * from GoodsInout order by recno",
        "select BillKind,BillNo,ItemNo,stkno,bCreated,FDate,Deptid,Goodsid,Unit,Price,Qty,Amount from StockAuditLog order by LogNo",
        "select * from MonthGoods order by MthNo",
        "select YearMth from sysSetting",
        "select 'in',BillNo,bTrans from StockIn union all select 'out',BillNo,bTrans from StockOut"
        " union all select 'rtn',BillNo,bTrans from StockReturn union all select 'back',BillNo,bTrans from StockBack"
        " union all select 'chk',BillNo,bTrans from StockCheck order by 1,2",
    };
    QString out;
    for (const char *sql : queries) {
        sqlite3_stmt *st = nullptr;
        // A query that fails to prepare throws with SQLite's own message.
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                out += (t ? QString::fromUtf8(t) : QStringLiteral("<null>")) + u'|';
            }
            out += u'\n';
        }
        sqlite3_finalize(st);
        out += QStringLiteral("--\n");
    }
    return out;
}

QStringList StockBooks::rowsNotAsStored()
{
    // Each cell prints as its storage class number and its text, so a value whose text is
    // unchanged but whose type changed still shows a difference.
    const auto rowsOf = [this](const QString &table) {
        QStringList rows;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("select * from %1 order by rowid").arg(table).toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            QString row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                row += QString::number(sqlite3_column_type(st, c)) + u':' + (t ? QString::fromUtf8(t) : QString()) + u'|';
            }
            rows << row;
        }
        sqlite3_finalize(st);
        return rows;
    };
    QStringList faults;
    for (const QString &table : {QStringLiteral("GoodsStock"), QStringLiteral("GoodsInout"), QStringLiteral("StockAuditLog")}) {
        QStringList columns;
        sqlite3_stmt *st = nullptr;
        // Only columns with pk 0 are set to themselves, so the key stays as it is while every
        // other value passes through the table's update triggers again.
        const QByteArray info = QStringLiteral("select name, pk from pragma_table_info('%1')").arg(table).toUtf8();
        sqlite3_prepare_v2(m_db, info.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            if (sqlite3_column_int(st, 1) == 0) {
                const QString c = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
                columns << QStringLiteral("\"%1\"=\"%1\"").arg(c);
            }
        sqlite3_finalize(st);
        const QStringList before = rowsOf(table);
        // The savepoint lets ROLLBACK TO undo the rewrite; the RELEASE afterwards then leaves the
        // database as it was before.
        sqlite3_exec(m_db, "SAVEPOINT as_stored", nullptr, nullptr, nullptr);
        const QByteArray again = QStringLiteral("update %1 set %2").arg(table, columns.join(u',')).toUtf8();
        char *error = nullptr;
        if (sqlite3_exec(m_db, again.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            faults << QStringLiteral("%1: %2").arg(table, QString::fromUtf8(error));
            sqlite3_free(error);
        } else {
            const QStringList after = rowsOf(table);
            // Rows are compared by position in rowid order, and only up to the length of the
            // shorter list.
            for (qsizetype i = 0; i < before.size() && i < after.size(); ++i)
                if (before[i] != after[i])
                    faults << QStringLiteral("%1: %2 is stored as %3").arg(table, before[i], after[i]);
        }
        // The rewrite is rolled back whether the update failed or not.
        sqlite3_exec(m_db, "ROLLBACK TO as_stored", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE as_stored", nullptr, nullptr, nullptr);
    }
    return faults;
}

QStringList StockBooks::invariantFaults()
{
    struct Sums
    {
        qint64 layerQty = 0, layerAmt = 0, journalQty = 0, journalAmt = 0;
    };
    QHash<QString, Sums> keys;
    QStringList faults;
    // Builds a key from three columns starting at from, trimmed and lowercased and joined with
    // '/', so values that differ only in case or outer spaces fall under the same key.
    auto keyOf = [](sqlite3_stmt *st, int from) {
        QStringList parts;
        for (int i = 0; i < 3; ++i) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, from + i));
            parts << (t ? QString::fromUtf8(t) : QString()).trimmed().toLower();
        }
        return parts.join(u'/');
    };
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(m_db, "select Deptid, Goodsid, Unit, Qty, Price, Amount, stkno from GoodsStock", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString key = keyOf(st, 0);
        // Quantity is held in hundredths, price in ten-thousandths and amount in millionths, so
        // qty × price comes out in millionths directly: 2.5 × 1.2345 becomes 250 × 12345 =
        // 3086250, which is 3.08625.
        const qint64 qty = fixed(sqlite3_column_double(st, 3), 100);
        const qint64 price = fixed(sqlite3_column_double(st, 4), 10000);
        const qint64 amount = fixed(sqlite3_column_double(st, 5), 1000000);
        if (qty <= 0 || amount < 0)
            faults << QStringLiteral("layer %1 of %2 holds %3 / %4").arg(sqlite3_column_int64(st, 6)).arg(key).arg(qty).arg(amount);
        if (amount != qty * price)
            faults << QStringLiteral("layer %1 of %2: value %3 is not %4 x %5").arg(sqlite3_column_int64(st, 6)).arg(key).arg(amount).arg(qty).arg(price);
        keys[key].layerQty += qty;
        keys[key].layerAmt += amount;
    }
    sqlite3_finalize(st);
    // The inner join supplies iDir for each row; a journal row whose InoutId has no match in
    // Inoutkinds does not count.
    sqlite3_prepare_v2(m_db, "select g.Deptid, g.Goodsid, g.Unit, k.iDir, g.Qty, g.CostAmt from GoodsInout g"
                             " join Inoutkinds k on k.Inoutid=g.InoutId", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString key = keyOf(st, 0);
        const int dir = sqlite3_column_int(st, 3);
        const qint64 qty = fixed(sqlite3_column_double(st, 4), 100);
        const qint64 cost = fixed(sqlite3_column_double(st, 5), 1000000);
        if (qty < 0 || cost < 0)
            faults << QStringLiteral("journal row of %1 with negative quantity or cost").arg(key);
        // Journal quantities and costs are signed by the kind's iDir before they are summed into
        // the balance.
        keys[key].journalQty += dir * qty;
        keys[key].journalAmt += dir * cost;
    }
    sqlite3_finalize(st);
    // A key that appears only in the layers or only in the journal is compared against zero sums
    // on its other side.
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const Sums &s = it.value();
        if (s.layerQty != s.journalQty || s.layerAmt != s.journalAmt)
            faults << QStringLiteral("%1: layers %2 / %3, journal %4 / %5")
                          .arg(it.key())
                          .arg(s.layerQty)
                          .arg(s.layerAmt)
                          .arg(s.journalQty)
                          .arg(s.journalAmt);
        if (s.journalQty < 0 || s.journalAmt < 0)
            faults << QStringLiteral("%1: negative balance").arg(it.key());
    }
    return faults;
}

} // namespace stocktest
