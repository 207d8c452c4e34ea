/*
 * Builds the register's statement text and keeps the register rules that need no widget: the
 * calculated income and expense amounts, a category type's direction, the local name-and-date
 * filter, and the statements that count a category's uses and delete a row. The functions are
 * independent and keep no state.
 */
#include "LedgerRules.h"

#include "ClientDataSet.h"
#include "SqlText.h"

namespace arnolt {

QString registerSql(const QString &fragment)
{
    // The employees subquery groups by empno, so the left join meets at most one name per drawer;
    // "where 1=1" lets the fragment begin with " and".
    return QStringLiteral(
               "select a.recno,Fdate,a.pabno,a.pBillno,a.custno,a.custname,a.Amt,a.Payee,a.drawer,e.empcname,a.iFlag,"
               "a.itemno, i.TypeName,i.iType,a.remark,a.creater,a.createdatetime from ABincm a  left join iandeType i "
               "on a.itemno=i.itemno  left join (select empno,isnull(max(case when rylb='在职' then empcname end),max(empcname)) empcname from employees group by empno) e on a.drawer=e.empno where 1=1 %1 order by a.Fdate desc ")
        .arg(fragment);
}

void addRegisterAmounts(plat::ClientDataSet *ds)
{
    // Each returned function yields Amt when iFlag equals its flag and null otherwise: Amt 500
    // with iFlag -1 gives InAmt null and OutAmt 500, and a null iFlag gives null in both.
    const auto amountWhen = [](int flag) {
        return [flag](const plat::RowValues &row) {
            return row.asInteger(QStringLiteral("iFlag")) == flag && !row.isNull(QStringLiteral("iFlag"))
                       ? plat::Variant(row.asFloat(QStringLiteral("Amt")))
                       : plat::Variant::null();
        };
    };
    ds->addCalculatedField({QStringLiteral("InAmt"), plat::FieldType::Float, 0}, amountWhen(1));
    ds->addCalculatedField({QStringLiteral("OutAmt"), plat::FieldType::Float, 0}, amountWhen(-1));
}

int directionOfCategoryType(int iType)
{
    switch (iType) {
    case 0: return 1;
    case 1: return -1;
    default: return 0;
    }
}

bool RegisterFilter::isEmpty() const
{
    return custName.trimmed().isEmpty() && drawerName.trimmed().isEmpty() && !useDates;
}

bool RegisterFilter::passes(const QString &rowCustName, const QString &rowDrawerName, const QDateTime &rowDate) const
{
    if (!custName.trimmed().isEmpty() && rowCustName != custName.trimmed())
        return false;
    if (!drawerName.trimmed().isEmpty() && rowDrawerName != drawerName.trimmed())
        return false;
    // Whole days: with from and to on the same day, a row passes from that midnight up to, not
    // including, the next one; an invalid row date fails.
    if (useDates)
        return rowDate.isValid() && rowDate >= QDateTime(from, QTime(0, 0)) && rowDate < QDateTime(to.addDays(1), QTime(0, 0));
    return true;
}

QString categoryUseCountSql(const QString &itemNo)
{
    // QuotedStr quotes the code, so the count covers exactly that code.
    return QStringLiteral("select count(*) from  Abincm where ItemNo=%1").arg(QuotedStr(itemNo));
}

QString deleteRegisterRowSql(const QString &recno)
{
    return QStringLiteral("exec Proc_ABincmDelete %1").arg(QuotedStr(recno));
}

} // namespace arnolt
