// The bank transfer file, byte for byte: parts, separators, amounts in the plain text form,
// code page 936 with CR LF, refusal of characters the code page lacks, and no partial file.
#include "bank/BankFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace wage;

namespace {

// Returns the file's whole contents for a byte-for-byte comparison. A file that cannot be opened
// yields the text "<missing>", so a failed write cannot pass as an expected empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Builds one part per kind name, each with an empty literal. Callers set a part's literal
// afterwards by its index.
QList<BankPart> parts(std::initializer_list<const char *> kinds)
{
    QList<BankPart> out;
    for (const char *k : kinds)
        out << BankPart{QString::fromUtf8(k), QString()};
    return out;
}

// The writing date for every call here. The month and year parts in the golden bytes (3 and 2026)
// come from this date, not from the rows.
const QDate kMarch(2026, 3, 9);

} // namespace

TEST(BankFile, GoldenFilesForATableOfFormats)
{
    // 张三 in code page 936: D5C5 C8FD; 李四: C0EE CBC4
    const BankRow zhang{QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral(" 6222001"), QStringLiteral("440101199001011234"), 5225.5};
    // This row has no account and an amount of 9.87. The empty-account case and the times-100 case
    // use it.
    const BankRow li{QStringLiteral("0002"), QStringLiteral("李四"), QString(), QStringLiteral("4401"), 9.87};
    // One table row: the parts, the separator text, the rows to write and the exact bytes the file
    // must hold.
    struct Case
    {
        const char *name;
        QList<BankPart> parts;
        QString separator;
        QList<BankRow> rows;
        QByteArray bytes;
    };
    // Worked example: zhang's 5225.5 in the times-100 part becomes 522550, and the fifth part
    // writes its literal RMB as it stands.
    QList<BankPart> withRmb = parts({"序号", "银行帐号", "姓名", "代发金额乘100", "其它"});
    withRmb[4].literal = QStringLiteral("RMB");
    QList<BankPart> twoLiterals = parts({"其它", "姓名", "其它"});
    twoLiterals[0].literal = QStringLiteral("H");
    twoLiterals[2].literal = QStringLiteral("T");
    // Zhang's account " 6222001" is expected as 6222001, without the leading blank. Every line
    // ends in CR LF, an unknown kind writes an empty value but keeps its separator, and no rows
    // give a zero-byte file.
    const QList<Case> cases = {
        {"the example", withRmb, separatorOf(QStringLiteral("|"), QString()), {zhang},
         "1|6222001|\xD5\xC5\xC8\xFD|522550|RMB\r\n"},
        {"comma, empty account keeps its place", parts({"银行帐号", "姓名", "代发金额"}), separatorOf(QStringLiteral("逗号"), QString()),
         {zhang, li}, "6222001,\xD5\xC5\xC8\xFD,5225.5\r\n,\xC0\xEE\xCB\xC4,9.87\r\n"},
        {"amount times 100 in fen", parts({"代发金额乘100"}), QStringLiteral(","), {li}, "987\r\n"},
        {"sequence and month of writing", parts({"序号", "月", "年"}), separatorOf(QStringLiteral("分号"), QString()), {zhang, li},
         "1;3;2026\r\n2;3;2026\r\n"},
        {"blank separator, blanks inside a value stay", parts({"姓名", "其它"}), separatorOf(QStringLiteral("空格"), QString()),
         {BankRow{QStringLiteral("3"), QStringLiteral("A B"), QString(), QString(), 1}}, "A B \r\n"},
        {"a longer separator of its own", parts({"身份证号", "代发金额"}), separatorOf(QStringLiteral("其它"), QStringLiteral("||")),
         {zhang}, "440101199001011234||5225.5\r\n"},
        {"several literals", twoLiterals, QStringLiteral(","), {zhang}, "H,\xD5\xC5\xC8\xFD,T\r\n"},
        {"unknown kind is empty", parts({"姓名", "工号"}), QStringLiteral(","), {li}, "\xC0\xEE\xCB\xC4,\r\n"},
        {"no rows", parts({"姓名"}), QStringLiteral(","), {}, ""},
    };
    // Every case writes the same path in one directory, so each write replaces the file of the
    // case before it.
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("bank.txt"));
        // The result's count must equal the number of rows given.
        const WriteResult r = writeBankFile(path, c.parts, c.separator, c.rows, kMarch);
        ASSERT_TRUE(r.ok) << c.name << r.error.toStdString();
        EXPECT_EQ(readAll(path), c.bytes) << c.name;
        EXPECT_EQ(r.count, c.rows.size()) << c.name;
    }
}

// The total adds each row's plain amount once for every amount part in the format. The rows sum to
// 3600 + 0.5 = 3600.5. With both amount parts the total is 2 × 3600.5 = 7201, not the times-100
// value. With no amount part it is 0.
TEST(BankFile, TotalsCountEveryAmountPart)
{
    QTemporaryDir dir;
    const QList<BankRow> rows{{QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("1"), QString(), 3600},
                              {QStringLiteral("2"), QStringLiteral("乙"), QStringLiteral("2"), QString(), 0.5}};
    EXPECT_DOUBLE_EQ(writeBankFile(dir.filePath(QStringLiteral("a.txt")), parts({"姓名", "代发金额"}), QStringLiteral(","), rows, kMarch).total, 3600.5);
    EXPECT_DOUBLE_EQ(writeBankFile(dir.filePath(QStringLiteral("b.txt")), parts({"代发金额", "代发金额乘100"}), QStringLiteral(","), rows, kMarch).total,
                     7201);
    EXPECT_DOUBLE_EQ(writeBankFile(dir.filePath(QStringLiteral("c.txt")), parts({"姓名"}), QStringLiteral(","), rows, kMarch).total, 0);
}

// The expected texts are the shortest plain decimals. 9.87*100 and 0.1+0.2 carry floating-point
// error yet must print 987 and 0.3. -0.0 prints without a sign, and 1234567.89 prints without an
// exponent.
TEST(BankFile, AmountsInPlainText)
{
    struct Case
    {
        double value;
        const char *text;
    };
    for (const Case &c : {Case{3600.0, "3600"}, Case{9.87 * 100, "987"}, Case{5225.5, "5225.5"}, Case{0.1 + 0.2, "0.3"},
                          Case{-0.0, "0"}, Case{1234567.89, "1234567.89"}, Case{522550.0, "522550"}})
        EXPECT_EQ(amountText(c.value), QLatin1String(c.text)) << c.value;
}

TEST(BankFile, RefusedRunsLeaveTheOldFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old\r\n");
    }
    // a name the code page lacks (Korean) is refused, naming the employee
    const QList<BankRow> rows{{QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("1"), QString(), 1},
                              {QStringLiteral("0009"), QStringLiteral("김민"), QStringLiteral("2"), QString(), 2}};
    // The first row encodes, and only the second name fails. The old content must still be intact,
    // so no byte reaches the file before every row has encoded. The error must name the refused
    // row's id, 0009.
    const WriteResult r = writeBankFile(path, parts({"姓名"}), QStringLiteral(","), rows, kMarch);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("0009"))) << r.error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));

    // a folder that does not exist: nothing is created
    const QString missing = dir.filePath(QStringLiteral("no/such/bank.txt"));
    // Only the encodable first row is kept, so this refusal comes from the missing folder alone.
    EXPECT_FALSE(writeBankFile(missing, parts({"姓名"}), QStringLiteral(","), rows.mid(0, 1), kMarch).ok);
    EXPECT_FALSE(QFile::exists(missing));
    // Only bank.txt may remain in the directory, so neither refusal leaves a temporary file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bank.txt")}) << "no temporary file is left";
}

TEST(BankFile, SeparatorsAndDuplicates)
{
    // The 其它 kind with an empty text of its own gives an empty separator. An unknown name gives an
    // empty separator even when text "#" is supplied.
    EXPECT_EQ(separatorOf(QStringLiteral("其它"), QString()), QString());
    EXPECT_EQ(separatorOf(QStringLiteral("未知"), QStringLiteral("#")), QString());
    QList<BankRow> rows;
    // Id 1 occurs three times, yet duplicateIds must report it only once.
    for (const char *id : {"1", "2", "1", "3", "1"}) {
        BankRow r;
        r.empId = QLatin1String(id);
        rows << r;
    }
    EXPECT_EQ(duplicateIds(rows), QStringList{QStringLiteral("1")});
    // The first two rows have distinct ids, so no duplicate is reported.
    EXPECT_TRUE(duplicateIds(rows.mid(0, 2)).isEmpty());
}
