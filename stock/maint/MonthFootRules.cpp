/*
 * Decides which month closes next, and the date window and refusals for a closing. It builds the
 * month-end statements as text: the unaudited-document check, the month view, the closing
 * procedure call and the document totals fix-up. The functions hold no state and touch no window;
 * TFmMonthFoot calls them and shows their results.
 */
#include "MonthFootRules.h"

#include "DocumentTotals.h"
#include "SqlQuote.h"

namespace pellure {

QString monthToClose(const QDate &startDate, const QString &closedMonth)
{
    const QString closed = closedMonth.trimmed();
    // With nothing closed, the start date's month is the first to close; an invalid start date
    // yields an empty month.
    if (closed.isEmpty())
        return startDate.isValid() ? startDate.toString(QStringLiteral("yyyyMM")) : QString();
    const int year = closed.left(4).toInt();
    const int month = closed.mid(4, 2).toInt();
    // A closed month ending 12 rolls to month 01 of the next year; 05 becomes 06 in the same year.
    if (month >= 12)
        return QStringLiteral("%1").arg(year + 1, 4, 10, QLatin1Char('0')) + QStringLiteral("01");
    // Year and month are zero-padded to four and two digits to keep the "YYYYMM" shape.
    return QStringLiteral("%1%2").arg(year, 4, 10, QLatin1Char('0')).arg(month + 1, 2, 10, QLatin1Char('0'));
}

ClosingWindow closingWindow(const QString &month, int closingDay)
{
    ClosingWindow w;
    if (month.trimmed().isEmpty()) {
        w.refusal = QStringLiteral("结帐年月不能为空.");
        return w;
    }
    if (closingDay < 0) {
        w.refusal = QStringLiteral("系统设置的每月结帐日期没有设置，请设好再作月结...");
        return w;
    }
    const int year = month.left(4).toInt();
    const int mon = month.mid(4, 2).toInt();
    // Day 0 becomes 1, so the window ends at the next month's first day and covers the calendar
    // month.
    const int day = closingDay == 0 ? 1 : closingDay;
    // From the month's first day whatever the closing day: a document of the month left
    // unaudited before the closing day could never be audited once the month is closed.
    w.from = QDate(year, mon, 1);
    // The end is exclusive: with closing day 5, the window runs from the 1st of the month up to,
    // but not including, the 5th of the next month.
    w.to = mon >= 12 ? QDate(year + 1, 1, day) : QDate(year, mon + 1, day);
    // The day must exist both in the month itself and in the next one; a day of 31 is refused when
    // either month has only 30 days. The dates stay filled even when refused.
    if (!QDate(year, mon, day).isValid() || !w.to.isValid())
        w.refusal = QStringLiteral("结帐日期%1日在%2中不存在,请检查系统设置的每月结帐日期.").arg(day).arg(month);
    return w;
}

QString unauditedDocumentsSql(const ClosingWindow &w)
{
    const QString from = plat::sqlQuoted(w.from.toString(QStringLiteral("yyyy-MM-dd")));
    const QString to = plat::sqlQuoted(w.to.toString(QStringLiteral("yyyy-MM-dd")));
    QStringList parts;
    const struct
    {
        const char *table, *label;
    } documents[] = {{"StockIn", "入库单号: ["},
                     {"StockOut", "出库单号: ["},
                     {"StockCheck", "盘点单号: ["},
                     {"StockReturn", "退货单号: ["},
                     {"StockBack", "领用退回单号: ["}};
    // A document with bTrans null or 0 counts as unaudited. The five tables share one query shape
    // and only the label and table change.
    for (const auto &d : documents)
        parts << QStringLiteral("select Fdate,'%1'+BillNo+']没有审核...' Descs from %2 where isnull(bTrans,0)=0 "
                                "and Fdate>=%3 and Fdate<%4")
                     .arg(QString::fromUtf8(d.label), QString::fromLatin1(d.table), from, to);
    // The ten earliest documents of the window are returned, oldest first.
    return QStringLiteral("select top 10 Fdate,Descs from (%1) x order by Fdate").arg(parts.join(QStringLiteral(" union all ")));
}

QString unauditedMessage(const QStringList &rows)
{
    QString list;
    for (const QString &row : rows)
        list = row + QLatin1Char('\r') + list;
    return QStringLiteral("注   意 :\r有以下单据没有审核或过帐,请处理后再做月结,系统只列出前十条数据,您可以按CTRL+C \r"
                          "把当前信息拷贝下来 :\r\r========================================================\r")
           + list + QStringLiteral("\r========================================================");
}

QString monthViewSql(const QString &month, const QString &deptId, MonthRows rows)
{
    QString where = QStringLiteral("m.YearMth=") + plat::sqlQuoted(month);
    // The warehouse is trimmed and applied only when given.
    if (!deptId.trimmed().isEmpty())
        where += QStringLiteral(" and m.Deptid=") + plat::sqlQuoted(deptId.trimmed());
    // NotEmpty keeps a row when any of its eight quantities or amounts is nonzero; WithBalance
    // looks only at the closing quantity and amount.
    if (rows == MonthRows::NotEmpty)
        where += QStringLiteral(" and (m.QcQty<>0 or m.QcAmount<>0 or m.InQty<>0 or m.InAmount<>0 or m.OutQty<>0"
                                " or m.OutAmount<>0 or m.QmQty<>0 or m.QmAmount<>0)");
    else if (rows == MonthRows::WithBalance)
        where += QStringLiteral(" and (m.QmQty<>0 or m.QmAmount<>0)");
    return QStringLiteral("select m.MthNo,m.YearMth,m.Deptid,d.CName DeptName,m.Goodsid,g.CName GoodsName,g.Pdcaddr,"
                          "g.Specs,m.Unit,m.QcQty,m.QcAmount,m.InQty,m.InAmount,m.OutQty,m.OutAmount,m.QmQty,"
                          "m.QmAmount,m.Price from MonthGoods m left join Goods g on g.Goodsid=m.Goodsid"
                          " left join Depart d on d.DepartId=m.Deptid where %1 order by m.Deptid,m.Goodsid")
        .arg(where);
}

QString monthFootSql(const QString &month, bool real)
{
    // The second argument is 1 for a real closing and 0 for a trial.
    return QStringLiteral(" Exec Proc_MonthFoot %1,%2").arg(plat::sqlQuoted(month)).arg(real ? 1 : 0);
}

QString documentTotalsFixSql()
{
    // The document tables are named here and the SQL text is built by keskar::documentTotalsSql.
    return keskar::documentTotalsSql({QStringLiteral("StockOut"), QStringLiteral("StockIn"), QStringLiteral("StockReturn")});
}

} // namespace pellure
