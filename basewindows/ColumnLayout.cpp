// "BillPrinter.ini" column layout keys.
#include "ColumnLayout.h"

#include <algorithm>

namespace keskar {

// Builds a key like "Price.Width" from the field name and the setting.
static QString key(const QString &field, const char *what)
{
    return field + QLatin1Char('.') + QLatin1String(what);
}

QList<QPair<QString, QString>> columnLayoutEntries(const QList<GridColumnState> &columns)
{
    QList<QPair<QString, QString>> out;
    // Four entries per column. Index is the column's position in the list, so columns [A, B] give
    // A.Index=0 and B.Index=1. Visible is stored as "1" or "0".
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const GridColumnState &c = columns.at(i);
        out << qMakePair(key(c.field, "Index"), QString::number(i))
            << qMakePair(key(c.field, "Width"), QString::number(c.width))
            << qMakePair(key(c.field, "Visible"), c.visible ? QStringLiteral("1") : QStringLiteral("0"))
            << qMakePair(key(c.field, "SortMarker"), QString::number(c.sortMarker));
    }
    return out;
}

QList<GridColumnState> applyColumnLayout(const QList<GridColumnState> &columns,
                                         const std::function<QString(const QString &)> &read)
{
    struct Item
    {
        GridColumnState c;
        double order;
    };
    QList<Item> items;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        GridColumnState c = columns.at(i);
        bool ok = false;
        const int idx = read(key(c.field, "Index")).toInt(&ok);
        // Unsaved columns sort just after the saved column that precedes them.
        double order = ok ? double(idx) : double(i) + 0.5;
        bool okW = false;
        const int w = read(key(c.field, "Width")).toInt(&okW);
        // A width is taken only when it reads as a positive integer; otherwise the column keeps
        // its own.
        if (okW && w > 0)
            c.width = w;
        const QString vis = read(key(c.field, "Visible"));
        // A missing key leaves visibility as it was; any text other than "0" shows the column.
        if (!vis.isEmpty())
            c.visible = vis != QLatin1String("0");
        bool okS = false;
        const int s = read(key(c.field, "SortMarker")).toInt(&okS);
        if (okS)
            c.sortMarker = s;
        items << Item{c, order};
    }
    // The stable sort keeps columns with equal orders in their input order.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.order < b.order; });
    QList<GridColumnState> out;
    for (const Item &it : items)
        out << it.c;
    return out;
}

} // namespace keskar
