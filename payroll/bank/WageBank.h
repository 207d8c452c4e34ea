// TFmWageBank: the bank transfer of one pay month (chosen in TFmBankBaseWage). It lists what
// each employee of a payment group is paid (a bank, "现金", "未设银行", "未指定方式") and
// writes the chosen bank's transfer file in that bank's format; TFmSetBankInfo completes an
// employee's payment method, bank and account.
#pragma once

#include "BaseFm.h"
#include "BankFile.h"

#include "interfaces/OtherIntf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
namespace plat {
class DataGrid;
}

class TFmWageBank : public TBaseFm, public IDoBank
{
    Q_OBJECT
public:
    explicit TFmWageBank(QWidget *parent = nullptr);

    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<IDoBank>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }
    void DoBank(const QString &Month, const QString &Caption, int N) override;

    QListWidget *lstBank = nullptr;      // "工资发放方式"
    QLabel *LabGroup = nullptr;          // the chosen group's name
    QComboBox *cmbBankNo = nullptr;
    QComboBox *cmbBankName = nullptr;    // "银行："
    QComboBox *edPathFile = nullptr;     // "文件："
    QComboBox *cmbRylb = nullptr;        // "人员类型:"
    QLabel *LabGz = nullptr;
    QComboBox *cmbGz = nullptr;          // "工资字段 :" (fixed groups only)
    QCheckBox *ckEmptyAccount = nullptr; // "空帐号数据"
    QCheckBox *ckZero = nullptr;         // "工资为零数"
    QCheckBox *ckAccount = nullptr;      // "非空帐号"
    QCheckBox *ckNonZero = nullptr;      // "工资不为零"
    QPushButton *BtnSet = nullptr;       // "&S设置代发格式"
    QPushButton *BtnMake = nullptr;      // "&M生成代发文件"
    QPushButton *BtnPrint = nullptr;     // "&P打印"
    QPushButton *BtnExit = nullptr;      // "&E退出"
    QProgressBar *Progress = nullptr;
    QLabel *LabProgress = nullptr;
    plat::DataGrid *DbgBank = nullptr;
    plat::ClientDataSet *AdsBank = nullptr;
    QAction *ActOpenWage = nullptr;      // "打开工资"
    QAction *ActAccount = nullptr;       // "银行帐号"
    QAction *ActExcel = nullptr;         // "导出Excel"
    QAction *ActFieldLayout = nullptr;   // "字段排列"

    QString month() const { return m_month; }
    // The wage column paid for the chosen group, remembered at the last load ("" when none).
    QString amountField() const { return m_amountField; }

    void chooseGroup(int row);
    void loadList();
    void applyFilters();
    void BtnSetClick();
    // Writes the transfer file of the chosen bank; the date gives the parts "年" and "月".
    void BtnMakeClick();
    void makeFile(const QDate &today);
    void BtnPrintClick();
    void ActAccountExecute();
    void BtnExitClick();

protected:
    void onShow() override;

private:
    struct Format
    {
        QString bankNo, bankName, wageField, outPath, cFlag, cFlag1;
        int recCount = 0;
    };
    void loadFormats();
    void selectFormatOf(const QString &group);
    QString groupName() const;
    bool fixedGroup() const;

    QString m_month;
    QList<Format> m_formats;
    int m_format = -1;
    QString m_amountField;
};
