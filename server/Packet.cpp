/*
 * Turns query results into client packets. toPacket builds a DataPacket in memory and
 * toBinaryPacket builds its encoded bytes; both derive field definitions from the columns and
 * convert only the cells whose kind does not fit. PacketSink writes rows as a statement produces
 * them. rawRow reads SQLite cells straight into the writer; a false return asks the caller to pass
 * the row through row(), which takes the converting path. sendInParts must come before begin for
 * rows to leave in parts, and begin must come before any row. sqlLiteral renders a value as SQL
 * text, and maskLiterals hides the contents of quoted literals.
 */
#include "Packet.h"

#include "sql/SqlFunctions.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace zentor {

namespace {

QList<plat::FieldDef> fieldsOf(const QList<ColumnDef> &columns)
{
    QList<plat::FieldDef> fields;
    fields.reserve(columns.size());
    for (const ColumnDef &c : columns) {
        plat::FieldDef f;
        f.name = c.name;
        // Relies on ColumnType and plat::FieldType sharing the same numeric values.
        f.type = plat::FieldType(static_cast<std::uint8_t>(c.type));
        f.size = c.size;
        f.precision = c.precision;
        f.scale = c.scale;
        f.required = c.required;
        f.key = c.key;
        f.autoIncrement = c.autoIncrement;
        // Auto-increment columns always reach the client as read-only, whatever the column says.
        f.readOnly = c.readOnly || c.autoIncrement;
        fields.append(f);
    }
    return fields;
}

// Cells already of the field's kind go through untouched (the common case); anything else
// is converted the packet's way.
bool fits(const plat::Variant &v, plat::FieldType t)
{
    if (v.isNull())
        return true;
    switch (t) {
    case plat::FieldType::Text:
    case plat::FieldType::Memo: return v.isText();
    case plat::FieldType::Integer: return v.isInteger();
    case plat::FieldType::Float:
    case plat::FieldType::Decimal: return v.type() == plat::Variant::Type::Double || v.isInteger();
    case plat::FieldType::Boolean: return v.type() == plat::Variant::Type::Bool;
    case plat::FieldType::Date:
    case plat::FieldType::Time:
    case plat::FieldType::DateTime: return v.type() == plat::Variant::Type::DateTime;
    case plat::FieldType::Binary: return v.type() == plat::Variant::Type::Bytes;
    }
    return false;
}

// One row in the packet's terms: the row itself when every cell fits, else converted into
// the buffer.
const plat::Variant *packetRow(const plat::Variant *row, int count, const QList<plat::FieldDef> &fields,
                               QList<plat::Variant> &buffer)
{
    const int n = int(fields.size());
    // A row whose cell count differs from the field count is never passed through as it is. With 3
    // fields and 2 cells, the buffer gets 3 cells and the last one is null; extra cells are
    // dropped.
    bool plain = count == n;
    for (int i = 0; plain && i < n; ++i)
        plain = fits(row[i], fields[i].type);
    if (plain)
        return row;
    buffer.resize(n);
    for (int i = 0; i < n; ++i) {
        const plat::Variant v = i < count ? row[i] : plat::Variant();
        buffer[i] = v.isEmptyOrNull() ? plat::Variant::null()
                    : fits(v, fields[i].type) ? v
                                              : plat::DataPacket::coerce(v, fields[i]);
    }
    // Points into the buffer that the next row reuses, so the sink must take the cells before the
    // next call.
    return buffer.constData();
}

template <typename Sink>
void eachRow(const ResultSet &rs, const QList<plat::FieldDef> &fields, Sink sink)
{
    QList<plat::Variant> buffer;
    for (const plat::VariantList &row : rs.rows)
        sink(packetRow(row.constData(), int(row.size()), fields, buffer));
}

} // namespace

plat::DataPacket toPacket(const ResultSet &rs)
{
    plat::DataPacket p;
    p.fields = fieldsOf(rs.columns);
    p.cells.reserve(qsizetype(rs.rows.size()) * p.fields.size());
    const int n = int(p.fields.size());
    eachRow(rs, p.fields, [&](const plat::Variant *values) {
        for (int i = 0; i < n; ++i)
            p.cells.append(values[i]);
    });
    return p;
}

QByteArray toBinaryPacket(const ResultSet &rs)
{
    const QList<plat::FieldDef> fields = fieldsOf(rs.columns);
    plat::PacketWriter writer(fields);
    eachRow(rs, fields, [&](const plat::Variant *values) { writer.addRow(values); });
    return writer.finish();
}

PacketSink::PacketSink() = default;
PacketSink::~PacketSink() = default;

// The first part leaves after this many bytes of rows, each next one after half as many
// again, up to the part size asked for: a small result reaches the client in a few parts
// that it loads while the statement still reads (a result in one part would be loaded only
// after the statement), a large one in parts of the full size.
static constexpr qint64 kFirstPartBytes = 16 * 1024;

void PacketSink::sendInParts(qint64 partBytes, std::function<void(const QByteArray &)> send)
{
    // Clamped to at least 1. A size of 0 would make every threshold 0, and each later one would
    // stay 0 because 0*3/2 is 0.
    m_partBytes = std::max<qint64>(1, partBytes);
    m_send = std::move(send);
}

void PacketSink::rowWritten()
{
    // Bytes of the part being built; the bytes of parts already sent are held in m_sentBytes.
    const qint64 written = m_writer->byteCount();
    // The parts already sent count: the limit is on the whole result, not on one part.
    if (m_sentBytes + written > m_maxBytes)
        throw SqlError(QStringLiteral("查询结果超过 %1 MB,请缩小查询范围").arg(std::max<qint64>(1, m_maxBytes / (1024 * 1024))));
    if (m_send && written >= m_nextPartBytes) {
        // The threshold grows by half each time: from the first 16 KB to 24, 36, 54 KB and so on,
        // until it reaches the part size (512 KB by default).
        m_nextPartBytes = std::min(m_partBytes, m_nextPartBytes * 3 / 2);
        m_sentBytes += written;
        m_sentParts = true;
        m_send(m_writer->finish());
    }
}

void PacketSink::begin(const QList<ColumnDef> &columns)
{
    // An empty packet closes the parts of the previous result of the batch before the new result
    // begins.
    if (m_sentParts) // the rows sent belong to an earlier statement of the batch
        m_send(QByteArray());
    m_sentParts = false;
    m_sentBytes = 0;
    m_nextPartBytes = std::min(m_partBytes, kFirstPartBytes);
    m_fields = fieldsOf(columns);
    m_readOnly.clear();
    for (const ColumnDef &c : columns)
        m_readOnly << c.readOnly;
    // The per-column date cache starts empty for each result, because its columns differ.
    m_lastDates.assign(size_t(columns.size()), LastDate());
    m_writer = std::make_unique<plat::PacketWriter>(m_fields);
}

bool PacketSink::rawRow(sqlite3_stmt *st, const bool *computed)
{
    // With no begin yet, and when the column count differs below, false makes the caller take the
    // general way through row().
    if (!m_writer)
        return false;
    const int n = int(m_fields.size());
    if (sqlite3_column_count(st) != n)
        return false;
    plat::PacketWriter &w = *m_writer;
    w.beginRow();
    for (int i = 0; i < n; ++i) {
        // The cell's value once, then read as its type: a column call per read costs more
        // than the read itself (the statement is this thread's alone).
        sqlite3_value *const v = sqlite3_column_value(st, i);
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_NULL) {
            w.nullCell();
            continue;
        }
        bool plain = true;
        switch (m_fields[i].type) {
        case plat::FieldType::Text:
        case plat::FieldType::Memo:
            if (t == SQLITE_BLOB) {
                plain = false;
                break;
            }
            if (const char *s = reinterpret_cast<const char *>(sqlite3_value_text(v)))
                w.textCell(s, sqlite3_value_bytes(v));
            else
                plain = false; // out of memory: the general way reports it
            break;
        case plat::FieldType::Integer:
            if (t == SQLITE_INTEGER)
                w.integerCell(sqlite3_value_int64(v));
            else if (t == SQLITE_FLOAT)
                w.integerCell(qint64(sqlite3_value_double(v)));
            else
                plain = false;
            break;
        case plat::FieldType::Float:
        case plat::FieldType::Decimal:
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
                double d = sqlite3_value_double(v);
                // Only computed or read-only Decimal columns with a known scale are rounded with
                // roundHalfAway; stored editable values go out unchanged.
                if ((computed[i] || m_readOnly[i]) && m_fields[i].type == plat::FieldType::Decimal && m_fields[i].scale >= 0)
                    d = roundHalfAway(d, m_fields[i].scale);
                w.doubleCell(d);
            } else {
                plain = false;
            }
            break;
        case plat::FieldType::Boolean:
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                w.boolCell(sqlite3_value_double(v) != 0);
            else
                plain = false;
            break;
        case plat::FieldType::Date:
        case plat::FieldType::Time:
        case plat::FieldType::DateTime:
            if (t == SQLITE_TEXT) {
                const char *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
                const int length = sqlite3_value_bytes(v);
                LastDate &last = m_lastDates[size_t(i)];
                DateParts p;
                if (!text) {
                    plain = false;
                } else if (length == last.length && std::memcmp(text, last.text, size_t(length)) == 0) {
                    w.doubleCell(last.days);
                } else if (parseDateTime(text, length, p)) {
                    const double days = dayCount(p);
                    // A text longer than the cache slot is still sent but is never cached.
                    if (length <= int(sizeof last.text)) {
                        std::memcpy(last.text, text, size_t(length));
                        last.length = length;
                        last.days = days;
                    }
                    w.doubleCell(days);
                } else {
                    plain = false;
                }
            } else if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
                // A numeric date is taken as a day count already.
                w.doubleCell(sqlite3_value_double(v));
            } else {
                plain = false;
            }
            break;
        case plat::FieldType::Binary:
            if (t == SQLITE_BLOB)
                w.bytesCell(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            else
                w.bytesCell(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
            break;
        }
        if (!plain) {
            // Drops the cells written so far for this row, so that the general way can write the
            // whole row again.
            w.abandonRow();
            return false;
        }
    }
    w.endRow();
    // Checks the whole-result limit and may send a part, after every row of either path.
    rowWritten();
    return true;
}

void PacketSink::row(const plat::Variant *values, int count)
{
    if (!m_writer)
        return;
    // The general way: cells that do not fit their field are converted with DataPacket::coerce
    // before they are written.
    m_writer->addRow(packetRow(values, count, m_fields, m_buffer));
    rowWritten();
}

QByteArray PacketSink::finish()
{
    // Whatever rows were not yet sent in parts; empty when begin was never called.
    return m_writer ? m_writer->finish() : QByteArray();
}

static QString quote(const QString &s)
{
    QString out = s;
    // Quotes are doubled, so it's becomes N'it''s'.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1String("N'") + out + QLatin1Char('\'');
}

QString sqlLiteral(const plat::Variant &v, ColumnType columnType)
{
    using T = plat::Variant::Type;
    if (v.isEmptyOrNull())
        return QStringLiteral("null");
    switch (v.type()) {
    case T::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case T::Int8:
    case T::Int16:
    case T::Int32:
    case T::Int64:
        return QString::number(v.toInt64());
    case T::Double: {
        const double d = v.toDouble();
        // In a DateTime column, a double is taken as a day count and written as a quoted
        // timestamp.
        if (columnType == ColumnType::DateTime)
            return QLatin1Char('\'') + plat::fromDayCount(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\'');
        return QString::number(d, 'g', 17);
    }
    case T::DateTime: {
        const QDateTime dt = v.toDateTime();
        return QLatin1Char('\'') + dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('\'');
    }
    case T::Bytes:
        return QStringLiteral("0x") + QString::fromLatin1(v.toBytes().toHex());
    case T::Text:
        if (columnType == ColumnType::Binary)
            return QStringLiteral("0x") + QString::fromLatin1(v.toString().toUtf8().toHex());
        return quote(v.toString());
    case T::Array:
    case T::Empty:
    case T::Null:
        break;
    }
    // Array, Empty and Null fall back to quoted text; Empty and Null were already returned as null
    // above.
    return quote(v.toString());
}

QString maskLiterals(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inside = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each literal keeps its opening and closing quotes, and its contents become ***. a =
        // 'x''y' becomes a = '***': the doubled quote is skipped as one character, and x and y are
        // dropped. An unclosed literal drops the rest of the text and gets no closing quote.
        const QChar c = text[i];
        if (!inside) {
            out.append(c);
            if (c == QLatin1Char('\'')) {
                inside = true;
                out.append(QStringLiteral("***"));
            }
        } else if (c == QLatin1Char('\'')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                ++i; // doubled quote inside the literal
            } else {
                inside = false;
                out.append(c);
            }
        }
    }
    return out;
}

} // namespace zentor
