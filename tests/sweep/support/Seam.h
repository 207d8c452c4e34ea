// The sweep's answers at the dialog seam (platform/ui/Dialogs.h): every message box, question
// and modal window a road raises passes here, is counted, and is answered as the road says,
// with a real window taking the focus for as long as a message is up (as a box on screen takes
// it from the box the clerk was typing into, and gives it back when it closes).
#pragma once

#include "platform/ui/Dialogs.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

namespace sweep {

// One message or question as it passed the seam.
struct Said
{
    QString text;
    bool question = false;
    bool shell = false; // the exit's or the relogon's own question, not a window's
    // A question about the refused text itself ("没有找到[ZQ9]资料,是否调出选择资料框?"), answered
    // 否: the box's refusal, said as a question, not a question of the window.
    bool declinesText = false;
    QPointer<QWidget> active; // the window active as it came up (a message box over a message box: the first's)
};

class Seam
{
public:
    Seam();
    ~Seam();
    Seam(const Seam &) = delete;
    Seam &operator=(const Seam &) = delete;

    // How a window's own question is answered: keep the window and what it holds (否, or 取消
    // where 否 would leave without saving), or leave it and drop what was typed (是, or 否
    // where 是 would store).
    enum class Answer { Keep, Leave };
    Answer answer = Answer::Keep;
    // The exit's and the relogon's own question ("您确定退出系统吗?"): 是 goes on to close
    // the windows, 否 stops.
    bool shellGoesOn = false;
    // Questions (a part of their text) answered to go on, 是, whatever `answer` says: those on
    // the way to a dialog a window opens only so.
    QStringList goOn;
    // The text the road left its box with, when the box refuses it: a question that quotes it in
    // brackets is that refusal, said as a question, and is answered 否 on every road.
    QString refusedText;
    // The main window: active again once a message or a modal window is gone and nothing else
    // below it was active.
    QPointer<QWidget> home;

    // What passed since the last clear().
    QList<Said> said;
    QStringList dialogs; // modal windows that came up and were not the road's own
    void clear();
    int refusals() const;       // messages that only inform (an OK button), and questions declining the refused text
    int questions() const;      // a window's own questions (not one declining the refused text)
    QStringList texts() const;  // everything said, in order, questions marked "?"
    // True when the first window question came after a message that informs.
    bool saidBeforeAsking() const;

    // The next modal window (of `className`, or any when empty) is handed to `job` while it is
    // shown; the job may close it. The job stays armed until disarm().
    void armModal(const QString &className, std::function<void(QWidget *)> job);
    void disarm();
    // Only the job armModal armed (the ones armOnce armed stay).
    void disarmModal();
    // The jobs armOnce armed that no window took.
    void forgetOnce() { m_once.clear(); }
    // Once, the next modal window of `className` is handed to `job` first (a parent brought up
    // anew to open the dialog under sweep, its command pressed by the job).
    void armOnce(const QString &className, std::function<void(QWidget *)> job);
    bool modalRan() const { return m_modalRan; }

    // Texts of the exit's and the relogon's own questions.
    static bool isShellQuestion(const QString &text);

    // The program-error window's texts (a fault of the program, not the clerk's input), in
    // order, kept until taken: whoever drove the road that raised one names it.
    QStringList takeProgramErrors();
    // The last message that informs (not a question) since the last clear(), and where the
    // keys were when the first message or modal window came up.
    QString lastMessage() const;
    QPointer<QWidget> focusAtFirstMessage() const;
    // The window that was active as the first message (not a modal window) came up.
    QPointer<QWidget> activeAtMessage() const { return said.isEmpty() ? QPointer<QWidget>() : said.first().active; }

private:
    int handle(const plat::ModalRequest &r, QVariant *out);
    int dialog(const plat::ModalRequest &r);
    QWidget *topModalBelow(const QWidget *dialog) const;
    QList<QPointer<QWidget>> m_running; // the modal windows the seam runs now, the last on top
    int answerDialog(const plat::ModalRequest &r);
    int question(unsigned buttons) const;

    plat::ModalHandler m_previous;
    std::unique_ptr<QWidget> m_box; // the message window that takes the focus while it is up
    QString m_modalClass;
    std::function<void(QWidget *)> m_job;
    // Where the keys were, and the active window, as the first message or modal window since
    // clear() came up.
    void noteFirst(QWidget *dialog = nullptr);
    // The focus as it last moved from one window into another: where the keys were before a
    // modal window that is shown (and so active) before it passes the seam.
    QPointer<QWidget> m_leftFocus;
    QPointer<QWidget> m_leftFor;
    QPointer<QWidget> m_firstFocus;
    QPointer<QWidget> m_firstActive;
    bool m_firstNoted = false;
    QList<QPair<QString, std::function<void(QWidget *)>>> m_once;
    bool m_modalRan = false;
    bool m_leaving = false; // a window no road asked for is being closed: its questions are its own
    QStringList m_programErrors;
};

} // namespace sweep
