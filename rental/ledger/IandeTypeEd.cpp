/*
 * Edits one category row of the list's data set: its code, name, remark and kind. The kind radio
 * group stores 1 for 支出类 and 0 for 收入类, the same values the list's tree filters on. Saving refuses
 * a blank code, and refuses a changed code while the old one is still in use. One editor is kept
 * for all calls and rebound to the given data set each time.
 */
#include "IandeTypeEd.h"
#include "SaveChecks.h"
#include "FieldGrid.h"

#include "LedgerRules.h"
#include "ClientDataSet.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>

TFmIandeTypeEd::TFmIandeTypeEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmIandeTypeEd"));
    setWindowTitle(QStringLiteral("资料编辑"));
    resize(420, 260);
    auto *grid = new QGridLayout;
    // A one-column grid: each add places a labelled editor on the next row.
    keskar::FieldGrid g(this, grid, 1);
    EdItemNo = g.add(QStringLiteral("编号(*)："), g.make<plat::DbEdit>("EdItemNo"));
    EdTypeName = g.add(QStringLiteral("收支类名称："), g.make<plat::DbEdit>("EdTypeName"));
    EdRemark = g.add(QStringLiteral("备注："), g.make<plat::DbEdit>("EdRemark"));
    RgType = new plat::DbRadioGroup(QStringLiteral("收支类别"), this);
    RgType->setObjectName(QStringLiteral("RgType"));
    RgType->setItems({QStringLiteral("支出类"), QStringLiteral("收入类")}, {1, 0});
    RgType->setColumns(2);
    g.placeRow(RgType);
    grid->setRowStretch(g.row(), 1);
    BodyLayout->addLayout(grid);
}

void TFmIandeTypeEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdItemNo->link()->setDataField(ds, QStringLiteral("ItemNo"));
    EdTypeName->link()->setDataField(ds, QStringLiteral("TypeName"));
    EdRemark->link()->setDataField(ds, QStringLiteral("Remark"));
    // Binding is redone on every open, since the data set can differ between calls.
    RgType->setDataField(ds, QStringLiteral("iType"));
}

bool TFmIandeTypeEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    const plat::Field &code = ds->fieldByName(QStringLiteral("ItemNo"));
    // Spaces alone count as blank.
    if (code.asString().trimmed().isEmpty()) {
        refuseSave(*ds, {QStringLiteral("编号不能为空!"), QStringLiteral("ItemNo")});
        return false;
    }
    const QString oldCode = code.oldValue().toString();
    // Only an existing row whose code changed is checked; a new row has no uses yet. The count is
    // taken on the old code, the one other rows refer to.
    if (ds->state() == plat::DataSetState::Edit && code.asString() != oldCode) {
        plat::ClientDataSet count;
        // A failed or empty count refuses the save without a message.
        if (!FetchData(&count, arnolt::categoryUseCountSql(oldCode)) || count.isEmpty())
            return false;
        if (count.field(0).asInteger() != 0) {
            refuseSave(*ds, {QStringLiteral("收支类型已引用,不能修改!"), QStringLiteral("ItemNo")});
            return false;
        }
    }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
QPointer<TFmIandeTypeEd> g_iandeTypeEd;
} // namespace

bool IandeTypeEdit(plat::ClientDataSet *DataSet)
{
    // The QPointer clears itself if the editor is destroyed, so a new one is built on the next
    // call.
    if (!g_iandeTypeEd)
        g_iandeTypeEd = new TFmIandeTypeEd;
    g_iandeTypeEd->FTableName = QStringLiteral("iandeType");
    g_iandeTypeEd->FKeyField = QStringLiteral("Itemno");
    g_iandeTypeEd->setDataSet(DataSet);
    g_iandeTypeEd->bindFields();
    g_iandeTypeEd->showModal();
    // True whatever the modal result, so callers cannot tell a save from a cancel.
    return true;
}
