// The payroll formula editor: personnel and wage items, the function list and the
// operator buttons insert their text at the caret of the formula box. "&O确定" refuses a
// formula that does not parse, with the parser's reason, and one that holds a name that is no
// caption, pay-sheet column or function, naming it: the rules the pay calculation reads
// formulas with (formula/FormulaNames.h).
#pragma once

#include "BaseFm.h"
#include "interfaces/PickerIntf.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTextEdit;
namespace plat {
class DataGrid;
}

class TFmExpress : public TBaseFm, public ICalcExpre
{
    Q_OBJECT
public:
    explicit TFmExpress(QWidget *parent = nullptr);

    bool CalcExp(QString &Expr, int Mode) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ICalcExpre>(this, iid, out) || TBaseFm::QueryInterface(iid, out);
    }

    QTextEdit *MemoExpr = nullptr;
    QLabel *LbPos = nullptr;       // "[行:%d,列:%d]"
    QLabel *LbFunDesc = nullptr;   // group "函数说明"
    QTabBar *TabItems = nullptr;   // "人事项目", "薪资项目"
    plat::ClientDataSet *AdsItems = nullptr;
    plat::ClientDataSet *AdsFun = nullptr;
    plat::DataGrid *GridItems = nullptr;
    plat::DataGrid *GridFun = nullptr;
    QList<QPushButton *> OpButtons;
    QPushButton *BtnOk = nullptr, *BtnCancel = nullptr;

    void insertText(const QString &text);
    void insertItem();      // double click on the item list
    void insertFunction();  // double click on the function list
    void updatePosition();

protected:
    void onCreate() override;
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void filterItems(int tab);
    // Why the formula cannot be saved, empty when it can.
    QString refusal(const QString &express);

    QStringList m_captions;   // every caption a formula may name
    QStringList m_columns;    // the pay sheet's columns, upper-cased
};
