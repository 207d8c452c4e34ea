// The two dialogs of the pay sheet for persons and rows: the person picker TFmAddWage
// (SelectEmp), which lists the employees not yet on the month's sheet by department and
// search fields, and the row-input window TFmWageEd (WageEdit), one labelled editor per
// visible sheet column with arrow keys between fields and employees and a finder.
#pragma once

#include "BaseFm.h"
#include "BillBaseFm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
namespace plat {
class DataGrid;
}

class TFmAddWage : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmAddWage(QWidget *parent = nullptr);

    QTreeWidget *tvDepartinfo = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edempid = nullptr;
    QLineEdit *edempno = nullptr;
    QLineEdit *edid = nullptr;
    QLineEdit *edzw = nullptr;
    QComboBox *cmbRylb = nullptr;
    plat::DataGrid *DbgEmp = nullptr;
    plat::ClientDataSet *AdsEmp = nullptr;
    QCheckBox *ck1 = nullptr; // "我要加入上面所有员工到工资表"
    QLabel *lbdsp = nullptr;
    QPushButton *BtnQry = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    void setMonth(const QString &month) { m_month = month; }
    void FillTree();
    void Query();
    // The chosen employees' ids: every listed one with ck1, else the selected rows.
    QStringList chosen() const;
    // A tree click (prefix false: the department alone on a double-click).
    void chooseNode(bool exact);

private:
    QString m_month;
    QString m_deptFragment;
};

// Lets the user choose employees to add to the month's sheet; false when none is chosen.
bool SelectEmp(int AccountSet, const QString &Month, QStringList &List);

class TFmWageEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmWageEd(QWidget *parent = nullptr);

    QCheckBox *ckFilter = nullptr;
    QLineEdit *edFind = nullptr;
    QPushButton *BtnSearch = nullptr;
    QList<QLineEdit *> editors; // one per visible column of the sheet, in order

    // Builds a labelled editor per visible grid column, bound to the sheet's data set.
    void buildFields(plat::DataGrid *grid);
    void search();

protected:
    void onShow() override;
    bool onKeyDown(QKeyEvent *event) override;
    // A value too large for its item is refused naming the item's caption.
    bool DoSave(QString &Err) override;

private:
    bool moveByKey(QKeyEvent *event);

    QLineEdit *m_start = nullptr; // the editor of the sheet's current cell: typing goes there
};

// Shows the row-input window over the sheet's current row; true when closed with OK.
bool WageEdit(plat::DataGrid *Grid, plat::ClientDataSet *DataSet, const QString &Table, const QStringList &Fields);
