// zentor: the stand-in application server.
//   zentor init DIR [--cipher FILE]     new data folder: settings and the demo account set
//   zentor serve DIR [--port N]         serve the data folder's account sets over TCP
//   zentor sql DIR "T-SQL" [--account NAME]   run a text as the server would; rows as TSV
//   zentor backup FILE [--demo] [--cipher FILE]   write an account-set file (Tazu.bak, TazuDemo.bak)
#include "DataFolder.h"
#include "Database.h"
#include "procs/Procedures.h"
#include "Schema.h"
#include "procs/common/BillNumberIndexes.h"
#include "Server.h"
#include "ServerLog.h"

#include "Memory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zentor;

namespace {

// Ctrl+C and SIGTERM end the event loop through a socket pair: the handler only writes a byte.
int g_signalFds[2] = {-1, -1};

void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFds[0], &b, 1);
}

void quitOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char b;
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &b, 1);
        QCoreApplication::quit();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

int usage()
{
    std::fputs("usage:\n"
               "  zentor init DIR [--cipher FILE]\n"
               "  zentor serve DIR [--port N] [--host ADDR]\n"
               "  zentor sql DIR \"T-SQL text\" [--account NAME]\n"
               "  zentor backup FILE [--demo] [--cipher FILE]\n",
               stderr);
    return 2;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

QString cellText(const plat::Variant &v)
{
    using T = plat::Variant::Type;
    switch (v.type()) {
    case T::Empty:
    case T::Null: return {};
    case T::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case T::DateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case T::Double: return QString::number(v.toDouble(), 'g', 15);
    case T::Bytes: return QStringLiteral("0x") + QString::fromLatin1(v.toBytes().toHex());
    default: break;
    }
    QString s = v.toString();
    s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return s;
}

void logLine(const QString &line)
{
    std::fprintf(stderr, "zentor: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void out(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

int runSql(const QString &dir, const QString &text, const QString &account)
{
    ServerConfig cfg = ServerConfig::load(dir);
    DataFolder folder(cfg);
    const QString name = account.isEmpty() ? cfg.defaultAccount : account;
    const QString path = folder.pathOf(name);
    if (!QFileInfo::exists(path)) {
        std::fprintf(stderr, "zentor: account set %s does not exist\n", name.toUtf8().constData());
        return 1;
    }
    Database db(path);
    // The administrator's text changes booked rows only through their procedures, as the
    // clients' do.
    db.engine().guardBookedRows();
    const ResultSet rs = db.engine().execute(text);
    // A numbering kind the text added gets its index now, where the one who added it waits.
    if (rs.rowsChanged > 0) {
        serverlog::setSink(logLine);
        BillNumberIndexes::prepare(db.engine());
    }
    if (rs.hasResult) {
        QStringList head;
        for (const ColumnDef &c : rs.columns)
            head << c.name;
        out(head.join(QLatin1Char('\t')));
        for (const plat::VariantList &row : rs.rows) {
            QStringList cells;
            for (const plat::Variant &v : row)
                cells << cellText(v);
            out(cells.join(QLatin1Char('\t')));
        }
    } else {
        out(QStringLiteral("%1 row(s) changed").arg(rs.rowsChanged));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Large results are built again and again: keep freed heap for reuse.
    plat::retainFreedMemory();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString cmd = args[1];
    registerServerProcedures();
    try {
        if (cmd == QLatin1String("init")) {
            ::umask(077);
            DataFolder::init(args[2], option(args, QStringLiteral("--cipher")));
            out(QStringLiteral("data folder %1 ready; demo operator: %2 (password: see docs/server.md)")
                    .arg(QFileInfo(args[2]).absoluteFilePath(), DemoLogon::userId()));
            return 0;
        }
        if (cmd == QLatin1String("backup")) {
            const QString cipher = option(args, QStringLiteral("--cipher"));
            const QString cipherPath = cipher.isEmpty() ? locateCipherFile(QString()) : cipher;
            QFile::remove(args[2]);
            Schema::buildFile(args[2], loadCipher(cipherPath), args.contains(QStringLiteral("--demo")));
            return 0;
        }
        if (cmd == QLatin1String("sql")) {
            if (args.size() < 4)
                return usage();
            return runSql(args[2], args[3], option(args, QStringLiteral("--account")));
        }
        if (cmd == QLatin1String("serve")) {
            ServerConfig cfg = ServerConfig::load(args[2]);
            const QString port = option(args, QStringLiteral("--port"));
            if (!port.isEmpty())
                cfg.port = quint16(port.toUInt());
            const QString host = option(args, QStringLiteral("--host"));
            if (!host.isEmpty())
                cfg.host = host;
            DataFolder folder(cfg);
            if (!folder.exists(cfg.defaultAccount)) {
                std::fprintf(stderr, "zentor: %s is not initialised (run: zentor init %s)\n",
                             args[2].toUtf8().constData(), args[2].toUtf8().constData());
                return 1;
            }
            cfg.cipher(); // the settings file must be readable before clients come
            // What the server writes is its owner's alone; descriptors up to the hard limit.
            ::umask(077);
            folder.restrictToOwner();
            // What the server waits for (an index made, a set upgraded) goes to its log.
            serverlog::setSink(logLine);
            rlimit files{};
            if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
                files.rlim_cur = files.rlim_max;
                ::setrlimit(RLIMIT_NOFILE, &files);
            }
            Server server(cfg);
            QString error;
            if (!server.start(&error)) {
                std::fprintf(stderr, "zentor: cannot listen on %s:%u: %s\n", cfg.host.toUtf8().constData(),
                             unsigned(cfg.port), error.toUtf8().constData());
                return 1;
            }
            std::fprintf(stderr, "zentor: serving %s on %s:%u\n", cfg.dataDir.toUtf8().constData(),
                         server.serverAddress().toString().toUtf8().constData(), unsigned(server.serverPort()));
            // Every account set of the folder brought up to this server's schema, with the
            // indexes of its bill numbers, while the server listens: the waits this takes (an
            // index over a large table, an older set's upgrade) are said in the log, and a clerk
            // who logs on to a set meanwhile waits for it (told so) rather than being refused.
            server.prepareAccountSets(folder.accountSets());
            quitOnSignals();
            const int rc = app.exec();
            std::fprintf(stderr, "zentor: stopping\n");
            if (!server.stop()) {
                // A call did not end within the grace: its transaction is not committed, and
                // the database keeps every committed one.
                std::fprintf(stderr, "zentor: calls still running after the stop grace; exiting\n");
                std::fflush(stderr);
                std::_Exit(rc);
            }
            return rc;
        }
    } catch (const SqlError &e) {
        std::fprintf(stderr, "zentor: %s\n", e.message().toUtf8().constData());
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "zentor: %s\n", e.what());
        return 1;
    }
    return usage();
}
