// RentalLedger: the money steps of a pumping bill on the server — confirmation, its reversal
// and a collection — each run inside the caller's transaction on one engine. Every step reads
// the bill's state again inside that transaction, so a second confirmation (a double click,
// two users) is refused instead of booked twice, and a refusal raises SqlError with the text
// the user sees; the engine then undoes everything the step wrote.
//
// Money is handled in whole cents, so the allocation never leaves a bill open by a binary
// remainder. The three customer figures are recomputed from the ledger and the register
// after every step (missing sums count as 0).
#pragma once

#include <QString>
#include <QtGlobal>

namespace zentor {

class SqlEngine;

// The walk-in customer: its money pools all walk-in jobs, so it takes no balance credit.
inline QString walkInCustomer() { return QStringLiteral("9999"); }

struct CollectionEntry
{
    QString recno;
    QString pabno;     // the chosen bill; empty for a prepayment
    QString pbillno;
    QString custno;
    QString custname;
    QString fdate;     // date-time text; empty: now
    qint64 amountCents = 0;
    QString payee;
    QString itemno;
    QString remark;
    QString creater;
};

class RentalLedger
{
public:
    explicit RentalLedger(SqlEngine &engine) : m_e(engine) {}

    // Books the bill: ledger row, customer credit applied (a walk-in bill takes back only the
    // money collected against it before a reversal), truck volume and shifts, wear on the
    // truck's parts fitted on or before the bill's day (recorded per part in ABillWear),
    // state 1. A negative amount is refused, and so is a walk-in bill whose collections
    // hold more than its amount.
    void confirm(const QString &abno, const QString &userId);
    // Takes a confirmation back exactly: ledger row, truck totals, the recorded wear; the
    // bill returns to state 2, and the money it had received is spread over the customer's
    // other open confirmed bills as a collection would (a walk-in bill's money stays with that
    // bill for its re-confirmation, and the bill shows it as received).
    void reverse(const QString &abno);
    // Saves the register row and spreads its amount (chosen bill first, then the customer's
    // open confirmed bills by ascending number). A walk-in collection pays only its own
    // walk-in bill and is refused above what that bill still lacks, or below zero.
    // Returns the cents applied to bills.
    qint64 collect(const CollectionEntry &entry);

    // Deletes a register row and takes back exactly what it paid on bills (ABincmAlloc); the
    // customer's figures are recomputed and the customer's remaining credit pays the reopened
    // bills, lowest number first. Refused when there is no such row.
    void deleteEntry(const QString &recno);

    // A bill that is no longer a walk-in job (a contract was picked on it) takes the walk-in
    // collections taken against it to its customer, whose credit then pays its open bills as
    // a collection would. Nothing for a walk-in bill or one without such collections.
    void takeCollectionsAlong(const QString &abno);

    // A bill not confirmed shows the money it holds: a walk-in bill the walk-in collections taken
    // against it (kept for its confirmation), any other bill none (its customer's money is on
    // the account); its open amount is the rest. A confirmed bill's figures are what its
    // collections paid on it, and stay.
    void showHeldMoney(const QString &abno);

    // Recomputes conAmt and payAmt of one customer from the ledger and the register.
    void recomputeCustomer(const QString &custno);
    // The customer's balance in cents (0 for an unknown customer).
    qint64 balanceCents(const QString &custno);

private:
    // Pays up to `cents` on the customer's open confirmed bills, `first` (when not empty)
    // before the others; the walk-in customer only on `first`. What each bill got is recorded
    // against the register row `recno` (when not empty). Returns what was applied.
    qint64 allocate(const QString &custno, const QString &first, qint64 cents, const QString &recno);
    qint64 payBill(const QString &abno, qint64 open, qint64 cents, const QString &recno);
    void record(const QString &recno, const QString &abno, qint64 cents);
    // Pays the customer's open confirmed bills (lowest number first) with the money on its
    // account that pays no bill, in the name of the register rows that hold it. Not for the
    // walk-in customer, whose money belongs to the bill it was taken against.
    void applyCredit(const QString &custno);
    // A walk-in bill: pays it from the unapplied money of the collections taken against it.
    void payFromOwnCollections(const QString &abno, qint64 open);
    // What the walk-in collections taken against a bill hold, in cents.
    qint64 walkInCollected(const QString &abno);
    // A walk-in collection pays its own walk-in bill and no more than that bill still lacks;
    // refused otherwise (the money would stay on no bill).
    void checkWalkInCollection(const QString &abno, qint64 cents);

    SqlEngine &m_e;
};

// Money text with two decimals from cents ("-12.05").
QString centsText(qint64 cents);

} // namespace zentor
