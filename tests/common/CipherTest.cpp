// The string cipher and its hexadecimal text.
#include "Cipher.h"

#include "TestPrint.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace plat;

namespace {

CipherParams params(int addend, int modulus, int excluded)
{
    return CipherParams{quint8(addend), quint8(modulus), quint8(excluded)};
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("Cipher.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

TEST(Cipher, FixedVectorsWorkedByHand)
{
    struct Case {
        const char* name;
        QByteArray plain, key;
        CipherParams p;
        QString hex;
    } cases[] = {
        // Key "AB": after two bytes the key re-mixes with j = 1 to 42 46.
        {"remix", "abcd", "AB", params(1, 7, 0x43), "20202122"},
        // The same, but the re-mixed first key byte would be the excluded value: it stays 41.
        {"excluded value kept out", "abcd", "AB", params(1, 7, 0x42), "20202222"},
        // Key "C": after j = 1 the re-mix would give a zero byte, so the key byte stays 42.
        {"zero kept out", "xyz", "C", params(65, 200, 0), "3B3B38"},
        // Only the key bytes before the first zero byte count.
        {"key cut at zero byte", "abcd", QByteArray("AB\0Z", 4), params(1, 7, 0x43), "20202122"},
        {"empty key leaves bytes", "abc", "", params(1, 7, 0), "616263"},
        {"empty text", "", "AB", params(1, 7, 0), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(strToHex(cipherApply(c.plain, c.key, c.p)), c.hex);
        // Applying the key stream again gives the plain bytes back.
        EXPECT_EQ(cipherApply(hexToStr(c.hex), c.key, c.p), c.plain);
    }
}

TEST(Cipher, HexText)
{
    EXPECT_EQ(strToHex("abc"), "616263");
    EXPECT_EQ(strToHex(QByteArray("\x00\xff\x0a", 3)), "00FF0A");
    int count = -1;
    EXPECT_EQ(hexToStr("616263", &count), "abc");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(hexToStr("6162636", &count), "abc");  // odd last digit ignored
    EXPECT_EQ(count, 3);
    // Small letters are not hexadecimal digits here: 'a' is 97 - 55 = 42.
    EXPECT_NE(hexToStr("6a"), hexToStr("6A"));
    EXPECT_EQ(hexToStr("6A"), "j");
    EXPECT_EQ(transChar(QLatin1Char('0')), 0);
    EXPECT_EQ(transChar(QLatin1Char('F')), 15);
    EXPECT_EQ(transChar(QLatin1Char('a')), 42);
}

TEST(Cipher, RoundTripsOverTextsAndKeys)
{
    const CipherParams p = params(29, 241, 39);
    const QString texts[] = {
        QString(), QStringLiteral("1"), QStringLiteral("admin"), QStringLiteral("p'ss\"word;="),
        QStringLiteral("混凝土泵车租赁管理"), QStringLiteral("a long password that runs past the key 0123456789"),
    };
    const QString keys[] = {QString(), QStringLiteral("K"), QStringLiteral("Vq8@Lm3!Tz5$Rw"),
                            QStringLiteral("HKWPZRMTQXB"), QStringLiteral("密钥")};
    for (const auto& k : keys)
        for (const auto& t : texts) {
            const QString enc = encryptStr(t, k, p);
            EXPECT_EQ(decryptStr(enc, k, p), t) << t.toStdString() << " / " << k.toStdString();
            EXPECT_EQ(enc.size() % 2, 0);
            EXPECT_EQ(enc, enc.toUpper());
            EXPECT_EQ(encryptStr(t, k, p), enc);  // deterministic
        }
    // Chinese text is enciphered over its code-page-936 bytes: two bytes per character.
    EXPECT_EQ(encryptStr(QStringLiteral("泵车"), QStringLiteral("K"), p).size(), 8);
    // An empty key gives the hexadecimal form of the text.
    EXPECT_EQ(encryptStr(QStringLiteral("abc"), QString(), p), "616263");
}

TEST(Cipher, KeyRemixMakesRepeatsDiffer)
{
    const CipherParams p = params(29, 241, 39);
    const QByteArray key = "ABCD";
    const QByteArray plain(12, 'x');
    const QByteArray enc = cipherApply(plain, key, p);
    // Same plain byte, positions a key length apart: the re-mixed key gives another byte.
    EXPECT_NE(enc.mid(0, 4), enc.mid(4, 4));
    EXPECT_NE(enc.mid(4, 4), enc.mid(8, 4));
    // Another key, another text.
    EXPECT_NE(cipherApply(plain, "ABCE", p), enc);
}

TEST(CipherSettings, InstalledFileIsComplete)
{
    const CipherSettings s = CipherSettings::load(QStringLiteral(PR_BIN_DIR "/Cipher.ini"));
    ASSERT_TRUE(s.valid) << s.error.toStdString();
    EXPECT_NE(s.params.modulus, 0);
    EXPECT_EQ(s.operatorKey.size(), 14);
    EXPECT_EQ(s.accountKey.size(), 11);
    EXPECT_FALSE(s.initialManagePassword.isEmpty());
    for (QChar c : s.accountKey)
        EXPECT_TRUE(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    EXPECT_EQ(decryptStr(encryptStr(QStringLiteral("口令"), s.operatorKey, s.params), s.operatorKey, s.params),
              QStringLiteral("口令"));
}

TEST(CipherSettings, RefusesMissingOrBadFiles)
{
    QTemporaryDir dir;
    EXPECT_FALSE(CipherSettings::load(dir.filePath(QStringLiteral("none.ini"))).valid);

    CipherSettings s = CipherSettings::load(writeFile(dir,
        "[Cipher]\nAddend=1\nModulus=0\nExcluded=2\nOperatorKey=abc\nAccountKey=ABC\n"));
    EXPECT_FALSE(s.valid);
    EXPECT_TRUE(s.error.contains(QLatin1String("Modulus")));

    s = CipherSettings::load(writeFile(dir, "[Cipher]\nAddend=1\nModulus=9\nExcluded=2\nOperatorKey=abc\n"));
    EXPECT_FALSE(s.valid);  // no account key

    // Keys are taken verbatim: ";", "," and "=" are ordinary characters; names ignore case.
    s = CipherSettings::load(writeFile(dir,
        "; comment\n[other]\nAddend=300\n[cipher]\naddend = 7\nMODULUS=9\nExcluded=2\n"
        "OperatorKey= a;b,c=d \nAccountKey=XYZ\n"));
    ASSERT_TRUE(s.valid) << s.error.toStdString();
    EXPECT_EQ(s.params.addend, 7);
    EXPECT_EQ(s.params.modulus, 9);
    EXPECT_EQ(s.operatorKey, QStringLiteral("a;b,c=d"));
}
