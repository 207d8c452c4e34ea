// The binary form of a data packet as the library reads it: the byte reader and the
// one-pass decoder shared by DataPacket and ClientDataSet (the data set decodes
// straight into its rows). Internal to the library.
#pragma once

#include "DataPacket.h"

#include <QString>

#include <cstring>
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

inline Variant::Type intWidth(int size)
{
    switch (size) {
    case 1: return Variant::Type::Int8;
    case 2: return Variant::Type::Int16;
    case 8: return Variant::Type::Int64;
    default: return Variant::Type::Int32;
    }
}


// A column's texts as strings. A text equal to the column's previous one shares its
// string instead of decoding and allocating again: units, operators, departments and
// states repeat row after row, and a shared string also costs nothing to free.
class RepeatedText
{
public:
    const QString &get(const char *utf8, qsizetype n)
    {
        if (n != m_size || !m_bytes || std::memcmp(utf8, m_bytes, size_t(n)) != 0) {
            m_text = QString::fromUtf8(utf8, n);
            m_bytes = utf8;
            m_size = n;
        }
        return m_text;
    }

private:
    const char *m_bytes = nullptr; // the previous text's bytes, inside the packet
    qsizetype m_size = -1;
    QString m_text;
};

// Reads the header, then hands each cell to cell(column, value) and each row's
// start to rowStart(state). One pass, no allocation beyond the values.
template <class Begin, class RowStart, class Cell>
inline void decodeBinary(const QByteArray &bytes, Begin &&begin, RowStart &&rowStart, Cell &&cell)
{
    if (!DataPacket::looksBinary(bytes))
        throw PacketError(QStringLiteral("不是数据包"));
    Reader rd(bytes.constData() + 4, bytes.constData() + bytes.size());
    if (rd.u8() != kVersion)
        throw PacketError(QStringLiteral("数据包版本不受支持"));
    const bool hasStates = rd.u8() & 1;
    QList<FieldDef> fields;
    const std::uint64_t nf = rd.varint();
    if (nf > std::uint64_t(rd.left()))
        Reader::damaged();
    fields.reserve(qsizetype(nf));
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
        fields.append(std::move(f));
    }
    const std::uint64_t rows = rd.varint();
    // Every cell takes at least one byte: a count beyond that is damage, not a
    // reason to reserve gigabytes.
    if (nf > 0 && rows > std::uint64_t(rd.left()) / nf)
        Reader::damaged();
    if (nf == 0 && rows != 0)
        Reader::damaged();
    QList<FieldType> types;
    QList<Variant::Type> widths;
    for (const FieldDef &f : std::as_const(fields)) {
        types.append(f.type);
        widths.append(intWidth(f.size));
    }
    std::vector<RepeatedText> texts(static_cast<size_t>(nf));
    begin(std::move(fields), qsizetype(rows), hasStates);
    const int ncol = int(nf);
    for (std::uint64_t r = 0; r < rows; ++r) {
        RowState state = RowState::Unchanged;
        if (hasStates) {
            const std::uint8_t s = rd.u8();
            if (s > 4)
                Reader::damaged();
            state = RowState(s);
        }
        rowStart(state);
        for (int c = 0; c < ncol; ++c) {
            const std::uint8_t tag = rd.u8();
            if (tag == CellNull) {
                cell(c, Variant::null());
                continue;
            }
            if (tag != CellValue)
                Reader::damaged();
            switch (types[c]) {
            case FieldType::Text:
            case FieldType::Memo: {
                qsizetype n;
                const char *s = rd.span(n);
                cell(c, Variant(texts[c].get(s, n)));
                break;
            }
            case FieldType::Integer:
                cell(c, Variant::fromInt(rd.zigzag(), widths[c]));
                break;
            case FieldType::Float:
            case FieldType::Decimal:
                cell(c, Variant(rd.f64()));
                break;
            case FieldType::Boolean:
                cell(c, Variant(rd.u8() != 0));
                break;
            case FieldType::Date:
            case FieldType::Time:
            case FieldType::DateTime:
                cell(c, Variant::fromDateTime(rd.f64()));
                break;
            case FieldType::Binary: {
                qsizetype n;
                const char *s = rd.span(n);
                cell(c, Variant(QByteArray(s, n)));
                break;
            }
            }
        }
    }
    if (!rd.atEnd())
        Reader::damaged();
}

} // namespace plat::packetcodec
