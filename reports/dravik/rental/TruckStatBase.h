// TFmTruckStatBase: the truck statistics' common frame. A period (tick boxes, not
// ticked: all dates), a truck number with the truck picker, the print button, one grid
// over AdsQueryData, and no exit button.
#pragma once

#include "common/StatWindow.h"

class QLineEdit;
class QPushButton;

class TFmTruckStatBase : public TFmStatBase
{
    Q_OBJECT
public:
    explicit TFmTruckStatBase(QWidget *parent = nullptr);

    QLineEdit *edCarno = nullptr;
    QPushButton *BtnCarno = nullptr;
    plat::DataGrid *DbgMain = nullptr;

protected:
    void onShow() override;
    // The period on dateField (both ticks) and the truck, as " and ..." text.
    QString truckConditions(const QString &dateField) const;
    // Theme look and saved layout, once, after the first query.
    void applyLookOnce();

private:
    void chooseTruck();
    bool m_lookApplied = false;
};
