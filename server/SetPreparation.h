// SetPreparation: the account sets of the folder brought up to date as the server starts (an
// older set's schema upgrade, the indexes of the bill numbers), while the server already
// listens. Making an index over a large table or upgrading an older set takes seconds; a clerk
// who connects meanwhile is not refused, and does not wait for sets other than his own:
// - a set that needs nothing is served at once;
// - a set that needs work and that nobody has begun is prepared at once by the connection
//   that opens it, beside whatever set the preparation's thread is busy with;
// - a set being prepared is waited for.
// A connection that waits, or prepares its set, tells its client (when the client shows such
// words) that the set is being prepared. The sets nobody asks for are prepared one after the
// other, in name order, on a thread of their own; the log says each wait.
#pragma once

#include "DataFolder.h"

#include <QMutex>
#include <QSet>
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

    // A connection about to open a set. Returns at once when the set is ready or needs
    // nothing. Otherwise `tell` (when given) is handed the word for the client, and the set
    // is prepared on the calling thread when nobody has begun it, or waited for when it is
    // under way; the call returns once the set is ready, or false as soon as cancelled() says
    // the connection is going (asked every fifth of a second) or the preparation stops.
    // Raises SqlError when the set could not be brought up to date.
    bool waitFor(const QString &name, const std::function<void(const QString &word)> &tell,
                 const std::function<bool()> &cancelled);
    // The word a waiting client is told.
    static QString word(const QString &name);

    // Ends the preparation: the sets being prepared are interrupted (an upgrade undone, an
    // index not made; the next opening tries again), the ones not begun are left to the
    // connections that open them, and every waiting connection goes on.
    void stop();

    // For tests: runs before the work on each set that needs some, on the thread that does it
    // (a test holds a set there), and a wait until at least n connections wait for a set or
    // prepare theirs (false when the time ran out).
    void setGate(std::function<void(const QString &name)> gate);
    bool waitForWaiting(int n, int timeoutMs);

private:
    void run();
    // Whether the set needs work: an upgrade or a bill-number index. Looked at on a plain
    // connection that only reads (opening the set as the server does costs more than the look), so
    // that a set that needs nothing costs its clerk next to nothing. A set that cannot be
    // looked at needs work (preparing it says why).
    bool needsWork(const QString &name) const;
    // Brings the set up to date (the gate first); its statements stop when `interrupted`
    // says so. Raises SqlError.
    void prepare(const QString &name, const std::function<bool()> &interrupted);
    bool queuedLocked(const QString &key) const;

    DataFolder m_folder;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QStringList m_queue;      // names not begun, the next first
    QSet<QString> m_underWay; // lower-case names of the sets being prepared
    int m_waiting = 0;
    std::atomic<bool> m_stopping{false}; // the sets being prepared stop at their next statement step
    std::function<void(const QString &)> m_gate;
    std::thread m_thread;
};

} // namespace zentor
