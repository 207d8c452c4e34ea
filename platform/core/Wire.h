// Wire: the frames exchanged between the client and the application server.
//
// Every frame is a 4-byte big-endian payload length followed by the payload.
// A payload is a call or a reply:
//   call  = 'C', u32 id, method name, u32 argument count, arguments
//   part  = 'P', u32 id, bytes: a piece of the reply to call id, sent ahead of it
//   reply = 'R', u32 id, u8 ok, then
//             ok:     result value, u32 argument count, the arguments as the
//                     server left them (by-reference arguments written back)
//             not ok: the server's error text
// Values are typed (every plat::Variant kind, bytes and arrays included); texts
// are UTF-8. A payload holds at most 100,000 values (arrays count their items). One implementation serves both sides.
//
// Remote methods and their argument order (by-reference arguments are written
// back in the reply's argument list at the same positions):
//   Logon        [UserId, Password, ShowsWords]             -> integer > 0: accepted. ShowsWords (optional):
//                                                              the client shows texts sent ahead as parts
//                                                              (UTF-8) while the logon waits for its
//                                                              account set (the server just started)
//   GetData      [SQL]                                      -> null, or bytes: zlib stream of a binary DataPacket
//                                                              (the packet itself to a client on the same machine)
//   GetDataInParts [SQL]                                    -> as GetData; the rows come ahead in parts as the
//                                                              statement reads them, each part a packet of the same
//                                                              fields in GetData's form, the result the last one. A
//                                                              part of no bytes drops the parts before it (a later
//                                                              statement of the batch gives the result).
//   RunSql       [SQL]                                      -> integer (99: failed)
//   RunSqlEx     [SQL, N]                                   -> integer; N = rows changed
//   RunSQLInTran [SQL, N]                                   -> integer
//   UpdateData   [Delta, -1, TableName, ErrCount]           -> null
//   UpdateDataEx [Delta, -1, TableName, ErrCount, ErrMsg, Result, KeyFields, IsDelete] -> null
//   ExecMySQL    [SQL, ErrMsg, InTran]                      -> boolean
//   RegUserInfo  [UserId, UserName, Address, Host, Kind]    -> integer
// Delta is a binary DataPacket of pending changes, not compressed.
#pragma once

#include "PlatformExport.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace plat::wire {

// Frames larger than this are refused (the reader raises WireError): a peer
// that announces more is broken or hostile.
constexpr std::uint32_t DefaultMaxFrame = 512u * 1024u * 1024u;

class PLATFORM_EXPORT WireError : public std::runtime_error
{
public:
    explicit WireError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

struct PLATFORM_EXPORT Call
{
    std::uint32_t id = 0;
    QString method;
    VariantList args;
};

struct PLATFORM_EXPORT Reply
{
    std::uint32_t id = 0;
    bool ok = true;
    Variant result;
    VariantList args;  // ok: the arguments after the call
    QString error;     // not ok: the server's error text
};

// Payload encoders (no length prefix) and decoders (raise WireError).
PLATFORM_EXPORT QByteArray encodeCall(const Call &call);
PLATFORM_EXPORT QByteArray encodeReply(const Reply &reply);
PLATFORM_EXPORT bool isCall(const QByteArray &payload);
PLATFORM_EXPORT Call decodeCall(const QByteArray &payload);
// Only the id and the method name of a call (its arguments are not decoded).
PLATFORM_EXPORT Call decodeCallHead(const QByteArray &payload);
PLATFORM_EXPORT Reply decodeReply(const QByteArray &payload);
PLATFORM_EXPORT QByteArray encodePart(std::uint32_t id, const QByteArray &bytes);
PLATFORM_EXPORT bool isPart(const QByteArray &payload);
// A part's bytes without a copy, where they lie inside payload (valid while payload is,
// unchanged).
PLATFORM_EXPORT QByteArray partBytes(const QByteArray &payload, std::uint32_t &id);

// One value, appended to / read from a buffer.
PLATFORM_EXPORT void encodeValue(QByteArray &out, const Variant &v);
PLATFORM_EXPORT Variant decodeValue(const char *&p, const char *end);

// The length prefix plus payload.
PLATFORM_EXPORT QByteArray frame(const QByteArray &payload);

// Collects bytes as they arrive and hands out whole payloads.
class PLATFORM_EXPORT FrameReader
{
public:
    explicit FrameReader(std::uint32_t maxFrame = DefaultMaxFrame) : m_max(maxFrame) {}
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    void setMaxFrame(std::uint32_t maxFrame) { m_max = maxFrame; }
    // True and the payload when a whole frame is buffered. Raises WireError
    // when the announced length exceeds the limit.
    bool next(QByteArray &payload);
    qsizetype buffered() const { return m_buffer.size() - m_pos; }

private:
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    std::uint32_t m_max;
};

} // namespace plat::wire
