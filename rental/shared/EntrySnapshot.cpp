#include "EntrySnapshot.h"

#include "ClientDataSet.h"
#include "DbEditors.h"

namespace arnolt {

namespace {
plat::VariantList valuesOf(const plat::ClientDataSet &entry)
{
    plat::VariantList values;
    for (int i = 0; i < entry.fieldCount(); ++i)
        values << entry.field(i).value();
    return values;
}
} // namespace

void EntrySnapshot::take(const plat::ClientDataSet &entry)
{
    m_values = valuesOf(entry);
}

bool EntrySnapshot::typed(const plat::ClientDataSet &entry, QWidget *window) const
{
    if (!entry.isActive() || entry.state() == plat::DataSetState::Browse)
        return false;
    return plat::editorsPending(window) || valuesOf(entry) != m_values;
}

} // namespace arnolt
