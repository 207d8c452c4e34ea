/*
 * Moves a client dataset to the first row that matches a typed prefix, trying the given fields in
 * order.
 */
#include "QuickLocate.h"

#include "ClientDataSet.h"

namespace arnolt {

bool locateByPrefix(plat::ClientDataSet *ds, const QStringList &fields, const QString &text)
{
    // Nothing is searched for empty text, so the cursor stays put.
    if (!ds || !ds->isActive() || text.isEmpty())
        return false;
    plat::LocateOptions opts;
    opts.caseInsensitive = true;
    opts.partialKey = true;
    for (const QString &field : fields)
        if (ds->locate(field, plat::Variant(text), opts))
            return true;
    return false;
}

} // namespace arnolt
