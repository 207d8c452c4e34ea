// What the system tells of a running program (tests and benchmarks that start the server as
// a program of its own): the port it listens on, from its log; its threads and its resident
// memory, read from /proc.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QThread>

namespace zentor::testing {

inline QString procFile(qint64 pid, const char *name) { return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)); }

// Reads what a server program just started writes to its log (stderr) until it says the port
// it listens on; 0 when it ended, or said nothing for timeoutMs, before that. said receives
// what it wrote meanwhile.
inline quint16 listeningPort(QProcess &process, QString &said, int timeoutMs = 30000)
{
    static const QRegularExpression listening(QStringLiteral("on [0-9.]+:(\\d+)"));
    process.setReadChannel(QProcess::StandardError);
    quint16 port = 0;
    while (port == 0 && process.waitForReadyRead(timeoutMs)) {
        said += QString::fromUtf8(process.readAllStandardError());
        const QRegularExpressionMatch m = listening.match(said);
        if (m.hasMatch())
            port = quint16(m.captured(1).toUInt());
    }
    return port;
}

inline int threadCount(qint64 pid)
{
    return int(QDir(procFile(pid, "task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Waits until no more than atMost threads run (a connection's thread ends after it); false
// when the time ran out. The system tells of no thread's end: its list is looked at till then.
inline bool waitForThreadsAtMost(qint64 pid, int atMost, int timeoutMs = 30000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (threadCount(pid) > atMost) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Resident memory of the program now, in MB (0 when it cannot be read).
inline double residentMb(qint64 pid)
{
    QFile f(procFile(pid, "status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace zentor::testing
