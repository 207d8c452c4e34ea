// What the small windows look like: the pictures, centring on the screen, the mask
// characters of the password edits, and the logon dialog's own key handling.
#include "Shell.h"

#include "AccountMgr.h"
#include "QueryLog.h"
#include "SmallDialogs.h"
#include "UserLogon.h"

#include "IniFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {

class LookTest : public LogonFixture
{
protected:
    // The window's middle is the middle of its screen's free area (to a pixel of rounding).
    static void expectCentred(QWidget *w)
    {
        const QRect area = w->screen()->availableGeometry();
        const QPoint off = w->frameGeometry().center() - area.center();
        EXPECT_LE(std::abs(off.x()), 1) << w->metaObject()->className();
        EXPECT_LE(std::abs(off.y()), 1) << w->metaObject()->className();
    }
    static QChar maskOf(QLineEdit *e)
    {
        return QChar(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e));
    }
    static void key(QWidget *target, int k, Qt::KeyboardModifiers mods, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(target, &press);
    }
};

TEST_F(LookTest, LogonDialogPictureCentringAndMask)
{
    QPointer<TfmUserLogon> d = new TfmUserLogon;
    d->move(0, 0);
    d->show();
    EXPECT_EQ(d->size(), QSize(498, 288));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("用户登录"));
    ASSERT_NE(d->Image1, nullptr);
    EXPECT_FALSE(d->Image1->pixmap().isNull());
    EXPECT_LE(d->Image1->geometry().left(), 20);
    EXPECT_LE(d->Image1->geometry().top(), 20);
    expectCentred(d);
    EXPECT_EQ(d->edPasswd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(maskOf(d->edPasswd), QLatin1Char('#'));
    delete d;
}

TEST_F(LookTest, LogonDialogKeys)
{
    QPointer<TfmUserLogon> d = new TfmUserLogon;
    d->show();
    QApplication::setActiveWindow(d);
    d->edUser->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), d->edUser);
    d->edUser->setText(QStringLiteral("ab"));
    d->edUser->setCursorPosition(2);
    // Ctrl alone, and any key with Ctrl, shows or hides the cache box.
    const bool shown = d->ckclear->isVisible();
    // (The system reports the state before the press; the event adds Ctrl itself.)
    key(d->edUser, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(d->ckclear->isVisible(), !shown);
    key(d->edUser, Qt::Key_K, Qt::ControlModifier, QStringLiteral("\x0b"));
    EXPECT_EQ(d->ckclear->isVisible(), shown);
    key(d->edUser, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x0b"));
    EXPECT_EQ(d->ckclear->isVisible(), shown); // another modifier as well: no toggle
    // Keys that type nothing stay with the dialog; typed characters reach the box.
    key(d->edUser, Qt::Key_Left, Qt::NoModifier);
    key(d->edUser, Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(d->edUser->cursorPosition(), 2);
    key(d->edUser, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_EQ(d->edUser->text(), QStringLiteral("abc"));
    key(d->edUser, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(d->edUser->text(), QStringLiteral("ab"));
    delete d;
}

TEST_F(LookTest, LogonDialogMovesWhenDraggedByItsClientArea)
{
    QPointer<TfmUserLogon> d = new TfmUserLogon;
    d->show();
    d->move(40, 30);
    const QPoint start = d->pos();
    const QPointF local(300, 8); // above the boxes: plain client area
    const QPointF global = d->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d, &press);
    QMouseEvent move(QEvent::MouseMove, local + QPointF(30, 20), global + QPointF(30, 20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(d, &move);
    EXPECT_EQ(d->pos(), start + QPoint(30, 20));
    delete d;
}

TEST_F(LookTest, AboutBoxShowsPictureAndTheInstallationsTexts)
{
    // The settings as installed beside the program.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/Sennoc.ini"), folder + QStringLiteral("Sennoc.ini")));
    QStringList texts;
    dialogs.expectDialog(QStringLiteral("TFmAbout"), [&](QWidget *w) {
        auto *a = static_cast<TFmAbout *>(w);
        EXPECT_EQ(a->windowTitle(), QStringLiteral("关于.."));
        EXPECT_TRUE(a->windowFlags().testFlag(Qt::Tool));
        EXPECT_FALSE(a->Image1->pixmap().isNull());
        expectCentred(a);
        for (QLabel *l : a->findChildren<QLabel *>())
            texts << l->text();
        a->BtnOk->click();
        return int(plat::mrOk);
    });
    EXPECT_TRUE(shell->cf.showAbout());
    EXPECT_TRUE(dialogs.done());
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorvel泵车租赁管理系统 V2.6"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quorvel软件有限公司")));
    pump();
}

TEST_F(LookTest, SmallDialogsOpenInTheMiddleOfTheScreen)
{
    // Without this they open wherever the system puts a new window (the top-left corner
    // when no window manager places them), over the main window's menu.
    TFmLock lock;
    TFmChangePasswd change;
    TFmInputQueryEx prompt;
    TFMQueryLogDetail detail;
    for (QWidget *w : std::initializer_list<QWidget *>{&lock, &change, &prompt, &detail}) {
        w->move(0, 0);
        w->show();
        expectCentred(w);
        w->hide();
    }
}

TEST_F(LookTest, PasswordMasks)
{
    sennoc::setManagementPasswordFile(folder + QStringLiteral("user/Pxmora.ini"));
    TFmLock lock;
    TFmChangePasswd change;
    TFmEntryPass entry;
    TFmAccountMgr mgr;
    const QList<QPair<QLineEdit *, QChar>> rows = {
        {lock.EdPasswd, QLatin1Char('#')},        {change.EdOldPasswd, QLatin1Char('#')},
        {change.EdNewPasswd, QLatin1Char('#')},   {change.EdConfirmPasswd, QLatin1Char('#')},
        {entry.EdPass, QLatin1Char('*')},         {mgr.EdPasswd, QLatin1Char('#')},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.first->objectName().toStdString());
        EXPECT_EQ(r.first->echoMode(), QLineEdit::Password);
        EXPECT_EQ(maskOf(r.first), r.second);
    }
    // The management-password dialog and the manager sit in the middle of the screen.
    entry.show();
    expectCentred(&entry);
    mgr.show();
    expectCentred(&mgr);
    sennoc::setManagementPasswordFile(QString());
}

} // namespace
