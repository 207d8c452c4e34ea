// Formula evaluation: the value of a parsed tree and the built-in functions.
#include "ExprParser.h"

#include "formula/ExprNumber.h"

#include "platform/core/Gbk.h"
#include "platform/core/Rounding.h"
#include "platform/core/VariantOps.h"

#include <QDate>

#include <typeinfo>

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

using plat::Variant;
namespace ops = plat::ops;

namespace {

constexpr int kMaxChildren = 801; // children of one node that the evaluator looks at
constexpr int kMaxPairChildren = 201;
constexpr int kMaxDepth = 2000; // nesting that still fits the stack with room to spare

const Variant kTrue = Variant::fromInt(1, Variant::Type::Int8);
const Variant kFalse = Variant::fromInt(0, Variant::Type::Int8);

inline const Variant &truth(bool b) { return b ? kTrue : kFalse; }

struct DepthGuard
{
    int &depth;
    explicit DepthGuard(int &d) : depth(d)
    {
        if (++depth > kMaxDepth) {
            --depth;
            throw plat::VariantError(QStringLiteral("公式嵌套层次过深,无法计算"));
        }
    }
    ~DepthGuard() { --depth; }
};

QByteArray bytesOf(const Variant &v)
{
    return plat::toGb18030(v.toString());
}

Variant textOf(QByteArrayView bytes)
{
    return Variant(plat::fromGb18030(bytes));
}

// A value's text read as a 32-bit integer, as the functions that take counts and places need.
qint32 textToInt32(const Variant &v)
{
    // An integer or a whole double reads back as itself: no need to go through its text.
    if (v.isInteger() && v.type() != Variant::Type::Int64)
        return qint32(v.toInt64());
    if (v.type() == Variant::Type::Double) {
        const double d = v.toDouble();
        if (d == std::trunc(d) && std::fabs(d) < 1e9)
            return qint32(d);
    }
    qint64 n = 0;
    const QString t = v.toString();
    if (!exprnum::parseInteger(plat::toGb18030(t), n) || n < std::numeric_limits<qint32>::min()
        || n > std::numeric_limits<qint32>::max())
        throw plat::VariantError(QStringLiteral("'%1' 不是有效的整数").arg(t));
    return qint32(n);
}

QDateTime parseDate(const QString &text)
{
    const QString t = text.trimmed();
    static const char *const formats[] = {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-M-d H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy/M/d H:mm:ss",
                                          "yyyy-MM-dd HH:mm:ss.zzz"};
    for (const char *f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    throw plat::VariantError(QStringLiteral("'%1' 不是有效的日期").arg(text));
}

QString dateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

Variant checkedDouble(double r)
{
    if (std::isnan(r))
        throw plat::ArithmeticError(plat::ArithmeticError::Kind::InvalidOperation, QStringLiteral("无效的浮点运算"));
    if (std::isinf(r))
        throw plat::ArithmeticError(plat::ArithmeticError::Kind::Overflow, QStringLiteral("浮点运算溢出"));
    return Variant(r);
}

} // namespace

void TExprParser::SetClock(std::function<QDateTime()> Now, std::function<quint32()> Tick)
{
    m_now = std::move(Now);
    m_tick = std::move(Tick);
}

QDateTime TExprParser::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

inline QByteArrayView TExprParser::sourceOf(const TExprNode &Node) const
{
    const int size = int(m_expr.size());
    const int start = qBound(0, Node.Pos - 1, size);
    const int len = qBound(0, Node.Len, size - start);
    return QByteArrayView(m_expr).sliced(start, len);
}

// A value of the numeric kinds as the evaluator holds it: an integer of its width (truth
// values are 8-bit integers) or a finite double.
struct ExprNumber
{
    bool IsDouble = false;
    Variant::Type Width = Variant::Type::Int32;
    qint64 I = 0;
    double D = 0;

    double asDouble() const { return IsDouble ? D : double(I); }
    Variant toVariant() const { return IsDouble ? Variant(D) : Variant::fromInt(I, Width); }
    void setInt(qint64 v, Variant::Type width)
    {
        IsDouble = false;
        I = v;
        Width = width;
    }
    bool setDouble(double v)
    {
        IsDouble = true;
        D = v;
        return std::isfinite(v);
    }
    // A value of the numeric kinds; false for any other (and for a double that is not finite).
    bool set(const Variant &v)
    {
        switch (v.type()) {
        case Variant::Type::Int8:
        case Variant::Type::Int16:
        case Variant::Type::Int32:
        case Variant::Type::Int64:
            setInt(v.toInt64(), v.type());
            return true;
        case Variant::Type::Double:
            return setDouble(v.toDouble());
        default:
            return false;
        }
    }
};

// The tree the numbers road walks (the parser's nodes, which nothing changes meanwhile) and
// how deep it may go before the general road would refuse the nesting.
struct ExprNumberWalk
{
    const TExprNode *Nodes;
    std::size_t Size;
    int Room;
    bool valid(int i) const { return i > 0 && std::size_t(i) < Size; }
};

Variant TExprParser::CalcExpr()
{
    if (m_nodes.size() < 2)
        return Variant();
    const TExprNode &root = m_nodes[0];
    const int start = root.NodeType == ntOper ? 0 : root.Left;
    // A formula over numbers (a pay run's, its values written in) is worked out in numbers
    // first. Whatever that road does not take (texts, dates, other functions, an error to
    // raise) is left to the general road, which gives the same value; so is every formula of
    // a parser that has functions of its own.
    if (typeid(*this) == typeid(TExprParser)) {
        const ExprNumberWalk walk{m_nodes.data(), m_nodes.size(), kMaxDepth - m_depth};
        ExprNumber number;
        if (calcNumber(walk, start, 1, number))
            return number.toVariant();
    }
    return DoCalcNode(m_nodes, start);
}

namespace {

// "+", "-" or "*" of two numbers as the variant arithmetic does it: integers stay integers
// while 64 bits hold the result (32-bit unless a 64-bit one took part and the result needs
// it), anything else is worked out in doubles. False when the result is not finite.
bool numberArith(TExprOperType op, const ExprNumber &a, const ExprNumber &b, ExprNumber &r)
{
    if (!a.IsDouble && !b.IsDouble) {
        qint64 v = 0;
        const bool overflow = op == otAdd   ? __builtin_add_overflow(a.I, b.I, &v)
                              : op == otSub ? __builtin_sub_overflow(a.I, b.I, &v)
                                            : __builtin_mul_overflow(a.I, b.I, &v);
        if (!overflow) {
            const bool wide = a.Width == Variant::Type::Int64 || b.Width == Variant::Type::Int64;
            const bool fits = v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
            r.setInt(v, !wide && fits ? Variant::Type::Int32 : Variant::Type::Int64);
            return true;
        }
    }
    const double l = a.asDouble(), b2 = b.asDouble();
    return r.setDouble(op == otAdd ? l + b2 : op == otSub ? l - b2 : l * b2);
}

// Comparison of two numbers as the variant comparison does it: integers as integers, else as
// doubles.
bool numberCompare(TExprOperType op, const ExprNumber &a, const ExprNumber &b)
{
    int c = 0;
    if (!a.IsDouble && !b.IsDouble) {
        c = a.I < b.I ? -1 : (a.I > b.I ? 1 : 0);
    } else {
        const double l = a.asDouble(), r = b.asDouble();
        c = l < r ? -1 : (l > r ? 1 : 0);
    }
    switch (op) {
    case otEqual: return c == 0;
    case otNE: return c != 0;
    case otLess: return c < 0;
    case otLE: return c <= 0;
    case otGreat: return c > 0;
    default: return c >= 0; // otGE
    }
}

} // namespace

// A number literal the parse read (most of a pay run's nodes) without a call of the numbers
// road; false for any other node.
[[gnu::always_inline]] static inline bool readLiteral(const TExprNode &Node, ExprNumber &Out)
{
    if ((Node.Flags & (nfRead | nfConst)) != nfRead)
        return false;
    if (Node.DataType == dtFloat)
        Out.setDouble(Node.Number);
    else
        Out.setInt(int(Node.Number), Variant::Type::Int32);
    return true;
}

// "+", "-" or "*": the operators a pay formula's sums are made of.
[[gnu::always_inline]] static inline bool in3(TExprOperType Op)
{
    return Op == otAdd || Op == otSub || Op == otMul;
}

// A node of the numbers road below one it is working out: a literal straight away.
[[gnu::always_inline]] inline bool TExprParser::numberOperand(const ExprNumberWalk &Walk, int Index, int Depth,
                                                            ExprNumber &Out)
{
    if (!Walk.valid(Index)) [[unlikely]]
        return calcNumber(Walk, Index, Depth, Out);
    const TExprNode &node = Walk.Nodes[Index];
    if (readLiteral(node, Out))
        return true;
    if (node.NodeType == ntOper && in3(node.OperType) && !(node.Flags & nfConst))
        return calcNumberChain(Walk, node, Depth, Out);
    return calcNumberNode(Walk, node, Depth, Out);
}

// The numbers road: the value of node Index, Depth levels below the evaluation's start, when
// it is a number the general road would give without raising anything, from number literals,
// variables holding numbers, "+", "-", "*", comparisons, brackets and the calls iif, abs,
// round and tax. It evaluates what the general road evaluates and nothing more (only the
// branch of iif that is taken); it changes nothing, so false simply hands the formula over.
bool TExprParser::calcNumber(const ExprNumberWalk &Walk, int Index, int Depth, ExprNumber &Out)
{
    // Room for this node and for the literals read straight below it.
    if (Index < 0 || std::size_t(Index) >= Walk.Size || Depth >= Walk.Room)
        return false;
    const TExprNode &node = Walk.Nodes[Index];
    if (node.Flags & nfConst)
        return Out.set(node.Value);
    if (readLiteral(node, Out))
        return true;
    return calcNumberNode(Walk, node, Depth, Out);
}

// "+", "-" or "*" of the numbers road (most of a pay formula's nodes), in a function of its own
// that keeps less to save on each call than the walk over every other kind of node.
bool TExprParser::calcNumberChain(const ExprNumberWalk &Walk, const TExprNode &node, int Depth, ExprNumber &Out)
{
    if (Depth >= Walk.Room)
        return false;
    const TExprNode *const n = Walk.Nodes;
    const int first = node.Left;
    if (!Walk.valid(first))
        return false;
    // The chain's terms left to right, each step as the variant arithmetic takes it.
    if (!numberOperand(Walk, first, Depth + 1, Out))
        return false;
    const TExprOperType op = node.OperType;
    int count = 1;
    for (int c = n[first].Right; Walk.valid(c) && count < kMaxChildren; c = n[c].Right, ++count) {
        // A literal the parse read onto a double (a sum of amounts): the double step of
        // numberArith without its tests (an integer literal's Number is its value).
        const TExprNode &t = n[c];
        if (Out.IsDouble && (t.Flags & (nfRead | nfConst)) == nfRead) {
            const double v = op == otAdd ? Out.D + t.Number : op == otSub ? Out.D - t.Number : Out.D * t.Number;
            if (!Out.setDouble(v))
                return false;
            continue;
        }
        ExprNumber term;
        if (!numberOperand(Walk, c, Depth + 1, term) || !numberArith(op, Out, term, Out))
            return false;
    }
    return true;
}

// The same for a node of the tree that is no literal the parse read (numberOperand has asked).
bool TExprParser::calcNumberNode(const ExprNumberWalk &Walk, const TExprNode &node, int Depth, ExprNumber &Out)
{
    if (Depth >= Walk.Room)
        return false;
    const TExprNode *const n = Walk.Nodes;
    if (node.Flags & nfConst)
        return Out.set(node.Value);
    auto valid = [&Walk](int i) { return Walk.valid(i); };
    if (node.NodeType == ntData) {
        switch (node.DataType) {
        case dtVar: {
            TIdenHash::KeyBuffer buffer;
            quint32 hash = 0;
            const QByteArrayView key = TIdenHash::NormalKey(sourceOf(node), buffer, hash);
            const Variant *v = key.isEmpty() ? nullptr : m_vars.Find(key, hash);
            return v && Out.set(*v); // a name that is no variable is a call: the general road's
        }
        case dtInt:
        case dtInt64:
        case dtFloat:
            return Out.set(exprnum::literalValue(node.DataType, sourceOf(node)));
        default:
            return false;
        }
    }
    if (node.NodeType != ntOper)
        return false;
    const int first = node.Left;
    if (!valid(first))
        return false;
    switch (node.OperType) {
    case otAdd:
    case otSub:
    case otMul:
        return calcNumberChain(Walk, node, Depth, Out);
    case otLeft: { // brackets and the root: the last value
        int count = 0;
        for (int c = first; valid(c) && count < kMaxChildren; c = n[c].Right, ++count)
            if (!numberOperand(Walk, c, Depth + 1, Out))
                return false;
        return true;
    }
    case otGreat:
    case otLess:
    case otEqual:
    case otGE:
    case otLE:
    case otNE: {
        const int second = n[first].Right;
        ExprNumber l, r;
        if (!valid(second) || !numberOperand(Walk, first, Depth + 1, l)
            || !numberOperand(Walk, second, Depth + 1, r))
            return false;
        Out.setInt(numberCompare(node.OperType, l, r) ? 1 : 0, Variant::Type::Int8);
        return true;
    }
    case otFunLeft: {
        // A built-in function found while parsing, the identifier table unchanged since.
        if ((node.Iden >> 24) != itFun || m_idensAtParse != m_idens.Changes())
            return false;
        int args[3] = {-1, -1, -1};
        int count = 0;
        for (int c = first; valid(c) && count < kMaxChildren; c = n[c].Right, ++count)
            if (count < 3)
                args[count] = c;
        ExprNumber a, b;
        switch (node.Iden & 0xFFFFFF) {
        case 4: { // iif: only the branch taken is evaluated
            if (!numberOperand(Walk, args[0], Depth + 1, a))
                return false;
            const bool holds = a.IsDouble ? a.D != 0.0 : a.I != 0;
            const int branch = holds ? 1 : 2;
            return count > branch && numberOperand(Walk, args[branch], Depth + 1, Out);
        }
        case 10: // abs
            return numberOperand(Walk, args[0], Depth + 1, a) && Out.setDouble(std::fabs(a.asDouble()));
        case 14: { // round(x, places): the places a whole number of 32 bits as it stands
            if (count < 2 || !numberOperand(Walk, args[1], Depth + 1, b) || !numberOperand(Walk, args[0], Depth + 1, a))
                return false;
            qint32 digits = 0;
            if (!b.IsDouble && b.Width != Variant::Type::Int64)
                digits = qint32(b.I);
            else if (b.IsDouble && b.D == std::trunc(b.D) && std::fabs(b.D) < 1e9)
                digits = qint32(b.D);
            else
                return false;
            return Out.setDouble(RoundEx(a.asDouble(), digits));
        }
        case 15: // tax(x, rate): x as a double times the rate
            return count >= 2 && numberOperand(Walk, args[0], Depth + 1, a)
                && numberOperand(Walk, args[1], Depth + 1, b)
                && Out.setDouble(a.asDouble() * b.asDouble());
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

Variant TExprParser::DoCalcNode(TExprNodes &Nodes, int Index)
{
    if (Index < 0 || std::size_t(Index) >= Nodes.size())
        return Variant();
    DepthGuard guard(m_depth);
    const TExprNode &node = Nodes[std::size_t(Index)];
    if (node.Flags & nfConst)
        return node.Value;
    if (node.Flags & nfRead)
        return node.DataType == dtFloat ? Variant(node.Number) : Variant(int(node.Number));
    if (node.NodeType == ntData)
        return calcData(node);
    if (node.NodeType == ntOper)
        return calcOperator(Nodes, node);
    return Variant();
}

Variant TExprParser::calcData(const TExprNode &Node)
{
    const QByteArrayView s = sourceOf(Node);
    switch (Node.DataType) {
    case dtVar:
        return GetVarBytes(s);
    case dtFun:
        return DoFunc(m_nodes, s, TCalcParams(), 0);
    case dtInt:
    case dtInt64:
    case dtFloat:
        return exprnum::literalValue(Node.DataType, s);
    case dtStr:
        return textOf(Node.Text);
    case dtDateTime:
    case dtDate:
    case dtTime:
        return Variant::fromDateTime(Node.Value.toDateTimeValue());
    default:
        return Variant();
    }
}

Variant TExprParser::calcOperator(TExprNodes &Nodes, const TExprNode &Node)
{
    const std::size_t size = Nodes.size();
    auto valid = [size](int i) { return i > 0 && std::size_t(i) < size; };
    const int first = Node.Left;
    const int second = valid(first) ? Nodes[std::size_t(first)].Right : -1;

    switch (Node.OperType) {
    case otAdd:
    case otSub:
    case otMul:
        return calcArithChain(Nodes, Node);
    case otStrAdd:
    case otAnd:
    case otOr:
    case otLeft: {
        if (!valid(first))
            return Variant();
        const TExprOperType op = Node.OperType;
        Variant result = DoCalcNode(Nodes, first);
        int count = 1;
        for (int c = Nodes[std::size_t(first)].Right; valid(c) && count < kMaxChildren;
             c = Nodes[std::size_t(c)].Right, ++count) {
            const Variant v = DoCalcNode(Nodes, c);
            switch (op) {
            case otStrAdd: result = Variant(result.toString() + v.toString()); break;
            case otAnd:
                result = ops::multiply(result, v);
                if (ops::isTrue(result))
                    result = kTrue;
                break;
            case otOr:
                result = ops::bitOr(result, v);
                if (ops::isTrue(result))
                    result = kTrue;
                break;
            default: result = v; break; // brackets and the root: the last value
            }
        }
        return result;
    }
    case otDiv:
    case otMod:
    case otFloatDiv:
    case otGreat:
    case otLess:
    case otEqual:
    case otGE:
    case otLE:
    case otNE:
    case otFix:
    case otXor: {
        if (!valid(first) || !valid(second))
            return Variant();
        const Variant l = DoCalcNode(Nodes, first);
        const Variant r = DoCalcNode(Nodes, second);
        return DoCalcTwo(Node.OperType, l, r);
    }
    case otPlus:
    case otMinus:
    case otNot:
    case otIsNull:
        if (!valid(first))
            return Variant();
        return DoCalcOne(Node.OperType, DoCalcNode(Nodes, first));
    case otIfThen: {
        if (!valid(first) || !valid(second))
            return Variant();
        const Variant cv = DoCalcNode(Nodes, first);
        // The condition as a whole number: 0.4 is false here (unlike "iif"). Null and empty
        // count as 0.
        const qint64 c = cv.isEmptyOrNull() ? 0 : cv.toInt64();
        const TExprNode &branchNode = Nodes[std::size_t(second)];
        TCalcParams branches;
        if (branchNode.NodeType == ntOper && branchNode.OperType == otFix && !(branchNode.Flags & nfConst)) {
            int n = 0;
            GetSubNodes(Nodes, second, n, branches);
        } else {
            branches.append(second);
        }
        if (c != 0)
            return branches.isEmpty() ? Variant() : DoCalcNode(Nodes, branches[0]);
        if (branches.size() >= 2)
            return DoCalcNode(Nodes, branches[1]);
        return Variant();
    }
    case otAssign: {
        if (!valid(first) || !valid(second))
            return Variant();
        const TExprNode &target = Nodes[std::size_t(first)];
        QByteArray name;
        if (target.NodeType == ntData && target.DataType == dtVar)
            name = sourceOf(target).toByteArray();
        else if (!target.Text.isEmpty())
            name = target.Text;
        else
            name = bytesOf(DoCalcNode(Nodes, first));
        const Variant result = DoCalcNode(Nodes, second);
        SetVarBytes(name, result);
        return result;
    }
    case otFunLeft: {
        TCalcParams args;
        for (int c = first; valid(c) && args.size() < kMaxChildren; c = Nodes[std::size_t(c)].Right)
            args.append(c);
        // A built-in function found while parsing, the identifier table unchanged since.
        if ((Node.Iden >> 24) == itFun && &Nodes == &m_nodes && m_idensAtParse == m_idens.Changes())
            return DoFunction(Nodes, Node.Iden & 0xFFFFFF, args, int(args.size()));
        return DoFunc(Nodes, sourceOf(Node), args, int(args.size()));
    }
    case otVarLeft: {
        if (!valid(first))
            return Variant();
        const TExprNode &child = Nodes[std::size_t(first)];
        if (child.DataType == dtVar)
            return GetVarBytes(sourceOf(child));
        return GetVarBytes(bytesOf(DoCalcNode(Nodes, first)));
    }
    case otGetArray: {
        Variant v = GetVarBytes(sourceOf(Node));
        if (v.isText()) {
            if (!valid(first))
                return Variant();
            const qint32 i = DoCalcNode(Nodes, first).toInt();
            const QByteArray bytes = bytesOf(v);
            if (i >= 1 && i <= bytes.size())
                return textOf(QByteArrayView(bytes).sliced(i - 1, 1));
            return Variant();
        }
        if (v.type() == Variant::Type::Array) {
            for (int c = first; valid(c) && v.type() == Variant::Type::Array; c = Nodes[std::size_t(c)].Right) {
                const qint64 i = DoCalcNode(Nodes, c).toInt64();
                const plat::VariantList items = v.toArray();
                if (i < 0 || i >= items.size())
                    return Variant();
                v = items[qsizetype(i)];
            }
            return v;
        }
        return Variant();
    }
    default:
        return Variant();
    }
}

// Is the node a float literal whose value can be read straight from the formula text?
[[gnu::always_inline]] inline bool TExprParser::floatLiteral(const TExprNode &Node, double &Value) const
{
    if (Node.NodeType != ntData || Node.DataType != dtFloat || (Node.Flags & nfConst))
        return false;
    if (Node.Flags & nfRead) {
        Value = Node.Number;
        return true;
    }
    Value = readFloat(Node);
    return true;
}

// A decimal literal the parse did not read (an exponent, many digits): read from the text.
double TExprParser::readFloat(const TExprNode &Node) const
{
    double value = 0;
    if (!exprnum::parseFloat(sourceOf(Node), value))
        value = 0;
    return value;
}

// A decimal literal, or a run of "+", "-" or "*" over number literals whose first may be an
// integer and whose others are all decimals ("4200.00*0.08", "22*15.50": the terms a pay run
// writes its values into): its value without building a value per node. The variant
// arithmetic gives such a run a double of the same value and raises the same error on the
// way; a run of any other kind, or one at the nesting limit, takes the general road.
[[gnu::always_inline]] inline bool TExprParser::literalRun(const TExprNodes &Nodes, const TExprNode &Node,
                                                         double &Value) const
{
    if (Node.NodeType != ntOper)
        return floatLiteral(Node, Value);
    return literalChain(Nodes, Node, Value);
}

bool TExprParser::literalChain(const TExprNodes &Nodes, const TExprNode &Node, double &Value) const
{
    const TExprOperType op = Node.OperType;
    if ((op != otAdd && op != otSub && op != otMul) || (Node.Flags & nfConst)
        || m_depth + 2 > kMaxDepth)
        return false;
    const std::size_t size = Nodes.size();
    int c = Node.Left;
    if (c <= 0 || std::size_t(c) >= size)
        return false;
    const TExprNode &first = Nodes[std::size_t(c)];
    double acc = 0;
    bool decimal = floatLiteral(first, acc);
    if (!decimal) {
        // An integer literal first: the variant arithmetic joins it to the decimals after it.
        if (first.NodeType != ntData || first.DataType != dtInt || (first.Flags & (nfConst | nfRead)) != nfRead)
            return false;
        acc = first.Number;
    }
    int count = 1;
    for (c = first.Right; c > 0 && std::size_t(c) < size && count < kMaxChildren; c = Nodes[std::size_t(c)].Right, ++count) {
        double d = 0;
        if (!floatLiteral(Nodes[std::size_t(c)], d))
            return false;
        decimal = true;
        acc = op == otAdd ? acc + d : op == otSub ? acc - d : acc * d;
        if (!std::isfinite(acc))
            checkedDouble(acc); // raises the variant arithmetic's error
    }
    if (!decimal)
        return false;
    Value = acc;
    return true;
}

// "+", "-" and "*" over all children. Payroll formulas arrive with their values written in as
// decimals, so runs of doubles are summed without building a value per operand; the result
// and the errors are those of the variant arithmetic.
Variant TExprParser::calcArithChain(TExprNodes &Nodes, const TExprNode &Node)
{
    const std::size_t size = Nodes.size();
    auto valid = [size](int i) { return i > 0 && std::size_t(i) < size; };
    const int first = Node.Left;
    if (!valid(first))
        return Variant();
    const TExprOperType op = Node.OperType;

    Variant result;
    double acc = 0;
    bool inAcc = literalRun(Nodes, Nodes[std::size_t(first)], acc);
    if (!inAcc)
        result = DoCalcNode(Nodes, first);
    // An integer met with a double is taken as a double, as the variant arithmetic does.
    auto joinsDoubles = [](const Variant &v) {
        const Variant::Type t = v.type();
        return t == Variant::Type::Double || (t >= Variant::Type::Int8 && t <= Variant::Type::Int64);
    };
    int count = 1;
    for (int c = Nodes[std::size_t(first)].Right; valid(c) && count < kMaxChildren;
         c = Nodes[std::size_t(c)].Right, ++count) {
        double d = 0;
        if ((inAcc || joinsDoubles(result)) && literalRun(Nodes, Nodes[std::size_t(c)], d)) {
            if (!inAcc) {
                acc = result.toDouble();
                inAcc = true;
            }
            acc = op == otAdd ? acc + d : op == otSub ? acc - d : acc * d;
            if (!std::isfinite(acc))
                checkedDouble(acc); // raises the variant arithmetic's error
            continue;
        }
        const Variant v = DoCalcNode(Nodes, c);
        if ((v.type() == Variant::Type::Double && (inAcc || joinsDoubles(result)))
            || (inAcc && joinsDoubles(v))) {
            // Double with double or integer: what the variant arithmetic does, without a value
            // per step.
            if (!inAcc) {
                acc = result.toDouble();
                inAcc = true;
            }
            d = v.toDouble();
            acc = op == otAdd ? acc + d : op == otSub ? acc - d : acc * d;
            if (!std::isfinite(acc))
                checkedDouble(acc);
            continue;
        }
        if (inAcc) {
            result = Variant(acc);
            inAcc = false;
        }
        result = op == otAdd ? ops::add(result, v) : op == otSub ? ops::subtract(result, v) : ops::multiply(result, v);
    }
    return inAcc ? Variant(acc) : result;
}

Variant TExprParser::DoCalcOne(TExprOperType Op, const Variant &Value)
{
    switch (Op) {
    case otMinus: return ops::negate(Value);
    case otPlus: return ops::unaryPlus(Value); // a sign "+" changes nothing, for any value
    case otNot: return ops::logicalNot(Value);
    case otIsNull: return truth(Value.isEmptyOrNull());
    default: return Variant();
    }
}

Variant TExprParser::DoCalcTwo(TExprOperType Op, const Variant &Left, const Variant &Right)
{
    using plat::CompareOp;
    switch (Op) {
    case otAdd: return ops::add(Left, Right);
    case otSub: return ops::subtract(Left, Right);
    case otMul: return ops::multiply(Left, Right);
    case otDiv: return ops::intDivide(Left, Right);
    case otMod: return ops::modulo(Left, Right);
    case otFloatDiv: return ops::divide(Left, Right);
    case otGreat: return truth(ops::compare(Left, CompareOp::Greater, Right));
    case otLess: return truth(ops::compare(Left, CompareOp::Less, Right));
    case otEqual: return truth(ops::compare(Left, CompareOp::Equal, Right));
    case otGE: return truth(ops::compare(Left, CompareOp::GreaterEqual, Right));
    case otLE: return truth(ops::compare(Left, CompareOp::LessEqual, Right));
    case otNE: return truth(ops::compare(Left, CompareOp::NotEqual, Right));
    // "Xor" is the exclusive or of two conditions, giving 1 or 0 like "And" and "Or".
    case otXor: return truth(ops::isTrue(Left) != ops::isTrue(Right));
    default: return Variant(); // ":" outside a conditional or a case pair
    }
}

int TExprParser::GetSubNodes(const TExprNodes &Nodes, int Index, int &Count, TCalcParams &List)
{
    List.clear();
    if (Index >= 0 && std::size_t(Index) < Nodes.size()) {
        for (int c = Nodes[std::size_t(Index)].Left; c > 0 && std::size_t(c) < Nodes.size()
             && List.size() < kMaxPairChildren;
             c = Nodes[std::size_t(c)].Right)
            List.append(c);
    }
    Count = int(List.size());
    return Count;
}

Variant TExprParser::GetVar(const QString &Name)
{
    return GetVarBytes(plat::toGb18030(Name));
}

void TExprParser::SetVar(const QString &Name, const Variant &Value)
{
    SetVarBytes(plat::toGb18030(Name), Value);
}

Variant TExprParser::GetVarBytes(QByteArrayView Name)
{
    TIdenHash::KeyBuffer buffer;
    quint32 hash = 0;
    const QByteArrayView key = TIdenHash::NormalKey(Name, buffer, hash);
    if (key.isEmpty())
        return Variant();
    if (const Variant *v = m_vars.Find(key, hash))
        return *v;
    return DoFunc(m_nodes, Name, TCalcParams(), 0);
}

void TExprParser::SetVarBytes(QByteArrayView Name, const Variant &Value)
{
    const QByteArray key = TIdenHash::NormalKey(Name);
    if (!key.isEmpty())
        m_vars.SetItem(key, Value);
}

Variant TExprParser::DoFunc(TExprNodes &Nodes, QByteArrayView Name, const TCalcParams &Args, int Count)
{
    TIdenHash::KeyBuffer buffer;
    quint32 hash = 0;
    const QByteArrayView key = TIdenHash::NormalKey(Name, buffer, hash);
    if (key.isEmpty())
        return Variant();
    if (const qint32 *item = m_idens.Find(key, hash)) {
        if ((*item >> 24) == itFun)
            return DoFunction(Nodes, *item & 0xFFFFFF, Args, Count);
    }
    if (LibMgrInstance) {
        for (qsizetype i = LibMgrInstance->Libs.size() - 1; i >= 0; --i) {
            TFunLib *lib = LibMgrInstance->Libs[i];
            qint32 v = 0;
            if (lib && lib->Idens.Exists(key, v))
                return lib->DoFunction(*this, Nodes, v & 0xFFFFFF, Args, Count);
        }
    }
    return Variant();
}

Variant TExprParser::DoFunction(TExprNodes &Nodes, int Id, const TCalcParams &Args, int Count)
{
    Count = qMin(Count, int(Args.size()));
    auto arg = [&](int k) { return DoCalcNode(Nodes, Args[k]); };

    switch (Id) {
    case 1: // now
        return Variant::fromDateTime(now());
    case 2: { // tick
        if (m_tick)
            return Variant(qint64(m_tick()));
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        return Variant(qint64(quint32(ms.count())));
    }
    case 3: { // case / switch: the first pair whose guard holds, else the last plain value
        Variant result;
        for (int k = 0; k < Count; ++k) {
            const int a = Args[k];
            if (a < 0 || std::size_t(a) >= Nodes.size())
                continue;
            const TExprNode &node = Nodes[std::size_t(a)];
            if (node.NodeType == ntOper && node.OperType == otFix && !(node.Flags & nfConst)) {
                TCalcParams pair;
                int n = 0;
                GetSubNodes(Nodes, a, n, pair);
                if (n >= 2) {
                    if (ops::isTrue(DoCalcNode(Nodes, pair[0])))
                        return DoCalcNode(Nodes, pair[1]);
                } else {
                    result = Variant();
                }
            } else {
                result = DoCalcNode(Nodes, a);
            }
        }
        return result;
    }
    case 4: { // if / ifthen / iif: the condition compared with 0 as it is
        if (Count < 1)
            return Variant();
        if (ops::isTrue(arg(0)))
            return Count >= 2 ? arg(1) : Variant();
        return Count >= 3 ? arg(2) : Variant();
    }
    case 5: // int
        if (Count < 1)
            return Variant();
        return Variant(std::trunc(arg(0).toDouble()));
    case 6: { // frac
        if (Count < 1)
            return Variant();
        const double x = arg(0).toDouble();
        return Variant(x - std::trunc(x));
    }
    case 7: { // str
        if (Count < 1)
            return Variant();
        const Variant v = arg(0);
        if (v.isNull())
            return Variant(Count >= 2 ? arg(1).toString() : QString());
        return Variant(v.toString());
    }
    case 8: // pi
        return Variant(M_PI);
    case 9: { // copy(text, start, count), in bytes
        if (Count < 3)
            return Variant();
        const QByteArray s = bytesOf(arg(0));
        if (s.isEmpty())
            return Variant();
        qint64 start = textToInt32(arg(1));
        const qint64 count = textToInt32(arg(2));
        if (start < 1)
            start = 1;
        if (count <= 0 || start > s.size())
            return Variant(QString());
        const qint64 n = qMin<qint64>(count, s.size() - start + 1);
        return textOf(QByteArrayView(s).sliced(qsizetype(start - 1), qsizetype(n)));
    }
    case 10: // abs
        if (Count < 1)
            return Variant();
        return Variant(std::fabs(arg(0).toDouble()));
    case 11:
    case 12:
    case 13: { // year, month, day
        if (Count < 1)
            return Variant();
        const QString t = arg(0).toString();
        if (t.isEmpty())
            return Variant(QString());
        const QDate d = parseDate(t).date();
        return Variant(Id == 11 ? d.year() : Id == 12 ? d.month() : d.day());
    }
    case 14: { // round(x, places): the places are read first
        if (Count < 2)
            return Variant();
        const qint32 digits = textToInt32(arg(1));
        return Variant(RoundEx(arg(0).toDouble(), digits));
    }
    case 15: // tax(x, rate)
        if (Count < 2)
            return Variant();
        return ops::multiply(Variant(arg(0).toDouble()), arg(1));
    case 16: // wageDays: registered, computes nothing
        return Variant();
    case 17: // date
        return Variant(dateText(now().date()));
    case 18: { // pos(sub, text), 1-based byte position
        if (Count < 2)
            return Variant();
        const QByteArray sub = bytesOf(arg(0));
        const QByteArray s = bytesOf(arg(1));
        if (sub.isEmpty())
            return Variant(0);
        return Variant(int(s.indexOf(sub) + 1));
    }
    case 19: // length in bytes
        if (Count < 1)
            return Variant();
        return Variant(int(bytesOf(arg(0)).size()));
    case 20: // upcase
        if (Count < 1)
            return Variant();
        return textOf(plat::asciiUpper(bytesOf(arg(0))));
    case 21: // lowcase
        if (Count < 1)
            return Variant();
        return textOf(plat::asciiLower(bytesOf(arg(0))));
    case 22: { // trim bytes at or below the blank
        if (Count < 1)
            return Variant();
        const QByteArray s = bytesOf(arg(0));
        qsizetype b = 0, e = s.size();
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
            ++b;
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
            --e;
        return textOf(QByteArrayView(s).sliced(b, e - b));
    }
    case 23: { // sum
        if (Count < 1)
            return Variant();
        double s = 0.0;
        for (int k = 0; k < Count; ++k)
            s = ops::add(Variant(s), arg(k)).toDouble();
        return Variant(s);
    }
    case 24: { // power
        if (Count < 2)
            return Variant();
        const double a = arg(0).toDouble();
        const double b = arg(1).toDouble();
        return checkedDouble(std::pow(a, b));
    }
    case 25: // strtodate
        if (Count < 1)
            return Variant();
        return Variant::fromDateTime(parseDate(arg(0).toString()));
    case 26: // CurZQ
        return Variant(m_curPeriod);
    case 27: // strToint
        if (Count < 1)
            return Variant();
        return Variant(int(textToInt32(arg(0))));
    case 28: { // EndofMonth("YYYYMM"): the last day of that month; today when it is no month
        if (Count < 1)
            return Variant();
        const QByteArray t = bytesOf(arg(0));
        const QDate today = now().date();
        if (t.isEmpty())
            return Variant(dateText(today));
        qint64 year = 0, month = 0;
        if (t.size() < 6 || !exprnum::parseInteger(QByteArrayView(t).sliced(0, 4), year)
            || !exprnum::parseInteger(QByteArrayView(t).sliced(4, 2), month) || month < 1 || month > 12)
            return Variant(dateText(today));
        const QDate first(int(year), int(month), 1);
        if (!first.isValid())
            return Variant(dateText(today));
        return Variant(dateText(QDate(int(year), int(month), first.daysInMonth())));
    }
    default:
        return Variant();
    }
}

double TExprParser::RoundEx(double X, int Digits)
{
    int n = qMin(Digits, 6);
    if (n < 1)
        n = 0;
    return plat::roundHalfAway(X, n);
}

qint64 TExprParser::RoundEx(double X)
{
    const double r = plat::roundHalfAway(X, 0);
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18)
        throw plat::ArithmeticError(plat::ArithmeticError::Kind::Overflow,
                                    QStringLiteral("数值 %1 超出整数范围").arg(X));
    return qint64(r);
}
