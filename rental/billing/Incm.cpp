#include "Incm.h"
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
    auto line = [&](const char *name) {
        auto *e = new QLineEdit(PanelBDS);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto button = [&](const char *name) {
        auto *b = new QToolButton(PanelBDS);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto withButton = [&](QLineEdit *e, QToolButton *b) {
        auto *box = new QWidget(PanelBDS);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(e, 1);
        h->addWidget(b);
        return box;
    };
    CkFrom = new QCheckBox(QStringLiteral("日期:"), PanelBDS);
    EdFrom = new QDateEdit(PanelBDS);
    CkTo = new QCheckBox(QStringLiteral("到"), PanelBDS);
    EdTo = new QDateEdit(PanelBDS);
    for (QDateEdit *d : {EdFrom, EdTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    grid->addWidget(CkFrom, 0, 0);
    grid->addWidget(EdFrom, 0, 1);
    grid->addWidget(CkTo, 0, 2);
    grid->addWidget(EdTo, 0, 3);
    EdContract = line("EdContract");
    BtnContract = button("BtnContract");
    grid->addWidget(new QLabel(QStringLiteral("合同号:"), PanelBDS), 0, 4);
    grid->addWidget(withButton(EdContract, BtnContract), 0, 5);
    EdCustomer = line("EdCustomer");
    BtnCustomer = button("BtnCustomer");
    grid->addWidget(new QLabel(QStringLiteral("客户名称:"), PanelBDS), 1, 0);
    grid->addWidget(withButton(EdCustomer, BtnCustomer), 1, 1);
    EdVisa = line("EdVisa");
    grid->addWidget(new QLabel(QStringLiteral("签证单号:"), PanelBDS), 1, 2);
    grid->addWidget(EdVisa, 1, 3);
    EdSalesman = line("EdSalesman");
    grid->addWidget(new QLabel(QStringLiteral("业务员:"), PanelBDS), 1, 4);
    grid->addWidget(EdSalesman, 1, 5);
    CbPumps = new QComboBox(PanelBDS);
    CbPumps->setObjectName(QStringLiteral("CbPumps"));
    grid->addWidget(new QLabel(QStringLiteral("泵送方式:"), PanelBDS), 2, 0);
    grid->addWidget(CbPumps, 2, 1);
    EdConcrete = line("EdConcrete");
    grid->addWidget(new QLabel(QStringLiteral("混泥土公司:"), PanelBDS), 2, 2);
    grid->addWidget(EdConcrete, 2, 3);
    EdCarno = line("EdCarno");
    BtnCar = button("BtnCar");
    grid->addWidget(new QLabel(QStringLiteral("车号:"), PanelBDS), 2, 4);
    grid->addWidget(withButton(EdCarno, BtnCar), 2, 5);
    CkOpenOnly = new QCheckBox(QStringLiteral("应收大于零"), PanelBDS);
    CkOpenOnly->setObjectName(QStringLiteral("CkOpenOnly"));
    CkOpenOnly->setChecked(true);
    grid->addWidget(CkOpenOnly, 3, 0);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(new QLabel(QStringLiteral("客户类型"), PanelBDS));
    const QStringList names{QStringLiteral("合同"), QStringLiteral("临时"), QStringLiteral("全部")};
    for (int i = 0; i < 3; ++i) {
        RbKind[i] = new QRadioButton(names[i], PanelBDS);
        kinds->addWidget(RbKind[i]);
    }
    RbKind[2]->setChecked(true);
    grid->addLayout(kinds, 3, 1, 1, 3);
    BtnCollect = new QPushButton(QStringLiteral("收款"), PanelBDS);
    BtnCollect->setObjectName(QStringLiteral("BtnCollect"));
    BtnCollect->setEnabled(false); // until the rights are known
    grid->addWidget(BtnCollect, 3, 5);

    DbgBills = new plat::DataGrid(this);
    DbgBills->setObjectName(QStringLiteral("DbgBills"));
    DbgBills->setReadOnly(true);
    ResultLayout->addWidget(DbgBills);

    connect(BtnCollect, &QPushButton::clicked, this, [this] { plat::guarded([this] { CollectClick(); }); });
    connect(DbgBills, &QAbstractItemView::doubleClicked, this, [this] { plat::guarded([this] { CollectClick(); }); });
    connect(CkOpenOnly, &QCheckBox::clicked, this, [this] { plat::guarded([this] { ActQueryData->execute(); }); });
    connect(BtnContract, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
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
            QString id, no, o1, o2, o3, o4, o5, pumps;
            if (ICommonFunction *cf = CommonFunction())
                if (cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
                    EdCarno->setText(no);
        });
    });
}

arnolt::CollectionQuery TFmIncm::conditions() const
{
    arnolt::CollectionQuery q;
    q.useDates = CkFrom->isChecked() && CkTo->isChecked();
    q.from = EdFrom->date();
    q.to = EdTo->date();
    q.contract = EdContract->text();
    q.customer = EdCustomer->text();
    q.visa = EdVisa->text();
    q.salesman = EdSalesman->text();
    q.pumps = CbPumps->currentText();
    q.concrete = EdConcrete->text();
    q.openOnly = CkOpenOnly->isChecked();
    q.customerKind = RbKind[0]->isChecked() ? 0 : RbKind[1]->isChecked() ? 1 : 2;
    q.carno = EdCarno->text();
    return q;
}

void TFmIncm::onShow()
{
    TBaseQueryFrm::onShow();
    if (m_shown)
        return;
    m_shown = true;
    const StatusShown status(FMainForm, QStringLiteral("正在进入合同收款项目,请稍候..."));
    const QDate today = QDate::currentDate();
    EdFrom->setDate(QDate(today.year(), today.month(), 1));
    EdTo->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    ActQueryDataExecute();
    arnolt::fillPumpTypeList(*this, CbPumps);
}

void TFmIncm::onModuleId(int moduleId)
{
    TBaseQueryFrm::onModuleId(moduleId);
    BtnCollect->setEnabled(mayCollect(*this));
}

void TFmIncm::ActQueryDataExecute()
{
    const QString keep = AdsQueryData->isActive() && !AdsQueryData->isEmpty()
        ? AdsQueryData->fieldByName(QStringLiteral("abno")).asString()
        : QString();
    FetchData(AdsQueryData, QStringLiteral("select * from ABill where istat=1 %1 order by custname,Fdate,carno ")
                                .arg(arnolt::collectionQueryFragment(conditions())));
    loadCaptions({QStringLiteral("Abill")}, {AdsQueryData});
    DbgBills->setDataSet(AdsQueryData);
    setupBillGrid(DbgBills);
    setDbgrid({DbgBills}, {QStringLiteral("明细")});
    LoadFieldLayout(QString());
    DbgBills->setColumnTitleColor(DbgBills->columnOfField(QStringLiteral("ovAmt")), QColor(Qt::yellow));
    if (!keep.isEmpty())
        AdsQueryData->locate(QStringLiteral("abno"), plat::Variant(keep));
}

void TFmIncm::CollectClick()
{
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PanelBDS->isAncestorOf(focusWidget())) {
        ActQueryData->execute();
        return true;
    }
    return TBaseQueryFrm::onKeyDown(event);
}
