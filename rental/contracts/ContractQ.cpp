/*
 * Builds the contract search dialog and turns its fields into a condition fragment for the
 * contract list. The constructor lays out the text fields, the customer picker and a date range
 * that defaults to the current month. conditions() gathers the fields, and ActQueryExExecute
 * passes them to arnolt::contractFragment, stores the result and closes with OK. ContractSearch
 * reuses one dialog across calls and clears fragment before each showing, so a cancelled run
 * returns false and leaves Where untouched.
 */
#include "ContractQ.h"
#include "FieldGrid.h"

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
    keskar::FieldGrid g(this, grid, 1);
    EdBillNo = g.add(QStringLiteral("合同号:"), g.make<QLineEdit>("EdBillNo"));
    EdCustName = g.make<QLineEdit>("EdCustName");
    g.place(QStringLiteral("客户名称:"), g.withButton(EdCustName, BtnCustName, "BtnCustName"));
    EdPrjName = g.add(QStringLiteral("工程名:"), g.make<QLineEdit>("EdPrjName"));
    EdPrjAddr = g.add(QStringLiteral("工程地址:"), g.make<QLineEdit>("EdPrjAddr"));
    const QDate today = QDate::currentDate();
    // The range starts on the first of this month and ends today; for example, on the 17th it runs
    // from the 1st to the 17th of the same month.
    const plat::DateRangeControls dates = g.dateRange(QStringLiteral("签定日期:"), QDate(today.year(), today.month(), 1), today);
    CkFrom = dates.tick1;
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = dates.date1;
    CkTo = dates.tick2;
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = dates.date2;
    BodyLayout->addLayout(grid);

    connect(BtnCustName, &QToolButton::clicked, this, [this] {
        // SelectContract fills a whole contract, but only the customer name is kept; the six
        // numbers are discarded. With no CommonFunction, or when the picker returns false, the
        // field keeps its text.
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
    // Dates count only when both boxes are ticked, so a single ticked box adds no date condition;
    // from and to are still copied, and contractFragment ignores them.
    c.useDates = CkFrom->isChecked() && CkTo->isChecked();
    c.from = EdFrom->date();
    c.to = EdTo->date();
    return c;
}

void TFmContractQ::ActQueryExExecute()
{
    // The fragment is left on the dialog for ContractSearch to read after showModal returns OK.
    fragment = arnolt::contractFragment(conditions());
    setModalResult(plat::mrOk);
}

bool TFmContractQ::onKeyDown(QKeyEvent *event)
{
    // Both the main Return key and the keypad Enter run the query and consume the key; all other
    // keys go to the base dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

namespace {
// QPointer becomes null if the dialog is destroyed, so the next search builds a new one instead of
// using a dangling pointer.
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
