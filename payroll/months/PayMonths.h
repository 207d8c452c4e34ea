// The pay months: the payroll's entry window TFmBaseWage (the latest months, a new month with
// one row per active employee and the carried items of the month before, opening a month in
// the pay sheet), the year-and-month dialog TFmNewWage behind NewMyWage, and the month-end
// window TFmBaseCloseWage that closes, reopens and deletes months.
#pragma once

#include "BaseFm.h"

class QLabel;
class QPushButton;
class QSpinBox;
namespace plat {
class DataGrid;
}

class TFmNewWage : public TBaseFm
{
    Q_OBJECT
public:
    explicit TFmNewWage(QWidget *parent = nullptr);

    QSpinBox *edyear = nullptr;
    QSpinBox *edmonth = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// Asks for a year and a month; true with Month as "YYYYMM" when confirmed.
bool NewMyWage(QString &Month);

// The pay-month list shared by the entry and the month-end window.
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

class TFmBaseWage : public TFmPayMonthList
{
    Q_OBJECT
public:
    explicit TFmBaseWage(QWidget *parent = nullptr);

    QPushButton *BtnNew = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnNewClick();
    void BtnOpenClick();

private:
    void carryOver(const QString &month);
    // Employees with more than one row in the month before `month`, when items are carried.
    QStringList duplicatedInEarlierMonth(const QString &month);
};

class TFmBaseCloseWage : public TFmPayMonthList
{
    Q_OBJECT
public:
    explicit TFmBaseCloseWage(QWidget *parent = nullptr);

    QPushButton *BtnClose = nullptr;
    QPushButton *BtnRestore = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *BtnCancel = nullptr;

    void BtnCloseClick();
    void BtnRestoreClick();
    void btnDelClick();

private:
    void setClosed(bool closed);
};
