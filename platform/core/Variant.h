// Variant: the tagged value that travels between formulas, data-set fields and
// the service interfaces (empty, null, boolean, integers, double, date-time,
// text, bytes, arrays). Arithmetic and comparison between kinds live in
// VariantOps.h so that this header stays small for the many files that only
// carry values around.
#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>

#include <cstdint>
#include <utility>

namespace plat {

class Variant;
using VariantList = QList<Variant>;

class PLATFORM_EXPORT Variant
{
public:
    enum class Type : std::uint8_t {
        Empty,    // never assigned
        Null,     // database null
        Bool,
        Int8,
        Int16,
        Int32,
        Int64,
        Double,
        DateTime, // days since 1899-12-30, time of day as fraction
        Text,
        Bytes,
        Array,
    };

    Variant() = default;
    Variant(bool v) : m_type(Type::Bool) { m_u.b = v; }
    Variant(int v) : m_type(Type::Int32) { m_u.i = v; }
    Variant(qint64 v) : m_type(Type::Int64) { m_u.i = v; }
    Variant(double v) : m_type(Type::Double) { m_u.d = v; }
    Variant(const QString &v) : m_type(Type::Text) { setText(v); }
    Variant(const char *utf8) : m_type(Type::Text) { setText(QString::fromUtf8(utf8)); }
    Variant(const QByteArray &bytes) : m_type(Type::Bytes) { setBytes(bytes); }
    Variant(const VariantList &items);

    static Variant null();
    // An integer of the given width (Int8 .. Int64); the value is kept as given.
    static Variant fromInt(qint64 v, Type width);
    static Variant fromDateTime(double days);
    static Variant fromDateTime(const QDateTime &dt);
    static Variant fromDate(const QDate &d);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    bool isNull() const { return m_type == Type::Null; }
    bool isEmptyOrNull() const { return m_type == Type::Empty || m_type == Type::Null; }
    bool isInteger() const;
    bool isNumeric() const; // integer, double, boolean or date-time
    bool isText() const { return m_type == Type::Text; }

    // Conversions. Text converts to numbers by parsing (trimmed); a text that is
    // not a number raises VariantError. Empty converts to 0 / "" / false; null
    // raises VariantError for numbers and gives "" as text.
    bool toBool() const;
    qint64 toInt64() const;
    int toInt() const { return int(toInt64()); }
    double toDouble() const;
    double toDateTimeValue() const;
    QDateTime toDateTime() const;
    QString toString() const;
    QByteArray toBytes() const;
    VariantList toArray() const;

    // Exact equality: same kind family and same value (integers of any width
    // compare equal by value). Used by data sets and tests; formula comparison
    // rules are in VariantOps.h.
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

    // A short dump for test failures and logs: "Int32(5)", "Text('a')", "Null".
    QString debugString() const;
    static const char *typeName(Type t);

    // A value is 16 bytes (a data set holds one per cell): the kind, how a text or byte
    // string is held, its length, and 8 bytes of payload. A text or byte string shares the
    // string's own reference-counted block (no copy and no extra block), or points at
    // characters the string did not own (a literal); a string that starts inside its block
    // or is longer than 2^31 - 1, and an array, are held in a block of their own.
    Variant(const Variant &other) : m_type(other.m_type), m_hold(other.m_hold), m_size(other.m_size), m_u(other.m_u)
    {
        if (m_hold != Hold::Inline)
            retain();
    }
    Variant(Variant &&other) noexcept : m_type(other.m_type), m_hold(other.m_hold), m_size(other.m_size), m_u(other.m_u)
    {
        other.m_type = Type::Empty;
        other.m_hold = Hold::Inline;
    }
    Variant &operator=(const Variant &other)
    {
        Variant copy(other);
        swap(copy);
        return *this;
    }
    Variant &operator=(Variant &&other) noexcept
    {
        Variant moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~Variant()
    {
        if (m_hold != Hold::Inline)
            release();
    }
    void swap(Variant &other) noexcept
    {
        std::swap(m_type, other.m_type);
        std::swap(m_hold, other.m_hold);
        std::swap(m_size, other.m_size);
        std::swap(m_u, other.m_u);
    }

private:
    friend struct VariantFill; // the packet decoder fills a row's values in place

    enum class Hold : std::uint8_t {
        Inline, // the payload is the value (or there is none)
        Shared, // texts and bytes: p is the string's block, the characters start at its data
        Raw,    // texts and bytes: p is characters the string did not own
        Boxed,  // p is a QString, QByteArray or VariantList of the value's own
    };
    union Payload {
        qint64 i;
        double d;
        bool b;
        void *p;
    };

    void setText(const QString &v);
    void setBytes(const QByteArray &v);
    void retain() const;
    void release() noexcept;
    QString text() const;
    QStringView textView() const;
    QByteArray bytes() const;
    QByteArrayView bytesView() const;

    Type m_type = Type::Empty;
    Hold m_hold = Hold::Inline;
    qint32 m_size = 0;
    Payload m_u{0};
};

// Raised by conversions that cannot be made (text that is no number, null as a
// number). Carries a text meant for the user.
class PLATFORM_EXPORT VariantError : public std::exception
{
public:
    explicit VariantError(QString message);
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Day-count helpers shared by every place that stores date-times as doubles.
PLATFORM_EXPORT double toDayCount(const QDateTime &dt);
PLATFORM_EXPORT QDateTime fromDayCount(double days);

} // namespace plat

// No pointer into itself: lists of values move them as bytes.
Q_DECLARE_TYPEINFO(plat::Variant, Q_RELOCATABLE_TYPE);
