// EntrySnapshot: whether the clerk changed a new entry since the window filled in its defaults,
// for the entry windows that ask before a close drops what was typed (a truck's insurance and
// inspection, a collection) and close without a question when nothing was.
#pragma once

#include "Variant.h"

class QWidget;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

class EntrySnapshot
{
public:
    // The entry's values as the window made them (call after the defaults are set).
    void take(const plat::ClientDataSet &entry);
    // True while the entry is being added or changed and holds something the clerk typed:
    // a value changed since take(), or text in a box of `window` not yet handed over.
    bool typed(const plat::ClientDataSet &entry, QWidget *window) const;

private:
    plat::VariantList m_values;
};

} // namespace arnolt
