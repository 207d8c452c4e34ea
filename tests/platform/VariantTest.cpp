#include "Variant.h"

#include <gtest/gtest.h>

using plat::Variant;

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
