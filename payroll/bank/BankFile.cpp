/*
 * Builds the lines of a bank transfer file and writes them in one go. partText picks each part's
 * value for a row and lineOf joins those values with the text that separatorOf gives for the
 * format's choice. writeBankFile encodes every line to GBK and checks that it decodes back
 * unchanged, and only after all lines pass does it write them through QSaveFile. duplicateIds is a
 * separate check over the same rows.
 */
#include "BankFile.h"

#include "Gbk.h"

#include <QSaveFile>
#include <QSet>

namespace wage {

QString separatorOf(const QString &cFlag, const QString &cFlag1)
{
    // Only cFlag is trimmed; the custom separator cFlag1 is returned exactly as typed, blanks
    // included.
    const QString f = cFlag.trimmed();
    if (f == QStringLiteral("逗号"))
        return QStringLiteral(",");
    if (f == QStringLiteral("分号"))
        return QStringLiteral(";");
    if (f == QStringLiteral("空格"))
        return QStringLiteral(" ");
    if (f == QLatin1String("|"))
        return QStringLiteral("|");
    if (f == QStringLiteral("其它"))
        return cFlag1;
    return QString();
}

QString amountText(double value)
{
    // %.15g drops trailing zeros and uses no grouping, for example 1234.50 gives "1234.5". Values
    // of 1e15 or more switch to exponent form.
    QString s = QString::asprintf("%.15g", value);
    // A negative zero, such as -0.0 * 100, would print as "-0" and is turned into "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool isAmountPart(const QString &kind)
{
    return kind == QStringLiteral("代发金额") || kind == QStringLiteral("代发金额乘100");
}

QString partText(const BankPart &part, const BankRow &row, int sequence, const QDate &today)
{
    const QString &k = part.kind;
    if (k == QStringLiteral("银行帐号")) {
        // Only leading blanks are stripped, so "  6222 01 " becomes "6222 01 ".
        QString a = row.account;
        qsizetype i = 0;
        while (i < a.size() && a.at(i).isSpace())
            ++i;
        return a.mid(i);
    }
    if (k == QStringLiteral("姓名"))
        return row.name;
    if (k == QStringLiteral("身份证号"))
        return row.idNo;
    if (k == QStringLiteral("代发金额"))
        return amountText(row.amount);
    if (k == QStringLiteral("代发金额乘100"))
        return amountText(row.amount * 100);
    if (k == QStringLiteral("序号"))
        return QString::number(sequence);
    if (k == QStringLiteral("年"))
        return QString::number(today.year());
    if (k == QStringLiteral("月"))
        return QString::number(today.month());
    if (k == QStringLiteral("其它"))
        return part.literal;
    // An unknown kind gives an empty text, which still keeps its place between separators.
    return QString();
}

QString lineOf(const QList<BankPart> &parts, const QString &separator, const BankRow &row, int sequence, const QDate &today)
{
    QStringList texts;
    for (const BankPart &p : parts)
        texts << partText(p, row, sequence, today);
    return texts.join(separator);
}

QStringList duplicateIds(const QList<BankRow> &rows)
{
    QSet<QString> seen;
    QStringList twice;
    for (const BankRow &r : rows) {
        // An id seen a third time is not listed again, because twice is checked before appending.
        // Empty ids are counted like any other id.
        if (seen.contains(r.empId)) {
            if (!twice.contains(r.empId))
                twice << r.empId;
        } else {
            seen.insert(r.empId);
        }
    }
    return twice;
}

WriteResult writeBankFile(const QString &path, const QList<BankPart> &parts, const QString &separator,
                          const QList<BankRow> &rows, const QDate &today,
                          const std::function<void(int, const BankRow &)> &progress)
{
    WriteResult result;
    // Every line is made and checked first: a name the bank's code page cannot hold stops
    // the run before anything reaches the disk.
    QByteArray bytes;
    double total = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const BankRow &row = rows[i];
        // progress runs before the row's line is built, so it is also told about the row that then
        // fails the GBK check.
        if (progress)
            progress(i, row);
        const QString line = lineOf(parts, separator, row, i + 1, today);
        const QByteArray encoded = plat::toGbk(line);
        // A character with no GBK form does not decode back to itself, so the comparison catches
        // it. The function returns with ok false, count 0 and nothing on disk.
        if (plat::fromGbk(encoded) != line) {
            result.error = QStringLiteral("员工[%1]%2的资料含有代发文件(GBK编码)不能表示的字符,请在人事资料里修改.")
                               .arg(row.empId, row.name);
            return result;
        }
        bytes += encoded;
        bytes += "\r\n";
        // The row's amount is added once for each amount part in the format. A format holding both
        // 代发金额 and 代发金额乘100 counts 100.5 twice, giving 201, and the ×100 part adds the plain
        // amount.
        for (const BankPart &p : parts)
            if (isAmountPart(p.kind))
                total += row.amount;
    }
    // With no rows the loop adds nothing, and an empty file is written with ok true and count 0.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("不能创建文件[%1]:%2").arg(path, file.errorString());
        return result;
    }
    // A short write or a failed commit discards the temporary file, so the target keeps whatever
    // it held before.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = QStringLiteral("写文件[%1]失败:%2").arg(path, file.errorString());
        file.cancelWriting();
        return result;
    }
    result.ok = true;
    result.count = int(rows.size());
    result.total = total;
    return result;
}

} // namespace wage
