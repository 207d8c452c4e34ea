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
#include <variant>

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
    Variant(bool v) : m_type(Type::Bool), m_value(v) {}
    Variant(int v) : m_type(Type::Int32), m_value(qint64(v)) {}
    Variant(qint64 v) : m_type(Type::Int64), m_value(v) {}
    Variant(double v) : m_type(Type::Double), m_value(v) {}
    Variant(const QString &v) : m_type(Type::Text), m_value(v) {}
    Variant(const char *utf8) : m_type(Type::Text), m_value(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray &bytes) : m_type(Type::Bytes), m_value(bytes) {}
    Variant(const VariantList &items) : m_type(Type::Array), m_value(items) {}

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

private:
    Type m_type = Type::Empty;
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, VariantList> m_value;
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
