// What the customer windows decide without a widget: the tables that keep a customer from
// being deleted, and the quick search over the loaded rows.
#pragma once

#include <QString>
#include <QList>

namespace plat {
class ClientDataSet;
}

namespace arnolt {

// The walk-in customer: every cash job without a contract is booked on it.
inline const QString WalkInCustomer = QStringLiteral("9999");

struct CustomerReference
{
    QString countSql;   // "select count(*) ..." with the customer number quoted in
    QString refusal;    // the message naming the referencing table
};

// The reference counts to make before deleting custNo, in the order they are asked.
QList<CustomerReference> customerReferences(const QString &custNo);

// Moves ds to the first row whose number begins with text (ignoring case), failing that
// whose name, then address, then telephone does. False (and ds unmoved) without a match.
bool locateCustomerQuick(plat::ClientDataSet *ds, const QString &text);

} // namespace arnolt
