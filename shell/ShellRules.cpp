/*
 * Plain functions behind shell decisions, usable without windows. The exception overload of
 * classifyError unwraps the error to text and a connection kind, then applies the same text rules
 * as the text overload. buildMenuTree builds the menu by recursing through addItems, keeping a set
 * of the current ancestors. moduleText and splitModuleText write and read the same "id;file;class"
 * string. readTheme reads the frame keys itself and hands the theme keys to themeFrom; both read
 * integers and 0/1 booleans from the theme's section.
 */
#include "ShellRules.h"

#include "platform/core/InputError.h"
#include "platform/core/IniFile.h"
#include "platform/core/ServerConnection.h"

#include "basewindows/ModuleLookup.h"

#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>

#include <stdexcept>

namespace shell {

// ---- errors ---------------------------------------------------------------------------

ErrorAction classifyError(const QString &text, bool refusedOrTimedOut)
{
    // The connection flag wins over the text, so a refused connection whose text holds one of the
    // harmless markers still gets the connection box.
    if (refusedOrTimedOut)
        return ErrorAction::ConnectionMessage;
    // These are case-sensitive substring tests anywhere in the text.
    if (text.contains(QLatin1String("dsnap70.bpl")) || text.contains(QLatin1String("Code: 5."))
        || text.contains(QStringLiteral("书签无效")))
        return ErrorAction::LogOnly;
    return ErrorAction::ShowAndLog;
}

ErrorAction classifyError(const std::exception_ptr &error, QString *text)
{
    bool connection = false;
    QString t;
    // A null exception_ptr rethrows nothing, so t stays empty, connection stays false, and the
    // result is ShowAndLog with empty text.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const plat::InputError &e) {
        if (text)
            *text = e.message();
        return ErrorAction::InputMessage;
    } catch (const plat::ConnectionError &e) {
        t = e.message();
        connection = e.kind() == plat::ConnectionError::Kind::Refused
            || e.kind() == plat::ConnectionError::Kind::TimedOut;
    } catch (const std::exception &e) {
        t = QString::fromUtf8(e.what());
    } catch (...) {
        t = QStringLiteral("未知错误");
    }
    if (text)
        *text = t;
    return classifyError(t, connection);
}

QString connectionFailedText()
{
    return QStringLiteral("连接服务器失败\r\n服务程序未打开,程序名:[scktsrvr.exe/Zentor.exe],请联系管理系员.\r\n\r\n请尝试"
                          "\"获取最新服务器\".");
}

QString errorBoxText(const QString &errorText)
{
    return QStringLiteral("很抱歉的告诉您,发现一个错误!\r在系统运行目录下，已经记录到日志文件,\r文件名为：ErrLog.Log\r"
                          "需要的话，把该日志文件发给供应商!原始信息如下：\r")
        + errorText;
}

QString errLogLine(const QString &text, const QString &userId, const QString &accName)
{
    // Each character is escaped in a single pass, so the escaping can be undone. "a\r\nb" becomes
    // "a\\r\\nb", and a literal backslash becomes two backslashes.
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else
            escaped += c;
    }
    return escaped + QStringLiteral(" 登录用户:") + userId + QStringLiteral(" 登录帐套:") + accName;
}

void writeErrLog(const QString &path, const QDateTime &when, const QString &line)
{
    plat::IniFile ini(path);
    const QString section = when.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = when.time().toString(QStringLiteral("HH:mm:ss"));
    QString key = time;
    // If "12:00:01" is taken, "12:00:01#2" is tried, then "#3", and so on; the first free key is
    // used.
    for (int n = 2; ini.valueExists(section, key); ++n)
        key = time + QLatin1Char('#') + QString::number(n);
    ini.writeString(section, key, line);
}

// ---- stock period ------------------------------------------------------------------------

QString stockPeriodText(const plat::Variant &yearMth, const QDate &startDate)
{
    int year = 0;
    int month = 0;
    if (yearMth.isEmptyOrNull()) {
        // With no YearMth, the start date's own month is used, without the +1 applied below.
        year = startDate.year();
        month = startDate.month();
    } else {
        const QString ym = yearMth.toString().trimmed();
        static const QRegularExpression sixDigits(QStringLiteral("^\\d{6}$"));
        if (!sixDigits.match(ym).hasMatch())
            throw std::runtime_error(QString(QStringLiteral("库存帐期 YearMth 不是六位数字: ") + ym).toStdString());
        year = ym.left(4).toInt();
        // This gives the month after YearMth. "200912" gives year 2009, month 13, which rolls over
        // to 2010 and 1 and is formatted as "2010年01月".
        month = ym.mid(4, 2).toInt() + 1;
        if (month > 12) {
            month = 1;
            ++year;
        }
    }
    // The month is zero-padded to two digits; the year is printed as is.
    return QStringLiteral("库存帐期:(%1年%2月)").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// ---- module ids -----------------------------------------------------------------------------

int moduleIdFromCache(const QString &cachePath, const QString &moduleFile, const QString &className,
                      const QString &userId)
{
    if (!QFileInfo::exists(cachePath))
        return 0;
    try {
        plat::ClientDataSet ds;
        ds.loadFromFile(cachePath);
        plat::Field *id = ds.findField(QStringLiteral("Moduleid"));
        plat::Field *bpl = ds.findField(QStringLiteral("ModuleBpl"));
        plat::Field *name = ds.findField(QStringLiteral("ModuleName"));
        plat::Field *user = ds.findField(QStringLiteral("Userid"));
        // All four fields must exist; if any is absent the result is 0.
        if (!id || !bpl || !name || !user)
            return 0;
        QList<keskar::ModuleRow> rows;
        for (ds.first(); !ds.eof(); ds.next())
            rows.append(keskar::ModuleRow{int(id->asInteger()), bpl->asString(), name->asString(), user->asString(), 0});
        return keskar::moduleIdFromRows(rows, moduleFile, className, userId);
    } catch (const std::exception &) {
        return 0; // a damaged cache: the server is asked
    }
}

// ---- menus ------------------------------------------------------------------------------------

QString MenuNode::moduleText() const
{
    // For id 12, file "A.bpl" and class "TFoo" this gives "12;A.bpl;TFoo", which splitModuleText
    // splits back into file and class.
    return QStringLiteral("%1;%2;%3").arg(row.moduleId).arg(row.moduleBpl, row.moduleName);
}

QString menuCaption(const MenuRow &row, int language)
{
    if (language == 1033)
        return row.eName;
    if (language == 1028)
        return row.tName;
    // Any other code, 0 included, gives the Simplified caption.
    return row.cName;
}

namespace {

void addItems(const QList<MenuRow> &rows, int parentId, int language, int depth, int maxDepth,
              QSet<int> &path, QList<MenuNode> &out)
{
    // built is kept per parent, so one moduleId under two different parents is built under each of
    // them.
    QSet<int> built;
    for (const MenuRow &r : rows) {
        if (r.parentId != parentId)
            continue;
        // The menu statement returns a top-level entry twice when the user holds the run
        // right on it and it is the parent of runnable entries: one menu is built for it.
        if (built.contains(r.moduleId))
            continue;
        built.insert(r.moduleId);
        MenuNode n;
        n.row = r;
        n.caption = menuCaption(r, language);
        // A row becomes an Action only when its caption is not "-" and its module file is longer
        // than one character. A module file of "X" makes it a Submenu, and a "-" caption is a
        // separator whatever its module file.
        if (n.caption != QLatin1String("-") && r.moduleBpl.size() > 1) {
            n.kind = MenuNode::Action;
        } else if (n.caption != QLatin1String("-")) {
            n.kind = MenuNode::Submenu;
            // An entry that is its own ancestor (a cyclic list) stays an empty submenu.
            if (!path.contains(r.moduleId) && depth < maxDepth) {
                path.insert(r.moduleId);
                addItems(rows, r.moduleId, language, depth + 1, maxDepth, path, n.children);
                // The id is removed after recursing, so the same id can be expanded again in
                // another branch.
                path.remove(r.moduleId);
            }
        } else {
            n.kind = MenuNode::Separator;
        }
        out.append(n);
    }
}

} // namespace

QList<MenuNode> buildMenuTree(const QList<MenuRow> &rows, int language, int maxDepth)
{
    QList<MenuNode> top;
    QSet<int> path;
    // With 0 in path, a row with id 0 under parent 0 is not expanded into the root again.
    path.insert(0);
    addItems(rows, 0, language, 0, maxDepth, path, top);
    return top;
}

QKeySequence menuShortCut(int code)
{
    constexpr int Shift = 0x2000, Ctrl = 0x4000, Alt = 0x8000;
    // Non-positive codes and any bit outside the low byte and the three modifier bits give
    // nothing; 0x1053, for example, is rejected.
    if (code <= 0 || (code & ~(0xFF | Shift | Ctrl | Alt)))
        return {};
    const int vk = code & 0xFF;
    int key = 0;
    // In these ranges the codes equal Qt::Key_0..Key_9 and Qt::Key_A..Key_Z.
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        key = vk; // digits and letters: the same codes as the characters
    else if (vk >= 0x70 && vk <= 0x87)
        key = Qt::Key_F1 + (vk - 0x70); // F1 .. F24
    else if (vk >= 0x60 && vk <= 0x69)
        key = Qt::Key_0 + (vk - 0x60); // the number pad's digits
    else {
        // Main-keyboard and number-pad minus, period and slash map to the same Qt keys. Codes not
        // in the table give 0 from value() and so no shortcut.
        static const QHash<int, int> keys = {
            {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},    {0x0D, Qt::Key_Return},   {0x1B, Qt::Key_Escape},
            {0x20, Qt::Key_Space},     {0x21, Qt::Key_PageUp}, {0x22, Qt::Key_PageDown}, {0x23, Qt::Key_End},
            {0x24, Qt::Key_Home},      {0x25, Qt::Key_Left},   {0x26, Qt::Key_Up},       {0x27, Qt::Key_Right},
            {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert}, {0x2E, Qt::Key_Delete},   {0x6A, Qt::Key_Asterisk},
            {0x6B, Qt::Key_Plus},      {0x6D, Qt::Key_Minus},  {0x6E, Qt::Key_Period},   {0x6F, Qt::Key_Slash},
            {0xBA, Qt::Key_Semicolon}, {0xBB, Qt::Key_Equal},  {0xBC, Qt::Key_Comma},    {0xBD, Qt::Key_Minus},
            {0xBE, Qt::Key_Period},    {0xBF, Qt::Key_Slash},  {0xC0, Qt::Key_QuoteLeft}, {0xDB, Qt::Key_BracketLeft},
            {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
        };
        key = keys.value(vk);
    }
    if (!key)
        return {};
    int modifiers = 0;
    if (code & Shift)
        modifiers |= Qt::SHIFT;
    if (code & Ctrl)
        modifiers |= Qt::CTRL;
    if (code & Alt)
        modifiers |= Qt::ALT;
    // For 0x4053, vk 0x53 gives Key_S and bit 0x4000 adds CTRL, so the result is Ctrl+S.
    return QKeySequence(key | modifiers);
}

void splitModuleText(const QString &text, QString *moduleFile, QString *className)
{
    // "12;A.bpl;T;X" gives file "A.bpl" and class "T;X", and the id is dropped. Text with no ";"
    // gives both empty.
    const QStringList parts = text.split(QLatin1Char(';'));
    *moduleFile = parts.size() > 1 ? parts[1] : QString();
    *className = parts.size() > 2 ? parts.mid(2).join(QLatin1Char(';')) : QString();
}

// ---- theme ---------------------------------------------------------------------------------------

namespace {
// The theme of one section; keys that are missing take the platform's look.
Theme themeFrom(const plat::IniFile &ini, const QString &name);
} // namespace

bool readTheme(const QString &path, FrameSettings *frame, Theme *theme)
{
    const plat::IniFile ini(path);
    const QString name = ini.readString(QStringLiteral("$system"), QStringLiteral("DefaultTheme"));
    // An empty DefaultTheme value returns here and leaves frame untouched.
    if (name.isEmpty()) {
        // No usable theme: the look of a theme that sets nothing (platform colours, system
        // menu colours), never the all-zero record, which paints black on black.
        if (theme)
            *theme = themeFrom(ini, QString());
        return false;
    }
    auto integer = [&](const char *key, int def) { return ini.readInteger(name, QString::fromLatin1(key), def); };
    // Booleans are stored as integers, and any nonzero value is true.
    auto boolean = [&](const char *key, bool def) { return integer(key, def ? 1 : 0) != 0; };
    if (frame) {
        frame->EdDisableColor = integer("EdDisableColor", clWindow);
        frame->EdBackColor = integer("EdBackColor", 32768);
        frame->EdFocusColor = integer("EdFocusColor", clWindow);
        frame->FrameColor = integer("FrameColor", clWindow);
        frame->HotFrameColor = integer("HotFrameColor", clWindow);
        frame->FlatButtonColor = integer("FlatButtonColor", clWindow);
        frame->FrameStyle = integer("FrameStyle", 0);
        frame->HotFrameStyle = integer("HotFrameStyle", 0);
        frame->FramingPrefere = integer("FramingPrefere", 0);
        frame->BTrackHotFrame = boolean("BTrackHotFrame", false);
        // A theme adds sides; it cannot take one away.
        if (boolean("BShowTopFrame", true))
            frame->FrameSides |= FrameSettings::Top;
        if (boolean("BShowLeftFrame", true))
            frame->FrameSides |= FrameSettings::Left;
        if (boolean("BShowRightFrame", true))
            frame->FrameSides |= FrameSettings::Right;
        if (boolean("BShowBottomFrame", true))
            frame->FrameSides |= FrameSettings::Bottom;
        // BShowFrame is assigned outright, unlike the side bits.
        frame->BShowFrame = boolean("BShowFrame", false);
    }
    if (theme)
        *theme = themeFrom(ini, name);
    return true;
}

namespace {
Theme themeFrom(const plat::IniFile &ini, const QString &name)
{
    auto integer = [&](const char *key, int def) { return ini.readInteger(name, QString::fromLatin1(key), def); };
    auto boolean = [&](const char *key, bool def) { return integer(key, def ? 1 : 0) != 0; };
    Theme t;
    Theme *theme = &t;
    {
        // Each listed field takes its key's value or the default given here, whatever Theme's own
        // initial values are.
        theme->FormColor = integer("FormColor", clWindow);
        theme->GridTitleColor = integer("GridTitleColor", clWindow);
        theme->GridColor1 = integer("GridColor1", clWindow);
        theme->GridColor2 = integer("GridColor2", clWindow);
        theme->MenuColor = integer("MenuColor", clWindow);
        theme->MenuIconColor = integer("MenuIconColor", clWindow);
        theme->MenuFontColor = integer("MenuFontColor", 0);
        theme->UCanEditFontColor = integer("UCanEditFontColor", 0);
        theme->CanEditFontColor = integer("CanEditFontColor", 0);
        theme->BModalForm = boolean("BModalForm", false);
        theme->BMaxForm = boolean("BMaxForm", false);
        theme->BUseSysMenuColor = boolean("BUseSysMenuColor", true);
        theme->bLineShow = boolean("bLineShow", false);
        theme->lineShowColor = integer("lineShowColor", 65280);
        theme->BShowNav = boolean("BShowNav", true);
        theme->BShowToolBar = boolean("BShowToolBar", false);
        theme->BPictureTrans = boolean("BPictureTrans", true);
        theme->BPictureExpland = boolean("BPictureExpland", true);
        theme->PictureName = ini.readString(name, QStringLiteral("PictureName"));
    }
    return t;
}
} // namespace

// ---- addresses --------------------------------------------------------------------------------------

bool isPlainHostOrAddress(const QString &text)
{
    // 253 characters is the longest text accepted, checked before any parsing.
    if (text.isEmpty() || text.size() > 253)
        return false;
    // Any text QHostAddress parses as an IPv4 or IPv6 address is accepted without the host-name
    // check.
    if (!QHostAddress(text).isNull())
        return true;
    // Labels start with a letter or digit, are at most 63 characters long, and are joined by
    // single dots. "a-b.example" matches, but "-a", "a..b", a trailing dot or an underscore do
    // not.
    static const QRegularExpression host(
        QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*$"));
    return host.match(text).hasMatch();
}

} // namespace shell
