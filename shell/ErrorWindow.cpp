/*
 * Keeps at most one error window in g_errorWindow, a QPointer that becomes null when the window is
 * destroyed. ShowErrorMsg creates the window on demand, appends the text and restarts a ten-second
 * countdown. Each one-second tick lowers the count, and at zero CloseErrorWindow closes the
 * window. onClose and the destructor both clear the pointer, so the next text opens a fresh
 * window.
 */
#include "ErrorWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
QPointer<TFmShowError> g_errorWindow;
}

TFmShowError::TFmShowError(QWidget *parent) : plat::Form(parent)
{
    setObjectName(QStringLiteral("FmShowError"));
    setWindowTitle(QStringLiteral("出现错误信息"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setFixedSize(530, 398);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);

    mlst = new QPlainTextEdit(this);
    mlst->setObjectName(QStringLiteral("mlst"));
    mlst->setGeometry(8, 8, 521, 345);
    mlst->setFont(font);
    mlst->setReadOnly(true);

    lbTime = new QLabel(this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    lbTime->setGeometry(40, 361, 129, 25);
    lbTime->setFont(font);
    lbTime->setStyleSheet(QStringLiteral("color: red"));

    btnClose = new QPushButton(QStringLiteral("返  回"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(216, 360, 105, 33);
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TFmShowError::~TFmShowError()
{
    if (g_errorWindow == this)
        g_errorWindow = nullptr;
}

void TFmShowError::onClose(plat::CloseAction &action)
{
    plat::Form::onClose(action);
    // A closing window takes no more texts: the next one opens a new window.
    Timer1->stop();
    if (g_errorWindow == this)
        g_errorWindow = nullptr;
}

void TFmShowError::appendText(const QString &text)
{
    QString t = text;
    // "\r\n" is replaced before a lone "\r", so "a\r\nb" gives one line break, not two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    mlst->appendPlainText(t);
}

void TFmShowError::Timer1Timer()
{
    // Starting from 10, the first tick shows 9 and the tenth tick closes the window.
    --countdown;
    lbTime->setText(QString::number(countdown) + QStringLiteral("秒内，自动关闭"));
    if (countdown <= 0) {
        Timer1->stop();
        CloseErrorWindow();
    }
}

void ShowErrorMsg(const QString &text)
{
    QCoreApplication::processEvents();
    if (!g_errorWindow) {
        g_errorWindow = new TFmShowError(nullptr);
        g_errorWindow->show();
    }
    // Every new text resets the count to 10 and restarts the timer, so the window closes ten
    // seconds after the latest text.
    g_errorWindow->countdown = 10;
    g_errorWindow->appendText(text);
    g_errorWindow->Timer1->start();
    QCoreApplication::processEvents();
}

void CloseErrorWindow()
{
    QCoreApplication::processEvents();
    if (g_errorWindow) {
        // The window is hidden first and then closed; onClose stops the timer and releases the
        // pointer.
        g_errorWindow->hide();
        g_errorWindow->close();
    }
}

TFmShowError *ErrorWindow()
{
    return g_errorWindow.data();
}
