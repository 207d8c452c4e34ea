// The two picker buttons of the bill editors (reservation and pumping bill), one rule each.
//
// Both put the editor's row into edit state first. A picked contract fills the contract
// number, the customer and the project and makes the bill a contract customer's (cType 0).
// A picked (or typed, see lookUpTypedCodes) truck fills the truck number, the pump type and
// the operators' places that are empty or still hold the previous truck's operator in that
// place (the crew the clerk chose stays); when the bill names a contract, the prices come from that contract's line for the
// pump type (0 when it has none): the volume price first, then the shift price, then the
// 2.5-hour and the 4-hour flat prices (a reservation keeps them for the bill it becomes).
//
// Both editors save a bill the same way (saveBill): a typed contract number (looked up already
// as its box was left) is checked again as a picked one, and the row goes to the server with the walk-in money it takes along.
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
// refusal when no contract has that number; empty when it was found or none is typed. A bill
// that already is the contract's customer's (taken as the box was left, or stored so) keeps the
// customer name typed over it since: the save stores what the clerk typed.
QString takeTypedContract(TBaseFm &window, plat::ClientDataSet *bill);
// The bill list's rule that a contract or truck number typed into either editor is looked up as
// the box is left: a contract's customer (and its project where none) shows at once, a truck
// brings what a picked one brings (crew, pump type, prices); an unknown number is refused there.
void lookUpTypedCodes(TBaseFm &window, plat::ClientDataSet *bills);
// Saves the bill row of either editor (window.FTableName, window.FKeyField) and, in the same
// server transaction, moves the collections of a walk-in bill that now names a contract
// customer to that customer. False with err set: nothing saved, the changes stay pending.
bool saveBill(TBaseFm &window, plat::ClientDataSet *bill, QString &err);

} // namespace arnolt
