// Every test program runs with a home folder of its own, made at start and removed at exit,
// so per-user settings that windows write (export folders, account-set lists, ...) never
// reach the real user's files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

inline void useTemporaryHome()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pr-test-home-XXXXXX"));
    if (!home.isValid())
        qFatal("cannot make a temporary home for the tests");
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_STATE_HOME", root + "/.local/state");
}
