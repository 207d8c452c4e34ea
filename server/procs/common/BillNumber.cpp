// Bill numbers; see BillNumber.h.
#include "BillNumber.h"

#include "platform/core/SqlQuote.h"

#include <QThread>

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

QString MakeBillNo(const QString& billKey, const QString& callerPrefix, BillNoBackend& backend,
                   BillClock& clock, int maxSearchMs)
{
    const std::optional<BillSettingRow> setting = backend.readSetting(billKey);
    if (!setting)
        return MakeRandNo(clock.now());
    const BillSettingRow& row = *setting;
    const QString prefix = row.preFix == QLatin1String("$$") ? callerPrefix : row.preFix;
    const int seqLen = row.seqNoLen;
    const QString head = prefix + BillDatePart(row.billStyle, clock.now().date());
    const bool testUnique = !row.tableName.isEmpty() && !row.fieldName.isEmpty();
    QString stored = backend.readMax(billKey, head, int(head.size()) + seqLen);
    if (stored.isEmpty() && testUnique)
        stored = backend.readHighestInUse(row.tableName, row.fieldName, head, int(head.size()) + seqLen);
    auto taken = [&](const QString& number) {
        return testUnique && backend.exists(row.tableName, row.fieldName, number);
    };

    if (stored.isEmpty()) {
        const QString first = head + ZeroString(seqLen - 1) + QLatin1Char('1');
        backend.writeMax(billKey, prefix, first);
        if (taken(first))
            return prefix + MakeRandNo(clock.now());
        return first;
    }

    QString result;
    const QString running = stored.mid(head.size());
    if (isWholeNumber(running)) {
        const QString next = QString::number(running.toLongLong() + 1);
        result = head + ZeroString(seqLen - int(next.size())) + next;
        backend.writeMax(billKey, prefix, result);
    } else {
        // A stored maximum that is no number would give an empty key; use a clock number.
        backend.reportError(QStringLiteral("单号设置[%1]保存的最大单号\"%2\"不是数字,系统改用随机编号.")
                                .arg(billKey, stored));
        result = prefix + MakeRandNo(clock.now());
    }
    if (!taken(result))
        return result;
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

QString NumbersInUseSql(const QString& tableName, const QString& fieldName, const QString& head, int totalLen)
{
    return QStringLiteral("select %1 from %2 where substring(%1,1,%3)=%4 and len(%1)=%5 order by %1 desc")
        .arg(fieldName, tableName, QString::number(head.size()), plat::sqlQuoted(head), QString::number(totalLen));
}

bool EndsInDigits(const QString& number, int headLen)
{
    return number.size() > headLen && isWholeNumber(number.mid(headLen));
}
