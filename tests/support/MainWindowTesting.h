// Helpers for the tests that drive the real main window against the in-process stand-in
// server (their programs link it): the logon answer for the demo administrator, and
// letting the windows settle after an action.
#pragma once

#include "interfaces/SharedTypes.h"
#include "server/testing/TestServer.h"

#include <QCoreApplication>
#include <QEvent>

// Fills in the logon as the demo administrator on the stand-in server and accepts it:
// the main window's logon handler in place of the logon dialog. It fills in what the dialog
// reads from the operator's row too, the warehouses the operator may use included (the demo
// administrator may use every one), so that the windows meet the operator a clerk logs on as.
inline bool demoLogon(LogonInfo *info)
{
    zentor::TestServer &server = zentor::TestServer::instance();
    info->UserId = zentor::TestServer::demoUser();
    info->UserName = QStringLiteral("系统管理员");
    info->Passwd = server.demoPasswordEnciphered();
    info->SvrHost = server.host() + QLatin1Char(':') + QString::number(server.port());
    const QString op = QStringLiteral(" from Operator where userid='%1'").arg(info->UserId);
    info->bCkAcc = server.adminValue(QStringLiteral("select cast(bCkAcc as int)") + op).toInt() != 0;
    if (!info->bCkAcc)
        info->ckAcclst = server.adminValue(QStringLiteral("select ckAcclst") + op);
    return true;
}

// Delivers the posted events, deferred deletes included, a few rounds over, so windows
// that close or free themselves are gone when it returns.
inline void flushEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
