// The bank transfer file: one line per paid employee, made of the parts of the bank's
// format joined with its separator, written in code page 936 with CR LF after every line.
// The file is written to a temporary file beside the target and renamed over it only when
// every line was written, so a failed run never leaves a partial file behind.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace wage {

// One part of a line: its kind ("银行帐号", "姓名", ...) and the literal of kind "其它".
struct BankPart
{
    QString kind;
    QString literal;
};

// What one listed employee contributes.
struct BankRow
{
    QString empId;
    QString name;
    QString account;
    QString idNo;
    double amount = 0;
};

// The separator a format's cFlag stands for ("逗号" ",", "分号" ";", "空格" " ", "|",
// "其它" the text of cFlag1); an unknown choice gives "".
QString separatorOf(const QString &cFlag, const QString &cFlag1);

// Plain decimal text with up to 15 significant digits: no thousands separators, no
// trailing zeros (9.87 * 100 -> "987", 3600 -> "3600").
QString amountText(double value);

// The text of one part for a row; `sequence` is the 1-based position of the row in the
// file and `today` gives the parts "年" and "月".
QString partText(const BankPart &part, const BankRow &row, int sequence, const QDate &today);

// The parts' texts joined with the separator; an empty first or last value keeps its place.
QString lineOf(const QList<BankPart> &parts, const QString &separator, const BankRow &row, int sequence, const QDate &today);

// True when the part kind pays out the amount (its rows count towards the total).
bool isAmountPart(const QString &kind);

struct WriteResult
{
    bool ok = false;
    QString error;   // why nothing was written
    int count = 0;   // lines written
    double total = 0; // the amounts of the amount parts
};

// Writes the file; refuses (nothing written, error naming the employee) a text that code
// page 936 cannot hold. `progress` (may be empty) is told each row before it is written.
WriteResult writeBankFile(const QString &path, const QList<BankPart> &parts, const QString &separator,
                          const QList<BankRow> &rows, const QDate &today,
                          const std::function<void(int index, const BankRow &row)> &progress = {});

// The employee ids that occur more than once, in first-seen order.
QStringList duplicateIds(const QList<BankRow> &rows);

} // namespace wage
