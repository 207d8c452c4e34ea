// TFmCarEd: the truck editor. Its pages: identity and equipment with the five operators,
// insurance and inspection with their histories, the parts fitted to the truck (with their
// wear status) and the project records of its confirmed pumping bills. A number must be
// unique, and a truck whose number other records use keeps it.
#pragma once

#include "BillBaseFm.h"

#include <QHash>

class QPushButton;
class QTabWidget;
namespace plat {
class DataGrid;
class DbComboBox;
class DbEdit;
}

class TFmCarEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmCarEd(QWidget *parent = nullptr);

    QTabWidget *Pages = nullptr;
    // Editors by column name of table car.
    QHash<QString, QWidget *> editors;
    plat::DbEdit *EdCarNo = nullptr;
    plat::DbComboBox *CbPumps = nullptr;
    QPushButton *BtnBx = nullptr; // "购买保险"
    QPushButton *BtnNs = nullptr; // "车辆年审"
    plat::DataGrid *DbgJx = nullptr;
    plat::DataGrid *DbgSx = nullptr;
    plat::DataGrid *DbgNs = nullptr;
    plat::DataGrid *DbgPjaz = nullptr;
    plat::DataGrid *DbgAbill = nullptr;
    plat::ClientDataSet *AdsJx = nullptr;
    plat::ClientDataSet *AdsSx = nullptr;
    plat::ClientDataSet *AdsNs = nullptr;
    plat::ClientDataSet *AdsPjaz = nullptr;
    plat::ClientDataSet *AdsAbill = nullptr;

    void bindFields();
    void DisplayInfo() override;
    bool DoSave(QString &Err) override;
    void ActCancelExecute() override;

    void opendb(int CarId, int Kind);
    void opendb2(const QString &CarNo);
    void opendb3(const QString &CarNo);

protected:
    void onShow() override;

private:
    void fillLists();
    void loadHistories();
    void takeNewTruckId(const QString &carNo);

    bool m_gridsSetUp = false;
    QDateTime m_serverNow; // the parts' wear status counts days to it
};

// Shows the truck editor modally on the list's data set; true when it closed with OK.
bool doCarEdit(plat::ClientDataSet *DataSet);
