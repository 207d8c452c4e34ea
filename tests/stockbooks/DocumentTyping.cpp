// Typing the documents as a clerk does: into the cells key by key or field by field, in an
// order the line's spec gives, saved by Alt+S or the action; an order imported into receipts,
// part by part; a count counted line by line; and what a window refused, written by the wire.
#include "DocumentBooksFixture.h"

#include "bills/Purchase.h"
#include "bills/StockCheck.h"
#include "bills/StockIn.h"
#include "bills/StockOut.h"
#include "bills/StockReturns.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "PickerSql.h"

#include <QLineEdit>
#include <QScopeGuard>

namespace stockbooks {

void DocumentBooksTest::SetUp()
{
    ModuleWindowTest::SetUp();
    logOnStartedStockSystem();
    // Books of their own: no document, layer, journal row or closed month of the demo.
    QStringList sql;
    for (const char *t : {"StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck", "Purchase"})
        sql << QStringLiteral("delete from %1Dtl").arg(QLatin1String(t)) << QStringLiteral("delete from %1").arg(QLatin1String(t));
    sql << u"delete from GoodsStock"_s << u"delete from GoodsInout"_s << u"delete from StockAuditLog"_s << u"delete from MonthGoods"_s
        << QStringLiteral("update sysSetting set YearMth=null, StartDate='%1', ChkOutDay=0, PriceMode=0, pointlen=2")
               .arg(kFirstDay.toString(Qt::ISODate))
        << u"delete from Depart where DepartId in ('T7','T8','T9')"_s
        << u"insert into Depart(DepartId,CName,bStock,bSys) values('T9','测试仓',1,0)"_s
        << u"insert into Depart(DepartId,CName,bStock,bSys) values('T8','测试二仓',1,0)"_s
        << u"insert into Depart(DepartId,CName,bStock,bSys) values('T7','测试三仓',1,0)"_s << u"delete from Goods where Goodsid like 'TG%'"_s;
    const char *units[] = {"个", "条", "件"};
    for (int i = 0; i < 3; ++i)
        sql << QStringLiteral("insert into Goods(Goodsid,GoodsKind,CName,Pym,Specs,Unit,MaxPchPrice,bUse,bPasuePur) "
                              "values('TG0%1','001001','测试物品%1','CS%1','','%2',12.5,1,0)")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(units[i]));
    execAll(sql);
}

void DocumentBooksTest::set(plat::ClientDataSet *ds, const QString &field, const plat::Variant &value)
{
    if (ds->state() == plat::DataSetState::Browse)
        ds->edit();
    ds->fieldByName(field).setValue(value);
}

TFmStockBill *DocumentBooksTest::billWindow(Kind k)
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

bool DocumentBooksTest::show(TFmStockBill *w, const QString &billNo)
{
    if (w->AdsMaster->fieldByName(u"BillNo"_s).asString() == billNo || w->AdsMaster->locate(u"BillNo"_s, plat::Variant(billNo)))
        return true;
    w->ActRefresh->execute();
    flushEvents();
    if (w->AdsMaster->locate(u"BillNo"_s, plat::Variant(billNo)))
        return true;
    faults.add(u"窗口里找不到单据"_s, QStringLiteral("%1 不在窗口[%2]里").arg(billNo, w->windowTitle()));
    return false;
}

// A document the window did not store leaves it as it was.
void DocumentBooksTest::dropTyped(TFmStockBill *w)
{
    if (w->FBillState != EmBrowse)
        w->ActCancel->execute();
    flushEvents();
}

// The cell editor that holds the keys, when a cell of the lines was left open (refused).
QLineEdit *DocumentBooksTest::openCell(TFmStockBill *w)
{
    auto *e = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return e && w->DbgDetail->isAncestorOf(e) ? e : nullptr;
}

// Types text into a cell of the current document's lines, key by key, and Enter. False when
// the cell refused it: the clerk was told why (else a fault), the keys stay in the cell, and
// the refusal is the one the typing was expected to meet (else a fault). A value the cell took
// must be the value typed.
bool DocumentBooksTest::typeCell(TFmStockBill *w, int row, const QString &field, const QString &text)
{
    const int column = w->DbgDetail->columnOfField(field);
    if (column < 0) {
        ADD_FAILURE() << w->metaObject()->className() << " has no column " << field.toStdString();
        return false;
    }
    const int told = m_clerk->told();
    enterCell(w->DbgDetail, row, column, text);
    const QString where = QStringLiteral("%1 第%2行 %3 输入“%4”").arg(w->windowTitle()).arg(row + 1).arg(field, text);
    const QString document = m_typing ? unsavedText(*m_typing) : QString();
    if (openCell(w)) {
        if (m_clerk->told() == told) {
            faults.add(u"格子拒绝了输入却没有提示"_s, where + u"被拒绝,没有提示"_s, document);
        } else {
            DocumentSpec expected;
            expected.breaks = m_expecting;
            const QString said = QString(m_clerk->lastSaid()).replace(QRegularExpression(u"[\r\n]+"_s), u" "_s);
            if (!refusalExpected(expected, said))
                faults.add(u"格子拒绝了没有违反规则的输入"_s,
                           where + QStringLiteral("被拒绝: %1%2").arg(said, m_expecting.isEmpty() ? QString() : u" (预期的拒绝: "_s + m_expecting + u")"_s),
                           document);
        }
        return false;
    }
    const plat::Field &f = w->AdsDetail->fieldByName(field);
    bool number = false;
    const double typed = text.toDouble(&number);
    if (w->AdsDetail->currentRow() != row || (number ? !same(f.asFloat(), typed) : f.asString() != text))
        faults.add(u"按键输入的值没有进入格子"_s, where + QStringLiteral(",格子里是“%1”").arg(f.asString()), document);
    return true;
}

// Types again into the cell that refused what was typed; its text is selected, so the keys
// replace it. Whether it took the new text.
bool DocumentBooksTest::retypeRefusedCell(TFmStockBill *w, const QString &text)
{
    QLineEdit *editor = openCell(w);
    if (!editor)
        return false;
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    flushEvents();
    return !openCell(w);
}

// A tool command by its Alt+letter, typed where the clerk is in the window: in a cell of the
// lines, or on the lines when the keys are elsewhere (another window was in front).
void DocumentBooksTest::command(TFmStockBill *w, Qt::Key key)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !w->isAncestorOf(focus)) {
        QApplication::setActiveWindow(w->window());
        w->DbgDetail->setFocus();
    }
    altKey(w, key);
    flushEvents();
}

// A new line by 增行 (Alt+I), its goods first, then its quantity and price in the order the
// line gives, its amount last, over the one the window computed. False when a cell refused.
bool DocumentBooksTest::typeLine(TFmStockBill *w, const LineSpec &l)
{
    const int rows = w->AdsDetail->recordCount();
    command(w, Qt::Key_I);
    if (w->AdsDetail->recordCount() != rows + 1)
        return false;
    const int row = w->AdsDetail->currentRow();
    if (!typeCell(w, row, u"Goodsid"_s, l.goods))
        return false;
    const auto price = [&] { return !l.price || typeCell(w, row, u"Price"_s, money(*l.price)); };
    const auto qty = [&] { return typeCell(w, row, u"Qty"_s, money(l.qty)); };
    if (!(l.priceFirst ? price() && qty() : qty() && price()))
        return false;
    return !l.amount || typeCell(w, row, u"Amount"_s, money(*l.amount));
}

// The same line set field by field, each through the line's rules; false when one refused.
bool DocumentBooksTest::setLine(TFmStockBill *w, const LineSpec &l)
{
    return plat::guarded([&] {
        if (!w->ActInsertSub->execute())
            plat::abortSilently();
        set(w->AdsDetail, u"Goodsid"_s, l.goods);
        if (l.priceFirst && l.price)
            set(w->AdsDetail, u"Price"_s, *l.price);
        set(w->AdsDetail, u"Qty"_s, l.qty);
        if (!l.priceFirst && l.price)
            set(w->AdsDetail, u"Price"_s, *l.price);
        if (l.amount)
            set(w->AdsDetail, u"Amount"_s, *l.amount);
        w->AdsDetail->post();
    });
}

// 保存: Alt+S typed, or the action run.
void DocumentBooksTest::save(TFmStockBill *w, bool byKeys)
{
    if (byKeys)
        command(w, Qt::Key_S);
    else
        w->ActSave->execute();
}

// A figure refused by the save is refused by its cell first, as the cell is left, so no figure
// is painted from it (a negative amount, a count's loss at another price than the book's). A
// save that leaves the keys in a cell of the lines refused what the clerk had typed there and
// been let on with.
void DocumentBooksTest::checkSaveTookTheCells(TFmStockBill *w, const DocumentSpec &d)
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
bool DocumentBooksTest::typeLinesAndSave(TFmStockBill *w, const DocumentSpec &d)
{
    m_typing = &d;
    m_expecting = d.breaks;
    const auto done = qScopeGuard([this] {
        m_typing = nullptr;
        m_expecting.clear();
    });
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

QString DocumentBooksTest::store(const DocumentSpec &d)
{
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

bool DocumentBooksTest::sendByWire(const QStringList &statements, const QString &what)
{
    for (const QString &sql : statements) {
        QString err;
        if (!calls->execMySQL(sql, err, true)) {
            faults.add(u"由网络写入单据被拒绝"_s, QStringLiteral("%1: %2\n  %3").arg(what, err, sql));
            return false;
        }
    }
    return true;
}

// The document is written as it was typed, with its goods' unit, a price not typed as 0 and an
// amount not typed as quantity × price (or none, where the line says so), and its window reads
// its documents again.
QString DocumentBooksTest::storeByAnotherRoad(const DocumentSpec &d)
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
                   .arg(money(l.qty), money(price), l.noAmount ? u"null"_s : money(a), QuotedStr(l.goods));
    }
    sql.prepend(QStringLiteral("insert into %1(BillNo,FDate,Deptid,GoodsQty,GoodsAmt,bTrans) values(%2,%3,%4,%5,%6,0)")
                    .arg(QLatin1String(b.master), QuotedStr(billNo), QuotedStr(d.date.toString(u"yyyy-MM-dd hh:mm:ss"_s)),
                         QuotedStr(d.warehouse), money(qty), money(amount)));
    sendByWire(sql, unsavedText(d));
    billWindow(d.kind)->ActRefresh->execute();
    flushEvents();
    return billNo;
}

QString DocumentBooksTest::storeCountByWire(DocumentSpec &d, bool loss, int sign)
{
    const QStringList layer = rows(QStringLiteral("select stkno,Goodsid,isnull(Unit,''),Qty,Price from GoodsStock where Deptid=%1 "
                                                  "and Qty>=1 order by stkno")
                                       .arg(QuotedStr(d.warehouse)));
    if (layer.isEmpty()) {
        ADD_FAILURE() << "no layer of at least 1 in " << d.warehouse.toStdString();
        return {};
    }
    const QStringList c = layer.first().split(u'|');
    const double book = c[3].toDouble(), price = c[4].toDouble();
    const double counted = book + (loss ? -1 : 1);
    d.lines = {LineSpec{c[1], counted, price, sign * price}};
    const QString billNo = QStringLiteral("JL%1").arg(++m_byAnotherRoad, 5, 10, QLatin1Char('0'));
    sendByWire({QStringLiteral("insert into StockCheck(BillNo,FDate,DeptId,bTrans) values(%1,%2,%3,0)")
                    .arg(QuotedStr(billNo), QuotedStr(d.date.toString(u"yyyy-MM-dd hh:mm:ss"_s)), QuotedStr(d.warehouse)),
                QStringLiteral("insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,AcPrice,AcAmt,FactQty,FactPrice,LoQty,"
                               "loAmt,stkno) values(%1,1,%2,%3,%4,%5,%6,%7,%5,%8,%9,%10)")
                    .arg(QuotedStr(billNo), QuotedStr(c[1]), QuotedStr(c[2]), money(book), money(price), money(book * price),
                         money(counted), money(loss ? -1 : 1), money(sign * price))
                    .arg(c[0])},
               unsavedText(d));
    billWindow(Kind::Count)->ActRefresh->execute();
    flushEvents();
    return billNo;
}

QString DocumentBooksTest::storeOrder(const DocumentSpec &d)
{
    auto *po = window<TFmPurchase>("TFmPurchase");
    if (!po->ActNew->execute() || po->FBillState != EmInsert)
        return {};
    const QString orderNo = po->AdsMaster->fieldByName(u"BillNo"_s).asString();
    set(po->AdsMaster, u"Deptid"_s, d.warehouse);
    if (!typeLinesAndSave(po, d))
        return {};
    return orderNo;
}

QString DocumentBooksTest::receiveOrder(const DocumentSpec &d, const QList<std::optional<double>> *part)
{
    auto *w = window<TFmStockIn>("TFmStockIn");
    if (!w->ActNew->execute() || w->FBillState != EmInsert)
        return {};
    const QString billNo = w->AdsMaster->fieldByName(u"BillNo"_s).asString();
    set(w->AdsMaster, u"FDate"_s, plat::Variant::fromDateTime(d.date));
    plat::ClientDataSet lines;
    EXPECT_TRUE(calls->getData(ormalt::purchaseLinesSql(d.orderNo), lines));
    const double ordered = scalar(QStringLiteral("select GoodsQty from Purchase where BillNo=%1").arg(QuotedStr(d.orderNo))).toDouble();
    m_typing = &d;
    const auto done = qScopeGuard([this] { m_typing = nullptr; });
    const bool imported = plat::guarded([&] {
        w->ImportPurchase(d.orderNo, d.warehouse, QString(), QString(), QString(), true, lines, {}, ordered);
    });
    // The part: on each order line the clerk types the quantity that came, on the receipt's
    // line of its goods (the import proposes only what is still missing).
    QSet<int> used;
    for (int i = 0; imported && part && i < part->size() && i < d.lines.size(); ++i) {
        if (!part->at(i))
            continue;
        int row = -1;
        for (int r = 0; r < w->AdsDetail->recordCount() && row < 0; ++r) {
            w->AdsDetail->setRecNo(r + 1);
            if (!used.contains(r) && w->AdsDetail->fieldByName(u"Goodsid"_s).asString() == d.lines[i].goods)
                row = r;
        }
        if (row < 0)
            continue;
        used.insert(row);
        w->AdsDetail->setRecNo(row + 1);
        if (*part->at(i) >= w->AdsDetail->fieldByName(u"Qty"_s).asFloat())
            continue;
        if (d.byKeys) {
            typeCell(w, row, u"Qty"_s, money(*part->at(i)));
        } else {
            plat::guarded([&] {
                set(w->AdsDetail, u"Qty"_s, *part->at(i));
                w->AdsDetail->post();
            });
        }
    }
    if (imported)
        save(w, d.byKeys);
    if (w->FBillState != EmBrowse) {
        dropTyped(w);
        return {};
    }
    m_orderOf.insert(billNo, d.orderNo);
    return billNo;
}

// A count of the document's warehouse made by the count window, each line counted as `choose`
// says for it, saved; what was counted goes into the document's lines. By keys, the cells are
// typed in the order the line gives; a cell that refuses what the line breaks is mended as the
// clerk would (the book price for a loss, the book quantity for a negative count), and what
// a cell let through is the document's breach. Field by field, a loss typed at another price
// than the book's is mended as the save asks. The count's number, or empty.
QString DocumentBooksTest::storeCount(DocumentSpec &d, const std::function<LineSpec(int line, const CountLine &)> &choose)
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
    m_typing = &d;
    const auto done = qScopeGuard([this] {
        m_typing = nullptr;
        m_expecting.clear();
    });
    // What the line holds once typed is what was counted; a negative count a cell let through
    // is the document's breach, for the save or the audit to refuse.
    const auto readBack = [&](int row) {
        if (w->AdsDetail->currentRow() != row)
            return;
        LineSpec &t = typed.last();
        t.qty = w->AdsDetail->fieldByName(u"FactQty"_s).asFloat();
        if (!w->AdsDetail->fieldByName(u"FactPrice"_s).isNull())
            t.price = w->AdsDetail->fieldByName(u"FactPrice"_s).asFloat();
        if (t.qty < 0 && d.breaks.isEmpty()) {
            d.breaks = u"盘点数量小于零"_s;
            d.brokenItem = row + 1;
        }
    };
    for (int row = 0; row < lines.size(); ++row) {
        LineSpec c = choose(row, lines[row]);
        const QString book = money(lines[row].book), bookPrice = money(lines[row].bookPrice);
        const bool negative = c.qty < 0;
        const bool lossElsewhere = c.qty < lines[row].book && c.price && !same(*c.price, lines[row].bookPrice);
        QStringList rules;
        if (negative)
            rules << u"盘点数量小于零"_s;
        if (lossElsewhere || (negative && c.price && !same(*c.price, lines[row].bookPrice)))
            rules << u"盘亏单价不是帐面单价"_s;
        m_expecting = rules.join(u'|');
        typed << c;
        if (byKeys) {
            const auto qty = [&] { return typeCell(w, row, u"FactQty"_s, money(c.qty)); };
            const auto price = [&] { return !c.price || typeCell(w, row, u"FactPrice"_s, money(*c.price)); };
            if (c.priceFirst && c.price) {
                if (!price()) {
                    retypeRefusedCell(w, bookPrice);
                } else if (!qty()) {
                    // The counted quantity makes a loss at the price typed: counted as the book
                    // first, the book price put in, then the quantity again.
                    retypeRefusedCell(w, book);
                    if (!negative && typeCell(w, row, u"FactPrice"_s, bookPrice))
                        typeCell(w, row, u"FactQty"_s, money(c.qty));
                }
            } else if (!qty()) {
                retypeRefusedCell(w, book);
            } else if (!price()) {
                retypeRefusedCell(w, bookPrice);
            }
            readBack(row);
            continue;
        }
        const bool took = plat::guarded([&] {
            w->AdsDetail->setRecNo(row + 1);
            if (c.priceFirst && c.price)
                set(w->AdsDetail, u"FactPrice"_s, *c.price);
            set(w->AdsDetail, u"FactQty"_s, c.qty);
            if (!c.priceFirst && c.price)
                set(w->AdsDetail, u"FactPrice"_s, *c.price);
            w->AdsDetail->post();
        });
        if (!took) {
            // Refused as it was set: counted at the book price, a negative count as the book.
            plat::guarded([&] {
                w->AdsDetail->setRecNo(row + 1);
                set(w->AdsDetail, u"FactPrice"_s, lines[row].bookPrice);
                set(w->AdsDetail, u"FactQty"_s, negative ? lines[row].book : c.qty);
                w->AdsDetail->post();
            });
        }
        readBack(row);
    }
    m_expecting.clear();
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

} // namespace stockbooks
