// The shared code tree and the pickers' statements, run against the server.
#include "CodeTree.h"
#include "Fixture.h"
#include "PickerSql.h"

#include <QTreeWidget>

using namespace ormalt;

namespace {
// Builds one string for the whole tree so a single EXPECT_EQ checks every node: each node gives
// its code, '<', its parent's code or "-" when the parent index is negative, ':' and its level, in
// the order the codes were added, e.g. "001002<001:1".
QString shape(const CodeTreeBuilder &b)
{
    // "code<parent:level" per node, in input order
    QStringList r;
    // parent is an index into the same nodes() list, which is why the parent's code is read back
    // through nodes()[n.parent].
    for (const CodeTreeNode &n : b.nodes())
        r << n.code + QLatin1Char('<') + (n.parent < 0 ? QStringLiteral("-") : b.nodes()[n.parent].code)
                 + QLatin1Char(':') + QString::number(n.level);
    return r.join(QLatin1Char(' '));
}
} // namespace

// The expected shapes give each code the parent whose code is the child's code minus its last
// three characters, e.g. "1234" hangs under "1", while "12" has nothing left to strip and stays at
// the top.
TEST(CodeTree, ParentsAndLevelsByThreeCharacterSteps)
{
    struct Case
    {
        QStringList codes;
        QString expected;
    } cases[] = {
        {{"001", "001002", "003", "003001"}, "001<-:0 001002<001:1 003<-:0 003001<003:1"},
        // a missing parent puts the node at the top
        {{"001", "003001"}, "001<-:0 003001<-:0"},
        {{"001", "001001", "002001"}, "001<-:0 001001<001:1 002001<-:0"},
        // three levels, children before parents in the input
        {{"001001001", "001", "001001"}, "001001001<001001:2 001<-:0 001001<001:1"},
        // short codes are top nodes; 4-character code hangs under its 1-character prefix
        {{"1", "12", "1234"}, "1<-:0 12<-:0 1234<1:1"},
    };
    // Each case gets a fresh builder; the names "n"+code play no part in shape().
    for (const Case &c : cases) {
        CodeTreeBuilder b;
        for (const QString &code : c.codes)
            b.add(code, QStringLiteral("n") + code);
        // build() runs only after every add(), because a child may come before its parent in the
        // input (the three-level case) and its parent can only be found once all codes are known.
        b.build();
        EXPECT_EQ(shape(b), c.expected) << c.codes.join(QLatin1Char(',')).toStdString();
    }
    // parentCode() is static, and a three-character code has no parent code, so it yields an empty
    // string.
    EXPECT_EQ(CodeTreeBuilder::parentCode(QStringLiteral("001002")), QStringLiteral("001"));
    EXPECT_EQ(CodeTreeBuilder::parentCode(QStringLiteral("001")), QString());
}

// The widget test adds a node, its child and an orphan whose parent "005" was never added.
TEST(CodeTree, FillsAWidgetUnderTheRoot)
{
    CodeTreeBuilder b;
    b.add(QStringLiteral("001"), QStringLiteral("工程部"));
    b.add(QStringLiteral("001002"), QStringLiteral("一号仓"));
    b.add(QStringLiteral("005001"), QStringLiteral("孤儿"));
    QTreeWidget tree;
    QTreeWidgetItem *root = b.fillTree(&tree, QStringLiteral("全部"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("全部"));
    ASSERT_EQ(root->childCount(), 1);
    // Item text is "[code]name", and the code itself is kept under CodeRole.
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("[001]工程部"));
    EXPECT_EQ(root->child(0)->child(0)->text(0), QStringLiteral("[001002]一号仓"));
    // the node whose parent is missing stands beside the root
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0), root);
    EXPECT_EQ(tree.topLevelItem(1)->data(0, CodeTreeBuilder::CodeRole).toString(), QStringLiteral("005001"));
    EXPECT_TRUE(root->child(0)->isExpanded());
    EXPECT_EQ(CodeTreeBuilder::findItem(&tree, QStringLiteral("001002")), root->child(0)->child(0));
    // findItem() matches the whole code, so the prefix "0010" finds nothing.
    EXPECT_EQ(CodeTreeBuilder::findItem(&tree, QStringLiteral("0010")), nullptr);
    // without a root text the nodes are the top items
    b.fillTree(&tree);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
}

TEST(PickerSql, QuotingAndPatternEscapes)
{
    // A single quote is doubled and the whole value is wrapped in quotes.
    EXPECT_EQ(quoted(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // The input is trimmed, % and _ are bracketed so they match literally, the quote is doubled,
    // and the text is wrapped in % on both sides after a leading " and c like".
    EXPECT_EQ(likeCondition(QStringLiteral("c"), QStringLiteral(" 5%_a' ")),
              QStringLiteral(" and c like '%5[%][_]a''%'"));
    // EndsWith puts % only in front of the text.
    EXPECT_EQ(likeCondition(QStringLiteral("c"), QStringLiteral("01"), Match::EndsWith),
              QStringLiteral(" and c like '%01'"));
    // A blank value gives an empty string, so the caller adds no condition at all.
    EXPECT_EQ(likeCondition(QStringLiteral("c"), QStringLiteral("   ")), QString());
}

// Against the fixture data, G4 has bUse 0 and never appears. "50%" finds G1 ("扳手50%") but not G2
// ("扳手500"). Kind "001" ends all of 001, 001001 and 002001, while "1001" ends only 001001. Barcode
// "690" excludes G2, whose Barcode2 is empty, and G3, whose BarCode1 is 777. Pym "bs" finds "BS"
// and "BS5".
TEST_F(PickerTest, GoodsConditionsOnTheServer)
{
    const QStringList id{QStringLiteral("Goodsid")};
    struct Case
    {
        GoodsConditions c;
        QStringList expected;
    } cases[] = {
        {{}, {"G1", "G2", "G3"}},  // active goods only
        // "%" typed matches itself: only the name with a literal percent sign
        {{.name = "50%"}, {"G1"}},
        {{.name = "扳手"}, {"G1", "G2"}},
        // kind ends with the text
        {{.kind = "001"}, {"G1", "G2", "G3"}},
        {{.kind = "1001"}, {"G2"}},
        // both barcodes must contain the text
        {{.barcode = "690"}, {"G1"}},
        {{.goodsId = "G2"}, {"G2"}},
        {{.goodsId = "x' or '1'='1"}, {}},
        // a department: its goods and goods without one
        {{.deptId = "001002"}, {"G1", "G2"}},
        {{.pym = "bs"}, {"G1", "G2"}},
        {{.specs = "s2"}, {"G2"}},
        {{.name = "扳手", .specs = "S1"}, {"G1"}},  // conditions add up
    };
    // The rows are sorted because the statement fixes no order the cases could rely on.
    for (const Case &c : cases) {
        QStringList got = rows(goodsSql(c.c), id);
        got.sort();
        EXPECT_EQ(got, c.expected) << goodsSql(c.c).toStdString();
    }
}

TEST_F(PickerTest, RecordPickerStatementsOnTheServer)
{
    // The "_" typed as a customer name matches only the literal underscore in "乙_公司", so HT001 is
    // left out.
    EXPECT_EQ(rows(contractSql({.custName = "_"}), {"billno"}), QStringList{"HT002"});
    EXPECT_EQ(rows(contractSql({}), {"billno"}), (QStringList{"HT001", "HT002"}));
    EXPECT_EQ(rows(customerSql({.custName = "乙_"}), {"custno"}), QStringList{"C2"});
    EXPECT_EQ(rows(customerSql({.custName = "甲_"}), {"custno"}), QStringList{});
    // Kind 0 gives the income row (iType 0), kind 1 the expense row (iType 1), and kind 2 gives
    // both.
    EXPECT_EQ(rows(iandeSql(0), {"Itemno"}), QStringList{"01"});
    EXPECT_EQ(rows(iandeSql(1), {"Itemno"}), QStringList{"02"});
    EXPECT_EQ(rows(iandeSql(2), {"Itemno"}), (QStringList{"01", "02"}));
    EXPECT_EQ(iandeCaption(0), QStringLiteral("选择收入类别..."));
    EXPECT_EQ(iandeCaption(2), QStringLiteral("选择收入/支出类别..."));

    const QStringList emp{"empid"};
    // E3 is the only employee whose rylb is 离职.
    EXPECT_EQ(rows(employeeSql(QStringLiteral("and rylb='在职'")), emp), (QStringList{"E1", "E2", "E4"}));
    // With the second flag false, department "001" also takes in E2 from "001002"; with it true,
    // only the exact department is taken.
    EXPECT_EQ(rows(employeeSql(employeeDeptCondition("001", false, false)), emp), (QStringList{"E1", "E2"}));
    EXPECT_EQ(rows(employeeSql(employeeDeptCondition("001", true, false)), emp), QStringList{"E1"});
    // O'Neil is found only if the quote in the value is doubled inside the statement.
    EXPECT_EQ(rows(employeeSql(employeeConditions({.empNo = "O'Neil"})), emp), QStringList{"E4"});
    EXPECT_EQ(rows(employeeSql(employeeConditions({.name = "'N"})), emp), QStringList{"E4"});

    PurchaseConditions pc;
    // With the default conditions, CG2 (bTrans 0) and CG3 are left out.
    EXPECT_EQ(rows(purchaseSql(pc), {"BillNo"}), QStringList{"CG1"});  // CG3 has iState 1
    // With audited false, the unposted CG2 comes back instead.
    pc.audited = false;
    EXPECT_EQ(rows(purchaseSql(pc), {"BillNo"}), QStringList{"CG2"});
    pc.audited = true;
    pc.useDates = true;
    pc.from = QDate(2026, 1, 4);
    pc.to = QDate(2026, 1, 5);
    // Over Jan 4–5 only CG3 falls inside (created on Jan 5), and it is already excluded, so
    // nothing is returned.
    EXPECT_EQ(rows(purchaseSql(pc), {"BillNo"}), QStringList{});
    pc.from = QDate(2026, 1, 3);
    pc.to = QDate(2026, 1, 3);  // the end day counts whole
    pc.provNo = "P1";
    // CG1 was created on 2026-01-03, so a range of that one day must include the whole day; P1
    // narrows the result further.
    EXPECT_EQ(rows(purchaseSql(pc), {"BillNo"}), QStringList{"CG1"});
    EXPECT_EQ(rows(purchaseLinesSql("CG1"), {"ItemNo"}), (QStringList{"1", "2", "3"}));
}

TEST_F(PickerTest, LedgerDirectionFollowsTheMovementKind)
{
    // G1 has four movements: kinds 4 and 8, whose iDir is 1, kind 29, whose iDir is -1, and kind
    // 77, which has no Inoutkinds row.
    LedgerConditions c;
    c.goodsId = "G1";
    const QStringList kind{"inoutid"};
    EXPECT_EQ(rows(ledgerSql(c), kind), (QStringList{"4", "8", "29", "77"}));  // oldest first
    c.direction = Direction::In;
    EXPECT_EQ(rows(ledgerSql(c), kind), (QStringList{"4", "8"}));  // the return from a department is inbound
    c.direction = Direction::Out;
    EXPECT_EQ(rows(ledgerSql(c), kind), (QStringList{"29", "77"}));  // an unknown kind counts as outbound
    c.direction = Direction::All;
    c.deptId = "003";
    // Department "003" holds the Jan 6 movement (kind 8) and the Feb 1 movement (kind 77).
    EXPECT_EQ(rows(ledgerSql(c), kind), (QStringList{"8", "77"}));
    c.deptId.clear();
    c.useDates = true;
    c.from = QDate(2026, 1, 6);
    c.to = QDate(2026, 1, 7);
    // The range Jan 6–7 keeps kinds 8 and 29 and drops the movements of Jan 5 and Feb 1.
    EXPECT_EQ(rows(ledgerSql(c), kind), (QStringList{"8", "29"}));
    // The quote in the injected id is escaped, so the whole text is looked up as an id and matches
    // no goods.
    c.goodsId = "G1' or '1'='1";
    c.useDates = false;
    EXPECT_EQ(rows(ledgerSql(c), kind), QStringList{});
}

// add() takes a direction, a quantity and an amount. Direction 1 counts as inbound, while -1 and a
// null direction both count as outbound. Inbound: 10+2=12 for 100+20=120 over 2 rows. Outbound:
// 3+1=4 for 30.5+1.333=31.833, shown as 31.83. The net is 12−4=8 for 120−31.833=88.167, shown as
// 88.17.
TEST(LedgerBalance, TextWithTwoDecimals)
{
    LedgerBalance b;
    b.add(QVariant(1), 10, 100);
    b.add(QVariant(1), 2, 20);
    b.add(QVariant(-1), 3, 30.5);
    b.add(QVariant(), 1, 1.333);
    EXPECT_EQ(b.text(), QStringLiteral("入库数:12.00,金额:120.00,[笔数:2]\r\n出库数:4.00,金额:31.83,[笔数:2]\r\n"
                                       "入库-出库:8.00,金额88.17"));
    // An empty balance still prints all three lines, with zeros.
    EXPECT_EQ(LedgerBalance().text(), QStringLiteral("入库数:0.00,金额:0.00,[笔数:0]\r\n出库数:0.00,金额:0.00,[笔数:0]\r\n"
                                                     "入库-出库:0.00,金额0.00"));
}
