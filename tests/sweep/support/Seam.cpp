#include "Seam.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <algorithm>
#include <utility>

namespace sweep {

namespace {

// How often a message's window came up: a give-back of one that went is stale once the next
// came up (that one gives the activation back itself).
int g_showings = 0;

// A message's window in front, active and focused while it is answered; then the window behind
// it active again, as closing a message box leaves it.
struct Shown
{
    Shown(QWidget *box, QWidget *home)
        : box(box), behind(QApplication::activeWindow()), focus(QApplication::focusWidget()), home(home)
    {
        ++g_showings;
        box->show();
        box->activateWindow();
        QApplication::setActiveWindow(box);
        box->findChild<QLineEdit *>()->setFocus(Qt::ActiveWindowFocusReason);
        QCoreApplication::processEvents();
    }
    ~Shown()
    {
        box->hide();
        QCoreApplication::processEvents();
        // Closing a message box gives the activation back to the window it came up over: the
        // window that was active, unless a modal window blocks it (then the modal one on top);
        // a window of the modal one's own (its find dialog) is not blocked by it.
        QWidget *back = QApplication::activeModalWidget();
        const auto ownedBy = [](const QWidget *owner, const QWidget *w) {
            for (const QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
                if (p == owner)
                    return true;
            return false;
        };
        if (!back || back == box || (behind && behind->isVisible() && behind != box && ownedBy(back, behind)))
            back = behind;
        if (!back || !back->isVisible())
            back = home;
        // As on a desk, the window manager's activation comes as an event once the program
        // is back in its event loop, not while the code that said the message goes on: what that
        // code does to the keys meanwhile (a cell's editor closed) stands as it would. A desk
        // gives it back before any later message comes up: once one did, this one is past.
        QTimer::singleShot(0, qApp, [back = QPointer<QWidget>(back), box = QPointer<QWidget>(box), showing = g_showings] {
            if (showing != g_showings)
                return;
            QWidget *active = QApplication::activeWindow();
            if (back && back->isVisible() && (!active || active == box || !active->isVisible())) {
                back->activateWindow();
                QApplication::setActiveWindow(back);
            }
        });
    }
    QWidget *box;
    QPointer<QWidget> behind;
    QPointer<QWidget> focus;
    QPointer<QWidget> home;
};

} // namespace

Seam::Seam()
{
    m_box = std::make_unique<QWidget>();
    m_box->setWindowTitle(QStringLiteral("提示信息"));
    m_box->setWindowModality(Qt::ApplicationModal);
    auto *focusTaker = new QLineEdit(m_box.get());
    (new QVBoxLayout(m_box.get()))->addWidget(focusTaker);
    m_previous = plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *out) { return handle(r, out); });
    QObject::connect(qApp, &QApplication::focusChanged, m_box.get(), [this](QWidget *old, QWidget *now) {
        if (old && now && old->window() != now->window() && old->window() != m_box.get()) {
            m_leftFocus = old;
            m_leftFor = now->window();
        }
    });
}

Seam::~Seam()
{
    plat::setModalHandler(m_previous);
}

bool Seam::isShellQuestion(const QString &text)
{
    return text.contains(QStringLiteral("您确定退出系统吗")) || text.contains(QStringLiteral("确定重新登录吗"));
}

void Seam::clear()
{
    said.clear();
    dialogs.clear();
    m_firstNoted = false;
    m_firstFocus = nullptr;
    m_firstActive = nullptr;
}

void Seam::noteFirst(QWidget *dialog)
{
    if (m_firstNoted)
        return;
    m_firstNoted = true;
    m_firstFocus = QApplication::focusWidget();
    m_firstActive = QApplication::activeWindow();
    if (dialog && m_leftFor == dialog && (!m_firstFocus || dialog->isAncestorOf(m_firstFocus) || m_firstActive == dialog)) {
        m_firstFocus = m_leftFocus;
        m_firstActive = m_leftFocus ? m_leftFocus->window() : nullptr;
    }
}

int Seam::refusals() const
{
    int n = 0;
    for (const Said &s : said)
        n += !s.question || s.declinesText;
    return n;
}

int Seam::questions() const
{
    int n = 0;
    for (const Said &s : said)
        n += s.question && !s.shell && !s.declinesText;
    return n;
}

QStringList Seam::texts() const
{
    QStringList out;
    for (const Said &s : said)
        out << (s.question ? QStringLiteral("?") : QString()) + QString(s.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString());
    return out;
}

QStringList Seam::takeProgramErrors()
{
    return std::exchange(m_programErrors, {});
}

QString Seam::lastMessage() const
{
    for (auto it = said.crbegin(); it != said.crend(); ++it)
        if (!it->question)
            return it->text;
    return QString();
}

QPointer<QWidget> Seam::focusAtFirstMessage() const
{
    return m_firstFocus;
}

bool Seam::saidBeforeAsking() const
{
    for (const Said &s : said) {
        if (!s.question || s.declinesText)
            return true;
        if (!s.shell)
            return false;
    }
    return false;
}

void Seam::armModal(const QString &className, std::function<void(QWidget *)> job)
{
    m_modalClass = className;
    m_job = std::move(job);
    m_modalRan = false;
}

void Seam::armOnce(const QString &className, std::function<void(QWidget *)> job)
{
    m_once.append({className, std::move(job)});
}

void Seam::disarm()
{
    m_once.clear();
    m_job = {};
    m_modalClass.clear();
}

void Seam::disarmModal()
{
    m_job = {};
    m_modalClass.clear();
}

int Seam::question(unsigned buttons) const
{
    const bool keep = answer == Answer::Keep;
    switch (buttons) {
    case plat::MbYesNo:
        return keep ? plat::IdNo : plat::IdYes;
    case plat::MbYesNoCancel:
        return keep ? plat::IdCancel : plat::IdNo;
    case plat::MbOkCancel:
        return keep ? plat::IdCancel : plat::IdOk;
    default:
        return plat::IdCancel;
    }
}

int Seam::handle(const plat::ModalRequest &r, QVariant *out)
{
    Q_UNUSED(out);
    switch (r.kind) {
    case plat::ModalRequest::Message: {
        const unsigned buttons = r.style & 0xF;
        if (m_leaving)
            return buttons == plat::MbOk ? plat::IdOk : question(buttons);
        Said s;
        s.text = r.text;
        s.question = buttons != plat::MbOk;
        s.shell = s.question && isShellQuestion(r.text);
        noteFirst();
        QWidget *active = QApplication::activeWindow();
        s.active = active != m_box.get() ? active : (said.isEmpty() ? nullptr : said.last().active.data());
        // The program-error window says a fault of the program: whatever road raised it fails.
        if (r.text.contains(QStringLiteral("发现一个错误")))
            m_programErrors << QString(r.text).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        said << s;
        const Shown shown(m_box.get(), home);
        if (!s.question)
            return plat::IdOk;
        if (s.shell)
            return shellGoesOn ? plat::IdYes : plat::IdNo;
        for (const QString &part : std::as_const(goOn))
            if (r.text.contains(part))
                return buttons == plat::MbOkCancel ? plat::IdOk : plat::IdYes;
        // A question about the refused text itself is declined on every road, leaving or not:
        // whether it opens a picker is the "…"'s own road.
        if (buttons == plat::MbYesNo && !refusedText.isEmpty() && r.text.contains(QLatin1Char('[') + refusedText + QLatin1Char(']'))) {
            said.last().declinesText = true;
            return plat::IdNo;
        }
        return question(buttons);
    }
    case plat::ModalRequest::Dialog:
        return dialog(r);
    default:
        // No file, font or colour chooser is part of any road: cancelled.
        dialogs << QStringLiteral("chooser ") + r.caption;
        return 0;
    }
}

// The modal window on top of the others shown, `dialog` aside: the one run last of those the
// seam runs, else one that owns none of the others (the list of top-level windows has no order of
// its own).
QWidget *Seam::topModalBelow(const QWidget *dialog) const
{
    for (auto it = m_running.crbegin(); it != m_running.crend(); ++it)
        if (*it && it->data() != dialog && (*it)->isVisible())
            return it->data();
    QList<QWidget *> modals;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != dialog && top != m_box.get() && top->isVisible() && top->isModal())
            modals << top;
    for (QWidget *m : std::as_const(modals)) {
        const bool owns = std::any_of(modals.cbegin(), modals.cend(),
                                      [m](const QWidget *o) { return o != m && o->parentWidget() && o->parentWidget()->window() == m; });
        if (!owns)
            return m;
    }
    return nullptr;
}

int Seam::dialog(const plat::ModalRequest &r)
{
    noteFirst(r.dialog);
    // The window below: the one active as it came up, else the modal window under it, else the
    // main window.
    QWidget *below = QApplication::activeWindow();
    if (!below || below == r.dialog || !below->isVisible())
        below = topModalBelow(r.dialog);
    const QPointer<QWidget> back(below ? below : home.data());
    const QPointer<QWidget> gone(r.dialog);
    m_running << gone;
    const int result = answerDialog(r);
    m_running.removeAll(gone);
    m_running.removeAll(QPointer<QWidget>());
    // As a window manager gives the activation back to the window below once a modal window is
    // gone (offscreen, nothing does): as an event, once the program is back in its event loop.
    // The desk's activation goes to that window even when the program made it active itself
    // meanwhile: the modal window's own going (its window freed) would otherwise leave the
    // desk with no window active, and the keys nowhere.
    const auto giveBack = [back, gone] {
        QWidget *active = QApplication::activeWindow();
        if (back && back->isVisible() && (!gone || !gone->isVisible()) && (!active || !active->isVisible() || active == gone || active == back)) {
            back->activateWindow();
            QApplication::setActiveWindow(back);
        }
    };
    QTimer::singleShot(0, qApp, giveBack);
    return result;
}

int Seam::answerDialog(const plat::ModalRequest &r)
{
    QPointer<QWidget> w(r.dialog);
    if (qEnvironmentVariableIsSet("SWEEP_TRACE"))
        std::fprintf(stderr, "[sweep] modal %s (armed for %s, job %d, once %d)\n", qPrintable(r.className), qPrintable(m_modalClass), bool(m_job),
                     int(m_once.size()));
    for (int i = 0; i < m_once.size(); ++i)
        if (r.className.compare(m_once[i].first, Qt::CaseInsensitive) == 0) {
            auto once = m_once.takeAt(i).second;
            once(w);
            // The job answered it (a 确定 pressed): its answer stands.
            if (!w || !w->isVisible()) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    return d->result();
                if (auto *f = qobject_cast<plat::Form *>(w))
                    return f->modalResult() ? f->modalResult() : int(plat::mrCancel);
                return plat::mrCancel;
            }
            // The parent is left as it is; its close asks nothing the walk cares about.
            const Answer was = answer;
            answer = Answer::Leave;
            if (w && w->isVisible()) {
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            }
            answer = was;
            return qobject_cast<QDialog *>(w) ? int(QDialog::Rejected) : int(plat::mrCancel);
        }
    const bool ours = m_job && (m_modalClass.isEmpty() || r.className.compare(m_modalClass, Qt::CaseInsensitive) == 0);
    if (ours) {
        // Taken for this window: a window it opens in turn is no job's unless one is armed
        // for it (a walk of its own).
        m_modalRan = true;
        auto job = std::move(m_job);
        m_job = {};
        job(w);
    } else {
        dialogs << r.className;
    }
    // Whatever the job left open is left: a window's own question is answered to leave.
    if (!w || !w->isVisible()) {
        if (auto *d = qobject_cast<QDialog *>(w))
            return d->result();
        if (auto *f = qobject_cast<plat::Form *>(w))
            return f->modalResult() ? f->modalResult() : int(plat::mrCancel);
        return plat::mrCancel;
    }
    if (ours) {
        answer = Answer::Leave;
    } else {
        // A window no road asked for is left as a clerk leaves it: closed, its own question
        // (正在新增记录，你要退出吗？) answered to leave, unheard by the road, so nothing it began
        // (a record being added behind it) stays half done.
        const Answer was = answer;
        answer = Answer::Leave;
        m_leaving = true;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
        else
            w->close();
        m_leaving = false;
        answer = was;
    }
    return qobject_cast<QDialog *>(w) ? int(QDialog::Rejected) : int(plat::mrCancel);
}

} // namespace sweep
