// The goods picker: active goods with a kind tree, a department filter, condition
// fields, a quick search, the stock layers and prices of the current goods and its
// picture; remembers the last chosen goods and kind.
#pragma once

#include "SelectBillBaseFm.h"
#include "interfaces/PickerIntf.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
namespace plat {
class DataGrid;
}

class TFmSelectGoodsinfo : public TSelectFmBillBaseFm, public ISelectGoods
{
    Q_OBJECT
public:
    explicit TFmSelectGoodsinfo(QWidget *parent = nullptr);

    bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                         const QString &DeptId) override;
    bool SelectGoodsinfo(QString &Goodsid, QString &CName, QString &Unit, QString &Specs, QString &PdcAddr,
                         double &Price, double &Price1, bool &PausePur, bool &B2, const QString &DeptId) override;
    bool SelectGoodsinfo(QString &Goodsid, plat::ClientDataSet *DataSet) override;
    bool SelectGoodsinfo(QString &Goodsid, QString &CName, double &Period1, double &Period2,
                         double &Period3) override;
    bool QueryInterface(const IID &iid, void **out) override
    {
        return QueryInterfaces<ISelectGoods>(this, iid, out) || TSelectFmBillBaseFm::QueryInterface(iid, out);
    }

    QTreeWidget *TreeKind = nullptr;
    QComboBox *CbDept = nullptr;
    QLineEdit *EdGoodsId = nullptr, *EdName = nullptr, *EdKind = nullptr, *EdKindName = nullptr, *EdPym = nullptr,
              *EdBarcode = nullptr, *EdSpecs = nullptr, *EdPlace = nullptr, *EdBrand = nullptr, *EdQuick = nullptr;
    QWidget *PanelCond = nullptr;
    QPushButton *BtnKind = nullptr;  // opens the kind picker
    QWidget *PanelKind = nullptr;
    plat::DataGrid *DBGridEh1 = nullptr;
    plat::DataGrid *DBGridStock = nullptr;
    plat::DataGrid *DBGridPrice = nullptr;  // hidden page "价格信息"
    plat::ClientDataSet *AdsStock = nullptr;
    plat::ClientDataSet *AdsPrice = nullptr;
    QTabWidget *Pages = nullptr;
    QCheckBox *CkPicture = nullptr;
    QTimer *TimerPicture = nullptr;
    QLabel *ImgGoods = nullptr;
    QString FDeptFilter;

    void ActSearchExecute() override;
    void ActExitExecute() override;
    // Kind tree click: the kind and its sub-kinds; nullptr removes the filter.
    void kindClicked(QTreeWidgetItem *item);
    // The data set the grid shows (the caller's with method 3).
    plat::ClientDataSet *shown() const { return m_shown; }

protected:
    void onCreate() override;
    void onShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDeptFilter(const QString &deptId);
    void locateGoods(const QString &goodsId);
    void quickSearch(const QString &text);
    void loadPages(int page);
    void followShownGoods(plat::ClientDataSet *list);
    void loadPicture();
    bool runPicker();
    void setupGoodsGrid();
    QString m_remembered;
    bool m_gridReady = false, m_stockReady = false;
    plat::ClientDataSet *m_shown = nullptr;
};
