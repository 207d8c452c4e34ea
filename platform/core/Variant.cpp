#include "Variant.h"

#include <QTimeZone>

#include <cmath>

namespace plat {

namespace {

const QDateTime &epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}

bool parseNumber(const QString &text, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

} // namespace

double toDayCount(const QDateTime &dt)
{
    // Wall-clock fields only: the stored value carries no time zone.
    const QDateTime utc(dt.date(), dt.time(), Qt::UTC);
    const qint64 ms = epoch().msecsTo(utc);
    return double(ms) / 86400000.0;
}

QDateTime fromDayCount(double days)
{
    // Negative values keep the day part toward zero and the time fraction as a
    // positive offset, as day counts have always meant.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    if (ms >= 86400000) {
        whole += days < 0 ? -1 : 1;
        ms = 0;
    }
    const QDateTime d = epoch().addDays(qint64(whole)).addMSecs(ms);
    return QDateTime(d.date(), d.time());
}

Variant Variant::null()
{
    Variant v;
    v.m_type = Type::Null;
    return v;
}

Variant Variant::fromInt(qint64 v, Type width)
{
    Variant r(v);
    if (width == Type::Int8 || width == Type::Int16 || width == Type::Int32 || width == Type::Int64)
        r.m_type = width;
    return r;
}

Variant Variant::fromDateTime(double days)
{
    Variant r(days);
    r.m_type = Type::DateTime;
    return r;
}

Variant Variant::fromDateTime(const QDateTime &dt)
{
    return fromDateTime(toDayCount(dt));
}

Variant Variant::fromDate(const QDate &d)
{
    return fromDateTime(toDayCount(QDateTime(d, QTime(0, 0))));
}

bool Variant::isInteger() const
{
    return m_type == Type::Int8 || m_type == Type::Int16 || m_type == Type::Int32 || m_type == Type::Int64;
}

bool Variant::isNumeric() const
{
    return isInteger() || m_type == Type::Double || m_type == Type::Bool || m_type == Type::DateTime;
}

bool Variant::toBool() const
{
    switch (m_type) {
    case Type::Empty:
        return false;
    case Type::Bool:
        return std::get<bool>(m_value);
    case Type::Text: {
        const QString t = std::get<QString>(m_value).trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return toDouble() != 0.0;
    }
    default:
        return toDouble() != 0.0;
    }
}

qint64 Variant::toInt64() const
{
    switch (m_type) {
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return std::get<qint64>(m_value);
    case Type::Bool:
        return std::get<bool>(m_value) ? -1 : 0; // the platform's true is all bits set
    case Type::Empty:
        return 0;
    default: {
        const double d = toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            throw VariantError(QStringLiteral("数值超出整数范围: %1").arg(toString()));
        return qint64(std::llround(d)); // banker's rounding is not wanted here
    }
    }
}

double Variant::toDouble() const
{
    switch (m_type) {
    case Type::Empty:
        return 0.0;
    case Type::Null:
        throw VariantError(QStringLiteral("空值(Null)不能转换为数值"));
    case Type::Bool:
        return std::get<bool>(m_value) ? -1.0 : 0.0;
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return double(std::get<qint64>(m_value));
    case Type::Double:
    case Type::DateTime:
        return std::get<double>(m_value);
    case Type::Text: {
        double d = 0;
        if (!parseNumber(std::get<QString>(m_value), d))
            throw VariantError(QStringLiteral("'%1' 不是有效的数值").arg(std::get<QString>(m_value)));
        return d;
    }
    case Type::Bytes:
    case Type::Array:
        break;
    }
    throw VariantError(QStringLiteral("%1 不能转换为数值").arg(QLatin1String(typeName(m_type))));
}

double Variant::toDateTimeValue() const
{
    if (m_type == Type::Text) {
        const QString t = std::get<QString>(m_value).trimmed();
        for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                "yyyy/M/d HH:mm:ss", "yyyy/M/d", "yyyy-M-d HH:mm:ss", "yyyy-M-d"}) {
            const QString f = QString::fromLatin1(fmt);
            QDateTime dt = QDateTime::fromString(t, f);
            if (dt.isValid())
                return toDayCount(dt);
        }
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (tm.isValid())
            return double(tm.msecsSinceStartOfDay()) / 86400000.0;
    }
    return toDouble();
}

QDateTime Variant::toDateTime() const
{
    return fromDayCount(toDateTimeValue());
}

static QString formatDouble(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NAN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(d, 'g', 15);
    return s.toUpper();
}

QString Variant::toString() const
{
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return QString();
    case Type::Bool:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return QString::number(std::get<qint64>(m_value));
    case Type::Double:
        return formatDouble(std::get<double>(m_value));
    case Type::DateTime: {
        const double v = std::get<double>(m_value);
        const QDateTime dt = fromDayCount(v);
        if (v == std::trunc(v))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        if (std::trunc(v) == 0)
            return dt.toString(QStringLiteral("HH:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case Type::Text:
        return std::get<QString>(m_value);
    case Type::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(m_value));
    case Type::Array:
        break;
    }
    throw VariantError(QStringLiteral("数组不能转换为文本"));
}

QByteArray Variant::toBytes() const
{
    if (m_type == Type::Bytes)
        return std::get<QByteArray>(m_value);
    if (m_type == Type::Empty || m_type == Type::Null)
        return QByteArray();
    return toString().toUtf8();
}

VariantList Variant::toArray() const
{
    if (m_type == Type::Array)
        return std::get<VariantList>(m_value);
    if (m_type == Type::Empty || m_type == Type::Null)
        return {};
    return {*this};
}

bool Variant::operator==(const Variant &o) const
{
    if (isInteger() && o.isInteger())
        return std::get<qint64>(m_value) == std::get<qint64>(o.m_value);
    if (m_type != o.m_type)
        return false;
    return m_value == o.m_value;
}

const char *Variant::typeName(Type t)
{
    switch (t) {
    case Type::Empty: return "Empty";
    case Type::Null: return "Null";
    case Type::Bool: return "Bool";
    case Type::Int8: return "Int8";
    case Type::Int16: return "Int16";
    case Type::Int32: return "Int32";
    case Type::Int64: return "Int64";
    case Type::Double: return "Double";
    case Type::DateTime: return "DateTime";
    case Type::Text: return "Text";
    case Type::Bytes: return "Bytes";
    case Type::Array: return "Array";
    }
    return "?";
}

QString Variant::debugString() const
{
    const QString name = QLatin1String(typeName(m_type));
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return name;
    case Type::Text:
        return name + QStringLiteral("('") + std::get<QString>(m_value) + QStringLiteral("')");
    case Type::Bytes:
        return name + QStringLiteral("(%1 bytes)").arg(std::get<QByteArray>(m_value).size());
    case Type::Array: {
        QStringList parts;
        for (const Variant &v : std::get<VariantList>(m_value))
            parts << v.debugString();
        return name + QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        return name + QLatin1Char('(') + toString() + QLatin1Char(')');
    }
}

VariantError::VariantError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

} // namespace plat
