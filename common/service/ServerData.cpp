// Helpers of the service object; see ServerData.h.
#include "ServerData.h"

#include "MainIntf.h"

#include "platform/core/ClientDataSet.h"
#include "platform/core/DataPacket.h"

#include "platform/core/ServerConnection.h"

plat::ClientDataSet* fetchScratch(IMainForm* mf, const QString& sql)
{
    // The main form's single shared data set: each call refetches into it, replacing a previous
    // caller's rows and position.
    plat::ClientDataSet* q = mf->GetAdsQry();
    // Clears an index field list left by an earlier user of the same data set.
    q->setIndexFieldNames(QString());
    // A failed fetch leaves the data set closed, so callers test isActive before reading fields.
    if (!mf->GetDataInto(sql, *q))
        q->close();
    if (q->isActive())
        q->first();
    return q;
}

plat::Variant fieldValue(const plat::ClientDataSet& ds, const char* name)
{
    // The name is read as Latin-1, so only plain ASCII field names are meant; findField gives null
    // for an unknown field.
    plat::Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->value() : plat::Variant();
}

QString fieldText(const plat::ClientDataSet& ds, const char* name)
{
    plat::Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asString() : QString();
}

namespace {
QByteArray constraintKey(const QString& field)
{
    // The field name is lowercased, so setting and reading the message ignore letter case; the
    // message lives as a dynamic property on the data set.
    return "ConstraintErrorMessage." + field.toLower().toUtf8();
}
}  // namespace

void SetConstraintErrorMessage(plat::ClientDataSet& ds, const QString& field, const QString& message)
{
    ds.setProperty(constraintKey(field).constData(), message);
}

QString ConstraintErrorMessage(const plat::ClientDataSet& ds, const QString& field)
{
    return ds.property(constraintKey(field).constData()).toString();
}

QString MaskSecrets(const QString& text, const QStringList& knownSecrets)
{
    return plat::maskSecrets(text, knownSecrets);
}
