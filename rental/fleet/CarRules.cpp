/*
 * Holds the truck rules that need no window: two static lists of referencing tables with their
 * refusal messages, the count statement that checks one table, and the SQL text of insurance and
 * inspection entries. Values are written into the SQL as text: strings through QuotedStr, amounts
 * with two decimals, and dates as a quoted yyyy-MM-dd or as null. Each entry function returns a
 * bxlst insert and a car update joined by ";\n".
 */
#include "CarRules.h"

#include "SqlText.h"

namespace arnolt {

namespace {
QString money(double v)
{
    // Fixed notation with two places, e.g. 1234.5 becomes "1234.50" and never takes an exponent.
    return QString::number(v, 'f', 2);
}
QString day(const QDate &d)
{
    // An invalid date, such as a default-constructed QDate, becomes an unquoted SQL null.
    return d.isValid() ? QuotedStr(d.toString(QStringLiteral("yyyy-MM-dd"))) : QStringLiteral("null");
}
} // namespace

const std::vector<TruckReference> &truckDeleteReferences()
{
    // The function-local static is built once, on the first call, and its order is the order in
    // which the references are checked.
    static const std::vector<TruckReference> refs{
        {QStringLiteral("ABill"), QStringLiteral("当前车辆已引用,泵送表ABill,不能删除!")},
        {QStringLiteral("StockOut"), QStringLiteral("当前车辆已引用,出库表StockOut,不能删除!")},
        {QStringLiteral("carRepair"), QStringLiteral("当前车辆已引用,车辆维修表carRepair,不能删除!")},
        {QStringLiteral("carpec"), QStringLiteral("当前车辆已引用,车辆违章表carpec,不能删除!")},
        {QStringLiteral("carcheck"), QStringLiteral("当前车辆已引用,安全登记表carcheck,不能删除!")},
        {QStringLiteral("carmt"), QStringLiteral("当前车辆已引用,保养表carmt,不能删除!")},
        {QStringLiteral("bxlst"), QStringLiteral("当前车辆已引用,年审表bxlst,不能删除!")},
    };
    return refs;
}

const std::vector<TruckReference> &truckRenameReferences()
{
    // The list is built once from the delete list: bxlst is dropped, every message is replaced by
    // the one rename refusal, and tbPjaz is appended last, which gives seven tables.
    static const std::vector<TruckReference> refs = [] {
        std::vector<TruckReference> r;
        for (const TruckReference &d : truckDeleteReferences())
            if (d.table != QStringLiteral("bxlst"))
                r.push_back({d.table, QStringLiteral("该车已引用,车号不能修改!")});
        r.push_back({QStringLiteral("tbPjaz"), QStringLiteral("该车已引用,车号不能修改!")});
        return r;
    }();
    return refs;
}

QString truckReferenceCountSql(const QString &table, const QString &carNo)
{
    // The table name goes in as it stands and only the truck number is quoted.
    return QStringLiteral("select count(*) from %1 where carno=%2").arg(table, QuotedStr(carNo));
}

QString insuranceSql(const InsuranceEntry &e)
{
    // getdate() lets the server stamp createtime, and kind is written as iFlag.
    const QString insert =
        QStringLiteral("insert into bxlst(iFlag,carid,carno,Amt,insAgent,Fdate,remark,creater,createtime) "
                       "values(%1,%2,%3,%4,%5,%6,%7,%8,getdate())")
            .arg(e.kind)
            .arg(e.carId)
            .arg(QuotedStr(e.carNo), money(e.premium), QuotedStr(e.insurer), day(e.bought), QuotedStr(e.remark),
                 QuotedStr(e.creater));
    // Kind 0 writes the compulsory columns (bjx, jxAmt, insAgent1, jxFdate); any other kind writes
    // the commercial ones.
    const QString update =
        e.kind == 0
            ? QStringLiteral("update car set bjx=1,jxAmt=%1,insAgent1=%2,jxFdate=%3 where carid=%4")
            : QStringLiteral("update car set bsx=1,sxAmt=%1,insAgent2=%2,sxFdate=%3 where carid=%4");
    // %1 to %3 are filled first and the integer carId then fills %4, e.g. premium 800 for carId 7
    // gives "jxAmt=800.00 ... where carid=7".
    return insert + QStringLiteral(";\n")
        + update.arg(money(e.premium), QuotedStr(e.insurer), day(e.bought)).arg(e.carId);
}

QString inspectionSql(const InspectionEntry &e)
{
    // iFlag is fixed at 2 for inspection rows, against 0 or 1 for insurance.
    const QString insert =
        QStringLiteral("insert into bxlst(iFlag,carid,carno,nfAmt,ccfAmt,nCkDate,remark,creater,createtime) "
                       "values(2,%1,%2,%3,%4,%5,%6,%7,getdate())")
            .arg(e.carId)
            .arg(QuotedStr(e.carNo), money(e.annualFee), money(e.vesselTax), day(e.inspected), QuotedStr(e.remark),
                 QuotedStr(e.creater));
    return insert + QStringLiteral(";\n")
        + QStringLiteral("update car set nfAmt=%1,ccfAmt=%2,nckDate=%3 where carid=%4")
              .arg(money(e.annualFee), money(e.vesselTax), day(e.inspected))
              .arg(e.carId);
}

} // namespace arnolt
