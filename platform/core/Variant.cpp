#include "Variant.h"

#include <QTimeZone>

#include <cmath>
#include <limits>
#include <type_traits>

namespace plat {

namespace {

const QDateTime &epoch()
{
    // Day 0 is 1899-12-30 at midnight, taken as UTC so that no zone or daylight shift enters the
    // difference; 1899-12-31 12:00 gives 1.5.
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return e;
}

// Trims the text and rejects an empty result, so that "" or "  " fails here instead of being read
// as a number.
bool parseNumber(QStringView text, double &out)
{
    const QStringView t = text.trimmed();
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
    // Milliseconds from the epoch divided by a day's length; 1900-01-01 06:00 gives 2 days and 6
    // hours, which is 2.25.
    const qint64 ms = epoch().msecsTo(utc);
    return double(ms) / 86400000.0;
}

// Example: -1.25 gives whole -1 and frac 0.25, so 21600000 ms, which is 1899-12-29 06:00.
QDateTime fromDayCount(double days)
{
    // Negative values keep the day part toward zero and the time fraction as a
    // positive offset, as day counts have always meant.
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    // A fraction that rounds up to a full day carries into the day part, away from zero. For
    // 2.9999999999 the ms round to 86400000, so the result is day 3 at 00:00 rather than an
    // invalid time.
    if (ms >= 86400000) {
        whole += days < 0 ? -1 : 1;
        ms = 0;
    }
    const QDateTime d = epoch().addDays(qint64(whole)).addMSecs(ms);
    // Rebuilt from the date and time alone, so the caller gets the wall-clock fields without the
    // UTC spec of the epoch.
    return QDateTime(d.date(), d.time());
}

// ---- how texts, byte strings and arrays are held ----------------------------------

namespace {

// Reads a held text (QString) or byte string (QByteArray) back. Char is deduced from the pointer
// type of the string's DataPointer.
template <class String>
struct Held
{
    using DataPointer = typename String::DataPointer; // QArrayDataPointer<char16_t or char>
    using Char = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<DataPointer>().ptr)>>;
    using Data = QTypedArrayData<Char>;

    static Char *start(void *block)
    {
        // The first character of a block, given its header and alignment. It is also used to check
        // that a string starts at its block's start.
        return Data::dataStart(static_cast<QArrayData *>(block), alignof(typename Data::AlignmentDummy));
    }
    // A string of the block's characters (taking a reference), or of raw characters.
    static String make(void *p, qint32 size, bool shared)
    {
        // Raw: a null block means the new string neither references nor frees the characters.
        if (!shared)
            return String(DataPointer(nullptr, static_cast<Char *>(p), size));
        // Shared: the new string takes a reference of its own, so the Variant's reference stays
        // held.
        static_cast<QArrayData *>(p)->ref();
        return String(DataPointer(static_cast<Data *>(p), start(p), size));
    }
    using View = std::conditional_t<std::is_same_v<String, QString>, QStringView, QByteArrayView>;
    // The value held in one of the three ways: in a string of its own (boxed), sharing a
    // string's block (shared), or as raw characters.
    static String value(void *p, qint32 size, bool boxed, bool shared)
    {
        if (boxed)
            return *static_cast<const String *>(p);
        return make(p, size, shared);
    }
    static View view(void *p, qint32 size, bool boxed, bool shared)
    {
        if (boxed)
            return *static_cast<const String *>(p);
        return View(shared ? start(p) : static_cast<const Char *>(p), size);
    }
    static void drop(void *block, qint32 size)
    {
        // Wraps the block so that the DataPointer's destructor gives back the Variant's reference,
        // which frees the block on the last one.
        DataPointer dp(static_cast<Data *>(block), start(block), size); // its end drops the reference
    }
};

// Holds v without a block of its own where it can: sharing the string's block (shared) or
// pointing at characters the string does not own. False for a string that starts inside its
// block or is too long for the length field.
template <class String>
bool holdWithoutBlock(const String &v, void *&p, qint32 &size, bool &shared)
{
    // The const_cast is only there to reach data_ptr; nothing is written through it.
    const auto &dp = const_cast<String &>(v).data_ptr(); // read only (QByteArray lacks the const form)
    // m_size is a qint32. A string that starts inside its block, such as one cut from the front,
    // would be rebuilt from the block start by Held::start and show the wrong characters, so it is
    // boxed instead.
    if (dp.size > std::numeric_limits<qint32>::max() || (dp.d && dp.ptr != Held<String>::start(dp.d)))
        return false;
    size = qint32(dp.size);
    shared = dp.d != nullptr;
    if (shared) {
        // This reference belongs to the Variant and is given back in release through Held::drop.
        dp.d->ref();
        p = dp.d;
    } else {
        p = const_cast<typename Held<String>::Char *>(dp.ptr);
    }
    return true;
}

} // namespace

Variant::Variant(const VariantList &items) : m_type(Type::Array), m_hold(Hold::Boxed)
{
    m_u.p = new VariantList(items);
}

void Variant::setText(const QString &v)
{
    bool shared = false;
    // A block-owned string becomes Shared, one without a block becomes Raw, and anything else is
    // copied into a box.
    if (holdWithoutBlock(v, m_u.p, m_size, shared)) {
        m_hold = shared ? Hold::Shared : Hold::Raw;
    } else {
        m_hold = Hold::Boxed;
        m_u.p = new QString(v);
    }
}

void Variant::setBytes(const QByteArray &v)
{
    bool shared = false;
    if (holdWithoutBlock(v, m_u.p, m_size, shared)) {
        m_hold = shared ? Hold::Shared : Hold::Raw;
    } else {
        m_hold = Hold::Boxed;
        m_u.p = new QByteArray(v);
    }
}

// A copy was made bit for bit: take the reference (or the block) it needs of its own.
void Variant::retain() const
{
    auto *self = const_cast<Variant *>(this);
    switch (m_hold) {
    case Hold::Inline:
    case Hold::Raw:
        break;
    case Hold::Shared:
        static_cast<QArrayData *>(m_u.p)->ref();
        break;
    case Hold::Boxed:
        // The kind of the box follows m_type: Text, Bytes, and otherwise Array, the only other
        // boxed type.
        if (m_type == Type::Text)
            self->m_u.p = new QString(*static_cast<const QString *>(m_u.p));
        else if (m_type == Type::Bytes)
            self->m_u.p = new QByteArray(*static_cast<const QByteArray *>(m_u.p));
        else
            self->m_u.p = new VariantList(*static_cast<const VariantList *>(m_u.p));
        break;
    }
}

// Leaves the value Empty and Inline, so a second release, or a release after a move, does nothing.
void Variant::release() noexcept
{
    switch (m_hold) {
    case Hold::Inline:
    case Hold::Raw:
        break;
    case Hold::Shared:
        // Only texts and byte strings are ever held Shared.
        if (m_type == Type::Text)
            Held<QString>::drop(m_u.p, m_size);
        else
            Held<QByteArray>::drop(m_u.p, m_size);
        break;
    case Hold::Boxed:
        if (m_type == Type::Text)
            delete static_cast<QString *>(m_u.p);
        else if (m_type == Type::Bytes)
            delete static_cast<QByteArray *>(m_u.p);
        else
            delete static_cast<VariantList *>(m_u.p);
        break;
    }
    m_hold = Hold::Inline;
    m_type = Type::Empty;
}

QString Variant::text() const
{
    // A boxed value is copied; shared and raw values are rebuilt around the held characters.
    return Held<QString>::value(m_u.p, m_size, m_hold == Hold::Boxed, m_hold == Hold::Shared);
}

QStringView Variant::textView() const
{
    // Takes no reference: the view is valid only while this Variant is unchanged.
    return Held<QString>::view(m_u.p, m_size, m_hold == Hold::Boxed, m_hold == Hold::Shared);
}

QByteArray Variant::bytes() const
{
    return Held<QByteArray>::value(m_u.p, m_size, m_hold == Hold::Boxed, m_hold == Hold::Shared);
}

QByteArrayView Variant::bytesView() const
{
    return Held<QByteArray>::view(m_u.p, m_size, m_hold == Hold::Boxed, m_hold == Hold::Shared);
}

static_assert(sizeof(Variant) == 16, "a data set holds one value per cell");

// ---- values --------------------------------------------------------------------------

Variant Variant::null()
{
    Variant v;
    v.m_type = Type::Null;
    return v;
}

// A width that is not an integer type is ignored, keeping the type the qint64 constructor gave.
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
    // Midnight, so the day count is a whole number and toString shows the date only.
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
        return m_u.b;
    // "true" and "false" are matched in any case after trimming. Other text is read as a number:
    // "0" is false, "2" is true, and "abc" raises VariantError.
    case Type::Text: {
        const QStringView t = textView().trimmed();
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
        return m_u.i;
    case Type::Bool:
        return m_u.b ? -1 : 0; // the platform's true is all bits set
    case Type::Empty:
        return 0;
    default: {
        const double d = toDouble();
        // 9.2e18 stays below 2^63 (about 9.22e18), so llround cannot overflow. llround rounds
        // halves away from zero: 2.5 gives 3, and -2.5 gives -3.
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
        // Empty reads as 0, but Null is refused.
        throw VariantError(QStringLiteral("空值(Null)不能转换为数值"));
    case Type::Bool:
        return m_u.b ? -1.0 : 0.0;
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return double(m_u.i);
    case Type::Double:
    case Type::DateTime:
        return m_u.d;
    case Type::Text: {
        double d = 0;
        if (!parseNumber(textView(), d))
            throw VariantError(QStringLiteral("'%1' 不是有效的数值").arg(textView()));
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
        const QString t = text().trimmed();
        for (const char *fmt : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                "yyyy/M/d HH:mm:ss", "yyyy/M/d", "yyyy-M-d HH:mm:ss", "yyyy-M-d"}) {
            const QString f = QString::fromLatin1(fmt);
            QDateTime dt = QDateTime::fromString(t, f);
            if (dt.isValid())
                return toDayCount(dt);
        }
        const QTime tm = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        // A time alone gives a fraction of a day: "06:00:00" gives 0.25.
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
    // Fifteen significant digits in 'g' form, upper-cased so that an exponent reads "1E+20".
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
        return m_u.b ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return QString::number(m_u.i);
    case Type::Double:
        return formatDouble(m_u.d);
    case Type::DateTime: {
        const double v = m_u.d;
        const QDateTime dt = fromDayCount(v);
        // A whole day count shows the date only, a count in day zero shows the time only, and
        // anything else shows both. 2.0 gives "1900-01-01", 0.25 gives "06:00:00", and 2.5 gives
        // "1900-01-01 12:00:00".
        if (v == std::trunc(v))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        if (std::trunc(v) == 0)
            return dt.toString(QStringLiteral("HH:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case Type::Text:
        return text();
    case Type::Bytes:
        return QString::fromUtf8(bytesView());
    case Type::Array:
        break;
    }
    // Only an array reaches here.
    throw VariantError(QStringLiteral("数组不能转换为文本"));
}

QByteArray Variant::toBytes() const
{
    if (m_type == Type::Bytes)
        return bytes();
    if (m_type == Type::Empty || m_type == Type::Null)
        return QByteArray();
    // Every other type goes through its text form, encoded as UTF-8.
    return toString().toUtf8();
}

VariantList Variant::toArray() const
{
    if (m_type == Type::Array)
        return *static_cast<const VariantList *>(m_u.p);
    if (m_type == Type::Empty || m_type == Type::Null)
        return {};
    // A single value becomes a list of one.
    return {*this};
}

bool Variant::operator==(const Variant &o) const
{
    if (isInteger() && o.isInteger())
        return m_u.i == o.m_u.i;
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Type::Empty:
    case Type::Null:
        return true;
    case Type::Bool:
        return m_u.b == o.m_u.b;
    case Type::Int8:
    case Type::Int16:
    case Type::Int32:
    case Type::Int64:
        return m_u.i == o.m_u.i;
    case Type::Double:
    case Type::DateTime:
        // Compared with ==, so a NaN never equals itself.
        return m_u.d == o.m_u.d;
    case Type::Text:
        return textView() == o.textView();
    case Type::Bytes:
        return bytesView() == o.bytesView();
    case Type::Array:
        return *static_cast<const VariantList *>(m_u.p) == *static_cast<const VariantList *>(o.m_u.p);
    }
    return false;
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
        return name + QStringLiteral("('") + textView() + QStringLiteral("')");
    case Type::Bytes:
        // A boxed byte string knows its own size; the other holds keep it in m_size.
        return name + QStringLiteral("(%1 bytes)").arg(m_hold == Hold::Boxed ? static_cast<const QByteArray *>(m_u.p)->size() : qsizetype(m_size));
    case Type::Array: {
        QStringList parts;
        for (const Variant &v : *static_cast<const VariantList *>(m_u.p))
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
