// The wage items the item and bank tests start from, whatever other tests of the program
// left behind: the demo company's five items of account set 0 (A01..A05) and three of set
// 1 (B01..B03), their columns and captions, and nothing else.
#pragma once

#include <QString>
#include <QStringList>

namespace demoitems {

inline QStringList itemColumns()
{
    return {QStringLiteral("A01"), QStringLiteral("A02"), QStringLiteral("A03"), QStringLiteral("A04"),
            QStringLiteral("A05"), QStringLiteral("B01"), QStringLiteral("B02"), QStringLiteral("B03")};
}

// Statements that put the items back (run after the columns exist).
inline QStringList resetStatements()
{
    struct Item
    {
        const char *col, *name;
        int disp, calc, input, accid;
        const char *express;
    };
    const Item items[] = {
        {"A01", "基本工资", 1, 0, 0, 0, ""},
        {"A02", "奖金", 2, 0, 0, 0, ""},
        {"A03", "应发工资", 3, 1, 1, 0, "工资.基本工资+工资.奖金"},
        {"A04", "个人所得税", 4, 2, 1, 0, "duty(工资.应发工资,5000)"},
        {"A05", "实发工资", 5, 3, 1, 0, "工资.应发工资-工资.个人所得税"},
        {"B01", "出车补贴", 1, 0, 0, 1, ""},
        {"B02", "计件工资", 2, 0, 0, 1, ""},
        {"B03", "司机实发", 3, 1, 1, 1, "工资.出车补贴+工资.计件工资"},
    };
    QStringList out{QStringLiteral("delete from sysFields where TableEName='Wage'"),
                    QStringLiteral("delete from TablesProperty where tableName='Wage' and FieldName like '___' and "
                                   "substring(FieldName,2,1) between '0' and '9'")};
    for (const Item &i : items) {
        out << QStringLiteral("insert into sysFields(TableEName,TableCName,ColumnEName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,"
                              "DispEQNo,CalcEqNo,Formats,InputType,ItemType,Express,gzAccid) values "
                              "('Wage','工资','%1','%2','N',10,2,%3,%4,'###,###,###,###.00','%5','G','%6',%7)")
                   .arg(QLatin1String(i.col), QString::fromUtf8(i.name), QString::number(i.disp), QString::number(i.calc),
                        QString::number(i.input), QString::fromUtf8(i.express), QString::number(i.accid));
        out << QStringLiteral("insert into TablesProperty(tableName,FieldName,cName,sFormat,bNull) values ('Wage','%1','%2','###,###,###,###.00',0)")
                   .arg(QLatin1String(i.col), QString::fromUtf8(i.name));
    }
    return out;
}

} // namespace demoitems
