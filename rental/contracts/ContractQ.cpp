#include "ContractQ.h"

#include "Abort.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

TFmContractQ::TFmContractQ(QWidget *parent)
    : TFmBaseQueryEx(parent)
{
    setObjectName(QStringLiteral("FmContractQ"));
    setWindowTitle(QStringLiteral("合同查询"));
    auto *grid = new QGridLayout;
    int row = 0;
    auto line = [&](const QString &label, const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        auto *lab = new QLabel(label, this);
        lab->setBuddy(e);
        grid->addWidget(lab, row, 0);
        grid->addWidget(e, row, 1);
        ++row;
        return e;
    };
    EdBillNo = line(QStringLiteral("合同号:"), "EdBillNo");
    EdCustName = line(QStringLiteral("客户名称:"), "EdCustName");
    BtnCustName = new QToolButton(this);
    BtnCustName->setObjectName(QStringLiteral("BtnCustName"));
    BtnCustName->setText(QStringLiteral("..."));
    grid->addWidget(BtnCustName, row - 1, 2);
    EdPrjName = line(QStringLiteral("工程名:"), "EdPrjName");
    EdPrjAddr = line(QStringLiteral("工程地址:"), "EdPrjAddr");
    auto *dates = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    CkFrom = new QCheckBox(this);
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = new QDateEdit(QDate(today.year(), today.month(), 1), this);
    CkTo = new QCheckBox(QStringLiteral("到"), this);
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = new QDateEdit(today, this);
    for (QDateEdit *d : {EdFrom, EdTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    dates->addWidget(CkFrom);
    dates->addWidget(EdFrom);
    dates->addWidget(CkTo);
    dates->addWidget(EdTo);
    grid->addWidget(new QLabel(QStringLiteral("签定日期:"), this), row, 0);
    grid->addLayout(dates, row++, 1, 1, 2);
    BodyLayout->addLayout(grid);
    BodyLayout->addStretch(1);

    connect(BtnCustName, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
            double d[6] = {};
            if (ICommonFunction *cf = CommonFunction())
                if (cf->SelectContract(billNo, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5]))
                    EdCustName->setText(custName);
        });
    });
}

arnolt::ContractConditions TFmContractQ::conditions() const
{
    arnolt::ContractConditions c;
    c.billNo = EdBillNo->text();
    c.custName = EdCustName->text();
    c.prjName = EdPrjName->text();
    c.prjAddr = EdPrjAddr->text();
    c.useDates = CkFrom->isChecked() && CkTo->isChecked();
    c.from = EdFrom->date();
    c.to = EdTo->date();
    return c;
}

void TFmContractQ::ActQueryExExecute()
{
    fragment = arnolt::contractFragment(conditions());
    setModalResult(plat::mrOk);
}

bool TFmContractQ::onKeyDown(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

namespace {
QPointer<TFmContractQ> g_contractQ;
} // namespace

bool ContractSearch(QString &Where)
{
    if (!g_contractQ)
        g_contractQ = new TFmContractQ;
    g_contractQ->fragment.clear();
    if (g_contractQ->showModal() != plat::mrOk)
        return false;
    Where = g_contractQ->fragment;
    return true;
}
