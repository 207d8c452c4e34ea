/*
 * Lays out the kind editor's fields in one column, and MainkindsEdit reuses a single editor for
 * every call. Each call sets the table, the key and the data set, and binds the fields before
 * showing the editor modally.
 */
#include "MainkindsEd.h"
#include "FieldGrid.h"

#include "DbEditors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

TFmMainKindsEd::TFmMainKindsEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmMainKindsEd"));
    setWindowTitle(QStringLiteral("物品分类"));
    resize(400, 280);
    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 1);
    EdKindId = g.add(QStringLiteral("分类编号:"), g.make<plat::DbEdit>("EdKindId"));
    EdKindName = g.add(QStringLiteral("分类名称:"), g.make<plat::DbEdit>("EdKindName"));
    EdRemark = g.add(QStringLiteral("备    注:"), g.make<plat::DbEdit>("EdRemark"));
    CkUse = g.make<plat::DbCheckBox>("CkUse");
    CkUse->setText(QStringLiteral("资料是否可用"));
    g.placeUnlabelled(CkUse);
    g.placeRow(new QLabel(QStringLiteral("说明:\n分类编号等于上级编号加三位顺序号组成,三位代表一级,\n支持最多三级分类"), this));
    BodyLayout->addLayout(grid);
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
// The QPointer becomes null when the editor is destroyed, so the next call makes a new one instead
// of using a dangling pointer.
QPointer<TFmMainKindsEd> g_kindsEd;
}

bool MainkindsEdit(plat::ClientDataSet *DataSet)
{
    if (!g_kindsEd)
        g_kindsEd = new TFmMainKindsEd;
    g_kindsEd->FTableName = QStringLiteral("Mainkinds");
    g_kindsEd->FKeyField = QStringLiteral("kindid");
    g_kindsEd->setDataSet(DataSet);
    // Binding after setDataSet makes the edits read and write the data set passed in this call.
    g_kindsEd->bindFields();
    g_kindsEd->showModal();
    return true;
}
