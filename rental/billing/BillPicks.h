// The two picker buttons of the bill editors (reservation and pumping bill), one rule each.
//
// Both put the editor's row into edit state first. A picked contract fills the contract
// number, the customer and the project and makes the bill a contract customer's (cType 0).
// A picked truck fills the truck number, the five operators and the pump type; when the bill
// names a contract, the prices come from that contract's line for the pump type (0 when it
// has none): the volume price first, then the shift price, then, for a pumping bill, the
// 2.5-hour flat price. The 4-hour flat price is always typed.
#pragma once

class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

// Which prices of the contract line a truck pick takes (see BillPricing for how they price).
enum class ContractPrices {
    VolumeAndShift, // a reservation: prfl, prtb
    WithShortJob,   // a pumping bill: prfl, prtb, prtb2
};

// True when the user picked a contract and the bill took it.
bool pickContractIntoBill(TBaseFm &window, plat::ClientDataSet *bill);
// True when the user picked a truck and the bill took it and its prices.
bool pickTruckIntoBill(TBaseFm &window, plat::ClientDataSet *bill, ContractPrices prices);

} // namespace arnolt
