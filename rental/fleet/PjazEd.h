// TFmPjazEd: the editor of one fitted part (table tbPjaz): the goods and the truck come from
// their pickers or are typed (looked up as the box is left, FleetPicks.h), the fitter from
// the employee picker; the wear status follows the entered limits. A part is saved only with
// its goods and its truck.
#pragma once

#include "BillBaseFm.h"

#include <QHash>

class QLabel;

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
    bool DoSave(QString &Err) override;

private:
    QMetaObject::Connection m_rowWatch;
};

// Edits the list's current row modally; true when it closed with OK.
bool doPjazEd(plat::ClientDataSet *DataSet);
