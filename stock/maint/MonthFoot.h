// TFmMonthFoot: month-end closing of the stock books. A trial run computes a month's
// balances without closing it, a real run closes it, the last closed month can be
// re-opened; a month's balances are shown per warehouse and goods. Every run needs the
// privileged right on this window, as does the re-open.
#pragma once

#include "BaseQuery.h"
#include "MonthFootRules.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
namespace plat {
class DataGrid;
}

class TFmMonthFoot : public TBaseQueryFrm
{
    Q_OBJECT
public:
    explicit TFmMonthFoot(QWidget *parent = nullptr);

    QComboBox *CmbYm = nullptr;
    QLineEdit *EdYm = nullptr, *EdDeptid = nullptr;
    QPushButton *BtnDept = nullptr, *BtnPreCalc = nullptr, *BtnCalc = nullptr, *BtnUnCalc = nullptr;
    QRadioButton *rd1 = nullptr, *rd2 = nullptr, *rd3 = nullptr;
    plat::DataGrid *DbgMonthFoot = nullptr;

    void ActQueryDataExecute() override;
    void showMonth(const QString &month);
    void runClosing(bool real);
    void reopen();

protected:
    void onShow() override;
    void onClose(plat::CloseAction &action) override;

private:
    void fillMonths();
    bool unauditedDocumentsBlock(const QString &month);
    void fixUp();
    bool mayRun();
    // Tells the main window that the closed stock month moved (its status bar shows it).
    void stockPeriodChanged();
    // The last closed month as a statement term; rows after it are trial rows.
    static QString trialRowsAfter();
};
