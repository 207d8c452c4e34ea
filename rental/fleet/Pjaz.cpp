/*
 * Runs the fitted-parts register: a truck tree beside a read-only grid of tbPjaz rows, which a
 * click on a truck narrows to that truck. A new row gets a bill number, quantity 1, the current
 * time, both flags false and the selected truck; new and edited rows are worked on in the PjazEd
 * dialog against AdsMain. A goods id or truck number typed into a row fills it as a pick would, a
 * change to Qty or Price recomputes Amount, and the wear status uses the server time read at each
 * reload.
 */
#include "Pjaz.h"

#include "shared/KeyMove.h"
#include "FleetPicks.h"
#include "PjazEd.h"

#include "TruckTree.h"
#include "WearStatus.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFmPjaz::TFmPjaz(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmPjaz"));
    setWindowTitle(QStringLiteral("配件安装"));
    tvCars = new QTreeWidget(this);
    tvCars->setObjectName(QStringLiteral("tvCars"));
    tvCars->setHeaderHidden(true);
    DbgPjaz = new plat::DataGrid(this);
    DbgPjaz->setObjectName(QStringLiteral("DbgPjaz"));
    // The grid only displays rows; changes go through doPjazEd, which a double click reaches via
    // ActEdit.
    DbgPjaz->setReadOnly(true);
    arnolt::colourByWear(DbgPjaz);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvCars);
    split->addWidget(DbgPjaz);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 720});
    BodyLayout->addWidget(split, 1);
    auto *note = new QLabel(QStringLiteral("提示:配件安装,车辆加油等。用于跟踪配件的损耗情况.泵送的方量数已包含台班换算的方量数。"), this);
    note->setWordWrap(true);
    BodyLayout->addWidget(note);
    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmPjazQ");
    // A click on a tree node reloads the grid for that node's truck.
    connect(tvCars, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvCarsClick(); }); });
    connect(DbgPjaz, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmPjaz::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    FBaseSql = QStringLiteral("select * from tbPjaz order by Fdate ");
    // The lambda reads m_serverNow when it is called, so the status reflects the time of the last
    // opendb.
    arnolt::addWearStatus(AdsMain, [this] { return m_serverNow; });
    // A goods id or a truck number typed into the editor fills the part as a picked one.
    arnolt::lookUpTypedPartGoods(*this, AdsMain);
    // With false, the truck's operators are not copied into the part.
    arnolt::lookUpTypedTrucks(*this, AdsMain, false);
    AdsMain->onFieldChange(QStringLiteral("Qty;Price"), [this](plat::Field &) {
        const double q = AdsMain->fieldByName(QStringLiteral("Qty")).asFloat();
        const double p = AdsMain->fieldByName(QStringLiteral("Price")).asFloat();
        // This also runs when fillPartGoods sets Price, because g_filling does not block it; e.g.
        // Qty 2 and Price 3.5 give Amount 7.
        AdsMain->setValue(QStringLiteral("Amount"), plat::Variant(RoundEx(q * p, 4)));
    });
    DbgPjaz->setDataSet(AdsMain);
}

void TFmPjaz::onShow()
{
    TFmBillBaseFmEx::onShow();
    // The table and key field are set on every show, before the first load.
    SetsUniqueTable(QStringLiteral("tbPjaz"));
    FTableName = QStringLiteral("tbPjaz");
    FKeyField = QStringLiteral("tbno");
    opendb();
    // The tree is rebuilt on every show.
    FillCars();
}

void TFmPjaz::FillCars()
{
    arnolt::fillTruckTree(this, tvCars);
}

void TFmPjaz::opendb(const QString &CarNo)
{
    // The server time is read again at every reload, so the wear status follows the data.
    m_serverNow = arnolt::serverNow(this);
    // An empty number loads every row, with the same text as FBaseSql.
    FetchData(AdsMain, CarNo.isEmpty() ? QStringLiteral("select * from tbPjaz order by Fdate ")
                                       : QStringLiteral("select * from tbPjaz where carno=%1 order by Fdate ").arg(QuotedStr(CarNo)));
    // The grid's columns and saved layout are set up only on the first load; the captions are
    // reapplied on every load.
    if (!m_gridSetUp) {
        m_gridSetUp = true;
        setDbgrid({DbgPjaz}, {QStringLiteral("配件装配")});
        LoadFieldLayout(QString());
    }
    loadCaptions({QStringLiteral("tbPjaz")}, {AdsMain}, ChineseCaptions);
}

void TFmPjaz::tvCarsClick()
{
    const auto truck = arnolt::truckOf(tvCars->currentItem());
    // When the current node yields no truck, the grid shows all rows.
    opendb(truck ? truck->carNo : QString());
}

void TFmPjaz::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    // Without a common-function object, tbno is left as an empty string.
    AdsMain->setValue(QStringLiteral("tbno"), plat::Variant(cf ? cf->GetBillNo(QStringLiteral("tbPjaz"), QString()) : QString()));
    AdsMain->setValue(QStringLiteral("Qty"), plat::Variant(1.0));
    AdsMain->setValue(QStringLiteral("Fdate"), plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    // These defaults hold until a goods fill writes the goods' own flags.
    AdsMain->setValue(QStringLiteral("bBoy"), plat::Variant(false));
    AdsMain->setValue(QStringLiteral("bYH"), plat::Variant(false));
    // Only a tree selection that is a truck fills the new row; the operators are left empty
    // because fillTruck is called with false.
    if (const auto truck = arnolt::truckOf(tvCars->currentItem()))
        arnolt::fillTruck(*AdsMain, {truck->carId, truck->carNo, {}, truck->pumps}, false);
}

void TFmPjaz::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    // The base action appends the row, running AdsMainNewRecord, before the editor opens on it.
    doPjazEd(AdsMain);
}

void TFmPjaz::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doPjazEd(AdsMain);
}

