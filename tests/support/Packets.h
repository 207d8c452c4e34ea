// Small data packets for tests that fill a data set without a server.
#pragma once

#include "platform/core/DataPacket.h"
#include "platform/core/Variant.h"

#include <QList>
#include <QStringList>

// A packet with text columns (50 characters wide) and the given rows.
inline plat::DataPacket textPacket(const QStringList &fields, const QList<QStringList> &rows)
{
    plat::DataPacket p;
    for (const QString &f : fields) {
        plat::FieldDef d;
        d.name = f;
        d.type = plat::FieldType::Text;
        d.size = 50;
        p.fields << d;
    }
    for (const QStringList &r : rows) {
        QList<plat::Variant> v;
        for (const QString &s : r)
            v << plat::Variant(s);
        p.appendRow(v);
    }
    return p;
}
