// What sets the six stock documents apart, as data: tables, numbering key, movement kind,
// audit statements, line pricing and the checks each applies. The bill window
// (TFmStockBill) reads one StockDocKind and needs no per-document copy of its mechanics.
// The plain rules here (line amounts, statements, purchase-order state after a receipt,
// count differences) take no window, so tests drive them directly.
#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

namespace pellure {

// Which table a typed master code is looked up in.
enum class LookupTable { Depart, Provider, Employee, Car };

// A master code field that resolves typed text to a code and a companion name.
struct MasterLookup
{
    QString field;
    QString nameField; // for a truck number, the field that takes the truck's id
    LookupTable table;
    // The typed code is kept as typed and only its name looked up (exactly), so the name
    // never stays that of the code before.
    bool nameOnly = false;
};

// What happens when a typed goods code matches no goods item.
enum class GoodsMissing { QuickEntry, Picker };

// Where a new line's proposed price comes from.
enum class PriceProposal {
    HighestPurchase, // the goods' highest purchase price
    Issue,           // the layer the cost method takes first in the bill's warehouse
    Purchase         // the latest receipt price
};

struct StockDocKind
{
    QString className;
    QString caption;
    QString masterTable;
    QString detailTable;
    QString numberingKey;
    QString dateField;
    QString kindField; // empty: the document carries no movement kind
    int kindValue = 0;
    QString masterDesc;
    QString detailDesc;
    QString loadingText;
    QString masterSql; // every master, newest first, with the joined names
    QString detailSql; // the lines of :BillNo with the goods' names
    QString auditTemplate;   // %1 the bill number, %2 the user id, both quoted
    QString unAuditTemplate; // empty: the document cannot be unaudited
    QString finderModule;
    QString warehouseField = QStringLiteral("Deptid");
    bool warehouseOnly = false; // the warehouse field takes warehouses only
    QStringList departFields;   // other department codes, checked at save
    QList<MasterLookup> lookups;
    bool cutPrice = true;             // the price is cut to 4 decimals for the amount
    QString quantityField = QStringLiteral("Qty"); // the quantity typed on a line (a count's: counted)
    QString negativeEntryText;        // empty: negative quantities are accepted
    bool refuseNegativeAtSave = false; // negative quantities and amounts: the audit would refuse them
    QString noWarehouseText;          // a new line needs the warehouse first
    GoodsMissing goodsMissing = GoodsMissing::Picker;
    PriceProposal price = PriceProposal::Issue;
    bool pausedCheck = false;         // goods paused for purchase are refused
    bool priceNeedsRight = false;     // the price column is editable only with the privileged right
    // Documents costed layer by layer (issues, returns to suppliers): the document's name and
    // the movement, for the audit's note when the cost taken differs from the document's
    // amount ("出库单", "出库"); empty for documents booked at their own prices.
    QString costedDocument;
    QString costedMovement;
    // Line grid footer: "合计:" under the goods name and the sums of these columns.
    QStringList footerSums = {QStringLiteral("Qty"), QStringLiteral("Amount")};
};

const StockDocKind &purchaseKind();
const StockDocKind &stockInKind();
const StockDocKind &stockOutKind();
const StockDocKind &stockReturnKind();
const StockDocKind &stockBackKind();
const StockDocKind &stockCheckKind();

// The amount of a line: quantity cut to 2 decimals times the price (cut to 4 decimals when
// cutPrice), rounded half away from zero to the company's decimals, as decimal figures
// multiply (a price as entered counts to 8 decimals).
double lineAmount(double qty, double price, int pointLen, bool cutPrice);

// An audit or unaudit template filled with the quoted bill number and user id.
QString auditStatement(const QString &tpl, const QString &billNo, const QString &userId);

// The prefix look-up of a typed master code: code or name beginning with the text.
QString prefixLookupSql(LookupTable table, const QString &typed);
// The exact look-up of a typed master code: its code and name (a truck: its number and id).
QString exactLookupSql(LookupTable table, const QString &typed);
// The refusal of a typed master code that names nothing: "部门[X9]不存在,请重新输入或选择!".
QString unknownCodeText(LookupTable table, const QString &typed);

// What a receipt's audit does to the purchase order it was imported from. The arrived
// quantity and amount are those of every audited receipt of the order, so receipts add up;
// the order is complete only when every one of its lines has arrived.
struct OrderUpdate
{
    bool askComplete = false;       // every line arrived: ask before marking it complete
    std::optional<int> state;       // 2 partly received (1 only after a yes)
    bool setArrival = false;        // write the arrived quantity and amount of all receipts
};
// The order states a receipt moves (0 ordered, 1 complete, 2 partly received); a cancelled
// order (3) keeps its state whatever its receipts do: only the buyer takes a cancel back.
constexpr int OrderCancelled = 3;
OrderUpdate orderUpdateAfterReceipt(const QString &orderNo, bool everyLineArrived, double arrivedQty, int currentState);
// The order's state once a receipt of it is unaudited: back to 0 (ordered) when nothing has
// arrived, 2 (partly received) while a line is missing; none when every line has still arrived
// or the order is cancelled.
std::optional<int> orderStateAfterUnaudit(bool everyLineArrived, double arrivedQty, int currentState);
QString orderStateSql(int state, const QString &orderNo);
// The state typed by hand (blanks around it allowed): a whole number from 0 to 3, else none.
std::optional<int> orderStateOf(const QString &typed);
QString orderArrivalSql(const QString &orderNo);
// Per goods and unit of an order, what its audited receipts brought: Goodsid, Unit, Qty, Amount.
QString orderArrivedSql(const QString &orderNo);

// One order line and what of it is still missing once the arrived quantities and amounts are
// spread over the order's lines of the same goods and unit in line order.
struct OrderLine
{
    int itemNo = 0;
    QString goodsId;
    QString unit;
    double qty = 0;
    double amount = 0;
};
struct Arrived
{
    QString goodsId;
    QString unit;
    double qty = 0;
    double amount = 0;
};
// The parts of an order add up to the amount typed on it: what is missing of a line is its
// quantity not arrived and what is left of its amount (a line arrived whole takes its own
// amount of the arrivals, the line arriving in part the rest of them, up to its own), so the
// part that completes the line takes exactly that.
struct Missing
{
    double qty = 0;
    double amount = 0;
    bool operator==(const Missing &) const = default;
};
QList<Missing> missingPerLine(const QList<OrderLine> &lines, const QList<Arrived> &arrived);

// The difference of a count line: quantity and amount at the counted price.
struct CountDifference
{
    double qty = 0;
    double amount = 0;
};
// The decimals a document line's amount holds.
constexpr int kAmountDecimals = 4;
// A gain at the counted price, rounded to the company's decimals; a loss at the book price
// (the only one a loss takes), to the line's four decimals: what its layer loses.
CountDifference countDifference(double bookQty, double countedQty, double countedPrice, int pointLen);
// A number display format ("#,##0.00") that also shows the further digits of a line's amount,
// up to its four decimals ("#,##0.00##"); an empty format, which shows every digit, stays.
QString withAmountDecimals(const QString &format);
// A loss leaves the layer its count line was made from, at that layer's (the book) price: a
// loss line counted at another price would show a value the books cannot lose. The refusal of
// such a line as its cell is left or by the save, empty when the line is no loss or priced at
// the book price.
enum class CountLossRoad { Cell, Save };
QString countLossRefusal(int itemNo, const QString &goodsId, double difference, double countedPrice, double bookPrice,
                         CountLossRoad road = CountLossRoad::Save);

// The sufficiency check of an issue: a row comes back only when the warehouse's layers of the
// goods and unit hold at least qty together, whatever their prices, since the audit takes
// from them all in the order of the cost method.
QString sufficiencySql(const QString &deptId, const QString &goodsId, const QString &unit, double qty);

} // namespace pellure
