// TFmQueryProvider: the supplier finder; its detail action opens the supplier file at the
// chosen supplier.
#pragma once

#include "BaseQuery.h"

class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmQueryProvider : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmQueryProvider(QWidget *parent = nullptr);

    QLineEdit *EdProvNo = nullptr;
    QLineEdit *EdProvName = nullptr;
    QLineEdit *EdMgrName = nullptr;
    QLineEdit *EdLinkMan = nullptr;
    QLineEdit *EdAccountNo = nullptr;
    QLineEdit *EdAddress = nullptr;
    plat::DataGrid *DbgResult = nullptr;

    QString querySql() const;
    void QueryData();

    void ActQueryDataExecute() override { QueryData(); }
    void ActViewDetailExecute() override;

protected:
    void onCreate() override;
};
