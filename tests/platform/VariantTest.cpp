#include "Variant.h"

#include <gtest/gtest.h>

#include <vector>

using plat::Variant;
using plat::VariantList;

TEST(Variant, ConversionsByKind)
{
    EXPECT_EQ(Variant().toString(), QString());
    EXPECT_EQ(Variant().toDouble(), 0.0);
    EXPECT_EQ(Variant(QStringLiteral(" 12.5 ")).toDouble(), 12.5);
    EXPECT_THROW(Variant(QStringLiteral("abc")).toDouble(), plat::VariantError);
    EXPECT_THROW(Variant::null().toDouble(), plat::VariantError);
    EXPECT_EQ(Variant::null().toString(), QString());
    EXPECT_EQ(Variant(2.5).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(Variant(0.1 + 0.2).toString(), QStringLiteral("0.3"));
    EXPECT_EQ(Variant::fromInt(7, Variant::Type::Int8), Variant(7));
}

TEST(Variant, DayCountsRoundTrip)
{
    const QDateTime dt(QDate(2024, 3, 5), QTime(13, 45, 10));
    const Variant v = Variant::fromDateTime(dt);
    EXPECT_EQ(v.toDateTime(), dt);
    EXPECT_EQ(Variant::fromDate(QDate(1899, 12, 30)).toDouble(), 0.0);
    EXPECT_EQ(Variant::fromDate(QDate(1900, 1, 1)).toDouble(), 2.0);
    EXPECT_EQ(v.toString(), QStringLiteral("2024-03-05 13:45:10"));
    EXPECT_EQ(Variant(QStringLiteral("2024/3/5")).toDateTime().date(), QDate(2024, 3, 5));
}

// A value holds a text or byte string in one of several ways (sharing the string's block,
// pointing at a literal, a block of its own for a string that starts inside its block):
// whichever way, it keeps its value when the string it came from changes or goes, when it
// is copied, moved, assigned and moved about inside a list, and compares by content.
TEST(Variant, TextsAndBytesKeepTheirValueHoweverTheStringIsHeld)
{
    QString heap = QStringLiteral("混凝土泵车 %1").arg(7);
    QString offset = QString::fromUtf8("xx备注 O'Brien");
    offset.remove(0, 2);
    ASSERT_GT(offset.data_ptr().freeSpaceAtBegin(), 0); // the characters start inside the block
    QByteArray rawBytes = QByteArray::fromRawData("\x01\x02\x03", 3);
    struct Case
    {
        const char *what;
        Variant value;
        QString text;
    };
    std::vector<Case> cases;
    cases.push_back({"literal", Variant(QStringLiteral("预约状态")), QStringLiteral("预约状态")});
    cases.push_back({"heap", Variant(heap), QStringLiteral("混凝土泵车 7")});
    cases.push_back({"offset", Variant(offset), QStringLiteral("备注 O'Brien")});
    cases.push_back({"utf8", Variant("admin"), QStringLiteral("admin")});
    cases.push_back({"empty", Variant(QStringLiteral("")), QString()});
    heap[0] = QLatin1Char('X'); // the strings change and go: the values keep theirs
    offset.clear();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Variant copy = c.value;
        Variant moved = Variant(c.value);
        Variant assigned = Variant(1.5);
        assigned = copy;
        assigned = assigned; // self-assignment keeps the value
        EXPECT_EQ(c.value.type(), Variant::Type::Text);
        EXPECT_EQ(c.value.toString(), c.text);
        EXPECT_EQ(copy.toString(), c.text);
        EXPECT_EQ(moved.toString(), c.text);
        EXPECT_EQ(assigned.toString(), c.text);
        EXPECT_EQ(c.value, Variant(QString(c.text.constData(), c.text.size()))); // by content
        QString out = copy.toString();
        out.append(QLatin1Char('!')); // a text handed out is the caller's to change
        EXPECT_EQ(copy.toString(), c.text);
    }
    EXPECT_TRUE(Variant(QString()).toString().isNull());
    EXPECT_FALSE(Variant(QStringLiteral("")).toString().isNull());
    EXPECT_NE(Variant(QStringLiteral("a")), Variant(QStringLiteral("b")));
    EXPECT_NE(Variant(QStringLiteral("1")), Variant(1));

    const Variant bytes(rawBytes), owned(QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(bytes, owned);
    EXPECT_EQ(Variant(bytes).toBytes(), QByteArray("\x01\x02\x03", 3));
    EXPECT_EQ(owned.debugString(), QStringLiteral("Bytes(3 bytes)"));

    QList<Variant> row;
    for (int i = 0; i < 100; ++i) // grows several times: the values are moved about
        row.append(i % 3 == 0 ? Variant(QStringLiteral("行%1").arg(i)) : i % 3 == 1 ? Variant(qint64(i)) : Variant(VariantList{Variant(i), Variant(QStringLiteral("x"))}));
    QList<Variant> copyOfRow = row;
    row[0] = Variant(); // copies of a list are unaffected by later changes
    row[2] = Variant(QStringLiteral("changed"));
    EXPECT_EQ(copyOfRow[0].toString(), QStringLiteral("行0"));
    EXPECT_EQ(copyOfRow[99].toString(), QStringLiteral("行99"));
    EXPECT_EQ(copyOfRow[2].toArray(), (VariantList{Variant(2), Variant(QStringLiteral("x"))}));
    EXPECT_EQ(copyOfRow[97].toInt64(), 97);
}
