// Helpers for the tests whose windows talk to the in-process stand-in server over
// loopback (their programs link it): one connection per program logged on as the
// demo operator, and an error sink that keeps what it was asked to show.
#pragma once

#include "platform/core/ServerCalls.h"
#include "platform/core/ServerConnection.h"
#include "server/testing/TestServer.h"

#include <QStringList>

#include <memory>

// The shared connection, opened on first use and kept for the whole program.
inline plat::ServerConnection &demoConnection()
{
    static plat::ServerConnection *c = [] {
        auto &srv = zentor::TestServer::instance();
        auto *cn = new plat::ServerConnection;
        cn->setHost(srv.host());
        cn->setPort(srv.port());
        cn->setCredentials(zentor::TestServer::demoUser(), srv.demoPasswordEnciphered());
        cn->setCallTimeout(zentor::TestServer::callTimeoutMs);
        cn->open();
        return cn;
    }();
    return *c;
}

// A connection of its own logged on as another operator (the server lets an operator change
// only its own password, so such tests speak as that operator).
inline std::unique_ptr<plat::ServerConnection> operatorConnection(const QString &user, const QString &encipheredPassword)
{
    auto &srv = zentor::TestServer::instance();
    auto cn = std::make_unique<plat::ServerConnection>();
    cn->setHost(srv.host());
    cn->setPort(srv.port());
    cn->setCredentials(user, encipheredPassword);
    cn->setCallTimeout(zentor::TestServer::callTimeoutMs);
    cn->open();
    return cn;
}

// Keeps every error text the server calls would show, box or error window alike.
struct RecordingErrorSink : plat::ErrorSink
{
    QStringList texts;
    void showErrorText(const QString &t) override { texts << t; }
    void showErrorBox(const QString &t) override { texts << t; }
};
