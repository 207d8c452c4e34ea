// The customer rules on the stand-in server: each table that names a customer keeps it
// from being deleted (its count statement runs and counts that customer's rows only, its
// refusal names the table), and the quick search over the loaded list finds by number,
// then name, address and telephone prefix.
#include "ModuleWindowTest.h"

#include "customers/CustomerRules.h"

#include "ClientDataSet.h"
#include "SqlText.h"

using namespace arnolt;

namespace {

class CustomerRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        tag = rowTag(QStringLiteral("U"));
    }
    QString tag;
};

TEST_F(CustomerRulesTest, EveryReferencingTableCountsOnlyItsCustomer)
{
    const QString used = tag + QStringLiteral("A"), other = tag + QStringLiteral("B");
    struct Case
    {
        const char *table;
        QString insert; // one row naming the customer `used`
    };
    const Case cases[] = {
        {"abill", QStringLiteral("insert into abill(abno,custno,custname,ovAmt,istat) values (%1,%2,'引用客户',10,2)")
                      .arg(QuotedStr(tag + QStringLiteral("AB")), QuotedStr(used))},
        {"abincm", QStringLiteral("insert into abincm(recno,custno,Amt) values (%1,%2,10)")
                       .arg(QuotedStr(tag + QStringLiteral("IN")), QuotedStr(used))},
        {"Contract", QStringLiteral("insert into Contract(billno,custno,custname) values (%1,%2,'引用客户')")
                         .arg(QuotedStr(tag + QStringLiteral("CT")), QuotedStr(used))},
        {"AbillInfo", QStringLiteral("insert into AbillInfo(custno,custname) values (%1,'引用客户')").arg(QuotedStr(used))},
    };
    const QList<CustomerReference> refs = customerReferences(used);
    ASSERT_EQ(refs.size(), std::size(cases));
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const Case &c = cases[i];
        EXPECT_EQ(scalar(refs[i].countSql), QStringLiteral("0")) << c.table;
        exec(c.insert);
        EXPECT_EQ(scalar(refs[i].countSql), QStringLiteral("1")) << c.table;
        EXPECT_EQ(scalar(customerReferences(other)[i].countSql), QStringLiteral("0")) << c.table;
        EXPECT_TRUE(refs[i].refusal.contains(QLatin1String(c.table))) << refs[i].refusal.toStdString();
    }
    // A number with a quote in it is a value, not statement text.
    EXPECT_EQ(scalar(customerReferences(QStringLiteral("x' or '1'='1")).first().countSql), QStringLiteral("0"));
}

TEST_F(CustomerRulesTest, QuickSearchTakesNumberThenNameAddressAndTelephone)
{
    plat::ClientDataSet ds;
    ds.createDataSet({plat::FieldDef{QStringLiteral("custno"), plat::FieldType::Text, 10},
                      plat::FieldDef{QStringLiteral("custname"), plat::FieldType::Text, 50},
                      plat::FieldDef{QStringLiteral("addr"), plat::FieldType::Text, 50},
                      plat::FieldDef{QStringLiteral("telno"), plat::FieldType::Text, 20}});
    const char *rows[][4] = {
        {"0001", "东方建设", "滨江路8号", "0571-8800"},
        {"0002", "0003工地", "东湖路1号", "0571-9900"},
        {"0003", "西湖混凝土", "北山路", "138"},
    };
    for (const auto &r : rows)
        ds.appendRecord({plat::Variant(QString::fromUtf8(r[0])), plat::Variant(QString::fromUtf8(r[1])),
                         plat::Variant(QString::fromUtf8(r[2])), plat::Variant(QString::fromUtf8(r[3]))});
    const std::pair<const char *, const char *> cases[] = {
        {"0003", "0003"},     // the number before a name that starts the same
        {"西湖", "0003"},     // name
        {"东湖路", "0002"},   // address
        {"0571-99", "0002"},  // telephone
    };
    for (const auto &[typed, want] : cases) {
        ds.first();
        EXPECT_TRUE(locateCustomerQuick(&ds, QString::fromUtf8(typed))) << typed;
        EXPECT_EQ(ds.fieldByName(QStringLiteral("custno")).asString(), QLatin1String(want)) << typed;
    }
    ds.setRecNo(2);
    EXPECT_FALSE(locateCustomerQuick(&ds, QStringLiteral("南京")));
    EXPECT_EQ(ds.recNo(), 2); // no match leaves the row where it was
}

} // namespace
