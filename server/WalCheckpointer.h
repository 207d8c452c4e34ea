// WalCheckpointer: copies the write-ahead log of the server's database files back into them
// on a thread of its own, so that no commit waits for it.
//
// A commit under the WAL journal appends the changed pages to the file's log; a checkpoint
// copies them back into the database file and makes both durable (it waits for the disk
// twice). Left to the library, the commit that grows the log past its size runs the
// checkpoint itself, and the client whose save it is waits for the disk: tens of
// milliseconds while other programs keep the disk busy. The server's connections ask this
// checkpointer instead (Database's commit hook); it checkpoints on a connection of its own
// without blocking anyone (a passive checkpoint: readers and writers go on meanwhile).
#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace zentor {

class WalCheckpointer
{
public:
    // The process's one checkpointer; its thread starts at the first request.
    static WalCheckpointer &instance();

    // Asks for a checkpoint of the database file at `path`. Returns at once; a file asked
    // for again before its checkpoint began is checkpointed once.
    void request(const QString &path);

    // Returns once no checkpoint of the file at `path` waits or runs: the file may then be
    // removed or leave the WAL journal (which needs the only connection to it).
    void settle(const QString &path);

    // Returns once every checkpoint of the file at `path` asked for so far has run: none
    // waits or runs. Unlike settle it drops no request, so what a commit asked for is done.
    void finish(const QString &path);

private:
    WalCheckpointer() = default;
    void run();
    // A file named as the library names it in its requests: absolute, links resolved.
    static QString requestName(const QString &path);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_pending;
    QString m_running;
    bool m_started = false;
};

} // namespace zentor
