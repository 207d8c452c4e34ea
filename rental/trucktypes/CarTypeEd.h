// TFmCarTypeEd: the editor of a pump-truck type with its three commission base values.
// A new name for a type moves the contract price lines that name it along, in the same
// transaction, so their prices keep reaching the bills.
#pragma once

#include "BillBaseFm.h"

class TBaseFm;
namespace plat {
class DbEdit;
class DbNumberEdit;
}

class TFmCarTypeEd : public TFmBillBaseEd
{
    Q_OBJECT
public:
    explicit TFmCarTypeEd(QWidget *parent = nullptr);

    plat::DbEdit *EdCtName = nullptr;
    plat::DbEdit *EdCtNote = nullptr;
    plat::DbNumberEdit *EdTcPrc = nullptr;
    plat::DbNumberEdit *EdTcXs = nullptr;
    plat::DbNumberEdit *EdTcFl = nullptr;

    void bindFields();
    bool DoSave(QString &Err) override;

private:
    bool saveRename(const QString &oldName, const QString &newName, QString &Err);
};

// How many trucks have this pump type; -1 when the count could not be read (the shell has
// shown why).
int carTypeTruckCount(TBaseFm *window, const QString &ctName);

bool doCarTypeEd(plat::ClientDataSet *DataSet);
