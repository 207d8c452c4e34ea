// The stock layers as the books test sees them: every layer by its number, what one step
// changed (the layers it made, took from, gave back to or removed), and the layers as a set of
// figures apart from their numbers, so that books booked again can be set beside the books
// booked once.
#pragma once

#include "BooksShapes.h"

#include <algorithm>
#include <map>
#include <optional>

namespace stockbooks {

struct Layer
{
    QString warehouse, goods, unit, date;
    double qty = 0, price = 0, amount = 0;

    bool operator==(const Layer &o) const
    {
        return warehouse.compare(o.warehouse, Qt::CaseInsensitive) == 0 && goods.compare(o.goods, Qt::CaseInsensitive) == 0
               && unit == o.unit && date == o.date && same(qty, o.qty) && same(price, o.price) && same(amount, o.amount);
    }
    QString text() const
    {
        return QStringLiteral("仓库%1 %2 %3 %4%5 @ %6 = %7")
            .arg(warehouse, goods, date.left(16), money(qty), unit, money(price), money(amount));
    }
};
using Layers = std::map<qint64, Layer>;

inline QString layersSql()
{
    return u"select stkno,Deptid,Goodsid,isnull(Unit,''),FDate,isnull(Qty,0),isnull(Price,0),isnull(Amount,0) from GoodsStock"_s;
}

// The rows of layersSql(), as the fixture reads them ("|" between the columns).
inline Layers layersFrom(const QStringList &rows)
{
    Layers out;
    for (const QString &r : rows) {
        const QStringList c = r.split(u'|');
        out[c[0].toLongLong()] = Layer{c[1], c[2], c[3], c[4], c[5].toDouble(), c[6].toDouble(), c[7].toDouble()};
    }
    return out;
}

struct LayerChange
{
    std::optional<Layer> was, now;
    double qtyMoved() const { return (now ? now->qty : 0) - (was ? was->qty : 0); }
    double valueMoved() const { return (now ? now->amount : 0) - (was ? was->amount : 0); }
    const Layer &any() const { return now ? *now : *was; }
    QString text(qint64 stkno) const
    {
        if (!was)
            return QStringLiteral("批次%1 新增 %2").arg(stkno).arg(now->text());
        if (!now)
            return QStringLiteral("批次%1 取完 %2").arg(stkno).arg(was->text());
        return QStringLiteral("批次%1 %2 → %3%4 = %5").arg(stkno).arg(was->text(), money(now->qty), now->unit, money(now->amount));
    }
};
using LayerDiff = std::map<qint64, LayerChange>;

inline LayerDiff diffOf(const Layers &before, const Layers &after)
{
    LayerDiff out;
    for (const auto &[no, l] : before) {
        const auto it = after.find(no);
        if (it == after.end())
            out[no] = {l, std::nullopt};
        else if (!(it->second == l))
            out[no] = {l, it->second};
    }
    for (const auto &[no, l] : after)
        if (!before.count(no))
            out[no] = {std::nullopt, l};
    return out;
}

inline QString diffText(const LayerDiff &d)
{
    QStringList out;
    for (const auto &[no, c] : d)
        out << u"    "_s + c.text(no);
    return out.isEmpty() ? u"    (库存批次没有变动)"_s : out.join(u'\n');
}

// The layers' figures without their numbers, sorted: a layer booked again gets a new number.
inline QStringList layerFigures(const Layers &layers)
{
    QStringList out;
    for (const auto &[no, l] : layers)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(l.warehouse.toUpper(), l.goods.toUpper(), l.unit, l.date, QString::number(l.qty, 'f', 2),
                        QString::number(l.price, 'f', 4), QString::number(l.amount, 'f', 6));
    std::sort(out.begin(), out.end());
    return out;
}

// What one sorted list holds and the other does not, a few of each, for a fault's text.
inline QString setApart(const QStringList &once, const QStringList &again, const QString &onceName, const QString &againName)
{
    QStringList onlyOnce, onlyAgain;
    std::set_difference(once.begin(), once.end(), again.begin(), again.end(), std::back_inserter(onlyOnce));
    std::set_difference(again.begin(), again.end(), once.begin(), once.end(), std::back_inserter(onlyAgain));
    QString out;
    for (const QString &s : onlyOnce.mid(0, 4))
        out += QStringLiteral("    只在%1: %2\n").arg(onceName, s);
    for (const QString &s : onlyAgain.mid(0, 4))
        out += QStringLiteral("    只在%1: %2\n").arg(againName, s);
    return out;
}

} // namespace stockbooks
