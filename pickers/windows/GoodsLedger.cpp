/*
 * Runs the goods movement ledger query. The constructor builds the condition strip: goods and
 * warehouse boxes with picker buttons and red names, the direction radios, the date range and the
 * blue balance label, then the result grid. ActQueryDataExecute copies those controls into
 * LedgerConditions, fetches ledgerSql, and passes every row once through LedgerBalance; the result
 * fills the label, three footer rows and the report variables. onShow resets the dates and runs a
 * first query. QryGoodsinout is the interface entry: it presets the goods and warehouse and shows
 * the window modally.
 */
#include "GoodsLedger.h"

#include "FieldGrid.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "PickerGrid.h"
#include "PickerSql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace ormalt;

TFmQryGoodsinoutEx::TFmQryGoodsinoutEx(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmQryGoodsinoutEx"));
    setWindowTitle(QStringLiteral("物品进销存明细"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(900, 600);
    ActViewDetail->setVisible(false);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 1);
    // id box, picker button and the red name beside it; the name takes the spare width.
    EdGoods = fields.make<QLineEdit>("EdGoods");
    QWidget *goods = fields.withButton(EdGoods, BtnGoods, "BtnGoods");
    EdDept = fields.make<QLineEdit>("EdDept");
    QWidget *dept = fields.withButton(EdDept, BtnDept, "BtnDept");
    // name holds the address of the member, so assigning through it stores the new label in
    // LbGoodsName or LbDeptName.
    for (auto [cell, edit, name] : {std::tuple{goods, EdGoods, &LbGoodsName}, std::tuple{dept, EdDept, &LbDeptName}}) {
        edit->setFixedWidth(160);
        *name = new QLabel(cell);
        (*name)->setStyleSheet(QStringLiteral("color: red"));
        static_cast<QHBoxLayout *>(cell->layout())->addWidget(*name, 1);
    }
    fields.add(QStringLiteral("商品编号："), goods);
    fields.add(QStringLiteral("仓库："), dept);
    g->setColumnStretch(1, 1);
    auto *dirBox = new QGroupBox(QStringLiteral("出入库方式"), PanelBDS);
    auto *dirLay = new QHBoxLayout(dirBox);
    RgDir = new QButtonGroup(this);
    // Button ids 0, 1 and 2 are the values of Direction::All, In and Out, which lets
    // ActQueryDataExecute convert checkedId directly.
    int id = 0;
    for (const char *t : {"全部", "入库", "出库"}) {
        auto *b = new QRadioButton(QString::fromUtf8(t), dirBox);
        dirLay->addWidget(b);
        RgDir->addButton(b, id++);
    }
    dirLay->addStretch(1);
    // 全部 starts checked, so the first query covers both directions.
    RgDir->button(0)->setChecked(true);
    fields.placeRow(dirBox);
    const plat::DateRangeControls range = fields.dateRange(QStringLiteral("日期:"));
    CkDt1 = range.tick1;
    Dt1 = range.date1;
    CkDt2 = range.tick2;
    Dt2 = range.date2;
    static_cast<QHBoxLayout *>(Dt2->parentWidget()->layout())->addStretch(1); // the dates keep their width
    LbBalance = new QLabel(PanelBDS);
    LbBalance->setStyleSheet(QStringLiteral("color: blue"));
    LbBalance->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The balance always reads three lines: their room is kept from the start, so the
    // condition strip, fitted to its conditions as the window opens, holds all three whatever
    // a query writes.
    LbBalance->setMinimumHeight(LbBalance->fontMetrics().boundingRect(QRect(), 0, LedgerBalance().text()).height());
    fields.placeRow(LbBalance);
    DBGridEh1 = new plat::DataGrid(this);
    DBGridEh1->setDataSet(AdsQueryData);
    DBGridEh1->setReadOnly(true);
    ResultLayout->addWidget(DBGridEh1);
    // Tabbing goes through the conditions first, then the buttons, then the list.
    moveToTabEnd(PanelButton);
    moveToTabEnd(DBGridEh1);
    connect(BtnGoods, &QPushButton::clicked, this, [this] { chooseGoods(); });
    connect(BtnDept, &QPushButton::clicked, this, [this] { chooseDept(); });
}

void TFmQryGoodsinoutEx::onShow()
{
    TBaseQueryFrm::onShow();
    const QDate today = QDate::currentDate();
    // The dates default to the first of the current month through today; on the 15th that spans
    // days 1 to 15.
    Dt1->setDate(QDate(today.year(), today.month(), 1));
    Dt2->setDate(today);
    // Both ticks start off, so these dates take no part in a query until the user ticks both.
    CkDt1->setChecked(false);
    CkDt2->setChecked(false);
    // The query runs as the window shows; with an empty goods box it stops at the 请输入物品编号 refusal.
    ActQueryDataExecute();
    EdGoods->setFocus();  // the goods id is what the user types first
}

void TFmQryGoodsinoutEx::chooseGoods()
{
    ICommonFunction *cf = CommonFunction();
    QString id, name, unit, specs, addr;
    // Uses the short goods picker with no department; on cancel both the id box and the name are
    // left as they were.
    if (cf && cf->SelectGoodsinfo(id, name, unit, specs, addr, QString())) {
        EdGoods->setText(id);
        LbGoodsName->setText(name);
    }
}

void TFmQryGoodsinoutEx::chooseDept()
{
    ICommonFunction *cf = CommonFunction();
    QString id, name;
    if (cf && cf->SelectDepartInfo(id, name)) {
        EdDept->setText(id);
        LbDeptName->setText(name);
    }
}

void TFmQryGoodsinoutEx::ActQueryDataExecute()
{
    LedgerConditions c;
    // Dates count only when both ticks are on; one tick alone still queries every date.
    c.useDates = CkDt1->isChecked() && CkDt2->isChecked();
    c.from = Dt1->date();
    c.to = Dt2->date();
    c.goodsId = EdGoods->text().trimmed();
    // Without a goods id nothing is fetched, and the grid keeps its previous result.
    if (c.goodsId.isEmpty()) {
        refuseSave(EdGoods, QStringLiteral("请输入物品编号"));
        return;
    }
    // qMax turns -1, the id when no button is checked, into 0 (All).
    c.direction = Direction(qMax(0, RgDir->checkedId()));
    c.deptId = EdDept->text().trimmed();
    // When the fetch fails the set is closed; with no fields the balance stays at zero and the
    // label and footer show zeros.
    if (!FetchData(AdsQueryData, ledgerSql(c)))
        AdsQueryData->close();
    LedgerBalance b;
    if (AdsQueryData->fieldCount() > 0) {
        loadCaptions({QStringLiteral("GoodsInout")}, {AdsQueryData});
        setDbgrid({DBGridEh1}, {QStringLiteral("物品流水帐")});
        LoadFieldLayout(QString());
        // The summing loop leaves the cursor at eof, so the current row is saved and restored
        // afterwards; only a positive record number is put back.
        const int keep = AdsQueryData->recNo();
        for (AdsQueryData->first(); !AdsQueryData->eof(); AdsQueryData->next())
            b.add(AdsQueryData->fieldByName(QStringLiteral("iDir")).value().isNull()
                      ? QVariant()
                      : QVariant(AdsQueryData->fieldByName(QStringLiteral("iDir")).asFloat()),
                  AdsQueryData->fieldByName(QStringLiteral("hQty")).asFloat(),
                  AdsQueryData->fieldByName(QStringLiteral("hAmount")).asFloat());
        if (keep > 0)
            AdsQueryData->setRecNo(keep);
    }
    LbBalance->setText(b.text());
    showBalanceFooter(b);
    // Beside the window's standard variables (a name set again keeps its place).
    AddVarList(QStringLiteral("depot"), EdDept->text());
    // Both dates in yyyy-MM-dd joined by 到, and empty when the dates are not in use.
    AddVarList(QStringLiteral("Date"), c.useDates ? Dt1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到")
                                                        + Dt2->date().toString(QStringLiteral("yyyy-MM-dd"))
                                                  : QString());
    // The report gets the same three lines the label shows.
    AddVarList(QStringLiteral("Desc"), b.text());
}

void TFmQryGoodsinoutEx::showBalanceFooter(const LedgerBalance &b)
{
    // Receipts and issues go in opposite directions: a sum over both would mean nothing, so
    // the footer shows each and the balance apart.
    const int name = DBGridEh1->columnOfField(QStringLiteral("goodsName"));
    const int qty = DBGridEh1->columnOfField(QStringLiteral("hQty"));
    const int amount = DBGridEh1->columnOfField(QStringLiteral("hAmount"));
    // When the current layout lacks the name, quantity or amount column, the footer is left as it
    // is.
    if (name < 0 || qty < 0 || amount < 0)
        return;
    // Footer figures carry two decimals.
    const auto f = [](double v) { return QString::number(v, 'f', 2); };
    const struct
    {
        const char16_t *caption;
        double qty, amount;
    } rows[] = {{u"入库合计:", b.inQty, b.inAmt}, {u"出库合计:", b.outQty, b.outAmt}, {u"结存:", b.inQty - b.outQty, b.inAmt - b.outAmt}};
    DBGridEh1->setFooterRowCount(3);
    for (int r = 0; r < 3; ++r) {
        DBGridEh1->setFooter(name, plat::FooterKind::StaticText, QString::fromUtf16(rows[r].caption), r);
        DBGridEh1->setFooter(qty, plat::FooterKind::StaticText, f(rows[r].qty), r);
        DBGridEh1->setFooter(amount, plat::FooterKind::StaticText, f(rows[r].amount), r);
    }
    DBGridEh1->setFooterVisible(true);
}

void TFmQryGoodsinoutEx::QryGoodsinout(const QString &GoodsId, const QString &DeptId)
{
    initialize();
    // The boxes are filled before showModal, so onShow's query reads the caller's goods and
    // warehouse.
    EdGoods->setText(GoodsId);
    EdDept->setText(DeptId);
    setDialogMode(true);
    // The dialog result is not used; the window only shows the ledger.
    showModal();
}
