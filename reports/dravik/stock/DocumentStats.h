// The statistics over audited stock documents: supplier deliveries (TFmStatProvAnalyse),
// department draws (TFmDeptDrawAly), grouped stock-in (TFmStockinGroupAly), grouped
// stock-out (TFmStockoutGroupAly) and supply amounts (TfmGoodsoutbyProv).
#pragma once

#include "common/StatWindow.h"
#include "DocumentQueries.h"

#include <QColor>

class CategoryLevelBox;
class CodeNameBox;
class GoodsNumbersBox;
class QCheckBox;
class QComboBox;

// The frame they share: the period (tick boxes, ticked: this month up to today), the
// category level that re-queries, the goods numbers, and printing and export of every
// page's data set in page order.
class TFmDocStatBase : public TFmStatBase
{
    Q_OBJECT
public:
    // periodCaption: the label of the period boxes.
    explicit TFmDocStatBase(QWidget *parent = nullptr, const QString &periodCaption = QStringLiteral("日期："));

    CategoryLevelBox *Level = nullptr;
    GoodsNumbersBox *Goods = nullptr;

    void ActPrintFromFileExecute() override;
    void ActReportDesignExecute() override;
    void ActExportDataExecute() override;

protected:
    void onCreate() override;
    void addLevel(int row, int column);
    // A filter holding the window's period; the window adds its own conditions.
    dravik::DocumentFilter periodFilter() const;
    // The data sets in page order, the export titles and the report variables.
    virtual QList<plat::ClientDataSet *> pageData() const = 0;
    virtual QStringList exportTitles() const = 0;
    virtual void addReportVariables();
    // The standard footer: its total text under first and sums under the rest; a page that
    // names its own label or sum colour gets them instead of the standard ones.
    void totals(plat::DataGrid *grid, const QString &first, const QStringList &sums, const QString &label = QString(),
                const QColor &sumColor = QColor());
    // One page of the window: its rows and their statement, its grid with the grid's
    // title, and the column under which the total text stands (quantity and amount sums
    // follow, in sumColor when that is set).
    struct StatPage
    {
        plat::ClientDataSet *data;
        QString sql;
        plat::DataGrid *grid;
        QString title;
        QString totalsUnder;
        QString totalsLabel = {};
        QColor sumColor = {};
    };
    // Reads every page, captions its columns from `captionTable`, titles the grids, restores
    // the saved layout and puts the quantity and amount totals under each grid.
    void showPages(const QString &captionTable, const QList<StatPage> &pages);
    // Rows whose Qty is below zero in red.
    static void redWhenNegative(plat::DataGrid *grid);
    QString enteringText;
};

class TFmStatProvAnalyse : public TFmDocStatBase
{
    Q_OBJECT
public:
    explicit TFmStatProvAnalyse(QWidget *parent = nullptr);
    CodeNameBox *Supplier = nullptr, *Category = nullptr;
    plat::ClientDataSet *AdsDetail = nullptr, *ads3 = nullptr;
    plat::DataGrid *DbgBill = nullptr, *DbgDetail = nullptr, *Dbg3 = nullptr;
    dravik::DocumentFilter filter() const;
    void ActQueryDataExecute() override;
    void drillDown();

protected:
    QList<plat::ClientDataSet *> pageData() const override { return {AdsQueryData, AdsDetail, ads3}; }
    QStringList exportTitles() const override;
    void addReportVariables() override;
};

class TFmDeptDrawAly : public TFmDocStatBase
{
    Q_OBJECT
public:
    explicit TFmDeptDrawAly(QWidget *parent = nullptr);
    CodeNameBox *Depart = nullptr, *Person = nullptr;
    plat::ClientDataSet *Ads1 = nullptr, *Ads2 = nullptr;
    plat::DataGrid *Dbg1 = nullptr, *DbgDeptDraw = nullptr, *Dbg2 = nullptr;
    dravik::DocumentFilter filter() const;
    void ActQueryDataExecute() override;

protected:
    QList<plat::ClientDataSet *> pageData() const override { return {AdsQueryData, Ads1, Ads2}; }
    QStringList exportTitles() const override;
    void addReportVariables() override;
};

class TFmStockinGroupAly : public TFmDocStatBase
{
    Q_OBJECT
public:
    explicit TFmStockinGroupAly(QWidget *parent = nullptr);
    CodeNameBox *Supplier = nullptr, *Depart = nullptr;
    QComboBox *cmbKind = nullptr;
    plat::ClientDataSet *Ads2 = nullptr;
    plat::DataGrid *Dbg1 = nullptr, *Dbg2 = nullptr;
    dravik::DocumentFilter filter() const;
    void ActQueryDataExecute() override;

protected:
    QList<plat::ClientDataSet *> pageData() const override { return {AdsQueryData, Ads2}; }
    QStringList exportTitles() const override;
    void addReportVariables() override;
};

class TFmStockoutGroupAly : public TFmDocStatBase
{
    Q_OBJECT
public:
    explicit TFmStockoutGroupAly(QWidget *parent = nullptr);
    CodeNameBox *Depart = nullptr;
    QComboBox *cmbKind = nullptr;
    QCheckBox *ckCost = nullptr;
    plat::ClientDataSet *ads2 = nullptr;
    plat::DataGrid *Dbg1 = nullptr, *Dbg2 = nullptr;
    dravik::DocumentFilter filter() const;
    void ActQueryDataExecute() override;

protected:
    QList<plat::ClientDataSet *> pageData() const override { return {AdsQueryData, ads2}; }
    QStringList exportTitles() const override;
    void addReportVariables() override;
};

class TfmGoodsoutbyProv : public TFmDocStatBase
{
    Q_OBJECT
public:
    explicit TfmGoodsoutbyProv(QWidget *parent = nullptr);
    CodeNameBox *Supplier = nullptr, *Depart = nullptr;
    plat::ClientDataSet *ads2 = nullptr;
    plat::DataGrid *DbgDetail = nullptr, *dbg2 = nullptr;
    dravik::DocumentFilter filter() const;
    void ActQueryDataExecute() override; // the page shown

protected:
    QList<plat::ClientDataSet *> pageData() const override { return {AdsQueryData, ads2}; }
    QStringList exportTitles() const override { return {windowTitle()}; }
    void addReportVariables() override;
    bool m_ready = false;
};
