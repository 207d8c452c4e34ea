/*
 * Compresses packets and hands them to a writer in the order they were added. Small packets are
 * compressed at once on the caller's thread; larger ones are queued as shared Jobs for a worker
 * thread started in the constructor. m_order holds every job not yet written and m_todo those the
 * worker has not taken; one mutex guards both and each job's done flag, and m_changed wakes the
 * worker for new work and the caller for finished jobs. Stopping makes the worker return even with
 * jobs still in m_todo.
 */
#include "PartCompressor.h"

#include "DataPacket.h"

namespace zentor {

struct PartCompressor::Job
{
    QByteArray in;
    QByteArray out; // made by the caller's thread: the compressing thread allocates nothing (but its compressor, once)
    bool done = false;
};

PartCompressor::PartCompressor(qsizetype inlineBelow) : m_inlineBelow(inlineBelow)
{
    m_thread = std::thread([this] { run(); });
}

PartCompressor::~PartCompressor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void PartCompressor::run()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_stop || !m_todo.empty(); });
        if (m_stop)
            return;
        const std::shared_ptr<Job> job = m_todo.front();
        m_todo.pop_front();
        // The lock is released while compressing so add and writeDone can go on; the shared_ptr
        // keeps the job alive even if discard clears both queues meanwhile.
        lock.unlock();
        plat::zlibCompressInto(job->in, job->out); // level 1, as every packet the server compresses
        lock.lock();
        job->done = true;
        m_changed.notify_all();
    }
}

void PartCompressor::writeDone(const Write &write, std::size_t keep)
{
    while (true) {
        std::shared_ptr<Job> front;
        {
            std::unique_lock lock(m_mutex);
            if (m_order.empty())
                return;
            // With keep 2 and three parts queued, this waits for the oldest; flush passes 0, so it
            // waits for every part.
            if (m_order.size() > keep)
                m_changed.wait(lock, [this] { return m_order.front()->done; });
            else if (!m_order.front()->done)
                return;
            front = m_order.front();
            m_order.pop_front();
        }
        // Written outside the lock, so the worker keeps compressing during the write.
        write(front->out);
    }
}

void PartCompressor::add(const QByteArray &packet, const Write &write)
{
    auto job = std::make_shared<Job>();
    if (packet.size() < m_inlineBelow) {
        job->out = plat::zlibCompress(packet);
        job->done = true;
    } else {
        job->in = packet;
        job->out = QByteArray(plat::zlibCompressBound(packet.size()), Qt::Uninitialized);
    }
    {
        std::lock_guard lock(m_mutex);
        m_order.push_back(job);
        if (!job->done)
            m_todo.push_back(job);
    }
    m_changed.notify_all();
    writeDone(write, kOnTheirWay);
}

void PartCompressor::flush(const Write &write)
{
    writeDone(write, 0);
}

void PartCompressor::discard()
{
    // A part being compressed just now is held by the thread until it is done; its result
    // is simply never written.
    std::lock_guard lock(m_mutex);
    m_todo.clear();
    m_order.clear();
}

} // namespace zentor
