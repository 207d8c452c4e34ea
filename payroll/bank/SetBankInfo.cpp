/*
 * Edits one employee's payment method, paying bank and account number. load fills both combo boxes
 * from the comma-separated choices that sysFields keeps for the employees columns Gzfs and yhmc,
 * then shows the employee's stored values. 确定 writes the three values back to employees and closes
 * with OK; 取消 also closes with OK. DoSetBank calls load before the modal show, so the boxes
 * already hold data when the dialog appears.
 */
#include "SetBankInfo.h"
#include "OkCancelRow.h"

#include "SqlText.h"
#include "Abort.h"
#include "ClientDataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFmSetBankInfo::TFmSetBankInfo(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmSetBankInfo"));
    setWindowTitle(QStringLiteral("设置工资发放方式"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(360, 240);
    auto *outer = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    EdEmpId = new QLineEdit(this);
    EdEmpName = new QLineEdit(this);
    EdEmpId->setReadOnly(true);
    EdEmpName->setReadOnly(true);
    cmbGzfs = new QComboBox(this);
    cmbYhmc = new QComboBox(this);
    EdYhzh = new QLineEdit(this);
    EdYhzh->setObjectName(QStringLiteral("EdYhzh"));
    form->addRow(QStringLiteral("员工编号:"), EdEmpId);
    form->addRow(QStringLiteral("员工名称:"), EdEmpName);
    form->addRow(QStringLiteral("工资发放方式:"), cmbGzfs);
    form->addRow(QStringLiteral("代发银行:"), cmbYhmc);
    form->addRow(QStringLiteral("银行帐号:"), EdYhzh);
    outer->addLayout(form);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(outer, this, {QStringLiteral("&O.确定"), QStringLiteral("&C.取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    // Cancel also answers OK: the caller reloads its list either way.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
}

// The choices are filled before the employee is read because findText can only select a value
// already in the list. A stored value missing from the choices gives index -1, which leaves that
// box with no selection. If no employee row is found, every box stays empty.
void TFmSetBankInfo::load(const QString &EmpId)
{
    initialize();
    m_empId = EmpId;
    auto fill = [this](QComboBox *combo, const QString &column) {
        plat::ClientDataSet pick;
        FetchData(&pick, QStringLiteral("select columnVals from sysFields where tableEName='employees' and columnEName=%1")
                             .arg(QuotedStr(column)));
        combo->clear();
        // With no sysFields row, the box stays empty. For example, columnVals "现金,银行代发" gives two
        // items. Only the whole string is trimmed, so a space after a comma stays in the next
        // item.
        if (pick.isActive() && !pick.isEmpty())
            for (const QString &v : pick.field(0).asString().trimmed().split(QLatin1Char(',')))
                combo->addItem(v);
    };
    fill(cmbGzfs, QStringLiteral("Gzfs"));
    fill(cmbYhmc, QStringLiteral("yhmc"));
    plat::ClientDataSet emp;
    FetchData(&emp, QStringLiteral("select EmpId,EmpcName,gzfs,yhmc,yhzh from employees where EmpId=%1").arg(QuotedStr(EmpId)));
    if (emp.isActive() && !emp.isEmpty()) {
        EdEmpId->setText(emp.field(0).asString());
        EdEmpName->setText(emp.field(1).asString());
        cmbGzfs->setCurrentIndex(cmbGzfs->findText(emp.field(2).asString()));
        cmbYhmc->setCurrentIndex(cmbYhmc->findText(emp.field(3).asString()));
        EdYhzh->setText(emp.field(4).asString());
    }
}

// The account is trimmed before it is stored. The method and bank are stored as the box text,
// which is empty when the box has no selection. A failed update keeps the dialog open and shows
// the error text.
void TFmSetBankInfo::BtnOkClick()
{
    QString err;
    if (ExecMySql(QStringLiteral("update employees set gzfs=%1,yhmc=%2,yhzh=%3 where empid=%4")
                      .arg(QuotedStr(cmbGzfs->currentText()), QuotedStr(cmbYhmc->currentText()), QuotedStr(EdYhzh->text().trimmed()),
                           QuotedStr(m_empId)),
                  err, true))
        setModalResult(plat::mrOk);
    else
        MsginfoBox(err);
}

bool DoSetBank(const QString &EmpId)
{
    QPointer<TFmSetBankInfo> dlg = new TFmSetBankInfo;
    dlg->load(EmpId);
    dlg->setDialogMode(true);
    return dlg->showModal() == plat::mrOk;
}
