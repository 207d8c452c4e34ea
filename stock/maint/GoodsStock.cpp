/*
 * The stock window reads two result sets in ActQueryDataExecute: the layers, shown in the first
 * tab, and the per-category totals, shown in the second. That query runs on create, on each change
 * of category level, and after a price change. The warehouse code is restored from run info before
 * the first query and saved again on close. Date, price and recalc corrections each act on the
 * current layer row, pass through mayCorrect first, and run SQL built by pellure helpers. The
 * zero-stock box filters only the layer list, locally.
 */
#include "GoodsStock.h"

#include "FieldGrid.h"
#include "MonthFootRules.h"
#include "SaveChecks.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "GoodsLedgerLink.h"
#include "RepairCommand.h"
#include "Dialogs.h"
#include "InputError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The run-info key under which the warehouse code is read in onCreate and written in onClose, both
// in the "TFmGoodsStock" section.
const QString kRunInfoKey = QStringLiteral("deptid");
}

TFmGoodsStock::TFmGoodsStock(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmGoodsStock"));
    setWindowTitle(QStringLiteral("商品库存表"));
    resize(960, 600);
    ActViewDetail->setVisible(false);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 2);
    edDeptid = fields.make<QLineEdit>("edDeptid");
    QWidget *dept = fields.withButton(edDeptid, BtnDept, "BtnDept");
    edDeptName = fields.shownBeside(dept, "edDeptName");
    fields.add(QStringLiteral("仓库："), dept);
    edKindId = fields.make<QLineEdit>("edKindId");
    QWidget *kind = fields.withButton(edKindId, BtnKind, "BtnKind");
    edKindName = fields.shownBeside(kind, "edKindName");
    fields.add(QStringLiteral("物品分类："), kind);
    for (QLineEdit *code : {edDeptid, edKindId})
        code->setFixedWidth(90);
    EdGoodsName = fields.add(QStringLiteral("物品名称："), fields.make<QLineEdit>("EdGoodsName"));
    EdGoodsId = fields.make<QLineEdit>("EdGoodsId");
    QWidget *goods = fields.withButton(EdGoodsId, BtnGoods, "BtnGoods");
    static_cast<QHBoxLayout *>(goods->layout())->addStretch(1);
    fields.add(QStringLiteral("物品编号："), goods);
    EdGoodsId->setFixedWidth(200);
    // Several codes go in one box separated by commas; BtnGoods appends in that form.
    EdGoodsId->setToolTip(QStringLiteral("注：多个商品编号用逗号分号,如:000013,000011"));
    ck = fields.make<QCheckBox>("ck");
    ck->setText(QStringLiteral("不显示零库存数"));
    fields.placeUnlabelled(ck);
    auto *levels = new QGroupBox(QStringLiteral("分类选项"), PanelBDS);
    auto *ll = new QHBoxLayout(levels);
    ll->setContentsMargins(4, 0, 4, 0);
    rd = new QButtonGroup(this);
    int id = 0;
    // The buttons get ids 0, 1 and 2 in caption order, and level() turns those ids into a number.
    for (const char *caption : {"大类", "中类", "小类"}) {
        auto *b = new QRadioButton(QString::fromUtf8(caption), levels);
        ll->addWidget(b);
        rd->addButton(b, id++);
    }
    // Checked before the idToggled connection further down, so building the window fires no query.
    rd->button(0)->setChecked(true);
    fields.add(QString(), levels);
    g->setColumnStretch(3, 1);

    BtnDate = new QPushButton(QStringLiteral("调整日期"), PanelButton);
    PanelButton->layout()->addWidget(BtnDate);
    BtnPrice = new QPushButton(QStringLiteral("&M.改单价"), PanelButton);
    BtnPrice->setVisible(false); // reached by Ctrl+Shift+Alt+M only
    PanelButton->layout()->addWidget(BtnPrice);

    Ads2 = new plat::ClientDataSet(this);
    Pages = new QTabWidget(this);
    auto *first = new QWidget(Pages);
    auto *fl = new QVBoxLayout(first);
    fl->setContentsMargins(0, 0, 0, 0);
    DbgGoodStock = new plat::DataGrid(first);
    DbgGoodStock->setObjectName(QStringLiteral("DbgGoodStock"));
    DbgGoodStock->setDataSet(AdsQueryData);
    DbgGoodStock->setReadOnly(true);
    fl->addWidget(DbgGoodStock, 1);
    Progress = new QProgressBar(first);
    Progress->setVisible(false);
    fl->addWidget(Progress);
    Pages->addTab(first, QStringLiteral("物品库存"));
    Dbg2 = new plat::DataGrid(Pages);
    Dbg2->setObjectName(QStringLiteral("Dbg2"));
    Dbg2->setDataSet(Ads2);
    Dbg2->setReadOnly(true);
    Pages->addTab(Dbg2, QStringLiteral("分类统计"));
    ResultLayout->addWidget(Pages);

    ActReCalc = addWindowAction(QStringLiteral("系统重算"), QStringLiteral("重算列出的全部库存"), [this] { reCalcAll(); });
    ActReCalcCur = addWindowAction(QStringLiteral("重算当前"), QStringLiteral("重算当前库存"), [this] { reCalcCurrent(); });
    PopMenuQuery->addSeparator();
    PopMenuQuery->addAction(ActReCalc);
    PopMenuQuery->addAction(ActReCalcCur);
    ActRepair = keskar::addRepairCommand(*this);

    // Wraps a handler that takes the ICommonFunction into a guarded slot; the pointer may be null,
    // which is why each handler tests cf.
    const auto pick = [this](auto fn) { return [this, fn] { plat::guarded([this, fn] { fn(CommonFunction()); }); }; };
    connect(BtnDept, &QPushButton::clicked, this, pick([this](ICommonFunction *cf) {
        QString code, name;
        if (cf && cf->SelectDepartInfo(code, name)) {
            edDeptid->setText(code);
            edDeptName->setText(name);
        }
    }));
    connect(BtnKind, &QPushButton::clicked, this, pick([this](ICommonFunction *cf) {
        QString code, name;
        if (cf && cf->SelectMainKinds(code, name)) {
            edKindId->setText(code);
            edKindName->setText(name);
        }
    }));
    // A pick is appended, not replaced. With "000013" already typed, picking 000011 gives
    // "000013,000011".
    connect(BtnGoods, &QPushButton::clicked, this, pick([this](ICommonFunction *cf) {
        QString code, name, unit, specs, addr;
        if (cf && cf->SelectGoodsinfo(code, name, unit, specs, addr, QString()))
            EdGoodsId->setText(EdGoodsId->text().isEmpty() ? code : EdGoodsId->text() + QLatin1Char(',') + code);
    }));
    connect(edDeptid, &QLineEdit::textChanged, this, [this] { DoClearEdBtn(edDeptid, edDeptName); });
    connect(edKindId, &QLineEdit::textChanged, this, [this] { DoClearEdBtn(edKindId, edKindName); });
    connect(BtnDate, &QPushButton::clicked, this, [this] { plat::guarded([this] { adjustDate(); }); });
    connect(BtnPrice, &QPushButton::clicked, this, [this] { plat::guarded([this] { changePrice(); }); });
    connect(ck, &QCheckBox::toggled, this, [this] { plat::guarded([this] { applyZeroFilter(); }); });
    // idToggled fires for the button turned off as well as the one turned on; only the "on" call
    // re-queries, so one switch runs one query.
    connect(rd, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            plat::guarded([this] { ActQueryDataExecute(); });
    });
    // The price button and the zero filter act on the layer list, so they are live only on its
    // tab; the Ctrl+Shift+Alt+M shortcut checks BtnPrice's enabled state too.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        BtnPrice->setEnabled(page == 0);
        ck->setEnabled(page == 0);
    });
    pellure::openLedgerOnDoubleClick(this, DbgGoodStock, AdsQueryData);
}

void TFmGoodsStock::onCreate()
{
    TBaseQueryFrm::onCreate();
    QString dept;
    // Restored before the first query, so the window opens filtered to the last warehouse used.
    // With no stored value the box stays empty.
    if (ICommonFunction *cf = CommonFunction(); cf && cf->ReadRunInfo(QStringLiteral("TFmGoodsStock"), kRunInfoKey, dept))
        edDeptid->setText(dept);
    StatusShown status(FMainForm, QStringLiteral("正在进入库存记录查询系统..."));
    ActQueryDataExecute();
}

void TFmGoodsStock::onClose(plat::CloseAction &action)
{
    if (ICommonFunction *cf = CommonFunction())
        cf->SaveRunInfo(QStringLiteral("TFmGoodsStock"), kRunInfoKey, edDeptid->text());
    TBaseQueryFrm::onClose(action);
}

int TFmGoodsStock::level() const
{
    // checkedId is -1 when no button is checked, and qMax lifts that to 0. Ids 0, 1 and 2 give 3,
    // 6 and 9; for example, 中类 (id 1) gives (1+1)*3 = 6.
    return (qMax(0, rd->checkedId()) + 1) * 3;
}

pellure::LayerFilter TFmGoodsStock::filter() const
{
    // The texts are passed as typed, untrimmed; EdGoodsId may hold a comma-separated list.
    return {edDeptid->text(), edKindId->text(), EdGoodsName->text(), EdGoodsId->text()};
}

void TFmGoodsStock::ActQueryDataExecute()
{
    StatusShown status(FMainForm, QStringLiteral("正在统计、分析库存数据,请稍候..."));
    LogonInfo *li = Logon();
    const pellure::LayerFilter f = filter();
    // A failed fetch closes the set, so the correction actions, which all test isActive, do
    // nothing on it. Without a logon, price mode 0 and 2 decimal places are used.
    if (!FetchData(AdsQueryData, pellure::layersSql(f, li ? li->PriceMode : 0)))
        AdsQueryData->close();
    if (!FetchData(Ads2, pellure::layerCategorySql(f, level(), li ? li->pointlen : 2)))
        Ads2->close();
    setDbgrid({DbgGoodStock, Dbg2}, {QStringLiteral("物品库存记录"), QStringLiteral("分类统计")});
    loadCaptions({QStringLiteral("GoodsStock"), QStringLiteral("GoodsStock")}, {AdsQueryData, Ads2});
    CalcTotalAmt(Dbg2, {QStringLiteral("kindName"), QStringLiteral("Qty"), QStringLiteral("Amount")},
                 {FooterStaticText, FooterSum, FooterSum});
    LoadFieldLayout(QString());
    // The layer grid's footers are set after LoadFieldLayout, and its static footer text is
    // replaced just below.
    CalcTotalAmt(DbgGoodStock, {QStringLiteral("Goodsid"), QStringLiteral("Qty"), QStringLiteral("Amount")},
                 {FooterStaticText, FooterSum, FooterSum});
    // The layer list labels its totals with the full-width colon of the stock pages.
    DbgGoodStock->setFooter(DbgGoodStock->columnOfField(QStringLiteral("Goodsid")), plat::FooterKind::StaticText,
                            QStringLiteral("合计："));
    // The amount format is applied only to the category set, and only to whichever of its Amount
    // and price fields exist.
    if (li && !li->AmtDispFormat.isEmpty() && Ads2->isActive())
        for (const char *name : {"Amount", "price"})
            if (plat::Field *fld = Ads2->findField(QString::fromLatin1(name)))
                fld->setDisplayFormat(li->AmtDispFormat);
    // A fresh fetch has to have the zero filter applied again.
    applyZeroFilter();
}

void TFmGoodsStock::applyZeroFilter()
{
    // A local filter of the list: the category totals keep the empty layers.
    if (ck->isChecked())
        AdsQueryData->setFilter(QStringLiteral("Qty<>0"));
    AdsQueryData->setFiltered(ck->isChecked());
}

bool TFmGoodsStock::mayCorrect()
{
    if (CheckUserPriv())
        return true;
    MsgErrBox(QStringLiteral("您没有修改库存的权限,请与系统管理员联系!"));
    return false;
}

void TFmGoodsStock::adjustDate()
{
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty() || !mayCorrect())
        return;
    // The list is not read again after a date change, so the cursor is restored from this bookmark
    // if it is still valid.
    const plat::Bookmark here = AdsQueryData->bookmark();
    TDateTime d = AdsQueryData->fieldByName(QStringLiteral("FDate")).value().toDateTimeValue();
    // A layer's day stays in a month still open: one in a closed month would move stock under
    // balances already closed.
    const keskar::RecordRules rules =
        keskar::RecordRules().notBefore("FDate", QStringLiteral("库存日期"), [this]() -> std::optional<keskar::RecordRules::FirstDay> {
            plat::ClientDataSet setting;
            if (!FetchData(&setting, QStringLiteral("select StartDate,YearMth from sysSetting")) || setting.isEmpty())
                return std::nullopt;
            // The month to close is read as four digits of year and two of month, with day 1. A
            // failed fetch, an empty setting or an invalid date gives no first day.
            const QString month = pellure::monthToClose(setting.fieldByName(QStringLiteral("StartDate")).asDateTime().date(),
                                                        setting.fieldByName(QStringLiteral("YearMth")).asString());
            const QDate first(month.left(4).toInt(), month.mid(4, 2).toInt(), 1);
            if (!first.isValid())
                return std::nullopt;
            return keskar::RecordRules::FirstDay{first, QStringLiteral("未结帐年月[%1]").arg(month)};
        });
    // Cancelling the date dialog returns false and changes nothing; a refused day comes from the
    // rules above.
    if (!selectDateByRules(d, QStringLiteral("调整库存日期"), true, [&](const plat::Variant &day) {
            return rules.refusalOf(*AdsQueryData, QStringLiteral("FDate"), day);
        }))
        return;
    const QDateTime when = plat::Variant::fromDateTime(d).toDateTime();
    QString err;
    // stkno identifies the layer whose date is rewritten.
    if (!ExecMySql(pellure::layerDateSql(int(AdsQueryData->fieldByName(QStringLiteral("stkno")).asInteger()), when), err,
                   true)) {
        MsgErrBox(err);
        return;
    }
    MsginfoBox(QStringLiteral("调整成功!"));
    if (AdsQueryData->bookmarkValid(here))
        AdsQueryData->gotoBookmark(here);
}

void TFmGoodsStock::changePrice()
{
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty() || !mayCorrect())
        return;
    const double oldPrice = AdsQueryData->fieldByName(QStringLiteral("Price")).asFloat();
    const QString goods = AdsQueryData->fieldByName(QStringLiteral("Goodsid")).asString();
    const QString dept = AdsQueryData->fieldByName(QStringLiteral("Deptid")).asString();
    const QString unit = AdsQueryData->fieldByName(QStringLiteral("Unit")).asString();
    ICommonFunction *cf = CommonFunction();
    QString text = AdsQueryData->fieldByName(QStringLiteral("Price")).asString();
    double newPrice = 0;
    // A text that is no number (named with the price) or the price the layer has already is
    // refused in the prompt, which stays with the text selected for the clerk to mend or cancel.
    const auto aNewPrice = [&](const QString &typed) {
        if (typed.trimmed().isEmpty())
            return true; // nothing typed: nothing to change
        try {
            newPrice = plat::readTypedNumber(typed.trimmed(), QStringLiteral("库存单价"));
        } catch (const plat::InputError &e) {
            MsgErrBox(e.message());
            return false;
        }
        // Prices are compared at four decimals. Old 12.5 against typed 12.50004 gives 125000 on
        // both sides, so the change is refused as the same price.
        if (qRound64(newPrice * 10000) == qRound64(oldPrice * 10000)) {
            MsginfoBox(QStringLiteral("单价相同,系统不接受修改操作!"));
            return false;
        }
        return true;
    };
    // A cancelled prompt, a missing CommonFunction or blank text leaves without running any SQL.
    if (!cf
        || !cf->InputQueryUntilAccepted(QStringLiteral("更改库存单价"), QStringLiteral("请输入新的库存单价"), text, false, aNewPrice)
        || text.trimmed().isEmpty())
        return;
    QString err;
    if (!ExecMySql(pellure::layerPriceSql(int(AdsQueryData->fieldByName(QStringLiteral("stkno")).asInteger()), newPrice),
                   err, false)) {
        MsgErrBox(err);
        return;
    }
    if (FMainForm)
        FMainForm->WriteLog(QStringLiteral("物品改库存单价,物品信息[物品:%1,库存点:%2,单位:%3],原单价%4,新单价%5")
                                .arg(goods, dept, unit, QString::number(oldPrice, 'f', 2), QString::number(newPrice, 'f', 2)),
                            GetClassNameEx(), 3);
    MsginfoBox(QStringLiteral("更新单价成功!"));
    // The list is read again with the new price, and stays on the layer repriced: the next
    // correction is of that layer too, never of the first one the list reads.
    const plat::Variant layer = AdsQueryData->fieldByName(QStringLiteral("stkno")).value();
    ActQueryDataExecute();
    if (AdsQueryData->isActive())
        AdsQueryData->locate(QStringLiteral("stkno"), layer);
}

// Runs the recalculation SQL for one warehouse, goods and unit. On failure it shows the server's
// error and returns false.
bool TFmGoodsStock::reCalc(const QString &deptId, const QString &goodsId, const QString &unit)
{
    QString err;
    if (ExecMySql(pellure::reCalcSql(deptId, goodsId, unit), err, true))
        return true;
    MsgErrBox(err);
    return false;
}

void TFmGoodsStock::reCalcAll()
{
    if (!AdsQueryData->isActive() || !mayCorrect())
        return;
    // The progress range is the record count, and the bar is stepped once per row before that row
    // is recalculated.
    Progress->setRange(0, AdsQueryData->recordCount());
    Progress->setValue(0);
    Progress->setVisible(true);
    {
        // Controls stay frozen only inside this block, so the grid is released before the bar is
        // hidden. The loop stops at the first failed row, leaving the cursor there.
        ControlsDisabled frozen(AdsQueryData);
        for (AdsQueryData->first(); !AdsQueryData->eof(); AdsQueryData->next()) {
            Progress->setValue(Progress->value() + 1);
            if (!reCalc(AdsQueryData->fieldByName(QStringLiteral("Deptid")).asString(),
                        AdsQueryData->fieldByName(QStringLiteral("Goodsid")).asString(),
                        AdsQueryData->fieldByName(QStringLiteral("Unit")).asString()))
                break;
        }
    }
    Progress->setVisible(false);
}

void TFmGoodsStock::reCalcCurrent()
{
    if (!AdsQueryData->isActive() || AdsQueryData->isEmpty() || !mayCorrect())
        return;
    reCalc(AdsQueryData->fieldByName(QStringLiteral("Deptid")).asString(),
           AdsQueryData->fieldByName(QStringLiteral("Goodsid")).asString(),
           AdsQueryData->fieldByName(QStringLiteral("Unit")).asString());
}

bool TFmGoodsStock::onKeyDown(QKeyEvent *event)
{
    if (TBaseQueryFrm::onKeyDown(event))
        return true;
    // Meta is included in the mask, so the shortcut matches only Ctrl+Shift+Alt exactly. The key
    // is consumed even when the button is disabled.
    if (event->key() == Qt::Key_M
        && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier))
               == (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) {
        if (BtnPrice->isEnabled())
            plat::guarded([this] { changePrice(); });
        return true;
    }
    return false;
}

void TFmGoodsStock::addReportVariables()
{
    const QString dept = edDeptid->text().trimmed();
    // The warehouse is passed as "code|name", or as the all-warehouses text when no code is given;
    // the kind is passed as an empty string when no kind code is given.
    AddVarList(QStringLiteral("仓库"), dept.isEmpty() ? QStringLiteral("所有仓库") : dept + QLatin1Char('|') + edDeptName->text());
    AddVarList(QStringLiteral("物品分类"),
               edKindId->text().trimmed().isEmpty() ? QString() : edKindId->text().trimmed() + QLatin1Char('|') + edKindName->text());
    AddVarList(QStringLiteral("物品名称"), EdGoodsName->text());
    AddVarList(QStringLiteral("物品编号"), EdGoodsId->text());
}

void TFmGoodsStock::ActPrintFromFileExecute()
{
    TBaseFm::ActPrintFromFileExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportPrint({AdsQueryData, Ads2}, windowTitle(), windowTitle(), QString(), ReturnVarList());
}

void TFmGoodsStock::ActReportDesignExecute()
{
    TBaseFm::ActReportDesignExecute();
    addReportVariables();
    if (ICommonFunction *cf = CommonFunction())
        cf->PrintDataSetReportDesign({AdsQueryData, Ads2}, objectName(), windowTitle(), QString(), ReturnVarList());
}

void TFmGoodsStock::ActExportDataExecute()
{
    TBaseFm::ActExportDataExecute();
    if (ICommonFunction *cf = CommonFunction())
        cf->ExportData({AdsQueryData, Ads2}, {windowTitle(), QStringLiteral("分类汇总")});
}
