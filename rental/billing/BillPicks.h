// The two picker buttons of the bill editors (reservation and pumping bill), one rule each.
//
// Both put the editor's row into edit state first. A picked contract fills the contract
// number, the customer and the project and makes the bill a contract customer's (cType 0).
// A picked truck fills the truck number, the operators' places the bill leaves empty (the crew
// chosen for the job stays) and the pump type; when the bill names a contract, the prices come
// from that contract's line for the pump type (0 when it has none): the volume price first,
// then the shift price, then the 2.5-hour flat price (a reservation keeps it for the bill it
// becomes). The 4-hour flat price is always typed.
#pragma once

#include <QString>

class TBaseFm;
namespace plat {
class ClientDataSet;
}

namespace arnolt {

// True when the user picked a contract and the bill took it.
bool pickContractIntoBill(TBaseFm &window, plat::ClientDataSet *bill);
// True when the user picked a truck and the bill took it and its prices.
bool pickTruckIntoBill(TBaseFm &window, plat::ClientDataSet *bill);
// A typed contract number is looked up as a picked one: the bill takes the contract's customer
// (and its project where the bill names none) and becomes a contract customer's. Returns the
// refusal when no contract has that number; empty when it was found or none is typed.
QString takeTypedContract(TBaseFm &window, plat::ClientDataSet *bill);

} // namespace arnolt
