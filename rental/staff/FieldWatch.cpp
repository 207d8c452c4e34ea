/*
 * Calls a handler for each watched field whose value differs from the value recorded when the row
 * was last settled. Moving, resetting or changing state takes a new snapshot. Each rowChanged in
 * edit or insert state is compared against that snapshot.
 */
#include "FieldWatch.h"

namespace staff {

FieldWatch::FieldWatch(plat::ClientDataSet *ds, const QStringList &fields, Handler handler, QObject *parent)
    : QObject(parent)
    , m_ds(ds)
    , m_fields(fields)
    , m_handler(std::move(handler))
{
    connect(ds, &plat::ClientDataSet::currentChanged, this, [this](int) { snapshot(); });
    connect(ds, &plat::ClientDataSet::modelReset, this, [this] { snapshot(); });
    connect(ds, &plat::ClientDataSet::stateChanged, this, [this](plat::DataSetState) { snapshot(); });
    connect(ds, &plat::ClientDataSet::rowChanged, this, [this](int) { check(); });
    snapshot();
}

void FieldWatch::snapshot()
{
    if (m_running)
        return;
    m_seen.clear();
    if (!m_ds->isActive() || (m_ds->isEmpty() && m_ds->state() != plat::DataSetState::Insert))
        return;
    for (const QString &f : std::as_const(m_fields))
        if (const plat::Field *field = m_ds->findField(f))
            m_seen.insert(f, field->value());
}

void FieldWatch::check()
{
    if (m_running)
        return;
    const plat::DataSetState st = m_ds->state();
    if (st != plat::DataSetState::Edit && st != plat::DataSetState::Insert)
        return;
    QStringList changed;
    for (const QString &f : std::as_const(m_fields))
        if (const plat::Field *field = m_ds->findField(f))
            if (!(field->value() == m_seen.value(f)))
                changed << f;
    if (changed.isEmpty())
        return;
    // Blocks re-entry while the handler writes fields that raise rowChanged again. The snapshot is
    // retaken afterwards, so those writes become the new baseline. On a throw, the flag is cleared
    // first so the watch keeps working.
    m_running = true;
    try {
        for (const QString &f : std::as_const(changed))
            m_handler(f);
    } catch (...) {
        m_running = false;
        snapshot();
        throw;
    }
    m_running = false;
    snapshot();
}

} // namespace staff
