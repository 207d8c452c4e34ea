/*
 * Builds the department record editor and opens it on the list's data set. The constructor lays
 * out the labelled field editors, the warehouse check box and a note on the code format.
 * bindFields ties each editor to its field of the current data set, and DepartsEdit sets the data
 * set, binds and shows the editor, in that order, on every call.
 */
#include "DepartsEd.h"

#include "DbEditors.h"
#include "FieldGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

TFmDepartsEd::TFmDepartsEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmDepartsEd"));
    setWindowTitle(QStringLiteral("部门资料"));
    resize(420, 330);

    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 1);
    auto addEdit = [&](const QString &label, const char *name) {
        return g.add(label, g.make<plat::DbEdit>(name));
    };
    EdDepartId = addEdit(QStringLiteral("部门编号:"), "EdDepartId");
    EdCName = addEdit(QStringLiteral("部门名称:"), "EdCName");
    EdEName = addEdit(QStringLiteral("英文名称:"), "EdEName");
    EdPrincipal = addEdit(QStringLiteral("部门负责人:"), "EdPrincipal");
    EdTel = addEdit(QStringLiteral("部门电话:"), "EdTel");
    CkStock = g.make<plat::DbCheckBox>("CkStock");
    CkStock->setText(QStringLiteral("是否为仓库"));
    g.placeUnlabelled(CkStock);
    EdCreater = addEdit(QStringLiteral("资料创建:"), "EdCreater");
    EdCreateTime = addEdit(QStringLiteral("建档时间:"), "EdCreateTime");
    // Shown, never typed in (the editors follow the field's own read-only flag, and these
    // fields are still sent with a new department).
    EdCreater->setEnabled(false);
    EdCreateTime->setEnabled(false);
    LabNote = new QLabel(QStringLiteral("说明:\n部门编号等于上级部门编号加三位顺序号组成,三位代表一级,\n"
                                        "如: 001, 001001, 001001001"),
                         this);
    LabNote->setObjectName(QStringLiteral("LabNote"));
    // The note goes on the row after the last editor and spans both columns. The row below it
    // takes the spare height, so the editors stay at the top.
    grid->addWidget(LabNote, g.row(), 0, 1, 2);
    grid->setRowStretch(g.row() + 1, 1);
    BodyLayout->addLayout(grid);
}

void TFmDepartsEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdDepartId->setDataField(ds, QStringLiteral("DepartId"));
    EdCName->setDataField(ds, QStringLiteral("CName"));
    EdEName->setDataField(ds, QStringLiteral("EName"));
    EdPrincipal->setDataField(ds, QStringLiteral("principal"));
    EdTel->setDataField(ds, QStringLiteral("Tel"));
    CkStock->setDataField(ds, QStringLiteral("bStock"));
    EdCreater->setDataField(ds, QStringLiteral("Creater"));
    EdCreateTime->setDataField(ds, QStringLiteral("CreateTime"));
}

namespace {
// The one editor of the list; cleared when the editor frees itself on close.
QPointer<TFmDepartsEd> g_departsEd;
} // namespace

bool DepartsEdit(plat::ClientDataSet *DataSet)
{
    // The QPointer turns null once the editor is deleted, so the next call makes a new one.
    if (!g_departsEd)
        g_departsEd = new TFmDepartsEd;
    g_departsEd->FTableName = QStringLiteral("depart");
    g_departsEd->FKeyField = QStringLiteral("departid");
    // The data set and the bindings are set again on every call, so the editor always works on
    // this call's data set.
    g_departsEd->setDataSet(DataSet);
    g_departsEd->bindFields();
    g_departsEd->showModal();
    // Returns true whatever the modal result.
    return true;
}
