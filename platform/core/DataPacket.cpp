/*
 * Turns a DataPacket into bytes and back. A DataPacket holds field definitions, cells stored
 * row-major and an optional list of row states, and it has a compact binary form and an XML form;
 * fromBytes picks one by the leading magic bytes. Every binary write goes through PacketWriter,
 * which puts rows into a GrowBuffer after room kept for the header and writes the header and row
 * count in front at finish, so the packet is handed over without a copy. Binary reading goes
 * through decodeBinary with two callbacks: a header callback, and a row callback that returns
 * where the row's cells go. coerce converts values to a field's type for cells, XML and the
 * writers, and the zlib helpers compress and inflate whole buffers with libdeflate, falling back
 * to zlib itself.
 */
#include "DataPacket.h"
#include "PacketCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plat {

using namespace packetcodec;

namespace {


// Type names as the XML FIELD element's type attribute carries them: fieldTypeName searches this
// table by type, and fieldTypeFromName searches it by name, ignoring case.
struct TypeName { FieldType type; const char *name; };
constexpr TypeName kTypeNames[] = {
    {FieldType::Text, "text"},       {FieldType::Integer, "integer"}, {FieldType::Float, "float"},
    {FieldType::Decimal, "decimal"}, {FieldType::Boolean, "boolean"}, {FieldType::Date, "date"},
    {FieldType::Time, "time"},       {FieldType::DateTime, "datetime"}, {FieldType::Binary, "binary"},
    {FieldType::Memo, "memo"},
};

// The XML name of a row state; toXml writes a state attribute only for rows that are not
// Unchanged.
const char *stateName(RowState s)
{
    switch (s) {
    case RowState::Unchanged: return "";
    case RowState::Inserted: return "inserted";
    case RowState::Modified: return "modified";
    case RowState::Deleted: return "deleted";
    case RowState::Original: return "original";
    }
    return "";
}

// The inverse of stateName: each state's name is tried in turn. An unknown name returns false with
// out untouched, and fromXml turns that into a PacketError.
bool stateFromName(QStringView n, RowState &out)
{
    for (RowState s : {RowState::Unchanged, RowState::Inserted, RowState::Modified, RowState::Deleted,
                       RowState::Original}) {
        if (n == QLatin1String(stateName(s))) {
            out = s;
            return true;
        }
    }
    return false;
}

// ---- binary writer / reader ---------------------------------------------

// Where encoded bytes go: appended to a byte array (whole packets, change logs), or
// into the streaming writer's buffer (large results).
struct ArrayOut
{
    // A reference to the caller's array: every writer copy built on it appends to that one array,
    // so writeHeaderFields' fields follow the magic it appended itself.
    QByteArray &bytes;
    void put(char c) { bytes.append(c); }
    void put(const char *p, qsizetype n) { bytes.append(p, n); }
};

// A text's UTF-8 at `to` (room for three bytes a code unit): the end, or null when the
// text holds a surrogate (left to Qt's encoder).
inline char *utf8WithoutSurrogates(const QString &s, char *to)
{
    char *p = to;
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        // One, two or three bytes by range: 'A' (0x41) is one byte; 0xE9 gives 0xC3 0xA9; U+4E2D
        // gives 0xE4 0xB8 0xAD.
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            // A surrogate half stops the walk. The caller encodes the whole text again from `to`,
            // so the bytes already written here are overwritten.
            return nullptr;
        }
    }
    // One past the last byte written; the encoded length is the result minus `to`.
    return p;
}

template <class Out>
class BasicWriter
{
public:
    // Out is held by value, but both sinks hold references, so every copy of a writer writes to
    // the same place.
    explicit BasicWriter(Out out) : m_out(out) {}
    void u8(std::uint8_t v) { m_out.put(char(v)); }
    // Seven bits a byte, lowest first, with the high bit set on every byte but the last: 300
    // (0x12C) is written as 0xAC 0x02. Ten bytes cover 64 bits.
    void varint(std::uint64_t v)
    {
        char buf[10];
        int n = 0;
        while (v >= 0x80) {
            buf[n++] = char((v & 0x7f) | 0x80);
            v >>= 7;
        }
        buf[n++] = char(v);
        m_out.put(buf, n);
    }
    // Zigzag keeps small magnitudes short whatever their sign: 0→0, -1→1, 1→2, -2→3. The result
    // then goes out as a varint.
    void zigzag(std::int64_t v) { varint((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
    // The double's eight bytes in memory order; a reader on the same byte order gets the exact
    // value back.
    void f64(double d)
    {
        char buf[8];
        std::memcpy(buf, &d, 8);
        m_out.put(buf, 8);
    }
    // Length as a varint, then the raw bytes. Binary cells and texts share this form.
    void bytes(const char *p, qsizetype n)
    {
        varint(std::uint64_t(n));
        m_out.put(p, n);
    }
    void text(const QString &s)
    {
        // Encoded into a reused scratch buffer: no allocation per text cell. A text without
        // surrogates (one code unit, one character: nearly every text) is encoded here, a
        // save's change log holding thousands; any other by Qt's encoder.
        thread_local std::vector<char> scratch;
        // Three bytes a code unit covers both paths: a BMP character takes at most three, and a
        // surrogate pair takes four bytes for two units. The scratch only grows, so a thread keeps
        // the largest size it has needed.
        const size_t need = size_t(s.size()) * 3;
        if (scratch.size() < need)
            scratch.resize(need);
        char *const first = scratch.data();
        char *p = utf8WithoutSurrogates(s, first);
        if (!p)
            p = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(first, s);
        // The encoded bytes are copied out by put, so the scratch can be reused by the next text.
        bytes(first, p - first);
    }

private:
    Out m_out;
};

// A BasicWriter that appends to a QByteArray; used for headers and for whole values written
// outside the streaming buffer.
class Writer : public BasicWriter<ArrayOut>
{
public:
    explicit Writer(QByteArray &out) : BasicWriter<ArrayOut>(ArrayOut{out}) {}
};

// ---- text forms of values (XML) ------------------------------------------

QString dateTimeText(double days, FieldType t)
{
    // A Date keeps only the calendar date and a Time only the clock with milliseconds. Every other
    // type gets both, joined by 'T'.
    const QDateTime dt = fromDayCount(days);
    switch (t) {
    case FieldType::Date: return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time: return dt.time().toString(QStringLiteral("HH:mm:ss.zzz"));
    default: return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
}

QString doubleText(double d)
{
    // The shortest text that reads back to the same double, so a Float or Decimal cell keeps its
    // value through XML.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// The text of a non-null cell in XML. valueFromText reads each form back: Binary as base64,
// booleans as "true"/"false", date-times by parseDateTimeText through coerce.
QString valueText(const Variant &v, const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Integer: return QString::number(v.toInt64());
    case FieldType::Float:
    case FieldType::Decimal: return doubleText(v.toDouble());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return dateTimeText(v.toDateTimeValue(), f.type);
    case FieldType::Binary: return QString::fromLatin1(v.toBytes().toBase64());
    case FieldType::Text:
    case FieldType::Memo: return v.toString();
    }
    return v.toString();
}

// Parses the date and time texts users, SQL and files write:
// "2024-03-05", "2024-3-5", "2024/3/5", with " HH:mm[:ss[.zzz]]" or "T...".
bool parseDateTimeText(const QString &in, double &days, FieldType t)
{
    const QString s = in.trimmed();
    if (s.isEmpty())
        return false;
    // Used when a part is absent: a time-only text keeps this date, and a date-only text keeps
    // midnight.
    QDate date(1899, 12, 30);
    QTime time(0, 0);
    QString timePart;
    // The first space or 'T' splits the date from the time: "2024-3-5 08:30" gives "2024-3-5" and
    // "08:30".
    const qsizetype sep = s.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    QString datePart = sep < 0 ? s : s.left(sep);
    if (sep >= 0)
        timePart = s.mid(sep + 1).trimmed();
    // "08:30" has a colon and no separator, so it is a time with no date.
    if (datePart.contains(QLatin1Char(':')) && timePart.isEmpty()) {
        timePart = datePart;
        datePart.clear();
    }
    if (!datePart.isEmpty()) {
        // Any of '-', '/' or '.' separates year, month and day, mixed too ("2024/3-5"). Exactly
        // three numbers are needed, and QDate must accept them as a date, so "2024-2-30" fails.
        const QStringList parts = datePart.split(QRegularExpression(QStringLiteral("[-/.]")));
        if (parts.size() != 3)
            return false;
        bool ok1, ok2, ok3;
        date = QDate(parts[0].toInt(&ok1), parts[1].toInt(&ok2), parts[2].toInt(&ok3));
        if (!ok1 || !ok2 || !ok3 || !date.isValid())
            return false;
    }
    if (!timePart.isEmpty()) {
        const QStringList parts = timePart.split(QLatin1Char(':'));
        // Hours and minutes, with optional seconds that may carry a fraction; one part or four
        // parts fail.
        if (parts.size() < 2 || parts.size() > 3)
            return false;
        bool ok1, ok2, ok3 = true;
        const int h = parts[0].toInt(&ok1);
        const int m = parts[1].toInt(&ok2);
        double sec = parts.size() == 3 ? parts[2].toDouble(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3)
            return false;
        // Seconds are split into whole seconds and rounded milliseconds: "12.3456" gives 12 s 346
        // ms. A fraction that rounds to 1000 (12.9996) wraps to 0 ms, so the time stays valid as
        // 12 s.
        time = QTime(h, m, int(sec), int(std::lround((sec - std::floor(sec)) * 1000)) % 1000);
        if (!time.isValid())
            return false;
    }
    // Built as UTC so no local offset moves the value; a Date field then drops any time part.
    days = toDayCount(QDateTime(date, time, Qt::UTC));
    if (t == FieldType::Date)
        days = std::floor(days);
    return true;
}

// Text and memo need no parse. Every other non-binary type goes through coerce from a text
// Variant, which may throw VariantError.
Variant valueFromText(const QString &s, const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Binary: return Variant(QByteArray::fromBase64(s.toLatin1()));
    case FieldType::Text:
    case FieldType::Memo: return Variant(s);
    default: return DataPacket::coerce(Variant(s), f);
    }
}

// ---- binary cells -------------------------------------------------------------

// The header up to the row count, which follows it as a varint.
void writeHeaderFields(QByteArray &out, const QList<FieldDef> &fields, bool withStates)
{
    // Layout: magic, version byte, a byte telling whether each row starts with a state, the field
    // count, then for each field its name, type byte, size, precision and scale as varints, and a
    // flag byte. The row count is written later, by PacketWriter::finish.
    Writer w(out);
    out.append(kMagic, 4);
    w.u8(kVersion);
    w.u8(withStates ? 1 : 0);
    w.varint(std::uint64_t(fields.size()));
    for (const FieldDef &f : fields) {
        w.text(f.name);
        w.u8(std::uint8_t(f.type));
        // Varints are unsigned, so a negative size, precision or scale is written as 0.
        w.varint(std::uint64_t(std::max(0, f.size)));
        w.varint(std::uint64_t(std::max(0, f.precision)));
        w.varint(std::uint64_t(std::max(0, f.scale)));
        w.u8((f.required ? FlagRequired : 0) | (f.readOnly ? FlagReadOnly : 0) | (f.key ? FlagKey : 0)
             | (f.autoIncrement ? FlagAutoInc : 0));
    }
}

// The streaming writer's buffer: its bytes are written through a raw pointer, the array
// grown by doubling; size() of the array is the capacity, used() the bytes written.
class GrowBuffer
{
public:
    // Room for n bytes at the write position, not yet counted as used. The caller writes, then
    // calls setUsed. A later need may grow the array and move it, so the pointer is good only
    // until then.
    char *need(qsizetype n)
    {
        if (n > m_bytes.size() - m_used)
            grow(n);
        return m_data + m_used;
    }
    void put(char c) { *need(1) = c; ++m_used; }
    void put(const char *p, qsizetype n)
    {
        std::memcpy(need(n), p, size_t(n));
        m_used += n;
    }
    qsizetype used() const { return m_used; }
    void setUsed(qsizetype n) { m_used = n; }
    char *data() { return m_data; }
    // The bytes written from offset on, handed over without copying; the buffer is empty after.
    QByteArray take(qsizetype offset)
    {
        // Capacity past the written bytes is dropped before the array is handed over.
        m_bytes.truncate(m_used);
        m_bytes.remove(0, offset); // moves the array's start, no copy
        QByteArray out = std::move(m_bytes);
        // The next packet's first growth starts from this size.
        m_lastSize = out.size();
        m_bytes = QByteArray();
        m_data = nullptr;
        m_used = 0;
        return out;
    }

private:
    void grow(qsizetype n)
    {
        // A writer used again (a result sent in parts) starts at the size the last one reached.
        qsizetype cap = std::max<qsizetype>(m_bytes.size() * 2, std::max<qsizetype>(16 * 1024, m_lastSize + m_lastSize / 8));
        while (cap - m_used < n)
            cap *= 2;
        m_bytes.resize(cap);
        m_data = m_bytes.data();
    }

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_used = 0;
    qsizetype m_lastSize = 0;
};

// A sink for BasicWriter that writes into the streaming buffer, used where putCell has no fast
// path.
struct BufferOut
{
    GrowBuffer &buffer;
    void put(char c) { buffer.put(c); }
    void put(const char *p, qsizetype n) { buffer.put(p, n); }
};

using BufferWriter = BasicWriter<BufferOut>;

// Each cell is a tag byte, CellNull or CellValue, followed by the value's payload for the field
// type. An empty or null value is the tag alone.
template <class W>
void writeCell(W &w, const Variant &v, const FieldDef &f)
{
    if (v.isEmptyOrNull()) {
        w.u8(CellNull);
        return;
    }
    w.u8(CellValue);
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        w.text(v.toString());
        break;
    case FieldType::Integer:
        // A value that is not already an integer is converted by coerce, which rounds doubles (2.5
        // becomes 3) and may throw on text it cannot read.
        w.zigzag(v.isInteger() ? v.toInt64() : DataPacket::coerce(v, f).toInt64());
        break;
    case FieldType::Float:
    case FieldType::Decimal:
        w.f64(v.toDouble());
        break;
    case FieldType::Boolean:
        w.u8(v.toBool() ? 1 : 0);
        break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // Only DateTime variants are stored as they are. A text is parsed by coerce, and a failed
        // parse throws VariantError.
        w.f64(v.type() == Variant::Type::DateTime ? v.toDateTimeValue() : DataPacket::coerce(v, f).toDateTimeValue());
        break;
    case FieldType::Binary: {
        const QByteArray b = v.toBytes();
        w.bytes(b.constData(), b.size());
        break;
    }
    }
}

// A text cell that is not null, as writeCell writes it.
void putTextCell(GrowBuffer &b, const QString &s)
{
    // Under 43 code units the length takes one byte: written after the characters.
    if (s.size() * 3 < 0x80) {
        // A text of at most 42 units needs at most 126 bytes, so its length fits one varint byte.
        // Tag, length and characters are then written in one reservation: "OK" gives the tag,
        // 0x02, 'O', 'K'.
        char *const first = b.need(2 + s.size() * 3);
        // The characters are encoded two bytes in. On a surrogate nothing has been counted as
        // used, so the fallback below writes over them.
        if (char *end = utf8WithoutSurrogates(s, first + 2)) {
            first[0] = char(CellValue);
            first[1] = char(end - first - 2);
            b.setUsed(b.used() + (end - first));
            return;
        }
    }
    // Longer texts and texts with surrogates use BasicWriter::text, which writes the same bytes.
    BufferWriter w(BufferOut{b});
    w.u8(CellValue);
    w.text(s);
}

// One cell into the streaming writer's buffer, the bytes writeCell writes: numbers,
// booleans, date-times and short texts written through the raw pointer in one reservation.
void putCell(GrowBuffer &b, const Variant &v, const FieldDef &f)
{
    if (v.isEmptyOrNull()) {
        b.put(char(CellNull));
        return;
    }
    // Tag and eight bytes in one reservation, as writeCell's f64 writes them.
    auto putDouble = [&b](double d) {
        char *p = b.need(9);
        p[0] = char(CellValue);
        std::memcpy(p + 1, &d, 8);
        b.setUsed(b.used() + 9);
    };
    switch (f.type) {
    case FieldType::Integer: {
        const qint64 i = v.isInteger() ? v.toInt64() : DataPacket::coerce(v, f).toInt64();
        // The same zigzag and varint as BasicWriter, written through the raw pointer. Eleven bytes
        // hold the tag and up to ten varint bytes.
        std::uint64_t z = (std::uint64_t(i) << 1) ^ std::uint64_t(i >> 63);
        char *const first = b.need(11);
        char *p = first;
        *p++ = char(CellValue);
        while (z >= 0x80) {
            *p++ = char((z & 0x7f) | 0x80);
            z >>= 7;
        }
        *p++ = char(z);
        b.setUsed(b.used() + (p - first));
        return;
    }
    case FieldType::Float:
    case FieldType::Decimal:
        putDouble(v.toDouble());
        return;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        putDouble(v.type() == Variant::Type::DateTime ? v.toDateTimeValue() : DataPacket::coerce(v, f).toDateTimeValue());
        return;
    case FieldType::Boolean: {
        char *p = b.need(2);
        p[0] = char(CellValue);
        p[1] = char(v.toBool() ? 1 : 0);
        b.setUsed(b.used() + 2);
        return;
    }
    case FieldType::Text:
    case FieldType::Memo:
        putTextCell(b, v.toString());
        return;
    // Binary cells go through writeCell.
    case FieldType::Binary:
        break;
    }
    BufferWriter w(BufferOut{b});
    writeCell(w, v, f);
}

} // namespace

// ---- field types ------------------------------------------------------------

const char *fieldTypeName(FieldType t)
{
    // A type missing from the table is named "text".
    for (const auto &e : kTypeNames)
        if (e.type == t)
            return e.name;
    return "text";
}

bool fieldTypeFromName(const QString &name, FieldType &out)
{
    for (const auto &e : kTypeNames) {
        if (name.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            out = e.type;
            return true;
        }
    }
    return false;
}

bool isTextType(FieldType t) { return t == FieldType::Text || t == FieldType::Memo; }
bool isNumericType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Decimal;
}
bool isDateTimeType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

PacketError::PacketError(const QString &message) : std::runtime_error(message.toStdString()) {}

// ---- packet -------------------------------------------------------------------

int DataPacket::fieldIndex(const QString &name) const
{
    // The first field whose name matches, ignoring case; -1 when none does.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataPacket::appendRow(const QList<Variant> &values, RowState state)
{
    // Every row must have one value per field. Cells are a flat list, so a short row would shift
    // every later row.
    if (values.size() != fields.size())
        throw PacketError(QStringLiteral("行的值个数与字段个数不符"));
    // The states list stays empty while every row is Unchanged. The first other state fills it
    // with Unchanged for the earlier rows; after that every row adds an entry. With rows 0 to 2
    // Unchanged and row 3 Inserted, the list is resized to 3 and then gets Inserted as its fourth
    // entry.
    if (state != RowState::Unchanged || !states.isEmpty()) {
        states.resize(rowCount(), RowState::Unchanged);
        states.append(state);
    }
    cells.append(values);
}

Variant DataPacket::coerce(const Variant &v, const FieldDef &f)
{
    // Empty and null both become null whatever the field type.
    if (v.isEmptyOrNull())
        return Variant::null();
    switch (f.type) {
    case FieldType::Text:
    case FieldType::Memo:
        // A DateTime becomes text with a space in place of 'T'. A whole day count gives only the
        // date ("2024-03-05"); any fraction gives "2024-03-05 08:30:00.000".
        if (v.type() == Variant::Type::DateTime) {
            const double d = v.toDateTimeValue();
            return Variant(dateTimeText(d, d == std::floor(d) ? FieldType::Date : FieldType::DateTime)
                               .replace(QLatin1Char('T'), QLatin1Char(' ')));
        }
        return v.isText() ? v : Variant(v.toString());
    case FieldType::Integer: {
        if (v.isInteger())
            return Variant::fromInt(v.toInt64(), intWidth(f.size));
        const double d = v.toDouble();
        // A non-integer is rounded to the nearest integer, halves away from zero: -2.5 becomes -3.
        return Variant::fromInt(qint64(std::llround(d)), intWidth(f.size));
    }
    case FieldType::Float:
    case FieldType::Decimal:
        return v.type() == Variant::Type::Double ? v : Variant(v.toDouble());
    case FieldType::Boolean:
        return v.type() == Variant::Type::Bool ? v : Variant(v.toBool());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        double days = 0;
        // Text is parsed by parseDateTimeText. A failed parse throws VariantError quoting the
        // text.
        if (v.isText()) {
            if (!parseDateTimeText(v.toString(), days, f.type))
                throw VariantError(QStringLiteral("'%1' 不是有效的日期时间").arg(v.toString()));
        } else {
            days = v.toDateTimeValue();
        }
        // A Date keeps the whole days and a Time only the fraction: 1.75 becomes 0.75, which is
        // 18:00.
        if (f.type == FieldType::Date)
            days = std::floor(days);
        else if (f.type == FieldType::Time)
            days = days - std::floor(days);
        return Variant::fromDateTime(days);
    }
    case FieldType::Binary:
        return v.type() == Variant::Type::Bytes ? v : Variant(v.toBytes());
    }
    return v;
}

// Equal when fields, row count, each row's state and every cell match; an empty cell and a null
// cell count as the same.
bool DataPacket::operator==(const DataPacket &o) const
{
    if (fields != o.fields || rowCount() != o.rowCount())
        return false;
    for (int r = 0; r < rowCount(); ++r)
        if (state(r) != o.state(r))
            return false;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Variant &a = cells[i];
        const Variant &b = o.cells[i];
        if (a.isEmptyOrNull() || b.isEmptyOrNull()) {
            if (a.isEmptyOrNull() != b.isEmptyOrNull())
                return false;
        } else if (!(a == b)) {
            return false;
        }
    }
    return true;
}

// States are written only when the list is non-empty, that is, when some row was not Unchanged.
QByteArray DataPacket::toBinary() const
{
    // Written as the streaming writer writes a result: cells through a raw pointer into one
    // growing buffer (a save's change log is built on the clerk's wait), the same bytes.
    PacketWriter out(fields, !states.isEmpty());
    const int rows = rowCount();
    const int nf = fieldCount();
    for (int r = 0; r < rows; ++r)
        out.addRow(cells.constData() + qsizetype(r) * nf, states.isEmpty() ? RowState::Unchanged : states[r]);
    return out.finish();
}

// Only the first four bytes are checked; anything else goes to the XML reader in fromBytes.
bool DataPacket::looksBinary(const QByteArray &bytes)
{
    return bytes.size() >= 4 && std::memcmp(bytes.constData(), kMagic, 4) == 0;
}


// The header callback reserves room for the known row count. The row callback grows the cell list
// and returns where the decoder writes that row's cells.
DataPacket DataPacket::fromBinary(const QByteArray &bytes)
{
    DataPacket p;
    qsizetype ncol = 0;
    decodeBinary<true>(
        bytes,
        [&p, &ncol](QList<FieldDef> &&fields, qsizetype rows, bool hasStates) {
            ncol = fields.size();
            p.cells.reserve(rows * ncol);
            if (hasStates)
                p.states.reserve(rows);
            p.fields = std::move(fields);
        },
        [&p, &ncol, has = false](RowState s) mutable {
            // States are kept lazily, as appendRow keeps them. `has` records that a non-Unchanged
            // row was met, so later Unchanged rows still get an entry.
            if (s != RowState::Unchanged || has) {
                has = true;
                p.states.resize(p.rowCount(), RowState::Unchanged);
                p.states.append(s);
            }
            const qsizetype at = p.cells.size();
            // The pointer is taken after the resize, which may move the list. It stays good only
            // until the next row's resize.
            p.cells.resize(at + ncol);
            return p.cells.data() + at;
        });
    return p;
}

// Rows are handed on one at a time instead of being gathered into a packet.
void DataPacket::readBinary(const QByteArray &bytes, const std::function<void(QList<FieldDef> &&, qsizetype)> &begin,
                            const std::function<void(QList<Variant> &&, RowState)> &row)
{
    QList<Variant> values;
    RowState state = RowState::Unchanged;
    qsizetype ncol = 0;
    bool started = false;
    decodeBinary<false>(
        bytes,
        [&](QList<FieldDef> &&fields, qsizetype rows, bool) {
            ncol = fields.size();
            begin(std::move(fields), rows);
        },
        [&](RowState s) {
            // A row is filled by the decoder after this callback returns, so the previous row is
            // passed on only when the next one begins, and the last one after decoding ends.
            if (started)
                row(std::move(values), state);
            started = true;
            state = s;
            // A fresh list for each row, because the previous one was moved into `row`.
            values = QList<Variant>(ncol);
            return values.data();
        });
    if (started)
        row(std::move(values), state);
}

// ---- streaming writer ------------------------------------------------------------

// The rows are written after room kept for the header, which is written in front of
// them once the row count is known: the finished packet is the same buffer, not a copy.
struct PacketWriter::Impl
{
    // The fields decide each cell's encoding. Callers of addRow and addModification pass exactly
    // this many values per row.
    QList<FieldDef> fields;
    bool withStates = false;
    qint64 rows = 0;
    QByteArray head;        // the header without the row count
    GrowBuffer buffer;
    qsizetype room = 0;     // bytes kept in front for the header and the row count
    qsizetype rowStart = 0;
    // addModification: where each cell of the Original row starts (one past the last at
    // the end), and its texts, held so that a string's address names its characters.
    std::vector<qsizetype> cellAt;
    std::vector<QString> texts;
    std::vector<char> isText; // per field: a text or memo

    void start()
    {
        // Ten bytes is the longest varint a 64-bit row count can need.
        room = head.size() + 10;
        buffer.need(room);
        buffer.setUsed(room);
    }
};

// The header without the row count is built once here. start() then reserves room in front of the
// first row.
PacketWriter::PacketWriter(const QList<FieldDef> &fields, bool withStates) : d(std::make_unique<Impl>())
{
    d->fields = fields;
    d->withStates = withStates;
    for (const FieldDef &f : fields)
        d->isText.push_back(isTextType(f.type));
    writeHeaderFields(d->head, fields, withStates);
    d->start();
}

PacketWriter::~PacketWriter() = default;

qint64 PacketWriter::rowCount() const { return d->rows; }
// Only the rows' bytes count, not the room reserved in front.
qint64 PacketWriter::byteCount() const { return d->buffer.used() - d->room; }
// Makes sure the buffer can take that many more bytes without growing; none are counted as used.
void PacketWriter::reserve(qint64 bytes)
{
    if (bytes > 0)
        d->buffer.need(qsizetype(bytes));
}

// values points to one Variant per field, in field order; the state byte is written only when the
// writer was made with states.
void PacketWriter::addRow(const Variant *values, RowState state)
{
    if (d->withStates)
        d->buffer.put(char(state));
    const int nf = int(d->fields.size());
    for (int c = 0; c < nf; ++c)
        putCell(d->buffer, values[c], d->fields[c]);
    ++d->rows;
}

// Writes a changed row as two rows: the Original values, then the Modified values. A current text
// that shares the original's characters is copied from the Original row's bytes instead of being
// encoded again.
void PacketWriter::addModification(const Variant *original, const Variant *current)
{
    const int nf = int(d->fields.size());
    // Sized once per writer and reused for every modification until finish clears them.
    if (d->cellAt.size() < size_t(nf) + 1) {
        d->cellAt.resize(size_t(nf) + 1);
        d->texts.resize(size_t(nf));
    }
    GrowBuffer &b = d->buffer;
    if (d->withStates)
        b.put(char(RowState::Original));
    for (int c = 0; c < nf; ++c) {
        const FieldDef &f = d->fields[c];
        // The byte offset where cell c of the Original row starts. The offset after the last cell,
        // stored below, closes the last cell's range.
        d->cellAt[size_t(c)] = b.used();
        if (d->isText[size_t(c)] && !original[c].isEmptyOrNull()) {
            QString &text = d->texts[size_t(c)]; // kept: its address is compared below
            text = original[c].toString();
            putTextCell(b, text);
        } else {
            putCell(b, original[c], f);
        }
    }
    d->cellAt[size_t(nf)] = b.used();
    ++d->rows;
    if (d->withStates)
        b.put(char(RowState::Modified));
    for (int c = 0; c < nf; ++c) {
        const FieldDef &f = d->fields[c];
        // Non-text fields and nulls on either side are written normally.
        if (!d->isText[size_t(c)] || current[c].isEmptyOrNull() || original[c].isEmptyOrNull()) {
            putCell(b, current[c], f);
            continue;
        }
        const QString text = current[c].toString();
        const QString &was = d->texts[size_t(c)];
        if (text.size() == was.size() && text.constData() == was.constData()) {
            // Both strings are alive and at one address: the same characters.
            const qsizetype from = d->cellAt[size_t(c)];
            const qsizetype n = d->cellAt[size_t(c) + 1] - from;
            char *to = b.need(n); // may move the buffer: the source is taken after
            std::memcpy(to, b.data() + from, size_t(n));
            b.setUsed(b.used() + n);
        } else {
            putTextCell(b, text);
        }
    }
    ++d->rows;
}

// The start is remembered so that abandonRow can drop the row. After beginRow the caller writes
// one cell call per field, in field order, then calls endRow or abandonRow. The cell calls take no
// field, so the caller must match each field's type.
void PacketWriter::beginRow(RowState state)
{
    d->rowStart = d->buffer.used();
    if (d->withStates)
        d->buffer.put(char(state));
}

void PacketWriter::nullCell()
{
    d->buffer.put(char(CellNull));
}

// The text arrives already in UTF-8. Eleven bytes of the reservation cover the tag and up to ten
// length bytes.
void PacketWriter::textCell(const char *utf8, qsizetype size)
{
    // Tag, length and bytes in one reservation.
    char *p = d->buffer.need(size + 11);
    char *const first = p;
    *p++ = char(CellValue);
    std::uint64_t v = std::uint64_t(size);
    while (v >= 0x80) {
        *p++ = char((v & 0x7f) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
    std::memcpy(p, utf8, size_t(size));
    d->buffer.setUsed(d->buffer.used() + (p - first) + size);
}

// Zigzag varint, the same bytes putCell writes for an Integer field.
void PacketWriter::integerCell(qint64 v)
{
    BufferWriter w(BufferOut{d->buffer});
    w.u8(CellValue);
    w.zigzag(v);
}

void PacketWriter::doubleCell(double v)
{
    char *p = d->buffer.need(9);
    p[0] = char(CellValue);
    std::memcpy(p + 1, &v, 8);
    d->buffer.setUsed(d->buffer.used() + 9);
}

void PacketWriter::boolCell(bool v)
{
    char *p = d->buffer.need(2);
    p[0] = char(CellValue);
    p[1] = char(v ? 1 : 0);
    d->buffer.setUsed(d->buffer.used() + 2);
}

// Length-prefixed, as a Binary field's cell is written.
void PacketWriter::bytesCell(const char *data, qsizetype size)
{
    BufferWriter w(BufferOut{d->buffer});
    w.u8(CellValue);
    w.bytes(data, size);
}

// Rows are counted only here, so an abandoned row is never counted.
void PacketWriter::endRow()
{
    ++d->rows;
}

void PacketWriter::abandonRow()
{
    // Rewinds to where beginRow started. Bytes the row had written are overwritten by the next
    // row.
    d->buffer.setUsed(d->rowStart);
}

QByteArray PacketWriter::finish()
{
    char count[10];
    int n = 0;
    // The row count as a varint, encoded as BasicWriter::varint encodes it.
    for (std::uint64_t v = std::uint64_t(d->rows);; v >>= 7) {
        count[n++] = char(v >= 0x80 ? (v & 0x7f) | 0x80 : v);
        if (v < 0x80)
            break;
    }
    // The header and count are placed flush against the first row. With a 40-byte head the room is
    // 50; three rows give n = 1, so at = 9, the head sits at 9..48, the count at 49, and the rows
    // start at 50.
    const qsizetype at = d->room - d->head.size() - n;
    std::memcpy(d->buffer.data() + at, d->head.constData(), size_t(d->head.size()));
    std::memcpy(d->buffer.data() + at + d->head.size(), count, size_t(n));
    // The bytes before `at` are dropped from the front of the array.
    QByteArray out = d->buffer.take(at);
    d->rows = 0;
    d->texts.clear();
    d->cellAt.clear();
    // The writer is ready for another packet with the same fields; its buffer starts near this
    // packet's size.
    d->start();
    return out;
}

// One FIELD element per field, then one ROW element per row, with cells as attributes c0, c1, …
// and an optional state attribute.
QByteArray DataPacket::toXml() const
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(false);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("DATAPACKET"));
    x.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    x.writeStartElement(QStringLiteral("METADATA"));
    x.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &f : fields) {
        x.writeEmptyElement(QStringLiteral("FIELD"));
        x.writeAttribute(QStringLiteral("name"), f.name);
        x.writeAttribute(QStringLiteral("type"), QLatin1String(fieldTypeName(f.type)));
        // Zero values and false flags are left out. fromXml reads an absent attribute as 0 or
        // false, so nothing is lost.
        if (f.size)
            x.writeAttribute(QStringLiteral("size"), QString::number(f.size));
        if (f.precision)
            x.writeAttribute(QStringLiteral("precision"), QString::number(f.precision));
        if (f.scale)
            x.writeAttribute(QStringLiteral("scale"), QString::number(f.scale));
        if (f.required)
            x.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.readOnly)
            x.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (f.key)
            x.writeAttribute(QStringLiteral("key"), QStringLiteral("true"));
        if (f.autoIncrement)
            x.writeAttribute(QStringLiteral("autoinc"), QStringLiteral("true"));
    }
    x.writeEndElement(); // FIELDS
    x.writeEndElement(); // METADATA
    x.writeStartElement(QStringLiteral("ROWDATA"));
    const int nf = fieldCount();
    for (int r = 0; r < rowCount(); ++r) {
        x.writeEmptyElement(QStringLiteral("ROW"));
        if (state(r) != RowState::Unchanged)
            x.writeAttribute(QStringLiteral("state"), QLatin1String(stateName(state(r))));
        // Attributes by position (c0, c1, ...): field names need not be XML
        // names. An absent attribute is a null.
        for (int c = 0; c < nf; ++c) {
            const Variant &v = cells[qsizetype(r) * nf + c];
            if (!v.isEmptyOrNull())
                x.writeAttribute(QLatin1Char('c') + QString::number(c), valueText(v, fields[c]));
        }
    }
    x.writeEndElement(); // ROWDATA
    x.writeEndElement(); // DATAPACKET
    x.writeEndDocument();
    return out;
}

// Only start elements are looked at. FIELD elements add fields in order, and each ROW is read
// against the fields seen so far.
DataPacket DataPacket::fromXml(const QByteArray &xml)
{
    DataPacket p;
    QXmlStreamReader x(xml);
    bool sawRoot = false;
    auto boolAttr = [](const QXmlStreamAttributes &a, const char *n) {
        return a.value(QLatin1String(n)) == QLatin1String("true");
    };
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = x.name();
        const QXmlStreamAttributes a = x.attributes();
        if (name == QLatin1String("DATAPACKET")) {
            sawRoot = true;
        } else if (name == QLatin1String("FIELD")) {
            FieldDef f;
            f.name = a.value(QLatin1String("name")).toString();
            if (!fieldTypeFromName(a.value(QLatin1String("type")).toString(), f.type))
                throw PacketError(QStringLiteral("未知的字段类型: %1").arg(a.value(QLatin1String("type"))));
            f.size = a.value(QLatin1String("size")).toInt();
            f.precision = a.value(QLatin1String("precision")).toInt();
            f.scale = a.value(QLatin1String("scale")).toInt();
            f.required = boolAttr(a, "required");
            f.readOnly = boolAttr(a, "readonly");
            f.key = boolAttr(a, "key");
            f.autoIncrement = boolAttr(a, "autoinc");
            p.fields.append(f);
        } else if (name == QLatin1String("ROW")) {
            // Every cell starts as null; a column whose attribute is absent stays null.
            QList<Variant> row(p.fields.size(), Variant::null());
            RowState st = RowState::Unchanged;
            for (const QXmlStreamAttribute &att : a) {
                const auto an = att.name();
                if (an == QLatin1String("state")) {
                    if (!stateFromName(att.value(), st))
                        throw PacketError(QStringLiteral("未知的行状态"));
                    continue;
                }
                bool ok = false;
                // "c12" gives 12. Attributes with other names, or positions outside the fields,
                // are skipped.
                const int c = an.mid(1).toInt(&ok);
                if (!an.startsWith(QLatin1Char('c')) || !ok || c < 0 || c >= p.fields.size())
                    continue;
                try {
                    row[c] = valueFromText(att.value().toString(), p.fields[c]);
                } catch (const VariantError &e) {
                    // A value that cannot be read becomes a PacketError, so callers catch one
                    // error type for the whole packet.
                    throw PacketError(e.message());
                }
            }
            // appendRow throws if the row's cell count differs from the field count.
            p.appendRow(row, st);
        }
    }
    // A parse error, or a document without a DATAPACKET element, throws.
    if (x.hasError() || !sawRoot)
        throw PacketError(QStringLiteral("XML 数据包格式错误: %1").arg(x.errorString()));
    return p;
}

DataPacket DataPacket::fromBytes(const QByteArray &bytes)
{
    // Bytes that do not start with the binary magic are read as XML.
    return looksBinary(bytes) ? fromBinary(bytes) : fromXml(bytes);
}

void DataPacket::saveToFile(const QString &path, bool xml) const
{
    // The folder is made when missing (a fresh program folder has no "xml/" cache yet).
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw PacketError(QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString()));
    f.write(xml ? toXml() : toBinary());
    if (!f.commit())
        throw PacketError(QStringLiteral("无法写入文件 %1: %2").arg(path, f.errorString()));
}

DataPacket DataPacket::loadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PacketError(QStringLiteral("无法打开文件 %1: %2").arg(path, f.errorString()));
    // The whole file is read into memory, then decoded in either form.
    return fromBytes(f.readAll());
}

// ---- zlib -----------------------------------------------------------------------

namespace {

// The packets are zlib streams, made and read by a whole-buffer implementation of the
// format (the same streams, in a third of the time to read and two thirds to make). Each
// thread keeps its compressors and its decompressor: making one costs more than
// compressing a small part.
class DeflateTools
{
public:
    // Runs when the owning thread exits, freeing each compressor and decompressor it made.
    ~DeflateTools()
    {
        for (libdeflate_compressor *c : m_compressors)
            if (c)
                libdeflate_free_compressor(c);
        if (m_decompressor)
            libdeflate_free_decompressor(m_decompressor);
    }
    // Levels as zlib's (1 fastest, 9 best, 0 stored); another (zlib's -1) is the default, 6.
    libdeflate_compressor *compressor(int level)
    {
        // Levels 0 to 12 are used as given; any other level, such as zlib's -1, becomes 6.
        const int at = level >= 0 && level <= 12 ? level : 6;
        // Made on first use of a level. A failed allocation leaves the slot null, and the caller
        // then falls back to zlib.
        if (!m_compressors[at])
            m_compressors[at] = libdeflate_alloc_compressor(at);
        return m_compressors[at];
    }
    libdeflate_decompressor *decompressor()
    {
        if (!m_decompressor)
            m_decompressor = libdeflate_alloc_decompressor();
        return m_decompressor;
    }
    static DeflateTools &ofThisThread()
    {
        // One set per thread, so no locking is needed around a compressor.
        thread_local DeflateTools tools;
        return tools;
    }

private:
    libdeflate_compressor *m_compressors[13] = {};
    libdeflate_decompressor *m_decompressor = nullptr;
};

// zlib's own inflate: for the streams the fast one refuses, so that what is wrong with one
// is told as before (not a zlib stream, incomplete, too large).
void zlibInflateStreaming(const QByteArray &data, QByteArray &out, qint64 maxBytes)
{
    out.resize(0);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw PacketError(QStringLiteral("解压缩初始化失败"));
    // Starts from the largest of out's capacity, four times the input, or 4096 bytes. It never
    // exceeds one byte past the limit, so an over-limit stream can be seen.
    const qint64 room = std::min<qint64>(std::max<qint64>({qint64(out.capacity()), data.size() * 4, 4096}), maxBytes + 1);
    out.resize(qsizetype(room));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    qsizetype produced = 0;
    int rc = Z_OK;
    while (true) {
        if (produced > maxBytes) {
            inflateEnd(&zs);
            out.resize(0);
            throw PacketError(QStringLiteral("数据包解压缩失败: 解压后超过 %1 MB").arg(maxBytes / (1024 * 1024)));
        }
        if (produced == out.size())
            out.resize(std::min<qint64>(out.size() * 2, maxBytes + 1));
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        // avail_out is an unsigned int, so each call gets at most 1 GiB of room.
        zs.avail_out = uInt(std::min<qsizetype>(out.size() - produced, 1 << 30));
        const uInt before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means no progress could be made with the room given; the loop then
        // grows or checks the input.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&zs);
            out.resize(0);
            throw PacketError(QStringLiteral("数据包解压缩失败: 不是有效的 zlib 数据流"));
        }
        // Input used up while output room remains means the stream was cut short.
        if (zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            out.resize(0);
            throw PacketError(QStringLiteral("数据包解压缩失败: 数据流不完整"));
        }
    }
    inflateEnd(&zs);
    if (produced > maxBytes) { // a stream that ends just past the limit is refused too
        out.resize(0);
        throw PacketError(QStringLiteral("数据包解压缩失败: 解压后超过 %1 MB").arg(maxBytes / (1024 * 1024)));
    }
    out.resize(produced);
}

} // namespace

qsizetype zlibCompressBound(qsizetype size)
{
    // Computed with no compressor given, so the bound does not depend on the level.
    return qsizetype(libdeflate_zlib_compress_bound(nullptr, size_t(size)));
}

void zlibCompressInto(const QByteArray &data, QByteArray &out, int level)
{
    // Empty input gives empty output, and zlibInflateInto returns empty for empty input.
    if (data.isEmpty()) {
        out.resize(0);
        return;
    }
    const qsizetype bound = zlibCompressBound(data.size());
    // out only grows here, so a reused array keeps its memory across calls.
    if (out.size() < bound)
        out.resize(bound);
    libdeflate_compressor *const compressor = DeflateTools::ofThisThread().compressor(level);
    const size_t n = compressor ? libdeflate_zlib_compress(compressor, data.constData(), size_t(data.size()), out.data(),
                                                           size_t(out.size()))
                                : 0;
    // The output room is at least the bound, so a zero result here means there was no compressor.
    if (n == 0) { // no compressor (out of memory): zlib's own
        uLongf len = compressBound(uLong(data.size()));
        out.resize(qsizetype(len));
        compress2(reinterpret_cast<Bytef *>(out.data()), &len, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), level);
        out.resize(qsizetype(len));
        return;
    }
    out.resize(qsizetype(n));
}

QByteArray zlibCompress(const QByteArray &data, int level)
{
    QByteArray out;
    zlibCompressInto(data, out, level);
    return out;
}

void zlibInflateInto(const QByteArray &data, QByteArray &out, qint64 maxBytes)
{
    // Empty input gives empty output.
    out.resize(0); // its memory stays for this packet
    if (data.isEmpty())
        return;
    // The whole stream at once into out's room, grown until it fits or reaches the limit.
    if (libdeflate_decompressor *d = DeflateTools::ofThisThread().decompressor()) {
        // Starts at eight times the input (or out's capacity, or 4096), capped one byte over the
        // limit. With a 100 KB input and a 10 MB limit the room goes 800 KB, 1.6 MB, 3.2 MB, 6.4
        // MB, then 10 MB plus one byte.
        qint64 room = std::min<qint64>(std::max<qint64>({qint64(out.capacity()), data.size() * 8, 4096}), maxBytes + 1);
        while (true) {
            out.resize(qsizetype(room));
            size_t got = 0;
            const libdeflate_result r
                = libdeflate_zlib_decompress(d, data.constData(), size_t(data.size()), out.data(), size_t(room), &got);
            // Accepted only when the output also stays within the limit.
            if (r == LIBDEFLATE_SUCCESS && qint64(got) <= maxBytes) {
                out.resize(qsizetype(got));
                return;
            }
            // Any failure other than lack of room, or lack of room once the room is already past
            // the limit, goes to zlib's inflate, which reports the specific error.
            if (r != LIBDEFLATE_INSUFFICIENT_SPACE || room > maxBytes)
                break;
            room = std::min<qint64>(room * 2, maxBytes + 1);
        }
    }
    // Also used when no decompressor could be made.
    zlibInflateStreaming(data, out, maxBytes);
}

QByteArray zlibInflate(const QByteArray &data, qint64 maxBytes)
{
    // A fresh array each call; zlibInflateInto lets a caller reuse one array across packets.
    QByteArray out;
    zlibInflateInto(data, out, maxBytes);
    return out;
}

} // namespace plat
