/*
 * Turns text a user typed into numbers, and checks a value against the size its field declares.
 * Every failure becomes an InputError whose text names the field by its caption. Both typed
 * readers pass the text through plainDigits first and then convert what is left. fieldCannotHold
 * returns the refusal text and requireFieldHolds throws it.
 */
#include "InputError.h"

#include "Rounding.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

QString plainDigits(const QString &text, bool whole, const QString &caption)
{
    // Both the whole part and the fraction are optional here, so ".5" and "3." pass, while the
    // digit check below refuses "", "+" and ".", which this pattern alone would accept.
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9][0-9,]*)?(?:\\.[0-9]*)?$"));
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9][0-9,]*$"));
    const QString t = text.trimmed();
    const bool digits = t.contains(QRegularExpression(QStringLiteral("[0-9]")));
    if (!digits || !(whole ? integer : number).match(t).hasMatch())
        throw InputError(QStringLiteral("%1：“%2”不是有效的%3").arg(caption, text, whole ? QStringLiteral("整数") : QStringLiteral("数值")));
    QString clean = t;
    // A comma may stand anywhere after the first digit and is dropped wherever it is: "1,2,50"
    // becomes "1250".
    clean.remove(QLatin1Char(','));
    return clean;
}

} // namespace

double readTypedNumber(const QString &text, const QString &caption)
{
    bool ok = false;
    const double d = plainDigits(text, false, caption).toDouble(&ok);
    if (!ok)
        throw InputError(QStringLiteral("%1：“%2”不是有效的数值").arg(caption, text));
    return d;
}

qint64 readTypedInteger(const QString &text, const QString &caption)
{
    bool ok = false;
    // "99999999999999999999" passes the pattern but not toLongLong, so it gets the range message
    // instead.
    const qint64 n = plainDigits(text, true, caption).toLongLong(&ok);
    if (!ok)
        throw InputError(QStringLiteral("%1：“%2”超出整数的范围").arg(caption, text));
    return n;
}

QString fieldCannotHold(const FieldDef &field, const Variant &value, const QString &caption)
{
    if (value.isEmptyOrNull())
        return {};
    const QString name = QString(caption).remove(QLatin1Char('|'));
    if (field.type == FieldType::Decimal && field.precision > 0) {
        // numeric(12,2) gives 10 whole digits and a limit of 1e10. A scale above the precision
        // leaves 0 digits, so only values that round to below 1 pass.
        const int digits = std::max(0, field.precision - field.scale);
        const double v = value.toDouble();
        // What the column keeps is the value at its scale: 9999999999.996 goes in as 10000000000.00.
        if (std::fabs(roundHalfAway(v, std::max(0, field.scale))) < std::pow(10.0, digits))
            return {};
        return QStringLiteral("[%1]的值%2太大,不能保存:该项目最多%3位整数.").arg(name, QString::number(v, 'g', 15)).arg(digits);
    }
    // An integer of width 8, or of any other width, falls through to the final return and is never
    // refused.
    if (field.type == FieldType::Integer && (field.size == 1 || field.size == 2 || field.size == 4)) {
        const qint64 low = field.size == 1 ? 0 : field.size == 2 ? -32768 : -2147483648LL;
        const qint64 high = field.size == 1 ? 255 : field.size == 2 ? 32767 : 2147483647LL;
        const double v = value.toDouble(); // a double past the 64-bit range is past these too
        if (v >= double(low) && v <= double(high))
            return {};
        return QStringLiteral("[%1]的值%2超出范围,不能保存:该项目只能是%3到%4的整数.")
            .arg(name, QString::number(v, 'g', 15))
            .arg(low)
            .arg(high);
    }
    return {};
}

void requireFieldHolds(const FieldDef &field, const Variant &value, const QString &caption)
{
    const QString why = fieldCannotHold(field, value, caption);
    if (!why.isEmpty())
        throw InputError(why);
}

} // namespace plat
