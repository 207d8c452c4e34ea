/*
 * Shows the pumping statistics on four grid pages, each over its own data set. The constructor
 * lays out the conditions and pages. onShow fills the employee lists, sets the current month and
 * runs the query. filter gathers the conditions into a PumpingFilter, and ActQueryDataExecute
 * reads all four pages from it, labels them and sets their footers. Printing and report design
 * pass all four data sets with the shown period as report variables.
 */
#include "StatAbillAly.h"
#include "TruckPick.h"

#include "common/ClearableCombo.h"

#include "FieldGrid.h"

#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using dravik::FieldLabels;

namespace {

const FieldLabels kShiftLabels = {
    {QStringLiteral("bsfl"), QStringLiteral("方量")},
    {QStringLiteral("bstb"), QStringLiteral("台班")},
    {QStringLiteral("bstbl"), QStringLiteral("台班折算方量")},
};

// Both person pages share these labels and differ only in the code column: op for operators, empid
// for salesmen.
FieldLabels personLabels(const QString &codeField)
{
    FieldLabels l = {{codeField, QStringLiteral("编号")},
                     {QStringLiteral("empcname"), QStringLiteral("姓名")},
                     {QStringLiteral("pumps"), QStringLiteral("泵式")},
                     {QStringLiteral("zl"), QStringLiteral("总方量")}};
    return l + kShiftLabels;
}

const FieldLabels kTruckLabels = kShiftLabels + FieldLabels{
    {QStringLiteral("carno"), QStringLiteral("车号")},
    {QStringLiteral("zl"), QStringLiteral("总量")},
    {QStringLiteral("yfamt"), QStringLiteral("油费")},
    {QStringLiteral("sgamt"), QStringLiteral("送管费")},
    {QStringLiteral("glamt"), QStringLiteral("过路费")},
    {QStringLiteral("otAmt"), QStringLiteral("其它费用")},
    {QStringLiteral("amount"), QStringLiteral("总金额")},
};

} // namespace

TFmStatAbillAly::TFmStatAbillAly(QWidget *parent)
    : TFmStatBase(parent)
{
    setObjectName(QStringLiteral("FmStatAbillAly"));
    setWindowTitle(QStringLiteral("出车统计表"));
    resize(900, 560);
    addPeriod(0, 0, QStringLiteral("日  期:"), true, 3);
    keskar::FieldGrid fields(PanelBDS, Conditions, 2);
    fields.skipTo(1); // under the period
    edBillno = fields.make<QLineEdit>("edBillno");
    fields.add(QStringLiteral("合 同 号:"), fields.withButton(edBillno, BtnBillno, "BtnBillno"));
    edCustName = fields.add(QStringLiteral("客户名称:"), fields.make<QLineEdit>("edCustName"));
    cmbop = fields.add(QStringLiteral("操作手:"), fields.make<ClearableCombo>("cmbop"));
    cmbEmp = fields.add(QStringLiteral("业务员:"), fields.make<ClearableCombo>("cmbEmp"));
    cmbpumps = fields.add(QStringLiteral("泵送方式:"), fields.make<QComboBox>("cmbpumps"));
    edCarno = fields.make<QLineEdit>("edCarno");
    fields.add(QStringLiteral("车    号:"), fields.withButton(edCarno, BtnCarno, "BtnCarno"));
    Conditions->setColumnStretch(4, 1);

    auto *printButton = new QToolButton(PanelButton);
    printButton->setDefaultAction(ActPrintFromFile); // "&P打印"
    PanelButton->layout()->addWidget(printButton);

    // The three extra data sets are children of the window; page 1 reads into the inherited
    // AdsQueryData.
    Ads2 = new plat::ClientDataSet(this);
    Ads3 = new plat::ClientDataSet(this);
    Ads4 = new plat::ClientDataSet(this);
    DbgMain = addPage(QStringLiteral("&1 按操作手(泵式)"), AdsQueryData, QStringLiteral("DbgMain"));
    Dbg2 = addPage(QStringLiteral("&2 按操作手"), Ads2, QStringLiteral("Dbg2"));
    Dbg3 = addPage(QStringLiteral("&3 按业务员"), Ads3, QStringLiteral("Dbg3"));
    Dbg4 = addPage(QStringLiteral("&4 按车辆"), Ads4, QStringLiteral("Dbg4"));
    connect(BtnBillno, &QPushButton::clicked, this, [this] { chooseContract(); });
    connect(BtnCarno, &QPushButton::clicked, this, [this] { chooseTruck(); });
}

void TFmStatAbillAly::onShow()
{
    TFmStatBase::onShow();
    fillEmployees();
    const QDate today = QDate::currentDate();
    Period.date1->setDate(dravik::firstOfMonth(today));
    Period.date2->setDate(dravik::lastOfMonth(today));
    // The query runs before fillPumpTypes, so the first query sees an empty pump-type combo; the
    // list is filled afterwards.
    ActQueryDataExecute();
    fillPumpTypes();
}

void TFmStatAbillAly::fillEmployees()
{
    cmbop->clear();
    cmbEmp->clear();
    plat::ClientDataSet people;
    // Only employees with bsys=0 and status 在职 are listed. Each item shows the name and carries
    // the employee number as its data, in both combos.
    if (!FetchData(&people, QStringLiteral("select empno,empcname from employees where bsys=0 and rylb='在职' "
                                           "order by empno")))
        return;
    for (people.first(); !people.eof(); people.next()) {
        const QString no = people.fieldByName(QStringLiteral("empno")).asString();
        const QString name = people.fieldByName(QStringLiteral("empcname")).asString();
        cmbop->addItem(name, no);
        cmbEmp->addItem(name, no);
    }
    // Index -1 leaves both combos unchosen after each refill.
    cmbop->setCurrentIndex(-1);
    cmbEmp->setCurrentIndex(-1);
}

void TFmStatAbillAly::fillPumpTypes()
{
    cmbpumps->clear();
    // The blank first entry lets the pump type be left empty; the other entries are the distinct
    // cartype names.
    cmbpumps->addItem(QString());
    plat::ClientDataSet types;
    if (FetchData(&types, QStringLiteral("select distinct(ctname) from cartype order by ctname")))
        for (types.first(); !types.eof(); types.next())
            cmbpumps->addItem(types.field(0).asString());
}

dravik::PumpingFilter TFmStatAbillAly::filter() const
{
    dravik::PumpingFilter f;
    f.usePeriod = periodApplies();
    f.from = Period.date1->date();
    f.to = Period.date2->date();
    f.contract = edBillno->text().trimmed();
    f.customer = edCustName->text().trimmed();
    f.salesman = cmbEmp->chosenValue();
    f.pumps = cmbpumps->currentText().trimmed();
    f.carno = edCarno->text().trimmed();
    // The operator is passed by its shown name, and only while an item is chosen, because the
    // operator statements test the joined employee name.
    f.operatorName = cmbop->currentIndex() < 0 ? QString() : cmbop->currentText().trimmed();
    return f;
}

void TFmStatAbillAly::ActQueryDataExecute()
{
    const dravik::PumpingFilter f = filter();
    const QList<TFooterValueType> figures{FooterStaticText, FooterCount, FooterSum, FooterSum, FooterSum, FooterSum};
    // All four pages come from the same filter, and each page's labels are applied right after its
    // read.
    readPage(AdsQueryData, dravik::operatorPumpsSql(f));
    dravik::applyLabels(AdsQueryData, personLabels(QStringLiteral("op")));
    readPage(Ads2, dravik::operatorSql(f));
    dravik::applyLabels(Ads2, personLabels(QStringLiteral("op")));
    readPage(Ads3, dravik::salesmanSql(f));
    dravik::applyLabels(Ads3, personLabels(QStringLiteral("empid")));
    readPage(Ads4, dravik::truckSql(f));
    dravik::applyLabels(Ads4, kTruckLabels);
    // Grid titles are set once per window, after the first query has given the grids their
    // columns.
    if (!m_titlesApplied) {
        m_titlesApplied = true;
        setDbgrid({DbgMain, Dbg2, Dbg3, Dbg4},
                  {QStringLiteral("按操作手"), QStringLiteral("按操作手2"), QStringLiteral("按业务员"),
                   QStringLiteral("按车")});
    }
    // personTotals and figures pair by position: text under the code, a count under the name and
    // sums under the four volume columns. Page 3 replaces op with empid in the first place.
    const QStringList personTotals{QStringLiteral("op"), QStringLiteral("empcname"), QStringLiteral("bsfl"),
                                   QStringLiteral("bstb"), QStringLiteral("bstbl"), QStringLiteral("zl")};
    CalcTotalAmt(DbgMain, personTotals, figures);
    CalcTotalAmt(Dbg2, personTotals, figures);
    QStringList salesmanTotals = personTotals;
    salesmanTotals[0] = QStringLiteral("empid");
    CalcTotalAmt(Dbg3, salesmanTotals, figures);
    QStringList truckTotals{QStringLiteral("carno"), QStringLiteral("bsfl"), QStringLiteral("bstb"),
                            QStringLiteral("bstbl"), QStringLiteral("zl"), QStringLiteral("yfamt"),
                            QStringLiteral("sgamt"), QStringLiteral("glamt"), QStringLiteral("amount")};
    // Every listed truck column is summed except carno, which takes the static text. otAmt is not
    // in the list, and its column is hidden below.
    QList<TFooterValueType> truckKinds(truckTotals.size(), FooterSum);
    truckKinds[0] = FooterStaticText;
    CalcTotalAmt(Dbg4, truckTotals, truckKinds);
    if (const int other = Dbg4->columnOfField(QStringLiteral("otAmt")); other >= 0)
        Dbg4->setColumnVisible(other, false); // carried for the report, not shown
    // The saved field layout is reloaded after every query.
    LoadFieldLayout(QString());
}

void TFmStatAbillAly::chooseContract()
{
    ICommonFunction *cf = CommonFunction();
    QString billNo, custNo, custName, prjName, prjAddr;
    double d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, d6 = 0;
    // The contract picker runs only when CommonFunction returns an interface. On success only the
    // bill number and customer name are copied into the conditions.
    if (cf && cf->SelectContract(billNo, custNo, custName, prjName, prjAddr, d1, d2, d3, d4, d5, d6)) {
        edBillno->setText(billNo);
        edCustName->setText(custName);
    }
}

void TFmStatAbillAly::chooseTruck()
{
    // Only a returned truck replaces the truck number; otherwise the field keeps its text.
    if (const auto truck = keskar::pickTruck(CommonFunction()))
        edCarno->setText(truck->carNo);
}

void TFmStatAbillAly::addPeriodVariables()
{
    // The pickers' days whether ticked or not: the report prints the period shown.
    AddVarList(QStringLiteral("开始日期"), Period.date1->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("结束日期"), Period.date2->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFmStatAbillAly::ActPrintFromFileExecute()
{
    // The period variables are added after the base action and before ReturnVarList is passed. The
    // report is titled with the window title.
    TBaseFm::ActPrintFromFileExecute();
    addPeriodVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, Ads2, Ads3, Ads4}, windowTitle(), windowTitle(), QString(),
                                    ReturnVarList());
}

void TFmStatAbillAly::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    addPeriodVariables();
    // Design names the report by objectName, where printing uses the window title.
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, Ads2, Ads3, Ads4}, objectName(), windowTitle(), QString(),
                                     ReturnVarList());
}
