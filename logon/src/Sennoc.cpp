/*
 * Shared helpers for the logon program. They reach the main form and its common function module,
 * load the cipher settings from Cipher.ini, and read Sennoc.ini settings. They also check host
 * text, quote SQL values, load a bundled picture, mask password boxes, centre windows, and end the
 * program, either through a replaceable handler or by quitting the application.
 */
#include "Sennoc.h"

#include "Environment.h"
#include "platform/core/SqlQuote.h"
#include "IniFile.h"
#include "interfaces/Application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <QMetaObject>
#include <QRegularExpression>

#include <stdexcept>

// Resources of a static library are registered by name, outside any namespace.
static void initSennocResources()
{
    Q_INIT_RESOURCE(sennoc);
}

namespace sennoc {

IMainForm *mainForm()
{
    return ApplicationMainFormIntf();
}

ICommonFunction *commonFunction()
{
    IMainForm *mf = mainForm();
    ICommonFunction *cf = mf ? mf->GetCommonFunction() : nullptr;
    // The error is raised both when there is no main form and when the main form returns no common
    // function module.
    if (!cf)
        throw std::runtime_error("公共函数模块没有加载");
    return cf;
}

plat::CipherSettings cipher()
{
    // Cipher.ini is read again on every call; invalid settings raise with their own error text.
    plat::CipherSettings s = plat::CipherSettings::load(plat::programFolder() + QStringLiteral("Cipher.ini"));
    if (!s.valid)
        throw std::runtime_error(s.error.toStdString());
    return s;
}

QString encipherOperatorPassword(const QString &clear)
{
    return commonFunction()->EncryptStr(clear, cipher().operatorKey);
}

QString setting(const QString &section, const QString &key, const QString &fallback)
{
    // Sennoc.ini is opened on every call, so a change to the file is seen by the next read.
    plat::IniFile ini(plat::programFolder() + QStringLiteral("Sennoc.ini"));
    return ini.readString(section, key, fallback);
}

QStringList settingList(const QString &section, const QString &key)
{
    QStringList out;
    // Entries are trimmed and blanks dropped: "a; ;b;" gives ["a", "b"].
    for (const QString &s : setting(section, key).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

QString acceptedHost(const QString &text)
{
    static const QRegularExpression rule(QStringLiteral(
        "^(?:(?:\\d{1,3}\\.){3}\\d{1,3}|[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*)"
        "(?::(\\d{1,5}))?$"));
    const QString t = text.trimmed();
    const auto m = rule.match(t);
    // The whole trimmed text must match, and at most 260 characters are accepted; "db01:1433"
    // comes back as it is.
    if (!m.hasMatch() || t.size() > 260)
        return QString();
    if (m.hasCaptured(1)) {
        const int port = m.captured(1).toInt();
        // "host:0" and "host:70000" match the pattern but are refused here; the result is empty.
        if (port < 1 || port > 65535)
            return QString();
    }
    return t;
}

QString quoted(const QString &value)
{
    return plat::sqlQuoted(value);
}

QPixmap picture()
{
    // The static initializer runs once, so resources are registered on the first call only.
    static const bool registered = (initSennocResources(), true);
    Q_UNUSED(registered);
    return QPixmap(QStringLiteral(":/sennoc/pumptruck.png"));
}

void setPasswordChar(QLineEdit *edit, QChar mask)
{
    edit->setEchoMode(QLineEdit::Password);
    // The mask goes into the style sheet as its code number.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
}

void centreOnScreen(QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = w->frameGeometry().size();
    // With an area 1920 wide and a frame 800 wide, x is the area's left plus 560; height is
    // handled the same way.
    w->move(area.left() + (area.width() - frame.width()) / 2, area.top() + (area.height() - frame.height()) / 2);
}

namespace {
std::function<void()> &endHandler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void endProgram()
{
    if (endHandler()) {
        // A set handler replaces the default quit completely.
        endHandler()();
        return;
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

std::function<void()> setEndProgramHandler(std::function<void()> handler)
{
    // Returns the previous handler, so a caller can put it back afterwards.
    std::function<void()> old = std::move(endHandler());
    endHandler() = std::move(handler);
    return old;
}

} // namespace sennoc
