// The error window: a small window that stays on top, collects the texts of failed
// server calls and closes itself ten seconds after the latest one. At most one
// exists; closing it frees it, and the next text opens a new, empty one.
#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TFmShowError : public plat::Form
{
    Q_OBJECT
public:
    explicit TFmShowError(QWidget *parent = nullptr);
    ~TFmShowError() override;

    QPlainTextEdit *mlst = nullptr;
    QLabel *lbTime = nullptr;
    QPushButton *btnClose = nullptr;
    QTimer *Timer1 = nullptr;
    int countdown = 0;

    void appendText(const QString &text);
    // One second of the countdown (the timer's tick; tests call it directly).
    void Timer1Timer();

protected:
    void onClose(plat::CloseAction &action) override;
};

// Shows the text in the error window, opening it when there is none.
void ShowErrorMsg(const QString &text);
// Hides and closes the error window if it exists.
void CloseErrorWindow();
// The current error window, or nullptr.
TFmShowError *ErrorWindow();
