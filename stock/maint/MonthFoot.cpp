/*
 * A month-end window drives the closing procedures through TBaseQueryFrm's data calls. It shows a
 * month's per-warehouse balances and lets the user run a trial or real closing, or re-open the
 * last closed month. Months up to the closed one fill the combo, and the next month to close goes
 * in the read-only edit. Trial rows, which are months after the closed one, are removed on re-open
 * and on close. The scratch dataset FAdsTemp1 is shared by every check, and each read uses it
 * right after its own fetch.
 */
#include "MonthFoot.h"
#include "FieldGrid.h"
#include "interfaces/ShellRequests.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "GoodsLedgerLink.h"
#include "Dialogs.h"
#include "SqlQuote.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

// Fields go in a two-column grid. The action buttons sit on row 1 from column 2, and the row
// filters on row 2 across five columns; column 4 takes the spare width.
TFmMonthFoot::TFmMonthFoot(QWidget *parent)
    : TBaseQueryFrm(parent)
{
    setObjectName(QStringLiteral("FmMonthFoot"));
    setWindowTitle(QStringLiteral("月结"));
    resize(900, 560);
    ActViewDetail->setVisible(false);
    auto *g = new QGridLayout(PanelBDS);
    keskar::FieldGrid fields(PanelBDS, g, 2);
    CmbYm = fields.add(QStringLiteral("已结帐年月："), fields.make<QComboBox>("CmbYm"));
    EdYm = fields.add(QStringLiteral("未结帐年月："), fields.make<QLineEdit>("EdYm", true));
    EdDeptid = fields.make<QLineEdit>("EdDeptid");
    fields.add(QStringLiteral("仓库："), fields.withButton(EdDeptid, BtnDept, "BtnDept"));
    auto *buttons = new QWidget(PanelBDS);
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    BtnPreCalc = new QPushButton(QStringLiteral("月结预算"), buttons);
    BtnCalc = new QPushButton(QStringLiteral("月结"), buttons);
    BtnUnCalc = new QPushButton(QStringLiteral("反月结"), buttons);
    // Stays disabled until onShow finds that the user holds the right.
    BtnUnCalc->setEnabled(false);
    auto *print = new QToolButton(buttons);
    print->setDefaultAction(ActPrintFromFile);
    for (QWidget *b : {static_cast<QWidget *>(BtnPreCalc), static_cast<QWidget *>(BtnCalc),
                       static_cast<QWidget *>(BtnUnCalc), static_cast<QWidget *>(print)})
        bl->addWidget(b);
    bl->addStretch(1);
    g->addWidget(buttons, 1, 2, 1, 3);
    auto *filters = new QWidget(PanelBDS);
    auto *fl = new QHBoxLayout(filters);
    fl->setContentsMargins(0, 0, 0, 0);
    rd1 = new QRadioButton(QStringLiteral("显示所有数据"), filters);
    rd2 = new QRadioButton(QStringLiteral("不显示空数据"), filters);
    rd3 = new QRadioButton(QStringLiteral("显示结存数不为零的数据"), filters);
    rd1->setChecked(true);
    for (QRadioButton *r : {rd1, rd2, rd3})
        fl->addWidget(r);
    fl->addStretch(1);
    g->addWidget(filters, 2, 0, 1, 5);
    g->setColumnStretch(4, 1);
    DbgMonthFoot = new plat::DataGrid(this);
    DbgMonthFoot->setObjectName(QStringLiteral("DbgMonthFoot"));
    DbgMonthFoot->setDataSet(AdsQueryData);
    DbgMonthFoot->setReadOnly(true);
    ResultLayout->addWidget(DbgMonthFoot);

    // Each button runs its work inside plat::guarded; runClosing(false) is the trial run and
    // runClosing(true) the real closing.
    connect(BtnPreCalc, &QPushButton::clicked, this, [this] { plat::guarded([this] { runClosing(false); }); });
    connect(BtnCalc, &QPushButton::clicked, this, [this] { plat::guarded([this] { runClosing(true); }); });
    connect(BtnUnCalc, &QPushButton::clicked, this, [this] { plat::guarded([this] { reopen(); }); });
    connect(BtnDept, &QPushButton::clicked, this, [this] {
        QString code, name;
        // Only the chosen code goes into the edit. With no shell functions, or a cancelled choice,
        // the field is left as it was.
        if (ICommonFunction *cf = CommonFunction(); cf && cf->SelectDepartInfo(code, name))
            EdDeptid->setText(code);
    });
    pellure::openLedgerOnDoubleClick(this, DbgMonthFoot, AdsQueryData);
}

QString TFmMonthFoot::trialRowsAfter()
{
    // This is a SQL term, not a value. With no closed month it yields '', so YearMth>'' matches
    // every row.
    return QStringLiteral("isnull((select YearMth from sysSetting),'')");
}

void TFmMonthFoot::onShow()
{
    TBaseQueryFrm::onShow();
    StatusShown status(FMainForm, QStringLiteral("正在进入月结系统..."));
    // Each time the window shows, re-open is allowed again only for a privileged user, and the
    // combo is refilled before the newest closed month is displayed.
    BtnUnCalc->setEnabled(CheckUserPriv());
    fillMonths();
    if (!CmbYm->currentText().isEmpty())
        showMonth(CmbYm->currentText());
}

// Shared by runClosing and reopen; the message is shown here, so callers just return.
bool TFmMonthFoot::mayRun()
{
    if (CheckUserPriv())
        return true;
    MsgErrBox(QStringLiteral("您没有月结的权限,请与系统管理员联系!"));
    return false;
}

void TFmMonthFoot::fillMonths()
{
    CmbYm->clear();
    // Only months up to the closed month are listed, newest first, so trial rows past it never
    // appear as closed months.
    if (FetchData(FAdsTemp1, QStringLiteral("select Distinct(YearMth) from MonthGoods  where YearMth<=(select YearMth "
                                            "from sysSetting) order by YearMth Desc ")))
        for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next())
            CmbYm->addItem(FAdsTemp1->field(0).asString());
    // An empty list leaves no current item and an empty text, which onShow and reopen test for.
    CmbYm->setCurrentIndex(CmbYm->count() > 0 ? 0 : -1);
    // The next month to close is derived from the start date and the closed month held in
    // sysSetting.
    if (FetchData(FAdsTemp1, QStringLiteral("select StartDate,YearMth from sysSetting")) && !FAdsTemp1->isEmpty())
        EdYm->setText(pellure::monthToClose(FAdsTemp1->fieldByName(QStringLiteral("StartDate")).asDateTime().date(),
                                            FAdsTemp1->fieldByName(QStringLiteral("YearMth")).asString()));
}

void TFmMonthFoot::ActQueryDataExecute()
{
    showMonth(CmbYm->currentText());
}

void TFmMonthFoot::showMonth(const QString &month)
{
    // The radio choice maps to a row filter; when neither of the last two is checked, every row is
    // shown.
    const pellure::MonthRows rows = rd2->isChecked()   ? pellure::MonthRows::NotEmpty
                                    : rd3->isChecked() ? pellure::MonthRows::WithBalance
                                                       : pellure::MonthRows::All;
    if (!FetchData(AdsQueryData, pellure::monthViewSql(month, EdDeptid->text(), rows))) {
        // On a failed read the dataset is closed, so the grid shows no rows from a previous month.
        AdsQueryData->close();
        return;
    }
    setDbgrid({DbgMonthFoot}, {QStringLiteral("月结记录")});
    loadCaptions({QStringLiteral("MonthGoods")}, {AdsQueryData});
    LoadFieldLayout(QString());
    // The two lists pair by position: YearMth carries the footer text and the eight quantity and
    // amount columns are summed.
    CalcTotalAmt(DbgMonthFoot,
                 {QStringLiteral("YearMth"), QStringLiteral("QcQty"), QStringLiteral("QcAmount"), QStringLiteral("InQty"),
                  QStringLiteral("InAmount"), QStringLiteral("OutQty"), QStringLiteral("OutAmount"),
                  QStringLiteral("QmQty"), QStringLiteral("QmAmount")},
                 {FooterStaticText, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum, FooterSum,
                  FooterSum});
}

bool TFmMonthFoot::unauditedDocumentsBlock(const QString &month)
{
    // A missing or null ChkOutDay stays -1, which closingWindow turns into a refusal.
    int closingDay = -1;
    if (FetchData(FAdsTemp1, QStringLiteral("select ChkOutDay from sysSetting ")) && !FAdsTemp1->isEmpty()
        && !FAdsTemp1->field(0).value().isEmptyOrNull())
        closingDay = int(FAdsTemp1->field(0).asInteger());
    const pellure::ClosingWindow window = pellure::closingWindow(month, closingDay);
    // A refusal, such as an empty month or a day that does not exist in the month, blocks the
    // closing just as unaudited documents do.
    if (!window.refusal.isEmpty()) {
        MsgErrBox(pellure::unauditedMessage({window.refusal}));
        return true;
    }
    if (!FetchData(FAdsTemp1, pellure::unauditedDocumentsSql(window)))
        return true; // the shell has shown why the check failed: no closing without it
    if (FAdsTemp1->isEmpty())
        return false;
    // Each row reads "yyyy-MM-dd  description", as unauditedMessage expects.
    QStringList rows;
    for (FAdsTemp1->first(); !FAdsTemp1->eof(); FAdsTemp1->next())
        rows << FAdsTemp1->field(0).asDateTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ")
                    + FAdsTemp1->field(1).asString();
    MsgErrBox(pellure::unauditedMessage(rows));
    return true;
}

// Only the real run checks unaudited documents and asks for confirmation; the trial run goes
// straight to the procedure.
void TFmMonthFoot::runClosing(bool real)
{
    if (!mayRun())
        return;
    const QString month = EdYm->text().trimmed();
    if (real) {
        if (unauditedDocumentsBlock(month))
            return;
        if (MsgYesnoBox(QStringLiteral("确定要做") + month
                        + QStringLiteral("月结吗?\r月结后,将不能再新增、修改该期间的数据!\r你可以通过[月结预算]功能检查数据是否"
                                         "正确后再决定月结\r\r========>继续吗?"))
            != plat::IdYes)
            return;
    }
    {
        StatusShown status(FMainForm, QStringLiteral("正在月结计算,请稍候..."));
        QString err;
        // Only a successful real run tells the main window that the closed month moved.
        if (!ExecMySql(pellure::monthFootSql(month, real), err, true))
            MsgErrBox(err);
        else if (real) {
            stockPeriodChanged();
            MsginfoBox(month + QStringLiteral("月结成功!"));
        }
        // The fix-up follows every run, whether the procedure failed or not, and while the status
        // text is still shown.
        fixUp();
    }
    // The status scope has ended here. The grid shows the month just computed, and the combo is
    // refilled so a month that was really closed appears.
    showMonth(month);
    fillMonths();
}

void TFmMonthFoot::fixUp()
{
    // A failure of the totals fix is only reported, and the completion message follows in both
    // cases.
    StatusShown status(FMainForm, QStringLiteral("正在校正数据,请稍候..."));
    // The layer values were settled by the month-end procedure itself, under its own right.
    QString err;
    if (!ExecMySql(pellure::documentTotalsFixSql(), err, true))
        MsginfoBox(err);
    MsginfoBox(QStringLiteral("校验数据完成."));
}

void TFmMonthFoot::reopen()
{
    if (!mayRun())
        return;
    // Re-open works on the month chosen in the combo, not on the month waiting to be closed.
    const QString month = CmbYm->currentText().trimmed();
    if (month.isEmpty()) {
        MsgErrBox(QStringLiteral("系统没有月结过，不需要反月结!"));
        return;
    }
    QString err;
    // Trial rows are cleared first so the check below sees only closed months after the chosen
    // one.
    ExecMySql(QStringLiteral("delete from MonthGoods where YearMth>%1").arg(trialRowsAfter()), err, true);
    // Any later closed month refuses the re-open, so months reopen newest first: choosing an older
    // month while a newer one is still closed stops here.
    if (FetchData(FAdsTemp1, QStringLiteral("select Max(YearMth) from MonthGoods where YearMth>%1").arg(plat::sqlQuoted(month)))
        && !FAdsTemp1->isEmpty() && !FAdsTemp1->field(0).asString().isEmpty()) {
        MsgErrBox(QStringLiteral("请从最后一个月开始反月结!"));
        return;
    }
    if (MsgYesnoBox(QStringLiteral("确定要为%1做反月结吗?").arg(month)) != plat::IdYes)
        return;
    err.clear();
    bool ok = false;
    QString raised;
    try {
        // One batch deletes the month's rows and moves the closed month back to the newest
        // remaining one below it.
        ok = ExecMySql(QStringLiteral("delete from MonthGoods where YearMth=%1  update sysSetting set "
                                      "YearMth=(select Max(YearMth) from MonthGoods where YearMth<%1)")
                           .arg(plat::sqlQuoted(month)),
                       err, true);
    } catch (const std::exception &e) {
        // The exception text is kept so the combo and grid are refreshed before the failure is
        // reported.
        raised = QString::fromUtf8(e.what());
    }
    // The refresh runs in every outcome, since the batch may have partly applied.
    fillMonths();
    ActQueryDataExecute();
    if (!raised.isEmpty()) {
        MsgErrBox(QStringLiteral("反月结失败,原因如下:\r") + raised);
        return;
    }
    if (!ok) {
        MsgErrBox(err);
        return;
    }
    stockPeriodChanged();
    if (ICommonFunction *cf = CommonFunction())
        cf->Msgbox(QStringLiteral("反月结成功!"), 2052, QString(), 64);
}

void TFmMonthFoot::stockPeriodChanged()
{
    // Without a main window nothing is sent.
    if (FMainForm)
        FMainForm->DoAnything(plat::Variant(QString::fromLatin1(kStockPeriodChanged)), plat::Variant(), plat::Variant());
}

void TFmMonthFoot::onClose(plat::CloseAction &action)
{
    // Trial rows are never left behind, also before the first closing (no closed month).
    if (FetchData(FAdsTemp1, QStringLiteral("select count(*) from monthgoods where yearmth>%1").arg(trialRowsAfter()))
        && !FAdsTemp1->isEmpty() && FAdsTemp1->field(0).asInteger() > 0) {
        QString err;
        if (!ExecMySql(QStringLiteral("delete from monthgoods where yearmth>%1").arg(trialRowsAfter()), err, true))
            MsginfoBox(err);
    }
    // The base close runs after the cleanup, whatever its outcome.
    TBaseQueryFrm::onClose(action);
}
