// TFmQueryGoodsInfo: the goods finder. Conditions on id, name, kind (the code ends with
// the chosen kind's code), pinyin code, bar codes, specification, origin, brand and the
// paused-purchase flag; the detail action opens the goods window at the chosen item.
#pragma once

#include "shared/RecordFinder.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

class TFmQueryGoodsInfo : public TFmRecordFinder
{
    Q_OBJECT
public:
    explicit TFmQueryGoodsInfo(QWidget *parent = nullptr);

    QLineEdit *EdGoodsid = nullptr;
    QLineEdit *EdCName = nullptr;
    QLineEdit *EdGoodsKind = nullptr; // filled by the kind picker
    QLineEdit *EdKindName = nullptr;  // shown only
    QToolButton *BtnKind = nullptr;
    QLineEdit *EdPym = nullptr;
    QLineEdit *EdBarCode = nullptr;
    QLineEdit *EdSpecs = nullptr;
    QLineEdit *EdPdcAddr = nullptr;
    QLineEdit *EdMakeName = nullptr;
    QCheckBox *CkPasuePur = nullptr;

    QString querySql() const override;

protected:
    void onShow() override;
    void resultShown() override;
};
