#include "CodedFields.h"

#include "CodeWords.h"

namespace {

struct CodedField
{
    const char* table;
    const char* field;
    QList<QPair<QString, QString>> words;
};

const QList<QPair<QString, QString>> kCustomerKinds{{QStringLiteral("0"), QStringLiteral("合同客户")},
                                                    {QStringLiteral("1"), QStringLiteral("临时客户")}};

const CodedField kCodedFields[] = {
    {"abill", "istat",
     {{QStringLiteral("0"), QStringLiteral("预约")}, {QStringLiteral("1"), QStringLiteral("已确认")},
      {QStringLiteral("2"), QStringLiteral("未确认")}}},
    {"abill", "cType", kCustomerKinds},
    {"customer", "cType", kCustomerKinds},
    {"customer", "payway", {{QStringLiteral("0"), QStringLiteral("现金")}, {QStringLiteral("1"), QStringLiteral("月结")}}},
};

} // namespace

QString codedFieldWords(const QString& table, const QString& field)
{
    for (const CodedField& c : kCodedFields)
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return plat::codeWordsFormat(c.words);
    return QString();
}
