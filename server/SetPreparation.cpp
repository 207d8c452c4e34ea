// Account sets prepared while the server listens; see SetPreparation.h.
#include "SetPreparation.h"

#include "Database.h"
#include "SchemaUpgrade.h"
#include "ServerLog.h"
#include "procs/common/BillNumberIndexes.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>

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

bool SetPreparation::pendingLocked(const QString &key) const
{
    if (m_current == key)
        return true;
    for (const QString &n : m_queue)
        if (n.toLower() == key)
            return true;
    return false;
}

void SetPreparation::run()
{
    QElapsedTimer all;
    all.start();
    int prepared = 0;
    while (true) {
        QString name;
        std::function<void(const QString &)> gate;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stopping || m_queue.isEmpty())
                break;
            name = m_queue.takeFirst();
            m_current = name.toLower();
            gate = m_gate;
        }
        if (gate)
            gate(name);
        prepare(name);
        ++prepared;
        QMutexLocker lock(&m_mutex);
        m_current.clear();
        m_changed.wakeAll();
    }
    QMutexLocker lock(&m_mutex);
    m_current.clear();
    m_changed.wakeAll();
    if (!m_stopping)
        serverlog::say(QStringLiteral("%1 account set(s) prepared in %2 ms").arg(prepared).arg(all.elapsed()));
}

void SetPreparation::prepare(const QString &name)
{
    // A set dropped since the start has nothing to prepare; one that cannot be opened is said
    // and left to the connection that opens it (which reports why).
    if (!m_folder.exists(name))
        return;
    try {
        Database db(m_folder.pathOf(name));
        // Stopping the server stops the statement under way (an upgrade is undone whole).
        db.engine().setLimits(0, [this] { return m_stopping.load(); });
        SchemaUpgrade::ensureCurrent(db);
        BillNumberIndexes::prepare(db.engine());
    } catch (const SqlError &e) {
        serverlog::say(QStringLiteral("account set %1 not prepared: %2").arg(name, e.message()));
    } catch (const std::exception &e) {
        serverlog::say(QStringLiteral("account set %1 not prepared: %2").arg(name, QString::fromUtf8(e.what())));
    }
}

bool SetPreparation::waitFor(const QString &name, const std::function<void(const QString &)> &tell,
                             const std::function<bool()> &cancelled)
{
    const QString key = name.toLower();
    QMutexLocker lock(&m_mutex);
    if (!pendingLocked(key))
        return true;
    // The set a clerk waits for goes before the others not begun.
    for (qsizetype i = 0; i < m_queue.size(); ++i)
        if (m_queue[i].toLower() == key) {
            m_queue.move(i, 0);
            break;
        }
    ++m_waiting;
    m_changed.wakeAll();
    // Counted as waiting until it returns or throws (always with the lock held again).
    struct Leave
    {
        SetPreparation *self;
        ~Leave()
        {
            --self->m_waiting;
            self->m_changed.wakeAll();
        }
    } const leave{this};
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
    while (pendingLocked(key)) {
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
