#include "PartCompressor.h"

#include "DataPacket.h"

#include <zlib.h>

#include <stdexcept>

namespace zentor {

struct PartCompressor::Job
{
    QByteArray in;
    QByteArray out; // made by the caller's thread: the compressing thread allocates nothing
    bool done = false;
};

struct PartCompressor::Stream
{
    z_stream zs{};
    Stream()
    {
        // Level 1, as every packet the server compresses.
        if (deflateInit(&zs, 1) != Z_OK)
            throw std::runtime_error("zlib could not be started");
    }
    ~Stream() { deflateEnd(&zs); }
    void compress(const QByteArray &in, QByteArray &out)
    {
        deflateReset(&zs);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        zs.avail_in = uInt(in.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH); // out has compressBound's room: one call ends the stream
        out.resize(out.size() - qsizetype(zs.avail_out));
    }
};

PartCompressor::PartCompressor(qsizetype inlineBelow) : m_inlineBelow(inlineBelow), m_stream(std::make_unique<Stream>())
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
        lock.unlock();
        m_stream->compress(job->in, job->out);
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
            if (m_order.size() > keep)
                m_changed.wait(lock, [this] { return m_order.front()->done; });
            else if (!m_order.front()->done)
                return;
            front = m_order.front();
            m_order.pop_front();
        }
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
        job->out = QByteArray(qsizetype(compressBound(uLong(packet.size()))), Qt::Uninitialized);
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
