// A stock document equals its books. One property over every stock document kind (stock-in
// typed and imported from a purchase order, stock-out, return to a supplier, 领用退回, the
// count) and every line shape a window stores (amounts typed apart from quantity × price,
// prices of 5 and 6 decimals, an order line whose price came from its amount, count lines at
// 0, at the book price and at another price, a count loss on a layer split by its receipt,
// negative quantities and amounts), each document typed into its own window, saved and
// audited there as a clerk does, on the stand-in server:
//  - what the clerk typed is what the document keeps when it is saved (an order's 金额 too,
//    and the receipt imported from it), and what the books take when it is audited: a share of
//    the documents stays unaudited through the month-end (trial and real) and the repairs and
//    is audited afterwards;
//  - what the books cannot take as shown (a negative quantity or amount, a loss at another
//    price than the book's) is refused as its cell is left, and no save stores a negative
//    quantity or amount; a document its window refused, written into the tables by another
//    road as it was typed, is refused by its audit with a word or booked as shown;
//  - every line's stored amount, with its sign, is the journal's Amount for it, on the
//    document's date and warehouse; a refused line or document says why;
//  - what receipts, returns from departments and count lines put into or take out of the
//    layers is the document's amount (a count loss: one figure on the line, in the journal and
//    in the layers); issues and returns to suppliers take the layers' cost, kept beside the
//    amount in the journal and announced when it differs;
//  - the layers' value per warehouse and goods is the journal's running value;
//  - the ledger's receipts and issues pages of the period add up to the in/out summary;
//  - the month-end (trial and real) and the data repairs leave every audited document and its
//    journal rows as they were, or change both alike, and every unaudited document's lines as
//    the clerk left them.
// The document kinds are read from the product: every movement kind of the journal and every
// document window of the stock module's menu is generated here, or listed with why not.
// The named shapes are typed into the cells by keys; a seeded random mix is typed by keys or
// set field by field. A fault prints its document: kind, number, the lines typed, what differed.
#include "ModuleWindowTest.h"

#include "bills/NewStockCheck.h"
#include "bills/Purchase.h"
#include "bills/StockCheck.h"
#include "bills/StockIn.h"
#include "bills/StockOut.h"
#include "bills/StockReturns.h"
#include "maint/MonthFoot.h"
#include "stock/LedgerQueries.h"
#include "stock/RepairDb.h"

#include "Abort.h"
#include "ClassRegistry.h"
#include "ClientDataSet.h"
#include "DataHelpers.h"
#include "Dialogs.h"
#include "PickerSql.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

enum class Kind { Receipt, OrderReceipt, Issue, SupplierReturn, DepartmentReturn, Count };
constexpr Kind kKinds[] = {Kind::Receipt, Kind::OrderReceipt, Kind::Issue, Kind::SupplierReturn, Kind::DepartmentReturn, Kind::Count};

const char *kindName(Kind k)
{
    switch (k) {
    case Kind::Receipt: return "入库单";
    case Kind::OrderReceipt: return "入库单(采购单导入)";
    case Kind::Issue: return "出库单";
    case Kind::SupplierReturn: return "退货单";
    case Kind::DepartmentReturn: return "领用退回单";
    case Kind::Count: return "盘点单";
    }
    return "";
}

// The windows a clerk types the document into.
QStringList windowsOf(Kind k)
{
    switch (k) {
    case Kind::Receipt: return {u"TFmStockIn"_s};
    case Kind::OrderReceipt: return {u"TFmPurchase"_s, u"TFmStockIn"_s};
    case Kind::Issue: return {u"TFmStockOut"_s};
    case Kind::SupplierReturn: return {u"TFmStockRtn"_s};
    case Kind::DepartmentReturn: return {u"TFmStockBack"_s};
    case Kind::Count: break;
    }
    return {u"TFmStockCheck"_s};
}

// The tables and journal kinds of a document.
struct Books
{
    const char *master, *detail, *auditLogKind;
    QList<int> journalKinds;
    bool inward; // books its amount into the layers (a count: its gains)
};

Books booksOf(Kind k)
{
    switch (k) {
    case Kind::Receipt:
    case Kind::OrderReceipt: return {"StockIn", "StockInDtl", "StockIn", {4}, true};
    case Kind::Issue: return {"StockOut", "StockOutDtl", "StockOut", {29}, false};
    case Kind::SupplierReturn: return {"StockReturn", "StockReturnDtl", "StockReturn", {32}, false};
    case Kind::DepartmentReturn: return {"StockBack", "StockBackDtl", "StockBack", {8}, true};
    case Kind::Count: break;
    }
    return {"StockCheck", "StockCheckDtl", "StockCheck", {2, 21}, true};
}

// Movement kinds of the journal that no document window books, and why. Read against the
// journal's kinds table and the journal itself, so an entry that no longer holds fails.
struct NotADocument
{
    int kind;
    const char *name;
    bool valueChange; // a change of the layers' value without quantity, made by no document
};
constexpr NotADocument kNotDocuments[] = {
    {5, "调拨入库", false}, {6, "退库入库", false}, {7, "其它入库", false}, {23, "其它出库", false},
    {25, "调拨出库", false}, {9, "库存调价增值", true}, {24, "库存调价减值", true},
};

// What the clerk types on one line; what is not given the window proposes. A count line: the
// counted quantity and the counted price typed (none: the window's book price).
struct LineSpec
{
    QString goods;
    double qty = 0;
    std::optional<double> price;
    std::optional<double> amount; // typed apart from quantity × price
};

struct DocumentSpec
{
    Kind kind = Kind::Receipt;
    QString name; // the shape it stands for
    QString warehouse;
    QDateTime date;
    QList<LineSpec> lines;
    bool takeLayerPrices = false; // the issue's price question before the audit answered 是
    bool byKeys = false;          // typed into the cells key by key; else set field by field
    bool deferred = false;        // left unaudited through the month-end and the repairs
};

// One line of a count as the window made it.
struct CountLine
{
    QString goods;
    double book = 0, bookPrice = 0;
};

// The books cover two months of a year gone by: once the month-end has closed the first, the
// clerk working today may still audit what is dated in the second.
constexpr int kYear = 2020;
const QDate kFirstDay(kYear, 3, 1);

bool same(double a, double b)
{
    return std::abs(a - b) < 0.0000005;
}

// A figure as a clerk types it and as a fault names it: no trailing zeros.
QString money(double v)
{
    return QString::number(v, 'f', 6).remove(QRegularExpression(u"0+$"_s)).remove(QRegularExpression(u"\\.$"_s));
}

// The lines as the clerk typed them, for the report of a fault.
QString typedText(const DocumentSpec &d)
{
    QString out = QStringLiteral("  输入(%1)%2:").arg(d.byKeys ? u"按键"_s : u"字段"_s, d.deferred ? u", 月结与修复后审核"_s : QString());
    int item = 0;
    for (const LineSpec &l : d.lines) {
        out += QStringLiteral(" 第%1项 %2 %3 %4").arg(++item).arg(l.goods, d.kind == Kind::Count ? u"实盘"_s : u"数量"_s, money(l.qty));
        if (l.price)
            out += u" 单价"_s + money(*l.price);
        if (l.amount)
            out += u" 金额"_s + money(*l.amount);
        out += u';';
    }
    return out + u'\n';
}

// A document the window did not store, as a fault names it.
QString unsavedText(const DocumentSpec &d)
{
    return QStringLiteral("%1 (未保存) [%2]\n").arg(QString::fromUtf8(kindName(d.kind)), d.name) + typedText(d);
}

// What the property found: per rule broken, how often; per document, why, with the document
// printed once.
class Faults
{
public:
    void add(const QString &rule, const QString &why, const QString &document = QString())
    {
        ++m_rules[rule];
        if (document.isEmpty()) {
            m_text << why;
            return;
        }
        const QString head = document.section(u'\n', 0, 0);
        if (!m_byDocument.contains(head))
            m_order << head;
        if (!m_firstOf.contains(rule))
            m_firstOf.insert(rule, head);
        m_byDocument[head].first << why;
        m_byDocument[head].second = document;
    }
    bool isEmpty() const { return m_rules.isEmpty(); }
    QString tally() const
    {
        QStringList out;
        for (auto it = m_rules.constBegin(); it != m_rules.constEnd(); ++it)
            out << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
        return out.join(u'\n');
    }
    // The first document of each rule broken, then the next ones up to `documents`, with what
    // is wrong in each; then the other faults.
    QString report(int documents) const
    {
        QStringList heads;
        for (const QString &head : m_firstOf)
            if (!heads.contains(head))
                heads << head;
        for (const QString &head : m_order)
            if (heads.size() < documents && !heads.contains(head))
                heads << head;
        QString out;
        for (const QString &head : heads)
            out += m_byDocument[head].first.join(u"; "_s) + u"\n"_s + m_byDocument[head].second + u'\n';
        if (m_order.size() > heads.size())
            out += QStringLiteral("... 另有%1张单据\n").arg(m_order.size() - heads.size());
        return out + m_text.mid(0, 10).join(u'\n');
    }

private:
    QMap<QString, int> m_rules;
    QMap<QString, QString> m_firstOf; // rule -> the first document that broke it
    QStringList m_order;
    QHash<QString, std::pair<QStringList, QString>> m_byDocument;
    QStringList m_text;
};

// The messages and dialogs of the windows, answered as a clerk who goes on with the work does;
// every message text is kept for the document it came with.
class Clerk
{
public:
    Clerk()
    {
        m_previous = plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) { return answer(r); });
    }
    ~Clerk() { plat::setModalHandler(m_previous); }

    QStringList take()
    {
        QStringList out;
        out.swap(m_said);
        return out;
    }
    // How many messages the windows have said so far, and the last one.
    int told() const { return m_told; }
    QString lastSaid() const { return m_said.isEmpty() ? QString() : m_said.last(); }
    bool takeLayerPrices = false;
    QSet<int> repriced; // the lines whose price question was answered 是
    QString countWarehouse;
    QStringList unexpected;

private:
    int answer(const plat::ModalRequest &r)
    {
        if (r.kind == plat::ModalRequest::Dialog) {
            if (auto *d = qobject_cast<TFmNewStockCheck *>(r.dialog)) {
                d->EdDeptId->setText(countWarehouse);
                d->RbStock->setChecked(true);
                d->BtnOk->click();
                return d->modalResult();
            }
            unexpected << u"dialog "_s + r.className;
            return plat::mrCancel;
        }
        m_said << r.text;
        ++m_told;
        const QString &t = r.text;
        if (t.contains(u"是否更新单价"_s)) {
            if (!takeLayerPrices)
                return plat::IdNo;
            static const QRegularExpression item(u"项次\\[(\\d+)\\]"_s);
            repriced.insert(item.match(t).captured(1).toInt());
            return plat::IdYes;
        }
        if (t.contains(u"入库数量大于等于采购数量"_s))
            return plat::IdNo;
        for (const char *yes : {"是否审核当前单据", "是否继续审核", "没有完成的盘点单据", "确定取消吗", "月结吗?", "继续吗?"})
            if (t.contains(QString::fromUtf8(yes)))
                return plat::IdYes;
        return plat::IdOk;
    }

    plat::ModalHandler m_previous;
    QStringList m_said;
    int m_told = 0;
};

class DocumentBooksTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        logOnStartedStockSystem();
        // Books of their own: no document, layer, journal row or closed month of the demo.
        QStringList sql;
        for (const char *t : {"StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck", "Purchase"})
            sql << QStringLiteral("delete from %1Dtl").arg(QLatin1String(t)) << QStringLiteral("delete from %1").arg(QLatin1String(t));
        sql << u"delete from GoodsStock"_s << u"delete from GoodsInout"_s << u"delete from StockAuditLog"_s
            << u"delete from MonthGoods"_s
            << QStringLiteral("update sysSetting set YearMth=null, StartDate='%1', ChkOutDay=0, PriceMode=0, pointlen=2")
                   .arg(kFirstDay.toString(Qt::ISODate))
            << u"delete from Depart where DepartId in ('T8','T9')"_s
            << u"insert into Depart(DepartId,CName,bStock,bSys) values('T9','测试仓',1,0)"_s
            << u"insert into Depart(DepartId,CName,bStock,bSys) values('T8','测试二仓',1,0)"_s
            << u"delete from Goods where Goodsid like 'TG%'"_s;
        const char *units[] = {"个", "条", "件"};
        for (int i = 0; i < 3; ++i)
            sql << QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,bUse,bPasuePur) "
                                  "values('TG0%1','001001','测试物品%1','CS%1','','%2',12.5,1,0)")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(units[i]));
        execAll(sql);
    }

    static void set(plat::ClientDataSet *ds, const QString &field, const plat::Variant &value)
    {
        if (ds->state() == plat::DataSetState::Browse)
            ds->edit();
        ds->fieldByName(field).setValue(value);
    }

    template <class T>
    T *window(const char *className)
    {
        const QString name = QString::fromLatin1(className);
        if (!m_windows.contains(name))
            m_windows.insert(name, open<T>(name));
        return qobject_cast<T *>(m_windows.value(name));
    }

    TFmStockBill *billWindow(Kind k)
    {
        switch (k) {
        case Kind::Receipt:
        case Kind::OrderReceipt: return window<TFmStockIn>("TFmStockIn");
        case Kind::Issue: return window<TFmStockOut>("TFmStockOut");
        case Kind::SupplierReturn: return window<TFmStockRtn>("TFmStockRtn");
        case Kind::DepartmentReturn: return window<TFmStockBack>("TFmStockBack");
        case Kind::Count: break;
        }
        return window<TFmStockCheck>("TFmStockCheck");
    }

    // A document the window did not store leaves it as it was.
    void dropTyped(TFmStockBill *w)
    {
        if (w->FBillState != EmBrowse)
            w->ActCancel->execute();
        flushEvents();
    }

    // ---- typing as a clerk does ---------------------------------------------------------------

    // The cell editor that holds the keys, when a cell of the lines was left open (refused).
    static QLineEdit *openCell(TFmStockBill *w)
    {
        auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return e && w->DbgDetail->isAncestorOf(e) ? e : nullptr;
    }

    // Types text into a cell of the current document's lines, key by key, and Enter. False when
    // the cell refused it: the clerk was told why (else a fault) and the keys stay in the cell.
    // A value the cell took must be the value typed.
    bool typeCell(TFmStockBill *w, int row, const QString &field, const QString &text)
    {
        const int column = w->DbgDetail->columnOfField(field);
        if (column < 0) {
            ADD_FAILURE() << w->metaObject()->className() << " has no column " << field.toStdString();
            return false;
        }
        const int told = m_clerk->told();
        enterCell(w->DbgDetail, row, column, text);
        if (openCell(w)) {
            if (m_clerk->told() == told)
                faults.add(u"格子拒绝了输入却没有提示"_s,
                           QStringLiteral("%1 第%2行 %3 输入“%4”被拒绝,没有提示").arg(w->windowTitle()).arg(row + 1).arg(field, text));
            return false;
        }
        const plat::Field &f = w->AdsDetail->fieldByName(field);
        bool number = false;
        const double typed = text.toDouble(&number);
        if (w->AdsDetail->currentRow() != row || (number ? !same(f.asFloat(), typed) : f.asString() != text))
            faults.add(u"按键输入的值没有进入格子"_s, QStringLiteral("%1 第%2行 %3 输入“%4”,格子里是“%5”")
                                                          .arg(w->windowTitle())
                                                          .arg(row + 1)
                                                          .arg(field, text, f.asString()));
        return true;
    }

    // Types again into the cell that refused what was typed; its text is selected, so the keys
    // replace it. Whether it took the new text.
    bool retypeRefusedCell(TFmStockBill *w, const QString &text)
    {
        QLineEdit *editor = openCell(w);
        if (!editor)
            return false;
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        flushEvents();
        return !openCell(w);
    }

    // A tool command by its Alt+letter, typed where the clerk is in the window: in a cell of
    // the lines, or on the lines when the keys are elsewhere (another window was in front).
    void command(TFmStockBill *w, Qt::Key key)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus || !w->isAncestorOf(focus)) {
            QApplication::setActiveWindow(w->window());
            w->DbgDetail->setFocus();
        }
        altKey(w, key);
        flushEvents();
    }

    // A new line by 增行 (Alt+I), its cells typed in the order a clerk fills them; the amount
    // last, over the one the window computed. False when a cell refused.
    bool typeLine(TFmStockBill *w, const LineSpec &l)
    {
        const int rows = w->AdsDetail->recordCount();
        command(w, Qt::Key_I);
        if (w->AdsDetail->recordCount() != rows + 1)
            return false;
        const int row = w->AdsDetail->currentRow();
        if (!typeCell(w, row, u"Goodsid"_s, l.goods) || !typeCell(w, row, u"Qty"_s, money(l.qty)))
            return false;
        if (l.price && !typeCell(w, row, u"Price"_s, money(*l.price)))
            return false;
        return !l.amount || typeCell(w, row, u"Amount"_s, money(*l.amount));
    }

    // The same line set field by field, each through the line's rules; false when one refused.
    bool setLine(TFmStockBill *w, const LineSpec &l)
    {
        return plat::guarded([&] {
            if (!w->ActInsertSub->execute())
                plat::abortSilently();
            set(w->AdsDetail, u"Goodsid"_s, l.goods);
            set(w->AdsDetail, u"Qty"_s, l.qty);
            if (l.price)
                set(w->AdsDetail, u"Price"_s, *l.price);
            if (l.amount)
                set(w->AdsDetail, u"Amount"_s, *l.amount);
            w->AdsDetail->post();
        });
    }

    // 保存: Alt+S typed, or the action run.
    void save(TFmStockBill *w, bool byKeys)
    {
        if (byKeys)
            command(w, Qt::Key_S);
        else
            w->ActSave->execute();
    }

    // A figure refused by the save is refused by its cell first, as the cell is left, so no
    // figure is painted from it (a negative amount, a count's loss at another price than the
    // book's). A save that leaves the keys in a cell of the lines refused what the clerk had
    // typed there and been let on with.
    void checkSaveTookTheCells(TFmStockBill *w, const DocumentSpec &d)
    {
        if (w->FBillState == EmBrowse || !openCell(w))
            return;
        const QModelIndex at = w->DbgDetail->currentIndex();
        const QString field =
            at.column() >= 0 && at.column() < w->DbgDetail->columnCount() ? w->DbgDetail->column(at.column()).fieldName : QString();
        faults.add(u"格子接受的输入被保存拒绝"_s,
                   QStringLiteral("%1 第%2行 %3 离开格子时接受,保存时拒绝: %4")
                       .arg(w->windowTitle())
                       .arg(at.row() + 1)
                       .arg(field, QString(m_clerk->lastSaid()).replace(QRegularExpression(u"[\r\n]+"_s), u" "_s)),
                   unsavedText(d));
    }

    // Types the lines and saves; false, with the typing dropped, when a line or the save was
    // refused (the clerk then gives the document up).
    bool typeLinesAndSave(TFmStockBill *w, const DocumentSpec &d)
    {
        for (const LineSpec &l : d.lines)
            if (!(d.byKeys ? typeLine(w, l) : setLine(w, l))) {
                dropTyped(w);
                return false;
            }
        save(w, d.byKeys);
        if (d.byKeys)
            checkSaveTookTheCells(w, d);
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return false;
        }
        return true;
    }

    // Types the document into its window and saves it; its number, or empty when the window
    // refused it.
    QString store(const DocumentSpec &d)
    {
        if (d.kind == Kind::OrderReceipt)
            return storeOrderReceipt(d);
        TFmStockBill *w = billWindow(d.kind);
        if (!w->ActNew->execute() || w->FBillState != EmInsert)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(w->AdsMaster, w->Kind.dateField, plat::Variant::fromDateTime(d.date));
        set(w->AdsMaster, w->Kind.warehouseField, d.warehouse);
        if (!typeLinesAndSave(w, d))
            return {};
        return billNo;
    }

    // What a window refuses may stand in the tables all the same: saved by a client before the
    // rule, or written by another road. The document is written as it was typed, with its
    // goods' unit, a price not typed as 0 and an amount not typed as quantity × price, and its
    // window reads its documents again; its number.
    QString storeByAnotherRoad(const DocumentSpec &d)
    {
        const Books b = booksOf(d.kind);
        const QString billNo = QStringLiteral("JL%1").arg(++m_byAnotherRoad, 5, 10, QLatin1Char('0'));
        QStringList sql;
        double qty = 0, amount = 0;
        int item = 0;
        for (const LineSpec &l : d.lines) {
            const double price = l.price.value_or(0);
            const double a = l.amount.value_or(keskar::roundEx(keskar::getMyVal(l.qty, 2) * price, 2));
            qty += l.qty;
            amount += a;
            sql << QStringLiteral("insert into %1(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) select %2,%3,Goodsid,Unit,%4,%5,%6 "
                                  "from Goods where Goodsid=%7")
                       .arg(QLatin1String(b.detail), QuotedStr(billNo))
                       .arg(++item)
                       .arg(money(l.qty), money(price), money(a), QuotedStr(l.goods));
        }
        sql.prepend(QStringLiteral("insert into %1(BillNo,FDate,Deptid,GoodsQty,GoodsAmt,bTrans) values(%2,%3,%4,%5,%6,0)")
                        .arg(QLatin1String(b.master), QuotedStr(billNo), QuotedStr(d.date.toString(u"yyyy-MM-dd hh:mm:ss"_s)),
                             QuotedStr(d.warehouse), money(qty), money(amount)));
        execAll(sql);
        billWindow(d.kind)->ActRefresh->execute();
        flushEvents();
        return billNo;
    }

    // A purchase order typed with its amounts, imported whole into a receipt. The order's
    // number is kept beside the receipt's.
    QString storeOrderReceipt(const DocumentSpec &d)
    {
        auto *po = window<TFmPurchase>("TFmPurchase");
        if (!po->ActNew->execute() || po->FBillState != EmInsert)
            return {};
        const QString orderNo = po->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(po->AdsMaster, u"Deptid"_s, d.warehouse);
        if (!typeLinesAndSave(po, d))
            return {};
        auto *w = window<TFmStockIn>("TFmStockIn");
        if (!w->ActNew->execute() || w->FBillState != EmInsert)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        set(w->AdsMaster, u"FDate"_s, plat::Variant::fromDateTime(d.date));
        plat::ClientDataSet lines;
        EXPECT_TRUE(calls->getData(ormalt::purchaseLinesSql(orderNo), lines));
        const bool imported = plat::guarded([&] {
            w->ImportPurchase(orderNo, d.warehouse, QString(), QString(), QString(), true, lines, {},
                              po->AdsMaster->fieldByName(u"GoodsQty"_s).asFloat());
        });
        if (imported)
            save(w, d.byKeys);
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return {};
        }
        m_orderOf.insert(billNo, orderNo);
        return billNo;
    }

    // A count of the document's warehouse made by the count window, each line counted as
    // `choose` says for it, saved. A loss typed at another price than the book's is mended as
    // the window asks: the clerk types the book price where the keys are (by keys), or puts it
    // on the loss lines (field by field), and saves again. What was counted goes into the
    // document's lines; the count's number, or empty.
    QString storeCount(DocumentSpec &d, const std::function<LineSpec(int line, const CountLine &)> &choose)
    {
        const bool byKeys = d.byKeys;
        QList<LineSpec> &typed = d.lines;
        auto *w = qobject_cast<TFmStockCheck *>(billWindow(Kind::Count));
        m_clerk->countWarehouse = d.warehouse;
        if (!w->ActNew->execute() || w->FBillState != EmBrowse)
            return {};
        const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
        if (billNo.isEmpty() || !w->ActEdit->execute() || w->FBillState != EmModify)
            return {};
        set(w->AdsMaster, u"FDate"_s, plat::Variant::fromDateTime(d.date));
        QList<CountLine> lines;
        for (w->AdsDetail->first(); !w->AdsDetail->eof(); w->AdsDetail->next())
            lines << CountLine{w->AdsDetail->fieldByName(u"Goodsid"_s).asString(), w->AdsDetail->fieldByName(u"AcQty"_s).asFloat(),
                               w->AdsDetail->fieldByName(u"AcPrice"_s).asFloat()};
        for (int row = 0; row < lines.size(); ++row) {
            const LineSpec c = choose(row, lines[row]);
            typed << c;
            if (byKeys) {
                typeCell(w, row, u"FactQty"_s, money(c.qty));
                if (c.price && !typeCell(w, row, u"FactPrice"_s, money(*c.price)))
                    retypeRefusedCell(w, money(lines[row].bookPrice));
                continue;
            }
            plat::guarded([&] {
                w->AdsDetail->setRecNo(row + 1);
                set(w->AdsDetail, u"FactQty"_s, c.qty);
                if (c.price)
                    set(w->AdsDetail, u"FactPrice"_s, *c.price);
                w->AdsDetail->post();
            });
        }
        save(w, byKeys);
        if (byKeys)
            checkSaveTookTheCells(w, d);
        for (int mended = 0; w->FBillState != EmBrowse && mended < lines.size(); ++mended) {
            if (byKeys) {
                const int row = w->DbgDetail->currentIndex().row();
                if (row < 0 || row >= lines.size() || !retypeRefusedCell(w, money(lines[row].bookPrice)))
                    break;
            } else {
                plat::guarded([&] {
                    for (w->AdsDetail->first(); !w->AdsDetail->eof(); w->AdsDetail->next())
                        if (w->AdsDetail->fieldByName(u"LoQty"_s).asFloat() < 0) {
                            set(w->AdsDetail, u"FactPrice"_s, w->AdsDetail->fieldByName(u"AcPrice"_s).value());
                            w->AdsDetail->post();
                        }
                });
            }
            save(w, byKeys);
        }
        if (w->FBillState != EmBrowse) {
            dropTyped(w);
            return {};
        }
        return billNo;
    }

    // Audits the document shown in its window through the window's 审核; whether it was booked.
    // The lines whose price the clerk let the issue's price question change are noted.
    bool audit(Kind k, const QString &billNo, bool takeLayerPrices)
    {
        TFmStockBill *w = billWindow(k);
        if (w->AdsMaster->fieldByName(u"BillNo"_s).asString() != billNo
            && !w->AdsMaster->locate(u"BillNo"_s, plat::Variant(billNo)))
            return false;
        m_clerk->takeLayerPrices = takeLayerPrices;
        m_clerk->repriced.clear();
        w->ActAudit->execute();
        return scalar(QStringLiteral("select bTrans from %1 where BillNo='%2'").arg(QLatin1String(booksOf(k).master), billNo))
               == u"True"_s;
    }

    // ---- reading the books ------------------------------------------------------------------

    struct LineRow
    {
        int item = 0;
        QString goods;
        double qty = 0, price = 0, amount = 0; // a count: the difference, the counted price, its amount
        double bookPrice = 0;                  // a count only
    };
    struct JournalRow
    {
        QString goods;
        int kind = 0;
        double qty = 0, amount = 0, cost = 0;
        QString date, warehouse;
    };
    struct Document
    {
        Kind kind = Kind::Receipt;
        QString billNo, name, typed;
        QString date, warehouse;
        double goodsAmt = 0;
        bool audited = false;
        QList<LineRow> lines;
        QList<JournalRow> journal;
        std::map<int, double> gained, lost; // per line: the value its layers gained and lost
        QStringList said;
    };

    QList<LineRow> readLines(const QString &detail, const QString &billNo)
    {
        QList<LineRow> out;
        const QString sql = detail == u"StockCheckDtl"_s
            ? QStringLiteral("select ItemNo,Goodsid,isnull(LoQty,0),isnull(FactPrice,0),isnull(loAmt,0),isnull(AcPrice,0) "
                             "from StockCheckDtl where BillNo='%1' order by ItemNo")
                  .arg(billNo)
            : QStringLiteral("select ItemNo,Goodsid,isnull(Qty,0),isnull(Price,0),isnull(Amount,0),0 from %2 where BillNo='%1' "
                             "order by ItemNo")
                  .arg(billNo, detail);
        for (const QString &r : rows(sql)) {
            const QStringList c = r.split(u'|');
            out << LineRow{c[0].toInt(), c[1], c[2].toDouble(), c[3].toDouble(), c[4].toDouble(), c[5].toDouble()};
        }
        return out;
    }

    Document read(Kind k, const QString &billNo)
    {
        const Books b = booksOf(k);
        Document d;
        d.kind = k;
        d.billNo = billNo;
        d.name = m_names.value(billNo);
        d.typed = m_typed.value(billNo);
        const bool count = k == Kind::Count;
        const QString master = QLatin1String(b.master), detail = QLatin1String(b.detail);
        for (const QString &r : rows(QStringLiteral("select %1, isnull(bTrans,0), FDate, Deptid from %2 where BillNo='%3'")
                                         .arg(count ? u"0"_s : u"isnull(GoodsAmt,0)"_s, master, billNo))) {
            const QStringList c = r.split(u'|');
            d.goodsAmt = c[0].toDouble();
            d.audited = c[1] == u"True"_s || c[1] == u"1"_s;
            d.date = c[2];
            d.warehouse = c[3];
        }
        d.lines = readLines(detail, billNo);
        QStringList kinds;
        for (int j : b.journalKinds)
            kinds << QString::number(j);
        for (const QString &r : rows(QStringLiteral("select Goodsid,InoutId,Qty,Amount,CostAmt,FDate,Deptid from GoodsInout "
                                                    "where pBillNo='%1' and InoutId in (%2) order by recno")
                                         .arg(billNo, kinds.join(u',')))) {
            const QStringList c = r.split(u'|');
            d.journal << JournalRow{c[0], c[1].toInt(), c[2].toDouble(), c[3].toDouble(), c[4].toDouble(), c[5], c[6]};
        }
        for (const QString &r : rows(QStringLiteral("select ItemNo,bCreated,sum(Amount) from StockAuditLog where BillKind='%1' "
                                                    "and BillNo='%2' group by ItemNo,bCreated")
                                         .arg(QLatin1String(b.auditLogKind), billNo))) {
            const QStringList c = r.split(u'|');
            const bool created = c[1] == u"1"_s || c[1] == u"True"_s;
            (created ? d.gained : d.lost)[c[0].toInt()] = c[2].toDouble();
        }
        return d;
    }

    static QString dump(const Document &d)
    {
        QString out = QStringLiteral("%1 %2 [%3] %4 仓库%5 金额合计 %6%7\n")
                          .arg(QString::fromUtf8(kindName(d.kind)), d.billNo, d.name, d.date, d.warehouse, money(d.goodsAmt),
                               d.audited ? u" 已审核"_s : u" 未审核"_s);
        out += d.typed;
        for (const LineRow &l : d.lines)
            out += QStringLiteral("  第%1项 %2 %3 %4 × %5 = %6%7  层增%8 层减%9\n")
                       .arg(l.item)
                       .arg(l.goods, d.kind == Kind::Count ? u"盈亏"_s : u"数量"_s, money(l.qty), money(l.price), money(l.amount),
                            d.kind == Kind::Count ? QStringLiteral(" (帐面单价%1)").arg(money(l.bookPrice)) : QString())
                       .arg(d.gained.count(l.item) ? money(d.gained.at(l.item)) : u"-"_s,
                            d.lost.count(l.item) ? money(d.lost.at(l.item)) : u"-"_s);
        for (const JournalRow &j : d.journal)
            out += QStringLiteral("  流水 %1 %2 仓库%3 类别%4 数量%5 Amount %6 CostAmt %7\n")
                       .arg(j.goods, j.date, j.warehouse)
                       .arg(j.kind)
                       .arg(money(j.qty), money(j.amount), money(j.cost));
        for (const QString &s : d.said)
            out += u"  提示: "_s + QString(s).replace(QRegularExpression(u"[\r\n]+"_s), u" "_s) + u'\n';
        return out;
    }

    // The journal's Amount with the sign the line shows it with: a count's loss (kind 21) is
    // journalled as a positive movement out of stock.
    static double signedAmount(const LineRow &l, const JournalRow &j) { return l.qty < 0 ? -j.amount : j.amount; }

    // The lines that book (a non-zero quantity or difference) paired with their journal rows,
    // in line order; empty and a fault when they do not pair.
    QList<std::pair<LineRow, JournalRow>> paired(const Document &d, Faults *faults)
    {
        QList<std::pair<LineRow, JournalRow>> out;
        int j = 0;
        for (const LineRow &l : d.lines) {
            if (same(l.qty, 0)) {
                if (!same(l.amount, 0) && faults)
                    faults->add(u"数量为零的行存了金额,流水中没有它"_s,
                                QStringLiteral("第%1项数量为零,金额%2,流水中没有").arg(l.item).arg(money(l.amount)), dump(d));
                continue;
            }
            if (j >= d.journal.size() || d.journal[j].goods != l.goods || !same(d.journal[j].qty, std::abs(l.qty))) {
                if (faults)
                    faults->add(u"单据行与流水对不上"_s, QStringLiteral("第%1项与流水对不上").arg(l.item), dump(d));
                return {};
            }
            out << std::pair{l, d.journal[j++]};
        }
        if (j != d.journal.size() && faults)
            faults->add(u"单据行与流水对不上"_s, u"流水行多于单据行"_s, dump(d));
        return out;
    }

    // What the clerk typed is what the saved document keeps: the lines typed, each typed
    // amount on its line; an order's typed amounts on the order and on the receipt imported
    // from it.
    void checkTypedKept(const DocumentSpec &spec, const Document &saved)
    {
        if (spec.kind == Kind::Count)
            return;
        // Its audit could book neither as shown: the cell and the save refuse them.
        for (const LineRow &l : saved.lines)
            if (l.qty < 0 || l.amount < 0)
                faults.add(u"保存了数量或金额为负的行"_s,
                           QStringLiteral("第%1项数量%2,金额%3").arg(l.item).arg(money(l.qty), money(l.amount)), dump(saved));
        const auto compare = [&](const QString &what, const QList<LineRow> &lines, const QString &shown) {
            if (lines.size() != spec.lines.size()) {
                faults.add(what + u"保存的行数不是输入的行数"_s,
                           QStringLiteral("输入%1行,保存了%2行").arg(spec.lines.size()).arg(lines.size()), shown);
                return;
            }
            for (int i = 0; i < lines.size(); ++i)
                if (spec.lines[i].amount && !same(*spec.lines[i].amount, lines[i].amount))
                    faults.add(what + u"输入的金额没有保存"_s,
                               QStringLiteral("%1第%2项输入金额%3,保存为%4")
                                   .arg(what)
                                   .arg(lines[i].item)
                                   .arg(money(*spec.lines[i].amount), money(lines[i].amount)),
                               shown);
        };
        if (spec.kind == Kind::OrderReceipt) {
            const QString orderNo = m_orderOf.value(saved.billNo);
            const QList<LineRow> order = readLines(u"PurchaseDtl"_s, orderNo);
            QString shown = dump(saved) + QStringLiteral("  采购单%1:").arg(orderNo);
            for (const LineRow &l : order)
                shown += QStringLiteral(" 第%1项 %2 %3 × %4 = %5;").arg(l.item).arg(l.goods, money(l.qty), money(l.price), money(l.amount));
            compare(u"采购单"_s, order, shown + u'\n');
        }
        compare(QString::fromUtf8(kindName(spec.kind)), saved.lines, dump(saved));
    }

    // The property for one audited document. `saved` is the document as the clerk saved it;
    // `repriced` the lines whose price the clerk let the issue's price question change.
    void checkBooked(const Document &d, const Document &saved, const QSet<int> &repriced)
    {
        const bool count = d.kind == Kind::Count;
        const bool costed = d.kind == Kind::Issue || d.kind == Kind::SupplierReturn;
        double cost = 0;
        for (const LineRow &l : d.lines) {
            const auto was = std::find_if(saved.lines.begin(), saved.lines.end(), [&](const LineRow &s) { return s.item == l.item; });
            if (!repriced.contains(l.item) && (was == saved.lines.end() || !same(was->amount, l.amount)))
                faults.add(repriced.isEmpty() ? u"记帐的金额不是保存的金额"_s : u"出库审核前改单价,没有改价的行金额也被改写"_s,
                           QStringLiteral("第%1项保存时金额%2,审核时%3")
                               .arg(l.item)
                               .arg(was == saved.lines.end() ? u"-"_s : money(was->amount), money(l.amount)),
                           dump(d));
        }
        for (const auto &[l, j] : paired(d, &faults)) {
            if (!same(l.amount, signedAmount(l, j)))
                faults.add(u"行金额不是流水的Amount(带符号)"_s,
                           QStringLiteral("第%1项金额%2,流水Amount %3").arg(l.item).arg(money(l.amount), money(signedAmount(l, j))),
                           dump(d));
            if (j.date != d.date || j.warehouse != d.warehouse)
                faults.add(u"流水的日期或仓库不是单据的"_s,
                           QStringLiteral("第%1项流水 %2 仓库%3,单据 %4 仓库%5").arg(l.item).arg(j.date, j.warehouse, d.date, d.warehouse),
                           dump(d));
            const bool into = booksOf(d.kind).inward && l.qty > 0;
            const double gained = d.gained.count(l.item) ? d.gained.at(l.item) : 0;
            const double lost = d.lost.count(l.item) ? d.lost.at(l.item) : 0;
            const double moved = into ? gained - lost : lost - gained;
            if (!same(moved, j.cost))
                faults.add(u"库存批次的变动不是流水的CostAmt"_s,
                           QStringLiteral("第%1项库存批次变动%2,流水CostAmt %3").arg(l.item).arg(money(moved), money(j.cost)), dump(d));
            if (into && !same(moved, l.amount))
                faults.add(QStringLiteral("%1记入库存的价值不是单据金额").arg(QString::fromUtf8(kindName(d.kind))),
                           QStringLiteral("第%1项单据金额%2,库存批次增加%3").arg(l.item).arg(money(l.amount), money(moved)), dump(d));
            // A loss leaves its layer: the line, the journal and the layers tell one figure.
            if (count && !into && !same(moved, -l.amount))
                faults.add(u"盘亏金额、流水与库存批次的减少不是同一个数"_s,
                           QStringLiteral("第%1项盘亏金额%2,流水Amount %3 CostAmt %4,库存批次减少%5")
                               .arg(l.item)
                               .arg(money(l.amount), money(j.amount), money(j.cost), money(moved)),
                           dump(d));
            cost += j.cost;
        }
        if (costed) {
            const bool differs = keskar::roundEx(cost, 2) != keskar::roundEx(d.goodsAmt, 2);
            const bool told = std::any_of(d.said.begin(), d.said.end(),
                                          [](const QString &s) { return s.contains(u"按库存批次计算的"_s); });
            if (differs != told)
                faults.add(u"出库成本与单据金额的差异没有如实提示"_s,
                           QStringLiteral("成本%1与单据金额%2%3")
                               .arg(money(cost), money(d.goodsAmt), differs ? u"不同却没有提示"_s : u"相同却提示不同"_s),
                           dump(d));
        }
    }

    // ---- the books as a whole -------------------------------------------------------------------------

    void checkLedger(const QString &when)
    {
        dravik::LedgerFilter f;
        f.from = kFirstDay;
        f.to = kFirstDay.addMonths(2).addDays(-1);
        struct Sums
        {
            double inQty = 0, inAmt = 0, outQty = 0, outAmt = 0;
        };
        std::map<QString, Sums> ledger, summary;
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(dravik::receiptsSql(f), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            Sums &s = ledger[ds.fieldByName(u"Goodsid"_s).asString()];
            s.inQty += ds.fieldByName(u"inQty"_s).asFloat();
            s.inAmt += ds.fieldByName(u"inAmt"_s).asFloat();
        }
        EXPECT_TRUE(calls->getData(dravik::issuesSql(f, false), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            Sums &s = ledger[ds.fieldByName(u"Goodsid"_s).asString()];
            s.outQty += ds.fieldByName(u"outQty"_s).asFloat();
            s.outAmt += ds.fieldByName(u"outCostAmt"_s).asFloat();
        }
        dravik::SummaryFilter sf;
        sf.from = f.from;
        sf.to = f.to;
        QString err;
        EXPECT_TRUE(calls->execMySQL(dravik::summaryProcSql(sf), err, true)) << err.toStdString();
        EXPECT_TRUE(calls->getData(dravik::summaryRowsSql(), ds));
        for (ds.first(); !ds.eof(); ds.next()) {
            Sums &s = summary[ds.fieldByName(u"Goodsid"_s).asString()];
            s.inQty += ds.fieldByName(u"InQty"_s).asFloat();
            s.inAmt += ds.fieldByName(u"InAmount"_s).asFloat();
            s.outQty += ds.fieldByName(u"OutQty"_s).asFloat();
            s.outAmt += ds.fieldByName(u"OutAmount"_s).asFloat();
        }
        for (auto &[goods, l] : ledger) {
            const Sums s = summary[goods];
            const auto near = [](double a, double b) { return std::abs(a - b) < 0.00005; };
            if (!near(l.inQty, s.inQty) || !near(l.inAmt, s.inAmt) || !near(l.outQty, s.outQty) || !near(l.outAmt, s.outAmt))
                faults.add(u"物品进销存帐(明细)与(汇总)不符"_s,
                           QStringLiteral("%1: 物品[%2] 物品进销存帐(明细) 入库%3/%4 出库%5/成本%6, 物品进销存帐(汇总) 入库%7/%8 出库%9/%10")
                              .arg(when, goods, money(l.inQty), money(l.inAmt), money(l.outQty), money(l.outAmt), money(s.inQty),
                                   money(s.inAmt), money(s.outQty))
                              .arg(money(s.outAmt)));
        }
    }

    // What the layers hold per warehouse and goods is what the journal has moved there, in
    // quantity and value, each movement in the direction its kind gives it.
    void checkLayers(const QString &when)
    {
        struct Held
        {
            double qty = 0, value = 0;
        };
        std::map<QString, std::pair<Held, Held>> held; // warehouse|goods -> layers, journal
        for (const QString &r : rows(u"select Deptid,Goodsid,sum(Qty),sum(Amount) from GoodsStock group by Deptid,Goodsid"_s)) {
            const QStringList c = r.split(u'|');
            held[c[0] + u'|' + c[1]].first = {c[2].toDouble(), c[3].toDouble()};
        }
        for (const QString &r : rows(u"select g.Deptid,g.Goodsid,sum(k.iDir*g.Qty),sum(k.iDir*g.CostAmt) from GoodsInout g "
                                     "join Inoutkinds k on k.Inoutid=g.InoutId group by g.Deptid,g.Goodsid"_s)) {
            const QStringList c = r.split(u'|');
            held[c[0] + u'|' + c[1]].second = {c[2].toDouble(), c[3].toDouble()};
        }
        for (const auto &[key, h] : held)
            if (std::abs(h.first.qty - h.second.qty) >= 0.000001 || std::abs(h.first.value - h.second.value) >= 0.000001)
                faults.add(u"库存批次不是流水的累计"_s,
                           QStringLiteral("%1: 仓库|物品 %2 库存批次 %3/%4, 流水累计 %5/%6")
                               .arg(when, key, money(h.first.qty), money(h.first.value), money(h.second.qty), money(h.second.value)));
    }

    // The kinds the property generates are the product's: every movement kind of the journal's
    // kinds table is booked by a generated document or listed above with why not, and every
    // document window of the stock module's menu is one the documents are typed into. A listed
    // kind that the product no longer has, or that a document booked after all, fails the list.
    void checkKindsFromProduct()
    {
        QMap<int, QString> kinds;
        for (const QString &r : rows(u"select Inoutid,Remark from Inoutkinds order by Inoutid"_s))
            kinds.insert(r.section(u'|', 0, 0).toInt(), r.section(u'|', 1));
        QMap<int, Kind> generated;
        for (Kind k : kKinds)
            for (int j : booksOf(k).journalKinds)
                generated.insert(j, k);
        const auto journalRows = [this](int kind, const char *where) {
            return scalar(QStringLiteral("select count(*) from GoodsInout where InoutId=%1%2").arg(kind).arg(QLatin1String(where))).toInt();
        };
        for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
            const bool listed = std::any_of(std::begin(kNotDocuments), std::end(kNotDocuments),
                                            [&](const NotADocument &n) { return n.kind == it.key(); });
            if (!generated.contains(it.key()) && !listed)
                faults.add(u"流水类别没有单据生成"_s,
                           QStringLiteral("流水类别[%1 %2]没有生成它的单据,也没有列出为什么").arg(it.key()).arg(it.value()));
        }
        for (auto it = generated.constBegin(); it != generated.constEnd(); ++it)
            if (!kinds.contains(it.key()) || journalRows(it.key(), "") == 0)
                faults.add(u"生成的流水类别不在帐中"_s, QStringLiteral("%1的流水类别[%2]%3")
                                                         .arg(QString::fromUtf8(kindName(it.value())))
                                                         .arg(it.key())
                                                         .arg(kinds.contains(it.key()) ? u"从未记帐"_s : u"不在Inoutkinds中"_s));
        for (const NotADocument &n : kNotDocuments) {
            QString stale;
            if (kinds.value(n.kind) != QString::fromUtf8(n.name))
                stale = QStringLiteral("Inoutkinds中是“%1”").arg(kinds.value(n.kind, u"(没有)"_s));
            else if (n.valueChange && journalRows(n.kind, " and Qty<>0") > 0)
                stale = u"却有带数量的流水"_s;
            else if (!n.valueChange && journalRows(n.kind, "") > 0)
                stale = u"却有流水"_s;
            if (!stale.isEmpty())
                faults.add(u"列出的非单据流水类别已过时"_s,
                           QStringLiteral("列为%1的流水类别[%2 %3]%4")
                               .arg(n.valueChange ? u"库存金额调整"_s : u"没有单据"_s)
                               .arg(n.kind)
                               .arg(QString::fromUtf8(n.name), stale));
        }
        QMap<QString, QString> typedInto; // by lower-case class name, as the menu may spell it
        for (Kind k : kKinds)
            for (const QString &w : windowsOf(k))
                typedInto.insert(w.toLower(), w);
        QSet<QString> documents;
        for (const QString &r : rows(u"select ModuleName,MenuCName from ModuleList where ModuleBpl="
                                     "(select ModuleBpl from ModuleList where ModuleName='TFmStockIn')"_s)) {
            const QString cls = r.section(u'|', 0, 0), caption = r.section(u'|', 1);
            const TComponentClass c = ClassRegistry::Find(cls);
            const std::unique_ptr<QWidget> w(c ? c->createInstance(nullptr) : nullptr);
            if (!qobject_cast<TFmStockBill *>(w.get()))
                continue;
            documents.insert(cls.toLower());
            if (!typedInto.contains(cls.toLower()))
                faults.add(u"单据窗口没有单据生成"_s, QStringLiteral("库存模块的单据窗口[%1 %2]没有生成它的单据").arg(caption, cls));
        }
        for (auto it = typedInto.constBegin(); it != typedInto.constEnd(); ++it)
            if (!documents.contains(it.key()))
                faults.add(u"生成单据的窗口不在库存模块的菜单中"_s, QStringLiteral("窗口[%1]不是菜单中库存模块的单据窗口").arg(it.value()));
    }

    // ---- what a month-end or a repair may do to the documents ----------------------------------------

    struct Booked
    {
        Document doc;
        double sumOfLines = 0;
    };

    std::map<QString, Booked> snapshot(const QList<std::pair<Kind, QString>> &documents)
    {
        std::map<QString, Booked> out;
        for (const auto &[k, no] : documents) {
            Booked b{read(k, no), 0};
            for (const LineRow &l : b.doc.lines)
                b.sumOfLines += l.amount;
            out[no] = b;
        }
        return out;
    }

    // An audited document and its journal rows as they were, or changed both alike; its
    // header the sum of its lines.
    void checkKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after)
    {
        for (const auto &[no, b] : before) {
            const Booked &a = after.at(no);
            const auto was = paired(b.doc, nullptr);
            const auto now = paired(a.doc, nullptr);
            bool apart = was.size() != now.size() || a.doc.lines.size() != b.doc.lines.size();
            for (int i = 0; !apart && i < now.size(); ++i) {
                const bool lineMoved = !same(was[i].first.amount, now[i].first.amount);
                const bool journalMoved = !same(was[i].second.amount, now[i].second.amount);
                // A line booked apart from its journal row is the audit's fault, said once.
                apart = lineMoved != journalMoved || (lineMoved && !same(now[i].first.amount, signedAmount(now[i].first, now[i].second)));
            }
            const bool totalsApart = b.doc.kind != Kind::Count && !same(a.doc.goodsAmt, a.sumOfLines);
            if (apart || totalsApart)
                faults.add(step + u"后已审核单据与流水不符"_s, step + u"之前:\n"_s + dump(b.doc) + u"之后:"_s, dump(a.doc));
        }
    }

    // An unaudited document keeps the lines the clerk left; only its header follows them.
    void checkOpenKept(const QString &step, const std::map<QString, Booked> &before, const std::map<QString, Booked> &after)
    {
        for (const auto &[no, b] : before) {
            const Booked &a = after.at(no);
            QStringList moved;
            if (a.doc.lines.size() != b.doc.lines.size())
                moved << QStringLiteral("行数%1变为%2").arg(b.doc.lines.size()).arg(a.doc.lines.size());
            for (int i = 0; moved.isEmpty() && i < a.doc.lines.size(); ++i)
                if (!same(b.doc.lines[i].amount, a.doc.lines[i].amount))
                    moved << QStringLiteral("第%1项金额%2变为%3")
                                 .arg(a.doc.lines[i].item)
                                 .arg(money(b.doc.lines[i].amount), money(a.doc.lines[i].amount));
            if (a.doc.kind != Kind::Count && !same(a.doc.goodsAmt, a.sumOfLines))
                moved << QStringLiteral("金额合计%1不是各行之和%2").arg(money(a.doc.goodsAmt), money(a.sumOfLines));
            if (!moved.isEmpty())
                faults.add(step + u"后未审核单据的金额被改写"_s, step + u": "_s + moved.join(u"; "_s), dump(a.doc));
        }
    }

    QHash<QString, QPointer<plat::Form>> m_windows;
    QHash<QString, QString> m_names;   // bill number -> the shape it stands for
    QHash<QString, QString> m_typed;   // bill number -> the lines typed, as a fault shows them
    QHash<QString, QString> m_orderOf; // receipt number -> the order it was imported from
    int m_byAnotherRoad = 0;           // documents written as a window refused them
    std::unique_ptr<Clerk> m_clerk;
    Faults faults;
};

// ---- the documents -------------------------------------------------------------------------------------

class Generator
{
public:
    explicit Generator(unsigned seed) : rng(seed) {}

    int pick(int n) { return int(rng() % unsigned(n)); }
    QString goods() { return QStringLiteral("TG0%1").arg(1 + pick(3)); }
    QString warehouse() { return pick(4) == 0 ? u"T8"_s : u"T9"_s; }
    double quantity()
    {
        // Now and then three decimals typed: the window takes two for the amount.
        if (pick(12) == 0)
            return double(1 + pick(20000)) / 1000.0;
        return double(1 + pick(5000)) / 100.0;
    }
    double price()
    {
        switch (pick(8)) {
        case 0: return double(pick(3000000)) / 100000.0;   // 5 decimals
        case 1: return double(pick(30000000)) / 1000000.0; // 6 decimals
        case 2: return double(1 + pick(3000)) / 100.0;
        default: return double(1 + pick(300000)) / 10000.0;
        }
    }
    // An amount typed apart from quantity × price: the supplier's figure.
    std::optional<double> amountApart(double qty, double price)
    {
        if (pick(4) != 0)
            return std::nullopt;
        const double product = keskar::roundEx(keskar::getMyVal(qty, 2) * price, 2);
        switch (pick(3)) {
        case 0: return std::round(product);
        case 1: return keskar::roundEx(product + double(pick(7) - 3) / 100.0, 2);
        default: return keskar::roundEx(product * (0.9 + double(pick(20)) / 100.0), 2);
        }
    }
    QDateTime date()
    {
        // Forward in time: two months of work, a few documents a day.
        m_minutes += 60 + pick(420);
        return QDateTime(kFirstDay, QTime(8, 0)).addSecs(qint64(m_minutes) * 60);
    }

    std::mt19937 rng;

private:
    int m_minutes = 0;
};

TEST_F(DocumentBooksTest, EveryDocumentEqualsItsBooks)
{
    QElapsedTimer clock;
    clock.start();
    m_clerk = std::make_unique<Clerk>();
    Generator gen(20301);
    QList<std::pair<Kind, QString>> audited, notBooked;
    struct Deferred
    {
        Kind kind;
        QString billNo;
        bool takeLayerPrices;
    };
    QList<Deferred> deferred;
    QHash<QString, Document> saved; // bill number -> the document as the clerk saved it
    QHash<QString, QDate> dateOf;
    QMap<Kind, int> stored, booked, refused;

    // Audits a stored document and checks it against what was saved.
    const auto auditAndCheck = [&](Kind k, const QString &billNo, bool takeLayerPrices) {
        const int told = m_clerk->told();
        const bool ok = audit(k, billNo, takeLayerPrices);
        Document d = read(k, billNo);
        d.said = saved[billNo].said + m_clerk->take();
        if (!ok) {
            notBooked << std::pair{k, billNo};
            if (m_clerk->told() == told)
                faults.add(u"审核没有记帐却没有提示"_s, u"审核没有记帐,也没有说为什么"_s, dump(d));
            return;
        }
        ++booked[k];
        audited << std::pair{k, billNo};
        checkBooked(d, saved[billNo], m_clerk->repriced);
    };
    // A stored document as the books test keeps it, with what was said on the way.
    const auto keep = [&](const DocumentSpec &spec, const QString &billNo) -> Document & {
        m_names.insert(billNo, spec.name);
        m_typed.insert(billNo, typedText(spec));
        dateOf.insert(billNo, spec.date.date());
        Document s = read(spec.kind, billNo);
        s.said = m_clerk->take();
        return saved.insert(billNo, s).value();
    };
    // A document typed and saved (or refused with a word), then audited now or after the
    // month-end. One the window refused is written by another road as it was typed and
    // audited now: the audit refuses it with a word too, or books it as shown.
    const auto afterStore = [&](const DocumentSpec &spec, const QString &billNo, int told) {
        if (billNo.isEmpty()) {
            ++refused[spec.kind];
            m_clerk->take();
            if (m_clerk->told() == told)
                faults.add(u"单据被拒绝却没有提示"_s, u"没有保存,也没有说为什么"_s, unsavedText(spec));
            if (spec.kind == Kind::Count || spec.kind == Kind::OrderReceipt)
                return;
            DocumentSpec older = spec;
            older.name += u" (窗口拒绝,由别的途径写入)"_s;
            const QString no = storeByAnotherRoad(older);
            keep(older, no);
            auditAndCheck(older.kind, no, false);
            return;
        }
        ++stored[spec.kind];
        checkTypedKept(spec, keep(spec, billNo));
        if (spec.deferred)
            deferred << Deferred{spec.kind, billNo, spec.takeLayerPrices};
        else
            auditAndCheck(spec.kind, billNo, spec.takeLayerPrices);
    };
    const auto document = [&](DocumentSpec spec) {
        if (!spec.date.isValid())
            spec.date = gen.date();
        if (spec.warehouse.isEmpty())
            spec.warehouse = u"T9"_s;
        m_clerk->take();
        const int told = m_clerk->told();
        afterStore(spec, store(spec), told);
    };
    const auto byKeys = [&](DocumentSpec spec) {
        spec.byKeys = true;
        document(spec);
    };
    const auto count = [&](const QString &name, const QString &warehouse, bool keys,
                           const std::function<LineSpec(int, const CountLine &)> &choose) {
        DocumentSpec spec{Kind::Count, name, warehouse, gen.date(), {}, false, keys, false};
        m_clerk->take();
        const int told = m_clerk->told();
        const QString billNo = storeCount(spec, choose);
        afterStore(spec, billNo, told);
    };
    // A counted quantity for a line: the same, a gain or a loss; the price typed for it.
    enum Diff { Same, Gain, Loss };
    enum Price { Book, Zero, Other };
    const auto counted = [&](const CountLine &l, Diff diff, Price price) {
        LineSpec c{l.goods, l.book, {}, {}};
        if (diff == Gain)
            c.qty = l.book + double(1 + gen.pick(500)) / 100.0;
        else if (diff == Loss && l.book > 0)
            c.qty = keskar::roundEx(l.book * double(gen.pick(100)) / 100.0, 2);
        if (price == Zero)
            c.price = 0.0;
        else if (price == Other)
            c.price = keskar::roundEx(l.bookPrice * 0.8 + 0.37, 4);
        return c;
    };

    // The named shapes, typed by keys.
    byKeys({Kind::Receipt, u"金额另输: 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
    byKeys({Kind::OrderReceipt, u"采购单导入: 3件 金额10.00 (增行), 7件 金额8.64 (保存), 单价由金额得出"_s, {}, {},
            {{u"TG01"_s, 3, {}, 10.0}, {u"TG02"_s, 7, {}, 8.64}}});
    byKeys({Kind::Receipt, u"5位与6位小数的单价"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}, {u"TG02"_s, 2.5, 0.123456, {}}}});
    byKeys({Kind::Receipt, u"数量为零,金额另输"_s, {}, {}, {{u"TG01"_s, 0, 2, 10.0}}});
    byKeys({Kind::DepartmentReturn, u"领用退回: 3 × 3.3333, 5位小数单价"_s, {}, {}, {{u"TG01"_s, 3, 3.3333, {}}, {u"TG02"_s, 1000, 1.23456, {}}}});
    byKeys({Kind::Issue, u"出库 1000 × 1.23456 = 1,234.56"_s, {}, {}, {{u"TG01"_s, 1000, 1.23456, {}}}});
    byKeys({Kind::Issue, u"出库金额另输"_s, {}, {}, {{u"TG02"_s, 2, {}, 7.77}}});
    byKeys({Kind::SupplierReturn, u"退货 6位小数单价"_s, {}, {}, {{u"TG02"_s, 3, 0.123456, {}}}});
    byKeys({Kind::SupplierReturn, u"退货金额为负: 1件 金额-860.00"_s, {}, {}, {{u"TG01"_s, 1, {}, -860.0}}});
    byKeys({Kind::Issue, u"出库金额为负: 1件 金额-5.00"_s, {}, {}, {{u"TG02"_s, 1, {}, -5.0}}});
    byKeys({Kind::Receipt, u"入库数量为负"_s, {}, {}, {{u"TG01"_s, -2, 3, {}}}});
    {
        // At least five layers in T9, then one line of each count shape.
        const std::pair<Diff, Price> shapes[] = {{Gain, Zero}, {Gain, Book}, {Loss, Book}, {Loss, Other}, {Loss, Zero}, {Gain, Other}};
        byKeys({Kind::Receipt, u"盘点前入库"_s, {}, {}, {{u"TG03"_s, 10, 15, {}}, {u"TG03"_s, 8, 12.5, {}}, {u"TG03"_s, 4, 2.25, {}}}});
        count(u"盘点: 盘盈按0,按帐面单价,按他价;盘亏按帐面单价,按他价,按0"_s, u"T9"_s, true,
              [&](int line, const CountLine &l) { return counted(l, shapes[line % 6].first, shapes[line % 6].second); });
        // A receipt whose amount splits its quantity into two layers, each counted one short.
        byKeys({Kind::Receipt, u"拆成两个批次的入库: 3 × 3.33 金额10.00"_s, u"T8"_s, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
        count(u"盘亏在拆分的批次上: 2 @ 3.3333 与 1 @ 3.3334 各亏1"_s, u"T8"_s, true,
              [](int, const CountLine &l) { return LineSpec{l.goods, l.book - 1, {}, {}}; });
    }
    {
        // Left unaudited through the month-end and the repairs (dated in the month after the
        // one closed), audited afterwards: the amounts typed are the amounts booked.
        QDateTime april(kFirstDay.addMonths(1).addDays(1), QTime(9, 0));
        const auto later = [&](DocumentSpec spec) {
            spec.date = april = april.addSecs(600);
            spec.deferred = true;
            byKeys(spec);
        };
        later({Kind::Receipt, u"月结后审核: 2 × 880 金额1,750.00"_s, {}, {}, {{u"TG02"_s, 2, 880, 1750.0}}});
        later({Kind::Receipt, u"月结后审核: 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, 3.33, 10.0}}});
        later({Kind::Receipt, u"月结后审核: 7 × 1.2345 金额8.64"_s, {}, {}, {{u"TG03"_s, 7, 1.2345, 8.64}}});
        later({Kind::OrderReceipt, u"月结后审核: 采购单导入 3件 金额10.00"_s, {}, {}, {{u"TG01"_s, 3, {}, 10.0}}});
        later({Kind::DepartmentReturn, u"月结后审核: 领用退回 3 × 3.33 金额10.00"_s, {}, {}, {{u"TG03"_s, 3, 3.33, 10.0}}});
        later({Kind::Issue, u"月结后审核: 出库金额另输7.77"_s, {}, {}, {{u"TG01"_s, 2, {}, 7.77}}});
        later({Kind::SupplierReturn, u"月结后审核: 退货 7 × 1.2345"_s, {}, {}, {{u"TG02"_s, 7, 1.2345, {}}}});
    }

    // The seeded mix.
    for (int n = 0; n < 280; ++n) {
        const int roll = gen.pick(100);
        const QString name = QStringLiteral("随机第%1张").arg(n + 1);
        const QString warehouse = gen.warehouse();
        if (roll < 5) {
            count(name, warehouse, false, [&](int, const CountLine &l) {
                const int d = gen.pick(10);
                Diff diff = d < 5 ? Same : d < 7 ? Gain : Loss;
                if (l.book <= 0 && diff == Loss)
                    diff = Same;
                const int p = gen.pick(10);
                LineSpec c = counted(l, diff, p < 6 ? Book : p < 8 ? Zero : Other);
                if (gen.pick(60) == 0)
                    c.qty = -1; // refused by the audit
                return c;
            });
            continue;
        }
        DocumentSpec spec;
        spec.name = name;
        spec.warehouse = warehouse;
        spec.date = gen.date();
        spec.kind = roll < 35   ? Kind::Receipt
                    : roll < 43 ? Kind::OrderReceipt
                    : roll < 55 ? Kind::DepartmentReturn
                    : roll < 88 ? Kind::Issue
                                : Kind::SupplierReturn;
        const bool outward = spec.kind == Kind::Issue || spec.kind == Kind::SupplierReturn;
        for (int i = 1 + gen.pick(3); i > 0; --i) {
            LineSpec l;
            l.goods = gen.goods();
            l.qty = gen.quantity();
            if (outward) {
                // Mostly what the warehouse holds; the window proposes the price.
                const double held = scalar(QStringLiteral("select isnull(sum(Qty),0) from GoodsStock where Deptid='%1' and Goodsid='%2'")
                                               .arg(warehouse, l.goods))
                                        .toDouble();
                l.qty = keskar::roundEx(std::max(0.01, held * double(5 + gen.pick(40)) / 100.0), 2);
                if (gen.pick(4) == 0)
                    l.price = gen.price();
            } else if (spec.kind != Kind::OrderReceipt || gen.pick(2)) {
                l.price = gen.price();
            }
            l.amount = spec.kind == Kind::OrderReceipt ? std::optional<double>(keskar::roundEx(l.qty * gen.price(), 2))
                                                       : gen.amountApart(l.qty, l.price.value_or(1));
            // Now and then a negative figure: refused with a word, or booked as shown.
            if (spec.kind != Kind::OrderReceipt && gen.pick(30) == 0)
                l.qty = -l.qty;
            if (spec.kind != Kind::OrderReceipt && gen.pick(20) == 0)
                l.amount = -std::abs(l.amount.value_or(keskar::roundEx(l.qty * l.price.value_or(1), 2)));
            spec.lines << l;
        }
        spec.takeLayerPrices = gen.pick(2) == 0;
        spec.byKeys = gen.pick(4) == 0;
        spec.deferred = spec.date.date().month() != kFirstDay.month() && gen.pick(5) == 0;
        document(spec);
    }
    const qint64 documentsTook = clock.elapsed();

    // The period's ledger and summary, the layers; then the month-end and the repairs, as run
    // from their windows, keep what the audited documents booked and what the clerk left on
    // the unaudited ones. Documents the audit refused in the month to be closed are given up
    // first (a real closing refuses to run over them); those of the month after stay.
    checkLedger(u"审核后"_s);
    checkLayers(u"审核后"_s);
    QList<std::pair<Kind, QString>> unaudited;
    for (const auto &[k, no] : notBooked)
        if (dateOf.value(no).month() == kFirstDay.month())
            exec(QStringLiteral("delete from %1 where BillNo='%3' delete from %2 where BillNo='%3'")
                     .arg(QLatin1String(booksOf(k).detail), QLatin1String(booksOf(k).master), no));
        else
            unaudited << std::pair{k, no};
    for (const Deferred &d : deferred)
        unaudited << std::pair{d.kind, d.billNo};
    std::map<QString, Booked> before = snapshot(audited), openBefore = snapshot(unaudited);
    auto *monthEnd = window<TFmMonthFoot>("TFmMonthFoot");
    const struct
    {
        QString name;
        std::function<void()> run;
    } steps[] = {
        {u"月结预算"_s, [&] { monthEnd->runClosing(false); }},
        {u"月结"_s, [&] { monthEnd->runClosing(true); }},
        {u"&C 修复进出库单据"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repairDocuments(); }},
        {u"&B 修复库存金额"_s, [&] { window<TFmRepairDb>("TFmRepairDb")->repair(0); }},
        {u"&F/&H 修复数量为零的数据"_s, [&] {
             window<TFmRepairDb>("TFmRepairDb")->repair(1);
             window<TFmRepairDb>("TFmRepairDb")->repair(2);
         }},
    };
    for (const auto &step : steps) {
        step.run();
        const QStringList said = m_clerk->take();
        const std::map<QString, Booked> after = snapshot(audited), openAfter = snapshot(unaudited);
        checkKept(step.name, before, after);
        checkOpenKept(step.name, openBefore, openAfter);
        before = after;
        openBefore = openAfter;
        // The questions and the words of success; anything else is a step that went wrong.
        const auto failed = [](const QString &s) {
            for (const char *fine : {"月结吗?", "月结成功!", "校验数据完成.", "继续吗?", "修复完毕"})
                if (s.contains(QString::fromUtf8(fine)))
                    return false;
            return true;
        };
        if (std::any_of(said.begin(), said.end(), failed))
            faults.add(step.name + u"报错"_s, step.name + u": "_s + said.join(u" / "_s));
    }
    EXPECT_EQ(scalar(u"select YearMth from sysSetting"_s), kFirstDay.toString(u"yyyyMM"_s));

    // The documents left for after the month-end are audited now: they book what was typed.
    for (const Deferred &d : deferred)
        auditAndCheck(d.kind, d.billNo, d.takeLayerPrices);
    checkLedger(u"月结与修复后"_s);
    checkLayers(u"月结与修复后"_s);
    checkKindsFromProduct();
    for (const QString &u : m_clerk->unexpected)
        faults.add(u"意外的对话框"_s, u);

    QStringList tally;
    for (Kind k : kKinds)
        tally << QStringLiteral("%1 %2/%3/%4")
                     .arg(QString::fromUtf8(kindName(k)))
                     .arg(booked.value(k))
                     .arg(stored.value(k))
                     .arg(stored.value(k) + refused.value(k));
    std::cout << "documents audited/stored/typed: " << tally.join(u", "_s).toStdString() << "; " << deferred.size()
              << " audited after the month-end; " << m_byAnotherRoad << " refused by their window, written by another road; "
              << documentsTook << " ms for the documents, " << clock.elapsed() << " ms in all\n";
    for (Kind k : kKinds)
        EXPECT_GT(booked.value(k), 0) << kindName(k) << " never booked";
    EXPECT_GT(audited.size(), 200);
    if (!faults.isEmpty())
        std::cout << "faults by rule:\n" << faults.tally().toStdString() << "\n";
    EXPECT_TRUE(faults.isEmpty()) << faults.report(8).toStdString();
}

} // namespace
