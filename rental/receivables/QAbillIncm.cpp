#include "QAbillIncm.h"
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
    int n = 0;
    auto place = [&](const QString &caption, QWidget *w, QToolButton **button = nullptr, const char *buttonName = nullptr) {
        auto *lab = new QLabel(caption, PanelBDS);
        lab->setBuddy(w);
        const int row = n / 4, col = (n % 4) * 3;
        g->addWidget(lab, row, col, Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(w, row, col + 1);
        if (button) {
            *button = new QToolButton(PanelBDS);
            (*button)->setObjectName(QLatin1String(buttonName));
            (*button)->setText(QStringLiteral("..."));
            g->addWidget(*button, row, col + 2);
        }
        ++n;
    };
    auto edit = [&](const QString &caption, const char *name, QToolButton **button = nullptr, const char *buttonName = nullptr) {
        auto *e = new QLineEdit(PanelBDS);
        e->setObjectName(QLatin1String(name));
        place(caption, e, button, buttonName);
        return e;
    };
    const QDate today = QDate::currentDate();
    auto *dates = new QWidget(PanelBDS);
    auto *dl = new QHBoxLayout(dates);
    dl->setContentsMargins(0, 0, 0, 0);
    CkFrom = new QCheckBox(dates);
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = new QDateEdit(QDate(today.year(), today.month(), 1), dates);
    CkTo = new QCheckBox(QStringLiteral("到"), dates);
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = new QDateEdit(QDate(today.year(), today.month(), today.daysInMonth()), dates);
    for (QDateEdit *d : {EdFrom, EdTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    dl->addWidget(CkFrom);
    dl->addWidget(EdFrom);
    dl->addWidget(CkTo);
    dl->addWidget(EdTo);
    place(QStringLiteral("日期:"), dates);
    EdContract = edit(QStringLiteral("合同号:"), "EdContract", &BtnContract, "BtnContract");
    EdCustName = edit(QStringLiteral("客户名称:"), "EdCustName", &BtnCustName, "BtnCustName");
    EdVisaNo = edit(QStringLiteral("签证单号:"), "EdVisaNo");
    EdSalesman = edit(QStringLiteral("业务员:"), "EdSalesman");
    CbPumps = new QComboBox(PanelBDS);
    CbPumps->setObjectName(QStringLiteral("CbPumps"));
    place(QStringLiteral("泵送方式:"), CbPumps);
    EdConcrete = edit(QStringLiteral("混泥土公司:"), "EdConcrete");
    EdCarNo = edit(QStringLiteral("车号:"), "EdCarNo", &BtnCarNo, "BtnCarNo");
    CkOpenOnly = new QCheckBox(QStringLiteral("应收大于零"), PanelBDS);
    CkOpenOnly->setObjectName(QStringLiteral("CkOpenOnly"));
    CkOpenOnly->setChecked(true);
    g->addWidget(CkOpenOnly, n / 4 + 1, 0, 1, 2);
    auto *box = new QGroupBox(QStringLiteral("客户类型"), PanelBDS);
    auto *bl = new QHBoxLayout(box);
    RgCustKind = new QButtonGroup(this);
    const char *kinds[] = {"合同", "临时", "全部"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kinds[i]), box);
        bl->addWidget(b);
        RgCustKind->addButton(b, i);
    }
    RgCustKind->button(2)->setChecked(true);
    g->addWidget(box, n / 4 + 1, 3, 1, 6);
    auto *print = new QPushButton(QStringLiteral("&P打印"), PanelBDS);
    print->setObjectName(QStringLiteral("BtnPrint"));
    g->addWidget(print, n / 4 + 1, 9, 1, 2);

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

    const auto guardedQuery = [this] { plat::guarded([this] { ActQueryDataExecute(); }); };
    for (QLineEdit *e : {EdContract, EdCustName, EdVisaNo, EdSalesman, EdConcrete, EdCarNo})
        connect(e, &QLineEdit::returnPressed, this, guardedQuery);
    connect(CkOpenOnly, &QCheckBox::toggled, this, guardedQuery);
    connect(print, &QPushButton::clicked, this, [this] { ActPrintFromFile->execute(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        plat::guarded([this, page] {
            if (page == 0 && !m_detailRead)
                readDetail();
            else if (page == 1 && !m_summaryRead)
                readSummary();
        });
    });
    connect(AdsSummary, &plat::ClientDataSet::currentChanged, this, [this] { followSummary(); });
    connect(BtnContract, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString billNo, custNo, custName, prj, addr;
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
            QString id, no, o1, o2, o3, o4, o5, pumps;
            if (ICommonFunction *cf = CommonFunction(); cf && cf->selectcar(id, no, o1, o2, o3, o4, o5, pumps))
                EdCarNo->setText(no);
        });
    });
}

arnolt::ReceivableConditions TFmQAbillIncm::conditions() const
{
    arnolt::ReceivableConditions c;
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
    readStatement();
    readDetail();
    readSummary();
    arnolt::fillPumpTypeList(*this, CbPumps);
}

void TFmQAbillIncm::setUpGrids()
{
    if (m_gridsSetUp)
        return;
    m_gridsSetUp = true;
    setDbgrid({DbgDetail, DbgSummary}, {QStringLiteral("明细"), QStringLiteral("汇总")});
}

void TFmQAbillIncm::readStatement()
{
    FetchData(AdsStatement, arnolt::accountStatementSql(conditions()));
    captionStatement(AdsStatement);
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
    loadCaptions({QStringLiteral("Abill")}, {AdsQueryData});
    arnolt::orderColumns(DbgDetail,
                         {{"abno"}, {"pBillno"}, {"custname"}, {"Fdate"}, {"Empid"}, {"carno"}, {"pumps"}, {"prjName"},
                          {"prjAddr"}, {"point"}, {"prfl"}, {"prtb"}, {"bsfl"}, {"bstb"}, {"yfamt"}, {"sgamt"}, {"glamt"},
                          {"amount"}, {"inAmt"}, {"ovAmt"}, {"visaNo"}, {"inTime"}, {"outime"}},
                         arnolt::OtherFields::Follow);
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
    CalcTotalAmt(DbgSummary,
                 {QStringLiteral("pBillno"), QStringLiteral("custname"), QStringLiteral("bsfl"), QStringLiteral("bstb"),
                  QStringLiteral("yfamt"), QStringLiteral("sgamt"), QStringLiteral("glamt"), QStringLiteral("amount"),
                  QStringLiteral("inAmt"), QStringLiteral("ovAmt")},
                 {FooterStaticText, FooterCount, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum,
                  FooterSum});
    loadCaptions({QStringLiteral("Abill")}, {AdsSummary});
    LoadFieldLayout(QString());
    followSummary();
}

void TFmQAbillIncm::ActQueryDataExecute()
{
    readStatement();
    m_detailRead = m_summaryRead = false;
    if (PageControl->currentIndex() == 1)
        readSummary();
    else
        readDetail();
}

bool TFmQAbillIncm::onKeyDown(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && PanelBDS->isAncestorOf(focusWidget())) {
        ActQueryDataExecute();
        return true;
    }
    return TBaseQueryFrm::onKeyDown(event);
}

QStringList TFmQAbillIncm::reportVars()
{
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
    readStalePages();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, AdsSummary, AdsStatement, AdsStatementCust}, windowTitle(),
                                    windowTitle(), QString(), reportVars());
}

void TFmQAbillIncm::ActReportDesignExecute()
{
    readStalePages();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, AdsSummary, AdsStatement, AdsStatementCust}, objectName(),
                                     windowTitle(), QString(), reportVars());
}
