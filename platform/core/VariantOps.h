// Arithmetic, logic and comparison between Variant values of any kinds.
//
// The rules, shared by the formula evaluator and everything that computes with field values:
// - Null propagates: any arithmetic with a null operand gives null, and every comparison with
//   a null operand (equal, not equal, less, ...) is false.
// - Empty counts as 0 beside a number and as '' beside a text; empty with empty is 0.
// - Text + text joins the texts. Any other operation between a text and a number, or between
//   two texts, reads the texts as numbers and fails with VariantError when a text is no number.
//   Text compared with text compares the texts (case-sensitive); text compared with a number
//   compares numbers.
// - Integers (any width, booleans as -1/0) stay integers: the result is 32-bit when it fits and
//   both operands are at most 32-bit, else 64-bit; an overflow of 64 bits gives a double.
// - A double on either side gives a double; a date-time plus or minus a number stays a
//   date-time, the difference of two date-times is a double.
// - "/" always divides as doubles; "div" and "mod" work on integers (doubles rounded). Division
//   by zero and invalid floating-point results raise ArithmeticError.
#pragma once

#include "PlatformExport.h"
#include "Variant.h"

namespace plat {

// Raised by arithmetic that has no result. Derives from VariantError so one handler
// catches every evaluation failure.
class PLATFORM_EXPORT ArithmeticError : public VariantError
{
public:
    enum class Kind { DivisionByZero, InvalidOperation, Overflow };
    ArithmeticError(Kind kind, QString message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

namespace ops {

PLATFORM_EXPORT Variant add(const Variant &a, const Variant &b);
PLATFORM_EXPORT Variant subtract(const Variant &a, const Variant &b);
PLATFORM_EXPORT Variant multiply(const Variant &a, const Variant &b);
PLATFORM_EXPORT Variant divide(const Variant &a, const Variant &b);    // real division
PLATFORM_EXPORT Variant intDivide(const Variant &a, const Variant &b); // quotient toward zero
PLATFORM_EXPORT Variant modulo(const Variant &a, const Variant &b);    // sign of the dividend

PLATFORM_EXPORT Variant negate(const Variant &v);
PLATFORM_EXPORT Variant unaryPlus(const Variant &v); // the value itself (null stays null)

// Bitwise on integers (doubles rounded, texts read as numbers); null propagates.
PLATFORM_EXPORT Variant bitAnd(const Variant &a, const Variant &b);
PLATFORM_EXPORT Variant bitOr(const Variant &a, const Variant &b);
PLATFORM_EXPORT Variant bitXor(const Variant &a, const Variant &b);

// Truth of a condition: the value compared "not equal" with 0 (null and empty are false).
PLATFORM_EXPORT bool isTrue(const Variant &v);
// Logical not as the 8-bit integer 1 or 0.
PLATFORM_EXPORT Variant logicalNot(const Variant &v);

PLATFORM_EXPORT bool compare(const Variant &a, CompareOp op, const Variant &b);

} // namespace ops
} // namespace plat
