// Profile-file rules: letter case, file order, code page 936 on disk, the read
// rules for blanks and quotes, typed values, erasing.
#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plat::IniFile;

namespace {
// Writes the bytes untouched, so each test decides the line endings and the code page. It always
// uses the same file name in the given folder.
QString writeRaw(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}
// Encodes text as GBK, the code page the profile files hold on disk.
QByteArray gbk(const QString &s)
{
    QStringEncoder enc("GBK");
    return enc.encode(s);
}
} // namespace

TEST(IniFile, ReadsTheWayProfileFunctionsDo)
{
    QTemporaryDir dir;
    // The file mixes CRLF and bare LF endings and pads keys and values with blanks. It also holds
    // a comment line, a value containing "=", a second copy of a key and a second section of an
    // existing name.
    const QString path = writeRaw(dir, gbk(QStringLiteral(
        "[报表打印]\r\n"
        "  Mtlefttext  =  \"报表日期:[报表日期]\"  \r\n"
        "FROWFONT.FSIZE=11\n"
        "quoted=' x '\r\n"
        "lonequote=\"abc\r\n"
        "empty=\r\n"
        "; comment=1\r\n"
        "eq=a=b\r\n"
        "Mtlefttext=second copy\r\n"
        "[Other]\r\n"
        "k=v\r\n"
        "[报表打印]\r\n"
        "late=1\r\n")));
    IniFile ini(path);
    // Key lookups ignore letter case. Blanks around key and value are trimmed, then one pair of
    // enclosing double quotes is dropped.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("mtLEFTtext")), QStringLiteral("报表日期:[报表日期]"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("报表打印"), QStringLiteral("fRowFont.fSize"), 9), 11);
    // Single quotes are dropped too, and the blanks inside them are kept.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("quoted")), QStringLiteral(" x "));
    // A quote with no partner stays part of the value.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("lonequote")), QStringLiteral("\"abc"));
    // A key with an empty value exists, so the result is the empty string, not the default.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("empty"), QStringLiteral("d")), QString());
    // A line starting with a semicolon is a comment, so no key of that name exists.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("; comment"), QStringLiteral("d")), QStringLiteral("d"));
    // Only the first "=" splits key from value.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("eq")), QStringLiteral("a=b"));
    // The first section and key of a name count.
    EXPECT_EQ(ini.readString(QStringLiteral("报表打印"), QStringLiteral("late"), QStringLiteral("none")), QStringLiteral("none"));
    // Each section is listed once, in order of first appearance. The repeated section adds no
    // entry.
    EXPECT_EQ(ini.readSections(), (QStringList{QStringLiteral("报表打印"), QStringLiteral("Other")}));
    EXPECT_EQ(ini.readSection(QStringLiteral("other")), QStringList{QStringLiteral("k")});
    EXPECT_EQ(ini.readSectionValues(QStringLiteral("OTHER")), QStringList{QStringLiteral("k=v")});
}

TEST(IniFile, TypedValuesFallBackToDefaults)
{
    QTemporaryDir dir;
    // Pure ASCII, so no GBK encoding is needed.
    const QString path = writeRaw(dir, "[s]\r\nint=12x\r\nhex=0x1F\r\nneg= -3 \r\nb2=2\r\nb0=0\r\nbx=yes\r\nf=19.44\r\nfx=1,5\r\n");
    IniFile ini(path);
    struct Case { const char *key; int def; int expected; };
    // Trailing junk makes the whole value fall back to the default. A "0x" prefix reads as hex,
    // and blanks around a sign are allowed.
    for (const Case &c : {Case{"int", 7, 7}, Case{"hex", 0, 31}, Case{"neg", 0, -3}, Case{"missing", 5, 5}})
        EXPECT_EQ(ini.readInteger("s", c.key, c.def), c.expected) << c.key;
    // Any nonzero integer reads as true and zero as false.
    EXPECT_TRUE(ini.readBool("s", "b2", false));
    EXPECT_FALSE(ini.readBool("s", "b0", true));
    EXPECT_TRUE(ini.readBool("s", "bx", true)); // not an integer: the default
    EXPECT_DOUBLE_EQ(ini.readFloat("s", "f", 0), 19.44);
    // A comma is not taken as a decimal point, so the default comes back.
    EXPECT_DOUBLE_EQ(ini.readFloat("s", "fx", 2.5), 2.5);
}

TEST(IniFile, WritesKeepOrderCaseAndCodePage)
{
    QTemporaryDir dir;
    // The leading comment and the blank line are there to check that writes keep them.
    const QString path = writeRaw(dir, "; head\r\n[B]\r\nOld=1\r\n\r\n[A]\r\nx=1\r\n");
    {
        IniFile ini(path);
        // Rewriting a key named in other letter case keeps the file's spelling and position,
        // giving "Old=2".
        ini.writeString(QStringLiteral("b"), QStringLiteral("OLD"), QStringLiteral("2"));
        // A new key goes at the end of its section, before the blank line.
        ini.writeString(QStringLiteral("B"), QStringLiteral("New"), QStringLiteral("宋体"));
        // A new section is added at the end of the file. Floats are written in their shortest form
        // (30.0 becomes "30"), and true is written as 1.
        ini.writeFloat(QStringLiteral("C"), QStringLiteral("h"), 19.44);
        ini.writeFloat(QStringLiteral("C"), QStringLiteral("w"), 30.0);
        ini.writeBool(QStringLiteral("C"), QStringLiteral("on"), true);
        // The expected bytes show the line breaks removed from the value, leaving
        // "text=line1line2".
        ini.writeString(QStringLiteral("C"), QStringLiteral("text"), QStringLiteral("line1\r\nline2"));
    }
    {
        // With the default mode each write is saved at once, so a second object on the same path
        // reads them. A trailing blank and enclosing quotes must survive, even though reading
        // trims blanks and drops quotes.
        IniFile blanks(path + "2");
        blanks.writeString("s", "tail", QStringLiteral("复核: "));
        blanks.writeString("s", "quoted", QStringLiteral("\"q\""));
        IniFile back(path + "2");
        EXPECT_EQ(back.readString("s", "tail"), QStringLiteral("复核: "));
        EXPECT_EQ(back.readString("s", "quoted"), QStringLiteral("\"q\""));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, gbk(QStringLiteral("; head\r\n[B]\r\nOld=2\r\nNew=宋体\r\n\r\n[A]\r\nx=1\r\n[C]\r\nh=19.44\r\nw=30\r\non=1\r\ntextline1line2\r\n")).replace("textline1", "text=line1"));

    IniFile ini(path);
    // Both calls match names without regard to case, and each saves at once.
    ini.deleteKey(QStringLiteral("b"), QStringLiteral("new"));
    ini.eraseSection(QStringLiteral("a"));
    IniFile again(path);
    EXPECT_EQ(again.readSections(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_FALSE(again.valueExists(QStringLiteral("B"), QStringLiteral("New")));
    EXPECT_TRUE(again.valueExists(QStringLiteral("B"), QStringLiteral("old")));
}

TEST(IniFile, MissingFileReadsEmptyAndIsCreatedOnSave)
{
    QTemporaryDir dir;
    // Deferred mode holds writes in memory until updateFile.
    IniFile ini(dir.filePath(QStringLiteral("none/deeper.ini")), IniFile::WriteMode::Deferred);
    EXPECT_TRUE(ini.readSections().isEmpty());
    EXPECT_EQ(ini.readInteger("s", "k", 4), 4);
    ini.writeInteger("s", "k", 5);
    // The missing folder is created on save.
    EXPECT_NO_THROW(ini.updateFile()); // the folder is created
    EXPECT_EQ(IniFile(dir.filePath(QStringLiteral("none/deeper.ini"))).readInteger("s", "k", 0), 5);
}

TEST(IniFile, UnwritableFolderThrows)
{
    QTemporaryDir dir;
    // The folder is made read-only. The probe below skips the test when the process can write
    // there anyway.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    IniFile locked(dir.filePath(QStringLiteral("locked.ini")));
    if (QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(locked.writeString("s", "k", "v"), plat::IniWriteError);
    // Write rights are restored so the temporary folder can be removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(IniFile, BatchSavesOnceAtTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    IniFile ini(path);
    // Inside batch, writes are held and the file is saved once, after the callable returns.
    ini.batch([&] {
        ini.writeInteger("s", "a", 1);
        ini.writeInteger("s", "b", 2);
        EXPECT_FALSE(QFile::exists(path)); // held back
    });
    EXPECT_EQ(IniFile(path).readInteger("s", "b", 0), 2);
    // When the callable throws, the writes made so far are still saved and the exception reaches
    // the caller.
    EXPECT_THROW(ini.batch([&] {
        ini.writeInteger("s", "c", 3);
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(IniFile(path).readInteger("s", "c", 0), 3); // what was written before the error is saved
}
