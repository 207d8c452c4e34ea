#include "Seam.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace sweep {

namespace {

// A message's window in front, active and focused while it is answered; then the window behind
// it active again, as closing a message box leaves it.
struct Shown
{
    explicit Shown(QWidget *box) : box(box), behind(QApplication::activeWindow()), focus(QApplication::focusWidget())
    {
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
        // modal window on top, else the window that was active.
        QWidget *back = QApplication::activeModalWidget();
        if (!back || back == box)
            back = behind;
        if (back) {
            back->activateWindow();
            QApplication::setActiveWindow(back);
        }
    }
    QWidget *box;
    QPointer<QWidget> behind;
    QPointer<QWidget> focus;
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
}

int Seam::refusals() const
{
    int n = 0;
    for (const Said &s : said)
        n += !s.question;
    return n;
}

int Seam::questions() const
{
    int n = 0;
    for (const Said &s : said)
        n += s.question && !s.shell;
    return n;
}

QStringList Seam::texts() const
{
    QStringList out;
    for (const Said &s : said)
        out << (s.question ? QStringLiteral("?") : QString()) + QString(s.text).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QString());
    return out;
}

bool Seam::saidBeforeAsking() const
{
    for (const Said &s : said) {
        if (s.question && !s.shell)
            return false;
        if (!s.question)
            return true;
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
        Said s;
        s.text = r.text;
        s.question = buttons != plat::MbOk;
        s.shell = s.question && isShellQuestion(r.text);
        said << s;
        const Shown shown(m_box.get());
        if (!s.question)
            return plat::IdOk;
        if (s.shell)
            return shellGoesOn ? plat::IdYes : plat::IdNo;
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

int Seam::dialog(const plat::ModalRequest &r)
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
    if (ours)
        answer = Answer::Leave;
    return qobject_cast<QDialog *>(w) ? int(QDialog::Rejected) : int(plat::mrCancel);
}

} // namespace sweep
