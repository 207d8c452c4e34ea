// Statements and condition fragments of the picker dialogs and the movement ledger.
// Every typed value goes in as a quoted literal with inner quotes doubled; values put
// into LIKE patterns follow the program's one LIKE rule (plat::likePattern), so a typed
// "%", "_" or "[" matches itself. Each fragment begins with " and " and is empty for an
// empty value.
#pragma once

#include "platform/core/SqlLike.h"

#include <QDate>
#include <QString>

namespace ormalt {

// 'text' with inner quotes doubled.
QString quoted(const QString &text);
using Match = plat::LikeMatch;
// " and <column> like '<pattern>'"; empty when the (trimmed) text is empty.
QString likeCondition(const QString &column, const QString &text, Match how = Match::Contains);
// " and <column>=<quoted>"; empty when the text is empty.
QString equalCondition(const QString &column, const QString &text);

// ---- goods picker -------------------------------------------------------------------
struct GoodsConditions
{
    QString goodsId, name, kind, pym, barcode, specs, place, brand, deptId;
};
QString goodsConditions(const GoodsConditions &c);
QString goodsSql(const GoodsConditions &c);
QString goodsStockSql(const QString &goodsId);
QString goodsPriceSql(const QString &goodsId);
QString goodsImageSql(const QString &goodsId);
// Local filter of the loaded goods list for a kind and its sub-kinds.
QString kindFilter(const QString &kindCode);

// ---- department / kind pickers --------------------------------------------------------
QString departSql(bool stockOnly);
QString kindSql();

// ---- business-record pickers -------------------------------------------------------------
struct ContractConditions
{
    QString billNo, custName, prjName, prjAddr, linkMan, linkTel, linkAddr;
};
QString contractSql(const ContractConditions &c);
QString carSql();
QString carTypeSql();
struct CustomerConditions
{
    QString custNo, custName, telNo;
};
QString customerSql(const CustomerConditions &c);
QString iandeSql(int iType);
QString iandeCaption(int iType);
struct EmployeeConditions
{
    QString name, duty, kind, rank, empNo, idCardNo, status; // idCardNo: the "身份证号:" box
};
QString employeeConditions(const EmployeeConditions &c);
// Department part: like = the department and its sub-departments; root gives " and 1=1".
QString employeeDeptCondition(const QString &deptId, bool exact, bool root);
QString employeeSql(const QString &conditions);
QString providerSql();
struct PurchaseConditions
{
    bool audited = true;
    bool useDates = false;
    QDate from, to;
    QString provNo;  // empty: all suppliers
};
QString purchaseSql(const PurchaseConditions &c);
QString purchaseLinesSql(const QString &billNo);

// ---- movement ledger -------------------------------------------------------------------------
enum class Direction { All = 0, In = 1, Out = 2 };
struct LedgerConditions
{
    QString goodsId, deptId;
    Direction direction = Direction::All;
    bool useDates = false;
    QDate from, to;
};
QString ledgerConditions(const LedgerConditions &c);
QString ledgerSql(const LedgerConditions &c);
struct LedgerBalance
{
    double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
    int inRows = 0, outRows = 0;
    // A row with iDir above 0 is inbound; every other row (also an empty iDir) outbound.
    void add(const QVariant &iDir, double qty, double amount);
    QString text() const;
};

// ---- formula editor -------------------------------------------------------------------------
QString functionListSql();
QString formulaItemSql();
// The captions a payroll formula may name (wage, personnel and attendance items) with their
// columns and tables.
QString formulaNameSql();
QString itemFilter(const QString &tableCaption);

} // namespace ormalt
