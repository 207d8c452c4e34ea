// TFmNsAdd: the annual inspection entry of a truck (fees, inspection date), saved as a bxlst
// row copied into the truck row in one transaction.
#pragma once

#include "CarEntry.h"

namespace plat {
class DbEdit;
class DbNumberEdit;
class DbDateEdit;
}

class TFmNsAdd : public TFmCarEntry
{
    Q_OBJECT
public:
    explicit TFmNsAdd(QWidget *parent = nullptr);

    plat::DbNumberEdit *EdNfAmt = nullptr;
    plat::DbNumberEdit *EdCcfAmt = nullptr;
    plat::DbDateEdit *EdNckDate = nullptr;
    plat::DbEdit *EdRemark = nullptr;

protected:
    void entryDefaults() override;
    QString entrySql() const override;
    QString savedText() const override { return QStringLiteral("保存成功."); }
    void bindFields() override;
};

// Shows the entry window for the truck; true when at least one entry was saved.
bool doNsAdd(int CarId, const QString &CarNo);
