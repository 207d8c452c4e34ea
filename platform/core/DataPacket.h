// DataPacket: the one logical shape in which rows travel between the server,
// the client data sets and the local cache files: field descriptions plus rows
// of values. A packet of pending changes has the same shape; its rows carry a
// row state (inserted, modified with the original values, deleted).
//
// Two encodings:
//  - binary: what travels on the wire (inside a zlib stream) and what binary
//    cache files hold. Laid out for a decode that costs one pass over the bytes
//    and no allocation per cell beyond the value itself (a text's string);
//  - XML: <DATAPACKET><METADATA><FIELDS><FIELD .../></FIELDS></METADATA>
//    <ROWDATA><ROW .../></ROWDATA></DATAPACKET> for the XML cache files.
#pragma once

#include "PlatformExport.h"
#include "Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace plat {

enum class FieldType : std::uint8_t {
    Text = 1,     // size = maximum characters (0: unbounded)
    Integer = 2,  // size = byte width 1, 2, 4 or 8 (0 counts as 4)
    Float = 3,
    Decimal = 4,  // precision and scale; values travel as doubles
    Boolean = 5,
    Date = 6,     // values: Variant DateTime with a whole day count
    Time = 7,     // values: Variant DateTime with only the day fraction
    DateTime = 8,
    Binary = 9,
    Memo = 10,    // long text
};

PLATFORM_EXPORT const char *fieldTypeName(FieldType t);        // "text", "integer", ...
PLATFORM_EXPORT bool fieldTypeFromName(const QString &name, FieldType &out);
PLATFORM_EXPORT bool isTextType(FieldType t);                   // Text or Memo
PLATFORM_EXPORT bool isNumericType(FieldType t);                // Integer, Float, Decimal
PLATFORM_EXPORT bool isDateTimeType(FieldType t);               // Date, Time, DateTime

struct PLATFORM_EXPORT FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool required = false;
    bool readOnly = false;
    bool key = false;
    bool autoIncrement = false;

    bool operator==(const FieldDef &o) const = default;
};

// State of a row in a packet of pending changes. Plain data packets have every
// row Unchanged. A modification is two consecutive rows: Original (the values
// as loaded) followed by Modified (the values now).
enum class RowState : std::uint8_t {
    Unchanged = 0,
    Inserted = 1,
    Modified = 2,
    Deleted = 3,   // carries the values as loaded
    Original = 4,  // the original values of the Modified row that follows
};

class PLATFORM_EXPORT PacketError : public std::runtime_error
{
public:
    explicit PacketError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class PLATFORM_EXPORT DataPacket
{
public:
    QList<FieldDef> fields;
    QList<Variant> cells;     // row-major: row r, field c at r * fields.size() + c
    QList<RowState> states;   // empty, or one entry per row

    int fieldCount() const { return int(fields.size()); }
    int rowCount() const { return fields.isEmpty() ? 0 : int(cells.size() / fields.size()); }
    bool isEmpty() const { return fields.isEmpty(); }
    const Variant &cell(int row, int col) const { return cells[qsizetype(row) * fields.size() + col]; }
    RowState state(int row) const { return states.isEmpty() ? RowState::Unchanged : states[row]; }

    // Field by name, ignoring letter case; -1 when absent.
    int fieldIndex(const QString &name) const;
    // Appends one row (values.size() must equal fieldCount()).
    void appendRow(const QList<Variant> &values, RowState state = RowState::Unchanged);

    // Binary form. fromBinary raises PacketError on damaged or truncated input.
    QByteArray toBinary() const;
    static DataPacket fromBinary(const QByteArray &bytes);
    static bool looksBinary(const QByteArray &bytes);
    // Streaming decode of the binary form: begin(fields, rowCount) once, then
    // row(values, state) per row, without building the packet's cell array
    // (large results stay out of one huge allocation).
    static void readBinary(const QByteArray &bytes,
                           const std::function<void(QList<FieldDef> &&fields, qsizetype rows)> &begin,
                           const std::function<void(QList<Variant> &&values, RowState state)> &row);

    // XML form (UTF-8). fromXml raises PacketError on malformed input.
    QByteArray toXml() const;
    static DataPacket fromXml(const QByteArray &xml);

    // Either form, told apart by the first bytes.
    static DataPacket fromBytes(const QByteArray &bytes);

    // Files: binary or XML by the flag; load tells the form by the content.
    void saveToFile(const QString &path, bool xml) const; // raises PacketError
    static DataPacket loadFromFile(const QString &path);  // raises PacketError

    // Value conversion to the field's type (used when values come from text,
    // from the XML form, or from user edits). Null and empty stay null.
    static Variant coerce(const Variant &v, const FieldDef &f);

    bool operator==(const DataPacket &o) const;
};

// Streaming encode of the binary form: rows go straight to bytes without a
// DataPacket's cell array in between (for large results).
class PLATFORM_EXPORT PacketWriter
{
public:
    explicit PacketWriter(const QList<FieldDef> &fields, bool withStates = false);
    ~PacketWriter();
    // values points at fieldCount() values in field order.
    void addRow(const Variant *values, RowState state = RowState::Unchanged);
    void addRow(const QList<Variant> &values, RowState state = RowState::Unchanged) { addRow(values.constData(), state); }
    // A modification: the row as loaded (Original), then as it is now (Modified); each
    // points at fieldCount() values. A text of the second row that is the very string of
    // the first (a field the edit left alone) is copied from the bytes just written, not
    // encoded again. The bytes are those of the two rows added one by one.
    void addModification(const Variant *original, const Variant *current);
    // The same row cell by cell, from values that are already in the field's terms
    // (a server reading its database): beginRow, one call per field in field order,
    // endRow. abandonRow drops a row begun. Texts are UTF-8; date-times are day counts.
    void beginRow(RowState state = RowState::Unchanged);
    void nullCell();
    void textCell(const char *utf8, qsizetype size);
    void integerCell(qint64 v);
    void doubleCell(double v);   // Float, Decimal and date-time fields
    void boolCell(bool v);
    void bytesCell(const char *data, qsizetype size);
    void endRow();
    void abandonRow();
    qint64 rowCount() const;
    qint64 byteCount() const; // bytes written so far
    // Room for this many more bytes of rows, taken at once (a writer that knows its size).
    void reserve(qint64 bytes);
    // The packet in binary form; the writer starts empty again.
    QByteArray finish();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The largest packet in binary form: the server refuses to build a larger one and the
// client refuses to inflate one (a small stream can inflate a thousandfold).
constexpr qint64 MaxPacketBytes = 256 * 1024 * 1024;

// zlib streams (RFC 1950). compress never fails; inflate raises PacketError
// when the bytes are not one complete zlib stream or would inflate beyond
// maxBytes. Empty input gives empty output both ways.
PLATFORM_EXPORT QByteArray zlibCompress(const QByteArray &data, int level = 1);
// The same into out (resized to the stream), with no allocation when out already has
// zlibCompressBound(data.size()) bytes.
PLATFORM_EXPORT void zlibCompressInto(const QByteArray &data, QByteArray &out, int level = 1);
PLATFORM_EXPORT qsizetype zlibCompressBound(qsizetype size);
PLATFORM_EXPORT QByteArray zlibInflate(const QByteArray &data, qint64 maxBytes = MaxPacketBytes);
// The same into out, whose memory is reused (the parts of one read inflate into one buffer).
PLATFORM_EXPORT void zlibInflateInto(const QByteArray &data, QByteArray &out, qint64 maxBytes = MaxPacketBytes);

} // namespace plat
