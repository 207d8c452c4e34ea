// EntrySnapshot: whether the clerk changed a new entry since the window filled in its defaults,
// for the entry windows that ask before a close drops what was typed (a truck's insurance and
// inspection, a collection) and close without a question when nothing was.
#pragma once

#include <QMetaObject>

class QWidget;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

class EntrySnapshot
{
public:
    EntrySnapshot() = default;
    ~EntrySnapshot();
    EntrySnapshot(const EntrySnapshot &) = delete;
    EntrySnapshot &operator=(const EntrySnapshot &) = delete;

    // The entry as the window made it (call after the defaults are set): from now on, every
    // value set in it counts as the clerk's.
    void take(const plat::ClientDataSet &entry);
    // True while the entry is being added or changed and holds something the clerk typed: a
    // value handed over since take() (even the one the box showed: the clerk typed it), or text
    // in a box of `window` not yet handed over.
    bool typed(const plat::ClientDataSet &entry, QWidget *window) const;

private:
    QMetaObject::Connection m_watch;
    bool m_changed = false;
};

} // namespace arnolt
