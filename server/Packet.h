// Packet: result sets as data packets, and values as T-SQL literals.
#pragma once

#include "sql/SqlEngine.h"

#include "DataPacket.h"

#include <functional>
#include <memory>
#include <vector>

namespace zentor {

plat::DataPacket toPacket(const ResultSet &rs);
// The same packet straight in its binary form (no cell array in between).
QByteArray toBinaryPacket(const ResultSet &rs);

// Receives the rows of a query as the engine steps through them and writes the binary packet
// as they come (GetData: no row is held in between).
class PacketSink : public RowSink
{
public:
    PacketSink();
    ~PacketSink() override;
    void begin(const QList<ColumnDef> &columns) override;
    void row(const plat::Variant *values, int count) override;
    // Cells go from the statement into the packet as they are stored (texts as the UTF-8
    // they already are); a row holding anything unusual goes the Variant way.
    bool rawRow(sqlite3_stmt *st, const bool *computed) override;
    bool started() const { return m_writer != nullptr; }
    QByteArray finish(); // the binary packet (with parts: the last part)

    // Sends the rows ahead in parts as they come: whenever a part's bytes of rows are
    // written, they go to send as a packet of their own. The first parts are small, later
    // ones grow to partBytes. A later result of the batch replacing the rows sent is
    // announced by an empty part.
    void sendInParts(qint64 partBytes, std::function<void(const QByteArray &packet)> send);
    // Bytes of rows a result may take in all, its parts sent ahead included; beyond them the
    // read fails with a message asking for a narrower query.
    void setMaxBytes(qint64 maxBytes) { m_maxBytes = maxBytes; }

private:
    QList<plat::FieldDef> m_fields;
    std::unique_ptr<plat::PacketWriter> m_writer;
    QList<plat::Variant> m_buffer;
    QList<bool> m_readOnly;
    // Each date column's previous text and its day count: dates repeat row after row.
    struct LastDate
    {
        char text[24];
        int length = -1;
        double days = 0;
    };
    std::vector<LastDate> m_lastDates;
    qint64 m_partBytes = 0;
    qint64 m_maxBytes = plat::MaxPacketBytes;
    qint64 m_nextPartBytes = 0; // the parts grow from small to partBytes
    std::function<void(const QByteArray &)> m_send;
    qint64 m_sentBytes = 0; // rows sent in parts so far
    bool m_sentParts = false;
    void rowWritten();
};

// A value as a T-SQL literal for a column of the given type: null, numbers as numbers,
// booleans 1/0, date-times as quoted canonical text, binary as 0x..., text quoted with
// inner quotes doubled.
QString sqlLiteral(const plat::Variant &v, ColumnType columnType);

// Quoted string literals of an SQL text replaced by '***', for log lines and error texts
// that could carry a password.
QString maskLiterals(const QString &text);

} // namespace zentor
