// Account sets prepared while the server listens; see SetPreparation.h.
#include "SetPreparation.h"

#include "Database.h"
#include "SchemaUpgrade.h"
#include "ServerLog.h"
#include "procs/common/BillNumberIndexes.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <sqlite3.h>

namespace zentor {

SetPreparation::SetPreparation(DataFolder folder) : m_folder(std::move(folder)) {}

SetPreparation::~SetPreparation()
{
    stop();
}

QString SetPreparation::word(const QString &name)
{
    return QStringLiteral("帐套[%1]正在准备,请稍候...").arg(name);
}

void SetPreparation::start(const QStringList &names)
{
    QMutexLocker lock(&m_mutex);
    if (m_stopping || m_thread.joinable() || names.isEmpty())
        return;
    m_queue = names;
    serverlog::say(QStringLiteral("preparing %1 account set(s); a connection to one not ready yet waits for it").arg(names.size()));
    m_thread = std::thread([this] { run(); });
}

bool SetPreparation::queuedLocked(const QString &key) const
{
    for (const QString &n : m_queue)
        if (n.toLower() == key)
            return true;
    return false;
}

bool SetPreparation::needsWork(const QString &name) const
{
    sqlite3 *db = nullptr;
    const QByteArray path = m_folder.pathOf(name).toUtf8();
    bool needs = true;
    // Read only, though opened for writing: a write-ahead-logged file opens for reading alone
    // only while its shared-memory file exists.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        try {
            needs = !SchemaUpgrade::isCurrent(db) || !BillNumberIndexes::complete(db);
        } catch (const std::exception &) {
        }
    }
    sqlite3_close(db);
    return needs;
}

void SetPreparation::prepare(const QString &name, const std::function<bool()> &interrupted)
{
    std::function<void(const QString &)> gate;
    {
        QMutexLocker lock(&m_mutex);
        gate = m_gate;
    }
    if (gate)
        gate(name);
    Database db(m_folder.pathOf(name));
    // Stopping the server stops the statement under way (an upgrade is undone whole).
    db.engine().setLimits(0, interrupted);
    SchemaUpgrade::ensureCurrent(db);
    BillNumberIndexes::prepare(db.engine());
}

void SetPreparation::run()
{
    QElapsedTimer all;
    all.start();
    int prepared = 0;
    while (true) {
        QString name;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopping || m_queue.isEmpty())
                break;
            name = m_queue.first();
        }
        const QString key = name.toLower();
        // Looked at before it is taken: a connection may still open it meanwhile. A set
        // dropped since the start has nothing to prepare; one that needs nothing is done
        // (its first connection remembers its indexes).
        const bool needs = m_folder.exists(name) && needsWork(name);
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopping)
                break;
            if (!m_queue.removeOne(name))
                continue; // a connection took it
            if (!needs) {
                ++prepared;
                continue;
            }
            m_underWay.insert(key);
        }
        try {
            prepare(name, [this] { return m_stopping.load(); });
            ++prepared;
        } catch (const SqlError &e) {
            // Said, and left to the connection that opens the set (which reports why).
            serverlog::say(QStringLiteral("account set %1 not prepared: %2").arg(name, e.message()));
        } catch (const std::exception &e) {
            serverlog::say(QStringLiteral("account set %1 not prepared: %2").arg(name, QString::fromUtf8(e.what())));
        }
        QMutexLocker lock(&m_mutex);
        m_underWay.remove(key);
        m_changed.wakeAll();
    }
    QMutexLocker lock(&m_mutex);
    m_changed.wakeAll();
    if (!m_stopping)
        serverlog::say(QStringLiteral("%1 account set(s) prepared in %2 ms").arg(prepared).arg(all.elapsed()));
}

bool SetPreparation::waitFor(const QString &name, const std::function<void(const QString &)> &tell,
                             const std::function<bool()> &cancelled)
{
    const QString key = name.toLower();
    QMutexLocker lock(&m_mutex);
    const bool queued = queuedLocked(key);
    if (!queued && !m_underWay.contains(key))
        return true;
    // Counted as waiting until it returns or throws (always with the lock held again).
    struct Leave
    {
        SetPreparation *self;
        bool counted = false;
        void count()
        {
            counted = true;
            ++self->m_waiting;
            self->m_changed.wakeAll();
        }
        ~Leave()
        {
            if (!counted)
                return;
            --self->m_waiting;
            self->m_changed.wakeAll();
        }
    } leave{this};

    if (queued) {
        // Nobody has begun the set: this connection prepares it, now, whatever other set the
        // preparation's thread is busy with; connections that come meanwhile wait for it.
        m_queue.removeIf([&key](const QString &n) { return n.toLower() == key; });
        m_underWay.insert(key);
        struct Release
        {
            SetPreparation *self;
            QString key;
            ~Release()
            {
                self->m_underWay.remove(key);
                self->m_changed.wakeAll();
            }
        } const release{this, key};
        lock.unlock();
        const auto interrupted = [this, &cancelled] { return m_stopping.load() || (cancelled && cancelled()); };
        try {
            // A set that does not exist is left to the opening, which says why.
            if (m_folder.exists(name) && needsWork(name)) {
                {
                    QMutexLocker counting(&m_mutex);
                    leave.count();
                }
                if (tell)
                    tell(word(name));
                prepare(name, interrupted);
            }
        } catch (...) {
            lock.relock();
            if (interrupted())
                return false;
            throw;
        }
        lock.relock();
        return !interrupted();
    }

    // Under way on another thread: waited for.
    leave.count();
    if (tell) {
        lock.unlock();
        try {
            tell(word(name));
        } catch (...) {
            lock.relock();
            throw;
        }
        lock.relock();
    }
    while (m_underWay.contains(key)) {
        if (m_stopping || (cancelled && cancelled()))
            return false;
        m_changed.wait(&m_mutex, 200);
    }
    return true;
}

void SetPreparation::stop()
{
    {
        QMutexLocker lock(&m_mutex);
        m_stopping = true;
        m_queue.clear();
        m_changed.wakeAll();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void SetPreparation::setGate(std::function<void(const QString &)> gate)
{
    QMutexLocker lock(&m_mutex);
    m_gate = std::move(gate);
}

bool SetPreparation::waitForWaiting(int n, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    const QDeadlineTimer deadline(timeoutMs);
    while (m_waiting < n)
        if (!m_changed.wait(&m_mutex, deadline))
            return m_waiting >= n;
    return true;
}

} // namespace zentor
