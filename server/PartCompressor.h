// PartCompressor: compresses the parts of a read on a thread of its own while the statement
// goes on reading, so that compressing a part overlaps reading the next one instead of adding
// to it. The parts leave in the order they were made, each a zlib stream as before; the
// connection's own thread writes them (the socket belongs to it).
#pragma once

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zentor {

class PartCompressor
{
public:
    using Write = std::function<void(const QByteArray &)>;

    // Parts smaller than inlineBelow (the first ones of every read) are compressed on the
    // caller's thread: handing them over would cost more than it saves, and a small read
    // would wait for the other thread to wake.
    explicit PartCompressor(qsizetype inlineBelow);
    ~PartCompressor();
    PartCompressor(const PartCompressor &) = delete;
    PartCompressor &operator=(const PartCompressor &) = delete;

    // Queues a packet (an empty one goes out empty), then writes the parts compressed by now,
    // in order; while more than kOnTheirWay wait, it waits for the oldest and writes it: a
    // statement faster than its compression is held back rather than queueing a result.
    void add(const QByteArray &packet, const Write &write);
    // Writes every part queued, in order, waiting for the last ones.
    void flush(const Write &write);
    // Forgets what is queued (the statement failed, or the client went).
    void discard();

    static constexpr std::size_t kOnTheirWay = 2;

private:
    struct Job;
    void run();
    // Writes the parts at the front that are done; with wait, also waits for the front one
    // while more than keep remain.
    void writeDone(const Write &write, std::size_t keep);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Job>> m_order; // every part not yet written, oldest first
    std::deque<std::shared_ptr<Job>> m_todo;  // the parts not yet taken by the thread
    bool m_stop = false;
    qsizetype m_inlineBelow;
    std::thread m_thread;
};

} // namespace zentor
