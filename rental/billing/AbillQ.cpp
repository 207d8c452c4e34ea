/*
 * A dialog for bill-search conditions, laid out as a labelled grid with pickers for customer,
 * truck and employees. conditions() copies the widgets into a BillQuery; ActQueryExExecute turns
 * that into a where fragment through billQueryFragment and closes the dialog with OK. SearchAbill
 * keeps one dialog across calls through a QPointer, so the conditions stay filled between
 * searches, clears the previous fragment before showing it, and hands the fragment to the caller
 * only on OK.
 */
#include "AbillQ.h"
#include "FieldGrid.h"
#include "EmployeePick.h"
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
    keskar::FieldGrid g(this, grid, 1);
    EdContract = g.add(QStringLiteral("合同号"), g.make<QLineEdit>("EdContract"));
    EdCustomer = g.make<QLineEdit>("EdCustomer");
    g.place(QStringLiteral("客户名称"), g.withButton(EdCustomer, BtnCustomer, "BtnCustomer"));
    EdProject = g.add(QStringLiteral("工程名"), g.make<QLineEdit>("EdProject"));
    EdAddress = g.add(QStringLiteral("工程地址"), g.make<QLineEdit>("EdAddress"));
    EdLinkman = g.add(QStringLiteral("联系人"), g.make<QLineEdit>("EdLinkman"));
    EdLinktel = g.add(QStringLiteral("联系电话"), g.make<QLineEdit>("EdLinktel"));
    const QDate today = QDate::currentDate();
    // The range starts on the first of this month and ends today, e.g. on 15 March: 1 March to 15
    // March.
    const plat::DateRangeControls dates = g.dateRange(QStringLiteral("日期"), QDate(today.year(), today.month(), 1), today);
    CkFrom = dates.tick1;
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = dates.date1;
    CkTo = dates.tick2;
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = dates.date2;
    EdCarno = g.make<QLineEdit>("EdCarno");
    g.place(QStringLiteral("车号"), g.withButton(EdCarno, BtnCar, "BtnCar"));
    CbPumps = g.make<QComboBox>("CbPumps");
    CbPumps->setEditable(true);
    g.place(QStringLiteral("泵式"), CbPumps);
    EdSalesman = g.make<QLineEdit>("EdSalesman");
    g.place(QStringLiteral("业务员"), g.withButton(EdSalesman, BtnSalesman, "BtnSalesman"));
    EdOperator = g.make<QLineEdit>("EdOperator");
    g.place(QStringLiteral("操 作 手"), g.withButton(EdOperator, BtnOperator, "BtnOperator"));
    EdConcrete = g.add(QStringLiteral("混泥土公司"), g.make<QLineEdit>("EdConcrete"));
    EdVisa = g.add(QStringLiteral("签证单号"), g.make<QLineEdit>("EdVisa"));
    BodyLayout->addLayout(grid);

    // Only the picked contract's customer name is used; the other values it returns are dropped.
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
    // The box's current text goes to the employee picker, and the picked person's work number
    // replaces it; both employee buttons share this.
    auto employee = [this](QLineEdit *target) {
        plat::guarded([this, target] {
            if (const auto person = keskar::pickEmployee(CommonFunction(), target->text()))
                target->setText(person->workNo);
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
    // Dates count only when both boxes are ticked; one tick alone ignores the range.
    q.useDates = CkFrom->isChecked() && CkTo->isChecked();
    q.from = EdFrom->date();
    q.to = EdTo->date();
    q.carno = EdCarno->text();
    // currentText, so a pump type typed into the editable box counts even when it is not in the
    // list.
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
    // Return or Enter runs the query instead of the base class's key handling.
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
    // The QPointer goes null if the dialog is destroyed, and then a new one is made with empty
    // conditions.
    if (!g_query)
        g_query = new TFmABillQ;
    // Cleared before showing, so Where only gets a fragment set while the dialog was open this
    // time.
    g_query->fragment.clear();
    if (g_query->showModal() != plat::mrOk)
        return false;
    Where = g_query->fragment;
    return true;
}
