// Data packet encodings and the wire codec: round trips of every field type,
// nulls, Chinese text and quotes; damaged input is refused, never misread.
#include "DataPacket.h"
#include "ClientDataSet.h"
#include "Wire.h"
#include "PacketCodec.h"

#include <QDir>
#include <QTemporaryDir>

#include <limits>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace plat;

namespace {

// Builds a packet with one field of every type and three rows: a full row, a row of nulls, and a
// row of edge values. The trailing booleans on the first two field definitions set flags that the
// round-trip tests compare through `fields ==`.
DataPacket samplePacket()
{
    DataPacket p;
    p.fields = {
        {QStringLiteral("Goodsid"), FieldType::Text, 20, 0, 0, true, false, true, false},
        {QStringLiteral("ID"), FieldType::Integer, 4, 0, 0, false, true, false, true},
        {QStringLiteral("Big"), FieldType::Integer, 8},
        {QStringLiteral("Rate"), FieldType::Float},
        {QStringLiteral("Amt"), FieldType::Decimal, 0, 18, 2},
        {QStringLiteral("bOk"), FieldType::Boolean},
        {QStringLiteral("Fdate"), FieldType::Date},
        {QStringLiteral("Ftime"), FieldType::Time},
        {QStringLiteral("Stamp"), FieldType::DateTime},
        {QStringLiteral("Img"), FieldType::Binary},
        {QStringLiteral("备注"), FieldType::Memo},
    };
    // Row 0: 9000000000 is beyond the 32-bit range, so it has to stay Int64. 0.5 is a time of half
    // a day. The bytes hold NUL, 0xff and XML markup characters, and the memo holds both quote
    // kinds and `<&>`, so the XML form's escaping is exercised.
    p.appendRow({Variant("001"), Variant(1), Variant::fromInt(Q_INT64_C(9000000000), Variant::Type::Int64),
                 Variant(0.1), Variant(1234.56), Variant(true),
                 Variant::fromDate(QDate(2024, 3, 5)), Variant::fromDateTime(0.5),
                 Variant::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10, 250))),
                 Variant(QByteArray("\x00\x01\xff<&>\"", 7)), Variant("混凝土泵车 O'Brien \"quoted\" <&>")});
    // One null per field (11 here), so every column type is checked for keeping a null apart from
    // a value.
    QList<Variant> nulls(p.fieldCount(), Variant::null());
    p.appendRow(nulls);
    // Row 2: an empty text, negative numbers, -1e300, the date 1899-12-30, a zero time and a
    // negative date-time, empty bytes, and CR LF and tab characters.
    p.appendRow({Variant(""), Variant(-7), Variant::fromInt(-1, Variant::Type::Int64), Variant(-1e300),
                 Variant(-0.01), Variant(false), Variant::fromDate(QDate(1899, 12, 30)),
                 Variant::fromDateTime(0.0), Variant::fromDateTime(-1.0), Variant(QByteArray()),
                 Variant("line1\r\nline2\ttab")});
    return p;
}

} // namespace

TEST(DataPacket, BinaryAndXmlRoundTripEveryFieldType)
{
    const DataPacket p = samplePacket();
    const DataPacket fromBin = DataPacket::fromBinary(p.toBinary());
    const DataPacket fromXml = DataPacket::fromXml(p.toXml());
    for (const DataPacket *q : {&fromBin, &fromXml}) {
        // The fields are asserted first, so a layout mismatch stops the loop before cells are read
        // by column index.
        ASSERT_EQ(q->fields, p.fields);
        ASSERT_EQ(q->rowCount(), 3);
        EXPECT_TRUE(*q == p);
        EXPECT_EQ(q->cell(0, 10).toString(), QStringLiteral("混凝土泵车 O'Brien \"quoted\" <&>"));
        // The Integer field of size 4 comes back as Int32 and the one of size 8 as Int64, so the
        // field size decides the value's type.
        EXPECT_EQ(q->cell(0, 1).type(), Variant::Type::Int32);
        EXPECT_EQ(q->cell(0, 2).type(), Variant::Type::Int64);
        EXPECT_EQ(q->cell(0, 2).toInt64(), Q_INT64_C(9000000000));
        // The 250 milliseconds must survive both forms.
        EXPECT_EQ(q->cell(0, 8).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10, 250)));
        for (int c = 0; c < q->fieldCount(); ++c)
            EXPECT_TRUE(q->cell(1, c).isNull()) << c;
        // An empty text is a value, not a null.
        EXPECT_TRUE(q->cell(2, 0).isText());
        // CR LF and tab come back as they were, also after passing through XML.
        EXPECT_EQ(q->cell(2, 10).toString(), QStringLiteral("line1\r\nline2\ttab"));
    }
}

// Texts of every UTF-8 length (one to four bytes a character, the bounds between them and
// characters beyond the 16-bit range) travel unchanged, as the field's name does.
TEST(DataPacket, TextsOfEveryEncodedLengthRoundTrip)
{
    // These code units sit on either side of the 1-, 2- and 3-byte UTF-8 bounds (0x7F/0x80,
    // 0x7FF/0x800), plus 0xFFFD and 0xFFFF at the top of the 16-bit range.
    const char16_t bounds[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFD, 0xFFFF};
    const QStringList texts = {
        QStringLiteral("plain"),
        QStringLiteral("café ñ ü Ω"),
        QStringLiteral("混凝土泵车"),
        QString::fromUtf8("\xF0\x9D\x84\x9E\xF0\x9F\x98\x80"), // two characters beyond 16 bits
        QString::fromUtf8("a é 混 \xF0\x9F\x98\x80 z"),
        QString(reinterpret_cast<const QChar *>(bounds), 6),
    };
    DataPacket p;
    // The field name also holds non-ASCII characters, so names go through the same text encoding
    // as the cells.
    p.fields = {{QStringLiteral("名称é"), FieldType::Text, 40}};
    for (const QString &t : texts)
        p.appendRow({Variant(t)});
    const DataPacket back = DataPacket::fromBinary(p.toBinary());
    ASSERT_EQ(back.fields, p.fields);
    ASSERT_EQ(back.rowCount(), texts.size());
    for (int r = 0; r < texts.size(); ++r)
        EXPECT_EQ(back.cell(r, 0).toString(), texts[r]) << r;
}

// A value never assigned (an inserted row's untouched fields) travels as a null in every
// form, never as 0, false or an empty text.
TEST(DataPacket, UnassignedValuesTravelAsNulls)
{
    // Clearing the cells keeps the sample's 11 field definitions.
    DataPacket p = samplePacket();
    p.cells.clear();
    // `Variant()` is an unassigned value, as opposed to `Variant::null()`; this row holds nothing
    // but unassigned values.
    p.appendRow(QList<Variant>(p.fieldCount(), Variant()), RowState::Inserted);
    PacketWriter w(p.fields);
    // `addRow` takes a pointer to the row's first cell and reads one value per field from there.
    w.addRow(&p.cells[0]);
    const QByteArray streamed = w.finish();
    // All three forms (binary, XML and the streamed bytes) must turn the unassigned values into
    // nulls.
    for (const DataPacket &q : {DataPacket::fromBinary(p.toBinary()), DataPacket::fromXml(p.toXml()),
                                DataPacket::fromBinary(streamed)}) {
        ASSERT_EQ(q.rowCount(), 1);
        for (int c = 0; c < q.fieldCount(); ++c)
            EXPECT_TRUE(q.cell(0, c).isNull()) << q.fields[c].name.toStdString() << " came back as "
                                               << q.cell(0, c).toString().toStdString();
    }

    // The same through a data set: an inserted row with only its key set.
    ClientDataSet ds;
    // Only the key is set before `post`, so the delta's other 10 columns must be nulls, not the
    // field types' defaults.
    ds.createDataSet(samplePacket().fields);
    ds.append();
    ds.fieldByName(QStringLiteral("Goodsid")).setValue(Variant("009"));
    ds.post();
    const DataPacket delta = DataPacket::fromBinary(ds.delta().toBinary());
    ASSERT_EQ(delta.rowCount(), 1);
    EXPECT_EQ(delta.cell(0, 0).toString(), QStringLiteral("009"));
    for (int c = 1; c < delta.fieldCount(); ++c)
        EXPECT_TRUE(delta.cell(0, c).isNull()) << delta.fields[c].name.toStdString();
}

TEST(DataPacket, PendingChangeRowsKeepTheirStates)
{
    DataPacket p;
    // The key field `k` is given a flag through the positional initializer, so it differs from the
    // plain text field `v`.
    p.fields = {{QStringLiteral("k"), FieldType::Integer, 4, 0, 0, false, false, true}, {QStringLiteral("v"), FieldType::Text}};
    p.appendRow({Variant(1), Variant("old")}, RowState::Original);
    p.appendRow({Variant(1), Variant("new")}, RowState::Modified);
    p.appendRow({Variant(2), Variant("ins")}, RowState::Inserted);
    p.appendRow({Variant(3), Variant::null()}, RowState::Deleted);
    // The state checks come before `==`, so a failure names which state was lost rather than just
    // reporting unequal packets.
    for (const DataPacket &q : {DataPacket::fromBinary(p.toBinary()), DataPacket::fromXml(p.toXml())}) {
        ASSERT_EQ(q.rowCount(), 4);
        EXPECT_EQ(q.state(0), RowState::Original);
        EXPECT_EQ(q.state(1), RowState::Modified);
        EXPECT_EQ(q.state(2), RowState::Inserted);
        EXPECT_EQ(q.state(3), RowState::Deleted);
        EXPECT_TRUE(q == p);
    }
}

TEST(DataPacket, StreamingWriterAndReaderMatchThePacketForms)
{
    DataPacket p = samplePacket();
    PacketWriter w(p.fields);
    for (int r = 0; r < p.rowCount(); ++r)
        w.addRow(&p.cells[qsizetype(r) * p.fieldCount()]);
    EXPECT_EQ(w.rowCount(), 3);
    const QByteArray bytes = w.finish();
    // The streamed bytes must equal `toBinary` byte for byte, not just decode to the same packet.
    EXPECT_EQ(bytes, p.toBinary());
    // `finish` resets the row count to 0, so the same writer can start a new packet.
    EXPECT_EQ(w.rowCount(), 0);

    DataPacket changes;
    changes.fields = {{QStringLiteral("k"), FieldType::Integer}};
    changes.appendRow({Variant(1)}, RowState::Original);
    changes.appendRow({Variant(2)}, RowState::Modified);
    changes.appendRow({Variant::null()}, RowState::Deleted);
    for (const DataPacket *src : {&p, &changes}) {
        DataPacket back;
        // The first callback receives the field list; its second argument goes unused here. The
        // second callback receives each row's values and its state.
        DataPacket::readBinary(
            src->toBinary(), [&](QList<FieldDef> &&f, qsizetype) { back.fields = f; },
            [&](QList<Variant> &&values, RowState st) { back.appendRow(values, st); });
        EXPECT_TRUE(back == *src);
    }
    // Cutting off the last three bytes must end in PacketError, whatever rows were already handed
    // to the callbacks.
    EXPECT_THROW(DataPacket::readBinary(p.toBinary().chopped(3), [](QList<FieldDef> &&, qsizetype) {},
                                        [](QList<Variant> &&, RowState) {}),
                 PacketError);
}

// The streaming writer puts the header in front of rows written before the row count
// was known: every width of that count, a row given up half-written, and the writer
// used again after finishing must all give the packet's own binary form.
TEST(DataPacket, StreamingWriterCellByCellMatchesThePacket)
{
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 8}, {QStringLiteral("name"), FieldType::Text},
                {QStringLiteral("amt"), FieldType::Decimal, 0, 12, 2}, {QStringLiteral("ok"), FieldType::Boolean},
                {QStringLiteral("img"), FieldType::Binary}};
    PacketWriter w(p.fields);
    // A length of 300 needs two varint bytes (7 bits per byte: 300 > 127).
    const QByteArray longText(300, 'x'); // a length that takes two varint bytes
    // 127 is the largest row count that fits in one varint byte, 128 the smallest that needs two,
    // and 16384 = 2^14 the smallest that needs three. The final 3 checks the writer again after a
    // large packet, because the one writer is reused across all rounds.
    for (const int rows : {0, 1, 127, 128, 16384, 3}) {
        p.cells.clear();
        for (int r = 0; r < rows; ++r) {
            // Ids alternate between the ends of the 64-bit range: even rows get max - r and odd
            // rows get min + r.
            const qint64 id = r % 2 ? std::numeric_limits<qint64>::min() + r : std::numeric_limits<qint64>::max() - r;
            // Rows where r % 3 != 0 get "泵车"; the remaining rows get an empty text unless r is
            // also a multiple of 5, and those multiples of 15 get the 300-byte text. So r=0 → long
            // text, r=1 → "泵车", r=3 → empty.
            const QByteArray name = r % 3 ? QByteArray("泵车") : r % 5 ? QByteArray() : longText;
            const auto writeCells = [&] {
                w.beginRow();
                w.integerCell(id);
                w.textCell(name.constData(), name.size());
                // A double written into the Decimal field must encode as `Variant(r * 0.25)` does
                // in the packet form.
                w.doubleCell(r * 0.25);
                w.boolCell(r % 2);
                w.nullCell();
            };
            writeCells();
            // Row 1 is written, abandoned and written again, yet only one copy may appear in the
            // bytes compared below.
            if (r == 1) {
                w.abandonRow(); // given up: leaves no trace
                writeCells();
            }
            w.endRow();
            p.appendRow({Variant::fromInt(id, Variant::Type::Int64), Variant(QString::fromUtf8(name)), Variant(r * 0.25),
                         Variant(bool(r % 2)), Variant::null()});
        }
        EXPECT_EQ(w.rowCount(), rows);
        const QByteArray bytes = w.finish();
        EXPECT_EQ(bytes, p.toBinary()) << rows;
        EXPECT_TRUE(DataPacket::fromBinary(bytes) == p) << rows;
    }
}

TEST(DataPacket, EmptyResultStillCarriesFieldTypes)
{
    DataPacket p;
    p.fields = {{QStringLiteral("total"), FieldType::Decimal, 0, 18, 2}, {QStringLiteral("name"), FieldType::Text, 40}};
    for (const DataPacket &q : {DataPacket::fromBinary(p.toBinary()), DataPacket::fromXml(p.toXml())}) {
        EXPECT_EQ(q.rowCount(), 0);
        EXPECT_EQ(q.fields, p.fields);
    }
}

TEST(DataPacket, DamagedInputIsRefused)
{
    const QByteArray good = samplePacket().toBinary();
    // Every truncation is an error, never a shorter packet.
    for (qsizetype n = 0; n < good.size(); n += 7)
        EXPECT_THROW(DataPacket::fromBinary(good.left(n)), PacketError) << n;
    // A single trailing byte after a complete packet is refused too.
    QByteArray extra = good + "x";
    EXPECT_THROW(DataPacket::fromBinary(extra), PacketError);
    // A huge announced row count does not reserve memory for it.
    DataPacket one;
    one.fields = {{QStringLiteral("a"), FieldType::Integer}};
    // A packet with no rows ends in the row count 0; that byte is swapped for the varint ff ff ff
    // ff 0f, which is 2^32 - 1, with no rows after it.
    QByteArray b = one.toBinary();
    b.chop(1);
    b.append(QByteArray::fromHex("ffffffff0f"));
    EXPECT_THROW(DataPacket::fromBinary(b), PacketError);
    // XML that stops inside the metadata and XML with the wrong root are both refused.
    EXPECT_THROW(DataPacket::fromXml("<DATAPACKET><METADATA>"), PacketError);
    EXPECT_THROW(DataPacket::fromXml("<x/>"), PacketError);

    // A change log damaged in one byte: a field type or a row state there is none of, a row
    // count beyond the rows. A count its bytes cannot hold is refused by the head, before a
    // single row is made for it.
    DataPacket log;
    log.fields = {{QStringLiteral("Kind"), FieldType::Text, 10}, {QStringLiteral("Qty"), FieldType::Integer}};
    log.appendRow({Variant("a"), Variant(1)}, RowState::Inserted);
    log.appendRow({Variant("b"), Variant(2)}, RowState::Modified);
    const QByteArray bytes = log.toBinary();
    DataPacket empty;
    empty.fields = log.fields;
    // A packet with the same fields and no rows is exactly the head, so `firstRow` indexes the
    // first row's state byte and `firstRow - 1` the one-byte count 2.
    const qsizetype firstRow = empty.toBinary().size(); // the row count is the head's last byte
    // The field's type byte comes directly after its name bytes; the ASSERT three lines down
    // confirms that offset before it is relied on.
    const qsizetype kindType = bytes.indexOf("Kind") + 4;
    ASSERT_EQ(bytes.at(firstRow - 1), 2);
    ASSERT_EQ(bytes.at(firstRow), char(RowState::Inserted));
    ASSERT_EQ(bytes.at(kindType), char(FieldType::Text));
    ASSERT_NO_THROW(DataPacket::fromBinary(bytes));
    // Copies the bytes and puts `b` in place of one byte; `b` may be longer, as the 4-byte count
    // below is.
    const auto with = [&bytes](qsizetype at, const QByteArray &b) { return QByteArray(bytes).replace(at, 1, b); };
    // `byTheHead` marks damage that `readHead` alone must already refuse; a bad row state or a
    // count one past the rows only shows while rows are read.
    const struct
    {
        const char *what;
        QByteArray bytes;
        bool byTheHead;
    } cases[] = {
        {"field type 0", with(kindType, QByteArray(1, '\0')), true},
        {"field type 11", with(kindType, QByteArray(1, 11)), true},
        {"row state 5", with(firstRow, QByteArray(1, 5)), false},
        {"a row count one beyond the rows", with(firstRow - 1, QByteArray(1, 3)), false},
        {"a row count of 2^27", with(firstRow - 1, QByteArray::fromHex("80808040")), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(DataPacket::fromBinary(c.bytes), PacketError);
        if (c.byTheHead) {
            // Filled by `readHead`, which is expected to throw for the head-level cases before any
            // row is read.
            packetcodec::PacketHead head;
            EXPECT_THROW(packetcodec::readHead(c.bytes, head), PacketError);
        }
    }
}

TEST(DataPacket, FilesInEitherFormLoadByContent)
{
    QTemporaryDir dir;
    const DataPacket p = samplePacket();
    // Each form is saved and then loaded back through the same `loadFromFile`.
    for (bool xml : {false, true}) {
        const QString path = dir.filePath(xml ? QStringLiteral("a.xml") : QStringLiteral("a.bin"));
        p.saveToFile(path, xml);
        EXPECT_TRUE(DataPacket::loadFromFile(path) == p) << xml;
    }
    EXPECT_THROW(DataPacket::loadFromFile(dir.filePath(QStringLiteral("missing"))), PacketError);
    // A fresh program folder has no cache folder yet: saving makes it.
    const QString cached = dir.filePath(QStringLiteral("xml/UserPriv"));
    p.saveToFile(cached, true);
    EXPECT_TRUE(DataPacket::loadFromFile(cached) == p);
}

TEST(DataPacket, CoerceParsesTheDateFormsSqlUses)
{
    const FieldDef d{QStringLiteral("d"), FieldType::DateTime};
    struct Case { const char *text; QDateTime want; };
    // Unpadded month and day, slashes, minutes with no seconds, and a T separator with
    // milliseconds.
    const Case cases[] = {
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024-3-5", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"2024/3/01", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"2024-03-05 08:30", QDateTime(QDate(2024, 3, 5), QTime(8, 30))},
        {"2024-03-05T08:30:15.500", QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15, 500))},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DataPacket::coerce(Variant(c.text), d).toDateTime(), c.want) << c.text;
    // Month 13 is refused with VariantError, not rolled over into the next year.
    EXPECT_THROW(DataPacket::coerce(Variant("2024-13-01"), d), VariantError);
    EXPECT_THROW(DataPacket::coerce(Variant("abc"), {QStringLiteral("i"), FieldType::Integer}), VariantError);
    EXPECT_EQ(DataPacket::coerce(Variant("12"), {QStringLiteral("i"), FieldType::Integer}).toInt(), 12);
    // An unassigned value stays null after coercion to a date-time field.
    EXPECT_TRUE(DataPacket::coerce(Variant(), d).isNull());
}

TEST(Zlib, RoundTripAndBadStreams)
{
    QByteArray big;
    for (int i = 0; i < 100000; ++i)
        big.append(QByteArray::number(i)).append(',');
    // The input is several hundred kilobytes of comma-separated numbers, large enough that
    // inflating it takes more than one pass of output.
    EXPECT_EQ(zlibInflate(zlibCompress(big)), big);
    EXPECT_EQ(zlibInflate(zlibCompress("x")), QByteArray("x"));
    // Empty input inflates to empty bytes rather than throwing.
    EXPECT_TRUE(zlibInflate(QByteArray()).isEmpty());
    EXPECT_THROW(zlibInflate("not a zlib stream"), PacketError);
    // The first 100 bytes of a valid stream are refused, not inflated in part.
    EXPECT_THROW(zlibInflate(zlibCompress(big).left(100)), PacketError);
}

// The packets are what the peer's zlib reads and writes: a stream made here inflates with
// zlib's own code, and zlib's own streams (any level, any ratio) inflate here, within the
// limit and with the same messages when damaged or too large.
TEST(Zlib, StreamsAreZlibsBothWaysAndTheLimitHolds)
{
    QByteArray text;
    // i * 7919 % 100003 scatters the numbers and the separators alternate, so this text compresses
    // far less well than the zeros.
    for (int i = 0; i < 50000; ++i)
        text.append(QByteArray::number(i * 7919 % 100003)).append(i % 3 ? "混凝土," : ";");
    const QByteArray zeros(3 * 1024 * 1024, '\0'); // a thousandfold: the room grows many times
    for (const QByteArray &data : {text, zeros, QByteArray("x")}) {
        const QByteArray ours = zlibCompress(data);
        // The buffer is exactly the original size, so zlib's own `uncompress` must return Z_OK
        // with no spare room.
        QByteArray back(data.size(), Qt::Uninitialized);
        uLongf backSize = uLongf(back.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(back.data()), &backSize,
                             reinterpret_cast<const Bytef *>(ours.constData()), uLong(ours.size())),
                  Z_OK);
        EXPECT_EQ(back.left(qsizetype(backSize)), data);
        for (int level : {1, 6, 9}) {
            // `compressBound` is the largest size `compress2` can produce; the buffer is trimmed
            // to the actual length `n` afterwards.
            uLongf n = compressBound(uLong(data.size()));
            QByteArray theirs(qsizetype(n), Qt::Uninitialized);
            ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(theirs.data()), &n,
                                reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), level),
                      Z_OK);
            theirs.resize(qsizetype(n));
            EXPECT_EQ(zlibInflate(theirs), data) << level;
            // The target starts with unrelated content, which `zlibInflateInto` must replace
            // completely.
            QByteArray reused("left from an earlier part");
            zlibInflateInto(theirs, reused);
            EXPECT_EQ(reused, data) << level;
        }
    }
    const QByteArray stream = zlibCompress(zeros);
    // A limit equal to the inflated size is allowed; one byte less must fail.
    EXPECT_EQ(zlibInflate(stream, zeros.size()).size(), zeros.size());
    const auto messageOf = [](const QByteArray &bytes, qint64 maxBytes) {
        try {
            zlibInflate(bytes, maxBytes);
        } catch (const PacketError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_TRUE(messageOf(stream, zeros.size() - 1).contains(QStringLiteral("解压后超过"))) << messageOf(stream, zeros.size() - 1).toStdString();
    // With a 1 MiB limit the message states the limit as "1 MB".
    EXPECT_TRUE(messageOf(stream, 1024 * 1024).contains(QStringLiteral("解压后超过 1 MB")));
    EXPECT_TRUE(messageOf("not a zlib stream", MaxPacketBytes).contains(QStringLiteral("不是有效的 zlib 数据流")));
    EXPECT_TRUE(messageOf(zlibCompress(text).left(100), MaxPacketBytes).contains(QStringLiteral("数据流不完整")));
}

TEST(Wire, PartsRoundTripAndDamageIsRefused)
{
    const QByteArray bytes("\x00part\xff", 6);
    // The id 7 must come back through the out parameter of `partBytes`.
    const QByteArray payload = wire::encodePart(7, bytes);
    ASSERT_TRUE(wire::isPart(payload));
    EXPECT_FALSE(wire::isCall(payload));
    std::uint32_t id = 0;
    EXPECT_EQ(wire::partBytes(payload, id), bytes);
    EXPECT_EQ(id, 7u);
    // One byte short and one byte extra are both refused.
    EXPECT_THROW(wire::partBytes(payload.chopped(1), id), wire::WireError);
    EXPECT_THROW(wire::partBytes(payload + 'x', id), wire::WireError);
}

TEST(Wire, CallsAndRepliesRoundTrip)
{
    wire::Call c;
    c.id = 42;
    c.method = QStringLiteral("UpdateDataEx");
    // The arguments cover bytes with NUL, negative and zero numbers, empty text, text with ";",
    // false, a null, an unassigned value, a nested list and an Int8.
    c.args = {Variant(QByteArray("\x00delta", 6)), Variant(-1), Variant("表名"), Variant(0), Variant(""),
              Variant(0), Variant("a;b"), Variant(false), Variant::null(), Variant(),
              Variant(VariantList{Variant(1.5), Variant::fromDateTime(45000.25), Variant("x")}),
              Variant::fromInt(-5, Variant::Type::Int8)};
    const QByteArray payload = wire::encodeCall(c);
    ASSERT_TRUE(wire::isCall(payload));
    const wire::Call c2 = wire::decodeCall(payload);
    EXPECT_EQ(c2.id, 42u);
    EXPECT_EQ(c2.method, c.method);
    ASSERT_EQ(c2.args.size(), c.args.size());
    for (int i = 0; i < c.args.size(); ++i) {
        // Types are compared apart from values, so an Int8 cannot come back as Int32, nor the
        // unassigned value as a null.
        EXPECT_EQ(c2.args[i].type(), c.args[i].type()) << i;
        EXPECT_TRUE(c2.args[i] == c.args[i]) << i;
    }

    wire::Reply ok;
    ok.id = 7;
    // A 100000-byte result checks large values inside a reply.
    ok.result = Variant(QByteArray(100000, 'z'));
    ok.args = {Variant("SQL"), Variant(12)};
    const wire::Reply ok2 = wire::decodeReply(wire::encodeReply(ok));
    EXPECT_TRUE(ok2.ok);
    EXPECT_EQ(ok2.result.toBytes().size(), 100000);
    EXPECT_EQ(ok2.args[1].toInt(), 12);

    wire::Reply bad;
    bad.id = 8;
    bad.ok = false;
    bad.error = QStringLiteral("对象名 'x' 无效。");
    const wire::Reply bad2 = wire::decodeReply(wire::encodeReply(bad));
    EXPECT_FALSE(bad2.ok);
    EXPECT_EQ(bad2.error, bad.error);

    // Truncated payloads never decode.
    const QByteArray full = wire::encodeCall(c);
    // Every prefix of the payload, from empty up to one byte short, must throw.
    for (qsizetype n = 0; n < full.size(); ++n)
        EXPECT_THROW(wire::decodeCall(full.left(n)), wire::WireError) << n;
}

TEST(Wire, FrameReaderSplitsAndLimits)
{
    // Frames whose payload is larger than 1000 bytes are refused.
    wire::FrameReader rd(1000);
    const QByteArray stream = wire::frame("abc") + wire::frame("") + wire::frame(QByteArray(999, 'q'));
    // Bytes arrive one at a time.
    QList<QByteArray> got;
    // Fed one byte at a time, `next` returns false until a whole frame is buffered; the inner loop
    // then drains every frame that is complete.
    for (char ch : stream) {
        rd.append(QByteArray(1, ch));
        QByteArray payload;
        while (rd.next(payload))
            got.append(payload);
    }
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], QByteArray("abc"));
    EXPECT_TRUE(got[1].isEmpty());
    EXPECT_EQ(got[2].size(), 999);

    wire::FrameReader small(1000);
    // With only the frame's first four bytes given, `next` must refuse at once: the announced 1001
    // bytes exceed the limit of 1000, before any payload has arrived.
    small.append(wire::frame(QByteArray(1001, 'x')).left(4));
    QByteArray payload;
    EXPECT_THROW(small.next(payload), wire::WireError);
}
