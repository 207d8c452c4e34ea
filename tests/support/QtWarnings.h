// Qt's warnings and critical messages while a test works: a warning Qt prints on the terminal
// points at a real fault (an editor handed to the wrong view, a write to a closed socket), so
// tests that drive such paths record them and fail on any. The notices that are no fault of
// the program's are left out, each with its reason.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace testsupport {

inline bool qtNoticeNotAFault(const QString &message)
{
    static const QStringList notices{
        // The machine that runs the tests has no per-user runtime folder; Qt makes one.
        QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"),
        // The offscreen platform has no window manager to hand size hints or a raised
        // window to; on a display they go to the window manager.
        QStringLiteral("This plugin does not support propagateSizeHints()"),
        QStringLiteral("This plugin does not support raise()"),
    };
    for (const QString &n : notices)
        if (message.startsWith(n))
            return true;
    return false;
}

// Records from construction to destruction (one at a time), from every thread (a server
// running in the test program warns from its own); the messages still reach the terminal.
class QtWarnings
{
public:
    QtWarnings()
    {
        const std::lock_guard lock(guard());
        recorded().clear();
        previous() = qInstallMessageHandler(&QtWarnings::record);
    }
    ~QtWarnings() { qInstallMessageHandler(previous()); }
    QtWarnings(const QtWarnings &) = delete;
    QtWarnings &operator=(const QtWarnings &) = delete;

    bool isEmpty() const
    {
        const std::lock_guard lock(guard());
        return recorded().isEmpty();
    }
    // The messages so far, one per line, and forgets them.
    QString take()
    {
        const std::lock_guard lock(guard());
        const QString text = recorded().join(QLatin1Char('\n'));
        recorded().clear();
        return text;
    }

private:
    static QStringList &recorded()
    {
        static QStringList messages;
        return messages;
    }
    static std::mutex &guard()
    {
        static std::mutex m;
        return m;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if ((type == QtWarningMsg || type == QtCriticalMsg) && !qtNoticeNotAFault(message)) {
            const std::lock_guard lock(guard());
            recorded() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
};

} // namespace testsupport
