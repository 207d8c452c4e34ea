#include "Sweep.h"

#include "Seam.h"
#include "StoreWatch.h"
#include "RoadParts.h"
#include "Widgets.h"

#include "MainForm.h"
#include "MainWindowTesting.h"
#include "ServerTesting.h"

#include "BaseFm.h"
#include "BillBaseFm.h"
#include "MdBillBaseFm.h"

#include "platform/core/Abort.h"
#include "platform/core/ClientDataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateRange.h"
#include "platform/ui/DateTimeBox.h"
#include "platform/ui/DbEditors.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyboardRules.h"
#include "platform/ui/RefusedInput.h"
#include "platform/ui/TxAction.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sweep {

namespace {

// How long one window and its editors may take before the sweep stops walking it (a fault that
// makes roads slow must not starve the windows after it), and how long one road may take before
// the program stops and names it (a hang).
constexpr int kWindowSeconds = 60;
constexpr int kRoadSeconds = 60;


// The value a field holds in the current row, as the check compares it.
QString fieldText(plat::ClientDataSet *ds, const QString &field)
{
    if (!ds || !ds->isActive() || ds->isEmpty())
        return QString();
    plat::Field *f = ds->findField(field);
    if (!f)
        return QString();
    if (plat::isNumericType(f->type()))
        return f->isNull() ? QString() : QString::number(f->asFloat(), 'g', 15);
    if (plat::isDateTimeType(f->type()))
        return f->isNull() ? QString() : f->asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return f->asString().trimmed();
}



} // namespace

QString quoted(const QString &s)
{
    // On one line, as a failure row is read.
    return QStringLiteral("“") + QString(s).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '))
           + QStringLiteral("”");
}

QString saidText(const Seam &seam)
{
    return seam.texts().isEmpty() ? QStringLiteral("nothing") : quoted(seam.texts().join(QStringLiteral("”, then “")));
}

bool trace()
{
    static const bool on = qEnvironmentVariableIsSet("SWEEP_TRACE");
    return on;
}

// ---- the watchdog -------------------------------------------------------------------------------

class Sweep::Watchdog
{
public:
    Watchdog()
        : m_thread([this] {
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(200));
                  const qint64 due = m_due.load();
                  if (due > 0 && QDateTime::currentMSecsSinceEpoch() > due) {
                      std::lock_guard lock(m_mutex);
                      std::fprintf(stderr, "\nSWEEP HUNG: %s did not end within %d s; the program stops here.\n",
                                   m_where.toLocal8Bit().constData(), kRoadSeconds);
                      std::fflush(stderr);
                      std::_Exit(70);
                  }
              }
          })
    {
    }
    ~Watchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    void arm(const QString &where)
    {
        {
            std::lock_guard lock(m_mutex);
            m_where = where;
        }
        m_due = QDateTime::currentMSecsSinceEpoch() + kRoadSeconds * 1000;
    }
    void disarm() { m_due = 0; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_due{0};
    std::mutex m_mutex;
    QString m_where;
    std::thread m_thread;
};

// ---- set-up -------------------------------------------------------------------------------------------------

Sweep::Sweep(TfmMain &main, Seam &seam, StoreWatch &store, QList<WindowExtras> extras)
    : m_main(main), m_seam(seam), m_store(store), m_extras(std::move(extras)), m_watchdog(std::make_unique<Watchdog>())
{
}

Sweep::~Sweep() = default;

const WindowExtras *Sweep::extrasFor(const QString &cls) const
{
    for (const WindowExtras &e : m_extras)
        if (e.cls.compare(cls, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

TxAction *Sweep::menuEntry(const QString &cls) const
{
    for (TxAction *a : m_main.menuActions())
        if (a->FModuleFile.section(QLatin1Char(';'), 2).compare(cls, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

bool Sweep::waitForLogon()
{
    return QTest::qWaitFor([this] { return m_main.isVisible() && !m_main.menuActions().isEmpty(); }, 20000);
}

void Sweep::fail(const Surface &s, const Target *t, const QString &road, const QStringList &what)
{
    QString box = QStringLiteral("-");
    if (t)
        box = (t->caption.isEmpty() ? t->path.section(QLatin1Char('/'), -1) : t->caption) + QStringLiteral(" (")
              + (t->field.isEmpty() ? t->path.section(QLatin1Char('/'), -1) : QStringLiteral("field ") + t->field) + QStringLiteral(", ")
              + kindText(t->kind) + QLatin1Char(')');
    failures << s.label + QStringLiteral(" | ") + box + QStringLiteral(" | ") + road + QStringLiteral(" | ")
                    + what.join(QStringLiteral("; "));
    // Said at once as well: a road that takes the program down leaves the ones before it told.
    std::fprintf(stderr, "SWEEP FAILURE: %s\n", qPrintable(failures.last()));
    std::fflush(stderr);
}

void Sweep::doing(const Surface &s, const QString &what)
{
    m_doing = what;
    if (trace())
        std::fprintf(stderr, "[sweep]   %s | %s\n", qPrintable(s.label), qPrintable(what));
}

QList<plat::Form *> Sweep::openForms() const
{
    QList<plat::Form *> forms;
    for (QMdiSubWindow *sub : m_main.mdiArea()->subWindowList())
        if (auto *f = qobject_cast<plat::Form *>(sub->widget()); f && !sub->isHidden())
            forms << f;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<plat::Form *>(w); f && f->isVisible())
            forms << f;
    return forms;
}

QList<std::pair<QString, QString>> Sweep::closeAreaWindowsOpenedSince(const QList<plat::Form *> &before)
{
    QList<std::pair<QString, QString>> closed;
    for (plat::Form *f : openForms())
        if (!before.contains(f) && frameOf(f)) {
            closed.append({windowName(f), QString::fromLatin1(f->metaObject()->className())});
            const Seam::Answer was = m_seam.answer;
            m_seam.answer = Seam::Answer::Leave;
            plat::dropEditors(f);
            closeWindow(f);
            flushEvents();
            m_seam.answer = was;
        }
    return closed;
}

QWidget *Sweep::formOf(const QString &cls) const
{
    for (plat::Form *f : openForms())
        if (QString::fromLatin1(f->metaObject()->className()).compare(cls, Qt::CaseInsensitive) == 0)
            return f;
    // A window of its own a window shows beside it, run modally or not (a grid's find dialog).
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !top->isModal() && QString::fromLatin1(top->metaObject()->className()).compare(cls, Qt::CaseInsensitive) == 0)
            return top;
    return nullptr;
}

void Sweep::activate(QWidget *w)
{
    if (QMdiSubWindow *frame = frameOf(w)) {
        const bool behind = m_main.mdiArea()->activeSubWindow() != frame || QApplication::activeWindow() != &m_main;
        if (m_main.mdiArea()->activeSubWindow() != frame)
            m_main.mdiArea()->setActiveSubWindow(frame);
        QApplication::setActiveWindow(&m_main);
        // What the window does as it comes forward (the keys given back to the box the clerk
        // left) is done before the next key or click, as no clerk can act in between.
        if (behind)
            flushEvents();
    } else {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
}

// A failed road may leave its window in a state of its own (a line a refused command added):
// the window is left, 是 dropping what it holds, and brought up anew for the next road. A window
// that will not let itself be left so is a failure of its own; it goes all the same.
void Sweep::freshen(const Surface &s, QWidget *w)
{
    const QPointer<QWidget> window(w);
    m_seam.clear();
    m_seam.answer = Seam::Answer::Leave;
    m_seam.shellGoesOn = false;
    plat::dropEditors(w);
    if (auto *b = qobject_cast<TMdFmBaseBill *>(w); b && b->FBillState != EmBrowse)
        b->ActCancel->execute();
    if (window)
        closeWindow(window);
    flushEvents();
    if (window && window->isVisible()) {
        fail(s, nullptr, QStringLiteral("the title bar, answered 是, after the failed road before"),
             {QStringLiteral("the window stays (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")))});
        window->hide();
        window->deleteLater();
        flushEvents();
    }
    m_seam.answer = Seam::Answer::Keep;
    m_seam.clear();
}

// ---- walking a window ---------------------------------------------------------------------------------------

// Starts the clock of a window the menu opens and names it by its menu entry; false, with the
// failure said, when the menu has no entry for it.
bool Sweep::startMenuSurface(const QString &cls, Surface &s)
{
    m_windowClock.start();
    TxAction *entry = menuEntry(cls);
    if (!entry) {
        failures << cls + QStringLiteral(" | - | opening | the menu has no entry for it");
        return false;
    }
    s.label = entry->text().remove(QLatin1Char('&')) + QStringLiteral(" [") + cls + QLatin1Char(']');
    s.className = cls;
    s.modalClass = cls;
    s.open = [this, cls] {
        if (TxAction *a = menuEntry(cls))
            a->trigger();
    };
    s.find = [this, cls] { return formOf(cls); };
    return true;
}

void Sweep::sweepMenuWindow(const QString &cls)
{
    Surface s;
    if (!startMenuSurface(cls, s))
        return;
    s.extras = extrasFor(cls);
    if (cls.startsWith(QLatin1Char('$'))) {
        // A system command: the dialog it runs, whatever its class.
        s.modalClass.clear();
        s.find = {};
    }
    // A window the menu runs modally is walked while it is up; one in the main window's area
    // stays open between roads.
    walk(s, [this](Surface &surface, Plan &plan, QWidget *w) {
        planWindow(surface, plan, w);
        planEditors(surface, plan, w, true);
    });
    swept << s.label;
}

void Sweep::sweepOpenedFrom(const QString &host, const QList<WindowExtras::Opener> &openers)
{
    Surface s;
    if (!startMenuSurface(host, s))
        return;
    WindowExtras hostExtras;
    hostExtras.cls = host;
    hostExtras.openers = openers;
    s.extras = &hostExtras;
    walk(s, [this](Surface &surface, Plan &plan, QWidget *w) { planEditors(surface, plan, w, false); });
    for (const WindowExtras::Opener &o : openers)
        swept << s.label + QStringLiteral(" › ") + o.name;
}

// Brings the window up as often as its walk needs (a road that closed it ends one showing), and
// runs the steps of its plan on it in turn; the first step plans the rest.
void Sweep::walk(Surface surface, const std::function<void(Surface &, Plan &, QWidget *)> &planFirst)
{
    Plan plan;
    plan.push_back([&](QWidget *w) { planFirst(surface, plan, w); });
    Plan *const outerPlan = m_plan;
    const size_t outerStepAt = m_stepAt;
    size_t next = 0;
    int retries = 0;
    bool everShown = false;
    while (next < plan.size()) {
        if (m_windowClock.elapsed() > kWindowSeconds * 1000) {
            fail(surface, nullptr, QStringLiteral("-"),
                 {QStringLiteral("the sweep of this window ran out of its time; %1 of its roads were not run").arg(plan.size() - next)});
            break;
        }
        const size_t before = next;
        bool ranHere = false;
        const auto job = [&](QWidget *w) {
            if (!w)
                return;
            everShown = true;
            ranHere = true;
            // A window of its own as large as a desk's screen shows it: no command of its tool
            // bar hidden behind the bar's overflow.
            if (!frameOf(w) && w->isWindow() && (w->width() < 1000 || w->height() < 700))
                w->resize(std::max(w->width(), 1000), std::max(w->height(), 700));
            surface.className = QString::fromLatin1(w->metaObject()->className());
            const QPointer<QWidget> alive(w);
            // A window brought up anew is set up again as its table says (a way chosen, a row).
            if (next > 0 && surface.extras && surface.extras->setUp) {
                surface.extras->setUp(w);
                flushEvents();
            }
            while (next < plan.size() && alive && alive->isVisible() && m_windowClock.elapsed() <= kWindowSeconds * 1000) {
                activate(alive);
                m_watchdog->arm(surface.label);
                if (trace())
                    std::fprintf(stderr, "[sweep] %s step %zu/%zu\n", qPrintable(surface.label), next, plan.size());
                auto step = plan[next++];
                m_stepAt = next;
                m_plan = &plan;
                m_retry = false;
                m_fresh = false;
                // A step that an error of the program ends (a stop thrown out of a handler into
                // the keys or clicks the sweep sent, which takes a desk's program down) ends
                // itself, not the window's walk.
                m_doing.clear();
                if (!plat::guarded([&] { step(alive); })) {
                    const QStringList raised = m_seam.takeProgramErrors();
                    fail(surface, nullptr, m_doing.isEmpty() ? QStringLiteral("step %1").arg(next) : m_doing,
                         {QStringLiteral("a handler of the program let %1 out into the keys and clicks it was given")
                              .arg(raised.isEmpty() ? QStringLiteral("its silent stop") : QStringLiteral("an error (") + raised.join(QStringLiteral(" / ")) + QLatin1Char(')'))});
                    m_fresh = true;
                }
                m_watchdog->disarm();
                flushEvents();
                if (m_retry && retries++ < 3)
                    --next; // the step runs again on the window brought up anew
                else if (!m_retry)
                    retries = 0;
                if (std::exchange(m_fresh, false) && alive && alive->isVisible())
                    freshen(surface, alive);
            }
        };
        // A window run modally is walked inside its run; one of the main window's area after
        // it opened (or straight away when it is open already).
        m_seam.armModal(surface.modalClass, [&](QWidget *w) {
            surface.modal = true; // run modally: its dialogs open while it is up
            job(w);
        });
        QWidget *open = surface.find ? surface.find() : nullptr;
        m_seam.clear();
        if (!open) {
            m_watchdog->arm(surface.label + QStringLiteral(" (opening)"));
            // A question on the way in (the sheet's unsaved entries before its batch edit) is
            // answered as a clerk who opens the window does: without what was left typed.
            m_seam.answer = Seam::Answer::Leave;
            plat::guarded([&] { surface.open(); });
            m_seam.answer = Seam::Answer::Keep;
            m_watchdog->disarm();
            flushEvents();
            // A step's 确定 that ended the window's run: what its opener said after it.
            settleConfirm();
        }
        m_seam.disarm();
        if (!ranHere) {
            if (QWidget *w = surface.find ? surface.find() : nullptr) {
                surface.modal = false;
                job(w);
            }
        }
        if (next == before) {
            if (trace())
                std::fprintf(stderr, "[sweep] %s did not open; said: %s; dialogs: %s\n", qPrintable(surface.label),
                             qPrintable(m_seam.texts().join(QStringLiteral(" / "))), qPrintable(m_seam.dialogs.join(QLatin1Char(' '))));
            if (everShown || !surface.find)
                notes << surface.label + QStringLiteral(": opens no window of its own") + (everShown ? QStringLiteral(" again") : QString());
            if (everShown || surface.find || surface.listed)
                fail(surface, nullptr, QStringLiteral("opening"),
                     {everShown ? QStringLiteral("the window did not open again") : QStringLiteral("the window did not open")});
            break;
        }
    }
    m_plan = outerPlan;
    m_stepAt = outerStepAt;
    settleConfirm();
    // What the walk's last road asked of its own loop is no concern of the walk around it.
    m_retry = false;
    m_fresh = false;
    // The window is left as a clerk leaves it, dropping what the walk typed.
    if (QWidget *w = surface.find ? surface.find() : nullptr) {
        m_seam.answer = Seam::Answer::Leave;
        m_seam.shellGoesOn = false;
        plat::dropEditors(w);
        closeWindow(w);
        flushEvents();
        if (surface.find && surface.find() == w && w->isVisible()) {
            // A window that will not close is a failure of its own.
            fail(surface, nullptr, QStringLiteral("the title bar"), {QStringLiteral("the window does not close with nothing typed")});
            delete w;
        }
        m_seam.answer = Seam::Answer::Keep;
    }
}

// The first step on a window: what it shows as opened, then its editors.
void Sweep::planWindow(Surface &s, Plan &plan, QWidget *w)
{
    if (s.extras && s.extras->setUp)
        s.extras->setUp(w);
    flushEvents();
    const QList<Target> targets = discover(s, w);
    for (const Target &t : targets)
        planTarget(s, plan, w, t);
    if (s.extras)
        for (const WindowExtras::OwnCheck &check : s.extras->ownChecks) {
            if (!s.label.contains(check.on))
                continue;
            const Surface surface = s;
            plan.push_back([this, surface, check](QWidget *window) { runOwnCheck(surface, window, check); });
        }
    planProbes(s, plan, w, false);
}

std::function<QWidget *()> Sweep::parentOf(const Surface &s, QWidget *shown)
{
    const std::function<QWidget *()> findParent = s.find;
    const std::function<void()> openParent = s.open;
    const QPointer<QWidget> shownParent(shown);
    return [findParent, openParent, shownParent]() -> QWidget * {
        if (shownParent && shownParent->isVisible())
            return shownParent; // a window run modally: its dialogs open while it is up
        QWidget *p = findParent ? findParent() : nullptr;
        if (!p && openParent) {
            plat::guarded([&] { openParent(); });
            flushEvents();
            p = findParent ? findParent() : nullptr;
        }
        return p;
    };
}

// The editors a window opens with 新增 and 修改, and the dialogs its table names: each walked
// as a window of its own while the window stays open behind it. A bill takes typing in place
// once its 新增 or 修改 ran.
void Sweep::planEditors(Surface &s, Plan &plan, QWidget *w, bool editors)
{
    auto *bill = qobject_cast<TMdFmBaseBill *>(w);
    const QPointer<QWidget> shownParent(w);
    const std::function<QWidget *()> parentWindow = parentOf(s, w);
    // 修改 first: the record or bill it opens is the window's own, not one a 新增 saved.
    QStringList wanted;
    if (editors)
        wanted << QStringLiteral("修改") << QStringLiteral("新增");
    if (s.extras)
        wanted << s.extras->dialogs;
    QStringList done;
    if (trace()) {
        QStringList all;
        for (const Command &c : commandsOf(w))
            all << c.caption;
        std::fprintf(stderr, "[sweep] %s commands: %s\n", qPrintable(s.label), qPrintable(all.join(QLatin1Char(' '))));
    }
    for (const QString &word : std::as_const(wanted)) {
        Command command;
        for (const Command &c : commandsOf(w))
            if (c.caption.contains(word) && (c.cls == Command::Go || !editors)) {
                command = c;
                break;
            }
        QString actionText;
        if (command.caption.isEmpty() && !editors) {
            // A dialog the window opens from a menu of its own (a right-click's 个人所得税计算器):
            // its action, run as the menu item runs it.
            for (QAction *a : w->findChildren<QAction *>())
                if (a->isEnabled() && a->text().contains(word))
                    actionText = a->text();
            command.caption = actionText;
        }
        if (command.caption.isEmpty() || done.contains(command.caption))
            continue;
        done << command.caption;
        const QString caption = QString(command.caption).remove(QLatin1Char('&'));
        if (bill && (word == QStringLiteral("新增") || word == QStringLiteral("修改"))) {
            Surface inPlace = s;
            inPlace.label = s.label + QStringLiteral(" › ") + caption;
            const bool adding = word == QStringLiteral("新增");
            const WindowExtras *ex = s.extras;
            const QString label = inPlace.label;
            inPlace.ready = [this, adding, ex, label](QWidget *window) {
                auto *b = qobject_cast<TMdFmBaseBill *>(window);
                if (!b)
                    return false;
                if (b->FBillState == EmBrowse) {
                    if (adding && ex && !ex->newDialog.isEmpty())
                        m_seam.armOnce(ex->newDialog, [this, ex, label](QWidget *dialog) {
                            const QStringList p = answerNewDialog(dialog, ex->newDialogText);
                            if (!p.isEmpty())
                                failures << label + QStringLiteral(" | - | its dialog ") + windowName(dialog) + QStringLiteral(" | ") + p.join(QStringLiteral("; "));
                        });
                    plat::Action *a = adding ? static_cast<plat::Action *>(b->ActNew) : static_cast<plat::Action *>(b->ActEdit);
                    const auto shown = [b] {
                        return b->AdsMaster && b->AdsMaster->isActive() && !b->AdsMaster->isEmpty()
                                   ? b->AdsMaster->fieldByName(b->FLinkMainField).asString()
                                   : QString();
                    };
                    const QString before = shown();
                    // A question on the way (another check not finished) is answered to go on.
                    m_seam.answer = Seam::Answer::Leave;
                    a->execute();
                    flushEvents();
                    // A bill its 新增 stores at once (a stock count, made with its lines on the
                    // server) is typed into by 修改 on the bill it made, as a clerk goes on.
                    if (adding && b->FBillState == EmBrowse && !shown().isEmpty() && shown() != before) {
                        b->ActEdit->execute();
                        flushEvents();
                    }
                    m_seam.answer = Seam::Answer::Keep;
                }
                return b->FBillState != EmBrowse;
            };
            plan.push_back([this, inPlace, &plan](QWidget *window) mutable {
                m_seam.clear();
                if (!inPlace.ready(window)) {
                    // The bill shown may not be changed (audited) or the operator may not add one
                    // (no right on a warehouse): nothing to sweep in place, said in the notes.
                    notes << inPlace.label + QStringLiteral(": the bill does not begin (said: %1)").arg(m_seam.texts().join(QStringLiteral(" / ")));
                    return;
                }
                // Its roads run next, before the next command begins: the bill 新增 begins is not
                // the one 修改 left open.
                const size_t at = m_stepAt;
                Plan mine;
                for (const Target &t : discover(inPlace, window))
                    planTarget(inPlace, mine, window, t);
                planProbes(inPlace, mine, window, true);
                // Back to 浏览 before the next command begins.
                mine.push_back([this](QWidget *window) {
                    auto *b = qobject_cast<TMdFmBaseBill *>(window);
                    if (b && b->FBillState != EmBrowse) {
                        m_seam.answer = Seam::Answer::Leave;
                        plat::dropEditors(b);
                        b->ActCancel->execute();
                        flushEvents();
                        m_seam.answer = Seam::Answer::Keep;
                    }
                });
                plan.insert(plan.begin() + std::ptrdiff_t(std::min(at, plan.size())), mine.begin(), mine.end());
            });
            continue;
        }
        const bool listed = s.extras && s.extras->dialogs.contains(word);
        plan.push_back([=, this](QWidget *) { walkDialog(s, caption, command, actionText, {}, QString(), parentWindow, shownParent, listed); });
    }
    if (s.extras)
        for (const WindowExtras::Opener &opener : s.extras->openers)
            plan.push_back([=, this](QWidget *) {
                const QStringList goOn = opener.goOn;
                const std::function<void(QWidget *)> open = opener.open;
                const auto openGoingOn = [this, goOn, open](QWidget *window) {
                    m_seam.goOn = goOn;
                    open(window);
                    m_seam.goOn.clear();
                };
                walkDialog(s, opener.name, Command(), QString(), openGoingOn, opener.windowClass, parentWindow, shownParent, true);
            });
}

// A dialog a window opens (by a command it shows, a menu item of its own, or a service of its
// base window), walked as a window of its own while the window stays open behind it; a parent
// run modally that closed itself is brought up anew to open it again.
void Sweep::walkDialog(const Surface &s, const QString &caption, const Command &command, const QString &actionText,
                       const std::function<void(QWidget *)> &opener, const QString &openedClass, const std::function<QWidget *()> &parentWindow,
                       const QPointer<QWidget> &shownParent, bool listed)
{
    {
        {
            Surface editor;
            editor.label = s.label + QStringLiteral(" › ") + caption;
            editor.listed = listed;
            if (!openedClass.isEmpty()) {
                // A window of the main window's area: found there once it opened.
                editor.modalClass = openedClass;
                editor.find = [this, openedClass] { return formOf(openedClass); };
            }
            const QString parentClass = s.className;
            const bool parentModal = s.modal;
            const std::function<void()> reopenParent = s.open;
            editor.open = [this, parentWindow, command, actionText, opener, parentClass, parentModal, reopenParent, shownParent] {
                const auto press = [command, actionText, opener](QWidget *p) {
                    if (opener) {
                        if (p)
                            opener(p);
                        return;
                    }
                    if (!actionText.isEmpty()) {
                        for (QAction *a : p ? p->findChildren<QAction *>() : QList<QAction *>())
                            if (a->isEnabled() && a->text() == actionText) {
                                a->trigger();
                                return;
                            }
                        return;
                    }
                    QAbstractButton *b = p ? findCommand(p, command) : nullptr;
                    // A window may hold its commands back while it finishes a run (a sheet
                    // calculating after a batch edit): the command is pressed once it is offered.
                    if (b && !b->isEnabled() && !QTest::qWaitFor([b = QPointer<QAbstractButton>(b)] { return !b || b->isEnabled(); }, 3000))
                        return;
                    if (trace() && b)
                        std::fprintf(stderr, "[sweep] pressing %s (enabled %d, visible %d, modal %s)\n", qPrintable(command.caption), b->isEnabled(),
                                     b->isVisible(), QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "-");
                    if (b && b->isEnabled()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        if (trace())
                            if (auto *tool = qobject_cast<QToolButton *>(b); tool && tool->defaultAction())
                                std::fprintf(stderr, "[sweep] pressed %s: action enabled %d, focus %s, modal %s (visible %d)\n", qPrintable(command.caption),
                                             tool->defaultAction()->isEnabled(), qPrintable(describe(QApplication::focusWidget())),
                                             QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "-",
                                             QApplication::activeModalWidget() ? int(QApplication::activeModalWidget()->isVisible()) : -1);
                    } else if (trace())
                        std::fprintf(stderr, "[sweep] no command %s to press\n", qPrintable(command.caption));
                };
                if (parentModal && !(shownParent && shownParent->isVisible())) {
                    // A parent run modally that is gone (it closes itself once its dialog ran):
                    // brought up anew, the command is pressed in it while it is up.
                    m_seam.armOnce(parentClass, press);
                    if (reopenParent)
                        reopenParent();
                    return;
                }
                press(parentWindow());
            };
            walk(editor, [this](Surface &surface, Plan &editorPlan, QWidget *window) {
                surface.className = QString::fromLatin1(window->metaObject()->className());
                surface.label += QStringLiteral(" [") + surface.className + QLatin1Char(']');
                surface.modalClass = surface.className;
                surface.extras = extrasFor(surface.className);
                m_walkedDialogs.insert(surface.className);
                // It opens with the keys in it, the value its first box offers selected.
                QStringList opening;
                dialogOpened(window, surface.label.section(QStringLiteral(" › "), -1).section(QStringLiteral(" ["), 0, 0), opening, false);
                if (!opening.isEmpty())
                    fail(surface, nullptr, QStringLiteral("opening"), opening);
                planWindow(surface, editorPlan, window);
                planEditors(surface, editorPlan, window, false);
            });
        }
    }
}

// ---- finding what can refuse ----------------------------------------------------------------------------

namespace {

QString dateText(plat::DateTimeBox::Kind kind, const QDate &day)
{
    switch (kind) {
    case plat::DateTimeBox::Time: return QStringLiteral("08:30");
    case plat::DateTimeBox::DateTime: return day.toString(Qt::ISODate) + QStringLiteral(" 08:30");
    default: return day.toString(Qt::ISODate);
    }
}

QString refusedDate(plat::DateTimeBox::Kind kind)
{
    switch (kind) {
    case plat::DateTimeBox::Time: return QStringLiteral("25:61");
    case plat::DateTimeBox::DateTime: return QStringLiteral("2024-02-30 08:00");
    default: return QStringLiteral("2024-02-30");
    }
}

// A number one whole digit past what the field holds ("99999999999" for numeric(12,2)); empty
// when the field says no size.
QString pastItsSize(const plat::Field *f)
{
    if (!f || f->precision() <= 0 || f->precision() - f->scale() <= 0 || f->precision() - f->scale() > 30)
        return QString();
    return QString(f->precision() - f->scale() + 1, QLatin1Char('9'));
}

// The same box or cell, refusing a number past its field's size.
Target oversized(const Target &t, const plat::Field *f)
{
    Target big = t;
    big.refused = pastItsSize(f);
    big.rule.clear();
    big.full = false;
    big.oversize = true;
    big.accepted.clear(); // its text taken is driven once, with the box's other refusal
    return big;
}

} // namespace

QList<Target> Sweep::discover(Surface &s, QWidget *w)
{
    QList<Target> numbers, dates, codes, cells, spins, commandBoxes, texts, textCells, others, oversizes;
    QSet<QString> seenFields;
    const auto ruleFor = [&](const QString &field) -> const WindowExtras::Rule * {
        if (s.extras)
            for (const WindowExtras::Rule &r : s.extras->rules)
                if (r.field.compare(field, Qt::CaseInsensitive) == 0 && (!r.applies || r.applies(w)))
                    return &r;
        return nullptr;
    };
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
        if (!takesTyping(w, e))
            continue;
        Target t;
        t.path = pathOf(w, e);
        t.caption = captionInCell(e, w);
        if (t.caption.isEmpty())
            t.caption = e->objectName();
        plat::Field *f = boundField(e);
        if (f)
            t.field = f->name();
        if (auto *date = qobject_cast<plat::DateTimeBox *>(e)) {
            t.kind = Kind::Date;
            t.condition = !f;
            t.refused = refusedDate(date->kind());
            const QDate day = date->isBlank() ? QDate::currentDate() : date->date();
            t.accepted = dateText(date->kind(), day);
            if (date->kind() == plat::DateTimeBox::DateTime && !date->isBlank())
                t.accepted = date->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            if (const WindowExtras::Rule *r = ruleFor(t.field)) {
                t.refused = r->text;
                t.rule = r->message;
            }
            dates << t;
        } else if (f && plat::isNumericType(f->type())) {
            t.kind = Kind::Number;
            t.refused = QStringLiteral("8x0");
            t.accepted = f->type() == plat::FieldType::Integer ? QStringLiteral("37") : QStringLiteral("37.25");
            if (const WindowExtras::Rule *r = ruleFor(t.field)) {
                t.refused = r->text;
                t.rule = r->message;
            }
            numbers << t;
            if (!pastItsSize(f).isEmpty())
                oversizes << oversized(t, f);
        } else if (f && plat::isTextType(f->type()) && f->type() != plat::FieldType::Memo) {
            // A typed code says so only when it is left with a code that names nothing.
            const QString original = e->text();
            activate(w);
            typeInto(e, QStringLiteral("ZQ9"));
            m_seam.clear();
            const bool taken = plat::commitFocusedEditor(e, w);
            flushEvents();
            t.picker = hasPickerButton(e);
            const bool asked = m_seam.questions() > 0;
            if (!taken || m_seam.refusals() > 0 || (t.picker && asked)) {
                t.kind = Kind::Code;
                t.refused = QStringLiteral("ZQ9");
                t.accepted = !original.trimmed().isEmpty() ? original.trimmed()
                             : s.extras && s.extras->codes.contains(t.field) ? s.extras->codes.value(t.field)
                                                                              : QString();
                codes << t;
                plat::dropEditors(w);
            } else {
                // A name the picker only helps to type (a fitter, the parts of an upkeep): any text.
                if (t.picker)
                    notes << s.label + QStringLiteral(": %1 takes any text; its “…” only helps to type it").arg(t.caption);
                typeInto(e, original);
                plat::commitFocusedEditor(e, w);
            }
            m_seam.clear();
            flushEvents();
        }
        if (s.extras && !f && !qobject_cast<plat::DateTimeBox *>(e)) {
            for (const WindowExtras::CommandBox &cb : s.extras->commandBoxes)
                if (cb.name == e->objectName()) {
                    if (cb.setUp)
                        cb.setUp(w);
                    t.kind = Kind::Number;
                    t.caption = cb.caption;
                    t.refused = cb.refused;
                    t.accepted = cb.accepted;
                    t.onlyCommands = true;
                    commandBoxes << t;
                }
            if (s.extras->textBoxes.contains(e->objectName())) {
                t.kind = Kind::Text;
                t.accepted = QStringLiteral("sweep%1.txt").arg(commandBoxes.size() + texts.size() + 1);
                texts << t;
            }
        }
    }
    for (QDateTimeEdit *d : w->findChildren<QDateTimeEdit *>()) {
        if (!d->isVisibleTo(w) || !d->isEnabled() || d->isReadOnly() || d->window() != w->window())
            continue;
        Target t;
        t.kind = Kind::SpinDate;
        t.path = pathOf(w, d);
        t.caption = captionInCell(d, w);
        if (t.caption.isEmpty())
            t.caption = d->objectName();
        t.accepted = QStringLiteral("2024-03-05");
        if (auto *face = qobject_cast<plat::DateEdit *>(d) ? qobject_cast<plat::DateEdit *>(d)->face() : nullptr) {
            // A condition's date box: the program's date box inside, which refuses a day that
            // does not exist as every date box does.
            t.kind = Kind::Date;
            t.path = pathOf(w, face);
            t.refused = QStringLiteral("2024-02-30");
            t.condition = true;
            dates << t;
            continue;
        }
        spins << t;
    }
    // Spin boxes, lists typed into and memos: what is typed takes, and is handed over on the
    // roads out of them.
    const auto plainTarget = [&](QWidget *box, Kind kind, const QString &accepted) {
        Target t;
        t.kind = kind;
        t.path = pathOf(w, box);
        t.caption = captionInCell(box, w);
        if (t.caption.isEmpty())
            t.caption = box->objectName();
        if (const plat::Field *f = boundField(box))
            t.field = f->name();
        t.condition = t.field.isEmpty();
        t.accepted = accepted;
        others << t;
    };
    for (QWidget *box : w->findChildren<QWidget *>()) {
        if (box->window() != w->window() || !box->isVisibleTo(w) || !box->isEnabled())
            continue;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(box); spin && !qobject_cast<QDateTimeEdit *>(box) && !spin->isReadOnly()) {
            // A value beside the one shown, within its range.
            if (auto *whole = qobject_cast<QSpinBox *>(spin))
                plainTarget(spin, Kind::Spin, QString::number(whole->value() < whole->maximum() ? whole->value() + 1 : whole->value() - 1));
            else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin))
                plainTarget(spin, Kind::Spin, QString::number(real->value() < real->maximum() ? real->value() + 1 : real->value() - 1));
        } else if (auto *list = qobject_cast<QComboBox *>(box); list && list->isEditable() && list->lineEdit() && !list->lineEdit()->isReadOnly()) {
            plainTarget(list, Kind::List, QStringLiteral("扫查"));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(box); memo && !memo->isReadOnly()) {
            plainTarget(memo, Kind::Memo, QStringLiteral("扫查备注"));
        } else if (auto *rich = qobject_cast<QTextEdit *>(box); rich && !rich->isReadOnly()) {
            plainTarget(rich, Kind::Memo, QStringLiteral("扫查备注"));
        }
    }
    // A bill being added shows no line yet: one is begun (I增行), as a clerk begins the first.
    if (auto *bill = qobject_cast<TMdFmBaseBill *>(w); bill && bill->FBillState != EmBrowse && bill->AdsDetail
        && bill->AdsDetail->isActive() && bill->AdsDetail->isEmpty() && bill->ActInsertSub->isEnabled()) {
        bill->ActInsertSub->execute();
        flushEvents();
    }
    for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>()) {
        plat::ClientDataSet *ds = g->dataSet();
        if (!g->isVisibleTo(w) || g->isReadOnly() || !ds || !ds->isActive() || g->window() != w->window()
            || !plat::mayBeginUserChange(g, ds))
            continue;
        const int row = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
        if (ds->recordCount() == 0) {
            notes << s.label + QStringLiteral(": the grid ") + g->objectName()
                         + QStringLiteral(" shows no line; its cells are swept where the window shows lines");
            continue;
        }
        if (g->editTriggers() == QAbstractItemView::NoEditTriggers) {
            notes << s.label + QStringLiteral(": the grid ") + g->objectName() + QStringLiteral(" opens no cell for typing");
            continue;
        }
        for (int c : g->visibleColumns()) {
            const plat::GridColumn &col = g->column(c);
            plat::Field *f = ds->findField(col.fieldName);
            if (!f || col.readOnly || f->readOnly() || f->isCalculated())
                continue;
            if (ds->recordCount() > 0 && !(g->model()->flags(g->model()->index(row, c)) & Qt::ItemIsEditable))
                continue;
            Target t;
            t.kind = Kind::Cell;
            t.path = pathOf(w, g);
            t.field = f->name();
            t.caption = g->model()->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QString());
            if (!plat::isNumericType(f->type()) && !plat::isDateTimeType(f->type())) {
                // A text cell takes what is typed; a code cell (one with its "…" picker) refuses
                // a code that names nothing, as a typed-code box does.
                if (!plat::isTextType(f->type()) || f->type() == plat::FieldType::Memo || !col.pickList.isEmpty()
                    || !(g->model()->flags(g->model()->index(row, c)) & Qt::ItemIsEditable))
                    continue;
                const QString original = fieldText(ds, f->name());
                t.accepted = col.button ? original : QStringLiteral("扫查");
                if (col.button) {
                    // A code that names nothing: refused (said), or asked about (a picker offered
                    // by a "not found" question); a cell with its "…" picker never takes it
                    // without a word.
                    t.picker = true;
                    m_seam.clear();
                    m_seam.answer = Seam::Answer::Keep;
                    const bool taken = typeCell(g, row, f->name(), QStringLiteral("ZQ9"));
                    if (!taken || m_seam.refusals() > 0) {
                        t.refused = QStringLiteral("ZQ9");
                        plat::dropEditors(g);
                    } else if (m_seam.questions() == 0) {
                        fail(s, &t, QStringLiteral("Tab over “ZQ9”"),
                             {QStringLiteral("a cell with its “…” picker takes “ZQ9”, a code that names nothing, without a word")});
                    }
                    plat::dropEditors(g);
                    if (fieldText(ds, f->name()) != original)
                        typeCell(g, row, f->name(), original);
                    m_seam.clear();
                    flushEvents();
                }
                if (!t.accepted.isEmpty() || !t.refused.isEmpty())
                    textCells << t;
                continue;
            }
            if (plat::isNumericType(f->type())) {
                t.refused = QStringLiteral("8x0");
                t.accepted = f->type() == plat::FieldType::Integer ? QStringLiteral("37") : QStringLiteral("37.25");
                if (const WindowExtras::Rule *r = ruleFor(t.field)) {
                    t.refused = r->text;
                    t.rule = r->message;
                }
                if (!pastItsSize(f).isEmpty())
                    oversizes << oversized(t, f);
            } else {
                t.refused = f->type() == plat::FieldType::Time ? QStringLiteral("25:61") : QStringLiteral("2024-02-30");
                t.accepted = f->isNull() ? QDate::currentDate().toString(Qt::ISODate) : f->asDateTime().toString(QStringLiteral("yyyy-MM-dd"));
                if (f->type() == plat::FieldType::Time)
                    t.accepted = QStringLiteral("08:30");
            }
            cells << t;
        }
        // A grid whose cells open for no typing here (a list that shows only) is no target.
        if (!cells.isEmpty() && cells.last().path == pathOf(w, g)) {
            const int column = g->columnOfField(cells.last().field);
            const QModelIndex cell = g->model()->index(row, column);
            activate(w);
            g->setFocus(Qt::MouseFocusReason);
            static_cast<QAbstractItemView *>(g)->scrollTo(cell);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
            QTest::keyClick(g->viewport(), Qt::Key_F2);
            QWidget *editor = QApplication::focusWidget();
            const bool opens = editor && editor != g && g->isAncestorOf(editor) && qobject_cast<QLineEdit *>(editor);
            if (opens) {
                QTest::keyClick(editor, Qt::Key_Escape);
                plat::dropEditors(g);
            }
            flushEvents();
            if (!opens) {
                const QString gridPath = pathOf(w, g);
                cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const Target &c) { return c.path == gridPath; }), cells.end());
                notes << s.label + QStringLiteral(": the grid ") + g->objectName() + QStringLiteral(" opens no cell for typing");
            }
        }
    }
    if (s.extras)
        for (QList<Target> *list : {&numbers, &dates, &codes, &cells})
            for (Target &t : *list)
                if (s.extras->accepted.contains(t.field)) {
                    // "=": the value the field holds, typed again.
                    const QString text = s.extras->accepted.value(t.field);
                    if (text != QLatin1String("="))
                        t.accepted = text;
                    else if (QWidget *box = resolve(w, t.path); box && t.kind != Kind::Cell)
                        t.accepted = qobject_cast<QLineEdit *>(box) ? qobject_cast<QLineEdit *>(box)->text() : t.accepted;
                    else if (auto *g = qobject_cast<plat::DataGrid *>(resolve(w, t.path)); g && g->dataSet())
                        t.accepted = g->dataSet()->fieldByName(t.field).asString();
                }
    // Every road for the first of each kind (a box a field's own rule refuses first); Tab and
    // one command for the others.
    for (QList<Target> *list : {&numbers, &dates, &cells})
        std::stable_sort(list->begin(), list->end(), [](const Target &a, const Target &b) { return !a.rule.isEmpty() && b.rule.isEmpty(); });
    QList<Target> out;
    for (QList<Target> *list : {&numbers, &dates, &codes, &cells, &spins, &commandBoxes, &texts, &textCells, &others}) {
        for (int i = 0; i < list->size(); ++i) {
            Target t = list->at(i);
            t.full = i == 0;
            if (seenFields.contains(t.path + QLatin1Char('|') + t.field))
                continue;
            seenFields.insert(t.path + QLatin1Char('|') + t.field);
            out << t;
        }
    }
    // A number past its field's size, in every number box and cell that says its size.
    QSet<QString> seenOversize;
    for (const Target &t : std::as_const(oversizes))
        if (!seenOversize.contains(t.path + QLatin1Char('|') + t.field)) {
            seenOversize.insert(t.path + QLatin1Char('|') + t.field);
            out << t;
        }
    QStringList found;
    for (const Target &t : std::as_const(out))
        found << (t.caption.isEmpty() ? t.field : t.caption) + QLatin1Char(':') + kindText(t.kind) + (t.oversize ? QStringLiteral(" past its size") : QString()) + (t.full ? QStringLiteral("*") : QString());
    notes << s.label + QStringLiteral(": ") + (found.isEmpty() ? QStringLiteral("no box that refuses text") : found.join(QStringLiteral(", ")));
    if (found.isEmpty()) {
        // Why nothing here refuses text: said, never passed over unseen.
        QStringList free;
        int grids = 0;
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            if (takesTyping(w, e) && e->isVisible())
                free << captionInCell(e, w);
        for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>())
            grids += g->isVisible() && g->window() == w->window();
        QString why;
        if (!free.isEmpty())
            why = QStringLiteral("its boxes take any text (%1): none holds a number, a date or a code").arg(free.join(QStringLiteral(", ")));
        else if (grids > 0)
            why = QStringLiteral("it shows rows only: no box to type into, and no grid cell opens for typing");
        else
            why = QStringLiteral("it has no box to type into: only lists, ticks and buttons");
        nothingRefuses << s.label + QStringLiteral(": ") + why;
    }
    return out;
}

// ---- typing -------------------------------------------------------------------------------------------------------

void Sweep::typeInto(QWidget *box, const QString &text)
{
    m_typedIn = box;
    for (QWidget *p = box->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<plat::DataGrid *>(p))
            m_typedIn = p; // a cell's editor: its grid
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(box, Qt::Key_Control);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace); // a key with a text of its own, as a dialog that keeps its keys lets through
    else
        keysInto(box, text);
}

// Types `text` into the target as a clerk does and fills in what the road needs to know; false
// when the target takes no typing now (with why).
bool Sweep::typeTarget(QWidget *w, const Target &t, const QString &text, Ctx &c, QString *why)
{
    c.window = w;
    c.text = text;
    c.inMdi = frameOf(w) != nullptr;
    activate(w);
    if (t.kind == Kind::Cell) {
        auto *g = qobject_cast<plat::DataGrid *>(resolve(w, t.path));
        if (!g || !g->isVisible()) {
            *why = QStringLiteral("the grid is not shown");
            return false;
        }
        c.grid = g;
        c.box = g;
        c.ds = g->dataSet();
        c.field = t.field;
        c.column = g->columnOfField(t.field);
        if (!c.ds || c.column < 0) {
            *why = QStringLiteral("the grid has no such column now");
            return false;
        }
        c.row = g->currentIndex().isValid() ? g->currentIndex().row() : 0;
        if (auto *bill = qobject_cast<TMdFmBaseBill *>(w); bill && g->model()->rowCount() == 0 && bill->ActInsertSub->isEnabled()) {
            bill->ActInsertSub->execute();
            flushEvents();
        }
        if (g->model()->rowCount() == 0) {
            *why = QStringLiteral("no line to type into");
            return false;
        }
        const QModelIndex cell = g->model()->index(c.row, c.column);
        g->setFocus(Qt::MouseFocusReason);
        if (cell.isValid()) {
            static_cast<QAbstractItemView *>(g)->scrollTo(cell);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        }
        QTest::keyClick(g->viewport(), Qt::Key_F2);
        QWidget *editor = QApplication::focusWidget();
        if (!editor || editor == g || !g->isAncestorOf(editor)) {
            // An empty grid begins its line with the first key.
            QTest::keyClick(g->viewport(), Qt::Key_0);
            editor = QApplication::focusWidget();
        }
        auto *line = qobject_cast<QLineEdit *>(editor);
        if (!line || !g->isAncestorOf(line)) {
            *why = QStringLiteral("the cell does not open for typing");
            return false;
        }
        c.row = g->currentIndex().row();
        c.recNo = c.ds->recNo();
        c.before = fieldText(c.ds, t.field);
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(line, Qt::Key_Control);
        keysInto(line, text);
        m_typedIn = g;
        c.typing = line;
        if (line->text() != text) {
            *why = QStringLiteral("the cell shows %1 after %2 was typed").arg(quoted(line->text()), quoted(text));
            return false;
        }
        return true;
    }
    QWidget *box = resolve(w, t.path);
    if (!box || !box->isVisible() || !box->isEnabled()) {
        // A box on a tab page not in front: brought forward as a clerk does.
        if (box && box->isEnabled())
            plat::keepKeysIn(box);
        if (!box || !box->isVisible() || !box->isEnabled()) {
            *why = QStringLiteral("the box is not there to type into");
            return false;
        }
    }
    c.box = box;
    c.ds = boundDataSet(box);
    c.field = t.field;
    c.recNo = c.ds ? c.ds->recNo() : 0;
    c.before = c.ds ? fieldText(c.ds, t.field) : QString();
    // A spin box, a list typed into (the keys go to the list, which has the focus, as a
    // clerk's do) or a memo: typed over whole.
    auto *list = qobject_cast<QComboBox *>(box);
    if (qobject_cast<QAbstractSpinBox *>(box) || (list && list->lineEdit()) || qobject_cast<QPlainTextEdit *>(box)
        || qobject_cast<QTextEdit *>(box)) {
        typeInto(box, text);
        c.typing = box;
        if (list && list->currentText() != text) {
            *why = QStringLiteral("the list shows %1 after %2 was typed").arg(quoted(list->currentText()), quoted(text));
            return false;
        }
        return true;
    }
    auto *line = qobject_cast<QLineEdit *>(box);
    if (!line || line->isReadOnly()) {
        *why = QStringLiteral("the box takes no typing now");
        return false;
    }
    typeInto(line, text);
    c.typing = line;
    if (line->text() != text) {
        *why = QStringLiteral("the box shows %1 after %2 was typed").arg(quoted(line->text()), quoted(text));
        return false;
    }
    return true;
}

// ---- the roads of one target ----------------------------------------------------------------------------------

namespace {

// A click on the window tab bar's tab of `window`.
void clickTabOf(TfmMain *main, QWidget *window)
{
    auto *form = qobject_cast<plat::Form *>(window);
    QTabBar *tabs = main->tabSet();
    for (int i = 0; form && i < tabs->count(); ++i)
        if (tabs->tabData(i).toULongLong() == form->handle())
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
}

} // namespace

QList<Sweep::Road> Sweep::roadsFor(const Surface &s, QWidget *w, const Target &t, bool refusedText)
{
    QList<Road> roads;
    const bool cell = t.kind == Kind::Cell;
    const auto key = [&](const QString &name, Qt::Key k, Qt::KeyboardModifiers m, RoadKind kind) {
        roads << Road{name, kind, [k, m](Ctx &c) {
                          if (!c.typing)
                              return false;
                          QTest::keyClick(c.typing, k, m);
                          return true;
                      }};
    };
    // A command of the window pressed by mouse (not there now when greyed by a road before).
    const auto byMouse = [](const QString &name, RoadKind kind, const Command &cmd) {
        return Road{name, kind, [cmd](Ctx &c) {
                        QAbstractButton *b = c.window ? findCommand(c.window, cmd) : nullptr;
                        if (!b || !b->isEnabled())
                            return false;
                        QTest::mouseClick(b, Qt::LeftButton);
                        return true;
                    }};
    };
    // A click into the first other box of the window that takes typing (besides `self`).
    const auto clickElsewhere = [&](const QWidget *self) {
        for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
            if (e == self || (self && self->isAncestorOf(e)) || !takesTyping(w, e) || !e->isVisible())
                continue;
            const QString other = pathOf(w, e);
            roads << Road{QStringLiteral("a click into another box (") + plat::editorCaption(e, e->objectName()) + QLatin1Char(')'),
                          RoadKind::Leave, [other](Ctx &c) {
                              QWidget *box = c.window ? resolve(c.window, other) : nullptr;
                              if (!box || !box->isVisible())
                                  return false;
                              c.clicked = box;
                              QTest::mouseClick(box, Qt::LeftButton);
                              return true;
                          }};
            return;
        }
    };
    const bool inMdi = frameOf(w) != nullptr;
    const QList<Command> commands = commandsOf(w);
    // A refused text stops every command before it runs: only what the window's table passes
    // over is left out here (the base windows' printing and deleting are refused like any).
    const auto passedOver = [&](const Command &cmd) {
        if (s.extras)
            for (const WindowExtras::PassOver &p : s.extras->passOver)
                if (cmd.caption.contains(p.caption))
                    return true;
        return false;
    };
    if (t.kind == Kind::SpinDate) {
        // A date box of the spin kind: a typed date must take (only the accepted text).
        if (!refusedText)
            key(QStringLiteral("Tab"), Qt::Key_Tab, Qt::NoModifier, RoadKind::Leave);
        return roads;
    }
    if (t.kind == Kind::Spin || t.kind == Kind::List || t.kind == Kind::Memo) {
        // What is typed takes: handed over as the box is left (a memo keeps its Tab: a click
        // leaves it), by the save, and asked about by the close of a window that holds it.
        if (refusedText)
            return roads;
        // The save first: a road before it would leave the text handed over, unsaved, in the
        // record it then counts.
        for (const Command &cmd : commands)
            if (cmd.cls == Command::Go && !passedOver(cmd) && (cmd.caption.contains(QStringLiteral("保存")) || cmd.caption.contains(QStringLiteral("确定")))) {
                roads << byMouse(QString(cmd.caption).remove(QLatin1Char('&')) + QStringLiteral(" by mouse"), RoadKind::Command, cmd);
                break;
            }
        if (t.kind != Kind::Memo)
            key(QStringLiteral("Tab"), Qt::Key_Tab, Qt::NoModifier, RoadKind::Leave);
        else
            clickElsewhere(resolve(w, t.path));
        roads << Road{QStringLiteral("the title bar"), RoadKind::Close, [](Ctx &c) {
                          if (!c.window)
                              return false;
                          closeWindow(c.window);
                          return true;
                      }};
        return roads;
    }
    if (t.kind == Kind::Text) {
        // A change held by the window: every close asks the window's own question.
        roads << Road{QStringLiteral("the title bar"), RoadKind::Close, [](Ctx &c) {
                          if (!c.window)
                              return false;
                          closeWindow(c.window);
                          return true;
                      }};
        key(QStringLiteral("Esc"), Qt::Key_Escape, Qt::NoModifier, RoadKind::EscKey);
        if (inMdi) {
            roads << sessionEndRoads();
        }
        return roads;
    }
    if (t.onlyCommands) {
        for (const Command &cmd : commands) {
            if (passedOver(cmd))
                continue;
            const RoadKind kind = cmd.cls == Command::Cancel ? RoadKind::Cancel : cmd.cls == Command::Close ? RoadKind::Close : RoadKind::Command;
            roads << byMouse(QString(cmd.caption).remove(QLatin1Char('&')) + QStringLiteral(" by mouse"), kind, cmd);
            if (!cmd.letter.isNull() && cmd.letter.isLetter() && refusedText)
                roads << Road{QString(cmd.caption).remove(QLatin1Char('&')) + QStringLiteral(" by Alt+") + cmd.letter.toUpper(), kind,
                              [cmd](Ctx &c) {
                                  QAbstractButton *b = c.window ? findCommand(c.window, cmd) : nullptr;
                                  if (!b || !b->isEnabled())
                                      return false;
                                  QWidget *focus = QApplication::focusWidget();
                                  QTest::keyClick(focus && c.window->isAncestorOf(focus) ? focus : c.window.data(),
                                                  Qt::Key(Qt::Key_A + (cmd.letter.toUpper().unicode() - 'A')), Qt::AltModifier);
                                  return true;
                              }};
        }
        return roads;
    }
    key(QStringLiteral("Tab"), Qt::Key_Tab, Qt::NoModifier, RoadKind::Leave);
    if (!t.full) {
        if (t.oversize)
            key(QStringLiteral("Enter"), Qt::Key_Return, Qt::NoModifier, RoadKind::Leave);
        if (refusedText)
            for (const Command &cmd : commands)
                if (cmd.cls == Command::Go && !passedOver(cmd)) {
                    roads << byMouse(cmd.caption + QStringLiteral(" by mouse"), RoadKind::Command, cmd);
                    break;
                }
        return roads;
    }
    key(QStringLiteral("Shift+Tab"), Qt::Key_Backtab, Qt::ShiftModifier, RoadKind::Leave);
    key(QStringLiteral("Enter"), Qt::Key_Return, Qt::NoModifier, RoadKind::Leave);
    // An arrow leaves a cell for the row beside it (the grid's first and last rows have none
    // above or below), and may only move the caret in a box: either way, what it did is checked.
    key(QStringLiteral("↓"), Qt::Key_Down, Qt::NoModifier, RoadKind::Caret);
    key(QStringLiteral("↑"), Qt::Key_Up, Qt::NoModifier, RoadKind::Caret);
    key(QStringLiteral("→"), Qt::Key_Right, Qt::NoModifier, RoadKind::Caret);
    key(QStringLiteral("←"), Qt::Key_Left, Qt::NoModifier, RoadKind::Caret);
    key(QStringLiteral("Esc"), Qt::Key_Escape, Qt::NoModifier, RoadKind::EscKey);
    // Another box: the first other one that takes typing on the same page.
    QWidget *self = resolve(w, t.path);
    clickElsewhere(self);
    // Another grid row: of the cell's own grid, or of a grid beside the box.
    for (plat::DataGrid *g : w->findChildren<plat::DataGrid *>()) {
        if (!g->isVisible() || g->model()->rowCount() < 2 || g->window() != w->window())
            continue;
        if (cell && pathOf(w, g) != t.path)
            continue;
        const QString gridPath = pathOf(w, g);
        roads << Road{QStringLiteral("a click on another row of ") + (g->objectName().isEmpty() ? QStringLiteral("the grid") : g->objectName()),
                      (RoadKind::Leave), [gridPath](Ctx &c) {
                          auto *grid = qobject_cast<plat::DataGrid *>(c.window ? resolve(c.window, gridPath) : nullptr);
                          if (!grid || grid->model()->rowCount() < 2)
                              return false;
                          const int here = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
                          const int other = here == 0 ? 1 : 0;
                          const QList<int> columns = grid->visibleColumns();
                          const int column = c.grid == grid && c.column >= 0 ? c.column : (columns.isEmpty() ? 0 : columns.first());
                          const QModelIndex at = grid->model()->index(other, column);
                          static_cast<QAbstractItemView *>(grid)->scrollTo(at);
                          QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
                          return true;
                      }};
        break;
    }
    // Another tab page.
    const PageChoice page = anotherPage(w, self);
    if (page.bar) {
        const QString barPath = pathOf(w, page.bar);
        // A page switch hides the box when it is on one of the pages, and so leaves it; a tab bar
        // elsewhere in the window is a click beside the box, which may leave it or not.
        bool onPages = false;
        for (const QWidget *p = self; p && p != w; p = p->parentWidget())
            if (const auto *tabs = qobject_cast<const QTabWidget *>(p); tabs && tabs->tabBar() == page.bar)
                onPages = true;
        roads << Road{QStringLiteral("a click on another tab page (") + page.bar->tabText(page.other) + QLatin1Char(')'),
                      onPages ? RoadKind::Leave : RoadKind::MenuTitle,
                      [barPath](Ctx &c) {
                          auto *bar = qobject_cast<QTabBar *>(c.window ? resolve(c.window, barPath) : nullptr);
                          if (!bar)
                              return false;
                          int other = -1;
                          for (int i = 0; i < bar->count() && other < 0; ++i)
                              if (i != bar->currentIndex() && bar->isTabEnabled(i) && bar->isTabVisible(i))
                                  other = i;
                          if (other < 0)
                              return false;
                          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
                          return true;
                      }};
    }
    // Every visible command, by mouse and by its letter; the box's own picker button ("…" beside
    // it) is no road out of it: the picker opened beside the box looks the typed code up.
    const auto ownPicker = [&](const Command &cmd) {
        QAbstractButton *b = findCommand(w, cmd);
        if (!b || !self || b->parentWidget() != self->parentWidget() || QString(cmd.caption).remove(QLatin1Char('.')).remove(QChar(0x2026)).size() > 0)
            return false;
        const QRect box = self->geometry();
        const QRect button = b->geometry();
        return button.top() < box.bottom() && button.bottom() > box.top() && button.left() >= box.right() - 2
               && button.left() - box.right() < 40;
    };
    for (const Command &cmd : commands) {
        if (passedOver(cmd) || ownPicker(cmd))
            continue;
        if (!refusedText && cmd.cls == Command::Go)
            continue; // an accepted text rides the one save below
        const RoadKind kind = cmd.cls == Command::Cancel ? RoadKind::Cancel : cmd.cls == Command::Close ? RoadKind::Close : RoadKind::Command;
        const QString shown = QString(cmd.caption).remove(QLatin1Char('&'));
        roads << byMouse(shown + QStringLiteral(" by mouse"), kind, cmd);
        if (!cmd.letter.isNull() && refusedText)
            roads << Road{shown + QStringLiteral(" by Alt+") + cmd.letter.toUpper(), kind, [cmd](Ctx &c) {
                              QAbstractButton *b = c.window ? findCommand(c.window, cmd) : nullptr;
                              if (!b || !b->isEnabled())
                                  return false;
                              QWidget *focus = QApplication::focusWidget();
                              const Qt::Key k = Qt::Key(Qt::Key_A + (cmd.letter.toUpper().unicode() - 'A'));
                              QTest::keyClick(focus && c.window->isAncestorOf(focus) ? focus : c.window.data(),
                                              cmd.letter.isDigit() ? Qt::Key(Qt::Key_0 + (cmd.letter.unicode() - '0')) : k,
                                              Qt::AltModifier);
                              return true;
                          }};
    }
    if (!refusedText) {
        // The save: the value is handed over once, and stored once.
        for (const Command &cmd : commands)
            if (cmd.cls == Command::Go && !passedOver(cmd)
                && (cmd.caption.contains(QStringLiteral("保存")) || cmd.caption.contains(QStringLiteral("确定")))) {
                roads << byMouse(QString(cmd.caption).remove(QLatin1Char('&')) + QStringLiteral(" by mouse"), RoadKind::Command, cmd);
                break;
            }
    }
    roads << Road{QStringLiteral("the title bar"), (RoadKind::Close), [](Ctx &c) {
                      if (!c.window)
                          return false;
                      closeWindow(c.window);
                      return true;
                  }};
    // The title bar's minimise and back (by the window tab bar in the main window's area, by
    // the task bar for a window of its own): a window out of sight holds nothing up meanwhile.
    // Once for each window: over the first box swept in full.
    if (refusedText && !m_minimised.contains(s.label)) {
        m_minimised.insert(s.label);
        TfmMain *main = &m_main;
        roads << Road{QStringLiteral("the title bar's minimise, and back"), RoadKind::MenuTitle, [main](Ctx &c) {
                          QMdiSubWindow *frame = c.window ? frameOf(c.window) : nullptr;
                          QWidget *shown = frame ? static_cast<QWidget *>(frame) : c.window.data();
                          if (!shown || (!frame && !(shown->windowFlags() & Qt::WindowMinimizeButtonHint)))
                              return false;
                          shown->showMinimized();
                          flushEvents();
                          if (trace())
                              std::fprintf(stderr, "[sweep]     minimised %s: main minimised %d, modal %s, together %d, state %d\n", qPrintable(windowName(shown)),
                                           int(main->isMinimized()), qPrintable(windowName(QApplication::activeModalWidget())),
                                           int(shown->findChild<QObject *>(QStringLiteral("minimisedTogether")) != nullptr), int(shown->windowState()));
                          // The main window shown and taking no clicks, held by a modal window
                          // minimised out of sight.
                          for (QWidget *top : QApplication::topLevelWidgets())
                              if (top->isVisible() && top->isModal() && top->isMinimized() && main->isVisible() && !main->isMinimized())
                                  c.heldBy = top;
                          if (frame) {
                              clickTabOf(main, c.window);
                              flushEvents();
                              // Its own tab, current already, changes nothing: the frame's restore
                              // button brings it back.
                              if (frame->isMinimized())
                                  frame->showNormal();
                          } else if (c.window) {
                              c.window->showNormal();
                              c.window->activateWindow();
                              QApplication::setActiveWindow(c.window);
                          }
                          return true;
                      }};
    }
    if (inMdi) {
        TfmMain *main = &m_main;
        roads << Road{QStringLiteral("the main menu's title"), (RoadKind::MenuTitle), [main](Ctx &) {
                          QMenuBar *bar = main->menuBar();
                          QAction *title = nullptr;
                          for (QAction *a : bar->actions())
                              if (a->isVisible() && a->menu()) {
                                  title = a;
                                  break;
                              }
                          if (!title)
                              return false;
                          QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
                          flushEvents();
                          // Closed as a click beside the menu closes it.
                          while (QWidget *popup = QApplication::activePopupWidget())
                              popup->close();
                          flushEvents();
                          return true;
                      }};
        // Another window comes forward by the quick bar: opened anew, or open behind this one
        // already (brought forward, not opened); and by the window tab bar. The other window is
        // opened or closed before the text is typed, by the quick bar and this window's tab, as
        // a clerk would have it: left open by the roads before, a refused text would never meet
        // a window brought forward, closed, the tab bar would have no other window to go to.
        const QString neighbour = m_neighbour;
        const auto quickButton = [main, neighbour]() -> QWidget * {
            for (QAction *a : main->quickBar()->actions())
                if (TfmMain::quickModule(a->objectName().mid(2).toInt()).endsWith(QLatin1Char(';') + neighbour))
                    return main->quickBar()->widgetForAction(a);
            return nullptr;
        };
        const auto neighbourOpen = [this, main, neighbour, quickButton](bool open) {
            return [this, main, neighbour, quickButton, open](QWidget *window) {
                QWidget *other = formOf(neighbour);
                if (!open && other) {
                    m_seam.answer = Seam::Answer::Leave;
                    closeWindow(other);
                    flushEvents();
                    m_seam.answer = Seam::Answer::Keep;
                } else if (open && !other) {
                    if (QWidget *button = quickButton()) {
                        QTest::mouseClick(button, Qt::LeftButton);
                        flushEvents();
                        clickTabOf(main, window);
                    }
                }
                m_seam.clear();
            };
        };
        const auto byQuickBar = [main, quickButton](Ctx &c) {
            QWidget *button = quickButton();
            if (!button || !c.window)
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            flushEvents();
            QMdiSubWindow *front = main->mdiArea()->activeSubWindow();
            if (front && front->widget() != c.window)
                c.switched = front->widget();
            clickTabOf(main, c.window);
            return true;
        };
        roads << Road{QStringLiteral("another window by the quick bar, and back by the window tab bar"), RoadKind::Switch, byQuickBar,
                      neighbourOpen(false)};
        roads << Road{QStringLiteral("another window open behind, by the quick bar, and back by the window tab bar"), RoadKind::Switch,
                      byQuickBar, neighbourOpen(true)};
        roads << Road{QStringLiteral("another window by the window tab bar, and back"), RoadKind::Switch,
                      [main](Ctx &c) {
                          QTabBar *tabs = main->tabSet();
                          auto *form = qobject_cast<plat::Form *>(c.window);
                          if (!form)
                              return false;
                          int own = -1, other = -1;
                          for (int i = 1; i < tabs->count(); ++i) {
                              if (tabs->tabData(i).toULongLong() == form->handle())
                                  own = i;
                              else if (other < 0)
                                  other = i;
                          }
                          if (own < 0 || other < 0)
                              return false;
                          QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(other).center());
                          flushEvents();
                          QMdiSubWindow *front = main->mdiArea()->activeSubWindow();
                          if (front && front->widget() != c.window)
                              c.switched = front->widget();
                          QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(own).center());
                          return true;
                      },
                      neighbourOpen(true)};
        // Over the refused text: a text taken rides the same give-back.
        if (t.full && refusedText)
            roads << lockRoads();
        roads << sessionEndRoads();
    }
    return roads;
}

// The roads that end the session over a window of the main window's area: 重新登录 and the
// program's exit, each from its menu command.
QList<Sweep::Road> Sweep::sessionEndRoads()
{
    const auto fromMenu = [this](const QString &name, RoadKind kind, const QString &command) {
        return Road{name, kind, [this, command](Ctx &) {
                        TxAction *entry = menuEntry(command);
                        if (!entry)
                            return false;
                        entry->trigger();
                        return true;
                    }};
    };
    return {fromMenu(QStringLiteral("重新登录"), RoadKind::Relogon, QStringLiteral("$RELOGON")),
            fromMenu(QStringLiteral("the program's exit"), RoadKind::Exit, QStringLiteral("$EXITSYSTEM"))};
}

// The roads that put a window run modally over the box and take it away: the lock (锁定程序,
// then the password typed where the keys are and Enter) and 重新登录 answered 否.
QList<Sweep::Road> Sweep::lockRoads()
{
    Road lock{QStringLiteral("锁定程序, then the password and Enter"), RoadKind::Lock, [this](Ctx &) {
                  TxAction *entry = menuEntry(QStringLiteral("$LOCKSYSTEM"));
                  if (!entry)
                      return false;
                  m_seam.armModal(QStringLiteral("TFmLock"), [](QWidget *box) { unlock(box); });
                  entry->trigger();
                  m_seam.disarmModal();
                  return true;
              }};
    Road no{QStringLiteral("重新登录, answered 否"), RoadKind::Lock, [this](Ctx &) {
                TxAction *entry = menuEntry(QStringLiteral("$RELOGON"));
                if (!entry)
                    return false;
                m_seam.shellGoesOn = false;
                entry->trigger();
                return true;
            }};
    return {lock, no};
}

QStringList Sweep::answerNewDialog(QWidget *dialog, const QString &text)
{
    QStringList p = lookAtOpening(dialog, QStringLiteral("新增"));
    const QPointer<QWidget> alive(dialog);
    QWidget *focus = QApplication::focusWidget();
    if (trace())
        std::fprintf(stderr, "[sweep]     %s opens with the keys in %s\n", qPrintable(windowName(dialog)), qPrintable(describe(focus)));
    if (focus && dialog->isAncestorOf(focus))
        keysInto(focus, text);
    QAbstractButton *ok = nullptr;
    for (const Command &c : commandsOf(dialog))
        if (c.cls == Command::Go && !ok && (c.caption.contains(QStringLiteral("确定")) || c.caption.contains(QStringLiteral("保存"))))
            ok = findCommand(dialog, c);
    const int saidBefore = int(m_seam.said.size());
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
    flushEvents();
    if (alive && alive->isVisible()) {
        QStringList said;
        for (int i = saidBefore; i < m_seam.said.size(); ++i)
            said << m_seam.said[i].text;
        p << QStringLiteral("%1 typed where the keys are (%2) is not taken: its 确定 says %3").arg(text, describe(focus), said.join(QStringLiteral(" / ")));
    }
    return p;
}

bool Sweep::unlock(QWidget *lock)
{
    // As the desk gives the lock the keys; the password typed where they are, and Enter.
    lock->activateWindow();
    QApplication::setActiveWindow(lock);
    flushEvents();
    const QPointer<QWidget> alive(lock);
    if (QWidget *focus = QApplication::focusWidget(); focus && lock->isAncestorOf(focus)) {
        keysInto(focus, zentor::TestServer::demoPassword());
        QTest::keyClick(focus, Qt::Key_Return);
        flushEvents();
    }
    if (!alive || !alive->isVisible())
        return true;
    // Left locked, the program would take no more keys: unlocked by hand, and said.
    if (auto *password = lock->findChild<QLineEdit *>(QStringLiteral("EdPasswd")))
        password->setText(zentor::TestServer::demoPassword());
    if (auto *ok = lock->findChild<QAbstractButton *>(QStringLiteral("BtnOk")))
        ok->click();
    flushEvents();
    return false;
}

void Sweep::planTarget(Surface &s, Plan &plan, QWidget *w, const Target &t)
{
    for (const bool refusedText : {true, false}) {
        // A typed-code box of a new record takes no code the sweep knows: Tab and Enter over it
        // emptied still go on to the next box.
        const bool emptied = !refusedText && t.accepted.isEmpty() && t.kind == Kind::Code;
        if (!refusedText && t.accepted.isEmpty() && !emptied)
            continue;
        if (refusedText && t.refused.isEmpty())
            continue;
        for (const Road &road : roadsFor(s, w, t, refusedText)) {
            if (emptied && road.name != QLatin1String("Tab") && road.name != QLatin1String("Enter"))
                continue;
            const Surface surface = s;
            plan.push_back([this, surface, t, road, refusedText](QWidget *window) { runRoad(surface, window, t, road, refusedText); });
        }
    }
    if (t.picker)
        for (const EllipsisRoad road : {EllipsisRoad::NotFoundNo, EllipsisRoad::NotFoundYes, EllipsisRoad::Taken, EllipsisRoad::CtrlEnter}) {
            const Surface surface = s;
            plan.push_back([this, surface, t, road](QWidget *window) { probeEllipsis(surface, window, t, road); });
        }
}

} // namespace sweep
