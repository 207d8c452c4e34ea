// TFmSetBankInfo: completes one employee's payment method, bank and account for the bank
// transfer (DoSetBank).
#pragma once

#include "BaseFm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TFmSetBankInfo : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmSetBankInfo(QWidget *parent = nullptr);

    QLineEdit *EdEmpId = nullptr;
    QLineEdit *EdEmpName = nullptr;
    QComboBox *cmbGzfs = nullptr;   // "工资发放方式:"
    QComboBox *cmbYhmc = nullptr;   // "代发银行:"
    QLineEdit *EdYhzh = nullptr;    // "银行帐号:"
    QPushButton *BtnOk = nullptr;   // "&O.确定"
    QPushButton *BtnCancel = nullptr; // "&C.取消"

    void load(const QString &EmpId);
    void BtnOkClick();

private:
    QString m_empId;
};

// Opens the bank data dialog for one employee; true when it closed (both buttons close it
// with OK).
bool DoSetBank(const QString &EmpId);
