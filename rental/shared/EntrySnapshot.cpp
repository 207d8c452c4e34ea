#include "EntrySnapshot.h"

#include "ClientDataSet.h"
#include "DbEditors.h"

namespace arnolt {

EntrySnapshot::~EntrySnapshot()
{
    QObject::disconnect(m_watch);
}

void EntrySnapshot::take(const plat::ClientDataSet &entry)
{
    QObject::disconnect(m_watch);
    m_changed = false;
    // A value set in the entry repaints its row; a box handing over the text it showed sets it
    // too, so a date typed over the same date counts as typed, as it does in a record editor.
    m_watch = QObject::connect(&entry, &plat::ClientDataSet::rowChanged, &entry, [this] { m_changed = true; });
}

bool EntrySnapshot::typed(const plat::ClientDataSet &entry, QWidget *window) const
{
    if (!entry.isActive() || entry.state() == plat::DataSetState::Browse)
        return false;
    return m_changed || plat::editorsPending(window);
}

} // namespace arnolt
