// The parse against a reference: a plain, slow reading of the formula language's parse and
// repair rules over the tokenizer's tokens, kept here as the rules stood when the parse was
// made fast. Every node of every tree (kind, operator, data type, position, length, text,
// number, links, flags, identifier entry) must come out the same, for well-formed and
// ill-formed formulas alike, and for a formula read again with other values written in.
#include "FormulaTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

using namespace formulatest;

namespace {

// ---- the reference parse --------------------------------------------------------------

int refLevel(TExprOperType op)
{
    static const int levels[33] = {0,  100, 100, 200, 200, 300, 300, 200, 200, 300, 20,  400, 30, 100, 50,  400, 40,
                                   80, 80,  80,  80,  80,  80,  300, 500, 500, 30,  1000, 60, 70,  70,  70,  10};
    return (op >= 0 && op <= otEnd) ? levels[op] : 0;
}

bool oneOf(TExprOperType op, std::initializer_list<TExprOperType> set)
{
    return std::find(set.begin(), set.end(), op) != set.end();
}

bool refPrefix(TExprOperType op)
{
    return oneOf(op, {otPlus, otMinus, otNot, otLeft, otFunLeft, otIsNull, otVarLeft, otGetArray});
}
bool refOpening(TExprOperType op) { return oneOf(op, {otLeft, otFunLeft, otVarLeft, otGetArray}); }
bool refClosing(TExprOperType op) { return oneOf(op, {otRight, otVarRight, otEnd}); }
bool refLeftOperand(TExprOperType op)
{
    return oneOf(op, {otAdd, otSub, otMul, otDiv, otMod, otFloatDiv, otRight, otStrAdd, otAssign, otNext, otGreat,
                      otLess, otEqual, otGE, otLE, otNE, otVarRight, otFix, otAnd, otOr, otXor, otEnd});
}

// Does the operator a (on the stack) bind at least as tightly as b?
bool refBinds(TExprOperType a, TExprOperType b)
{
    int r = refLevel(a) - refLevel(b);
    if (b == otNext)
        r = 1;
    if (a == otNext)
        r = -1;
    if (refOpening(a))
        r = -1;
    if (refClosing(b))
        r = 1;
    if (refPrefix(b))
        r = -1;
    return r >= 0;
}

struct RefParse
{
    TExprNodes n;
    std::vector<int> operands, operators;

    TExprOperType op(int i) const { return n[std::size_t(i)].OperType; }
    TExprNode &at(int i) { return n[std::size_t(i)]; }

    void linkTop(int child)
    {
        if (!operators.empty())
            at(operators.back()).Left = child;
    }

    bool push(int c, bool discardTest)
    {
        operators.push_back(c);
        if (operators.size() > 1)
            at(operators[operators.size() - 2]).Left = c;
        if (!operands.empty())
            at(c).Left = operands.back();
        if (discardTest && operands.empty() && !(refPrefix(op(c)) || op(c) == otAdd || op(c) == otSub)) {
            operators.pop_back();
            return true;
        }
        return false;
    }

    // The last operand a binary node took (kept per node slot for the whole parse, whatever
    // later takes that slot), trusted while nothing follows it; else the links are walked
    // (at most 100,000 steps: ill-formed text can link a node to itself).
    std::vector<int> tail;
    int lastChild(int node)
    {
        const int t = tail[std::size_t(node)];
        if (t > 0 && at(t).Right <= 0)
            return t;
        int last = at(node).Left;
        int guard = 0;
        while (last > 0 && at(last).Right > 0 && ++guard < 100000)
            last = at(last).Right;
        return last;
    }

    void reduce(int c, TExprNodeType prevType, TExprOperType prevOp)
    {
        const TExprOperType cOp = op(c);
        int firstComma = -1;
        TExprOperType lastReduced = otNop;
        int lastFix = -1;
        while (!operators.empty() && refBinds(op(operators.back()), cOp)) {
            const int o = operators.back();
            operators.pop_back();
            int r = -1;
            if (!operands.empty()) {
                r = operands.back();
                operands.pop_back();
            }
            const TExprOperType oOp = op(o);
            const bool closes = ((cOp == otRight || cOp == otEnd) && (oOp == otLeft || oOp == otFunLeft))
                || (cOp == otVarRight && (oOp == otVarLeft || oOp == otGetArray));
            if (closes) {
                if (prevType == ntOper && refOpening(prevOp)) {
                    if (r >= 0)
                        operands.push_back(r);
                    at(o).Left = -1;
                    operands.push_back(o);
                } else if (r >= 0) {
                    at(o).Left = r;
                    operands.push_back(o);
                } else {
                    at(o).Left = -1;
                }
                if (firstComma >= 0)
                    at(firstComma).Right = -1;
                return;
            }
            if (oOp == otIfThen && lastReduced == otFix) {
                if (!operands.empty()) {
                    const int l = operands.back();
                    at(o).Left = l;
                    at(l).Right = lastFix;
                    operands.back() = o;
                }
                linkTop(o);
            } else if (refPrefix(oOp)) {
                if (r >= 0) {
                    at(o).Left = r;
                    at(o).Right = -1;
                    operands.push_back(o);
                }
                linkTop(o);
            } else if (oOp == otNext) {
                if (r >= 0 && !operands.empty())
                    at(operands.back()).Right = r;
                at(o).Left = r;
                if (firstComma < 0)
                    firstComma = o;
            } else if (!operands.empty() && r >= 0) {
                const int l = operands.back();
                if (at(l).NodeType == ntOper && at(l).OperType == oOp
                    && oneOf(oOp, {otAdd, otSub, otMul, otStrAdd, otAnd, otOr})) {
                    at(o).Left = at(l).Left;
                    const int last = lastChild(l);
                    if (last > 0)
                        at(last).Right = r;
                    else
                        at(o).Left = r;
                } else {
                    at(o).Left = l;
                    at(l).Right = r;
                }
                tail[std::size_t(o)] = r;
                operands.back() = o;
                linkTop(o);
            } else {
                linkTop(o);
            }
            lastReduced = oOp;
            if (oOp == otFix)
                lastFix = o;
        }
        if (firstComma >= 0)
            at(firstComma).Right = -1;
        if (!refClosing(cOp))
            push(c, false);
    }
};

double refNumber(const ExprRawToken &t)
{
    static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (!t.PlainNumber)
        return 0.0;
    return t.Fraction > 0 ? double(t.Digits) / pow10[t.Fraction] : double(t.Digits);
}

TExprNodes referenceParse(const TExprParser &parser, const QByteArray &text)
{
    RefParse p;
    p.n.resize(1);
    InitNode(p.n[0]);
    if (text.isEmpty())
        return p.n;
    const int len = int(text.size());
    p.tail.assign(std::size_t(len) + 2, -1);
    int g = 1, pos = 1;
    bool end = false;
    while (!end) {
        ExprRawToken t;
        QByteArray literal;
        bool got = pos <= len && parser.ScanToken(text, pos, t, literal);
        bool synthetic = false;
        if (!got) {
            end = synthetic = true;
            t = ExprRawToken();
            t.NodeType = ntOper;
            t.OperType = otEnd;
            t.Pos = len + 1;
        }
        if (t.Pos == 0 || t.NodeType == ntComment)
            continue;
        const TExprNodeType prevType = p.at(g - 1).NodeType;
        const TExprOperType prevOp = p.at(g - 1).OperType;
        if (std::size_t(g) >= p.n.size())
            p.n.emplace_back();
        TExprNode &tn = p.at(g);
        InitNode(tn);
        tn.NodeType = t.NodeType;
        tn.OperType = t.OperType;
        tn.DataType = t.DataType;
        tn.Id = g;
        tn.Pos = t.Pos;
        tn.Len = t.Len;
        if (t.DataType == dtStr && t.NodeType == ntData)
            tn.Text = literal;
        tn.Number = refNumber(t);
        tn.Flags = t.PlainNumber ? nfRead : 0;
        tn.Iden = t.Iden;

        if (tn.NodeType == ntData) {
            p.operands.push_back(g++);
            continue;
        }
        if (tn.NodeType == ntIden) {
            TExprNode &before = p.at(g - 1);
            if (before.OperType == otPrefix) {
                before.Len = tn.Pos + tn.Len - before.Pos;
                before.Iden = 0;
                continue;
            }
            ++g;
            continue;
        }
        if (tn.NodeType != ntOper)
            continue;

        int c = g;
        if (prevType == ntIden) {
            TExprNode &name = p.at(g - 1);
            if (tn.OperType == otLeft || tn.OperType == otVarLeft) {
                name.NodeType = ntOper;
                name.OperType = tn.OperType == otLeft ? otFunLeft : otGetArray;
                c = --g;
            } else if (tn.OperType == otPrefix) {
                name.OperType = otPrefix;
                continue;
            } else {
                name.NodeType = ntData;
                name.DataType = dtVar;
                p.operands.push_back(g - 1);
            }
        } else if (prevType == ntOper || p.operands.empty()) {
            if ((tn.OperType == otSub || tn.OperType == otAdd) && !oneOf(prevOp, {otRight, otVarRight, otPrefix, otEnd}))
                tn.OperType = tn.OperType == otSub ? otMinus : otPlus;
        }
        if (p.op(c) == otNext && !p.operators.empty() && p.op(p.operators.back()) == otIfThen)
            p.at(c).OperType = otFix;
        while (g - 1 >= 1 && p.at(g - 1).NodeType == ntOper && refLeftOperand(p.op(c))
               && !(refOpening(p.op(g - 1)) || refClosing(p.op(g - 1)))) {
            p.at(g - 1).OperType = p.op(c);
            c = --g;
            if (!p.operators.empty() && p.operators.back() == g)
                p.operators.pop_back();
        }
        const TExprOperType cOp = p.op(c);
        bool discarded = false;
        if (p.operators.empty()) {
            if (!refClosing(cOp))
                discarded = p.push(c, true);
        } else if (!refBinds(p.op(p.operators.back()), cOp)) {
            discarded = p.push(c, true);
        } else {
            p.reduce(c, prevType, prevOp);
        }
        if (discarded)
            continue;
        g = synthetic ? c : c + 1;
        if (cOp == otEnd)
            end = true;
    }
    TExprNode &root = p.at(0);
    root.NodeType = ntOper;
    root.OperType = otLeft;
    root.Left = p.operands.empty() ? 0 : p.operands.front();
    p.n.resize(std::size_t(g));
    return p.n;
}

// ---- comparing trees ------------------------------------------------------------------

QString nodeText(const TExprNode &n)
{
    return QStringLiteral("[%1] kind %2 op %3 type %4 pos %5 len %6 text '%7' number %8 left %9 right %10 "
                          "flags %11 iden %12 value %13")
        .arg(n.Id)
        .arg(int(n.NodeType))
        .arg(int(n.OperType))
        .arg(int(n.DataType))
        .arg(n.Pos)
        .arg(n.Len)
        .arg(QString::fromLatin1(n.Text.toHex()))
        .arg(n.Number, 0, 'g', 17)
        .arg(n.Left)
        .arg(n.Right)
        .arg(n.Flags)
        .arg(n.Iden)
        .arg(n.Value.isEmpty() ? QStringLiteral("none") : n.Value.debugString());
}

// Empty when the parser's nodes are the reference's, else the first difference.
QString difference(TExprParser &p, const QByteArray &text)
{
    p.SetExprBytes(text);
    p.ParseExpr();
    const TExprNodes expected = referenceParse(p, text);
    const TExprNodes &got = p.Nodes();
    if (got.size() != expected.size())
        return QStringLiteral("%1 nodes, the reference has %2").arg(got.size()).arg(expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const QString a = nodeText(got[i]), b = nodeText(expected[i]);
        if (a != b || got[i].Text.isNull() != expected[i].Text.isNull())
            return QStringLiteral("node %1:\n  parsed    %2\n  reference %3").arg(i).arg(a, b);
    }
    return QString();
}

// Pieces formulas are made of, ill-formed runs and all: numbers of every form, names,
// operator words, strings, comments, unknown bytes, every operator and bracket.
const char *const kPieces[] = {
    "1", "22", "4200.00", "0.005", "15.50", "1234567890", "1e5", "1e-5", "$1F", "1.2.3", "1E5", ".5", "7.",
    "12345678901234567", "x", "基本工资", "a.b", "_y@2", "round", "iif", "Tax", "abs", "a::b", "::", "and", "or",
    "xor", "not", "div", "mod", "IsNull", "end", "大于", "不等于", "'s'", "'it''s'", "\"dq\"", "#13#10", "'",
    "/* c */", "{c}", "// c\n", "&", "^", "@", "+", "-", "*", "/", "\\", "%", ":=", "==", "=", "<>", "!=", ">=",
    "<=", "<", ">", "?", ":", "||", "!", "(", ")", "[", "]", ",", ";", " ", "  ",
};

QByteArray randomFormula(std::mt19937 &rng)
{
    QByteArray out;
    const int count = int(rng() % 24);
    for (int k = 0; k < count; ++k) {
        out += plat::toGb18030(QString::fromUtf8(kPieces[rng() % std::size(kPieces)]));
        if (rng() % 3 == 0)
            out += ' ';
    }
    return out;
}

// A well-formed formula of the pay run's kind: sums, products, calls, conditions.
QByteArray payFormula(std::mt19937 &rng, int depth)
{
    const auto number = [&rng]() -> QByteArray {
        return QByteArray::number(int(rng() % 100000)) + '.' + QByteArray::number(int(rng() % 100)).rightJustified(2, '0');
    };
    if (depth <= 0)
        return rng() % 4 == 0 ? QByteArray::number(int(rng() % 30)) : number();
    switch (rng() % 7) {
    case 0: return "round(" + payFormula(rng, depth - 1) + ",2)";
    case 1: return "iif(" + payFormula(rng, depth - 1) + ">=" + number() + "," + payFormula(rng, depth - 1) + ",0)";
    case 2: return "Tax(" + number() + ",0.10)";
    case 3: return "(" + payFormula(rng, depth - 1) + ")";
    case 4: return payFormula(rng, depth - 1) + "*" + number();
    case 5: return payFormula(rng, depth - 1) + "-" + payFormula(rng, depth - 1);
    default: return payFormula(rng, depth - 1) + "+" + payFormula(rng, depth - 1);
    }
}

// The same formula with other numbers written in (as the pay run does row by row).
QByteArray otherNumbers(const QByteArray &text, std::mt19937 &rng)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '1' && c <= '9' && rng() % 2 == 0)
            out += char('1' + rng() % 9);
        else
            out += c;
    }
    return out;
}

} // namespace

TEST(FormulaParseAgreement, TablesOfShapesAndRepairs)
{
    const char *const texts[] = {
        "", "   ", "1+2*3", "a+b+c", "a-b+c", "(a+b)+c", "f(1,2,3)", "f()", "f(1,2", "f(,1)", "f(1,)",
        "c?a:b", "c?a,b", "c?a", "c1 ? a : c2 ? b : d", "case(a>1:10, 0)", "x:=1;x+1", "x := 1 end x + 1",
        "x := c ? 1 : 2", "2*+-5", "a - -b", "not a and b", "a.b::c+1", "a::b + 1", "a::", "::b", "s[2]", "[x]",
        "y + s[2]", "a || b || c", "a xor b xor c", "7 \\ 2 % 3", "IsNull x", "Tax(1500.0,0.03)-0.0)", "1 + 2) * 3",
        "1 + (2", "1 2", "a b", "3 + * 4", "* 3", "1 +", "2^3", "1, 2", "'a' #13#10 'b'", "/* only */ // comments",
        "round(4200.00+800.00+350.00+22*15.50+iif(22>=21,200.00,0)+120.00+60.00-4200.00*0.08-4200.00*0.02"
        "-4200.00*0.005-Tax(1325.00,0.10)-105.00-50.00,2)",
        "round(基本工资+岗位工资+出勤天数*餐补+iif(出勤天数>=21,全勤奖,0)-Tax(应税额,0.10)-速算扣除,2)",
    };
    TExprParser p;
    for (int round = 0; round < 3; ++round) // later rounds: every shape is one met before
        for (const char *text : texts)
            EXPECT_EQ(difference(p, plat::toGb18030(QString::fromUtf8(text))).toStdString(), "") << text;
}

TEST(FormulaParseAgreement, RandomFormulasWellAndIllFormed)
{
    std::mt19937 rng(4242);
    TExprParser p;
    std::vector<QByteArray> seen;
    for (int n = 0; n < 6000; ++n) {
        QByteArray text;
        const int kind = int(rng() % 4);
        if (kind == 0 && !seen.empty())
            text = otherNumbers(seen[rng() % seen.size()], rng); // a shape met before, other values
        else if (kind == 1)
            text = payFormula(rng, int(rng() % 5));
        else
            text = randomFormula(rng);
        if (seen.size() < 400)
            seen.push_back(text);
        ASSERT_EQ(difference(p, text).toStdString(), "") << plat::fromGb18030(text).toStdString();
    }
}

// A name registered or removed between two parses of the same text changes its meaning (an
// operator word becomes a name, a name an operator word); the tree must follow.
TEST(FormulaParseAgreement, IdentifierChangesBetweenParses)
{
    TExprParser p;
    const QByteArray text("a plus b plus c");
    EXPECT_EQ(difference(p, text).toStdString(), "");
    p.RegisterIden(QStringLiteral("plus"), itOper, otAdd);
    EXPECT_EQ(difference(p, text).toStdString(), "");
    EXPECT_EQ(dumpTree(p), QStringLiteral("Add(a,b,c)"));
    p.UnRegisterIden(QStringLiteral("plus"));
    EXPECT_EQ(difference(p, text).toStdString(), "");
    EXPECT_EQ(dumpTree(p), QStringLiteral("c"));
}

// Formulas of one shape, one after the other, whose numbers change form (plain decimals,
// exponents, too many digits, two points) and whose names change meaning, parsed back to back:
// no token may carry anything of the one read before it at its place.
TEST(FormulaParseAgreement, ValuesChangeFormInAShapeMetBefore)
{
    const char *const texts[] = {
        "x*1.5+round(2.25,2)-y", "x*1.5+round(2.25,2)-y",  "x*1e5+round(2.25,2)-y",
        "x*1.5+round(2.25,2)-y", "x*1.2.3+round(.5,2)-y",   "x*1234567890123456.5+round(7.,2)-y",
        "x*1.5+round(2.25,2)-y", "abs*0.5+round(2.25,2)-pi", "x*1.5+round(2.25,2)-y",
    };
    TExprParser p;
    for (const char *text : texts)
        EXPECT_EQ(difference(p, QByteArray(text)).toStdString(), "") << text;
}

// The parse reads common tokens by steps of their own and leaves everything else, the end of
// the text included, to the general step: a 0 byte inside the text is an unknown byte there,
// not the end; an end inside the text ends the parse wherever it stands, after any kind of
// token; a number's tail ("e", "#", a second point) is read whole right before an operator;
// a Chinese name that ends in a blank is no token.
TEST(FormulaParseAgreement, ZeroBytesEndsAndNumberTailsBetweenCommonTokens)
{
    using namespace std::string_view_literals;
    const std::string_view texts[] = {
        "1+\0" "2*3"sv, "a\0b+1"sv,   "round(\0x,2)+y"sv, "\0"sv,     "x+1\0"sv,
        "1;2+3"sv,       "a+b end c*d"sv, "f(1,2;3)"sv,       "x*2;"sv,   "1e5+2e-3*3#4$5"sv,
        "1.2.3+4..5-6."sv, "12345678901+1"sv, "x+1 e"sv,
        // Chinese names: whole, cut short at the end, a lead byte before a blank (the name
        // then ends in the blank and is not delivered), letters and digits among them.
        "\xbb\xf9\xb1\xbe+1"sv, "1+\xbb"sv, "\xbb +1"sv, "x*\xbb\t-2"sv, "\xbb" "A1\xb1\xbe(2)"sv,
    };
    TExprParser p;
    for (const std::string_view text : texts) {
        const QByteArray bytes(text.data(), qsizetype(text.size()));
        EXPECT_EQ(difference(p, bytes).toStdString(), "") << bytes.toHex().toStdString();
    }
}

// A plain two-operand operator ("+", "-", "*", "\", "%") right after a number is put into the
// tree by the number's step; every other byte after a number (a blank, a two-byte operator or
// its first byte, a comment, a string, a bracket, ",", ";", "?", ":", a number's tail, the
// end) leaves the next token to the steps after it. Either way the tree is the rules' tree,
// whatever the operators on the stack are (reduced, chained, kept, below a bracket or a call).
TEST(FormulaParseAgreement, OperatorRightAfterANumber)
{
    const char *const texts[] = {
        // taken by the number's step
        "1+2", "1-2-3", "2*3*4", "7\\2%3", "2*3+4*5-6", "1+2*3-4\\5%6+7", "a*2+3", "x-1+2-3", "(1+2)*3",
        "f(1-2,3*4)", "c?1+2:3-4", "x:=1+2", "-1+2", "[1+2]", "round(1+2*3,2)-4", "2*(3+4)-5*6", "iif(1>2,3,4)+5",
        "1+", "1*", "2*-3", "1+*2", "1--2", "1+-+2", "1*end", "1+;2", "1-)", "1%,2", "4200.00*0.08-1e5",
        // left to the steps after it
        "1 +2", "1\t*2", "1>=2", "1<>2", "1<2", "1=2", "1==2", "1!=2", "1||2", "1:=2", "1/2", "1/*c*/+2",
        "1//c\n+2", "1{c}+2", "1'a'", "1)", "1]", "1,2", "1;2", "1?2:3", "1:2", "1e5+2", "1#2+3", "1.5.5+2",
        "1$2-3", "12345678901234567+1", "1(2)", "1[2]", "1a+2", "1 and 2", "1::2",
    };
    TExprParser p;
    for (const char *text : texts)
        EXPECT_EQ(difference(p, QByteArray(text)).toStdString(), "") << text;
}

// A name with "(" right after it is made a call by the name's step; a blank between them, a
// qualified name ("a::b("), an operator word, "[" or anything else leaves the "(" to the
// operator step, which makes the same call of the name before it.
TEST(FormulaParseAgreement, CallRightAfterAName)
{
    const char *const texts[] = {
        // made a call by the name's step
        "f(1)", "f()", "f(", "f((1))", "x+f(1)*2", "-f(2)", "f(1)(2)", "round(iif(a>1,b,c),2)", "1 f(2)",
        "\xbb\xf9\xb1\xbe(1)", "f(1,g(2,h()))", "c?f(1):g(2)", "x:=f(1)", "a::b+f(1)", "f(1;2)",
        // calls left open: the end closes only the innermost
        "f(g(1", "x*f(1", "1+f(g(", "f(g(h(1)", "f(1,g(2",
        // left to the operator step
        "f (1)", "f\t(1)", "a::b(1)", "a::(1)", "and(1)", "not(1)", "end(1)", "f[1]", "f(1)[2]", "f/*c*/(1)",
        "\xbb\xf9\xb1\xbe (1)",
    };
    TExprParser p;
    for (const char *text : texts)
        EXPECT_EQ(difference(p, QByteArray(text)).toStdString(), "") << text;
}
