// The member-card settings file: defaults, overrides, malformed values, the installed
// copy, and the card-clearing password check.
#include "card/CardSettings.h"

#include "Environment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Loading a path that does not exist returns the defaults instead of failing; the checks fix their
// shape: three-byte contact codes, a twelve-character RF system key, and a digest that accepts the
// default clear password.
TEST(CardSettings, MissingFileGivesDefaults)
{
    const CardSettings s = CardSettings::load(QStringLiteral("/nonexistent/MemberCard.ini"));
    EXPECT_TRUE(s.matchesClearPassword(QStringLiteral("5031642870")));
    EXPECT_EQ(s.contactCode1.size(), 3);
    EXPECT_EQ(s.contactCode3.size(), 3);
    // RF keys are held as twelve hex characters, while the contact codes are raw bytes; the
    // override test shows both, with "00112233AABB" as text against QByteArray::fromHex("0A0B0C").
    EXPECT_EQ(s.rfSystemKey.size(), 12);
    EXPECT_EQ(s.rfFactoryKey, QByteArray("FFFFFFFFFFFF"));
}

TEST(CardSettings, InstalledFileHoldsTheDefaults)
{
    const CardSettings installed = CardSettings::load(QStringLiteral(PR_BIN_DIR "/MemberCard.ini"));
    const CardSettings d = CardSettings::defaults();
    // The existence check is needed even though the file was loaded first: a missing file would
    // also load as the defaults, and every comparison below would then pass without the installed
    // copy.
    ASSERT_TRUE(QFile::exists(QStringLiteral(PR_BIN_DIR "/MemberCard.ini")));
    EXPECT_EQ(installed.contactCode1, d.contactCode1);
    EXPECT_EQ(installed.contactCode2, d.contactCode2);
    EXPECT_EQ(installed.contactCode3, d.contactCode3);
    EXPECT_EQ(installed.rfSystemKey, d.rfSystemKey);
    EXPECT_EQ(installed.rfFactoryKey, d.rfFactoryKey);
    // The digest is compared as text, so the installed copy must carry the very digest of the
    // defaults, not merely one that accepts the same password.
    EXPECT_EQ(installed.clearPasswordHash, d.clearPasswordHash);
    EXPECT_TRUE(installed.matchesClearPassword(QStringLiteral("5031642870")));
}

TEST(CardSettings, FileOverridesAndMalformedValuesKeepDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MemberCard.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Code1 in lower-case hex becomes the bytes 0A 0B 0C, and SystemKey is kept as upper-cased
    // text. Code2 has five digits, Code3 is not hex and FactoryKey "123" is too short, so each of
    // those three keeps its default.
    f.write("[ContactCard]\nCode1=0a0b0c\nCode2=12345\nCode3=ZZZZZZ\n"
            "[RFCard]\nSystemKey=00112233aabb\nFactoryKey=123\n"
            "[CardClear]\nPasswordHash="
            + CardSettings::makeClearPasswordHash(QStringLiteral("s3cret"), "salt-1", 1000).toLatin1() + "\n");
    f.close();
    const CardSettings s = CardSettings::load(path);
    const CardSettings d = CardSettings::defaults();
    EXPECT_EQ(s.contactCode1, QByteArray::fromHex("0A0B0C"));
    EXPECT_EQ(s.contactCode2, d.contactCode2); // five digits: not a code
    EXPECT_EQ(s.contactCode3, d.contactCode3); // not hexadecimal
    EXPECT_EQ(s.rfSystemKey, QByteArray("00112233AABB"));
    EXPECT_EQ(s.rfFactoryKey, d.rfFactoryKey);
    EXPECT_TRUE(s.matchesClearPassword(QStringLiteral("s3cret")));
    // The written digest replaces the default one, so the default password stops working.
    EXPECT_FALSE(s.matchesClearPassword(QStringLiteral("5031642870")));
}

TEST(CardSettings, ClearPasswordMatchesOnlyInFull)
{
    CardSettings s = CardSettings::defaults();
    EXPECT_TRUE(s.matchesClearPassword(QStringLiteral("5031642870")));
    // A prefix, an extra digit, a changed last digit and a leading space all fail, so the entry is
    // neither trimmed nor matched by prefix.
    for (const char *typed : {"", "503164287", "50316428700", "5031642871", " 5031642870"})
        EXPECT_FALSE(s.matchesClearPassword(QString::fromLatin1(typed))) << typed;
    // A missing or damaged digest opens nothing, not even an empty entry.
    for (const char *hash : {"", "5031642870", "pbkdf2-sha256$0$00$00", "md5$1$00$00"}) {
        s.clearPasswordHash = QString::fromLatin1(hash);
        EXPECT_FALSE(s.matchesClearPassword(QString())) << hash;
        // Storing the plain password in place of a digest does not make it match itself, so no
        // plain-text comparison takes place.
        EXPECT_FALSE(s.matchesClearPassword(QStringLiteral("5031642870"))) << hash;
    }
    // A digest made here matches its own password only.
    s.clearPasswordHash = CardSettings::makeClearPasswordHash(QStringLiteral("新密码1"), "abc", 100);
    // Texts that differ only in their last character get different results, so every character of
    // a non-Latin password reaches the digest.
    EXPECT_TRUE(s.matchesClearPassword(QStringLiteral("新密码1")));
    EXPECT_FALSE(s.matchesClearPassword(QStringLiteral("新密码2")));
}

TEST(CardSettings, DefaultFileLivesInTheProgramFolder)
{
    QTemporaryDir dir;
    // setProgramFolder changes process-wide state; the empty folder set at the end restores it for
    // later tests.
    plat::setProgramFolder(dir.path());
    EXPECT_EQ(CardSettings::defaultPath(), dir.filePath(QStringLiteral("MemberCard.ini")));
    QFile f(CardSettings::defaultPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ContactCard]\nCode3=010203\n");
    f.close();
    // loadDefault reads the same path that defaultPath names; only Code3 is set there, so the
    // other keys stay at their defaults.
    EXPECT_EQ(CardSettings::loadDefault().contactCode3, QByteArray::fromHex("010203"));
    plat::setProgramFolder(QString());
}
