// TFmPjaz: the parts fitted to the trucks (table tbPjaz) beside the truck tree, each with
// its wear limits and its wear status; TFmPjazEd edits one entry; TFmPjazQ finds entries by
// date, truck, fitter, goods and position.
#pragma once

#include "BaseQuery.h"
#include "BillBaseFm.h"

#include <QHash>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTreeWidget;
namespace plat {
class DataGrid;
}

class TFmPjaz : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmPjaz(QWidget *parent = nullptr);

    QTreeWidget *tvCars = nullptr;
    plat::DataGrid *DbgPjaz = nullptr;

    void FillCars();
    void opendb(const QString &CarNo = QString());
    void tvCarsClick();

    void ActNewExecute() override;
    void ActEditExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    bool m_gridSetUp = false;
    QDateTime m_serverNow; // the wear status counts days to it
};

class TFmPjazEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmPjazEd(QWidget *parent = nullptr);

    QHash<QString, QWidget *> editors; // by column name, lower case
    QLabel *LabStat = nullptr;

    void bindFields();
    // What the pickers hand over.
    void applyGoods(const QString &goodsId, const QString &name, double days, double volume);
    void applyTruck(const QString &carId, const QString &carNo);
    void applyFitter(const QString &name);
    void DisplayInfo() override;

private:
    QMetaObject::Connection m_rowWatch;
};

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
    QDateTime m_serverNow;
};

bool doPjazEd(plat::ClientDataSet *DataSet);
