// Window tests look at what the user sees: paintChecked() paints a shown window (grab()) and
// fails the running test for every error raised while it painted — a row or cell colour rule,
// a display text or a footer that threw. The platform reports such an error once, after the
// paint, so the reports that arrive while pending events are delivered count too.
//
//     window->show();
//     const QImage shot = paintChecked(window);          // fails the test on a paint error
//     EXPECT_EQ(shot.pixelColor(p), Qt::red);
//
// paintErrors() does the same and returns the errors' texts instead, for a test that expects one.
#pragma once

#include "platform/core/Abort.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

inline QStringList paintErrors(QWidget *window, QImage *shot = nullptr)
{
    QStringList errors;
    const plat::ErrorHandler previous =
        plat::setErrorHandler([&errors](std::exception_ptr e) { errors << plat::exceptionText(e); });
    const QImage image = window->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    plat::setErrorHandler(previous);
    if (shot)
        *shot = image;
    return errors;
}

inline QImage paintChecked(QWidget *window)
{
    QImage shot;
    const QStringList errors = paintErrors(window, &shot);
    for (const QString &e : errors)
        ADD_FAILURE() << "error while painting " << window->metaObject()->className() << " \""
                      << window->windowTitle().toStdString() << "\": " << e.toStdString();
    return shot;
}
