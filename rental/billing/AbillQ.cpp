#include "AbillQ.h"
#include "TruckPick.h"
#include "shared/PumpTypeList.h"

#include "Abort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

TFmABillQ::TFmABillQ(QWidget *parent)
    : TFmBaseQueryEx(parent)
{
    setObjectName(QStringLiteral("FmABillQ"));
    setWindowTitle(QStringLiteral("泵送单查询"));
    auto *grid = new QGridLayout;
    int row = 0;
    auto line = [&](const QString &label, const char *name, QToolButton **button = nullptr, const char *buttonName = nullptr) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(e, row, 1);
        if (button) {
            *button = new QToolButton(this);
            (*button)->setObjectName(QLatin1String(buttonName));
            (*button)->setText(QStringLiteral("..."));
            grid->addWidget(*button, row, 2);
        }
        ++row;
        return e;
    };
    EdContract = line(QStringLiteral("合同号"), "EdContract");
    EdCustomer = line(QStringLiteral("客户名称"), "EdCustomer", &BtnCustomer, "BtnCustomer");
    EdProject = line(QStringLiteral("工程名"), "EdProject");
    EdAddress = line(QStringLiteral("工程地址"), "EdAddress");
    EdLinkman = line(QStringLiteral("联系人"), "EdLinkman");
    EdLinktel = line(QStringLiteral("联系电话"), "EdLinktel");
    auto *dates = new QHBoxLayout;
    CkFrom = new QCheckBox(this);
    EdFrom = new QDateEdit(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), this);
    CkTo = new QCheckBox(QStringLiteral("到"), this);
    EdTo = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {EdFrom, EdTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    CkTo->setObjectName(QStringLiteral("CkTo"));
    dates->addWidget(CkFrom);
    dates->addWidget(EdFrom);
    dates->addWidget(CkTo);
    dates->addWidget(EdTo);
    grid->addWidget(new QLabel(QStringLiteral("日期"), this), row, 0);
    grid->addLayout(dates, row++, 1);
    EdCarno = line(QStringLiteral("车号"), "EdCarno", &BtnCar, "BtnCar");
    CbPumps = new QComboBox(this);
    CbPumps->setObjectName(QStringLiteral("CbPumps"));
    CbPumps->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("泵式"), this), row, 0);
    grid->addWidget(CbPumps, row++, 1);
    EdSalesman = line(QStringLiteral("业务员"), "EdSalesman", &BtnSalesman, "BtnSalesman");
    EdOperator = line(QStringLiteral("操 作 手"), "EdOperator", &BtnOperator, "BtnOperator");
    EdConcrete = line(QStringLiteral("混泥土公司"), "EdConcrete");
    EdVisa = line(QStringLiteral("签证单号"), "EdVisa");
    BodyLayout->addLayout(grid);
    BodyLayout->addStretch(1);

    connect(BtnCustomer, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
            double d[6] = {};
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectContract(billNo, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]))
                    EdCustomer->setText(custName);
        });
    });
    connect(BtnCar, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            if (const auto truck = keskar::pickTruck(CommonFunction()))
                EdCarno->setText(truck->carNo);
        });
    });
    auto employee = [this](QLineEdit *target) {
        plat::guarded([this, target] {
            QString id, no, name;
            if (ICommonFunction *cf = CommonFunction())
                if (cf->selectEmp(id, no, name))
                    target->setText(no);
        });
    };
    connect(BtnSalesman, &QToolButton::clicked, this, [=, this] { employee(EdSalesman); });
    connect(BtnOperator, &QToolButton::clicked, this, [=, this] { employee(EdOperator); });
}

arnolt::BillQuery TFmABillQ::conditions() const
{
    arnolt::BillQuery q;
    q.contract = EdContract->text();
    q.customer = EdCustomer->text();
    q.project = EdProject->text();
    q.address = EdAddress->text();
    q.linkman = EdLinkman->text();
    q.linktel = EdLinktel->text();
    q.useDates = CkFrom->isChecked() && CkTo->isChecked();
    q.from = EdFrom->date();
    q.to = EdTo->date();
    q.carno = EdCarno->text();
    q.pumps = CbPumps->currentText();
    q.salesman = EdSalesman->text();
    q.operatorNo = EdOperator->text();
    q.concrete = EdConcrete->text();
    q.visa = EdVisa->text();
    return q;
}

void TFmABillQ::ActQueryExExecute()
{
    fragment = arnolt::billQueryFragment(conditions());
    setModalResult(plat::mrOk);
}

void TFmABillQ::FillLists()
{
    arnolt::fillPumpTypeList(*this, CbPumps);
}

bool TFmABillQ::onKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

namespace {
QPointer<TFmABillQ> g_query;
} // namespace

bool SearchAbill(QString &Where)
{
    if (!g_query)
        g_query = new TFmABillQ;
    g_query->fragment.clear();
    if (g_query->showModal() != plat::mrOk)
        return false;
    Where = g_query->fragment;
    return true;
}
