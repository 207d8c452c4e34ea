/*
 * Edits one Leavelst record through data-aware editors bound to the data set that doLeaveLstEdit
 * hands over. One editor window is kept in g_leaveEd and reused; each call sets table, key and
 * data set again and rebinds, so the same window can serve whichever data set it is given. DoSave
 * refuses a missing work number or name, then whatever the leave rules refuse, and only then lets
 * the base save run.
 */
#include "LeavelstEd.h"
#include "FieldGrid.h"

#include "LeaveRules.h"
#include "SaveChecks.h"

#include "Abort.h"
#include "EmployeePick.h"
#include "DbEditors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

TFmLeaveLstEd::TFmLeaveLstEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmLeaveLstEd"));
    setWindowTitle(QStringLiteral("编辑"));
    resize(460, 380);

    auto *grid = new QGridLayout;
    keskar::FieldGrid g(this, grid, 1);
    EdEmpNo = g.make<plat::DbEdit>("EdEmpNo");
    // withButton fills BtnEmpNo, which the connect at the end of the constructor depends on.
    g.place(QStringLiteral("工    号:"), g.withButton(EdEmpNo, BtnEmpNo, "BtnEmpNo"));
    // The name is never typed; it arrives with the work number.
    EdEmpName = g.add(QStringLiteral("姓    名:"), g.make<plat::DbEdit>("EdEmpName", true));
    EdFDate1 = g.add(QStringLiteral("开始日期:"), g.make<plat::DbDateEdit>("EdFDate1"));
    EdFDate2 = g.add(QStringLiteral("结束日期:"), g.make<plat::DbDateEdit>("EdFDate2"));
    EdDays = g.add(QStringLiteral("请假天数:"), g.make<plat::DbNumberEdit>("EdDays"));
    CbTypeDesc = g.make<plat::DbComboBox>("CbTypeDesc");
    // Editable, so a leave type outside the three listed can be typed.
    CbTypeDesc->setEditable(true);
    CbTypeDesc->addItems({QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("其它假")});
    g.place(QStringLiteral("请假类别:"), CbTypeDesc);
    EdCause = g.add(QStringLiteral("事    由:"), g.make<plat::DbEdit>("EdCause"));
    EdAccep = g.add(QStringLiteral("批 准 人:"), g.make<plat::DbEdit>("EdAccep"));
    EdAccepDate = g.add(QStringLiteral("批假日期:"), g.make<plat::DbDateEdit>("EdAccepDate"));
    CkDis = g.make<plat::DbCheckBox>("CkDis");
    CkDis->setText(QStringLiteral("是否销假"));
    g.placeUnlabelled(CkDis);
    EdDisDate = g.add(QStringLiteral("销假日期:"), g.make<plat::DbDateEdit>("EdDisDate"));
    // The stretch on the row after the last field keeps the fields packed at the top when the
    // window grows.
    grid->setRowStretch(g.row(), 1);
    BodyLayout->addLayout(grid);

    connect(BtnEmpNo, &QToolButton::clicked, this, [this] { plat::guarded([this] { BtnEmpNoClick(); }); });
}

void TFmLeaveLstEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    EdEmpNo->setDataField(ds, QStringLiteral("empno"));
    EdEmpName->setDataField(ds, QStringLiteral("empcName"));
    EdFDate1->setDataField(ds, QStringLiteral("FDate1"));
    EdFDate2->setDataField(ds, QStringLiteral("Fdate2"));
    EdDays->setDataField(ds, QStringLiteral("Days"));
    CbTypeDesc->setDataField(ds, QStringLiteral("TypeDesc"));
    EdCause->setDataField(ds, QStringLiteral("Cause"));
    EdAccep->setDataField(ds, QStringLiteral("Accep"));
    EdAccepDate->setDataField(ds, QStringLiteral("AccepDate"));
    CkDis->setDataField(ds, QStringLiteral("bDis"));
    EdDisDate->setDataField(ds, QStringLiteral("DisDate"));
    // Once per data set: on the list's data set this call finds the mark and the rules are not
    // added twice.
    arnolt::addLeaveFieldRules(ds);
}

void TFmLeaveLstEd::BtnEmpNoClick()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    DoEdit();
    const auto person = keskar::pickEmployee(CommonFunction(), ds->fieldByName(QStringLiteral("empno")).asString());
    // A cancelled pick leaves work number and name as they were.
    if (!person)
        return;
    ds->fieldByName(QStringLiteral("empno")).setValue(plat::Variant(person->workNo));
    ds->fieldByName(QStringLiteral("empcName")).setValue(plat::Variant(person->name));
}

bool TFmLeaveLstEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    keskar::SaveRefusal refusal;
    // Checked in order, work number, then name, then the leave rules, and the first refusal found
    // is the one reported; both texts are trimmed, so spaces alone count as empty.
    if (ds->fieldByName(QStringLiteral("empno")).asString().trimmed().isEmpty())
        refusal = {QStringLiteral("工号不能为空"), QStringLiteral("empno")};
    else if (ds->fieldByName(QStringLiteral("empcName")).asString().trimmed().isEmpty())
        refusal = {QStringLiteral("姓名不能为空"), QStringLiteral("empno")}; // the name comes with the work number
    else
        refusal = arnolt::leaveRules().check(*ds);
    if (refusal.refused()) {
        refuseSave(*ds, refusal);
        return false;
    }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
QPointer<TFmLeaveLstEd> g_leaveEd;
} // namespace

bool doLeaveLstEdit(plat::ClientDataSet *DataSet)
{
    // QPointer turns null once the window is destroyed, so a new editor is built then; otherwise
    // the same one is reused.
    if (!g_leaveEd)
        g_leaveEd = new TFmLeaveLstEd;
    g_leaveEd->FTableName = QStringLiteral("Leavelst");
    g_leaveEd->FKeyField = QStringLiteral("leno");
    g_leaveEd->setDataSet(DataSet);
    g_leaveEd->bindFields();
    // True only when the modal window closes with OK; any other result gives false.
    return g_leaveEd->showModal() == plat::mrOk;
}
