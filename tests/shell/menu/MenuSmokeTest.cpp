// The whole shipped menu and the quick bar, as a user meets them: the real main window is
// shown, logs on to a fresh demo server with the real modules, opens every visible menu entry
// and every quick-bar button one by one, brings each page of what opened to the front, and
// closes it with its exit key (Alt+X; Esc or 取消 for a window that shows no X). Every page is painted as the user sees it (grab), and
// a bill window is painted once more with a new record begun. An error box (one raised while
// painting included), a warning or critical message of Qt's (it points at a fault: a layout
// set twice, a connection to a signal that does not exist, ...), an entry whose window does
// not open, a window that its exit key does not leave, or a visible grid column on any page headed
// by its raw field name instead of a caption fails the run. Entries
// whose modules are not built yet are listed in ExpectedMissing.h.
#include "ExpectedMissing.h"

#include "MainForm.h"
#include "MainWindowTesting.h"

#include "interfaces/Application.h"
#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/core/Environment.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/TxAction.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QToolBar>

#include "QtWarnings.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What one click produced: the boxes and modal windows that passed the dialog seam.
struct Outcome {
    QStringList errors;    // boxes that only inform (error, warning, information)
    QStringList questions; // boxes that ask (answered No / Cancel)
    QStringList dialogs;   // class names of modal windows (answered Cancel)
};

class MenuSmoke : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qtWarnings = std::make_unique<testsupport::QtWarnings>();
        // The program folder as installed: its settings files, an empty local cache.
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        const QDir bin(QStringLiteral(PR_BIN_DIR));
        for (const QString &ini : bin.entryList({QStringLiteral("*.ini")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(bin.filePath(ini), QDir(dir.path()).filePath(ini))) << ini.toStdString();
        plat::setProgramFolder(dir.path());
        previousHandler = plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) { return answer(r); });
        main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_BIN_DIR "/Lib/")});
        previousErrors = plat::setErrorHandler([this](std::exception_ptr e) { main->AppException(e); });
        main->setLogonHandler(demoLogon);
        main->GetConnection()->setCallTimeout(zentor::TestServer::callTimeoutMs);
        // On screen as a user meets it: the logon runs once the main window shows, and the
        // windows the menu opens show inside it.
        main->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->menuActions().isEmpty(); }));
        ASSERT_TRUE(outcome.errors.isEmpty()) << outcome.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(qtWarnings->isEmpty()) << "Qt warnings at logon: " << qtWarnings->take().toStdString();
        for (const char *cls : kExpectedMissing)
            expectedMissing.insert(QString::fromLatin1(cls));
    }

    void TearDown() override
    {
        main->shutdown();
        main.reset();
        plat::setErrorHandler(previousErrors);
        plat::setModalHandler(previousHandler);
        plat::setProgramFolder(QString());
        EXPECT_TRUE(qtWarnings->isEmpty()) << "Qt warnings on closing: " << qtWarnings->take().toStdString();
        qtWarnings.reset();
    }

    int answer(const plat::ModalRequest &r)
    {
        switch (r.kind) {
        case plat::ModalRequest::Message: {
            const unsigned buttons = r.style & 0xF;
            if (buttons == plat::MbOk) {
                outcome.errors << r.text;
                return plat::IdOk;
            }
            outcome.questions << r.text;
            if (leaving && buttons == plat::MbYesNo)
                return plat::IdYes; // leave the new record begun for the paint
            return buttons == plat::MbOkCancel || buttons == plat::MbRetryCancel ? plat::IdCancel : plat::IdNo;
        }
        case plat::ModalRequest::Dialog:
            outcome.dialogs << r.className;
            if (r.className == QLatin1String("TFmLock")) {
                // The lock box has no way out but the password.
                auto *edit = r.dialog ? r.dialog->findChild<QLineEdit *>(QStringLiteral("EdPasswd")) : nullptr;
                if (edit)
                    edit->setText(zentor::TestServer::demoPassword());
                for (QPushButton *b : r.dialog ? r.dialog->findChildren<QPushButton *>() : QList<QPushButton *>())
                    if (b->text().contains(QStringLiteral("确定")))
                        b->click();
                return plat::mrOk;
            }
            return plat::mrCancel;
        default:
            outcome.errors << QStringLiteral("unexpected chooser: ") + r.caption;
            return 0;
        }
    }

    QList<plat::Form *> openForms() const
    {
        QList<plat::Form *> forms;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (auto *f = qobject_cast<plat::Form *>(sub->widget()))
                forms << f;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<plat::Form *>(w); f && f->isVisible())
                forms << f;
        return forms;
    }

    // Runs one click and checks what it did against what the entry should do: its window
    // opens (and closes again), a system command asks or shows its dialog, or an entry of
    // the expected-missing list reports the module load error and nothing else.
    // Returns the failure, or an empty text.
    QString click(const QString &label, const QString &cls, const std::function<void()> &trigger)
    {
        outcome = Outcome();
        qtWarnings->take();
        const QList<plat::Form *> before = openForms();
        plat::guarded(trigger);
        flushEvents();

        QList<QPointer<plat::Form>> opened;
        for (plat::Form *f : openForms())
            if (!before.contains(f))
                opened << f;
        bool windowOfClass = outcome.dialogs.contains(cls, Qt::CaseInsensitive);
        for (const QPointer<plat::Form> &f : std::as_const(opened))
            windowOfClass = windowOfClass || QString::fromLatin1(f->metaObject()->className()).compare(cls, Qt::CaseInsensitive) == 0;
        // No command that does nothing: the field-layout editor is not part of the system.
        QString deadCommand;
        for (const QPointer<plat::Form> &f : std::as_const(opened))
            for (QAction *a : f ? f->findChildren<QAction *>() : QList<QAction *>())
                if (a->isVisible() && a->text().contains(QStringLiteral("字段排列")))
                    deadCommand = a->text();
        QStringList rawTitles;
        for (const QPointer<plat::Form> &f : std::as_const(opened))
            if (f)
                rawTitles << rawTitlesOnEveryPage(f);
        for (const QPointer<plat::Form> &f : std::as_const(opened))
            if (f)
                paintWithNewRecord(f);
        QStringList noExitKey;
        leaving = true;
        for (const QPointer<plat::Form> &f : std::as_const(opened)) {
            if (!f)
                continue;
            pressExitKey(f);
            if (f && f->isVisible()) {
                noExitKey << QString::fromLatin1(f->metaObject()->className());
                f->close();
            }
        }
        flushEvents();
        leaving = false;

        QString failure;
        auto fail = [&](const QString &why) { failure = label + QStringLiteral(" [") + cls + QStringLiteral("]: ") + why; };
        const QString errors = outcome.errors.join(QStringLiteral(" | "));
        bool loadErrorOnly = !outcome.errors.isEmpty();
        for (const QString &e : std::as_const(outcome.errors))
            loadErrorOnly = loadErrorOnly && e.startsWith(QStringLiteral("装载包 "));

        if (expectedMissing.contains(cls)) {
            if (windowOfClass || outcome.errors.isEmpty())
                fail(QStringLiteral("opens now; take it off the expected-missing list"));
            else if (!loadErrorOnly)
                fail(QStringLiteral("expected the module load error, got: ") + errors);
        } else if (!outcome.errors.isEmpty()) {
            fail(QStringLiteral("error box: ") + errors);
        } else if (cls.startsWith(QLatin1Char('$'))) {
            if (outcome.dialogs.isEmpty() && outcome.questions.isEmpty())
                fail(QStringLiteral("the command showed nothing"));
        } else if (!windowOfClass) {
            fail(QStringLiteral("no window opened"));
        }
        for (const QPointer<plat::Form> &f : std::as_const(opened))
            if (f && f->isVisible() && failure.isEmpty())
                fail(QStringLiteral("the window did not close"));
        if (!deadCommand.isEmpty() && failure.isEmpty())
            fail(QStringLiteral("shows the command ") + deadCommand);
        if (!noExitKey.isEmpty() && failure.isEmpty())
            fail(QStringLiteral("neither Alt+X nor Esc leaves ") + noExitKey.join(QStringLiteral(", ")));
        if (!rawTitles.isEmpty() && failure.isEmpty())
            fail(QStringLiteral("columns headed by their field names: ") + rawTitles.join(QStringLiteral(", ")));
        const QString warned = qtWarnings->take();
        if (!warned.isEmpty() && failure.isEmpty())
            fail(QStringLiteral("Qt warns: ") + QString(warned).replace(QLatin1Char('\n'), QStringLiteral(" | ")));
        return failure;
    }

    // Alt+X typed into the window in front, as the user leaves it; a window that shows no X
    // command (only 确定 and 取消: Alt+X runs nothing there) is left by its Esc or, where Esc
    // does nothing (a window that is no dialog), by its 取消.
    static void pressExitKey(plat::Form *form)
    {
        const QPointer<plat::Form> window(form); // freed once it closes
        for (const auto &[key, mods] : {std::pair{Qt::Key_X, Qt::AltModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
            if (!window || !window->isVisible())
                return;
            if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
                if (auto *area = sub->mdiArea())
                    area->setActiveSubWindow(sub);
            QApplication::setActiveWindow(window->window());
            window->setFocus();
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, mods);
            flushEvents();
        }
        if (window && window->isVisible() && plat::pressCancelCommand(window))
            flushEvents();
    }

    // A bill window painted with a new record begun (its "新增"), as a clerk starts one.
    static void paintWithNewRecord(plat::Form *window)
    {
        if (!window->inherits("TMdFmBaseBill"))
            return;
        const QPointer<plat::Form> alive(window);
        for (QAction *a : window->actions())
            if (a->isVisible() && a->isEnabled() && a->text().contains(QStringLiteral("新增"))) {
                a->trigger();
                break;
            }
        flushEvents();
        if (alive)
            paintGrids(alive);
    }

    // Paints the window and each grid on it as the user sees them; an error raised while
    // painting is reported (once, after the paint) and arrives as an error box.
    static void paintGrids(QWidget *window)
    {
        window->grab();
        for (plat::DataGrid *g : window->findChildren<plat::DataGrid *>())
            if (g->isVisibleTo(window))
                g->grab();
        flushEvents();
    }

    // The raw-titled columns of every page of the window, each page shown and painted as a
    // user shows it (a page may read its rows only when it comes to the front).
    static QStringList rawTitlesOnEveryPage(plat::Form *window)
    {
        paintGrids(window);
        QStringList raw = rawFieldTitles(window);
        const QPointer<plat::Form> alive(window);
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!alive || !tabs->isVisibleTo(window))
                continue;
            const int start = tabs->currentIndex();
            for (int i = 0; i < tabs->count() && alive; ++i) {
                if (i == start || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                    continue;
                tabs->setCurrentIndex(i);
                flushEvents();
                if (alive)
                    paintGrids(window);
                if (alive)
                    raw << rawFieldTitles(window);
            }
        }
        raw.removeDuplicates();
        return raw;
    }

    // The visible grid columns of a window headed by their raw field name ("CreateDate")
    // instead of a caption, as "grid title/field".
    static QStringList rawFieldTitles(QWidget *window)
    {
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        QStringList raw;
        for (const plat::DataGrid *g : window->findChildren<plat::DataGrid *>()) {
            if (!g->isVisibleTo(window))
                continue;
            for (int c : g->visibleColumns()) {
                const QString field = g->column(c).fieldName;
                const QString title = g->model()->headerData(c, Qt::Horizontal).toString().trimmed();
                if (identifier.match(field).hasMatch() && title.compare(field, Qt::CaseInsensitive) == 0)
                    raw << g->objectName() + QLatin1Char('/') + field;
            }
        }
        return raw;
    }

    QTemporaryDir dir;
    std::unique_ptr<testsupport::QtWarnings> qtWarnings;
    std::unique_ptr<TfmMain> main;
    plat::ModalHandler previousHandler;
    plat::ErrorHandler previousErrors;
    Outcome outcome;
    bool leaving = false; // closing what a click opened: a Yes/No question is answered Yes
    QSet<QString> expectedMissing;
};

TEST_F(MenuSmoke, EveryVisibleMenuEntryOpensItsWindowAndClosesIt)
{
    // The menu holds every visible entry of the shipped module list.
    plat::ClientDataSet shipped;
    ASSERT_TRUE(main->serverCalls().getData(
        QStringLiteral("select ModuleName from ModuleList where bVisable=1 and ParentID<>0 and MenuCName<>'-' "
                       "and Moduleid in (select Moduleid from UserPriv where Userid='admin' and (PopeDom & 1)=1)"),
        shipped));
    QStringList want;
    for (shipped.first(); !shipped.eof(); shipped.next())
        want << shipped.field(0).asString();
    QStringList have;
    for (TxAction *a : main->menuActions())
        have << a->FModuleFile.section(QLatin1Char(';'), 2);
    want.sort();
    have.sort();
    ASSERT_EQ(have.join(QLatin1Char(',')).toStdString(), want.join(QLatin1Char(',')).toStdString());

    QStringList failures;
    QSet<QString> inMenu;
    for (TxAction *a : main->menuActions()) {
        const QString cls = a->FModuleFile.section(QLatin1Char(';'), 2);
        inMenu.insert(cls);
        QPointer<TxAction> action(a);
        const QString failure = click(a->text(), cls, [action] {
            if (action)
                action->trigger();
        });
        if (!failure.isEmpty())
            failures << failure;
        ASSERT_TRUE(main->isEnabled()) << "the main window is left disabled after " << cls.toStdString();
    }
    for (const QString &cls : std::as_const(expectedMissing))
        if (!inMenu.contains(cls))
            failures << cls + QStringLiteral(": on the expected-missing list but not in the menu");
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();

    // Opened windows wrote their log entry; nothing else did.
    plat::ClientDataSet log;
    ASSERT_TRUE(main->serverCalls().getData(QStringLiteral("select ModuleClass from LogFile where Descs like '进入%'"), log));
    for (log.first(); !log.eof(); log.next())
        EXPECT_FALSE(expectedMissing.contains(log.field(0).asString())) << log.field(0).asString().toStdString();
}

TEST_F(MenuSmoke, EveryQuickBarButtonOpensItsWindowOrAsks)
{
    QStringList failures;
    int buttons = 0;
    for (QAction *a : main->quickBar()->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        const int tag = a->objectName().mid(2).toInt();
        const QString module = TfmMain::quickModule(tag);
        // The exit button asks before it closes the main window (answered No here).
        const QString cls = module.isEmpty() ? QStringLiteral("$EXIT") : module.section(QLatin1Char(';'), 1);
        QPointer<QAction> action(a);
        const QString failure = click(a->text(), cls, [action] {
            if (action)
                action->trigger();
        });
        if (!failure.isEmpty())
            failures << failure;
    }
    EXPECT_EQ(buttons, 13);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace
