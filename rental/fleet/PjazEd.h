// TFmPjazEd: the editor of one fitted part (table tbPjaz): the goods, the truck and the
// fitter come from the pickers; the wear status follows the entered limits.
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

private:
    QMetaObject::Connection m_rowWatch;
};

// Edits the list's current row modally; true when it closed with OK.
bool doPjazEd(plat::ClientDataSet *DataSet);
