// TFmbxAdd: the insurance purchase entry of a truck (insurer, kind, premium, date), saved as
// a bxlst row copied into the truck row in one transaction.
#pragma once

#include "CarEntry.h"

namespace plat {
class DbEdit;
class DbNumberEdit;
class DbDateEdit;
class DbRadioGroup;
}

class TFmbxAdd : public TFmCarEntry
{
    Q_OBJECT
public:
    explicit TFmbxAdd(QWidget *parent = nullptr);

    plat::DbEdit *EdInsAgent = nullptr;
    plat::DbRadioGroup *RgKind = nullptr;
    plat::DbNumberEdit *EdAmt = nullptr;
    plat::DbDateEdit *EdFdate = nullptr;
    plat::DbEdit *EdRemark = nullptr;

protected:
    void entryDefaults() override;
    bool entryValid() override;
    QString entrySql() const override;
    QString savedText() const override { return QStringLiteral("成功!"); }
    void bindFields() override;
};

// Shows the entry window for the truck; true when at least one entry was saved.
bool doBxAdd(int CarId, const QString &CarNo);
