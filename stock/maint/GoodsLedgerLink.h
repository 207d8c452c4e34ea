// The stock windows' way into the goods movement ledger: a double-click on a row opens
// the ledger of that row's goods in that row's warehouse.
#pragma once

class TBaseFm;
namespace plat {
class ClientDataSet;
class DataGrid;
}

namespace pellure {

void openLedgerOnDoubleClick(TBaseFm *window, plat::DataGrid *grid, plat::ClientDataSet *rows);

} // namespace pellure
