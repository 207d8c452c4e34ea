// Tokens and tree shapes of formulas, including the repair rules of ill-formed text.
#include "FormulaTestUtil.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

using namespace formulatest;

namespace {
struct Case
{
    const char *text;
    const char *expected;
};
} // namespace

TEST(FormulaTokens, Table)
{
    // In these rows "1E5" stops the number at "1" because no digit follows the E, leaving "E5" as
    // a name. The ten-digit 1234567890 is an L (int64) token while the nine-digit one stays I. A
    // #13#10 run joined to its quotes merges into one S token, but spaced apart each piece is its
    // own string. "大于" is an operator only when set off by spaces. Unknown bytes in a row such as
    // "&^~`@" come out as one "?:" run.
    const Case cases[] = {
        {"1E5", "I:1 N:E5"},
        {"1e5 1e-5 $10 1.2.3", "F:1e5 F:1e-5 I:$10 F:1.2.3"},
        {"1234567890 123456789", "L:1234567890 I:123456789"},
        {"'it''s'", "S:it's"},
        {"'a'#13#10'b' x", "S:a\r\nb N:x"},
        {"'a' #13#10 'b'", "S:a S:\r\n S:b"},
        {"#$41", "S:A"},
        {"x = '", "N:x O:otEqual"},          // a quote as the last byte starts nothing
        {"'abc", "S:abc"},                    // an unterminated literal runs to the end
        {"\"dq\"'sq'", "S:dqsq"},
        {"a 大于 b", "N:a O:otGreat N:b"},
        {"a大于b", "N:a N:大于b"},
        {"a AND b or C Xor d", "N:a O:otAnd N:b O:otOr N:C O:otXor N:d"},
        {"x 不等于 y 小于等于 z", "N:x O:otNE N:y O:otLE N:z"},
        {"end div mod not IsNull", "O:otEnd O:otDiv O:otMod O:otNot O:otIsNull"},
        {"ifthen IFTHEN", "N:ifthen N:IFTHEN"}, // the function name, not the operator word
        {"1 /* c */ + 2", "I:1 C O:otAdd I:2"},
        {"{c} 1 + 2", "C ?:} I:1 O:otAdd I:2"},
        {"1 // c", "I:1 C"},
        {"a.b x1 _y@2", "N:a.b N:x1 N:_y@2"},
        {"a::b", "N:a O:otPrefix N:b"},
        {"x:=1;y", "N:x O:otAssign I:1 O:otEnd N:y"},
        {"a||b a|b", "N:a O:otStrAdd N:b N:a ?:| N:b"},
        {"a<>b a!=b a==b a>=b a<=b", "N:a O:otNE N:b N:a O:otNE N:b N:a O:otEqual N:b N:a O:otGE N:b N:a O:otLE N:b"},
        {"! % * + - / : < = > ? \\", "O:otNot O:otMod O:otMul O:otAdd O:otSub O:otFloatDiv O:otFix O:otLess "
                                     "O:otEqual O:otGreat O:otIfThen O:otDiv"},
        {"( ) , ; [ ]", "O:otLeft O:otRight O:otNext O:otEnd O:otVarLeft O:otVarRight"},
        {"1&^~`@2", "I:1 ?:&^~`@ I:2"},
    };
    // One parser serves every row: tokens() takes it by const reference and only calls PickNode on
    // it, so a row cannot change what the next row sees.
    TExprParser p;
    // Streaming c.text names the failing row in the message, since the loop alone does not say
    // which case failed.
    for (const Case &c : cases)
        EXPECT_EQ(tokens(p, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// A byte from 0x80 to 0x9F is not treated as the start of a two-byte character, so it cannot
// swallow the space after it.
TEST(FormulaTokens, GbkLeadBytesBelowA0AreSkipped)
{
    TExprParser p;
    // The bytes are '1', ' ', 0x85, ' ', '2', at positions 1 to 5 counting from one.
    QByteArray text("1 ");
    text.append(char(0x85));
    text.append(" 2");
    // PickNode counts positions from 1 and moves pos past what it consumed on each call.
    int pos = 1;
    TNodes pair;
    std::vector<int> starts;
    // A return of 0 means the text is used up, and pair[0].Pos of 0 means that step produced no
    // token. Only '1' at 1 and '2' at 5 start tokens, so the lone 0x85 at 3 yields nothing.
    while (p.PickNode(text, pos, pair) > 0)
        if (pair[0].Pos > 0)
            starts.push_back(pair[0].Pos);
    EXPECT_EQ(starts, (std::vector<int>{1, 5}));
}

TEST(FormulaParser, Shapes)
{
    // Operators of one level usually collect into one node (Add(a,b,c)), but xor nests and "a-b+c"
    // becomes Add(Sub(a,b),c). A stray ")" closes what came before it, so "1 + 2) * 3" gives
    // Mul(Add(1,2),3). Of two operands in a row, "1 2" keeps 1 but "a b" keeps b. "1, 2" leaves
    // two root children, joined by ", ". A leading or trailing operator with nothing to bind to is
    // dropped.
    const Case cases[] = {
        {"1+2*3", "Add(1,Mul(2,3))"},
        {"a+b+c", "Add(a,b,c)"},
        {"a-b-c", "Sub(a,b,c)"},
        {"a*b*c+d", "Add(Mul(a,b,c),d)"},
        {"(a+b)+c", "Add(Br(Add(a,b)),c)"},
        {"a-b+c", "Add(Sub(a,b),c)"},
        {"f(1,2,3)", "Call:f(1,2,3)"},
        {"f()", "Call:f()"},
        {"f(1,2", "Call:f(1,2)"},
        {"f(,1)", "Call:f(1)"},
        {"f(1,)", "Call:f(1)"},
        {"c?a:b", "IfThen(c,Fix(a,b))"},
        {"c?a,b", "IfThen(c,Fix(a,b))"},
        {"c?a", "IfThen(c,a)"},
        {"c1 ? a : c2 ? b : d", "IfThen(IfThen(c1,Fix(a,c2)),Fix(b,d))"},
        {"case(a>1:10, 0)", "Call:case(Fix(Great(a,1),10),0)"},
        {"x:=5", "Assign(x,5)"},
        {"x:=1;x+1", "Assign(x,1)"},
        {"x := 1 end x + 1", "Assign(x,1)"},
        // The assignment binds tighter than "?": x takes c, and the formula yields 1 or 2.
        {"x := c ? 1 : 2", "IfThen(Assign(x,c),Fix(1,2))"},
        {"-1", "Minus(1)"},
        {"2*-3", "Mul(2,Minus(3))"},
        {"x<>-1", "NE(x,Minus(1))"},
        {"x != +1", "NE(x,Plus(1))"},
        {"a = -1", "Equal(a,Minus(1))"},
        {"2*+-5", "Mul(2,Plus(Minus(5)))"},
        {"a - -b", "Sub(a,Minus(b))"},
        {"not a and b", "And(Not(a),b)"},
        {"a and not b", "And(a,Not(b))"},
        {"1 + !0", "Add(1,Not(0))"},
        {"a 大于 b", "Great(a,b)"},
        {"a.b::c+1", "Add(a.b::c,1)"},
        {"a::b + 1", "Add(a::b,1)"},
        {"s[2]", "Arr:s(2)"},
        {"y + s[2]", "Add(y,Arr:s(2))"},
        {"[x]", "VarLeft(x)"},
        {"'a' || 1", "StrAdd('a',1)"},
        {"a || b || c", "StrAdd(a,b,c)"},
        {"a and b and c or d", "Or(And(a,b,c),d)"},
        {"a xor b xor c", "Xor(Xor(a,b),c)"},
        {"7 \\ 2 % 3", "Mod(Div(7,2),3)"},
        {"IsNull x", "IsNull(x)"},
        {"Tax(1500.0,0.03)-0.0)", "Sub(Call:Tax(1500.0,0.03),0.0)"},
        {"1 + 2) * 3", "Mul(Add(1,2),3)"},
        {"1 + (2", "1"},
        {"(1+2", "Br(Add(1,2))"},
        {"1 2", "1"},
        {"a b", "b"},
        {"1E5", "1"},
        {"3 + * 4", "Mul(3,4)"},
        {"* 3", "3"},
        {"1 +", "1"},
        {"2^3", "2"}, // "^" is no operator: its byte is skipped
        {"1, 2", "1, 2"},
        {"'a' #13#10 'b'", "'a'"},
        {"/* only */ // comments", ""},
        {"   ", ""},
        {"", ""},
    };
    // Each parse() call begins with SetExpr, so the tree from one row does not carry into the
    // next.
    TExprParser p;
    for (const Case &c : cases)
        EXPECT_EQ(parse(p, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

TEST(FormulaParser, EmptyTextLeavesOneRootNode)
{
    TExprParser p;
    for (const char *text : {"", "  ", "{note}", "/* a */"}) {
        p.SetExpr(QString::fromUtf8(text));
        p.ParseExpr();
        // A size of 1 means only node 0, the root, exists; dumpTree returns an empty string for
        // that size, and CalcExpr yields an empty variant.
        EXPECT_EQ(p.Nodes().size(), 1u) << text;
        EXPECT_TRUE(p.CalcExpr().isEmpty()) << text;
    }
}

// 139 copies of "1+" give 278 characters, so "12345" begins at position 279 with length 5. The
// text is 283 characters long, so the position checked is above 255. The value is 139 ones plus
// 12345, which is 12484.
TEST(FormulaParser, TokensKeepTheirTruePositionsInLongFormulas)
{
    TExprParser p;
    QString text;
    for (int i = 0; i < 139; ++i)
        text += QStringLiteral("1+");
    text += QStringLiteral("12345");
    ASSERT_GT(text.size(), 255);
    p.SetExpr(text);
    p.ParseExpr();
    const TExprNode &last = p.Nodes().back();
    EXPECT_EQ(last.Pos, 279);
    EXPECT_EQ(last.Len, 5);
    EXPECT_EQ(p.CalcExpr(), plat::Variant(139 + 12345));
}

TEST(FormulaParser, NodeTextsLinksAndTreeCheck)
{
    TExprParser p;
    p.SetExpr(QStringLiteral("abs(x) || 'abc'"));
    p.ParseExpr();
    const TExprNodes &n = p.Nodes();
    // NodeToStr reads a node's name or identifier from these source bytes, so it is given them
    // along with the node.
    const QByteArray text = p.ExprBytes();
    QStringList texts;
    for (const TExprNode &node : n)
        texts << TExprParser::NodeToStr(text, node, false);
    // Nodes are numbered in source order. [0] is the root bracket, abs is [1] with x at [2], the
    // closing bracket is [3], "||" is [4] and the literal is [5].
    EXPECT_EQ(texts.join(QLatin1Char('|')),
              QStringLiteral("Oper: [0] otLeft|Oper: [1] otFunLeft,abs|Data: [2] Var: x|Oper: [3] otRight|"
                             "Oper: [4] otStrAdd|[5] Data: abc"));
    // With links shown, node 4 has Left 1 (the call) and Right -1, which means it has no next
    // sibling.
    EXPECT_EQ(TExprParser::NodeToStr(text, n[4], true), QStringLiteral("Oper: [4] otStrAdd,Left: 1, Right: -1"));

    // CheckTree returns 0 for a well-formed array and nonzero when a link leads back into the
    // tree.
    EXPECT_EQ(TExprParser::CheckTree(n), 0);
    TExprNodes cyclic = n;
    // Pointing the last node's Right at node 1 makes the sibling chain loop back to the call.
    cyclic[5].Right = 1; // 'abc' -> abs(x) again
    EXPECT_EQ(TExprParser::CheckTree(cyclic), 1);
    try {
        // SetNds checks the array before taking it: it throws ENodesDataError and keeps its
        // current nodes.
        p.SetNds(cyclic);
        ADD_FAILURE() << "a cyclic node array was installed";
    } catch (const ENodesDataError &e) {
        EXPECT_STREQ(e.what(), "Nodes reference error");
    }
    EXPECT_EQ(p.Nodes()[5].Right, -1) << "the parser's nodes stay as they were";

    TExprParser other;
    other.SetExpr(QStringLiteral("abs(x) || 'abc'"));
    // The copied nodes record positions in the source text, so the same text is set first. The
    // nodes are then evaluated without ParseExpr: with x = -2, abs gives 2 and "||" appends "abc",
    // giving "2abc".
    other.SetNds(n);
    other.SetVar(QStringLiteral("x"), -2);
    EXPECT_EQ(other.CalcExpr(), plat::Variant(QStringLiteral("2abc")));
}

TEST(FormulaParser, TreeViewShowsTheNodes)
{
    TExprParser p;
    p.SetExpr(QStringLiteral("1+abs(x)"));
    p.ParseExpr();
    QTreeWidget tree;
    // DispTree hangs the tree under a single "Expr" item. Each item is labelled with its node
    // index, so Add shows as [2], after its left operand [1].
    TExprShow::DispTree(p.ExprBytes(), &tree, p.Nodes());
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem *top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("Expr"));
    ASSERT_EQ(top->childCount(), 1);
    QTreeWidgetItem *add = top->child(0);
    EXPECT_EQ(add->text(0), QStringLiteral("Oper: [2] otAdd"));
    ASSERT_EQ(add->childCount(), 2);
    EXPECT_EQ(add->child(0)->text(0), QStringLiteral("Data: [1] 1"));
    EXPECT_EQ(add->child(1)->text(0), QStringLiteral("Oper: [3] otFunLeft,abs"));
    EXPECT_EQ(add->child(1)->child(0)->text(0), QStringLiteral("Data: [4] Var: x"));
    EXPECT_TRUE(add->isExpanded());

    // The stored form: every item has its first-child subtree, then its next-sibling subtree.
    TExprShow::DispBTree(p.ExprBytes(), &tree, p.Nodes());
    // After DispBTree the tree is fetched again from the top. In this form the next sibling
    // appears as a child, so abs [3] hangs under "1" and not beside it under Add.
    top = tree.topLevelItem(0);
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("Oper: [2] otAdd"));
    EXPECT_EQ(top->child(0)->child(0)->text(0), QStringLiteral("Data: [1] 1"));
    EXPECT_EQ(top->child(0)->child(0)->child(0)->text(0), QStringLiteral("Oper: [3] otFunLeft,abs"));
}

// The strict check refuses characters it does not know wherever they stand, the very end of
// the formula included (the pay run and the formula editor ask it before a formula is used).
TEST(FormulaSyntax, UnknownCharactersAreRefusedWhereverTheyStand)
{
    // An empty reason means the formula is accepted.
    struct Case { const char *text; const char *reason; };
    const Case cases[] = {
        {"工资.基本工资*1.1", ""},
        {"工资.基本工资*1.1@", "无法识别的字符“@”"},
        {"工资.基本工资*1.1@  ", "无法识别的字符“@”"},
        {"@工资.基本工资*1.1", "无法识别的字符“@”"},
        {"工资.基本工资*1.1  ", ""},
        {"x@+1", ""},              // "@" inside a name is part of it
        {"'abc'", ""},             // a string ending the formula
        {"1+\"abc\"", ""},
        {"'abc'@", "无法识别的字符“@”"},
        {"1+2{note}", ""},         // a brace comment ending it
        {"1+2/*note*/", ""},
    };
    TExprParser p;
    for (const Case &c : cases)
        EXPECT_EQ(p.CheckSyntax(QString::fromUtf8(c.text)), QString::fromUtf8(c.reason)) << c.text;
}
