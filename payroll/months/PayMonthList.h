// TFmPayMonthList: the pay-month list shared by the payroll's entry window (TFmBaseWage) and
// the month-end window (TFmBaseCloseWage).
#pragma once

#include "BaseFm.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
namespace plat {
class DataGrid;
}

class TFmPayMonthList : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmPayMonthList(const QString &listSql, QWidget *parent = nullptr);

    plat::DataGrid *DbgWageList = nullptr;
    plat::ClientDataSet *AdsWage = nullptr;
    QLabel *LbHint = nullptr;

    void FillList();
    QString currentMonth() const;
    bool currentClosed() const;

protected:
    void onShow() override;

private:
    QString m_listSql;
};

namespace wage {
// A push button named name, added to the row of the pay-month windows' buttons.
QPushButton *addButton(QHBoxLayout *row, const QString &text, QWidget *parent, const char *name);
} // namespace wage
