/*
 * Runs a shared in-process server for tests. The constructor makes a temporary data folder,
 * initialises it with the cipher file, snapshots the account database, and then starts a Server on
 * its own thread at an ephemeral loopback port; a semaphore makes the constructor wait for the
 * start result. The admin helpers open their own Database on the account file beside the running
 * server, and restoreDemoData copies the snapshot back. Both destructors stop their server through
 * stopOnItsThread.
 */
#include "TestServer.h"

#include "DataFolder.h"
#include "Database.h"
#include "Schema.h"
#include "Server.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifndef ZENTOR_BIN_DIR
// An empty bin folder makes the last candidate in findCipherFile a path relative to the working
// directory.
#define ZENTOR_BIN_DIR ""
#endif

namespace zentor {

// dir is declared first, so it is destroyed last, after the thread and the server settings that
// point into it.
struct TestServer::Impl
{
    QTemporaryDir dir;
    ServerConfig config;
    QThread thread;
    Server *server = nullptr;
    quint16 port = 0;
    QString cipherFile;
    QString snapshot; // the demo account set as initialised
};

namespace {

// Copies one database into another page by page; connections open on the target see the
// copied content on their next read.
void copyDatabase(const QString &from, const QString &to)
{
    sqlite3 *src = nullptr, *dst = nullptr;
    const auto closeBoth = [&] {
        sqlite3_close(src);
        sqlite3_close(dst);
    };
    if (sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_open_v2(to.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        closeBoth();
        throw std::runtime_error("TestServer: cannot open " + from.toStdString() + " or " + to.toStdString());
    }
    // Lets the backup wait up to 30 s inside SQLite for locks that server connections hold on the
    // target.
    sqlite3_busy_timeout(dst, 30000);
    sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
    int rc = b ? SQLITE_OK : sqlite3_errcode(dst);
    // A connection that never lets the target go (a call that does not end) fails the copy
    // at the deadline, naming it, rather than holding the test.
    const QDeadlineTimer deadline(60000);
    if (b) {
        // Passing -1 copies every page in one step; a busy or locked target is retried every 5 ms
        // until the 60 s deadline.
        while (((rc = sqlite3_backup_step(b, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) && !deadline.hasExpired())
            sqlite3_sleep(5);
        sqlite3_backup_finish(b);
    }
    // The reason is built before closeBoth(), because sqlite3_errmsg reads dst.
    const std::string why = rc == SQLITE_BUSY || rc == SQLITE_LOCKED
        ? "a connection kept " + to.toStdString() + " locked for 60 s"
        : std::string(sqlite3_errmsg(dst));
    closeBoth();
    // Any result other than SQLITE_DONE throws, including a failed sqlite3_backup_init, whose
    // error code is kept in rc.
    if (rc != SQLITE_DONE)
        throw std::runtime_error("TestServer: copying the demo data failed: " + why);
}

// Stops a server that lives on a thread of its own, and the thread. A server that does not
// stop (a call or a set's preparation that never ends) ends the test program with a message
// saying so, rather than holding the run until its time limit.
void stopOnItsThread(Server *&server, QThread &thread, const char *which)
{
    constexpr int kStopMs = 60000;
    const auto giveUp = [which](const char *what) {
        std::fprintf(stderr, "\n%s: %s within %d s; the test program stops here.\n", which, what, kStopMs / 1000);
        std::fflush(stderr);
        // _Exit ends the process without running destructors or exit handlers, so nothing waits on
        // the stuck thread again.
        std::_Exit(70);
    };
    // Once the application object is gone (the shared server at the program's exit) no call
    // reaches the server's thread any more: the thread is only ended, with the process.
    if (server && QCoreApplication::instance()) {
        Server *const s = server;
        // The caller's pointer is cleared at once, so a second stop finds no server.
        server = nullptr;
        QSemaphore stopped;
        // The queued call runs on the server's own thread, where s lives, so stop and delete
        // happen there; the semaphore lets this thread wait for them.
        QMetaObject::invokeMethod(s, [s, &stopped] {
            s->stop();
            delete s;
            stopped.release();
        }, Qt::QueuedConnection);
        if (!stopped.tryAcquire(1, kStopMs))
            giveUp("the server did not stop");
    }
    // The thread is quit only after the server has gone, or has been left to the process's end.
    thread.quit();
    if (!thread.wait(QDeadlineTimer(kStopMs)))
        giveUp("the server's thread did not end");
}

} // namespace

// The candidates are tried in order (beside the program, its parent folder, the build's bin
// folder), and the first file that exists wins.
static QString findCipherFile()
{
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QDir app(QCoreApplication::applicationDirPath());
        candidates << app.filePath(QStringLiteral("Cipher.ini")) << app.filePath(QStringLiteral("../Cipher.ini"));
    }
    candidates << QDir(QStringLiteral(ZENTOR_BIN_DIR)).filePath(QStringLiteral("Cipher.ini"));
    for (const QString &c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    throw std::runtime_error("TestServer: Cipher.ini not found beside the test program or in the build's bin/");
}

TestServer &TestServer::instance()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life.
    static int argc = 1;
    static char name[] = "zentor-test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives to the end of the program
    // A function-local static: it is built on the first call and destroyed at program exit, which
    // stops the server and removes the folder.
    static TestServer server;
    return server;
}

TestServer::TestServer() : d(std::make_unique<Impl>())
{
    if (!d->dir.isValid())
        throw std::runtime_error("TestServer: no temporary folder");
    d->cipherFile = findCipherFile();
    DataFolder::init(d->dir.path(), d->cipherFile);
    d->config = ServerConfig::load(d->dir.path());
    d->snapshot = d->dir.filePath(QStringLiteral("demo-as-initialised.snapshot"));
    // The snapshot is taken before the server starts, so restoreDemoData always returns to the
    // freshly initialised data.
    copyDatabase(accountPath(), d->snapshot);
    // Port 0 lets the system choose a port; the real one is read back through serverPort() once
    // listening starts.
    d->config.port = 0;
    d->config.host = QStringLiteral("127.0.0.1");
    d->config.quiet = true;

    QSemaphore ready;
    QString error;
    d->server = new Server(d->config);
    d->server->moveToThread(&d->thread);
    // ready and error are captured by reference; they stay alive because the constructor blocks on
    // acquire() until the lambda releases.
    QObject::connect(&d->thread, &QThread::started, d->server, [this, &ready, &error] {
        if (d->server->start(&error))
            d->port = d->server->serverPort();
        ready.release();
    });
    d->thread.start();
    ready.acquire();
    // The port stays 0 whenever start() failed, and error then holds the reason.
    if (d->port == 0)
        throw std::runtime_error("TestServer: cannot listen: " + error.toStdString());
}

TestServer::~TestServer()
{
    stopOnItsThread(d->server, d->thread, "the test server");
}

struct ExtraServer::Impl
{
    QThread thread;
    Server *server = nullptr;
    quint16 port = 0;
};

ExtraServer::~ExtraServer()
{
    stopOnItsThread(d->server, d->thread, "a further test server");
}

quint16 ExtraServer::port() const { return d->port; }
Server &ExtraServer::server() { return *d->server; }

std::unique_ptr<ExtraServer> TestServer::startAnother(const std::function<void(ServerConfig &)> &adjust) const
{
    auto extra = std::make_unique<ExtraServer>();
    extra->d = std::make_unique<ExtraServer::Impl>();
    // adjust edits a copy of the shared settings, so the first server's settings are untouched.
    ServerConfig config = d->config;
    if (adjust)
        adjust(config);
    QSemaphore ready;
    QString error;
    ExtraServer::Impl *x = extra->d.get();
    x->server = new Server(config);
    x->server->moveToThread(&x->thread);
    QObject::connect(&x->thread, &QThread::started, x->server, [x, &ready, &error] {
        if (x->server->start(&error))
            x->port = x->server->serverPort();
        ready.release();
    });
    x->thread.start();
    ready.acquire();
    if (x->port == 0)
        throw std::runtime_error("TestServer: cannot listen: " + error.toStdString());
    return extra;
}

qint64 TestServer::adminSql(const QString &tsql) const
{
    return adminSql(QStringList{tsql});
}

qint64 TestServer::adminSql(const QStringList &statements) const
{
    Database db(accountPath());
    qint64 changed = 0;
    for (const QString &s : statements) {
        try {
            // Each statement runs alone through the engine, and their rowsChanged counts are
            // summed.
            changed += db.engine().execute(s).rowsChanged;
        } catch (const std::exception &e) {
            throw std::runtime_error(s.toStdString() + ": " + e.what());
        }
    }
    return changed;
}

QString TestServer::adminValue(const QString &tsql) const
{
    Database db(accountPath());
    const ResultSet rs = db.engine().execute(tsql);
    // An empty result or an empty first row gives an empty string.
    return rs.rows.isEmpty() || rs.rows[0].isEmpty() ? QString() : rs.rows[0][0].toString();
}

void TestServer::restoreDemoData() const { copyDatabase(d->snapshot, accountPath()); }

int TestServer::closedConnections() const { return d->server->closedConnections(); }
bool TestServer::waitForClosedConnections(int n, int timeoutMs) const { return d->server->waitForClosedConnections(n, timeoutMs); }

bool TestServer::waitForPeerClosed(quint16 clientPort, int timeoutMs) const { return d->server->waitForPeerClosed(clientPort, timeoutMs); }

quint16 TestServer::port() const { return d->port; }
QString TestServer::dataDir() const { return d->dir.path(); }
// The file of the settings' default account within this data folder.
QString TestServer::accountPath() const { return DataFolder(d->config).pathOf(d->config.defaultAccount); }
QString TestServer::cipherFile() const { return d->cipherFile; }
QString TestServer::demoUser() { return DemoLogon::userId(); }
QString TestServer::demoPassword() { return DemoLogon::password(); }

QString TestServer::demoPasswordEnciphered() const
{
    const plat::CipherSettings s = loadCipher(d->cipherFile);
    return plat::encryptStr(DemoLogon::password(), s.operatorKey, s.params);
}

QString TestServer::managementPasswordEnciphered(const QString &plain) const
{
    const plat::CipherSettings s = loadCipher(d->cipherFile);
    // An empty plain text uses the initial management password; management passwords use the
    // account key, while the demo password uses the operator key.
    return plat::encryptStr(plain.isEmpty() ? s.initialManagePassword : plain, s.accountKey, s.params);
}

} // namespace zentor
