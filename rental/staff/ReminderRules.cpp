#include "ReminderRules.h"

#include <QStringList>

namespace arnolt {

namespace {
QString day(const QDate &d)
{
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QString inRange(const QString &column, const QDate &from, const QDate &to)
{
    return QStringLiteral(" %1>=%2 and %1<%3").arg(column, day(from), day(to.addDays(1)));
}

QString payDayCondition(const QList<int> &days, const QDate &today, bool lastDayCountsZero)
{
    QStringList list;
    for (int d : days)
        list << QString::number(d);
    QString c = QStringLiteral("payday in (%1)").arg(list.join(QLatin1Char(',')));
    if (lastDayCountsZero && today.day() == today.daysInMonth())
        c = QStringLiteral("(") + c + QStringLiteral(" or payday=0)");
    return c;
}

const QString kCustomerColumns = QStringLiteral("select custno,custname,addr,telno,fax,linkman,payday,tolAmt from customer "
                                                "where tolAmt>0 and payway=1 and ");
const QString kBillColumns = QStringLiteral("select a.pBillno,a.custname,a.Fdate,a.carno,a.pumps,a.prjname,a.prjaddr,a.point,"
                                            "a.bsfl,a.linkman,a.linktel from Abill a where a.istat=0 and ");
} // namespace

QString reminderNodeText(int index, int rows)
{
    static const char *const texts[kReminderLists] = {
        "本月试用到期(%1人)", "本月合同到期(%1人)", "本月入职(%1人)",   "本月待销假(%1人)",
        "车辆保养(%1笔)",     "车辆保险(%1笔)",     "车辆年审(%1辆)",   "今日应收款(%1笔)",
        "今日需派车(%1辆)",   "一周内应收款(%1笔)", "一周内需派车(%1辆)",
    };
    if (index < 0 || index >= kReminderLists)
        return {};
    return QString::fromUtf8(texts[index]).arg(rows);
}

QList<int> payDaysWithin(const QDate &today, int days)
{
    QList<int> out;
    for (int i = 0; i <= days; ++i)
        if (const int d = today.addDays(i).day(); !out.contains(d))
            out << d;
    return out;
}

QDate dueBefore(const QDate &today)
{
    const QDate firstOfNextMonth = QDate(today.year(), today.month(), 1).addMonths(1);
    return firstOfNextMonth.addDays(-335);
}

QList<QPair<QString, QString>> reminderCaptions(int index)
{
    using Captions = QList<QPair<QString, QString>>;
    const Captions staff{{QStringLiteral("deptName"), QStringLiteral("部门")}, {QStringLiteral("empid"), QStringLiteral("编码")},
                         {QStringLiteral("empno"), QStringLiteral("工号")},    {QStringLiteral("empcName"), QStringLiteral("姓名")},
                         {QStringLiteral("xb"), QStringLiteral("性别")},       {QStringLiteral("syrq"), QStringLiteral("试用期止")},
                         {QStringLiteral("zwzw"), QStringLiteral("职务")},     {QStringLiteral("zj"), QStringLiteral("职级")},
                         {QStringLiteral("jg"), QStringLiteral("籍贯")}};
    const Captions trucks{{QStringLiteral("carid"), QStringLiteral("车编号")},
                          {QStringLiteral("carno"), QStringLiteral("车号")},
                          {QStringLiteral("owner"), QStringLiteral("车主")},
                          {QStringLiteral("carcard"), QStringLiteral("车牌号")}};
    const Captions bills{{QStringLiteral("pBillno"), QStringLiteral("合同号")}, {QStringLiteral("custname"), QStringLiteral("客户名称")},
                         {QStringLiteral("Fdate"), QStringLiteral("日期")},     {QStringLiteral("carno"), QStringLiteral("车号")},
                         {QStringLiteral("pumps"), QStringLiteral("泵式")},     {QStringLiteral("prjname"), QStringLiteral("工程名称")},
                         {QStringLiteral("prjaddr"), QStringLiteral("工程地址")}, {QStringLiteral("point"), QStringLiteral("浇注部位")},
                         {QStringLiteral("bsfl"), QStringLiteral("方量")},      {QStringLiteral("linkman"), QStringLiteral("联系人")},
                         {QStringLiteral("linktel"), QStringLiteral("联系电话")}};
    const Captions customers{{QStringLiteral("custno"), QStringLiteral("客户编号")}, {QStringLiteral("custname"), QStringLiteral("客户名称")},
                             {QStringLiteral("addr"), QStringLiteral("地址")},       {QStringLiteral("telno"), QStringLiteral("电话")},
                             {QStringLiteral("fax"), QStringLiteral("传真")},        {QStringLiteral("linkman"), QStringLiteral("联系人")},
                             {QStringLiteral("payday"), QStringLiteral("收款日")},   {QStringLiteral("tolAmt"), QStringLiteral("应收余额")}};
    switch (index) {
    case 0:
        return staff;
    case 1:
        return staff
               + Captions{{QStringLiteral("empid"), QStringLiteral("编号")},
                          {QStringLiteral("htksr"), QStringLiteral("合同有效期始")},
                          {QStringLiteral("htjsr"), QStringLiteral("合同有效期止")}};
    case 2:
        return staff + Captions{{QStringLiteral("pyrq"), QStringLiteral("入职日期")}};
    case 3:
        return {{QStringLiteral("leno"), QStringLiteral("编号")},      {QStringLiteral("empno"), QStringLiteral("工号")},
                {QStringLiteral("empcname"), QStringLiteral("姓名")},  {QStringLiteral("Fdate1"), QStringLiteral("开始日期")},
                {QStringLiteral("Fdate2"), QStringLiteral("结束日期")}, {QStringLiteral("Days"), QStringLiteral("天数")},
                {QStringLiteral("typedesc"), QStringLiteral("假别")},  {QStringLiteral("cause"), QStringLiteral("事由")},
                {QStringLiteral("accep"), QStringLiteral("批假人")},   {QStringLiteral("AccepDate"), QStringLiteral("批假日期")},
                {QStringLiteral("DisDate"), QStringLiteral("销假日期")}, {QStringLiteral("bDis"), QStringLiteral("销假否")}};
    case 4:
        return {{QStringLiteral("tbno"), QStringLiteral("装配单号")},     {QStringLiteral("Fdate"), QStringLiteral("安装日期")},
                {QStringLiteral("Goodsid"), QStringLiteral("配件编号")},  {QStringLiteral("CName"), QStringLiteral("配件名称")},
                {QStringLiteral("Qty"), QStringLiteral("数量")},          {QStringLiteral("pcarid"), QStringLiteral("车编号")},
                {QStringLiteral("carno"), QStringLiteral("车号")},        {QStringLiteral("milimeter"), QStringLiteral("车行驶公里数")},
                {QStringLiteral("FLS"), QStringLiteral("已泵送方量数")},  {QStringLiteral("period2"), QStringLiteral("标准天数")},
                {QStringLiteral("period3"), QStringLiteral("标准方量数")}, {QStringLiteral("wz"), QStringLiteral("位置")},
                {QStringLiteral("zaren"), QStringLiteral("安装人")},      {QStringLiteral("remark"), QStringLiteral("备注")},
                {QStringLiteral("iStat"), QStringLiteral("状态码")},      {QStringLiteral("iDays"), QStringLiteral("已使用天数")}};
    case 5:
        return Captions{{QStringLiteral("typedesc"), QStringLiteral("险种")}} + trucks
               + Captions{{QStringLiteral("bFlag"), QStringLiteral("已购买")},
                          {QStringLiteral("Amt"), QStringLiteral("缴费额")},
                          {QStringLiteral("insAgent"), QStringLiteral("保险公司")},
                          {QStringLiteral("LastDate"), QStringLiteral("上次购买日期")}};
    case 6:
        return trucks
               + Captions{{QStringLiteral("nfAmt"), QStringLiteral("年费")},
                          {QStringLiteral("ccfAmt"), QStringLiteral("车船费")},
                          {QStringLiteral("nckDate"), QStringLiteral("上次年审日期")}};
    case 7:
    case 9:
        return customers;
    case 8:
    case 10:
        return bills;
    default:
        return {};
    }
}

QString reminderSql(int index, const QDate &from, const QDate &to, const QDateTime &now)
{
    const QDate today = now.date();
    const QString staff = QStringLiteral("select d.cName deptName,e.empid,e.empno,e.empcName,e.xb,%1 from employees e "
                                         "left join Depart d on e.Deptid=d.DepartId where e.bsys=0 and ");
    switch (index) {
    case 0:
        return staff.arg(QStringLiteral("e.syrq,e.zwzw,e.zj,e.jg")) + QStringLiteral("e.zzf=0 and") + inRange(QStringLiteral("e.syrq"), from, to)
               + QStringLiteral(" order by e.syrq");
    case 1:
        return staff.arg(QStringLiteral("e.htksr,e.htjsr,e.zwzw,e.zj,e.jg")) + QStringLiteral("e.rylb='在职' and")
               + inRange(QStringLiteral("e.htjsr"), from, to) + QStringLiteral(" order by e.htjsr");
    case 2:
        return staff.arg(QStringLiteral("e.zwzw,e.zj,e.pyrq")) + inRange(QStringLiteral("e.pyrq"), from, to).mid(1)
               + QStringLiteral(" order by e.pyrq");
    case 3:
        return QStringLiteral("select leno,empno,empcname,Fdate1,Fdate2,Days,typedesc,cause,accep,AccepDate,DisDate,bDis "
                              "from Leavelst where bdis=0 and")
               + inRange(QStringLiteral("Fdate2"), from, to) + QStringLiteral(" order by Fdate2");
    case 4:
        // "At most ten days ago" in whole days: less than eleven days before now.
        return QStringLiteral("select tbno,Fdate,Goodsid,CName,Qty,pcarid,carno,milimeter,FLS,period2,period3,wz,zaren,remark,iStat "
                              "from tbPjaz where (iStat=0 and (period2>0 or period3>0)) or (iStat<>0 and Fdate>'%1') "
                              "order by Fdate")
            .arg(now.addDays(-11).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case 5:
        return QStringLiteral("select '交险' typedesc,carid,carno,owner,carcard,bjx bFlag,jxAmt Amt,insAgent1 insAgent,jxFdate LastDate "
                              "from car where bjx=1 and jxFdate<%1 "
                              "union all select '商险',carid,carno,owner,carcard,bsx,sxAmt,insAgent2,sxFdate "
                              "from car where bsx=1 and sxFdate<%1 order by carno")
            .arg(day(dueBefore(today)));
    case 6:
        return QStringLiteral("select carid,carno,owner,carcard,nfAmt,ccfAmt,nckDate from car where nckDate<%1 order by carno")
            .arg(day(dueBefore(today)));
    case 7:
        return kCustomerColumns + payDayCondition({today.day()}, today, true) + QStringLiteral(" order by tolAmt");
    case 8:
        return kBillColumns + QStringLiteral("a.Fdate>=%1 and a.Fdate<%2 order by a.carno").arg(day(today), day(today.addDays(1)));
    case 9:
        return kCustomerColumns + payDayCondition(payDaysWithin(today, 7), today, false) + QStringLiteral(" order by tolAmt");
    case 10: {
        const QString stamp = QStringLiteral("'%1'");
        const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        return kBillColumns + QStringLiteral("a.Fdate>%1 and a.Fdate<%2 order by a.Fdate,a.carno")
                                  .arg(stamp.arg(now.addDays(-1).toString(fmt)), stamp.arg(now.addDays(8).toString(fmt)));
    }
    default:
        return {};
    }
}

} // namespace arnolt
