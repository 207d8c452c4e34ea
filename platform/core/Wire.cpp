/*
 * Encodes and decodes the call, part and reply payloads described in Wire.h, and splits an
 * incoming byte stream into length-prefixed frames. Writers append big-endian integers,
 * length-prefixed byte strings and type-tagged values to a QByteArray. Readers walk a const char
 * pointer toward end, advance it past what they consume, and raise WireError through damaged or
 * checkRoom before any read could pass end. Each top-level decode creates one Budget and passes it
 * down through every nested value, so the value limit applies to a payload as a whole. FrameReader
 * accumulates raw bytes and hands out whole payloads one at a time.
 */
#include "Wire.h"

#include <QtEndian>

#include <cstring>

namespace plat::wire {

namespace {

// Top-level values start at depth 0, so arrays may nest 16 levels deep. An array met at depth 16
// is refused both when encoding and when decoding.
constexpr int kMaxArrayDepth = 16;
// Values decoded from one payload. A value takes far more memory decoded than its one or
// two encoded bytes, so a frame of empty values must not expand without bound. Real calls
// carry a handful of values (a change log travels as one byte string).
constexpr std::uint32_t kMaxValuesPerPayload = 100000;

// Counts the values decoded from one payload.
struct Budget
{
    std::uint32_t left = kMaxValuesPerPayload;
    void take()
    {
        if (left == 0)
            throw WireError(QStringLiteral("通讯数据包含的值过多"));
        --left;
    }
};

[[noreturn]] void damaged()
{
    throw WireError(QStringLiteral("通讯数据格式错误"));
}

// n bytes announced at p: they must lie inside the frame, or nothing is read past its end.
void checkRoom(const char *p, const char *end, std::uint64_t n)
{
    // The comparison is done in 64 bits, so a 32-bit length near 4 GiB cannot wrap around.
    if (n > std::uint64_t(end - p))
        throw WireError(QStringLiteral("通讯数据格式错误: 声明的长度超出数据帧"));
}

void putU32(QByteArray &out, std::uint32_t v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putU64(QByteArray &out, std::uint64_t v)
{
    char b[8];
    qToBigEndian(v, b);
    out.append(b, 8);
}

void putBytes(QByteArray &out, const QByteArray &b)
{
    putU32(out, std::uint32_t(b.size()));
    out.append(b);
}

std::uint8_t getU8(const char *&p, const char *end)
{
    if (p >= end)
        damaged();
    return std::uint8_t(*p++);
}

std::uint32_t getU32(const char *&p, const char *end)
{
    if (end - p < 4)
        damaged();
    const std::uint32_t v = qFromBigEndian<std::uint32_t>(p);
    p += 4;
    return v;
}

std::uint64_t getU64(const char *&p, const char *end)
{
    if (end - p < 8)
        damaged();
    const std::uint64_t v = qFromBigEndian<std::uint64_t>(p);
    p += 8;
    return v;
}

QByteArray getBytes(const char *&p, const char *end)
{
    const std::uint32_t n = getU32(p, end);
    checkRoom(p, end, n);
    QByteArray b(p, qsizetype(n));
    p += n;
    return b;
}

QString getText(const char *&p, const char *end)
{
    const std::uint32_t n = getU32(p, end);
    checkRoom(p, end, n);
    QString s = QString::fromUtf8(p, qsizetype(n));
    p += n;
    return s;
}

void putDouble(QByteArray &out, double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    putU64(out, u);
}

double getDouble(const char *&p, const char *end)
{
    const std::uint64_t u = getU64(p, end);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

void encode(QByteArray &out, const Variant &v, int depth)
{
    using T = Variant::Type;
    // The type byte is the Variant::Type enumerator itself, which decode checks against Array as
    // the highest known kind.
    out.append(char(v.type()));
    switch (v.type()) {
    case T::Empty:
    case T::Null:
        break;
    case T::Bool:
        out.append(char(v.toBool() ? 1 : 0));
        break;
    case T::Int8:
    case T::Int16:
    case T::Int32:
    case T::Int64:
        // Every integer width takes 8 bytes on the wire. The width travels in the type byte and is
        // restored by fromInt.
        putU64(out, std::uint64_t(v.toInt64()));
        break;
    case T::Double:
        // Sends the IEEE bit pattern of the double in big-endian order, so NaN and infinity keep
        // their exact bits.
        putDouble(out, v.toDouble());
        break;
    case T::DateTime:
        putDouble(out, v.toDateTimeValue());
        break;
    case T::Text:
        putBytes(out, v.toString().toUtf8());
        break;
    case T::Bytes:
        putBytes(out, v.toBytes());
        break;
    case T::Array: {
        if (depth >= kMaxArrayDepth)
            throw WireError(QStringLiteral("数组嵌套过深"));
        const VariantList items = v.toArray();
        putU32(out, std::uint32_t(items.size()));
        for (const Variant &item : items)
            encode(out, item, depth + 1);
        break;
    }
    }
}

Variant decode(const char *&p, const char *end, int depth, Budget &budget)
{
    using T = Variant::Type;
    // Counts every value before its type byte is read, the array itself as well as each of its
    // items.
    budget.take();
    const std::uint8_t t = getU8(p, end);
    if (t > std::uint8_t(T::Array))
        damaged();
    switch (T(t)) {
    case T::Empty: return Variant();
    case T::Null: return Variant::null();
    case T::Bool: return Variant(getU8(p, end) != 0);
    case T::Int8:
    case T::Int16:
    case T::Int32:
    case T::Int64: return Variant::fromInt(qint64(getU64(p, end)), T(t));
    case T::Double: return Variant(getDouble(p, end));
    case T::DateTime: return Variant::fromDateTime(getDouble(p, end));
    case T::Text: return Variant(getText(p, end));
    case T::Bytes: return Variant(getBytes(p, end));
    case T::Array: {
        if (depth >= kMaxArrayDepth)
            damaged();
        const std::uint32_t n = getU32(p, end);
        // Each item takes at least one byte, so a count larger than the bytes left is refused.
        // This keeps reserve from allocating for a count no frame could hold.
        if (n > std::uint64_t(end - p))
            damaged();
        VariantList items;
        items.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            items.append(decode(p, end, depth + 1, budget));
        return Variant(items);
    }
    }
    damaged();
}

void putArgs(QByteArray &out, const VariantList &args)
{
    putU32(out, std::uint32_t(args.size()));
    for (const Variant &a : args)
        encode(out, a, 0);
}

VariantList getArgs(const char *&p, const char *end, Budget &budget)
{
    const std::uint32_t n = getU32(p, end);
    // Uses the same bound as array counts: each argument takes at least its type byte.
    if (n > std::uint64_t(end - p))
        damaged();
    VariantList args;
    args.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
        args.append(decode(p, end, 0, budget));
    return args;
}

} // namespace

WireError::WireError(const QString &message) : std::runtime_error(message.toStdString()) {}

void encodeValue(QByteArray &out, const Variant &v) { encode(out, v, 0); }
Variant decodeValue(const char *&p, const char *end)
{
    Budget budget;
    return decode(p, end, 0, budget);
}

QByteArray encodeCall(const Call &call)
{
    QByteArray out;
    out.append('C');
    putU32(out, call.id);
    putBytes(out, call.method.toUtf8());
    putArgs(out, call.args);
    return out;
}

QByteArray encodeReply(const Reply &reply)
{
    QByteArray out;
    out.append('R');
    putU32(out, reply.id);
    out.append(char(reply.ok ? 1 : 0));
    if (reply.ok) {
        encode(out, reply.result, 0);
        putArgs(out, reply.args);
    } else {
        putBytes(out, reply.error.toUtf8());
    }
    return out;
}

QByteArray encodePart(std::uint32_t id, const QByteArray &bytes)
{
    QByteArray out;
    // Reserves 9 bytes beyond the part's bytes: the tag, the 4-byte id and the 4-byte length.
    out.reserve(bytes.size() + 9);
    out.append('P');
    putU32(out, id);
    putBytes(out, bytes);
    return out;
}

bool isPart(const QByteArray &payload)
{
    return !payload.isEmpty() && payload[0] == 'P';
}

QByteArray partBytes(const QByteArray &payload, std::uint32_t &id)
{
    const char *p = payload.constData();
    const char *end = p + payload.size();
    if (getU8(p, end) != 'P')
        damaged();
    id = getU32(p, end);
    const std::uint32_t n = getU32(p, end);
    checkRoom(p, end, n);
    // A part must end exactly at the payload's end; trailing bytes count as damaged data.
    if (p + n != end)
        damaged();
    // Returns a view into payload's own storage with no copy, so it must not outlive payload or
    // any change to it.
    return QByteArray::fromRawData(p, qsizetype(n));
}

bool isCall(const QByteArray &payload)
{
    return !payload.isEmpty() && payload[0] == 'C';
}

Call decodeCall(const QByteArray &payload)
{
    const char *p = payload.constData();
    const char *end = p + payload.size();
    if (getU8(p, end) != 'C')
        damaged();
    Call c;
    c.id = getU32(p, end);
    c.method = getText(p, end);
    // A fresh budget for each call payload, shared by all of its arguments.
    Budget budget;
    c.args = getArgs(p, end, budget);
    if (p != end)
        damaged();
    return c;
}

Call decodeCallHead(const QByteArray &payload)
{
    const char *p = payload.constData();
    const char *end = p + payload.size();
    if (getU8(p, end) != 'C')
        damaged();
    Call c;
    c.id = getU32(p, end);
    const std::uint32_t n = getU32(p, end);
    // Reads only the head and accepts anything after the name. A name longer than 256 bytes is
    // refused.
    if (n > std::uint64_t(end - p) || n > 256)
        damaged();
    c.method = QString::fromUtf8(p, qsizetype(n));
    return c;
}

Reply decodeReply(const QByteArray &payload)
{
    const char *p = payload.constData();
    const char *end = p + payload.size();
    if (getU8(p, end) != 'R')
        damaged();
    Reply r;
    r.id = getU32(p, end);
    r.ok = getU8(p, end) != 0;
    if (r.ok) {
        Budget budget;
        // One budget covers the result and every argument, so together they stay within the
        // payload limit.
        r.result = decode(p, end, 0, budget);
        r.args = getArgs(p, end, budget);
    } else {
        r.error = getText(p, end);
    }
    if (p != end)
        damaged();
    return r;
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 4);
    putU32(out, std::uint32_t(payload.size()));
    out.append(payload);
    return out;
}

bool FrameReader::next(QByteArray &payload)
{
    const qsizetype avail = m_buffer.size() - m_pos;
    if (avail < 4)
        return false;
    const std::uint32_t len = qFromBigEndian<std::uint32_t>(m_buffer.constData() + m_pos);
    // The limit is checked as soon as the 4-byte length is buffered, so an oversized frame raises
    // before its body arrives.
    if (len > m_max)
        throw WireError(QStringLiteral("通讯数据帧过大 (%1 字节)").arg(len));
    if (avail - 4 < qsizetype(len))
        return false;
    payload = m_buffer.mid(m_pos + 4, len);
    m_pos += 4 + len;
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > (1 << 20) && m_pos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    return true;
}

} // namespace plat::wire
