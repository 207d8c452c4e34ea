/*
 * Runs the receivables window: a condition panel feeds conditions(), which feeds three reads, the
 * bill detail into AdsQueryData, the per-contract summary into AdsSummary and every customer's
 * statement into AdsStatement. AdsStatementCust is a filtered copy of the statement that follows
 * the current summary row. The detail and summary pages are read lazily: a query re-reads only the
 * page in front and marks the other stale, and a tab change or a print reads what is stale.
 * m_detailRead and m_summaryRead carry that state between the handlers.
 */
#include "QAbillIncm.h"
#include "FieldGrid.h"
#include "TruckPick.h"
#include "shared/PumpTypeList.h"
#include "shared/GridColumns.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

TFmQAbillIncm::TFmQAbillIncm(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmQAbillIncm"));
    setWindowTitle(QStringLiteral("应收帐款"));
    resize(1000, 600);

    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 4);
    const QDate today = QDate::currentDate();
    // The range starts ticked or not as dateRange makes it, running from the first to the last day
    // of the current month, for example the 1st to the 30th in a 30-day month.
    const plat::DateRangeControls dates =
        fields.dateRange(QStringLiteral("日期:"), QDate(today.year(), today.month(), 1),
                         QDate(today.year(), today.month(), today.daysInMonth()));
    CkFrom = dates.tick1;
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = dates.date1;
    CkTo = dates.tick2;
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = dates.date2;
    EdContract = fields.make<QLineEdit>("EdContract");
    fields.place(QStringLiteral("合同号:"), fields.withButton(EdContract, BtnContract, "BtnContract"));
    EdCustName = fields.make<QLineEdit>("EdCustName");
    fields.place(QStringLiteral("客户名称:"), fields.withButton(EdCustName, BtnCustName, "BtnCustName"));
    EdVisaNo = fields.add(QStringLiteral("签证单号:"), fields.make<QLineEdit>("EdVisaNo"));
    EdSalesman = fields.add(QStringLiteral("业务员:"), fields.make<QLineEdit>("EdSalesman"));
    CbPumps = fields.add(QStringLiteral("泵送方式:"), fields.make<QComboBox>("CbPumps"));
    EdConcrete = fields.add(QStringLiteral("混泥土公司:"), fields.make<QLineEdit>("EdConcrete"));
    EdCarNo = fields.make<QLineEdit>("EdCarNo");
    fields.place(QStringLiteral("车号:"), fields.withButton(EdCarNo, BtnCarNo, "BtnCarNo"));
    fields.newRow();
    CkOpenOnly = new QCheckBox(QStringLiteral("应收大于零"), PanelBDS);
    CkOpenOnly->setObjectName(QStringLiteral("CkOpenOnly"));
    // Checked by default, so the first reads keep only bills with an open amount.
    CkOpenOnly->setChecked(true);
    g->addWidget(CkOpenOnly, fields.row(), 0, 1, 2);
    auto *box = new QGroupBox(QStringLiteral("客户类型"), PanelBDS);
    auto *bl = new QHBoxLayout(box);
    RgCustKind = new QButtonGroup(this);
    const char *kinds[] = {"合同", "临时", "全部"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kinds[i]), box);
        bl->addWidget(b);
        // Button ids 0 to 2 are the values conditions() passes on as custKind; the third button,
        // checked next, selects no customer kind.
        RgCustKind->addButton(b, i);
    }
    RgCustKind->button(2)->setChecked(true);
    g->addWidget(box, fields.row(), 2, 1, 4);
    auto *print = new QPushButton(QStringLiteral("&P打印"), PanelBDS);
    print->setObjectName(QStringLiteral("BtnPrint"));
    g->addWidget(print, fields.row(), 6, 1, 2);

    AdsSummary = new plat::ClientDataSet(this);
    AdsSummary->setObjectName(QStringLiteral("AdsSummary"));
    AdsStatement = new plat::ClientDataSet(this);
    AdsStatement->setObjectName(QStringLiteral("AdsStatement"));
    AdsStatementCust = new plat::ClientDataSet(this);
    AdsStatementCust->setObjectName(QStringLiteral("AdsStatementCust"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DbgDetail = new plat::DataGrid(PageControl);
    DbgDetail->setObjectName(QStringLiteral("DbgDetail"));
    DbgDetail->setReadOnly(true);
    DbgDetail->setDataSet(AdsQueryData);
    DbgSummary = new plat::DataGrid(PageControl);
    DbgSummary->setObjectName(QStringLiteral("DbgSummary"));
    DbgSummary->setReadOnly(true);
    DbgSummary->setDataSet(AdsSummary);
    PageControl->addTab(DbgDetail, QStringLiteral("应收明细"));
    PageControl->addTab(DbgSummary, QStringLiteral("应收汇总"));
    ResultLayout->addWidget(PageControl);

    // One handler serves Return in every text box and the open-only tick, each running the query
    // through plat::guarded.
    const auto guardedQuery = [this] { plat::guarded([this] { ActQueryDataExecute(); }); };
    for (QLineEdit *e : {EdContract, EdCustName, EdVisaNo, EdSalesman, EdConcrete, EdCarNo})
        connect(e, &QLineEdit::returnPressed, this, guardedQuery);
    connect(CkOpenOnly, &QCheckBox::toggled, this, guardedQuery);
    connect(print, &QPushButton::clicked, this, [this] { ActPrintFromFile->execute(); });
    // Switching tabs reads a page only when a query has marked it stale; a page already read is
    // shown as it is.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        plat::guarded([this, page] {
            if (page == 0 && !m_detailRead)
                readDetail();
            else if (page == 1 && !m_summaryRead)
                readSummary();
        });
    });
    // Moving in the summary re-filters the per-customer statement to the new row's customer.
    connect(AdsSummary, &plat::ClientDataSet::currentChanged, this, [this] { followSummary(); });
    connect(BtnContract, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
            // SelectContract also fills six amounts, which are dropped; only the bill number and
            // customer name reach the boxes.
            double d[6] = {};
            if (ICommonFunction *cf = CommonFunction();
                cf && cf->SelectContract(billNo, custNo, custName, prj, addr, d[0], d[1], d[2], d[3], d[4], d[5])) {
                EdContract->setText(billNo);
                EdCustName->setText(custName);
            }
        });
    });
    connect(BtnCustName, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString no, name;
            if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectCustomer(no, name))
                EdCustName->setText(name);
        });
    });
    connect(BtnCarNo, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            if (const auto truck = keskar::pickTruck(CommonFunction()))
                EdCarNo->setText(truck->carNo);
        });
    });
}

arnolt::ReceivableConditions TFmQAbillIncm::conditions() const
{
    arnolt::ReceivableConditions c;
    // The dates count only when both are ticked, yet from and to are always copied because the
    // statement uses them regardless.
    c.useDates = CkFrom->isChecked() && CkTo->isChecked();
    c.from = EdFrom->date();
    c.to = EdTo->date();
    c.contract = EdContract->text();
    c.custName = EdCustName->text();
    c.visaNo = EdVisaNo->text();
    c.salesman = EdSalesman->text();
    c.pumps = CbPumps->currentText();
    c.concrete = EdConcrete->text();
    c.openOnly = CkOpenOnly->isChecked();
    c.custKind = RgCustKind->checkedId();
    c.carNo = EdCarNo->text();
    return c;
}

void TFmQAbillIncm::onShow()
{
    TBaseQueryFrm::onShow();
    const StatusShown status(FMainForm, QStringLiteral("正在进入应收帐款系统,请稍候..."));
    // The three reads run before the pump list is filled, so they take the pump box's text as it
    // stands at that moment.
    readStatement();
    readDetail();
    readSummary();
    arnolt::fillPumpTypeList(*this, CbPumps);
}

void TFmQAbillIncm::setUpGrids()
{
    // Column setup runs once, on whichever page is read first.
    if (m_gridsSetUp)
        return;
    m_gridsSetUp = true;
    setDbgrid({DbgDetail, DbgSummary}, {QStringLiteral("明细"), QStringLiteral("汇总")});
}

void TFmQAbillIncm::readStatement()
{
    FetchData(AdsStatement, arnolt::accountStatementSql(conditions()));
    captionStatement(AdsStatement);
    // The per-customer copy is rebuilt after every statement read, since it copies the statement's
    // data.
    followSummary();
}

void TFmQAbillIncm::captionStatement(plat::ClientDataSet *set)
{
    // The printed statement shows the captions, not the column names.
    loadCaptions({arnolt::accountStatementCaptions()}, {set});
}

void TFmQAbillIncm::followSummary()
{
    // The current customer's statement, out of the one read for every customer.
    const QString custNo = AdsSummary->isActive() && !AdsSummary->isEmpty()
                               ? AdsSummary->fieldByName(QStringLiteral("custno")).asString()
                               : QString();
    if (!AdsStatement->isActive())
        return;
    // The full packet is copied and the copy filtered, so AdsStatement stays whole for printing
    // while AdsStatementCust holds one customer.
    AdsStatementCust->loadPacket(AdsStatement->data());
    captionStatement(AdsStatementCust);
    AdsStatementCust->setFilter(QStringLiteral("custno=") + plat::filterQuoted(custNo));
    AdsStatementCust->setFiltered(true);
}

void TFmQAbillIncm::readDetail()
{
    FetchData(AdsQueryData, arnolt::receivableDetailSql(conditions()));
    m_detailRead = true;
    setUpGrids();
    // Captions load before orderColumns because that call takes column titles from the fields'
    // display labels.
    loadCaptions({QStringLiteral("Abill")}, {AdsQueryData});
    arnolt::orderColumns(DbgDetail,
                         {{"abno"}, {"pBillno"}, {"custname"}, {"Fdate"}, {"Empid"}, {"carno"}, {"pumps"}, {"prjName"},
                          {"prjAddr"}, {"point"}, {"prfl"}, {"prtb"}, {"bsfl"}, {"bstb"}, {"yfamt"}, {"sgamt"}, {"glamt"},
                          {"amount"}, {"inAmt"}, {"ovAmt"}, {"visaNo"}, {"inTime"}, {"outime"}},
                         arnolt::OtherFields::Follow);
    // Footer kinds pair by position with the field names: the date column shows static text and
    // the eight amount columns are summed.
    CalcTotalAmt(DbgDetail,
                 {QStringLiteral("Fdate"), QStringLiteral("bsfl"), QStringLiteral("bstb"), QStringLiteral("yfamt"),
                  QStringLiteral("sgamt"), QStringLiteral("glamt"), QStringLiteral("amount"), QStringLiteral("inAmt"),
                  QStringLiteral("ovAmt")},
                 {FooterStaticText, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum});
    LoadFieldLayout(QString());
}

void TFmQAbillIncm::readSummary()
{
    FetchData(AdsSummary, arnolt::receivableSummarySql(conditions()));
    m_summaryRead = true;
    setUpGrids();
    // Here the contract column shows static text and the customer name column counts rows.
    CalcTotalAmt(DbgSummary,
                 {QStringLiteral("pBillno"), QStringLiteral("custname"), QStringLiteral("bsfl"), QStringLiteral("bstb"),
                  QStringLiteral("yfamt"), QStringLiteral("sgamt"), QStringLiteral("glamt"), QStringLiteral("amount"),
                  QStringLiteral("inAmt"), QStringLiteral("ovAmt")},
                 {FooterStaticText, FooterCount, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum,
                  FooterSum});
    loadCaptions({QStringLiteral("Abill")}, {AdsSummary});
    LoadFieldLayout(QString());
    // A fresh summary can change the current row, so the statement copy is re-filtered.
    followSummary();
}

void TFmQAbillIncm::ActQueryDataExecute()
{
    // The statement is always re-read; both pages are then marked stale and only the visible one
    // is read, so the other waits for a tab change or a print.
    readStatement();
    m_detailRead = m_summaryRead = false;
    if (PageControl->currentIndex() == 1)
        readSummary();
    else
        readDetail();
}

bool TFmQAbillIncm::onKeyDown(QKeyEvent *event)
{
    // Only Return or Enter while focus is inside the condition panel runs the query, and returning
    // true keeps the base form from handling the key too.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PanelBDS->isAncestorOf(focusWidget())) {
        ActQueryDataExecute();
        return true;
    }
    return TBaseQueryFrm::onKeyDown(event);
}

QStringList TFmQAbillIncm::reportVars()
{
    // Both dates go to the report whether or not they are ticked, matching the statement's use of
    // them.
    AddVarList(QStringLiteral("Fdate1"), EdFrom->date().toString(QStringLiteral("yyyy-MM-dd")));
    AddVarList(QStringLiteral("Fdate2"), EdTo->date().toString(QStringLiteral("yyyy-MM-dd")));
    return ReturnVarList();
}

void TFmQAbillIncm::readStalePages()
{
    // A query re-reads only the page in front; a print shows both as the conditions say now.
    if (!m_detailRead)
        readDetail();
    if (!m_summaryRead)
        readSummary();
}

void TFmQAbillIncm::ActPrintFromFileExecute()
{
    // Stale pages are read first, so all four data sets printed reflect the current conditions.
    readStalePages();
    // Without a common-function interface nothing is printed.
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, AdsSummary, AdsStatement, AdsStatementCust}, windowTitle(),
                                    windowTitle(), QString(), reportVars());
}

void TFmQAbillIncm::ActReportDesignExecute()
{
    readStalePages();
    // The designer is keyed by objectName, while printing uses the window title.
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, AdsSummary, AdsStatement, AdsStatementCust}, objectName(),
                                     windowTitle(), QString(), reportVars());
}
