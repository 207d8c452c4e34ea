// TFmStatSaleAnalyse: the business statistics. Each truck's daily income from confirmed
// pumping bills set against its fuel (fitted parts booked as fuel) and repair costs.
#pragma once

#include "TruckStatBase.h"

class TFmStatSaleAnalyse : public TFmTruckStatBase
{
    Q_OBJECT
public:
    explicit TFmStatSaleAnalyse(QWidget *parent = nullptr);

    double IncomeTotal = 0;
    double ExpenseTotal = 0;

    void ActQueryDataExecute() override;

private:
    // Appends the rows of sql (Fdate, carno, Amount) with their text and direction;
    // returns their amount.
    double appendRows(const QString &sql, const QString &desc, int flag);
    bool m_footersSet = false;
};
