// Proc_RenameGoods oldId, newId, carryUnit: the goods window's renaming of a goods item, run in
// the transaction that saved the goods row itself. It carries the row's change into every row
// that names the goods (documents audited or not, the journal, the layers, the undo log, closed
// months' balances): with a new code, every row of the old code moves to it; with carryUnit,
// every row of the goods takes the goods' unit. Those rows are booked and guarded against
// plain writes, so this is the one road a goods' code or unit reaches them by. It only follows
// the goods row: the new code must be a goods item and, when it differs, the old code must be
// one no more (so no goods' books are handed to another goods that exists).
#include "GoodsRename.h"

#include "StockProcedures.h"
#include "StockSql.h"

#include <sqlite3.h>

namespace zentor::stock {

const QStringList &goodsIdTables()
{
    static const QStringList tables{
        QStringLiteral("PurchaseDtl"),  QStringLiteral("StockInDtl"),    QStringLiteral("StockOutDtl"),
        QStringLiteral("StockReturnDtl"), QStringLiteral("StockBackDtl"), QStringLiteral("StockCheckDtl"),
        QStringLiteral("StockRtnDtl"),  QStringLiteral("StockQumDtl"),   QStringLiteral("StockMoveDtl"),
        QStringLiteral("FMenuDtl"),     QStringLiteral("GoodsStock"),    QStringLiteral("GoodsInout"),
        QStringLiteral("StockAuditLog"), QStringLiteral("MonthGoods"),   QStringLiteral("GoodsInoutSum"),
        QStringLiteral("tbPjaz"),
    };
    return tables;
}

const QStringList &goodsUnitTables()
{
    // The undo log and the returns from departments carry the unit too: a layer put back, or
    // a return audited again, under the unit before would be another key than the goods'.
    static const QStringList tables{
        QStringLiteral("GoodsStock"),   QStringLiteral("GoodsInout"),    QStringLiteral("StockInDtl"),
        QStringLiteral("StockOutDtl"),  QStringLiteral("StockMoveDtl"),  QStringLiteral("StockCheckDtl"),
        QStringLiteral("MonthGoods"),   QStringLiteral("FMenuDtl"),      QStringLiteral("GoodsInoutSum"),
        QStringLiteral("PurchaseDtl"),  QStringLiteral("StockQumDtl"),   QStringLiteral("StockReturnDtl"),
        QStringLiteral("StockRtnDtl"),  QStringLiteral("StockBackDtl"),  QStringLiteral("StockAuditLog"),
    };
    return tables;
}

namespace {

bool isGoods(sqlite3 *db, const QString &goodsId)
{
    Statement st(db, "select 1 from Goods where Goodsid=?1");
    st.bind(1, goodsId);
    return st.step();
}

// Runs `sql` (with %1 for the table) on each table, binding the values in order.
qint64 updateEach(sqlite3 *db, const QStringList &tables, const char *sql, const QStringList &values)
{
    qint64 changed = 0;
    for (const QString &table : tables) {
        const QByteArray text = QString::fromLatin1(sql).arg(table).toUtf8();
        Statement st(db, text.constData());
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values[i]);
        st.run();
        changed += sqlite3_changes64(db);
    }
    return changed;
}

ResultSet renameGoods(SqlEngine &engine, const plat::VariantList &args)
{
    sqlite3 *db = engine.db();
    const QString oldId = textArg(args, 0).trimmed();
    const QString newId = textArg(args, 1).trimmed();
    const bool carryUnit = intArg(args, 2) != 0;
    if (oldId.isEmpty() || newId.isEmpty())
        throw SqlError(QStringLiteral("物品编号不能为空!"));
    if (!isGoods(db, newId))
        throw SqlError(QStringLiteral("物品[%1]不在物品资料中,不能更改物品编号或单位!").arg(newId));
    const bool moving = oldId.compare(newId, Qt::CaseInsensitive) != 0;
    if (moving && isGoods(db, oldId))
        throw SqlError(QStringLiteral("物品[%1]还在物品资料中,不能把它的单据和库存改为物品[%2]!").arg(oldId, newId));
    ProcedureScope scope(db);
    ResultSet rs;
    if (moving)
        rs.rowsChanged += updateEach(db, goodsIdTables(), "update %1 set Goodsid=?2 where Goodsid=?1", {oldId, newId});
    if (carryUnit)
        rs.rowsChanged += updateEach(db, goodsUnitTables(),
                                     "update %1 set Unit=(select g.Unit from Goods g where g.Goodsid=?1) where Goodsid=?1", {newId});
    scope.release();
    return rs;
}

} // namespace

void registerGoodsRenameProcedure()
{
    SqlEngine::registerProcedure(QStringLiteral("Proc_RenameGoods"), renameGoods);
}

} // namespace zentor::stock
