// The statements of the statistics over audited stock documents: supplier deliveries
// less returns, department draws less returns, stock-in and stock-out grouped, and the
// supply amounts per supplier or warehouse. Returns always count negative.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace dravik {

struct DocumentFilter
{
    bool usePeriod = false;
    QDate from, to;
    QString supplier;
    QString dept;              // warehouse or department
    bool includeBelow = false; // "包含"
    QString category;          // begins the goods' category code
    QString person;
    QString kind;              // kind number
    QStringList goods;
};

// Supplier supply statistics.
QString supplierSummarySql(const DocumentFilter &f);
QString supplierDetailSql(const DocumentFilter &f);
QString supplierCategorySql(const DocumentFilter &f, int level);

// Department draw report (the department is always compared whole).
QString drawDetailSql(const DocumentFilter &f);
QString drawSummarySql(const DocumentFilter &f);
QString drawCategorySql(const DocumentFilter &f, int level);

// Grouped stock-in and stock-out; atCost: the cost the issue took from the layers.
QString stockinGroupsSql(const DocumentFilter &f);
QString stockinCategorySql(const DocumentFilter &f, int level);
QString stockoutGroupsSql(const DocumentFilter &f, bool atCost);
QString stockoutCategorySql(const DocumentFilter &f, int level, bool atCost);

// Supply amounts per supplier (byWarehouse false) or per warehouse.
QString supplyAmountsSql(const DocumentFilter &f, bool byWarehouse);

} // namespace dravik
