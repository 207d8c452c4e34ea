// Bill numbers: the next key of a numbering kind from its setting (table BillSetting) and the
// last number issued (table MaxBillNo), one stored maximum per key, prefix and length.
// The server takes a number in one step (procedure Proc_GetBillNo, in one transaction);
// the rules live here, behind BillNoBackend, so they can be driven with any clock and store.
// The client's common functions build the clock number (MakeRandNo) from this file too.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One row of BillSetting.
struct BillSettingRow
{
    QString preFix;     // "$$": the caller's prefix
    QString tableName;  // table and column holding numbers of this kind (uniqueness test)
    QString fieldName;
    int billStyle = 3;  // 0 YYYYMMDD, 1 YYMMDD, 2 YMD without leading zeros, other: no date part
    int seqNoLen = 4;   // digits of the running number, 1..9
};

// Where the numbers live.
class BillNoBackend
{
public:
    virtual ~BillNoBackend() = default;
    virtual std::optional<BillSettingRow> readSetting(const QString& billKey) = 0;
    // The stored maximum of the key that begins with head and has totalLen characters; empty if none.
    virtual QString readMax(const QString& billKey, const QString& head, int totalLen) = 0;
    // Numbers in use in the kind's table: those that begin with head, have seqLen characters
    // after it, all digits, and a running number of at most atMost (seqLen digits); highest
    // first, at most limit of them.
    virtual QStringList numbersInUse(const QString& tableName, const QString& fieldName, const QString& head,
                                     int seqLen, const QString& atMost, int limit) = 0;
    // Records a number for the key, replacing the stored row of the same prefix and length.
    virtual void writeMax(const QString& billKey, const QString& prefix, const QString& number) = 0;
    virtual bool exists(const QString& tableName, const QString& fieldName, const QString& number) = 0;
    // Shows an error to the user (the service's error box).
    virtual void reportError(const QString& text) = 0;
};

// The clock of the clock numbers. pause() waits a little for the clock to move on.
class BillClock
{
public:
    virtual ~BillClock() = default;
    virtual QDateTime now() = 0;
    virtual void pause() = 0;
};

// The real clock: local time, pauses of 50 ms.
class SystemBillClock final : public BillClock
{
public:
    QDateTime now() override;
    void pause() override;
};

// The message when no unique number could be found.
extern const char* const kBillNoFailedText;

// The date part of a number by BillSetting.BillStyle.
QString BillDatePart(int billStyle, const QDate& date);
// The clock number: YYMMDD followed by hour, minute and second without leading zeros.
QString MakeRandNo(const QDateTime& t);
// n characters "0".
QString ZeroString(int n);

// The next number for a key (see GetBillNo of the common functions). The running number
// continues after the higher of the stored maximum and the highest number in use below the
// top of its length (all nines: the walk-in customer 9999 sits there), so a new set's first
// customer is 0001 and a stored maximum that lags behind the codes in use is passed. A number
// never outgrows its length: when the length is used up to its top, the number after the
// highest in use is taken if it is free, else the highest free number below it; only when
// none is free (or, for a kind without a table to test, the stored maximum is the top) is
// the number prefix + a clock number.
// A stored maximum whose running number is not a whole number counts as none (the next
// number is the next free one, and it replaces that maximum), and the search for a free
// clock number stops after maxSearchMs of clock time.
QString MakeBillNo(const QString& billKey, const QString& callerPrefix, BillNoBackend& backend,
                   BillClock& clock, int maxSearchMs = 5000);

// The statements the server-backed backend sends (values quoted, inner quotes doubled).
QString BillSettingSql(const QString& billKey);
QString ReadMaxBillNoSql(const QString& billKey, const QString& head, int totalLen);
QString WriteMaxBillNoSql(const QString& billKey, const QString& prefix, const QString& number);
QString BillNoExistsSql(const QString& tableName, const QString& fieldName, const QString& number);
// The numbers in use of a head and length whose running number is digits only and at most
// atMost, highest first, at most limit of them (one indexed range read).
QString NumbersInUseSql(const QString& tableName, const QString& fieldName, const QString& head, int seqLen,
                        const QString& atMost, int limit);
// The index NumbersInUseSql reads: the kind's codes by length, then code (SQLite text; names
// quoted). The server makes it when it opens the set (BillNumberIndexes).
QString CodeLengthIndexName(const QString& tableName, const QString& fieldName);
QString CodeLengthIndexSql(const QString& tableName, const QString& fieldName);
