// Column titles of every picker grid and of the goods ledger, reached the way the
// business windows reach them: the real main window logged on to the stand-in
// server with its shipped data dictionary, Common.bpl creating each window from
// Ormalt.bpl. A title equal to its field name means no caption was found.
#ifdef PR_MODULE_DIR

#include "MainWindowFixture.h"

#include "DataGrid.h"
#include "GoodsLedger.h"
#include "GoodsPicker.h"
#include "MainForm.h"
#include "RecordPickers.h"
#include "ScriptedDialogs.h"
#include "platform/core/Environment.h"

#include <QDir>

#include <functional>

namespace {

using GridList = QList<plat::DataGrid *>;

struct CaptionCase
{
    const char *window;
    // Readies the window's grids (loads what the user would open) and names them.
    std::function<GridList(QWidget *)> grids;
    // Opens the window through the common functions.
    std::function<void(ICommonFunction *)> open;
};

template <class W>
W *as(QWidget *w)
{
    return static_cast<W *>(w);
}

const QList<CaptionCase> &captionCases()
{
    static const QList<CaptionCase> cases{
        {"TFmSelectGoodsinfo",
         [](QWidget *w) {
             auto *f = as<TFmSelectGoodsinfo>(w);
             // the stock page of a goods item that has stock layers
             f->AdsMain->locate(QStringLiteral("Goodsid"), plat::Variant(QStringLiteral("G1")), {});
             f->Pages->setCurrentIndex(1);
             // a stock layer's price is the layer's, not the goods' weekday price
             EXPECT_EQ(f->AdsStock->fieldByName(QStringLiteral("Price")).displayLabel(), QStringLiteral("单价"));
             return GridList{f->DBGridEh1, f->DBGridStock};
         },
         [](ICommonFunction *cf) {
             QString id, name, unit, specs, addr;
             cf->SelectGoodsinfo(id, name, unit, specs, addr, QString());
         }},
        {"TFmQryGoodsinoutEx", [](QWidget *w) { return GridList{as<TFmQryGoodsinoutEx>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) { cf->QryGoodsinout(QStringLiteral("G1"), QString()); }},
        {"TFmSelectContract", [](QWidget *w) { return GridList{as<TFmSelectContract>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString bill, custNo, custName, prj, addr;
             double d[6] = {};
             cf->SelectContract(bill, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]);
         }},
        {"TFmSelectCar", [](QWidget *w) { return GridList{as<TFmSelectCar>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString id, no, o1, o2, o3, o4, o5, pumps;
             cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps);
         }},
        {"TFmSelectCarType", [](QWidget *w) { return GridList{as<TFmSelectCarType>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString name;
             cf->selectCarType(name);
         }},
        {"TFmSelectCustomer", [](QWidget *w) { return GridList{as<TFmSelectCustomer>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString no, name;
             cf->SelectCustomer(no, name);
         }},
        {"TFmSelectiande", [](QWidget *w) { return GridList{as<TFmSelectiande>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString no, name;
             int type = 2;
             cf->SelectIande(no, name, type);
         }},
        {"TFmSelectEmp", [](QWidget *w) { return GridList{as<TFmSelectEmp>(w)->DBGridEh1}; },
         [](ICommonFunction *cf) {
             QString id, no, name;
             cf->selectEmp(id, no, name);
         }},
        {"TFmSelectProvBill",
         [](QWidget *w) {
             auto *f = as<TFmSelectProvBill>(w);
             return GridList{f->DBGridEh1, f->DBGridEh2};
         },
         [](ICommonFunction *cf) { ProvBillPick().run(cf); }},
    };
    return cases;
}

} // namespace

class CaptionTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!HasFatalFailure())
            main->GetLogonInfo()->Language = 2052;
    }
};

TEST_F(CaptionTest, EveryShownColumnOfEveryPickerGridHasACaption)
{
    for (const CaptionCase &c : captionCases()) {
        SCOPED_TRACE(c.window);
        int checked = 0;
        dialogs.expectDialog(QString::fromLatin1(c.window), [&](QWidget *w) {
            const GridList grids = c.grids(w);
            for (int g = 0; g < grids.size(); ++g) {
                plat::DataGrid *grid = grids[g];
                const QList<int> shown = grid->visibleColumns();
                EXPECT_FALSE(shown.isEmpty()) << c.window << " grid " << g << " shows no columns";
                for (int col : shown) {
                    const QString field = grid->column(col).fieldName;
                    const QString title = grid->model()->headerData(col, Qt::Horizontal).toString();
                    EXPECT_FALSE(title.isEmpty()) << c.window << " grid " << g << ": " << field.toStdString();
                    EXPECT_NE(title.toLower(), field.toLower())
                        << c.window << " grid " << g << ": no caption for " << field.toStdString();
                    ++checked;
                }
            }
            return int(plat::mrCancel);
        });
        c.open(cf);
        EXPECT_GT(checked, 0) << "the window was not shown";
    }
}

#endif // PR_MODULE_DIR
