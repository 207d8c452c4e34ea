#include "LeavelstEd.h"

#include "LeaveRules.h"

#include "Abort.h"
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
    grid->setContentsMargins(16, 12, 16, 8);
    int row = 0;
    auto place = [&](const QString &label, QWidget *editor, const char *name) {
        editor->setObjectName(QLatin1String(name));
        auto *lab = new QLabel(label, this);
        lab->setBuddy(editor);
        grid->addWidget(lab, row, 0);
        grid->addWidget(editor, row, 1);
        ++row;
    };
    EdEmpNo = new plat::DbEdit(this);
    BtnEmpNo = new QToolButton(this);
    BtnEmpNo->setObjectName(QStringLiteral("BtnEmpNo"));
    BtnEmpNo->setText(QStringLiteral("..."));
    auto *empBox = new QWidget(this);
    auto *empRow = new QHBoxLayout(empBox);
    empRow->setContentsMargins(0, 0, 0, 0);
    empRow->addWidget(EdEmpNo, 1);
    empRow->addWidget(BtnEmpNo);
    EdEmpNo->setObjectName(QStringLiteral("EdEmpNo"));
    auto *empLab = new QLabel(QStringLiteral("工    号:"), this);
    empLab->setBuddy(EdEmpNo);
    grid->addWidget(empLab, row, 0);
    grid->addWidget(empBox, row++, 1);

    EdEmpName = new plat::DbEdit(this);
    EdEmpName->setReadOnly(true);
    place(QStringLiteral("姓    名:"), EdEmpName, "EdEmpName");
    EdFDate1 = new plat::DbDateEdit(this);
    place(QStringLiteral("开始日期:"), EdFDate1, "EdFDate1");
    EdFDate2 = new plat::DbDateEdit(this);
    place(QStringLiteral("结束日期:"), EdFDate2, "EdFDate2");
    EdDays = new plat::DbNumberEdit(this);
    place(QStringLiteral("请假天数:"), EdDays, "EdDays");
    CbTypeDesc = new plat::DbComboBox(this);
    CbTypeDesc->setEditable(true);
    CbTypeDesc->addItems({QStringLiteral("事假"), QStringLiteral("病假"), QStringLiteral("其它假")});
    place(QStringLiteral("请假类别:"), CbTypeDesc, "CbTypeDesc");
    EdCause = new plat::DbEdit(this);
    place(QStringLiteral("事    由:"), EdCause, "EdCause");
    EdAccep = new plat::DbEdit(this);
    place(QStringLiteral("批 准 人:"), EdAccep, "EdAccep");
    EdAccepDate = new plat::DbDateEdit(this);
    place(QStringLiteral("批假日期:"), EdAccepDate, "EdAccepDate");
    CkDis = new plat::DbCheckBox(QStringLiteral("是否销假"), this);
    CkDis->setObjectName(QStringLiteral("CkDis"));
    grid->addWidget(CkDis, row++, 1);
    EdDisDate = new plat::DbDateEdit(this);
    place(QStringLiteral("销假日期:"), EdDisDate, "EdDisDate");
    grid->setRowStretch(row, 1);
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
    arnolt::addLeaveFieldRules(ds);
}

void TFmLeaveLstEd::BtnEmpNoClick()
{
    plat::ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return;
    DoEdit();
    ICommonFunction *cf = CommonFunction();
    QString empId, empNo, empName;
    if (!cf || !cf->selectEmp(empId, empNo, empName))
        return;
    ds->fieldByName(QStringLiteral("empno")).setValue(plat::Variant(empNo));
    ds->fieldByName(QStringLiteral("empcName")).setValue(plat::Variant(empName));
}

bool TFmLeaveLstEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->fieldByName(QStringLiteral("empno")).asString().trimmed().isEmpty()) {
        MsgErrBox(QStringLiteral("工号不能为空"));
        EdEmpNo->setFocus();
        return false;
    }
    if (ds->fieldByName(QStringLiteral("empcName")).asString().trimmed().isEmpty()) {
        MsgErrBox(QStringLiteral("姓名不能为空"));
        return false;
    }
    return TFmBillBaseEd::DoSave(Err);
}

namespace {
QPointer<TFmLeaveLstEd> g_leaveEd;
} // namespace

bool doLeaveLstEdit(plat::ClientDataSet *DataSet)
{
    if (!g_leaveEd)
        g_leaveEd = new TFmLeaveLstEd;
    g_leaveEd->FTableName = QStringLiteral("Leavelst");
    g_leaveEd->FKeyField = QStringLiteral("leno");
    g_leaveEd->setDataSet(DataSet);
    g_leaveEd->bindFields();
    return g_leaveEd->showModal() == plat::mrOk;
}
