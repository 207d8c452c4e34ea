#include "InputError.h"

#include <QRegularExpression>

namespace plat {

namespace {

QString plainDigits(const QString &text, bool whole, const QString &caption)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(?:[0-9][0-9,]*)?(?:\\.[0-9]*)?$"));
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9][0-9,]*$"));
    const QString t = text.trimmed();
    const bool digits = t.contains(QRegularExpression(QStringLiteral("[0-9]")));
    if (!digits || !(whole ? integer : number).match(t).hasMatch())
        throw InputError(QStringLiteral("%1：“%2”不是有效的%3").arg(caption, text, whole ? QStringLiteral("整数") : QStringLiteral("数值")));
    QString clean = t;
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
    const qint64 n = plainDigits(text, true, caption).toLongLong(&ok);
    if (!ok)
        throw InputError(QStringLiteral("%1：“%2”超出整数的范围").arg(caption, text));
    return n;
}

} // namespace plat
