/*
 * Holds the process-wide overrides for the wall clock, the tick counter and the program folder.
 * Each is a function-local static guarded by envMutex. Readers copy the override under the lock
 * and fall back to the system value when none is set.
 */
#include "Environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QMutex>

namespace plat {

namespace {
// Guards the two sources and the folder override. It is never held while a source runs.
QMutex envMutex;
std::function<QDateTime()> &clockSource()
{
    static std::function<QDateTime()> source;
    return source;
}
std::function<qint64()> &tickSource()
{
    static std::function<qint64()> source;
    return source;
}
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QDateTime Clock::now()
{
    std::function<QDateTime()> source;
    {
        QMutexLocker lock(&envMutex);
        // The source is copied and called after the lock is released, so it may itself call into
        // Clock without deadlocking.
        source = clockSource();
    }
    return source ? source() : QDateTime::currentDateTime();
}

qint64 Clock::tick()
{
    std::function<qint64()> source;
    {
        QMutexLocker lock(&envMutex);
        source = tickSource();
    }
    if (source)
        return source();
    // Started on the first tick without a source, so default ticks count milliseconds from that
    // first call.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void Clock::setSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&envMutex);
    clockSource() = std::move(source);
}

void Clock::setTickSource(std::function<qint64()> source)
{
    QMutexLocker lock(&envMutex);
    tickSource() = std::move(source);
}

QString programFolder()
{
    {
        QMutexLocker lock(&envMutex);
        // An override is returned as stored; setProgramFolder has already added its trailing "/".
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
    // Without an application object, the folder is ".", giving "./".
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                               : QStringLiteral(".");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void setProgramFolder(const QString &folder)
{
    QMutexLocker lock(&envMutex);
    QString f = folder;
    // An empty text stays empty, so programFolder falls back to the executable's folder.
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    folderOverride() = f;
}

QString userDocumentsFolder()
{
    // A documents folder the user does not have is no folder to write into.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

QString userFilePath(const QString &typed)
{
    // Native separators become "/" before the absolute-path test. An empty name comes back
    // cleaned, without the documents folder.
    const QString name = QDir::fromNativeSeparators(typed.trimmed());
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(userDocumentsFolder()).filePath(name));
}

} // namespace plat
