// Small helpers of the service object around the shell's scratch data set and field values.
#pragma once

#include "platform/core/Variant.h"

#include <QString>
#include <QStringList>

class IMainForm;
namespace plat {
class ClientDataSet;
}

// Fetches a statement into the shell's scratch data set (index cleared first) and returns it;
// closed when the server gave no rows (the shell has reported the failure).
plat::ClientDataSet* fetchScratch(IMainForm* mf, const QString& sql);

// The current row's value / text of a field, empty when the field is absent.
plat::Variant fieldValue(const plat::ClientDataSet& ds, const char* name);
QString fieldText(const plat::ClientDataSet& ds, const char* name);

// The message a required field shows when left empty (set from TablesProperty.bNullMessage).
void SetConstraintErrorMessage(plat::ClientDataSet& ds, const QString& field, const QString& message);
QString ConstraintErrorMessage(const plat::ClientDataSet& ds, const QString& field);

// An error text with password literals and the known secrets (the logged-on operator's
// enciphered password) masked, before it is shown.
QString MaskSecrets(const QString& text, const QStringList& knownSecrets);
