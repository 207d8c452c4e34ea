/*
 * Builds the counts that guard a customer's deletion, and the quick search over the customer rows
 * already loaded.
 */
#include "CustomerRules.h"

#include "shared/QuickLocate.h"

#include "ClientDataSet.h"
#include "SqlText.h"

namespace arnolt {

QList<CustomerReference> customerReferences(const QString &custNo)
{
    // The number is quoted once and reused in all four count statements.
    const QString no = QuotedStr(custNo);
    auto ref = [&](const char *table, const char *caption) {
        return CustomerReference{
            QStringLiteral("select count(*) from %1 where custno=%2").arg(QLatin1String(table), no),
            QStringLiteral("客户资料已引用,不能删除!表(%1 %2)").arg(QLatin1String(table), QString::fromUtf8(caption))};
    };
    // The tables are checked in this order: abill, abincm, Contract, then AbillInfo; each refusal
    // names its table and caption.
    return {ref("abill", "泵送单"), ref("abincm", "收入表"), ref("Contract", "合同表"), ref("AbillInfo", "工程明细")};
}

bool locateCustomerQuick(plat::ClientDataSet *ds, const QString &text)
{
    return locateByPrefix(ds, {QStringLiteral("custno"), QStringLiteral("custname"), QStringLiteral("addr"),
                               QStringLiteral("telno")},
                          text);
}

} // namespace arnolt
