/*
 * Builds the supplier record editor as one column of labelled data-aware edits plus a validity
 * tick box, binds them to a data set, and shows it modally through ProvidersEdit. The constructor
 * only lays out widgets. Because one shared instance is reused for every call, each call sets the
 * table and key field, then the data set, then rebinds every control before showing the dialog.
 */
#include "ProvidersEd.h"

#include "DbEditors.h"
#include "FieldGrid.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>

TFmProviderEd::TFmProviderEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmProviderEd"));
    setWindowTitle(QStringLiteral("供应商资料编辑"));
    resize(460, 440);
    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 1);
    EdProvNo = g.add(QStringLiteral("供应商编号:"), g.make<plat::DbEdit>("EdProvNo"));
    EdProvCName = g.add(QStringLiteral("供应商名称:"), g.make<plat::DbEdit>("EdProvCName"));
    EdProvEName = g.add(QStringLiteral("英文名称:"), g.make<plat::DbEdit>("EdProvEName"));
    EdBank = g.add(QStringLiteral("开户银行:"), g.make<plat::DbEdit>("EdBank"));
    EdAccountNo = g.add(QStringLiteral("银行帐号:"), g.make<plat::DbEdit>("EdAccountNo"));
    EdLinkMan = g.add(QStringLiteral("联 系 人:"), g.make<plat::DbEdit>("EdLinkMan"));
    EdMgrName = g.add(QStringLiteral("负责人:"), g.make<plat::DbEdit>("EdMgrName"));
    EdPostCode = g.add(QStringLiteral("邮    编:"), g.make<plat::DbEdit>("EdPostCode"));
    EdEMail = g.add(QStringLiteral("EMail:"), g.make<plat::DbEdit>("EdEMail"));
    EdAddress = g.add(QStringLiteral("联系地址:"), g.make<plat::DbEdit>("EdAddress"));
    EdRemark = g.add(QStringLiteral("备注/电话/传真:"), g.make<plat::DbEdit>("EdRemark"));
    // The tick box goes through make but not add, so it gets no caption label; placeUnlabelled
    // puts it into the grid on its own.
    CkUse = g.make<plat::DbCheckBox>("CkUse");
    CkUse->setText(QStringLiteral("资料有效"));
    g.placeUnlabelled(CkUse);
    BodyLayout->addLayout(grid);
    BodyLayout->addStretch(1);
}

void TFmProviderEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    // Each edit is paired with the data set field it shows; the check box is bound separately
    // because it is a different control type.
    const std::pair<plat::DbEdit *, const char *> edits[] = {
        {EdProvNo, "ProvNo"},   {EdProvCName, "ProvCName"}, {EdProvEName, "ProvEName"}, {EdBank, "Bank"},
        {EdAccountNo, "AccountNo"}, {EdLinkMan, "LinkMan"}, {EdMgrName, "MgrName"},   {EdPostCode, "PostCode"},
        {EdEMail, "EMail"},     {EdAddress, "Address"},     {EdRemark, "Remark"},
    };
    for (const auto &[ed, field] : edits)
        ed->setDataField(ds, QLatin1String(field));
    CkUse->setDataField(ds, QStringLiteral("bUse"));
}

namespace {
// QPointer becomes null once the editor window is destroyed, so the next ProvidersEdit call builds
// a new one instead of using a dangling pointer.
QPointer<TFmProviderEd> g_providerEd;
} // namespace

bool ProvidersEdit(plat::ClientDataSet *DataSet, const QString &TableName)
{
    if (!g_providerEd)
        g_providerEd = new TFmProviderEd;
    g_providerEd->FTableName = TableName;
    g_providerEd->FKeyField = QStringLiteral("provno");
    // setDataSet must come before bindFields, which reads dataSet() to attach every control.
    g_providerEd->setDataSet(DataSet);
    g_providerEd->bindFields();
    g_providerEd->showModal();
    return true;
}
