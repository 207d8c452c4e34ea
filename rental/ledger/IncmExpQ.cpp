/*
 * Queries the register with conditions built from the form: a date pair, customer name, drawer
 * name, category code and a direction choice. Each condition is added to a WhereFragment whose
 * text is passed to the same registerSql the register list uses, and the rows are shown with the
 * shared register grid setup. The query runs once on show and again on the query action or Enter
 * in a text box. A row's detail opens in the register window by its recno.
 */
#include "IncmExpQ.h"

#include "IncmExp.h"
#include "LedgerRules.h"

#include "FieldGrid.h"
#include "WhereFragment.h"

#include "Abort.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

TFmIncmExpQ::TFmIncmExpQ(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmIncmExpQ"));
    setWindowTitle(QStringLiteral("收支查询"));
    resize(960, 560);
    auto *g = new QGridLayout(PanelBDS);
    const QDate today = QDate::currentDate();
    // A QCheckBox starts unticked, so the first query on show has no date range.
    CkFrom = new QCheckBox(QStringLiteral("日期:"), PanelBDS);
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    // The program's date boxes: a date typed whole (a year typed over the shown one) takes.
    EdFrom = plat::newDateEdit(PanelBDS, QDate(today.year(), today.month(), 1));
    CkTo = new QCheckBox(QStringLiteral("到"), PanelBDS);
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = plat::newDateEdit(PanelBDS, QDate(today.year(), today.month(), today.daysInMonth()));
    EdFrom->setObjectName(QStringLiteral("EdFrom"));
    EdTo->setObjectName(QStringLiteral("EdTo"));
    g->addWidget(CkFrom, 0, 0);
    g->addWidget(EdFrom, 0, 1);
    g->addWidget(CkTo, 0, 2);
    g->addWidget(EdTo, 0, 3);
    auto *conditions = new QGridLayout;
    g->addLayout(conditions, 1, 0, 1, 6);
    keskar::FieldGrid fields(PanelBDS, conditions, 3);
    const auto query = [this] { ActQueryData->execute(); };
    // Builds a text box with a picker button: Enter runs the query, and the button calls the given
    // member under plat::guarded. It is called only in this constructor, while fields is alive.
    const auto picked = [&](const QString &caption, const char *name, QToolButton *&button, const char *buttonName,
                            void (TFmIncmExpQ::*pick)()) {
        auto *ed = fields.make<QLineEdit>(name);
        connect(ed, &QLineEdit::returnPressed, this, query);
        fields.place(caption, fields.withButton(ed, button, buttonName))->setBuddy(ed);
        connect(button, &QToolButton::clicked, this, [this, pick] { plat::guarded([this, pick] { (this->*pick)(); }); });
        return ed;
    };
    EdCustName = picked(QStringLiteral("客户名称:"), "EdCustName", BtnCustName, "BtnCustName", &TFmIncmExpQ::pickCustomer);
    EdDrawer = picked(QStringLiteral("领款人:"), "EdDrawer", BtnDrawer, "BtnDrawer", &TFmIncmExpQ::pickDrawer);
    EdItemNo = picked(QStringLiteral("类别:"), "EdItemNo", BtnItemNo, "BtnItemNo", &TFmIncmExpQ::pickCategory);
    auto *box = new QGroupBox(QStringLiteral("收支类别"), PanelBDS);
    auto *bl = new QHBoxLayout(box);
    RgFlag = new QButtonGroup(this);
    const char *kinds[] = {"收入", "支出", "全部"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(kinds[i]), box);
        bl->addWidget(b);
        // Button ids are what querySql reads: 0 income, 1 expense, 2 all, the default.
        RgFlag->addButton(b, i);
    }
    RgFlag->button(2)->setChecked(true);
    g->addWidget(box, 2, 0, 1, 6);

    arnolt::addRegisterAmounts(AdsQueryData);
    DbgResult = addResultGrid();
}

void TFmIncmExpQ::onShow()
{
    TBaseQueryFrm::onShow();
    ActQueryDataExecute();
}

QString TFmIncmExpQ::querySql() const
{
    keskar::WhereFragment w;
    // The range is added only when both ends are ticked.
    if (CkFrom->isChecked() && CkTo->isChecked())
        w.dateRange(QStringLiteral("Fdate"), EdFrom->date(), EdTo->date());
    w.equals(QStringLiteral("a.custname"), EdCustName->text()).equals(QStringLiteral("e.empcname"), EdDrawer->text());
    // Id 0 adds iFlag 1, id 1 adds iFlag -1, and id 2 adds no direction condition.
    if (RgFlag->checkedId() == 0)
        w.number(QStringLiteral("a.iFlag"), 1);
    else if (RgFlag->checkedId() == 1)
        w.number(QStringLiteral("a.iFlag"), -1);
    w.equals(QStringLiteral("a.itemno"), EdItemNo->text());
    return arnolt::registerSql(w.text());
}

void TFmIncmExpQ::ActQueryDataExecute()
{
    // On a failed fetch the grid keeps its old setup and rows.
    if (!FetchData(AdsQueryData, querySql()))
        return;
    setDbgrid({DbgResult}, {QStringLiteral("收支记录")});
    // Set up after the fetch, since the footer columns are found by field name.
    arnolt::setUpRegisterGrid(DbgResult);
    loadCaptions({QStringLiteral("ABincm")}, {AdsQueryData}, ChineseCaptions);
    LoadFieldLayout(QString());
}

void TFmIncmExpQ::ActViewDetailExecute()
{
    TBaseQueryFrm::ActViewDetailExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ViewDetailData(QStringLiteral("Arnolt.bpl;TFmIncmExp"), QStringLiteral("recno"),
                           AdsQueryData->fieldByName(QStringLiteral("recno")).asString(), QString());
}

void TFmIncmExpQ::pickCustomer()
{
    QString no, name;
    // Pickers only fill the box; the query waits for Enter or the query action.
    if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectCustomer(no, name))
        EdCustName->setText(name);
}

void TFmIncmExpQ::pickDrawer()
{
    QString id, no, name;
    if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name))
        EdDrawer->setText(name);
}

void TFmIncmExpQ::pickCategory()
{
    QString itemNo, typeName;
    int kind = 2; // income and expense categories alike
    // The code, not the name, goes in the box, since the condition matches a.itemno.
    if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectIande(itemNo, typeName, kind))
        EdItemNo->setText(itemNo);
}
