// A value the user typed that a field cannot take (letters in a quantity, a day that does not
// exist). Its text names the field by the caption the user sees; the program shows it as a
// plain message, never as a program fault, and does not log it.
#pragma once

#include "ClientDataSet.h"

namespace plat {

class PLATFORM_EXPORT InputError : public DataSetError
{
public:
    using DataSetError::DataSetError;
};

// A number as the clerk typed it: digits with an optional sign, one decimal point and
// thousands separators ("-1,250.5"). Anything else ("abc", "1e20", "1.2.3") is refused whole
// with an InputError naming the field by `caption` ("数量：“abc”不是有效的数值"); no part of the
// text is ever taken for the number.
PLATFORM_EXPORT double readTypedNumber(const QString &text, const QString &caption);
// The same for a whole number ("数量：“2.5”不是有效的整数").
PLATFORM_EXPORT qint64 readTypedInteger(const QString &text, const QString &caption);

// Why `field` cannot hold `value`, naming the field by `caption`; empty when it can. A decimal
// holds no more whole digits than its precision leaves beside its scale (numeric(12,2): ten;
// "[价格]的值99999999999太大,不能保存:该项目最多10位整数."), a small integer stays within its byte
// width (1: 0 to 255, 2: -32768 to 32767, 4: the 32-bit range). A field whose size the packet
// did not give (precision or width 0), a float, a text and every other kind take any value:
// nothing is known to refuse by.
PLATFORM_EXPORT QString fieldCannotHold(const FieldDef &field, const Variant &value, const QString &caption);
// Refuses (an InputError with that text) a value `field` cannot hold.
PLATFORM_EXPORT void requireFieldHolds(const FieldDef &field, const Variant &value, const QString &caption);

} // namespace plat
