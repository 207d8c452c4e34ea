/*
 * Lists the pay months that are not yet done and hands the chosen one to the common functions'
 * DoBank. The list is fetched again on each show, and then the grid and captions are set up. The
 * 打开 button and a double click in the grid both run BtnOpenClick through plat::guarded, and 取消
 * only closes the window.
 */
#include "BankBaseWage.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFmBankBaseWage::TFmBankBaseWage(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmBankBaseWage"));
    setWindowTitle(QStringLiteral("银行代发"));
    // A fixed dialog, not an MDI child: the shell shows it modally.
    setProperty("formStyle", QStringLiteral("normal"));
    setDialogMode(true);
    resize(320, 360);
    AdsList = new plat::ClientDataSet(this);
    auto *outer = new QVBoxLayout(this);
    DbgWageList = new plat::DataGrid(this);
    DbgWageList->setObjectName(QStringLiteral("DbgWageList"));
    DbgWageList->setReadOnly(true);
    DbgWageList->setDataSet(AdsList);
    outer->addWidget(DbgWageList, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnOpen = new QPushButton(QStringLiteral("&O打开"), this);
    BtnCancel = new QPushButton(QStringLiteral("&X取消"), this);
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnCancel);
    outer->addLayout(buttons);
    connect(BtnOpen, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOpenClick(); }); });
    connect(DbgWageList, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { BtnOpenClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TFmBankBaseWage::onShow()
{
    TBaseFm::onShow();
    // At most 12 rows, newest month first. Since every row has bDone 0, the distinct pair comes
    // down to one row per month.
    FetchData(AdsList, QStringLiteral("select distinct top 12 WageYm,bDone from wage where bDone=0 order by WageYm desc"));
    setDbgrid({DbgWageList}, {windowTitle()});
    loadCaptions({QStringLiteral("Wage")}, {AdsList});
}

void TFmBankBaseWage::BtnOpenClick()
{
    // A list that was never fetched or has no rows makes both open paths do nothing, and the
    // window stays open.
    if (!AdsList->isActive() || AdsList->isEmpty())
        return;
    // The month comes from the grid's current row, which is the row the double click or selection
    // landed on.
    const QString month = AdsList->fieldByName(QStringLiteral("WageYm")).asString();
    // The same month is passed as both of the first two arguments. The window closes afterwards
    // even when CommonFunction gives nothing.
    if (ICommonFunction *cf = CommonFunction())
        cf->DoBank(month, month, 0);
    close();
}
