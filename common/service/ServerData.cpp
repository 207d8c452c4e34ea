// Helpers of the service object; see ServerData.h.
#include "ServerData.h"

#include "MainIntf.h"

#include "platform/core/ClientDataSet.h"
#include "platform/core/DataPacket.h"

#include "platform/core/ServerConnection.h"

void loadData(plat::ClientDataSet* ds, const plat::Variant& answer)
{
    if (answer.type() != plat::Variant::Type::Bytes || answer.toBytes().isEmpty()) {
        ds->close();
        return;
    }
    // The shell hands out the inflated packet; a zlib stream straight from the wire works too.
    const QByteArray bytes = answer.toBytes();
    if (plat::DataPacket::looksBinary(bytes))
        ds->loadPacket(plat::DataPacket::fromBinary(bytes));
    else
        ds->loadPacket(plat::DataPacket::fromBytes(plat::zlibInflate(bytes)));
}

plat::ClientDataSet* fetchScratch(IMainForm* mf, const QString& sql)
{
    plat::ClientDataSet* q = mf->GetAdsQry();
    q->setIndexFieldNames(QString());
    loadData(q, mf->GetData(sql));
    if (q->isActive())
        q->first();
    return q;
}

plat::Variant fieldValue(const plat::ClientDataSet& ds, const char* name)
{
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
