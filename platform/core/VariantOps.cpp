/*
 * Implements the operators declared in VariantOps.h. Each operand is first reduced to a Num (an
 * integer, a double or a date day count) by toNum, and the integer or floating path is then chosen
 * from the two kinds. arith serves add, subtract and multiply, and bitwise serves the three bit
 * operators; divide, intDivide, modulo and negate handle their own edge cases, and every one of
 * them returns null early for a null operand. Integer results go through intResult to pick a 32-
 * or 64-bit width. Floating results go through checkedDouble. compare and isTrue use the same
 * reduction, so conditions and comparisons follow one set of rules.
 */
#include "VariantOps.h"

#include <cmath>
#include <limits>

namespace plat {

ArithmeticError::ArithmeticError(Kind kind, QString message)
    : VariantError(std::move(message))
    , m_kind(kind)
{
}

namespace ops {

namespace {

using T = Variant::Type;

// A value reduced to what arithmetic needs.
struct Num
{
    enum Kind { Int, Dbl, Date } kind = Int;
    qint64 i = 0;
    double d = 0;
    // Makes the result 64-bit even when it fits in 32 bits, so Int64 operands keep their width:
    // Int64(2) + 3 gives Int64(5).
    bool wide = false; // a 64-bit integer took part
    double asDouble() const { return kind == Int ? double(i) : d; }
};

bool fitsInt32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Empty becomes the integer 0, which is why empty counts as 0 beside a number. A text that parses
// as a whole number stays an integer, so "12" + 1 gives Int32(13). A text outside the 32-bit range
// is marked wide.
Num toNum(const Variant &v)
{
    Num n;
    switch (v.type()) {
    case T::Empty:
        return n;
    case T::Bool:
    case T::Int8:
    case T::Int16:
    case T::Int32:
        n.i = v.toInt64();
        return n;
    case T::Int64:
        n.i = v.toInt64();
        n.wide = true;
        return n;
    case T::Double:
        n.kind = Num::Dbl;
        n.d = v.toDouble();
        return n;
    case T::DateTime:
        n.kind = Num::Date;
        n.d = v.toDouble();
        return n;
    case T::Text: {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (ok) {
            n.i = i;
            n.wide = !fitsInt32(i);
            return n;
        }
        n.kind = Num::Dbl;
        n.d = v.toDouble(); // raises the conversion error for a text that is no number
        return n;
    }
    default:
        n.kind = Num::Dbl;
        n.d = v.toDouble(); // raises: bytes, arrays and null are no numbers
        return n;
    }
}

qint64 toInteger(const Num &n)
{
    if (n.kind == Num::Int)
        return n.i;
    // 9.2e18 lies just under 2^63 (about 9.223e18), so llround below cannot overflow qint64.
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(n.d) || std::fabs(n.d) >= 9.2e18)
        throw ArithmeticError(ArithmeticError::Kind::Overflow,
                              QStringLiteral("数值 %1 超出整数范围").arg(n.d));
    return qint64(std::llround(n.d));
}

// Picks the narrowest width the operands allow. For example, 2000000000 + 2000000000 = 4000000000
// does not fit 32 bits, so the result is Int64 even with two Int32 operands.
Variant intResult(qint64 v, bool wide)
{
    if (!wide && fitsInt32(v))
        return Variant(int(v));
    return Variant(v);
}

// NaN, as in inf - inf, raises InvalidOperation, and infinity, as in 1e308 * 10, raises Overflow.
// A finite result is returned as a Double, or as a date-time when the caller asks for one.
Variant checkedDouble(double r, Variant::Type type = T::Double)
{
    if (std::isnan(r))
        throw ArithmeticError(ArithmeticError::Kind::InvalidOperation, QStringLiteral("无效的浮点运算"));
    if (std::isinf(r))
        throw ArithmeticError(ArithmeticError::Kind::Overflow, QStringLiteral("浮点运算溢出"));
    return type == T::DateTime ? Variant::fromDateTime(r) : Variant(r);
}

bool isTextLike(const Variant &v) { return v.isText() || v.isEmpty(); }

enum class Op { Add, Sub, Mul };

Variant arith(Op op, const Variant &a, const Variant &b)
{
    // Doubles on both sides: the common case of payroll amounts.
    if (a.type() == T::Double && b.type() == T::Double) {
        const double l = a.toDouble();
        const double r = b.toDouble();
        return checkedDouble(op == Op::Add ? l + r : op == Op::Sub ? l - r : l * r);
    }
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Joins texts only when every operand is a text or empty: "a" + empty gives "a". "1" + 2 falls
    // through to the numeric path and gives 3.
    if (op == Op::Add && (a.isText() || b.isText()) && isTextLike(a) && isTextLike(b))
        return Variant(a.toString() + b.toString());

    const Num x = toNum(a);
    const Num y = toNum(b);
    if (x.kind == Num::Int && y.kind == Num::Int) {
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        // When the 64-bit result overflows, the operation continues below in doubles: Int64 max +
        // 1 gives the Double 9223372036854775808.
        case Op::Add: overflow = __builtin_add_overflow(x.i, y.i, &r); break;
        case Op::Sub: overflow = __builtin_sub_overflow(x.i, y.i, &r); break;
        case Op::Mul: overflow = __builtin_mul_overflow(x.i, y.i, &r); break;
        }
        if (!overflow)
            return intResult(r, x.wide || y.wide);
        // 64 bits are not enough: carry on in doubles.
    }
    const double l = x.asDouble();
    const double rr = y.asDouble();
    switch (op) {
    case Op::Add:
        // A date plus a number, in either order, stays a date-time. In subtraction only date minus
        // non-date stays a date-time, so date minus date gives a Double count of days, and a
        // number minus a date also gives a Double.
        return checkedDouble(l + rr, (x.kind == Num::Date || y.kind == Num::Date) ? T::DateTime : T::Double);
    case Op::Sub:
        return checkedDouble(l - rr, (x.kind == Num::Date && y.kind != Num::Date) ? T::DateTime : T::Double);
    case Op::Mul:
        return checkedDouble(l * rr);
    }
    return Variant();
}

enum class BitOp { And, Or, Xor };

Variant bitwise(BitOp op, const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Num x = toNum(a);
    const Num y = toNum(b);
    const qint64 l = toInteger(x);
    const qint64 r = toInteger(y);
    const qint64 v = op == BitOp::And ? (l & r) : op == BitOp::Or ? (l | r) : (l ^ r);
    // A double or date operand forces a 64-bit result. For example, 5.0 and 3 gives Int64(1),
    // while Int32(5) and Int32(3) gives Int32(1).
    return intResult(v, x.wide || y.wide || x.kind != Num::Int || y.kind != Num::Int);
}

ArithmeticError divisionByZero()
{
    return ArithmeticError(ArithmeticError::Kind::DivisionByZero, QStringLiteral("除数为零"));
}

} // namespace

Variant add(const Variant &a, const Variant &b) { return arith(Op::Add, a, b); }
Variant subtract(const Variant &a, const Variant &b) { return arith(Op::Sub, a, b); }
Variant multiply(const Variant &a, const Variant &b) { return arith(Op::Mul, a, b); }

Variant divide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    // Divides as doubles whatever the operand kinds, so 7 / 2 gives 3.5. An empty divisor counts
    // as 0, and both it and 0 / 0 raise division by zero before any NaN could arise.
    const double l = toNum(a).asDouble();
    const double r = toNum(b).asDouble();
    if (r == 0.0)
        throw divisionByZero();
    return checkedDouble(l / r);
}

Variant intDivide(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Num x = toNum(a);
    const Num y = toNum(b);
    const qint64 l = toInteger(x);
    const qint64 r = toInteger(y);
    if (r == 0)
        throw divisionByZero();
    // The quotient of the smallest qint64 by -1 does not fit in 64 bits, so it is returned as a
    // Double. Any other quotient truncates toward zero: 7 div -2 gives -3.
    if (l == std::numeric_limits<qint64>::min() && r == -1)
        return Variant(-double(l));
    return intResult(l / r, x.wide || y.wide);
}

Variant modulo(const Variant &a, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return Variant::null();
    const Num x = toNum(a);
    const Num y = toNum(b);
    const qint64 l = toInteger(x);
    const qint64 r = toInteger(y);
    if (r == 0)
        throw divisionByZero();
    // Any value modulo -1 is 0, and returning it here keeps the smallest qint64 % -1 from being
    // computed. Otherwise the remainder takes the sign of the dividend: -7 mod 2 gives -1 and 7
    // mod -2 gives 1.
    if (r == -1)
        return intResult(0, x.wide || y.wide);
    return intResult(l % r, x.wide || y.wide);
}

Variant negate(const Variant &v)
{
    if (v.isNull())
        return v;
    const Num n = toNum(v);
    switch (n.kind) {
    case Num::Int:
        // Negating the smallest qint64 has no 64-bit result, so it becomes a Double. Empty reduces
        // to 0 and gives Int32(0).
        if (n.i == std::numeric_limits<qint64>::min())
            return Variant(-double(n.i));
        return intResult(-n.i, n.wide);
    case Num::Dbl:
    case Num::Date:
        // A negated date-time comes back as a plain Double, not as a date-time.
        return Variant(-n.d);
    }
    return Variant();
}

Variant unaryPlus(const Variant &v)
{
    return v;
}

Variant bitAnd(const Variant &a, const Variant &b) { return bitwise(BitOp::And, a, b); }
Variant bitOr(const Variant &a, const Variant &b) { return bitwise(BitOp::Or, a, b); }
Variant bitXor(const Variant &a, const Variant &b) { return bitwise(BitOp::Xor, a, b); }

bool compare(const Variant &a, CompareOp op, const Variant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    int c = 0;
    // Empty beside a text compares as "", but beside a number, or beside another empty, it
    // compares as the integer 0.
    if ((a.isText() || b.isText()) && isTextLike(a) && isTextLike(b)) {
        c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    } else {
        const Num x = toNum(a);
        const Num y = toNum(b);
        if (x.kind == Num::Int && y.kind == Num::Int) {
            c = x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
        } else {
            const double l = x.asDouble();
            const double r = y.asDouble();
            // NaN compares unequal to everything, so only NotEqual is true.
            if (std::isnan(l) || std::isnan(r))
                return op == CompareOp::NotEqual;
            c = l < r ? -1 : (l > r ? 1 : 0);
        }
    }
    switch (op) {
    case CompareOp::Equal: return c == 0;
    case CompareOp::NotEqual: return c != 0;
    case CompareOp::Less: return c < 0;
    case CompareOp::LessEqual: return c <= 0;
    case CompareOp::Greater: return c > 0;
    case CompareOp::GreaterEqual: return c >= 0;
    }
    return false;
}

bool isTrue(const Variant &v)
{
    // Fast paths for the kinds conditions nearly always have.
    switch (v.type()) {
    case T::Empty:
    case T::Null:
        return false;
    case T::Int8:
    case T::Int16:
    case T::Int32:
    case T::Int64:
    case T::Bool:
        return v.toInt64() != 0;
    case T::Double:
        return v.toDouble() != 0.0;
    default:
        // Date-times, texts, bytes and arrays go through a numeric comparison with 0. A text that
        // is no number therefore raises VariantError instead of counting as false.
        return compare(v, CompareOp::NotEqual, Variant(0));
    }
}

Variant logicalNot(const Variant &v)
{
    return Variant::fromInt(isTrue(v) ? 0 : 1, T::Int8);
}

} // namespace ops
} // namespace plat
