// The commission sheet TFmWageTc: the wagetc rows of one month, made by the server procedure
// Proc_GenWageTc from the month's confirmed pumping bills; the user generates a month,
// makes a month or one bill again, adjusts volume, price and remark and saves them. The month
// chooser TFmWageOpenTc (SelectWageTc) lists the months that have commission rows.
#pragma once

#include "BaseFm.h"
#include "BillBaseFm.h"

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
namespace plat {
class DataGrid;
}

class TFmWageOpenTc : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmWageOpenTc(QWidget *parent = nullptr);

    QListWidget *lstym = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// Lets the user choose a commission month; true with Month when one was opened.
bool SelectWageTc(QString &Month);

class TFmWageTc : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmWageTc(QWidget *parent = nullptr);

    plat::DataGrid *DbgMain = nullptr;
    QList<QRadioButton *> RG; // "员工编号", "单号", "客户编号"
    QLineEdit *edSearch = nullptr;
    plat::Action *ActGen = nullptr;
    plat::Action *ActGenMonth = nullptr; // "&M重新生成(全部员工)"
    plat::Action *ActGenBill = nullptr;  // "&N重新生成(当前泵单)"
    plat::Action *ActSave = nullptr;
    plat::Action *ActOpen = nullptr;

    const QString &month() const { return m_month; }
    void OpenMonth(const QString &month);
    // Runs the procedure for the month (a bill of it, or all), reports its real result and
    // shows the month; false when the server refused it.
    bool generate(const QString &month, const QString &bill, int flag);
    // Sends the edited rows; the changes stay when the server refuses them.
    void save();

protected:
    void onShow() override;
    void AdsMainBeforeInsert() override;
    void AdsMainBeforeEdit() override;
    void AdsMainBeforePost() override;
    void AdsMainBeforeDelete() override;

private:
    // Asks for the month in a prompt and generates it (`flag` as for generate). The prompt
    // keeps a text that is no month (its check says why), and a month the server refuses, with
    // the keys in its box and the text selected, to be mended or given up; 否 to the question
    // ends it with nothing done.
    void askMonthAndGenerate(const QString &prompt, int flag);

    QString m_month;
    bool m_gridSet = false;
};
