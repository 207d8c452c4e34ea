// Bill numbers; see BillNumber.h.
#include "BillNumber.h"

#include "platform/core/SqlQuote.h"

#include <QThread>

#include <algorithm>

const char* const kBillNoFailedText =
    "生成单号失败!,系统随机产一个编号,但不保证是唯一的,请多试几次,或把当天日期改成明天试一下!";

QDateTime SystemBillClock::now()
{
    return QDateTime::currentDateTime();
}

void SystemBillClock::pause()
{
    QThread::msleep(50);
}

QString ZeroString(int n)
{
    return n > 0 ? QString(n, QLatin1Char('0')) : QString();
}

QString BillDatePart(int billStyle, const QDate& d)
{
    switch (billStyle) {
    case 0:
        return d.toString(QStringLiteral("yyyyMMdd"));
    case 1:
        return d.toString(QStringLiteral("yyMMdd"));
    case 2:
        return d.toString(QStringLiteral("yy")) + QString::number(d.month()) + QString::number(d.day());
    default:
        return QString();
    }
}

QString MakeRandNo(const QDateTime& t)
{
    const QTime tm = t.time();
    return t.date().toString(QStringLiteral("yyMMdd")) + QString::number(tm.hour())
        + QString::number(tm.minute()) + QString::number(tm.second());
}

namespace {

bool isWholeNumber(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Prefix + clock numbers until one is free, bounded by attempts and by clock time.
// A clock number changes only with the second, so a repeated candidate is not asked again:
// the search waits for the clock instead of querying the server in a tight loop.
QString searchClockNumber(const QString& prefix, const BillSettingRow& row, BillNoBackend& backend,
                          BillClock& clock, int maxSearchMs)
{
    const qint64 maxAttempts = [&] {
        qint64 p = 1;
        for (int i = 0; i < row.seqNoLen && i < 18; ++i)
            p *= 10;
        return p - 1;
    }();
    const QDateTime start = clock.now();
    QString last;
    qint64 attempts = 0;
    while (attempts < maxAttempts) {
        const QDateTime t = clock.now();
        if (start.msecsTo(t) > maxSearchMs)
            break;
        const QString candidate = prefix + MakeRandNo(t);
        if (candidate == last) {
            clock.pause();
            continue;
        }
        last = candidate;
        ++attempts;
        if (!backend.exists(row.tableName, row.fieldName, candidate))
            return candidate;
    }
    backend.reportError(QString::fromUtf8(kBillNoFailedText));
    return MakeRandNo(clock.now());
}

}  // namespace

namespace {

// A running number written with exactly digits digits, zeros in front.
QString padded(qint64 n, int digits)
{
    const QString text = QString::number(n);
    return ZeroString(digits - int(text.size())) + text;
}

// Numbers read at a time while looking for a free one below the top of a length.
constexpr int kInUsePage = 1000;

// The highest free running number from 1 up to atMost, walking down the numbers in use
// (highest first); 0 when every one is taken.
qint64 highestFreeUpTo(qint64 atMost, const BillSettingRow& row, const QString& head, int digits,
                       BillNoBackend& backend)
{
    qint64 expected = atMost;
    while (expected >= 1) {
        const QStringList page =
            backend.numbersInUse(row.tableName, row.fieldName, head, digits, padded(expected, digits), kInUsePage);
        for (const QString& code : page) {
            const qint64 n = code.mid(head.size()).toLongLong();
            if (n > expected)
                continue;  // the same number twice
            if (n < expected)
                return expected;
            expected = n - 1;
        }
        if (page.size() < kInUsePage)
            break;
    }
    return std::max<qint64>(expected, 0);
}

}  // namespace

QString MakeBillNo(const QString& billKey, const QString& callerPrefix, BillNoBackend& backend,
                   BillClock& clock, int maxSearchMs)
{
    const std::optional<BillSettingRow> setting = backend.readSetting(billKey);
    if (!setting)
        return MakeRandNo(clock.now());
    const BillSettingRow& row = *setting;
    const QString prefix = row.preFix == QLatin1String("$$") ? callerPrefix : row.preFix;
    const int digits = std::clamp(row.seqNoLen, 1, 18);
    const qint64 top = [&] {
        qint64 p = 1;
        for (int i = 0; i < digits; ++i)
            p *= 10;
        return p - 1;
    }();
    const QString head = prefix + BillDatePart(row.billStyle, clock.now().date());
    const bool testUnique = !row.tableName.isEmpty() && !row.fieldName.isEmpty();
    auto taken = [&](const QString& number) {
        return testUnique && backend.exists(row.tableName, row.fieldName, number);
    };
    auto issue = [&](qint64 n) {
        const QString number = head + padded(n, digits);
        backend.writeMax(billKey, prefix, number);
        return number;
    };

    // A stored maximum whose running number is no number counts as none: the codes in use
    // tell where the sequence stands, and the number issued replaces it.
    const QString stored = backend.readMax(billKey, head, int(head.size()) + digits);
    const QString storedRunning = stored.mid(head.size());
    const qint64 storedLast = isWholeNumber(storedRunning) ? storedRunning.toLongLong() : 0;

    // The highest number in use below the top of the length.
    qint64 inUse = 0;
    if (testUnique) {
        const QStringList highest =
            backend.numbersInUse(row.tableName, row.fieldName, head, digits, padded(top - 1, digits), 1);
        if (!highest.isEmpty())
            inUse = highest.first().mid(head.size()).toLongLong();
    }
    const qint64 last = std::max(storedLast, inUse);
    if (last < top && !taken(head + padded(last + 1, digits)))
        return issue(last + 1);
    if (!testUnique)
        return prefix + MakeRandNo(clock.now());
    // The length is used up to its top: the number after the highest in use (numbers issued
    // and never saved), else the highest free one below it.
    if (inUse != last && !taken(head + padded(inUse + 1, digits)))
        return issue(inUse + 1);
    const qint64 free = highestFreeUpTo(top - 1, row, head, digits, backend);
    if (free > 0 && !taken(head + padded(free, digits)))
        return issue(free);
    return searchClockNumber(prefix, row, backend, clock, maxSearchMs);
}

QString BillSettingSql(const QString& billKey)
{
    return QStringLiteral("select * from BillSetting where BillNo like %1").arg(plat::sqlQuoted(billKey));
}

QString ReadMaxBillNoSql(const QString& billKey, const QString& head, int totalLen)
{
    return QStringLiteral(" select MaxVal from MaxBillNo where substring(MaxVal,1,%1)=%2 and Len(MaxVal)=%3"
                          " and BillType like %4")
        .arg(QString::number(head.size()), plat::sqlQuoted(head), QString::number(totalLen), plat::sqlQuoted(billKey));
}

QString WriteMaxBillNoSql(const QString& billKey, const QString& prefix, const QString& number)
{
    // One row per prefix: numbers of the same length under another prefix ("$$" kinds take
    // the caller's prefix, a parent's id) keep their own maximum.
    return QStringLiteral(" delete  from MaxBillNo where BillType=%1 and len(MaxVal)=%2 and substring(MaxVal,1,%3)=%4 "
                          " insert MaxBillNo(BillType,MaxVal) Values(%1,%5) ")
        .arg(plat::sqlQuoted(billKey), QString::number(number.size()), QString::number(prefix.size()),
             plat::sqlQuoted(prefix), plat::sqlQuoted(number));
}

QString BillNoExistsSql(const QString& tableName, const QString& fieldName, const QString& number)
{
    return QStringLiteral("select count(%1) from %2 where %1=%3").arg(fieldName, tableName, plat::sqlQuoted(number));
}

QString NumbersInUseSql(const QString& tableName, const QString& fieldName, const QString& head, int seqLen,
                        const QString& atMost, int limit)
{
    // The codes of exactly the pattern's length, a range of them in their own order: read
    // from the high end of the index by length and code (CodeLengthIndexSql), the highest
    // number is one row read, however many codes of other lengths (barcodes beside goods
    // codes) lie within the prefix's range.
    return QStringLiteral("select top %1 %2 from %3 where length(%2)=%6 and %2>=%4 and %2<=%5"
                          " and substring(%2,%7,%8) not like '%[^0-9]%' order by %2 desc")
        .arg(QString::number(limit), fieldName, tableName, plat::sqlQuoted(head + ZeroString(seqLen)),
             plat::sqlQuoted(head + atMost), QString::number(head.size() + seqLen), QString::number(head.size() + 1),
             QString::number(seqLen));
}

QString CodeLengthIndexName(const QString& tableName, const QString& fieldName)
{
    return QStringLiteral("zt_codelen_%1_%2").arg(tableName.toLower(), fieldName.toLower());
}

QString CodeLengthIndexSql(const QString& tableName, const QString& fieldName)
{
    auto name = [](QString n) -> QString {
        return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(length(%3), %3)")
        .arg(name(CodeLengthIndexName(tableName, fieldName)), name(tableName), name(fieldName));
}
