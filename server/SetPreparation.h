// SetPreparation: the account sets of the folder brought up to date as the server starts (an
// older set's schema upgrade, the indexes of the bill numbers), while the server already
// listens. Making an index over a large table or upgrading an older set takes seconds; a clerk
// who connects meanwhile is not refused: a connection whose set is still being prepared waits
// for it (told, when its client shows such words, that the set is being prepared), and a set
// a connection waits for is prepared next. Sets are prepared one after the other on a thread
// of their own; the log says each wait.
#pragma once

#include "DataFolder.h"

#include <QMutex>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <thread>

namespace zentor {

class SetPreparation
{
public:
    explicit SetPreparation(DataFolder folder);
    ~SetPreparation(); // stops (below)

    // Starts preparing the named sets (the folder's, at the server's start), one after the
    // other, on a thread of their own; the server's log (ServerLog) says what it does and what
    // it could not. Once.
    void start(const QStringList &names);

    // A connection about to open a set: returns at once when the set is not waiting to be
    // prepared; otherwise the set is prepared next, `tell` (when given) is handed the word for
    // the client, and the call returns once the set is ready, or false as soon as cancelled()
    // says the connection is going (asked every fifth of a second) or the preparation stops.
    bool waitFor(const QString &name, const std::function<void(const QString &word)> &tell,
                 const std::function<bool()> &cancelled);
    // The word a waiting client is told.
    static QString word(const QString &name);

    // Ends the preparation: the set being prepared is interrupted (its upgrade undone, an
    // index not made; the next opening tries again), the ones not begun are left to the
    // connections that open them, and every waiting connection goes on.
    void stop();

    // For tests: runs on the preparation's thread before each set (a test holds a set there),
    // and a wait until at least n connections wait for a set (false when the time ran out).
    void setGate(std::function<void(const QString &name)> gate);
    bool waitForWaiting(int n, int timeoutMs);

private:
    void run();
    void prepare(const QString &name);
    bool pendingLocked(const QString &key) const;

    DataFolder m_folder;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QStringList m_queue;   // names not begun, the next first
    QString m_current;     // lower-case name of the set being prepared
    int m_waiting = 0;
    std::atomic<bool> m_stopping{false}; // the set being prepared stops at its next statement step
    std::function<void(const QString &)> m_gate;
    std::thread m_thread;
};

} // namespace zentor
