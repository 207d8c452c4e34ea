// Bill-number rules over an in-memory store and a hand-driven clock.
#include "BillNumber.h"

#include "TestPrint.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <functional>

#include <map>
#include <vector>

namespace {

class MemoryBackend : public BillNoBackend
{
public:
    std::map<QString, BillSettingRow> settings;
    std::vector<std::pair<QString, QString>> maxRows;  // BillType, MaxVal
    QSet<QString> taken;                                // numbers present in the kind's table
    QStringList errors;
    int existsQueries = 0;
    int inUseReads = 0;

    std::optional<BillSettingRow> readSetting(const QString& key) override
    {
        auto it = settings.find(key);
        if (it == settings.end())
            return std::nullopt;
        return it->second;
    }
    QString readMax(const QString& key, const QString& head, int totalLen) override
    {
        for (auto& [k, v] : maxRows)
            if (k == key && v.startsWith(head) && v.size() == totalLen)
                return v;
        return {};
    }
    QStringList numbersInUse(const QString&, const QString&, const QString& head, int seqLen, const QString& atMost,
                             int limit) override
    {
        ++inUseReads;
        QStringList out;
        for (const QString& v : taken) {
            const QString running = v.mid(head.size());
            bool digits = running.size() == seqLen;
            for (QChar c : running)
                digits = digits && c.isDigit();
            if (v.startsWith(head) && digits && running <= atMost)
                out << v;
        }
        std::sort(out.begin(), out.end(), std::greater<QString>());
        return out.mid(0, limit);
    }
    void writeMax(const QString& key, const QString& prefix, const QString& number) override
    {
        std::erase_if(maxRows, [&](auto& r) {
            return r.first == key && r.second.size() == number.size() && r.second.startsWith(prefix);
        });
        maxRows.emplace_back(key, number);
    }
    bool exists(const QString& table, const QString& field, const QString& number) override
    {
        ++existsQueries;
        return taken.contains(number);
    }
    void reportError(const QString& text) override { errors << text; }

    QStringList stored(const QString& key) const
    {
        QStringList out;
        for (auto& [k, v] : maxRows)
            if (k == key)
                out << v;
        return out;
    }
};

// A clock that moves only when told to; every pause moves it on by stepMs.
class HandClock : public BillClock
{
public:
    QDateTime t;
    int stepMs = 250;
    int pauses = 0;
    explicit HandClock(QDateTime start) : t(std::move(start)) {}
    QDateTime now() override { return t; }
    void pause() override
    {
        ++pauses;
        t = t.addMSecs(stepMs);
    }
};

const QDateTime kMarch9(QDate(2009, 3, 9), QTime(14, 7, 9));

BillSettingRow row(const QString& prefix, int style, int seqLen, const QString& table = QStringLiteral("T"))
{
    return BillSettingRow{prefix, table, table.isEmpty() ? QString() : QStringLiteral("F"), style, seqLen};
}

}  // namespace

TEST(BillNumber, DatePartsAndClockNumbers)
{
    struct Case {
        int style;
        QDate d;
        const char* part;
    } cases[] = {
        {0, QDate(2009, 3, 9), "20090309"}, {1, QDate(2009, 3, 9), "090309"},
        {2, QDate(2009, 3, 9), "0939"},     {2, QDate(2009, 12, 25), "091225"},
        {3, QDate(2009, 3, 9), ""},         {7, QDate(2009, 3, 9), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillDatePart(c.style, c.d), QLatin1String(c.part)) << c.style;
    EXPECT_EQ(MakeRandNo(QDateTime(QDate(2009, 3, 9), QTime(8, 5, 3))), "090309853");
    EXPECT_EQ(MakeRandNo(kMarch9), "0903091479");
    EXPECT_EQ(ZeroString(3), "000");
    EXPECT_EQ(ZeroString(0), "");
}

TEST(BillNumber, Sequences)
{
    struct Case {
        const char* name;
        BillSettingRow setting;
        QString callerPrefix;
        QStringList storedBefore;  // MaxBillNo rows of the key
        QString expected;
    } cases[] = {
        {"first number, style 0", row("SI", 0, 4), "", {}, "SI200903090001"},
        {"next number", row("SI", 0, 4), "", {"SI200903090041"}, "SI200903090042"},
        {"style 1", row("SI", 1, 3), "", {"SI090309007"}, "SI090309008"},
        {"style 2 first", row("P", 2, 3), "", {}, "P0939001"},
        {"style 2 next", row("P", 2, 3), "", {"P0939001"}, "P0939002"},
        {"style 3 never restarts", row("C", 3, 4), "", {"C0099"}, "C0100"},
        {"yesterday's row starts a new day", row("SI", 0, 4), "", {"SI200903080041"}, "SI200903090001"},
        {"$$ takes the caller's prefix", row("$$", 3, 3), "001", {"001004"}, "001005"},
        {"$$ with an empty caller prefix", row("$$", 3, 3), "", {}, "001"},
        {"a stored maximum at the top starts again below it", row("A", 3, 3), "", {"A999"}, "A001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryBackend b;
        b.settings[QStringLiteral("K")] = c.setting;
        for (const auto& s : c.storedBefore)
            b.maxRows.emplace_back(QStringLiteral("K"), s);
        HandClock clock(kMarch9);
        EXPECT_EQ(MakeBillNo(QStringLiteral("K"), c.callerPrefix, b, clock), c.expected);
        EXPECT_TRUE(b.stored(QStringLiteral("K")).contains(c.expected));
        EXPECT_TRUE(b.errors.isEmpty());
    }
}

// A length used up to its top: the highest free number below, found however far down it lies
// (the numbers in use are read a page at a time); a clock number only when none is free.
TEST(BillNumber, FullLengthTakesTheHighestFreeNumberBelow)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("A", 3, 4);
    for (int n = 1; n <= 9999; ++n)
        if (n != 5)
            b.taken.insert(QStringLiteral("A%1").arg(n, 4, 10, QLatin1Char('0')));
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "A0005");
    EXPECT_EQ(b.stored(QStringLiteral("K")), QStringList{"A0005"});
    EXPECT_EQ(b.inUseReads, 1 + 10);  // the highest, then ten pages down to 0005
    b.taken.insert(QStringLiteral("A0005"));
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "A0903091479");
    EXPECT_EQ(b.stored(QStringLiteral("K")), QStringList{"A0005"});  // a clock number is not recorded
    EXPECT_TRUE(b.errors.isEmpty());
}

// Without a table to test, a stored maximum at the top gives a clock number rather than a
// longer number or a number that may be in use.
TEST(BillNumber, FullLengthWithoutTableGivesClockNumber)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("A", 3, 3, QString());
    b.maxRows.emplace_back(QStringLiteral("K"), QStringLiteral("A999"));
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "A0903091479");
    EXPECT_EQ(b.stored(QStringLiteral("K")), QStringList{"A999"});
    EXPECT_EQ(b.existsQueries + b.inUseReads, 0);
}

TEST(BillNumber, NoSettingRowGivesBareClockNumber)
{
    MemoryBackend b;
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("Nothing"), QStringLiteral("X"), b, clock), "0903091479");
    EXPECT_TRUE(b.maxRows.empty());
    EXPECT_EQ(b.existsQueries, 0);
    EXPECT_TRUE(b.errors.isEmpty());
}

TEST(BillNumber, TakenNumbers)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("SI", 0, 4);
    HandClock clock(kMarch9);

    // No stored maximum, numbers in use: the sequence continues after the highest of them.
    b.taken.insert(QStringLiteral("SI200903090001"));
    b.taken.insert(QStringLiteral("SI200903090002"));
    b.taken.insert(QStringLiteral("SI2009030900x9")); // no running number: passed
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "SI200903090003");
    EXPECT_EQ(b.stored(QStringLiteral("K")), QStringList{"SI200903090003"});

    // A stored maximum behind the numbers in use: the next number passes them.
    b.taken.insert(QStringLiteral("SI200903090004"));
    b.existsQueries = 0;
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "SI200903090005");
    EXPECT_EQ(b.existsQueries, 1);
}

// Every number of the length taken: the clock numbers are searched, waiting for the clock
// instead of asking again for a number already refused.
TEST(BillNumber, ClockSearchWaitsForTheNextSecond)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("S", 3, 1);
    for (char d = '1'; d <= '9'; ++d)
        b.taken.insert(QStringLiteral("S") + QLatin1Char(d));
    b.taken.insert(QStringLiteral("S0903091479"));
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "S09030914710");
    EXPECT_EQ(b.existsQueries, 3);  // the top, the taken clock number, the free one
    EXPECT_EQ(clock.pauses, 4);     // 250 ms steps to the next second, no query in between
    EXPECT_TRUE(b.errors.isEmpty());
}

TEST(BillNumber, EveryAttemptTakenEndsWithMessage)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("Q", 3, 1);  // 9 attempts at most
    b.maxRows.emplace_back(QStringLiteral("K"), QStringLiteral("Q5"));
    HandClock clock(kMarch9);
    clock.stepMs = 1000;
    for (char d = '1'; d <= '9'; ++d)
        b.taken.insert(QStringLiteral("Q") + QLatin1Char(d));
    for (int s = 0; s < 60; ++s)
        b.taken.insert(QStringLiteral("Q09030914") + QString::number(7) + QString::number(s));
    const QString no = MakeBillNo(QStringLiteral("K"), QString(), b, clock, 60000);
    EXPECT_EQ(b.existsQueries, 1 + 9);
    ASSERT_EQ(b.errors.size(), 1);
    EXPECT_EQ(b.errors[0], QString::fromUtf8(kBillNoFailedText));
    EXPECT_FALSE(no.startsWith(QLatin1Char('Q')));  // the clock number without prefix
    EXPECT_EQ(no, MakeRandNo(clock.now()));
}

TEST(BillNumber, SearchIsBoundedInTime)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("Q", 3, 9);  // a billion attempts allowed
    b.maxRows.emplace_back(QStringLiteral("K"), QStringLiteral("Q000000005"));
    b.taken.insert(QStringLiteral("Q000000006"));
    HandClock clock(kMarch9);
    // Every clock number is taken: stop after five seconds of clock time.
    struct AllTaken : MemoryBackend {
        bool exists(const QString&, const QString&, const QString&) override { ++existsQueries; return true; }
    } all;
    all.settings = b.settings;
    all.maxRows = b.maxRows;
    const QString no = MakeBillNo(QStringLiteral("K"), QString(), all, clock, 5000);
    // The regular numbers (after the stored maximum, after the highest in use, the highest
    // free one below the top), then one query per clock second at most.
    EXPECT_LE(all.existsQueries, 3 + 6);
    EXPECT_GE(clock.now().toMSecsSinceEpoch() - kMarch9.toMSecsSinceEpoch(), 5000);
    EXPECT_EQ(all.errors.size(), 1);
    EXPECT_FALSE(no.isEmpty());
}

// A stored maximum that is no number counts as none: the next free number, which replaces it.
TEST(BillNumber, StoredMaximumThatIsNoNumber)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("SI", 3, 4);
    b.maxRows.emplace_back(QStringLiteral("K"), QStringLiteral("SI00x1"));
    b.taken.insert(QStringLiteral("SI0001"));
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "SI0002");
    EXPECT_EQ(b.stored(QStringLiteral("K")), QStringList{"SI0002"});
    EXPECT_TRUE(b.errors.isEmpty());
}

TEST(BillNumber, EmptyTableNameMeansNoUniquenessTest)
{
    MemoryBackend b;
    b.settings[QStringLiteral("K")] = row("SI", 3, 4, QString());
    b.taken.insert(QStringLiteral("SI0001"));
    HandClock clock(kMarch9);
    EXPECT_EQ(MakeBillNo(QStringLiteral("K"), QString(), b, clock), "SI0001");
    EXPECT_EQ(b.existsQueries, 0);
}

TEST(BillNumber, EachCallerPrefixKeepsItsOwnMaximum)
{
    MemoryBackend b;
    b.settings[QStringLiteral("Depart")] = row("$$", 3, 3);
    HandClock clock(kMarch9);
    for (const char* expected : {"001001", "002001", "001002", "002002", "001003"}) {
        const QString parent = QString::fromLatin1(expected).left(3);
        const QString no = MakeBillNo(QStringLiteral("Depart"), parent, b, clock);
        EXPECT_EQ(no, expected);
        b.taken.insert(no);
    }
    EXPECT_EQ(b.stored(QStringLiteral("Depart")), (QStringList{"002002", "001003"}));
    EXPECT_TRUE(b.errors.isEmpty());
}

TEST(BillNumber, Statements)
{
    EXPECT_EQ(BillSettingSql(QStringLiteral("A'B")), "select * from BillSetting where BillNo like 'A''B'");
    EXPECT_EQ(ReadMaxBillNoSql(QStringLiteral("ABill"), QStringLiteral("SI20090309"), 14),
              " select MaxVal from MaxBillNo where substring(MaxVal,1,10)='SI20090309' and Len(MaxVal)=14"
              " and BillType like 'ABill'");
    EXPECT_EQ(WriteMaxBillNoSql(QStringLiteral("ABill"), QStringLiteral("O'"), QStringLiteral("O'1")),
              " delete  from MaxBillNo where BillType='ABill' and len(MaxVal)=3 and substring(MaxVal,1,2)='O''' "
              " insert MaxBillNo(BillType,MaxVal) Values('ABill','O''1') ");
    EXPECT_EQ(BillNoExistsSql(QStringLiteral("abill"), QStringLiteral("BillNo"), QStringLiteral("x'")),
              "select count(BillNo) from abill where BillNo='x'''");
    EXPECT_EQ(NumbersInUseSql(QStringLiteral("customer"), QStringLiteral("custno"), QStringLiteral("C'"), 3,
                              QStringLiteral("998"), 1),
              "select top 1 custno from customer where length(custno)=5 and custno>='C''000' and custno<='C''998'"
              " and substring(custno,3,3) not like '%[^0-9]%' order by custno desc");
}
