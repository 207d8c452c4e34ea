// The shell's plain rules: error classifier and log line, stock period, menu tree
// (with a cyclic list), theme file, public-address replies.
#include "ShellRules.h"

#include "platform/core/IniFile.h"
#include "platform/core/ServerConnection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace shell;

// Each case pairs a text and whether it came from a connection with the action classifyError must
// choose. The connection flag outranks the text: 书签无效 alone is LogOnly, but with the flag set it
// gives ConnectionMessage.
TEST(ErrorClassifier, FirstMatchingTestDecides)
{
    struct Case { const char *text; bool connection; ErrorAction want; };
    const Case cases[] = {
        {"10061 书签无效", true, ErrorAction::ConnectionMessage}, // the connection kind wins
        {"socket error 10060", false, ErrorAction::ShowAndLog},  // numbers in a text decide nothing
        {"Access violation at address 0 in module dsnap70.bpl", false, ErrorAction::LogOnly},
        {"System Error.  Code: 5.", false, ErrorAction::LogOnly},
        {"书签无效", false, ErrorAction::LogOnly},
        {"Division by zero", false, ErrorAction::ShowAndLog},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyError(QString::fromUtf8(c.text), c.connection), c.want) << c.text;
}

// The exception overload reads the kind from plat::ConnectionError and copies the exception's
// message into the text out-parameter. Only Refused and TimedOut give ConnectionMessage; Lost and
// HostNotFound fall through to ShowAndLog.
TEST(ErrorClassifier, ConnectionKindsFromTheException)
{
    using K = plat::ConnectionError::Kind;
    const struct { K kind; ErrorAction want; } cases[] = {
        {K::Refused, ErrorAction::ConnectionMessage},
        {K::TimedOut, ErrorAction::ConnectionMessage},
        {K::Lost, ErrorAction::ShowAndLog},
        {K::HostNotFound, ErrorAction::ShowAndLog},
    };
    for (const auto &c : cases) {
        QString text;
        EXPECT_EQ(classifyError(std::make_exception_ptr(plat::ConnectionError(c.kind, QStringLiteral("x"))), &text),
                  c.want);
        EXPECT_EQ(text, QStringLiteral("x"));
    }
    QString text;
    // A plain runtime_error carries no connection kind, so its message is classified as text and
    // matches the LogOnly case from the table above.
    EXPECT_EQ(classifyError(std::make_exception_ptr(std::runtime_error("书签无效")), &text), ErrorAction::LogOnly);
}

// Entries go into an INI-style log, with the date as the section and the time as the key, so a raw
// line break in a message would split one entry into broken keys.
TEST(ErrLog, EveryEntryStaysOnOneLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ErrLog.Log"));
    const QDateTime t(QDate(2026, 3, 1), QTime(9, 5, 7));
    // The expected text shows CR becoming \r, LF becoming \n and a backslash becoming \\. The user
    // and account labels follow, and an empty account leaves its label bare.
    const QString line1 = errLogLine(QStringLiteral("first\r\nsecond \\ line"), QStringLiteral("admin"), QString());
    EXPECT_EQ(line1, QStringLiteral("first\\r\\nsecond \\\\ line 登录用户:admin 登录帐套:"));
    writeErrLog(path, t, line1);
    // This entry has the same second as the first, so it is stored under the key "09:05:07#2"
    // instead of overwriting the first entry.
    writeErrLog(path, t, errLogLine(QStringLiteral("again"), QStringLiteral("admin"), QString()));
    writeErrLog(path, t.addSecs(1), errLogLine(QStringLiteral("later"), QStringLiteral("u2"), QString()));

    const plat::IniFile ini(path);
    EXPECT_EQ(ini.readSection(QStringLiteral("2026-03-01")),
              (QStringList{QStringLiteral("09:05:07"), QStringLiteral("09:05:07#2"), QStringLiteral("09:05:08")}));
    EXPECT_EQ(ini.readString(QStringLiteral("2026-03-01"), QStringLiteral("09:05:07")), line1);
    EXPECT_EQ(ini.readString(QStringLiteral("2026-03-01"), QStringLiteral("09:05:07#2")),
              QStringLiteral("again 登录用户:admin 登录帐套:"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Four newlines are the section header plus three entries, which proves that no escaped
    // message added a line of its own.
    EXPECT_EQ(f.readAll().count('\n'), 4); // one section line and three entries
}

// The period is the month after the given yyyymm value, and December rolls over, so 200912 gives
// 2010年01月. A null value falls back to the start date's month, so 2009-03-15 gives 2009年03月. A
// four-digit value is rejected with runtime_error.
TEST(StockPeriod, MonthAfterTheLastClosedOne)
{
    const QDate start(2009, 3, 15);
    const struct { plat::Variant ym; const char *want; } cases[] = {
        {plat::Variant(QStringLiteral("200911")), "库存帐期:(2009年12月)"},
        {plat::Variant(QStringLiteral("200912")), "库存帐期:(2010年01月)"},
        {plat::Variant(QStringLiteral("200909")), "库存帐期:(2009年10月)"},
        {plat::Variant(QStringLiteral("200908")), "库存帐期:(2009年09月)"},
        {plat::Variant(), "库存帐期:(2009年03月)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stockPeriodText(c.ym, start), QString::fromUtf8(c.want));
    EXPECT_THROW(stockPeriodText(plat::Variant(QStringLiteral("2009")), start), std::runtime_error);
}

namespace {
// The English and third captions are built from the id as "E" and "T" plus the number, so a test
// can see which caption column a language picked.
MenuRow row(int id, int parent, const char *caption, const char *bpl = "", const char *name = "", const char *flag = "")
{
    MenuRow r;
    r.moduleId = id;
    r.parentId = parent;
    r.cName = QString::fromUtf8(caption);
    r.eName = QStringLiteral("E") + QString::number(id);
    r.tName = QStringLiteral("T") + QString::number(id);
    r.moduleBpl = QString::fromUtf8(bpl);
    r.moduleName = QString::fromUtf8(name);
    r.flag = QString::fromUtf8(flag);
    return r;
}
} // namespace

// A caption of "-" becomes a separator. A row without a module file, or with a one-character file,
// becomes a submenu. A row with a real file becomes an action.
TEST(MenuTree, KindsCaptionsAndModuleText)
{
    const QList<MenuRow> rows = {
        row(1, 0, "系统管理"), row(2, 0, "-"), row(3, 0, "租赁"),
        row(101, 1, "重新登录", "", "$RELOGON", "$"),       // a command without a file: a submenu
        row(102, 1, "日志", "Sennoc.bpl", "TFmQueryLog"),
        row(103, 1, "-"),
        row(301, 3, "客户", "Arnolt.bpl", "TFmCustomer"),
        row(302, 3, "单字", "X", "TFmX"),                     // one character: a submenu
    };
    const QList<MenuNode> top = buildMenuTree(rows, 0);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0].kind, MenuNode::Submenu);
    EXPECT_EQ(top[1].kind, MenuNode::Separator);
    ASSERT_EQ(top[0].children.size(), 3);
    EXPECT_EQ(top[0].children[0].kind, MenuNode::Submenu);
    EXPECT_EQ(top[0].children[1].kind, MenuNode::Action);
    // The module text joins the id, the file and the class with ';'.
    EXPECT_EQ(top[0].children[1].moduleText(), QStringLiteral("102;Sennoc.bpl;TFmQueryLog"));
    EXPECT_EQ(top[0].children[2].kind, MenuNode::Separator);
    EXPECT_EQ(top[2].children[1].kind, MenuNode::Submenu);
    // Language 1033 takes eName and 1028 takes tName; the default language takes cName.
    EXPECT_EQ(buildMenuTree(rows, 1033)[0].caption, QStringLiteral("E1"));
    EXPECT_EQ(buildMenuTree(rows, 1028)[0].caption, QStringLiteral("T1"));

    QString file, cls;
    // splitModuleText skips the leading id and returns only the file and the class.
    splitModuleText(QStringLiteral("102;Sennoc.bpl;TFmQueryLog"), &file, &cls);
    EXPECT_EQ(file, QStringLiteral("Sennoc.bpl"));
    EXPECT_EQ(cls, QStringLiteral("TFmQueryLog"));
}

// The low byte holds the key, and the cases pair 0x2000 with Shift, 0x4000 with Ctrl and 0x8000
// with Alt. For example, 0x4053 = 0x4000 | 0x53 gives Ctrl+S. Unknown keys, higher bits and -1
// give an empty sequence.
TEST(MenuTree, ShortCutsReadInTheModuleListsEncoding)
{
    const struct
    {
        int code;
        const char *keys;
    } cases[] = {
        {0, ""},
        {0x4053, "Ctrl+S"},         // 16467
        {0x74, "F5"},               // 116
        {0x2000 | 0x7B, "Shift+F12"},
        {0x8000 | 0x58, "Alt+X"},   // 32856
        {0x4000 | 0x2000 | 0x31, "Ctrl+Shift+1"},
        {0x4000 | 0x2E, "Ctrl+Del"},
        {0x0D, "Return"},
        {0x6B, "+"},                // the number pad's plus
        {0x60, "0"},                // the number pad's digits, first and last
        {0x4000 | 0x69, "Ctrl+9"},
        {0xBC | 0x4000, "Ctrl+,"},
        {0x07, ""},                 // no key of this keyboard
        {0x10000 | 0x41, ""},       // bits beyond the modifiers
        {-1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(menuShortCut(c.code).toString(QKeySequence::PortableText), QString::fromLatin1(c.keys)) << c.code;
}

// Row 10 also appears under 11, which makes it its own grandchild, and it is listed a second time
// at the top level.
TEST(MenuTree, ACyclicListEndsAndAParentListedTwiceIsBuiltOnce)
{
    // Row 10 appears again under its own grandchild: an ancestor of itself.
    const QList<MenuRow> rows = {
        row(10, 0, "甲"), row(11, 10, "乙"), row(10, 11, "甲"), row(12, 11, "丙", "Arnolt.bpl", "TFmCar"),
        row(10, 0, "甲"),
    };
    const QList<MenuNode> top = buildMenuTree(rows, 0);
    // The duplicate top-level row 10 is merged, not added as a second entry.
    ASSERT_EQ(top.size(), 1); // the top-level entry the statement returns twice is built once
    const MenuNode &b = top[0].children.at(0);
    EXPECT_EQ(b.caption, QStringLiteral("乙"));
    ASSERT_EQ(b.children.size(), 2);
    EXPECT_EQ(b.children[0].kind, MenuNode::Submenu);
    // The nested 10 is still built as a submenu, but expansion stops there, so the recursion ends.
    EXPECT_TRUE(b.children[0].children.isEmpty()); // the cycle stops here
    EXPECT_EQ(b.children[1].kind, MenuNode::Action);
}

// readTheme returns false only when the file is missing. A missing section or an unreadable value
// falls back to defaults field by field.
TEST(Theme, DefaultsMissingNameAndSidesOnlyAdded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ThemeConfig.ini"));
    Theme theme;
    FrameSettings frame;
    EXPECT_FALSE(readTheme(path, &frame, &theme)); // no file: the platform's look, not black on black
    EXPECT_EQ(frame.FrameSides, 0);
    for (TColor c : {theme.FormColor, theme.MenuColor, theme.MenuIconColor, theme.GridTitleColor, theme.GridColor1})
        EXPECT_EQ(c, clWindow);
    EXPECT_TRUE(theme.BUseSysMenuColor);
    EXPECT_TRUE(theme.BShowNav);

    {
        plat::IniFile ini(path);
        ini.writeString(QStringLiteral("$system"), QStringLiteral("DefaultTheme"), QStringLiteral("Blue"));
    }
    ASSERT_TRUE(readTheme(path, &frame, &theme)); // a named section that does not exist: defaults
    EXPECT_EQ(frame.EdBackColor, 32768);
    EXPECT_EQ(frame.EdDisableColor, clWindow);
    // With no theme values, all four sides are set; dropping the left side in the next step leaves
    // Top|Right|Bottom, so 15 is the four side flags together.
    EXPECT_EQ(frame.FrameSides, 15);
    EXPECT_FALSE(frame.BShowFrame);
    EXPECT_EQ(theme.FormColor, clWindow);
    EXPECT_EQ(theme.MenuFontColor, 0);
    EXPECT_EQ(theme.lineShowColor, 65280);
    EXPECT_TRUE(theme.BShowNav);
    EXPECT_TRUE(theme.BUseSysMenuColor);
    EXPECT_TRUE(theme.BPictureTrans);
    EXPECT_TRUE(theme.BPictureExpland);
    EXPECT_FALSE(theme.BModalForm);
    EXPECT_FALSE(theme.BMaxForm);

    {
        plat::IniFile ini(path);
        ini.writeString(QStringLiteral("Blue"), QStringLiteral("BShowLeftFrame"), QStringLiteral("0"));
        // "7" reads as true, so any nonzero number turns the flag on.
        ini.writeString(QStringLiteral("Blue"), QStringLiteral("BModalForm"), QStringLiteral("7"));
        ini.writeString(QStringLiteral("Blue"), QStringLiteral("FormColor"), QStringLiteral("blue"));
        ini.writeString(QStringLiteral("Blue"), QStringLiteral("PictureName"), QStringLiteral("bg.png"));
    }
    FrameSettings fresh;
    // A fresh FrameSettings starts with no sides, so the result shows exactly the sides the theme
    // adds.
    ASSERT_TRUE(readTheme(path, &fresh, &theme));
    EXPECT_EQ(fresh.FrameSides, FrameSettings::Top | FrameSettings::Right | FrameSettings::Bottom);
    FrameSettings hadLeft;
    hadLeft.FrameSides = FrameSettings::Left;
    // A null Theme is allowed; only the frame settings are read.
    ASSERT_TRUE(readTheme(path, &hadLeft, nullptr));
    EXPECT_EQ(hadLeft.FrameSides, 15); // a theme cannot take a side away
    EXPECT_TRUE(theme.BModalForm);
    EXPECT_EQ(theme.FormColor, clWindow); // not a number: the default
    EXPECT_EQ(theme.PictureName, QStringLiteral("bg.png"));
}

// Only bare IPv4, IPv6 and dotted host names pass. Empty text, quotes, semicolons, markup and
// spaces are rejected before a reply is used.
TEST(PublicAddress, OnlyAPlainHostOrAddressIsUsed)
{
    const struct { const char *text; bool ok; } cases[] = {
        {"203.0.113.7", true}, {"2001:db8::1", true}, {"gw.example.net", true},
        {"", false}, {"1.2.3.4'; drop table x", false}, {"<b>1.2.3.4</b>", false}, {"a b", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isPlainHostOrAddress(QString::fromUtf8(c.text)), c.ok) << c.text;
}
