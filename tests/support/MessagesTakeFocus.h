// Message boxes and questions as the screen shows them: while one is up it is the active
// window and holds the focus, so the box the clerk was typing into loses the focus to it and
// gets it back when it closes. The test seams answer a message without a window; this scope
// puts a real window up around each answer (the error handler's messages and the dialog
// seam's alike), so a test sees what a box that loses the focus to its own message does.
// On a desk the window behind is active again only once the program is back in its event loop,
// not while the code that raised the message goes on (`ActivationBack::Later`): what that code
// does meanwhile finds no box with the focus.
//
//   MessagesTakeFocus boxes; // after the ScriptedDialogs and error handler it wraps
#pragma once

#include "Abort.h"
#include "Dialogs.h"
#include "RefusedInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

class MessagesTakeFocus
{
public:
    enum class ActivationBack { AtOnce, Later };
    // How the clerk answers: as the test seam says, or also by pressing Enter in the box (a key
    // pressed while the key that raised the message may still be on its way).
    enum class Answered { Said, ByEnter };

    explicit MessagesTakeFocus(ActivationBack back = ActivationBack::AtOnce, Answered answered = Answered::Said)
        : m_back(back), m_answered(answered)
    {
        m_box = std::make_unique<QWidget>();
        m_box->setWindowTitle(QStringLiteral("提示信息"));
        m_box->setWindowModality(Qt::ApplicationModal); // in front of a window run modally too
        auto *focusTaker = new QLineEdit(m_box.get()); // a message box's focused button
        (new QVBoxLayout(m_box.get()))->addWidget(focusTaker);
        m_errors = plat::setErrorHandler([this](std::exception_ptr e) {
            // The program shows an error's message through the dialog seam, as a message box.
            const plat::MessageOnScreen onScreen;
            Shown shown(m_box.get(), m_back, m_answered);
            if (m_errors)
                m_errors(e);
        });
        m_dialogs = plat::setModalHandler([this](const plat::ModalRequest &req, QVariant *out) {
            if (req.kind != plat::ModalRequest::Message)
                return m_dialogs ? m_dialogs(req, out) : 0;
            Shown shown(m_box.get(), m_back, m_answered);
            return m_dialogs ? m_dialogs(req, out) : int(plat::IdOk);
        });
    }
    ~MessagesTakeFocus()
    {
        plat::setModalHandler(m_dialogs);
        plat::setErrorHandler(m_errors);
    }
    MessagesTakeFocus(const MessagesTakeFocus &) = delete;
    MessagesTakeFocus &operator=(const MessagesTakeFocus &) = delete;

private:
    // The message's window in front, active and focused, for as long as it is answered; then
    // the window behind it active again, as closing a message box leaves it.
    struct Shown
    {
        Shown(QWidget *box, ActivationBack back, Answered answered) : box(box), behind(QApplication::activeWindow()), back(back)
        {
            box->show();
            box->activateWindow();
            QApplication::setActiveWindow(box);
            box->findChild<QLineEdit *>()->setFocus(Qt::ActiveWindowFocusReason);
            QCoreApplication::processEvents(); // the box's own loop runs while it is up
            if (answered == Answered::ByEnter) {
                QWidget *keys = QApplication::focusWidget() ? QApplication::focusWidget() : box;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(keys, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(keys, &release);
            }
        }
        ~Shown()
        {
            box->hide();
            QCoreApplication::processEvents();
            const auto activate = [behind = behind] {
                if (behind && behind->isVisible()) {
                    behind->activateWindow();
                    QApplication::setActiveWindow(behind);
                }
            };
            if (back == ActivationBack::Later)
                QTimer::singleShot(0, qApp, activate);
            else
                activate();
        }
        QWidget *box;
        QPointer<QWidget> behind;
        ActivationBack back;
    };

    ActivationBack m_back;
    Answered m_answered;
    std::unique_ptr<QWidget> m_box;
    plat::ErrorHandler m_errors;
    plat::ModalHandler m_dialogs;
};
