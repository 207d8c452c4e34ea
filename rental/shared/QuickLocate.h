// The quick search of the master-data lists: on every change of the typed text the list
// moves to the first row whose first field begins with it (ignoring letter case), failing
// that whose second field does, and so on; without a match the list stays where it is.
#pragma once

#include <QStringList>

namespace plat {
class ClientDataSet;
}

namespace arnolt {

bool locateByPrefix(plat::ClientDataSet *ds, const QStringList &fields, const QString &text);

} // namespace arnolt
