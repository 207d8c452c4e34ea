// The statements of the goods movement ledger and the in/out summary: journal rows as
// receipts and issues, the period balances of Proc_QueryStock, the summary of
// Proc_GoodsInoutSum by goods and by category, and where a journal row drills to.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace dravik {

struct LedgerFilter
{
    QDate from, to;
    QString supplier;    // only while the supplier box is enabled
    QString category;    // contained anywhere in the goods' category code
    QString warehouse;
    bool includeBelow = false; // "包含": the warehouse code begins the row's
    QString kind;        // kind number, only while the list is enabled
    QStringList goods;
};

// " and ..." over the journal rows `i` and their goods `g`.
QString ledgerConditions(const LedgerFilter &f);
QString receiptsSql(const LedgerFilter &f);
// onlyCostDiffers: rows whose amount differs from the cost taken.
QString issuesSql(const LedgerFilter &f, bool onlyCostDiffers);
// "exec Proc_QueryStock ..." with its condition text on the rows `s` and categories `m`
// (category contained anywhere, warehouse equal: "包含" does not apply, goods).
QString balanceSql(const LedgerFilter &f, bool hideZero);

// The window a journal row's document opens in; empty when no document of this system books
// the kind (a change of value; a move or another receipt or issue of the module the kind
// numbers come from).
enum class LedgerPage { Receipts, Issues };
QString documentWindow(LedgerPage page, int kind);
// A change of a layer's value without quantity (a price change, a repair, the month-end's
// settling): no document stands behind its row.
bool isValueChange(int kind);

struct SummaryFilter
{
    QDate from, to;
    QString warehouse;
    bool includeBelow = false;
    QStringList goods;
};
// "exec Proc_GoodsInoutSum ..." with its condition on the rows `m`.
QString summaryProcSql(const SummaryFilter &f);
QString summaryRowsSql();
QString summaryCategorySql(int level);

} // namespace dravik
