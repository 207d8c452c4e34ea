// FieldWatch: tells a window which watched field of a data set's current record changed,
// whoever wrote it (a bound editor, a picker, code). It compares the record with what it
// last saw each time a value of the current row is written, and calls the handler once per
// changed field; values the handler itself writes are taken as seen, so handlers that keep
// fields consistent with each other never run inside each other.
#pragma once

#include "ClientDataSet.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

namespace staff {

class FieldWatch : public QObject
{
public:
    using Handler = std::function<void(const QString &field)>;

    FieldWatch(plat::ClientDataSet *ds, const QStringList &fields, Handler handler, QObject *parent = nullptr);

private:
    void snapshot();
    void check();

    plat::ClientDataSet *m_ds;
    QStringList m_fields;
    Handler m_handler;
    QHash<QString, plat::Variant> m_seen;
    bool m_running = false;
};

} // namespace staff
