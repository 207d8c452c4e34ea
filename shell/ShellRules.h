// The shell's decisions as plain functions, so tests drive them without windows:
// the error classifier and the error-log line, the stock-period text, the module-id
// look-up of a module string, the menu tree and shortcuts from the module list, the colour theme
// from "ThemeConfig.ini", and the check of a public-address reply.
#pragma once

#include "interfaces/SharedTypes.h"
#include "platform/core/Variant.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

namespace shell {

// ---- errors ---------------------------------------------------------------------------

// What the application-wide handler does with an error.
enum class ErrorAction {
    ConnectionMessage, // refused or timed-out connection: the "连接服务器失败" box, nothing logged
    LogOnly,           // a known harmless kind: appended to the log only
    ShowAndLog,        // the error box, then the log
    InputMessage,      // a value the user typed that a field refused: a plain message, nothing logged
};

// The tests in order; the first that matches decides. A refused or timed-out
// connection is known by the error's kind, never by numbers in its text.
ErrorAction classifyError(const QString &text, bool refusedOrTimedOut);
// The same for an exception: the kind comes from plat::ConnectionError; a plat::InputError
// is an input message.
ErrorAction classifyError(const std::exception_ptr &error, QString *text);

QString connectionFailedText();
QString errorBoxText(const QString &errorText);

// One value of "ErrLog.Log": the text (line breaks escaped, so the file stays one
// value per line), " 登录用户:" + user, " 登录帐套:" + account set.
QString errLogLine(const QString &text, const QString &userId, const QString &accName);
// Appends the line under the day's section and a key named by the time; an entry
// of the same second gets a numbered key ("12:00:01#2") so that both stay.
// Raises plat::IniWriteError when the file cannot be written.
void writeErrLog(const QString &path, const QDateTime &when, const QString &line);

// ---- stock period ------------------------------------------------------------------------

// "库存帐期:(2010年01月)": the month after YearMth ("YYYYMM"), or the month of
// StartDate when YearMth is null. Raises std::runtime_error for a YearMth that is
// not six digits.
QString stockPeriodText(const plat::Variant &yearMth, const QDate &startDate);

// ---- module ids -----------------------------------------------------------------------------

// The module id of a module string from the cache file "xml/modulelist": exact file
// and class names (letter case ignored), the current user's row only. 0 when the
// file is missing, unreadable or holds no such row.
int moduleIdFromCache(const QString &cachePath, const QString &moduleFile, const QString &className,
                      const QString &userId);

// ---- menus ------------------------------------------------------------------------------------

struct MenuRow
{
    int moduleId = 0;
    int parentId = 0;
    QString cName, eName, tName;
    QString moduleBpl;
    QString moduleName;
    QString flag;
    int shortCut = 0;
    QByteArray icon;
};

struct MenuNode
{
    enum Kind { Separator, Action, Submenu };
    Kind kind = Separator;
    MenuRow row;
    QString caption;
    QList<MenuNode> children;
    // "%d;%s;%s": module id, module file, class name.
    QString moduleText() const;
};

// Caption by language: 1033 English, 1028 Traditional, otherwise Simplified.
QString menuCaption(const MenuRow &row, int language);
// The menu tree from the rows (in ParentID, EqNo order). A row listed twice under one
// parent is built once. A row that is its own
// ancestor is built once as an empty submenu, and the depth is bounded, so a cyclic
// module list cannot recurse without end.
QList<MenuNode> buildMenuTree(const QList<MenuRow> &rows, int language, int maxDepth = 32);

// The key sequence of a menu entry's ShortCut as the module list stores it: the key's
// virtual-key code in the low byte, plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for
// Alt (Ctrl+S is 0x4053 = 16467, F5 is 0x74 = 116). 0, a key code this keyboard has no key
// for, or bits beyond these give no shortcut.
QKeySequence menuShortCut(int code);

// Splits "%d;%s;%s" into the module file (between the first and second ";") and the
// class name (after the second ";").
void splitModuleText(const QString &text, QString *moduleFile, QString *className);

// ---- theme ---------------------------------------------------------------------------------------

// What the theme sets on a frame controller (the look of a window's edit controls).
struct FrameSettings
{
    enum Side { Top = 1, Left = 2, Right = 4, Bottom = 8 };
    TColor EdDisableColor = 0;
    TColor EdBackColor = 0;
    TColor EdFocusColor = 0;
    TColor FrameColor = 0;
    TColor HotFrameColor = 0;
    TColor FlatButtonColor = 0;
    int FrameStyle = 0;
    int HotFrameStyle = 0;
    int FramingPrefere = 0;
    bool BTrackHotFrame = false;
    int FrameSides = 0;
    bool BShowFrame = false;
};

constexpr TColor clWindow = -16777211; // the system window colour

// Reads the theme named by [$system] DefaultTheme into frame and theme (either may
// be null). False when the file or the name is missing: frame is then unchanged and
// theme holds the platform's look (system colours, system menu colours).
bool readTheme(const QString &path, FrameSettings *frame, Theme *theme);

// ---- addresses --------------------------------------------------------------------------------------

// True for a plain host name or IPv4/IPv6 address (letters, digits, '.', '-', ':'),
// nothing else; a public-address reply is used only then.
bool isPlainHostOrAddress(const QString &text);

} // namespace shell
