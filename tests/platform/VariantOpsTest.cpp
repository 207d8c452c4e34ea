// The mixed-kind rules of Variant arithmetic and comparison, in one table.
#include "VariantOps.h"

#include <gtest/gtest.h>

#include <limits>

using plat::CompareOp;
using plat::Variant;
namespace ops = plat::ops;

namespace {

// Each operation the table can exercise. Plus is unary plus, Not is logical not, and True asks
// whether one value counts as true.
enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, Neg, Plus, And, Or, Xor, Not, Eq, Ne, Lt, Le, Gt, Ge, True };

// Runs one row's operation through the matching ops function. Neg, Plus, Not and True read only a
// and ignore b, so their rows pass E as b. Comparisons and isTrue give a bool, which flag wraps so
// that every outcome can be checked through its debugString.
Variant apply(Op op, const Variant &a, const Variant &b)
{
    // Turns a bool into a Variant, so a comparison prints as Bool(True) or Bool(False) like any
    // other result.
    auto flag = [](bool v) { return Variant(v); };
    switch (op) {
    case Op::Add: return ops::add(a, b);
    case Op::Sub: return ops::subtract(a, b);
    case Op::Mul: return ops::multiply(a, b);
    case Op::Div: return ops::divide(a, b);
    case Op::IntDiv: return ops::intDivide(a, b);
    case Op::Mod: return ops::modulo(a, b);
    case Op::Neg: return ops::negate(a);
    case Op::Plus: return ops::unaryPlus(a);
    case Op::And: return ops::bitAnd(a, b);
    case Op::Or: return ops::bitOr(a, b);
    case Op::Xor: return ops::bitXor(a, b);
    case Op::Not: return ops::logicalNot(a);
    case Op::Eq: return flag(ops::compare(a, CompareOp::Equal, b));
    case Op::Ne: return flag(ops::compare(a, CompareOp::NotEqual, b));
    case Op::Lt: return flag(ops::compare(a, CompareOp::Less, b));
    case Op::Le: return flag(ops::compare(a, CompareOp::LessEqual, b));
    case Op::Gt: return flag(ops::compare(a, CompareOp::Greater, b));
    case Op::Ge: return flag(ops::compare(a, CompareOp::GreaterEqual, b));
    case Op::True: return flag(ops::isTrue(a));
    }
    // Reached only by a value not listed in the switch. It returns a default-constructed Variant,
    // which the table treats as the empty value.
    return Variant();
}

// One case of the table: an operation, its two operands and the text the result or error must
// produce.
struct Row
{
    Op op;
    Variant a;
    Variant b;
    // The error forms come from the catch blocks below: error:division, error:arithmetic or
    // error:conversion.
    const char *expected; // debugString of the result, or "error:<kind>"
};

// Builds a text value from UTF-8 source, so text operands such as "工资" keep their characters.
Variant t(const char *s) { return Variant(QString::fromUtf8(s)); }
Variant i64(qint64 v) { return Variant(v); }
// Forces the Int8 kind for an int. The row i8(100) + i8(100) shows that small kinds widen, giving
// Int32(200) rather than wrapping.
Variant i8(int v) { return Variant::fromInt(v, Variant::Type::Int8); }
// N is the null value, which propagates through arithmetic and makes comparisons false. E is the
// default-constructed empty value, which counts as 0 or ''.
const Variant N = Variant::null();
const Variant E;
// These limits push results just past the 32-bit and 64-bit ranges. For example, kInt32Max + 1 =
// 2147483648 comes back as Int64, and kInt64Max + 1 falls back to Double.
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

} // namespace

TEST(VariantOps, MixedKindRules)
{
    // Rows are grouped by rule. For example, t("3") + Variant(4) reads the text as a number and
    // gives Int32(7), while t("x") + 1 cannot be read and must raise a conversion error.
    const Row rows[] = {
        // text + text joins; text with a number reads the text as a number
        {Op::Add, t("ab"), t("cd"), "Text('abcd')"},
        {Op::Add, t("3"), Variant(4), "Int32(7)"},
        {Op::Add, Variant(4), t(" 3.5 "), "Double(7.5)"},
        {Op::Add, t("x"), Variant(1), "error:conversion"},
        {Op::Sub, t("5"), t("2"), "Int32(3)"},
        {Op::Sub, t("a"), t("b"), "error:conversion"},
        {Op::Mul, t("2"), t("3"), "Int32(6)"},
        {Op::Mul, t("工资"), Variant(2), "error:conversion"},
        // empty counts as 0 or ''
        {Op::Add, E, Variant(5), "Int32(5)"},
        {Op::Add, E, t("a"), "Text('a')"},
        {Op::Add, t("a"), E, "Text('a')"},
        {Op::Add, E, E, "Int32(0)"},
        {Op::Mul, E, Variant(3), "Int32(0)"},
        {Op::Neg, E, E, "Int32(0)"},
        {Op::Eq, E, Variant(0), "Bool(True)"},
        {Op::Eq, E, t(""), "Bool(True)"},
        {Op::Lt, E, t("a"), "Bool(True)"},
        {Op::True, E, E, "Bool(False)"},
        // null propagates and compares false
        {Op::Add, N, Variant(1), "Null"},
        {Op::Add, t("a"), N, "Null"},
        {Op::Div, N, Variant(0), "Null"},
        {Op::Neg, N, E, "Null"},
        {Op::Or, N, Variant(1), "Null"},
        {Op::Eq, N, N, "Bool(False)"},
        {Op::Ne, N, Variant(1), "Bool(False)"},
        {Op::Lt, Variant(1), N, "Bool(False)"},
        {Op::True, N, E, "Bool(False)"},
        {Op::Not, N, E, "Int8(1)"},
        // integers widen instead of overflowing
        {Op::Add, Variant(int(kInt32Max)), Variant(1), "Int64(2147483648)"},
        {Op::Sub, Variant(int(kInt32Min)), Variant(1), "Int64(-2147483649)"},
        {Op::Mul, Variant(int(kInt32Max)), Variant(2), "Int64(4294967294)"},
        {Op::Neg, Variant(int(kInt32Min)), E, "Int64(2147483648)"},
        {Op::Add, i8(100), i8(100), "Int32(200)"},
        {Op::Add, i64(5), Variant(3), "Int64(8)"},
        {Op::Add, i64(kInt64Max), Variant(1), "Double(9.22337203685478E+18)"},
        {Op::Mul, i64(kInt64Max), i64(kInt64Max), "Double(8.50705917302346E+37)"},
        {Op::Add, Variant(true), Variant(1), "Int32(0)"},
        // doubles and date-times
        {Op::Add, Variant(1), Variant(2.5), "Double(3.5)"},
        {Op::Add, Variant::fromDateTime(45000.0), Variant(1), "DateTime(2023-03-16)"},
        {Op::Sub, Variant::fromDateTime(45001.0), Variant::fromDateTime(45000.0), "Double(1)"},
        // division
        {Op::Div, Variant(7), Variant(2), "Double(3.5)"},
        {Op::Div, Variant(1), Variant(0), "error:division"},
        {Op::Div, Variant(1.5), t("0"), "error:division"},
        {Op::IntDiv, Variant(7), Variant(2), "Int32(3)"},
        {Op::IntDiv, Variant(-7), Variant(2), "Int32(-3)"},
        {Op::IntDiv, Variant(7.6), Variant(2), "Int32(4)"},
        {Op::IntDiv, Variant(1), Variant(0), "error:division"},
        {Op::Mod, Variant(-7), Variant(2), "Int32(-1)"},
        {Op::Mod, Variant(7), Variant(0), "error:division"},
        {Op::Mod, i64(kInt64Max), Variant(-1), "Int64(0)"},
        // unary operators
        {Op::Neg, t("5"), E, "Int32(-5)"},
        {Op::Neg, Variant(2.5), E, "Double(-2.5)"},
        {Op::Plus, Variant(-5), E, "Int32(-5)"},
        {Op::Plus, t("a"), E, "Text('a')"},
        {Op::Not, Variant(0.4), E, "Int8(0)"},
        {Op::Not, Variant(0), E, "Int8(1)"},
        // bitwise
        {Op::Or, Variant(2), Variant(5), "Int32(7)"},
        {Op::And, Variant(6), Variant(3), "Int32(2)"},
        {Op::Xor, Variant(6), Variant(3), "Int32(5)"},
        {Op::Or, Variant(2.0), Variant(1), "Int64(3)"},
        // comparisons
        {Op::Eq, Variant(1), t("1"), "Bool(True)"},
        {Op::Eq, t("a"), Variant(1), "error:conversion"},
        {Op::Lt, t("a"), t("b"), "Bool(True)"},
        {Op::Eq, t("a"), t("A"), "Bool(False)"},
        {Op::Gt, Variant(2), Variant(1.5), "Bool(True)"},
        {Op::Ge, i64(3), Variant(3), "Bool(True)"},
        {Op::Le, Variant(3), Variant(2.9), "Bool(False)"},
        {Op::Ne, Variant(1), Variant(1.0), "Bool(False)"},
        {Op::True, Variant(0.4), E, "Bool(True)"},
        {Op::True, t("0"), E, "Bool(False)"},
        {Op::True, t("x"), E, "error:conversion"},
    };
    // Counts rows so that each failure message names the row it came from.
    int index = 0;
    for (const Row &r : rows) {
        // The row number and both operands' debug strings are streamed after every failed
        // expectation, since one test body covers the whole table.
        const std::string where = "row " + std::to_string(index++) + ": " + r.a.debugString().toStdString() + ", "
            + r.b.debugString().toStdString();
        try {
            // A value result is compared by its debugString, so both its kind and its value must
            // match, e.g. Int64(8), not Int32(8).
            const Variant v = apply(r.op, r.a, r.b);
            EXPECT_EQ(v.debugString().toStdString(), r.expected) << where;
        } catch (const plat::ArithmeticError &e) {
            EXPECT_STREQ(r.expected, e.kind() == plat::ArithmeticError::Kind::DivisionByZero ? "error:division"
                                                                                          : "error:arithmetic")
                << where << " raised " << e.what();
        } catch (const plat::VariantError &e) {
            // Conversion failures, such as text that cannot be read as a number, must be rows
            // expecting error:conversion.
            EXPECT_STREQ(r.expected, "error:conversion") << where << " raised " << e.what();
            // Each conversion error must also carry a non-empty message.
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}
