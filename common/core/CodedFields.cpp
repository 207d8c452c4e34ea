/*
 * Answers three kinds of question about a table and field name pair, always ignoring letter case,
 * from fixed tables in this file. Is the field coded, and with which code-word pairs? Does it hold
 * a person? Does it hold a reading? Each lookup scans its table from the start and returns at the
 * first match. Only codedFieldWords builds a value: it passes the matched pairs to
 * plat::codeWordsFormat. The other two return only true or false. Nothing is shared between calls
 * except these constant tables.
 */
#include "CodedFields.h"

#include "CodeWords.h"

namespace {

struct CodedField
{
    const char* table;
    const char* field;
    QList<QPair<QString, QString>> words;
};

// One list serves both abill.cType and customer.cType, so the two columns always format the same
// way.
const QList<QPair<QString, QString>> kCustomerKinds{{QStringLiteral("0"), QStringLiteral("合同客户")},
                                                    {QStringLiteral("1"), QStringLiteral("临时客户")}};

const CodedField kCodedFields[] = {
    {"abill", "istat",
     {{QStringLiteral("0"), QStringLiteral("预约")}, {QStringLiteral("1"), QStringLiteral("已确认")},
      {QStringLiteral("2"), QStringLiteral("未确认")}}},
    {"abill", "cType", kCustomerKinds},
    {"customer", "cType", kCustomerKinds},
    {"customer", "payway", {{QStringLiteral("0"), QStringLiteral("现金")}, {QStringLiteral("1"), QStringLiteral("月结")}}},
    {"CarAnalyse", "iFlag", {{QStringLiteral("1"), QStringLiteral("收入")}, {QStringLiteral("-1"), QStringLiteral("支出")}}},
};

const char* const kOperators[] = {"op1", "op2", "op3", "op4", "op5"};

struct PersonTable
{
    const char* table;
    // This count takes the first N names of kOperators, so it must stay within that array's five
    // entries. For example, carmt with 1 matches op1 but not op2.
    int operators; // op1 .. opN
    const char* other; // one more person field, or none
};

const PersonTable kPersonTables[] = {
    {"abill", 5, "Empid"}, {"car", 5, nullptr}, {"carpec", 5, nullptr}, {"carcheck", 5, nullptr}, {"carmt", 1, nullptr},
};

struct TableField
{
    const char* table;
    const char* field;
};

const TableField kReadings[] = {{"StockOut", "milimeter"}, {"tbPjaz", "milimeter"}, {"car", "BSGL"}};

} // namespace

bool isReadingField(const QString& table, const QString& field)
{
    for (const TableField& r : kReadings)
        if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(r.field), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isPersonField(const QString& table, const QString& field)
{
    // A row whose table differs is skipped. A row whose table matches but whose fields do not also
    // lets the loop go on, so a table listed twice is checked in every row.
    for (const PersonTable& t : kPersonTables) {
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) != 0)
            continue;
        if (t.other && field.compare(QLatin1String(t.other), Qt::CaseInsensitive) == 0)
            return true;
        for (int i = 0; i < t.operators; ++i)
            if (field.compare(QLatin1String(kOperators[i]), Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

QString codedFieldWords(const QString& table, const QString& field)
{
    // A table and field pair listed twice yields the words of the first row.
    for (const CodedField& c : kCodedFields)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return plat::codeWordsFormat(c.words);
    return QString();
}
