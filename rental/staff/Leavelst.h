// TFmLeavelst: the employees' leave (table Leavelst), all of it, the leave not yet closed
// (the employee has not reported back) or the closed leave, newest first. New and edit open
// the leave editor on the current row; deletes go to table "Leavelst" by key "leno".
#pragma once

#include "BillBaseFm.h"

#include "LeaveRules.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
namespace plat {
class DataGrid;
}

class TFmLeavelst : public TFmBillBaseFmEx
{
    Q_OBJECT
public:
    explicit TFmLeavelst(QWidget *parent = nullptr);

    QGroupBox *RgOption = nullptr; // "选项"
    QRadioButton *RbAll = nullptr;
    QRadioButton *RbOpen = nullptr;
    QRadioButton *RbClosed = nullptr;
    plat::DataGrid *DbgLeave = nullptr;

    arnolt::LeaveFilter filter() const;
    // Reads the rows of the chosen option again.
    void RgOptionClick();

    void ActNewExecute() override;
    void ActEditExecute() override;
    void ActRefreshExecute() override;

protected:
    void onCreate() override;
    void onShow() override;
    void AdsMainNewRecord() override;

private:
    QButtonGroup *m_options = nullptr;
    bool m_layoutLoaded = false;
};
