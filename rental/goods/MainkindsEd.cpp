#include "MainkindsEd.h"

#include "DbEditors.h"

#include <QFormLayout>
#include <QLabel>
#include <QPointer>

TFmMainKindsEd::TFmMainKindsEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmMainKindsEd"));
    setWindowTitle(QStringLiteral("物品分类"));
    resize(400, 280);
    auto *form = new QFormLayout;
    form->setContentsMargins(16, 12, 16, 8);
    auto edit = [&](const QString &label, const char *name) {
        auto *ed = new plat::DbEdit(this);
        ed->setObjectName(QLatin1String(name));
        form->addRow(label, ed);
        return ed;
    };
    EdKindId = edit(QStringLiteral("分类编号:"), "EdKindId");
    EdKindName = edit(QStringLiteral("分类名称:"), "EdKindName");
    EdRemark = edit(QStringLiteral("备    注:"), "EdRemark");
    CkUse = new plat::DbCheckBox(QStringLiteral("资料是否可用"), this);
    CkUse->setObjectName(QStringLiteral("CkUse"));
    form->addRow(QString(), CkUse);
    form->addRow(new QLabel(QStringLiteral("说明:\n分类编号等于上级编号加三位顺序号组成,三位代表一级,\n支持最多三级分类"), this));
    BodyLayout->addLayout(form);
    BodyLayout->addStretch(1);
}

void TFmMainKindsEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdKindId->setDataField(ds, QStringLiteral("KindId"));
    EdKindName->setDataField(ds, QStringLiteral("KindName"));
    EdRemark->setDataField(ds, QStringLiteral("Remark"));
    CkUse->setDataField(ds, QStringLiteral("bUse"));
}

namespace {
QPointer<TFmMainKindsEd> g_kindsEd;
}

bool MainkindsEdit(plat::ClientDataSet *DataSet)
{
    if (!g_kindsEd)
        g_kindsEd = new TFmMainKindsEd;
    g_kindsEd->FTableName = QStringLiteral("Mainkinds");
    g_kindsEd->FKeyField = QStringLiteral("kindid");
    g_kindsEd->setDataSet(DataSet);
    g_kindsEd->bindFields();
    g_kindsEd->showModal();
    return true;
}
