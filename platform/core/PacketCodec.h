// The binary form of a data packet as the library reads it: the byte reader and the
// one-pass decoder shared by DataPacket and ClientDataSet (the data set decodes
// straight into its rows). Internal to the library.
#pragma once

#include "DataPacket.h"
#include "Utf8Text.h"

#include <QString>

#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace plat::packetcodec {

constexpr char kMagic[4] = {'Z', 'D', 'P', '1'};
constexpr std::uint8_t kVersion = 1;

enum : std::uint8_t { FlagRequired = 1, FlagReadOnly = 2, FlagKey = 4, FlagAutoInc = 8 };
enum : std::uint8_t { CellNull = 0, CellValue = 1 };

class Reader
{
public:
    Reader(const char *p, const char *end) : m_p(p), m_end(end) {}
    [[noreturn]] static void damaged() { throw PacketError(QStringLiteral("数据包已损坏或不完整")); }
    std::uint8_t u8()
    {
        if (m_p >= m_end)
            damaged();
        return std::uint8_t(*m_p++);
    }
    std::uint64_t varint()
    {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = u8();
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged();
    }
    std::int64_t zigzag()
    {
        const std::uint64_t v = varint();
        return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
    }
    double f64()
    {
        if (m_end - m_p < 8)
            damaged();
        double d;
        std::memcpy(&d, m_p, 8);
        m_p += 8;
        return d;
    }
    const char *span(qsizetype &n)
    {
        const std::uint64_t len = varint();
        if (len > std::uint64_t(m_end - m_p))
            damaged();
        n = qsizetype(len);
        const char *p = m_p;
        m_p += n;
        return p;
    }
    QString text()
    {
        qsizetype n;
        const char *p = span(n);
        return QString::fromUtf8(p, n);
    }
    bool atEnd() const { return m_p == m_end; }
    qsizetype left() const { return m_end - m_p; }

private:
    const char *m_p;
    const char *m_end;
};

// A binary packet's head: its mark and version checked, whether rows carry their states, its
// fields and its row count. Leaves the reader at the first row.
struct PacketHead
{
    bool hasStates = false;
    QList<FieldDef> fields;
    std::uint64_t rows = 0;
};

inline Reader readHead(const QByteArray &bytes, PacketHead &head)
{
    if (!DataPacket::looksBinary(bytes))
        throw PacketError(QStringLiteral("不是数据包"));
    Reader rd(bytes.constData() + 4, bytes.constData() + bytes.size());
    if (rd.u8() != kVersion)
        throw PacketError(QStringLiteral("数据包版本不受支持"));
    head.hasStates = rd.u8() & 1;
    const std::uint64_t nf = rd.varint();
    if (nf > std::uint64_t(rd.left()))
        Reader::damaged();
    head.fields.reserve(qsizetype(nf));
    for (std::uint64_t i = 0; i < nf; ++i) {
        FieldDef f;
        f.name = rd.text();
        const std::uint8_t t = rd.u8();
        if (t < 1 || t > 10)
            Reader::damaged();
        f.type = FieldType(t);
        f.size = int(rd.varint());
        f.precision = int(rd.varint());
        f.scale = int(rd.varint());
        const std::uint8_t fl = rd.u8();
        f.required = fl & FlagRequired;
        f.readOnly = fl & FlagReadOnly;
        f.key = fl & FlagKey;
        f.autoIncrement = fl & FlagAutoInc;
        head.fields.append(std::move(f));
    }
    head.rows = rd.varint();
    // Every cell takes at least one byte: a count beyond that is damage, not a
    // reason to reserve gigabytes.
    if (nf > 0 && head.rows > std::uint64_t(rd.left()) / nf)
        Reader::damaged();
    if (nf == 0 && head.rows != 0)
        Reader::damaged();
    return rd;
}

inline Variant::Type intWidth(int size)
{
    switch (size) {
    case 1: return Variant::Type::Int8;
    case 2: return Variant::Type::Int16;
    case 8: return Variant::Type::Int64;
    default: return Variant::Type::Int32;
    }
}


// What a column's cells become, chosen once per packet rather than for every cell.
enum class CellKind : std::uint8_t { Text, Integer, Double, Boolean, DateTime, Bytes };

inline CellKind cellKind(FieldType t)
{
    switch (t) {
    case FieldType::Text:
    case FieldType::Memo: return CellKind::Text;
    case FieldType::Integer: return CellKind::Integer;
    case FieldType::Float:
    case FieldType::Decimal: return CellKind::Double;
    case FieldType::Boolean: return CellKind::Boolean;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return CellKind::DateTime;
    case FieldType::Binary: return CellKind::Bytes;
    }
    return CellKind::Text;
}

} // namespace plat::packetcodec

namespace plat {

// Fills values that are empty (as a new row's are) in place: the decoder's cells are written
// once, with no value made apart and moved in.
struct VariantFill
{
    using Type = Variant::Type;
    static void null(Variant &v) { v.m_type = Type::Null; }
    static void integer(Variant &v, qint64 i, Type width)
    {
        v.m_type = width;
        v.m_u.i = i;
    }
    static void real(Variant &v, double d, Type type) // Double or DateTime
    {
        v.m_type = type;
        v.m_u.d = d;
    }
    static void boolean(Variant &v, bool b)
    {
        v.m_type = Type::Bool;
        v.m_u.b = b;
    }
    // A value's bits, held without the reference they stand for (see RepeatedText).
    struct Bits
    {
        Type type = Type::Empty;
        Variant::Hold hold = Variant::Hold::Inline;
        qint32 size = 0;
        Variant::Payload u{0};
    };
    static Bits bits(const Variant &v) { return {v.m_type, v.m_hold, v.m_size, v.m_u}; }
    // An empty value becomes a copy of the value whose bits these are (a reference taken).
    static void copy(Variant &dst, const Bits &src)
    {
        dst.m_type = src.type;
        dst.m_hold = src.hold;
        dst.m_size = src.size;
        dst.m_u = src.u;
        if (src.hold == Variant::Hold::Shared)
            static_cast<QArrayData *>(src.u.p)->ref();
        else if (src.hold != Variant::Hold::Inline)
            dst.retain();
    }
    static void copy(Bits &dst, const Variant &src)
    {
        Variant held(src);
        dst = bits(held);
        held.m_hold = Variant::Hold::Inline; // its reference now belongs to dst
    }
    // Drops the reference bits held by copy(Bits &, ...) stand for.
    static void drop(Bits &b)
    {
        Variant held;
        held.m_type = b.type;
        held.m_hold = b.hold;
        held.m_size = b.size;
        held.m_u = b.u;
        b = Bits();
    }
    // Takes the string's block as the value's own (the string is left null): a text decoded
    // just now is shared with nobody, so no reference is taken or dropped.
    static void adoptText(Variant &v, QString &&s)
    {
        QString::DataPointer &dp = s.data_ptr();
        using Data = QTypedArrayData<char16_t>;
        if (!dp.d || dp.size > std::numeric_limits<qint32>::max()
            || dp.ptr != Data::dataStart(dp.d, alignof(Data::AlignmentDummy))) {
            v = Variant(s); // an empty text, or one not at its block's start: the general way
            return;
        }
        v.m_type = Type::Text;
        v.m_hold = Variant::Hold::Shared;
        v.m_size = qint32(dp.size);
        v.m_u.p = dp.d;
        dp.d = nullptr;
        dp.ptr = nullptr;
        dp.size = 0;
    }
};

namespace packetcodec {

// A column's texts as strings. A text equal to the column's previous one shares its
// string instead of decoding and allocating again: units, operators, departments and
// states repeat row after row, and a shared string also costs nothing to free.
// RowsStay: the decoded rows are kept at least until the decode ends (a data set's load, a
// whole packet), so the previous text's block stays alive through the row that holds it and
// is borrowed; otherwise (rows handed on one by one) a reference of its own is kept.
template <bool RowsStay>
class RepeatedText
{
public:
    RepeatedText() = default;
    RepeatedText(const RepeatedText &) = delete;
    RepeatedText &operator=(const RepeatedText &) = delete;
    ~RepeatedText()
    {
        if constexpr (!RowsStay)
            VariantFill::drop(m_last);
    }
    void fill(Variant &cell, const char *utf8, qsizetype n)
    {
        if (n == m_size && m_bytes && sameBytes(utf8, m_bytes, n)) {
            VariantFill::copy(cell, m_last);
            return;
        }
        VariantFill::adoptText(cell, stringFromUtf8(utf8, n));
        if constexpr (RowsStay) {
            m_last = VariantFill::bits(cell);
        } else {
            VariantFill::drop(m_last);
            VariantFill::copy(m_last, cell);
        }
        m_bytes = utf8;
        m_size = n;
    }

private:
    // Most repeated texts are short: compared with two overlapping loads, without a call.
    static bool sameBytes(const char *a, const char *b, qsizetype n)
    {
        const auto load8 = [](const char *p) {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        };
        const auto load4 = [](const char *p) {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        };
        if (n >= 8 && n <= 16)
            return load8(a) == load8(b) && load8(a + n - 8) == load8(b + n - 8);
        if (n >= 4 && n < 8)
            return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
        if (n < 4) {
            for (qsizetype i = 0; i < n; ++i)
                if (a[i] != b[i])
                    return false;
            return true;
        }
        return std::memcmp(a, b, size_t(n)) == 0;
    }

    const char *m_bytes = nullptr; // the previous text's bytes, inside the packet
    qsizetype m_size = -1;
    VariantFill::Bits m_last; // the previous text's value
};

// Reads the header, calls begin(fields, row count, has states) once, then for each row
// rowStart(state), which gives the row's cells (one empty value per field) to fill in place.
// RowsStay: every row decoded is kept until the decode returns (see RepeatedText).
// One pass, no allocation beyond the values.
template <bool RowsStay, class Begin, class RowStart>
inline void decodeBinary(const QByteArray &bytes, Begin &&begin, RowStart &&rowStart)
{
    PacketHead head;
    Reader rd = readHead(bytes, head);
    const bool hasStates = head.hasStates;
    QList<FieldDef> &fields = head.fields;
    const std::uint64_t nf = std::uint64_t(fields.size());
    const std::uint64_t rows = head.rows;
    struct Column
    {
        CellKind kind;
        Variant::Type width; // of an integer column
    };
    std::vector<Column> columns;
    columns.reserve(size_t(nf));
    for (const FieldDef &f : std::as_const(fields))
        columns.push_back({cellKind(f.type), intWidth(f.size)});
    std::vector<RepeatedText<RowsStay>> texts(static_cast<size_t>(nf));
    begin(std::move(fields), qsizetype(rows), hasStates);
    const Column *const cols = columns.data();
    const Column *const colsEnd = cols + nf;
    for (std::uint64_t r = 0; r < rows; ++r) {
        RowState state = RowState::Unchanged;
        if (hasStates) {
            const std::uint8_t s = rd.u8();
            if (s > 4)
                Reader::damaged();
            state = RowState(s);
        }
        Variant *cell = rowStart(state);
        RepeatedText<RowsStay> *text = texts.data();
        for (const Column *col = cols; col != colsEnd; ++col, ++cell, ++text) {
            const std::uint8_t tag = rd.u8();
            if (tag != CellValue) {
                if (tag != CellNull)
                    Reader::damaged();
                VariantFill::null(*cell);
                continue;
            }
            switch (col->kind) {
            case CellKind::Text: {
                qsizetype n;
                const char *s = rd.span(n);
                text->fill(*cell, s, n);
                break;
            }
            case CellKind::Integer:
                VariantFill::integer(*cell, rd.zigzag(), col->width);
                break;
            case CellKind::Double:
                VariantFill::real(*cell, rd.f64(), Variant::Type::Double);
                break;
            case CellKind::Boolean:
                VariantFill::boolean(*cell, rd.u8() != 0);
                break;
            case CellKind::DateTime:
                VariantFill::real(*cell, rd.f64(), Variant::Type::DateTime);
                break;
            case CellKind::Bytes: {
                qsizetype n;
                const char *s = rd.span(n);
                *cell = Variant(QByteArray(s, n));
                break;
            }
            }
        }
    }
    if (!rd.atEnd())
        Reader::damaged();
}

} // namespace packetcodec
} // namespace plat
