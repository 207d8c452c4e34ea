// The demo account set's commission sheet: made after the rental demo has confirmed its
// bills, so every confirmed bill with operators of the commission months has its rows, named
// after the operators, and the amounts and shares agree with the bills and the pump types.
#include "TestServer.h"

#include "Database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace zentor;

namespace {

QList<plat::VariantList> select(Database &db, const QString &sql)
{
    return db.engine().execute(sql).rows;
}

} // namespace

TEST(DemoData, CommissionRowsFollowTheConfirmedBillsOfTheirMonths)
{
    Database db(TestServer::instance().accountPath());
    QSet<QString> months;
    for (const plat::VariantList &r : select(db, QStringLiteral("select distinct wageYm from wagetc")))
        months << r[0].toString();
    ASSERT_FALSE(months.isEmpty()) << "the demo has no commission rows";

    QHash<QString, double> minimum, price;
    for (const plat::VariantList &r : select(db, QStringLiteral("select ctname,tcfl,tcprc from carType"))) {
        minimum[r[0].toString()] = r[1].toDouble();
        price[r[0].toString()] = r[2].toDouble();
    }
    for (const QString &month : std::as_const(months)) {
        SCOPED_TRACE(month.toStdString());
        const QString from = month.left(4) + QLatin1Char('-') + month.mid(4, 2) + QStringLiteral("-01");
        const QString to = QDate::fromString(from, QStringLiteral("yyyy-MM-dd")).addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
        const auto bills = select(db, QStringLiteral("select abno,pumps,bsfl,op1,op2,op3,op4,op5 from abill where istat=1 and "
                                                     "Fdate>='%1' and Fdate<'%2'").arg(from, to));
        int withOperators = 0;
        for (const plat::VariantList &b : bills) {
            const QString abno = b[0].toString();
            QStringList ops;
            for (int c = 3; c <= 7; ++c)
                if (!b[c].toString().trimmed().isEmpty())
                    ops << b[c].toString().trimmed();
            const auto rows = select(db, QStringLiteral("select e.EmpNo,t.empname,t.fl,t.tcfl,t.tcprc,t.tcAmt from wagetc t "
                                                        "left join employees e on t.empno=e.EmpId "
                                                        "where t.wageYm='%1' and t.pabno='%2'").arg(month, abno));
            ASSERT_EQ(rows.size(), ops.size()) << abno.toStdString();
            if (ops.isEmpty())
                continue;
            ++withOperators;
            const double share = std::max(b[2].toDouble(), minimum.value(b[1].toString())) / ops.size();
            QStringList named;
            for (const plat::VariantList &r : rows) {
                named << r[0].toString();
                EXPECT_FALSE(r[1].toString().isEmpty()) << abno.toStdString();
                EXPECT_DOUBLE_EQ(r[2].toDouble(), b[2].toDouble());
                EXPECT_NEAR(r[3].toDouble(), share, 0.005) << abno.toStdString();
                EXPECT_DOUBLE_EQ(r[4].toDouble(), price.value(b[1].toString()));
                EXPECT_NEAR(r[5].toDouble(), r[3].toDouble() * r[4].toDouble(), 0.005);
            }
            named.sort();
            ops.sort();
            EXPECT_EQ(named, ops) << abno.toStdString();
        }
        EXPECT_GT(withOperators, 0);
    }
}

// The demo's day columns hold days: a bill's and a collection's date and the employees' dates
// (also those made from the day the data folder was made) carry no clock time.
TEST(DemoData, DayColumnsHoldNoClockTime)
{
    Database db(TestServer::instance().accountPath());
    const struct
    {
        const char *table, *column;
    } days[] = {{"abill", "Fdate"},    {"ABincm", "Fdate"},     {"employees", "PYRQ"}, {"employees", "SYRQ"},
                {"employees", "HTKSR"}, {"employees", "HTJSR"}, {"employees", "CreateDate"}};
    for (const auto &d : days) {
        const auto rows = select(db, QStringLiteral("select count(*), sum(case when %2 is null then 0 when "
                                                    "datepart(hour,%2)*3600+datepart(minute,%2)*60+datepart(second,%2)>0 "
                                                    "then 1 else 0 end) from %1")
                                         .arg(QLatin1String(d.table), QLatin1String(d.column)));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_GT(rows[0][0].toInt(), 0) << d.table;
        EXPECT_EQ(rows[0][1].toInt(), 0) << d.table << "." << d.column << " has clock times";
    }
}

// The demo reads like a small company's few months of work: no demo row says it was entered
// or last changed on the day the data folder was made (today, or yesterday for a run begun
// before midnight). Every record stamp of the schema is looked at, so a new one is too.
TEST(DemoData, NoRowIsStampedWithTheDayTheFolderWasMade)
{
    Database db(TestServer::instance().accountPath());
    const auto stamps = select(db, QStringLiteral("select o.name, c.name from sysobjects o join syscolumns c on c.id=o.id "
                                                  "where o.xtype='U' and c.typename in ('datetime','date','smalldatetime') "
                                                  "and (c.name like 'create%' or c.name like 'modi%') order by 1,2"));
    QStringList seen;
    for (const plat::VariantList &s : stamps)
        seen << (s[0].toString() + QLatin1Char('.') + s[1].toString()).toLower();
    ASSERT_TRUE(seen.contains(QStringLiteral("employees.createdate"))) << seen.join(u' ').toStdString();
    ASSERT_TRUE(seen.contains(QStringLiteral("wage.createdate"))) << seen.join(u' ').toStdString();

    const QDate today = QDate::currentDate();
    const QString from = today.addDays(-1).toString(Qt::ISODate), to = today.addDays(1).toString(Qt::ISODate);
    for (const plat::VariantList &s : stamps) {
        const QString table = s[0].toString(), column = s[1].toString();
        const auto rows = select(db, QStringLiteral("select count(*) from %1 where %2>='%3' and %2<'%4'").arg(table, column, from, to));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toInt(), 0) << table.toStdString() << "." << column.toStdString() << " holds the day the folder was made";
    }
}
