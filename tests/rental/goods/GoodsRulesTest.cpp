// The goods statements run on the stand-in server: the look-up for similar names matches
// what was typed ("50%", "A_B" and "[x]" find only their own goods), and the call that
// follows a changed goods id or unit reaches every table that names the goods and leaves
// other goods alone.
#include "ModuleWindowTest.h"

#include "goods/GoodsRules.h"

#include "ClientDataSet.h"
#include "SqlText.h"

using namespace arnolt;

namespace {

class GoodsRulesTest : public ModuleWindowTest
{
protected:
    void SetUp() override
    {
        ModuleWindowTest::SetUp();
        prefix = rowTag(QStringLiteral("GR"));
        const std::pair<const char *, const char *> goods[] = {
            {"1", "扳手50%"}, {"2", "扳手500"}, {"3", "胶管A_B"}, {"4", "胶管AxB"}, {"5", "卡箍[x]"}, {"6", "卡箍x"},
        };
        for (const auto &[no, name] : goods)
            exec(QStringLiteral("insert into Goods(Goodsid,CName,Unit) values (%1,%2,'个')")
                     .arg(QuotedStr(prefix + QLatin1String(no)), QuotedStr(QString::fromUtf8(name))));
    }

    // This test's goods (less the prefix) a look-up finds, in id order.
    QStringList found(const QString &sql)
    {
        plat::ClientDataSet ds;
        EXPECT_TRUE(calls->getData(sql, ds)) << sql.toStdString();
        QStringList out = untagged(column(&ds, QStringLiteral("Goodsid")), prefix);
        out.sort();
        return out;
    }

    QString prefix;
};

TEST_F(GoodsRulesTest, SimilarNamesMatchWhatWasTyped)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"50%", {"1"}},
        {"A_B", {"3"}},
        {"[x]", {"5"}},
        {"x", {"6"}},          // ends with: "[x]" is no match, the name itself is
        {"扳手500", {"2"}},    // the whole name
    };
    for (const auto &[typed, want] : cases)
        EXPECT_EQ(found(similarNameSql(QString::fromUtf8(typed))), want) << typed;
    EXPECT_EQ(found(sameIdSql(prefix + QStringLiteral("3"))), QStringList{"3"});
    EXPECT_EQ(found(sameIdSql(QStringLiteral("' or 1=1 --"))), QStringList());
}

TEST_F(GoodsRulesTest, RenameReachesEveryTableThatNamesTheGoodsAndOnlyFollowsTheGoodsRow)
{
    const QString oldId = prefix + QStringLiteral("1"), newId = prefix + QStringLiteral("9");
    const QString other = prefix + QStringLiteral("2");
    for (const QString &id : {oldId, other})
        exec(QStringLiteral("insert into GoodsStock(FDate,Deptid,Goodsid,Unit,Qty,Price,Amount) "
                            "values ('2024-05-01','001',%1,'个',2,10,20)")
                 .arg(QuotedStr(id)));
    exec(QStringLiteral("insert into tbPjaz(tbno,Fdate,Goodsid,CName,Unit) values (%1,'2024-05-01',%2,'扳手','个')")
             .arg(QuotedStr(prefix + QStringLiteral("P")), QuotedStr(oldId)));

    EXPECT_EQ(renameGoodsSql(oldId, oldId, false), QString()); // nothing to do
    // The call follows the goods row only: while the old goods is there, nothing moves.
    QString refusal;
    EXPECT_FALSE(calls->execMySQL(renameGoodsSql(oldId, other, false), refusal, true));
    EXPECT_TRUE(refusal.contains(QStringLiteral("还在物品资料中"))) << refusal.toStdString();
    // Every statement runs: a table or column the call names that the schema lacks fails here.
    exec(QStringLiteral("update Goods set Goodsid=%1,Unit='套' where Goodsid=%2 ").arg(QuotedStr(newId), QuotedStr(oldId))
         + renameGoodsSql(oldId, newId, true));

    auto stock = [&](const QString &id) {
        return rows(QStringLiteral("select Goodsid,Unit from GoodsStock where Goodsid=%1").arg(QuotedStr(id)));
    };
    EXPECT_EQ(stock(oldId), QStringList());
    EXPECT_EQ(stock(newId), QStringList{newId + QStringLiteral("|套")});
    EXPECT_EQ(stock(other), QStringList{other + QStringLiteral("|个")});
    EXPECT_EQ(rows(QStringLiteral("select Goodsid from tbPjaz where tbno=%1").arg(QuotedStr(prefix + QStringLiteral("P")))),
              QStringList{newId});
}

} // namespace
