// TFmQueryLog: the operation-log viewer (table LogFile) with its condition panel, a detail
// dialog for one row, and clearing of the whole log (which leaves one entry recording it).
#pragma once

#include "BaseQuery.h"

#include <QDate>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmQueryLog : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmQueryLog(QWidget *parent = nullptr);

    // The statement of the current conditions.
    QString BuildSql() const;
    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;
    void actClearExecute();
    void EdEmpNoEnter();

    QLineEdit *EdEmpNo = nullptr;
    QLineEdit *EdEmpName = nullptr;
    QCheckBox *ckDate1 = nullptr;
    QCheckBox *ckDate2 = nullptr;
    QDateEdit *FDate1 = nullptr;
    QDateEdit *FDate2 = nullptr;
    QComboBox *cmbModuleList = nullptr;
    QButtonGroup *RzRadio = nullptr; // ids 0..13; 13 = every action
    plat::DataGrid *DbgLogFile = nullptr;
    TxAction *actClear = nullptr;

    static QString flagName(int flag);

protected:
    void onShow() override;
};

// TFMQueryLogDetail: one log row, read-only.
class TFMQueryLogDetail : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFMQueryLogDetail(QWidget *parent = nullptr);
    void showRow(plat::ClientDataSet *ds);
    QStringList shownTexts() const;

protected:
    void onShow() override;
};
