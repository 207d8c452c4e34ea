// TFmPjazQ: finds the parts fitted to the trucks by date, truck, fitter, goods and position;
// a row opens its entry in the fitted-parts editor.
#pragma once

#include "BaseQuery.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
namespace plat {
class DataGrid;
}

class TFmPjazQ : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmPjazQ(QWidget *parent = nullptr);

    QCheckBox *CkFrom = nullptr;
    QDateEdit *EdFrom = nullptr;
    QCheckBox *CkTo = nullptr;
    QDateEdit *EdTo = nullptr;
    QLineEdit *EdCarNo = nullptr;
    QLineEdit *EdFitter = nullptr;
    QLineEdit *EdGoodsid = nullptr;
    QLineEdit *EdCName = nullptr;
    QLineEdit *EdPosition = nullptr;
    plat::DataGrid *DbgResult = nullptr;

    QString querySql() const;
    void QueryData();
    void ActQueryDataExecute() override { QueryData(); }
    void ActViewDetailExecute() override;

protected:
    void onShow() override;

private:
    bool m_gridSetUp = false;
};
