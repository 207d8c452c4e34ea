// Shared helpers of the logon and account-set windows: the shell and common functions,
// the cipher keys, the module's settings file and the host rule for server addresses.
#pragma once

#include "interfaces/MainIntf.h"

#include "Cipher.h"

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QWidget;

namespace sennoc {

IMainForm *mainForm();
ICommonFunction *commonFunction();  // raises when the shell has none

// "Cipher.ini" in the program folder (keys, initial management password); raises when
// it is missing or invalid.
plat::CipherSettings cipher();

// Operator passwords are only ever handled enciphered with the operator key.
QString encipherOperatorPassword(const QString &clear);

// A value of "Sennoc.ini" in the program folder.
QString setting(const QString &section, const QString &key, const QString &fallback = QString());
QStringList settingList(const QString &section, const QString &key);

// A server address as the logon dialog accepts it from outside: a host name or an IPv4
// address, optionally followed by ":port". Anything else gives an empty text.
QString acceptedHost(const QString &text);

// Text with inner single quotes doubled, between single quotes.
QString quoted(const QString &value);

// The picture of the logon dialog and the about box (a resource of the module).
QPixmap picture();

// A password edit showing `mask` for every character.
void setPasswordChar(QLineEdit *edit, QChar mask);

// Places a top-level window in the middle of the available area of its screen.
void centreOnScreen(QWidget *w);

// Ends the program from a dialog: quits the application's event loops (queued, so a
// modal loop unwinds first). Tests replace it to observe the request.
void endProgram();
std::function<void()> setEndProgramHandler(std::function<void()> handler);

} // namespace sennoc
