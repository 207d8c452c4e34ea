// What the system tells of a running program (tests and benchmarks that start the server as
// a program of its own): its threads and its resident memory, read from /proc.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace zentor::testing {

inline QString procFile(qint64 pid, const char *name) { return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)); }

inline int threadCount(qint64 pid)
{
    return int(QDir(procFile(pid, "task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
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
