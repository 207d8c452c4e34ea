// StoredRows: a change log the server accepted, merged with what the server gave its rows.
//
// A database fills in columns of an inserted row that the client did not send (an identity
// number, a default, a computed column). UpdateDataEx returns the inserted rows as stored and
// ApplyDeltas gives them per change log; the client's rows take those values before the log
// is merged, so a new row shows its number at once and an edit right after the save finds it.
#pragma once

#include "ClientDataSet.h"
#include "DataPacket.h"
#include "PlatformExport.h"
#include "Variant.h"

namespace plat {

// Each row the pending changes insert (in the order of delta()) takes the values of the
// packet's row at the same place, field by field matched by name, without a change-log entry.
PLATFORM_EXPORT void takeStoredInserts(ClientDataSet &ds, const DataPacket &stored);

// A change log the server accepted: the inserted rows take storedInserts (the packet bytes
// the server gave back; anything else when it filled in nothing), then the log is merged.
PLATFORM_EXPORT void mergeAccepted(ClientDataSet &ds, const Variant &storedInserts);

} // namespace plat
