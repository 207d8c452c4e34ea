/*
 * Builds the four register descriptions and the two select statements every register shares. Each
 * accessor fills an UpkeepKind once, in a function-local static, and returns that same object on
 * every later call, so the list, editor and query classes can hold references to it for the life
 * of the program. The field list of a kind lays out its editor, and its condition list lays out
 * its query dialog. searchSql splices a ready condition text in after 1=1, so each condition can
 * begin with " and".
 */
#include "UpkeepKinds.h"

#include "SqlText.h"

namespace arnolt {

using F = UpkeepFieldKind;
using C = UpkeepConditionKind;

QString UpkeepKind::listSql(const QString &carNo) const
{
    // An empty number lists every record of the table. Otherwise the number is passed through
    // QuotedStr and matched exactly, so repairs with "A1" select from carRepair where carno equals
    // the quoted number, ordered by recno desc.
    if (carNo.isEmpty())
        return QStringLiteral("select * from %1 order by %2").arg(table, orderBy);
    return QStringLiteral("select * from %1 where carno=%2 order by %3").arg(table, QuotedStr(carNo), orderBy);
}

QString UpkeepKind::searchSql(const QString &where) const
{
    // The where text is inserted verbatim after 1=1, so it must be empty or a run of fragments
    // each starting with " and". An empty one selects the whole table in the register's order.
    return QStringLiteral("select * from %1 where 1=1 %2 order by %3").arg(table, where, orderBy);
}

namespace {
// Appends op1 to op5 as Operator fields and then the remark under the caller's caption, all after
// the register's own fields. The editor therefore shows the five operators below those fields and
// the remark last.
std::vector<UpkeepField> withOperators(std::vector<UpkeepField> fields, const QString &remarkCaption)
{
    for (int i = 1; i <= 5; ++i)
        fields.push_back({QStringLiteral("操作手%1:").arg(i), QStringLiteral("op%1").arg(i), F::Operator});
    fields.push_back({remarkCaption, QStringLiteral("remark"), F::Text});
    return fields;
}
} // namespace

const UpkeepKind &repairKind()
{
    // The lambda runs only on the first call, and C++ initialises the static exactly once. Every
    // caller shares the returned reference.
    static const UpkeepKind k = [] {
        UpkeepKind r;
        r.listClass = QStringLiteral("TFmCarRepair");
        r.editClass = QStringLiteral("TFmCarRepairEd");
        r.queryClass = QStringLiteral("TFmCarRepairQ");
        r.caption = QStringLiteral("维修管理");
        r.table = QStringLiteral("carRepair");
        // The two key fields are joined by a semicolon and sent with the changes. The safety check
        // register uses recno alone.
        r.keyFields = QStringLiteral("recno;pcarid");
        r.orderBy = QStringLiteral("recno desc");
        r.gridTitle = QStringLiteral("维修记录");
        r.dateFields = {QStringLiteral("Fdate"), QStringLiteral("RDate")};
        // Both dates are kept without time, and both start as today on a new record.
        r.todayFields = r.dateFields;
        r.fields = {
            {QStringLiteral("车编号:"), QStringLiteral("pcarid"), F::TruckId},
            {QStringLiteral("车号"), QStringLiteral("carno"), F::TruckNo},
            {QStringLiteral("故障发生日期"), QStringLiteral("Fdate"), F::Date},
            {QStringLiteral("维修日期"), QStringLiteral("RDate"), F::Date},
            {QStringLiteral("维修商:"), QStringLiteral("Maintainer"), F::Text},
            {QStringLiteral("维修部件:"), QStringLiteral("ChangeDev"), F::Goods},
            {QStringLiteral("维修费:"), QStringLiteral("Charge"), F::Money},
            {QStringLiteral("备注:"), QStringLiteral("Remark"), F::Text},
        };
        // Each searchable field has one condition, and only the parts condition gets the goods
        // picker button. The charge and remark fields cannot be searched.
        r.conditions = {
            {QStringLiteral("车    号"), QStringLiteral("carno"), C::TruckLike},
            {QStringLiteral("故障发生日期"), QStringLiteral("Fdate"), C::DateRange},
            {QStringLiteral("维修日期"), QStringLiteral("RDate"), C::DateRange},
            {QStringLiteral("维修商:"), QStringLiteral("Maintainer"), C::Like},
            {QStringLiteral("维修部件:"), QStringLiteral("ChangeDev"), C::Like, F::Goods},
        };
        return r;
    }();
    return k;
}

const UpkeepKind &violationKind()
{
    static const UpkeepKind k = [] {
        UpkeepKind r;
        r.listClass = QStringLiteral("TFmCarPec");
        r.editClass = QStringLiteral("TFmCarpecEd");
        r.queryClass = QStringLiteral("TFmCarPecQ");
        r.caption = QStringLiteral("违章记录");
        r.table = QStringLiteral("carpec");
        r.keyFields = QStringLiteral("recno;pcarid");
        r.orderBy = QStringLiteral("recno desc");
        r.gridTitle = QStringLiteral("违章记录");
        r.dateFields = {QStringLiteral("Fdate")};
        // The truck picker also fills op1..op5 (empty ones too) for this register, which is why
        // its fields come through withOperators. No todayFields are set, so the date starts empty
        // on a new record.
        r.truckSetsOperators = true;
        r.fields = withOperators(
            {
                {QStringLiteral("车编号:"), QStringLiteral("pcarid"), F::TruckId},
                {QStringLiteral("车号:"), QStringLiteral("carno"), F::TruckNo},
                {QStringLiteral("违章日期:"), QStringLiteral("Fdate"), F::Date},
                {QStringLiteral("违章地址:"), QStringLiteral("wzAddr"), F::Text},
                {QStringLiteral("违章原因:"), QStringLiteral("wzcase"), F::Memo},
                {QStringLiteral("安全事故:"), QStringLiteral("Aqsg"), F::Memo},
            },
            QStringLiteral("备注:"));
        r.conditions = {
            {QStringLiteral("车    号:"), QStringLiteral("carno"), C::TruckLike},
            {QStringLiteral("违章日期:"), QStringLiteral("Fdate"), C::Day},
            {QStringLiteral("违章地址:"), QStringLiteral("wzAddr"), C::Like},
            {QStringLiteral("违章原因:"), QStringLiteral("wzcase"), C::Like},
            {QStringLiteral("安全事故:"), QStringLiteral("Aqsg"), C::Like},
        };
        return r;
    }();
    return k;
}

const UpkeepKind &safetyCheckKind()
{
    static const UpkeepKind k = [] {
        UpkeepKind r;
        r.listClass = QStringLiteral("TFmCarCheck");
        r.editClass = QStringLiteral("TFmCarCheckEd");
        r.queryClass = QStringLiteral("TFmCarCheckQ");
        r.caption = QStringLiteral("安全检查");
        r.table = QStringLiteral("carcheck");
        r.keyFields = QStringLiteral("recno");
        // Records are ordered by check date, newest first, while the other three registers order
        // by recno.
        r.orderBy = QStringLiteral("Fdate desc");
        r.gridTitle = QStringLiteral("安全登记");
        r.dateFields = {QStringLiteral("Fdate")};
        r.truckSetsOperators = true;
        r.fields = withOperators(
            {
                {QStringLiteral("车编号:"), QStringLiteral("pcarid"), F::TruckId},
                {QStringLiteral("车号:"), QStringLiteral("carno"), F::TruckNo},
                {QStringLiteral("检查日期:"), QStringLiteral("Fdate"), F::Date},
                {QStringLiteral("工程地址:"), QStringLiteral("Addr"), F::Text},
                {QStringLiteral("有无安全帽"), QStringLiteral("baq"), F::Check},
                {QStringLiteral("有无穿拖鞋"), QStringLiteral("btx"), F::Check},
            },
            QStringLiteral("备注:"));
        // The operator condition names the pseudo-field op, which is matched against all five
        // operator columns. The two flag conditions filter only when their boxes are ticked.
        r.conditions = {
            {QStringLiteral("车    号:"), QStringLiteral("carno"), C::TruckLike},
            {QStringLiteral("检查日期:"), QStringLiteral("Fdate"), C::Day},
            {QStringLiteral("工程地址:"), QStringLiteral("Addr"), C::Like},
            {QStringLiteral("操 作 手:"), QStringLiteral("op"), C::AnyOperator, F::Operator},
            {QStringLiteral("有无安全帽"), QStringLiteral("bAq"), C::Flag},
            {QStringLiteral("有无穿拖鞋"), QStringLiteral("btx"), C::Flag},
        };
        return r;
    }();
    return k;
}

const UpkeepKind &maintenanceKind()
{
    static const UpkeepKind k = [] {
        UpkeepKind r;
        r.listClass = QStringLiteral("TFmCarmt");
        r.editClass = QStringLiteral("TFmcarmtEd");
        r.queryClass = QStringLiteral("TFmCarmtQ");
        r.caption = QStringLiteral("车辆保养");
        r.table = QStringLiteral("carmt");
        r.keyFields = QStringLiteral("recno;pcarid");
        r.orderBy = QStringLiteral("recno desc");
        r.gridTitle = QStringLiteral("保养记录");
        r.dateFields = {QStringLiteral("Fdate")};
        r.todayFields = {QStringLiteral("Fdate")};
        // A new record takes the user as op1. This register has that single operator field instead
        // of the five that withOperators adds.
        r.userIsOp1 = true;
        // Saving requires both a truck and a date, and dateRequired is the message shown when the
        // date is missing.
        r.needsTruckAndDate = true;
        r.dateRequired = QStringLiteral("保养日期不能为空!");
        r.fields = {
            {QStringLiteral("车 编 号:"), QStringLiteral("pcarid"), F::TruckId},
            {QStringLiteral("车号:"), QStringLiteral("carno"), F::TruckNo},
            {QStringLiteral("保养日期:"), QStringLiteral("Fdate"), F::Date},
            {QStringLiteral("保 养 人:"), QStringLiteral("op1"), F::Operator},
            {QStringLiteral("保养部件:"), QStringLiteral("carItem"), F::Goods},
            {QStringLiteral("备    注:"), QStringLiteral("remark"), F::Text},
        };
        r.conditions = {
            {QStringLiteral("车    号:"), QStringLiteral("carno"), C::TruckLike},
            {QStringLiteral("保养日期:"), QStringLiteral("Fdate"), C::Day},
            {QStringLiteral("保 养 人:"), QStringLiteral("op1"), C::Like, F::Operator},
            {QStringLiteral("保养部件:"), QStringLiteral("carItem"), C::Like, F::Goods},
        };
        return r;
    }();
    return k;
}

} // namespace arnolt
