// TQryEmp: the personnel query. Some twenty conditions on employees; the result grid is
// coloured by status; the detail opens the employee editor; the Delete key in the grid
// deletes the employee together with the pay rows, in one transaction.
#pragma once

#include "BaseQuery.h"

#include "QryEmpRules.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TQryEmp : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TQryEmp(QWidget *parent = nullptr);

    QLineEdit *edEmpNo = nullptr, *edEmpid = nullptr, *edDeptid = nullptr, *edDeptName = nullptr, *edEmpName = nullptr,
              *edidentid = nullptr;
    QComboBox *edZj = nullptr, *edZw = nullptr, *edEmpType = nullptr, *edSex = nullptr, *cmbRylb = nullptr, *edhk = nullptr,
              *edhyzk = nullptr, *edxl = nullptr, *edzzmm = nullptr;
    // The date pairs by name: "hired", "passed", "probation", "contract", "left", "born".
    struct Pair
    {
        QCheckBox *tick1, *tick2;
        QDateEdit *date1, *date2;
    };
    QHash<QString, Pair> dates;
    QCheckBox *CkSpecial = nullptr; // "特殊": no condition
    plat::DataGrid *DbgResult = nullptr;

    arnolt::PersonnelQuery conditions() const;
    void ActQueryDataExecute() override;
    void ActViewDetailExecute() override;
    // Deletes the current employee and the pay rows (after the questions).
    void deleteCurrent();

protected:
    void onCreate() override;
    bool onKeyDown(QKeyEvent *event) override;

private:
    plat::ClientDataSet *m_detail = nullptr;
};
