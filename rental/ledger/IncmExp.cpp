/*
 * Lists the income and expense register, table ABincm, in a read-only grid with a kind tree and a
 * row of filters. The tree chooses a SQL condition and refetches; the customer, drawer and date
 * fields filter the loaded rows locally, and every refetch reapplies them. New rows get their
 * date, number and creator before the shared register editor opens; delete goes through the
 * server. setUpRegisterGrid is shared with the query window and sets the footers, colours and
 * hidden columns of either grid.
 */
#include "IncmExp.h"

#include "IncmExpEd.h"
#include "FieldGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Rounding.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

namespace arnolt {
void setUpRegisterGrid(plat::DataGrid *grid)
{
    // Rounds half away from zero to two places, then prints up to 15 significant digits without
    // trailing zeros: 1234.565 shows as 1234.57, and 1200.00 as 1200.
    const auto number = [](double v) { return QString::number(plat::roundHalfAway(v, 2), 'g', 15); };
    const int pabno = grid->columnOfField(QStringLiteral("pabno"));
    const int pbillno = grid->columnOfField(QStringLiteral("pBillno"));
    const int custname = grid->columnOfField(QStringLiteral("custname"));
    const int fdate = grid->columnOfField(QStringLiteral("Fdate"));
    // All four footer columns must be present; otherwise no footers, colours or hidden columns are
    // set at all.
    if (pabno < 0 || pbillno < 0 || custname < 0 || fdate < 0)
        return;
    // Footer row 0: income sum under pabno, expense sum under pBillno, their difference under
    // custname.
    grid->setFooterFormula(pabno, [number](const plat::ClientDataSet &d) -> QString {
        return QStringLiteral("收入=") + number(d.sum(QStringLiteral("InAmt")));
    });
    grid->setFooterFormula(pbillno, [number](const plat::ClientDataSet &d) -> QString {
        return QStringLiteral("支出=") + number(d.sum(QStringLiteral("OutAmt")));
    });
    grid->setFooterFormula(custname, [number](const plat::ClientDataSet &d) -> QString {
        return QStringLiteral("收入-支出=") + number(d.sum(QStringLiteral("InAmt")) - d.sum(QStringLiteral("OutAmt")));
    });
    // Footer row 1: the 合计 caption under Fdate and the row count under custname, in the same
    // column as row 0's difference.
    grid->setFooter(fdate, plat::FooterKind::StaticText, QStringLiteral("合计:"), 1);
    grid->setFooterFormula(custname, [](const plat::ClientDataSet &d) -> QString {
        return QStringLiteral("%1笔记录").arg(d.recordCount());
    }, 1);
    grid->setFooterColor(Qt::black);
    grid->setRowStyleRule([](const plat::ClientDataSet &d, int row) {
        plat::RowStyle s;
        // Only iFlag 1 (income) is blue; -1, null or a missing field give black.
        if (const plat::Field *f = d.findField(QStringLiteral("iFlag")); f && !d.valueAt(row, f->index()).isEmptyOrNull()
                                                                           && d.valueAt(row, f->index()).toInt() == 1)
            s.foreground = Qt::blue;
        else
            s.foreground = Qt::black;
        return s;
    });
    const int amt = grid->columnOfField(QStringLiteral("Amt"));
    // The amount format is set on the field, so it applies wherever Amt is shown.
    if (plat::ClientDataSet *ds = grid->dataSet(); ds && amt >= 0)
        ds->fieldByName(QStringLiteral("Amt")).setDisplayFormat(QStringLiteral("###,###,###0.00"));
    // Bookkeeping columns are hidden; any missing column is skipped.
    for (const char *hidden : {"iFlag", "itemno", "iType", "InAmt", "OutAmt"}) {
        const int c = grid->columnOfField(QLatin1String(hidden));
        if (c >= 0)
            grid->setColumnVisible(c, false);
    }
}
} // namespace arnolt

TFmIncmExp::TFmIncmExp(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmIncmExp"));
    setWindowTitle(QStringLiteral("收支管理"));
    resize(960, 560);

    // One row of filters: customer, drawer, the date pair.
    auto *filters = new QGridLayout;
    keskar::FieldGrid f(this, filters, 3);
    EdCustName = f.make<QLineEdit>("EdCustName");
    f.place(QStringLiteral("客户名称:"), f.withButton(EdCustName, BtnCustName, "BtnCustName"));
    EdDrawer = f.make<QLineEdit>("EdDrawer");
    f.place(QStringLiteral("领款人:"), f.withButton(EdDrawer, BtnDrawer, "BtnDrawer"));
    const QDate today = QDate::currentDate();
    // The default range is the whole current month: in a 30-day month, from the 1st to the 30th.
    const plat::DateRangeControls dates = f.dateRange(QStringLiteral("日期:"), QDate(today.year(), today.month(), 1),
                                                      QDate(today.year(), today.month(), today.daysInMonth()));
    CkFrom = dates.tick1;
    CkFrom->setObjectName(QStringLiteral("CkFrom"));
    EdFrom = dates.date1;
    CkTo = dates.tick2;
    CkTo->setObjectName(QStringLiteral("CkTo"));
    EdTo = dates.date2;
    // Column 6, past the three label and field pairs, takes the spare width.
    filters->setColumnStretch(6, 1);
    BodyLayout->addLayout(filters);

    tvKind = new QTreeWidget(this);
    tvKind->setObjectName(QStringLiteral("tvKind"));
    tvKind->setHeaderHidden(true);
    auto *root = new QTreeWidgetItem(tvKind, {QStringLiteral("全部")});
    new QTreeWidgetItem(root, {QStringLiteral("收入")});
    new QTreeWidgetItem(root, {QStringLiteral("支出")});
    tvKind->expandAll();
    DbgIncmExp = new plat::DataGrid(this);
    DbgIncmExp->setObjectName(QStringLiteral("DbgIncmExp"));
    DbgIncmExp->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvKind);
    split->addWidget(DbgIncmExp);
    split->setStretchFactor(1, 1);
    split->setSizes({140, 800});
    BodyLayout->addWidget(split, 1);

    ActSearch->FModuleFile = QStringLiteral("Arnolt.bpl;TFmIncmExpQ");
    arnolt::addRegisterAmounts(AdsMain);

    connect(tvKind, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { plat::guarded([this, item] { tvKindClick(item); }); });
    connect(DbgIncmExp, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
    // Filtering waits until a field is left or a tick changes, not each keystroke.
    for (QLineEdit *e : {EdCustName, EdDrawer})
        connect(e, &QLineEdit::editingFinished, this, [this] { applyLocalFilter(); });
    for (QDateEdit *d : {EdFrom, EdTo})
        connect(d, &QDateEdit::editingFinished, this, [this] { applyLocalFilter(); });
    for (QCheckBox *c : {CkFrom, CkTo})
        connect(c, &QCheckBox::toggled, this, [this] { applyLocalFilter(); });
    // Typing in the customer box moves the cursor to the first row whose name starts with the
    // text, ignoring case; the rows are filtered only once editing finishes.
    connect(EdCustName, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (AdsMain->isActive() && !text.isEmpty()) {
            plat::LocateOptions opts;
            opts.caseInsensitive = true;
            opts.partialKey = true;
            AdsMain->locate(QStringLiteral("custname"), plat::Variant(text), opts);
        }
    });
    connect(BtnCustName, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString no, name;
            // A cancelled choice or no CommonFunction changes nothing.
            if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectCustomer(no, name)) {
                EdCustName->setText(name);
                applyLocalFilter();
            }
        });
    });
    connect(BtnDrawer, &QToolButton::clicked, this, [this] {
        plat::guarded([this] {
            QString id, no, name;
            if (ICommonFunction *cf = CommonFunction(); cf && cf->selectEmp(id, no, name)) {
                EdDrawer->setText(name);
                applyLocalFilter();
            }
        });
    });
}

void TFmIncmExp::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    // Only the base SQL is set here; the rows are first read in onShow.
    FBaseSql = arnolt::registerSql(QString());
    DbgIncmExp->setDataSet(AdsMain);
}

void TFmIncmExp::onShow()
{
    TFmBillBaseFmEx::onShow();
    readRows(QString());
    SetsUniqueTable(QStringLiteral("ABincm"));
    FTableName = QStringLiteral("ABincm");
    FKeyField = QStringLiteral("recno");
}

void TFmIncmExp::readRows(const QString &fragment)
{
    // The fragment is kept so a refresh reads with the same tree choice.
    m_fragment = fragment;
    FetchData(AdsMain, arnolt::registerSql(fragment));
    // The grid is set up after each fetch, since it finds its footer columns by field name.
    setUpGrid();
    loadCaptions({QStringLiteral("ABincm")}, {AdsMain});
    LoadFieldLayout(QString());
    // The local filter is reapplied so a refetch keeps the customer, drawer and date choice.
    applyLocalFilter();
}

void TFmIncmExp::setUpGrid()
{
    setDbgrid({DbgIncmExp}, {QStringLiteral("收支记录")});
    arnolt::setUpRegisterGrid(DbgIncmExp);
}

void TFmIncmExp::tvKindClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // Root reads all rows; child 0 (收入) reads iFlag 1, child 1 (支出) reads iFlag -1.
    if (!item->parent())
        readRows(QString());
    else
        readRows(item->parent()->indexOfChild(item) == 0 ? QStringLiteral(" and iFlag=1") : QStringLiteral(" and iFlag=-1"));
}

arnolt::RegisterFilter TFmIncmExp::localFilter() const
{
    arnolt::RegisterFilter f;
    f.custName = EdCustName->text();
    f.drawerName = EdDrawer->text();
    // Dates filter only when both ticks are set; one tick alone leaves the range off.
    f.useDates = CkFrom->isChecked() && CkTo->isChecked();
    f.from = EdFrom->date();
    f.to = EdTo->date();
    return f;
}

void TFmIncmExp::applyLocalFilter()
{
    if (!AdsMain->isActive())
        return;
    const arnolt::RegisterFilter f = localFilter();
    // Nothing to filter on turns filtering off instead of installing a filter that passes every
    // row.
    if (f.isEmpty()) {
        AdsMain->setFiltered(false);
        return;
    }
    // Field positions are found once and captured; -1 for a missing field.
    const int cust = AdsMain->fieldIndex(QStringLiteral("custname"));
    const int drawer = AdsMain->fieldIndex(QStringLiteral("empcname"));
    const int date = AdsMain->fieldIndex(QStringLiteral("Fdate"));
    // The text filter is cleared so only the filter function decides.
    AdsMain->setFilter(QString());
    AdsMain->setFilterFunction([f, cust, drawer, date](const plat::ClientDataSet &, const QList<plat::Variant> &v) {
        // A missing or null value reaches passes as an empty string, a missing or null date as an
        // invalid QDateTime.
        const auto text = [&v](int i) { return i >= 0 && !v[i].isEmptyOrNull() ? v[i].toString() : QString(); };
        return f.passes(text(cust), text(drawer), date >= 0 && !v[date].isEmptyOrNull() ? v[date].toDateTime() : QDateTime());
    });
    AdsMain->setFiltered(true);
}

void TFmIncmExp::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    ICommonFunction *cf = CommonFunction();
    AdsMain->setValue(QStringLiteral("Fdate"), plat::Variant::fromDate(QDate::currentDate())); // a day
    // Without CommonFunction the number is left empty; without a logon the creator is empty.
    AdsMain->setValue(QStringLiteral("recno"), plat::Variant(cf ? cf->GetBillNo(QStringLiteral("ABincm"), QString()) : QString()));
    AdsMain->setValue(QStringLiteral("creater"), plat::Variant(Logon() ? Logon()->UserId : QString()));
    AdsMain->setValue(QStringLiteral("createdatetime"), plat::Variant::fromDateTime(QDateTime::currentDateTime()));
}

void TFmIncmExp::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    doIncmExpEd(AdsMain, QStringLiteral("ABincm"));
}

void TFmIncmExp::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    doIncmExpEd(AdsMain, QStringLiteral("ABincm"));
}

void TFmIncmExp::ActDeleteExecute()
{
    // The row, what it paid on bills and the customer's figures change in one transaction.
    deleteCurrentThroughServer(
        [this] { return arnolt::deleteRegisterRowSql(AdsMain->fieldByName(QStringLiteral("recno")).asString()); });
}

void TFmIncmExp::ActRefreshExecute()
{
    // Rereads with the last tree choice instead of all rows.
    readRows(m_fragment);
}
