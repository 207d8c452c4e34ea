/*
 * Provides the contract-collection query window: a filter panel over a read-only grid of confirmed
 * bills. conditions() gathers the filter widgets into ReceivableConditions, and
 * ActQueryDataExecute turns them into a fragment of a select on ABill limited to istat=1, keeping
 * the current bill selected across reloads. CollectClick opens the collection editor for the
 * current row through DoIncmEdit and reads the list again afterwards. The collect button is
 * enabled from mayCollect once the module id arrives.
 */
#include "Incm.h"
#include "FieldGrid.h"
#include "TruckPick.h"
#include "shared/PumpTypeList.h"

#include "AbillEdEx.h"
#include "IncmEd.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>


TFmIncm::TFmIncm(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmIncm"));
    setWindowTitle(QStringLiteral("合同收款"));
    auto *grid = new QGridLayout(PanelBDS);
    keskar::FieldGrid g(PanelBDS, grid, 3);
    // The two tick boxes and date edits start without dates; onShow sets them to the current month
    // on first show.
    const plat::DateRangeControls dates = g.dateRange(QStringLiteral("日期:"), QDate(), QDate(), 2);
    CkFrom = dates.tick1;
    EdFrom = dates.date1;
    CkTo = dates.tick2;
    EdTo = dates.date2;
    EdContract = g.make<QLineEdit>("EdContract");
    g.place(QStringLiteral("合同号:"), g.withButton(EdContract, BtnContract, "BtnContract"));
    EdCustomer = g.make<QLineEdit>("EdCustomer");
    g.place(QStringLiteral("客户名称:"), g.withButton(EdCustomer, BtnCustomer, "BtnCustomer"));
    EdVisa = g.add(QStringLiteral("签证单号:"), g.make<QLineEdit>("EdVisa"));
    EdSalesman = g.add(QStringLiteral("业务员:"), g.make<QLineEdit>("EdSalesman"));
    CbPumps = g.add(QStringLiteral("泵送方式:"), g.make<QComboBox>("CbPumps"));
    EdConcrete = g.add(QStringLiteral("混泥土公司:"), g.make<QLineEdit>("EdConcrete"));
    EdCarno = g.make<QLineEdit>("EdCarno");
    g.place(QStringLiteral("车号:"), g.withButton(EdCarno, BtnCar, "BtnCar"));
    CkOpenOnly = new QCheckBox(QStringLiteral("应收大于零"), PanelBDS);
    CkOpenOnly->setObjectName(QStringLiteral("CkOpenOnly"));
    // Open-only is on by default, and clicking it queries again at once.
    CkOpenOnly->setChecked(true);
    grid->addWidget(CkOpenOnly, g.row(), 0);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("客户类型"), PanelBDS));
    const QStringList names{QStringLiteral("合同"), QStringLiteral("临时"), QStringLiteral("全部")};
    for (int i = 0; i < 3; ++i) {
        RbKind[i] = new QRadioButton(names[i], PanelBDS);
        kinds->addWidget(RbKind[i]);
    }
    // 全部 is checked by default; conditions() maps the three buttons to custKind 0, 1 and 2.
    RbKind[2]->setChecked(true);
    grid->addLayout(kinds, g.row(), 1, 1, 3);
    BtnCollect = new QPushButton(QStringLiteral("收款"), PanelBDS);
    BtnCollect->setObjectName(QStringLiteral("BtnCollect"));
    BtnCollect->setEnabled(false); // until the rights are known
    grid->addWidget(BtnCollect, g.row(), 5);

    DbgBills = new plat::DataGrid(this);
    DbgBills->setObjectName(QStringLiteral("DbgBills"));
    DbgBills->setReadOnly(true);
    ResultLayout->addWidget(DbgBills);

    // A button click and a double click both go through CollectClick, which checks the button's
    // enabled state itself, so a double click without the right does nothing.
    connect(BtnCollect, &QPushButton::clicked, this, [this] { plat::guarded([this] { CollectClick(); }); });
    connect(DbgBills, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { CollectClick(); }); });
    connect(CkOpenOnly, &QCheckBox::clicked, this, [this] { plat::guarded([this] { ActQueryData->execute(); }); });
    connect(BtnContract, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
            // SelectContract fills six numbers that this window ignores; only the contract number
            // and the customer name go into the filters.
            double d[6] = {};
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectContract(billNo, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5])) {
                    EdContract->setText(billNo);
                    EdCustomer->setText(custName);
                }
        });
    });
    connect(BtnCustomer, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString no, name;
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectCustomer(no, name))
                    EdCustomer->setText(name);
        });
    });
    connect(BtnCar, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            // Only the truck number of the picked truck is used here.
            if (const auto truck = keskar::pickTruck(CommonFunction()))
                EdCarno->setText(truck->carNo);
        });
    });
}

arnolt::ReceivableConditions TFmIncm::conditions() const
{
    arnolt::ReceivableConditions q;
    // The date range applies only when both ticks are checked; the dates are still copied either
    // way.
    q.useDates = CkFrom->isChecked() && CkTo->isChecked();
    q.from = EdFrom->date();
    q.to = EdTo->date();
    q.contract = EdContract->text();
    q.custName = EdCustomer->text();
    q.visaNo = EdVisa->text();
    q.salesman = EdSalesman->text();
    q.pumps = CbPumps->currentText();
    q.concrete = EdConcrete->text();
    q.openOnly = CkOpenOnly->isChecked();
    q.custKind = RbKind[0]->isChecked() ? 0 : RbKind[1]->isChecked() ? 1 : 2;
    q.carNo = EdCarno->text();
    return q;
}

void TFmIncm::onShow()
{
    TBaseQueryFrm::onShow();
    // The setup below runs once per window, not on every show. The dates become the first to the
    // last day of the current month, so a February of a leap year gives 1 to 29.
    if (m_shown)
        return;
    m_shown = true;
    const StatusShown status(FMainForm, QStringLiteral("正在进入合同收款项目,请稍候..."));
    const QDate today = QDate::currentDate();
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    // The query runs before fillPumpTypeList, so the pump box is still empty for this first query.
    ActQueryDataExecute();
    arnolt::fillPumpTypeList(*this, CbPumps);
}

void TFmIncm::onModuleId(int moduleId)
{
    TBaseQueryFrm::onModuleId(moduleId);
    // Rights depend on the module id, so the button is enabled only here, not in the constructor.
    BtnCollect->setEnabled(mayCollect(*this));
}

void TFmIncm::ActQueryDataExecute()
{
    // The current bill number is kept so the same bill is selected again after the list is read
    // afresh.
    const QString keep = AdsQueryData->isActive() && !AdsQueryData->isEmpty()
        ? AdsQueryData->fieldByName(QStringLiteral("abno")).asString()
        : QString();
    // Only confirmed bills (istat 1) are listed; the filters are appended as " and ..."
    // conditions.
    FetchData(AdsQueryData, QStringLiteral("select * from ABill where istat=1 %1 order by custname,Fdate,carno ")
                                .arg(arnolt::receivableFragment(conditions())));
    loadCaptions({QStringLiteral("Abill")}, {AdsQueryData});
    DbgBills->setDataSet(AdsQueryData);
    setupBillGrid(DbgBills);
    setDbgrid({DbgBills}, {QStringLiteral("明细")});
    LoadFieldLayout(QString());
    // The open-amount column's title is coloured after the saved field layout is loaded.
    DbgBills->setColumnTitleColor(DbgBills->columnOfField(QStringLiteral("ovAmt")), QColor(Qt::yellow));
    if (!keep.isEmpty())
        AdsQueryData->locate(QStringLiteral("abno"), plat::Variant(keep));
}

void TFmIncm::CollectClick()
{
    // The guard repeats the right check because double clicks bypass the button, and it also does
    // nothing on an empty or closed list.
    if (!BtnCollect->isEnabled() || !AdsQueryData->isActive() || AdsQueryData->isEmpty())
        return;
    DoIncmEdit(AdsQueryData->fieldByName(QStringLiteral("abno")).asString(),
               AdsQueryData->fieldByName(QStringLiteral("pBillno")).asString(),
               AdsQueryData->fieldByName(QStringLiteral("custno")).asString(),
               AdsQueryData->fieldByName(QStringLiteral("custname")).asString());
    // The open amounts changed on the server: show them.
    ActQueryDataExecute();
}

bool TFmIncm::onKeyDown(QKeyEvent *event)
{
    // Enter anywhere in the filter panel runs the query; keys elsewhere go to the base window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PanelBDS->isAncestorOf(focusWidget())) {
        ActQueryData->execute();
        return true;
    }
    return TBaseQueryFrm::onKeyDown(event);
}
