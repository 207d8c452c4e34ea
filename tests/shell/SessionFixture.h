// The main window as a clerk's session finds it: logged on with the shipped theme (windows open
// maximised, the navigation pages on the start page), shown and active, with stand-in windows
// (tests/support/StandInWindows.h) to open in its window area by class name.
#pragma once

#include "ShellFixture.h"
#include "StandInWindows.h"

#include "interfaces/ClassRegistry.h"
#include "platform/ui/RefusedInput.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

class SessionFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(QFile::copy(QStringLiteral(PR_BIN_DIR "/ThemeConfig.ini"), path(QStringLiteral("ThemeConfig.ini"))));
        main->setLogonHandler([this](LogonInfo *info) {
            ++logons;
            return demoLogon(info);
        });
        showLoggedOn();
        ASSERT_TRUE(main->GetTheme()->BMaxForm);
    }

    void TearDown() override
    {
        // The program ends without asking the windows left open.
        for (QMdiSubWindow *s : main->mdiArea()->subWindowList())
            if (auto *f = qobject_cast<plat::Form *>(s->widget()))
                f->setProperty("closeAsksAboutTyping", false);
        main->shutdown();
        ShellFixture::TearDown();
    }

    // Shows the main window, which logs on.
    void showLoggedOn()
    {
        main->show();
        QApplication::setActiveWindow(main.get());
        flushEvents();
        ASSERT_FALSE(main->menuActions().isEmpty());
    }

    // Opens a stand-in window registered under `cls` as a menu entry opens a window.
    standin::RecordWindow *open(const QString &cls)
    {
        auto *w = dynamic_cast<standin::RecordWindow *>(main->OpenModule(QStringLiteral("ShellAlpha.bpl"), cls, 9100, false));
        flushEvents();
        return w;
    }

    // The module window in front.
    plat::Form *front() const
    {
        QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<plat::Form *>(sub->widget()) : nullptr;
    }

    QString currentTab() const { return main->tabSet()->tabText(main->tabSet()->currentIndex()); }

    void clickTabOf(QWidget *w)
    {
        QTabBar *tabs = main->tabSet();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == w->windowTitle()) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                flushEvents();
                return;
            }
        ADD_FAILURE() << "no tab for " << w->windowTitle().toStdString();
    }

    // Types into a box as the clerk does: the box has the keys, its text replaced.
    static void typeInto(QWidget *box, const QString &text)
    {
        box->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(box, Qt::Key_Control);
        QTest::keyClicks(box, text);
    }

    // Frees a window without asking about what it holds.
    static void dropWindow(plat::Form *w)
    {
        w->setProperty("closeAsksAboutTyping", false);
        plat::dropEditors(w);
        if (auto *r = dynamic_cast<standin::RecordWindow *>(w)) {
            r->record.cancel();
            r->record.mergeChangeLog();
        }
        delete w;
        flushEvents();
    }

    int logons = 0;
};
