#include "Environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>

namespace plat {

namespace {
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
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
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
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    folderOverride() = f;
}

} // namespace plat
