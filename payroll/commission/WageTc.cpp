/*
 * Shows and edits the commission rows (wagetc) of one wage month. SelectWageTc runs TFmWageOpenTc
 * as a modal dialog over the distinct months in wagetc. TFmWageTc opens the newest month when
 * shown, and OpenMonth reloads AdsMain with the chosen sort and rebuilds the grid. The generate
 * actions go through generate, which runs the server procedure and then reloads the month; save
 * sends the edited rows keyed by wageno. The data-set hooks stop inserts and deletes, and a change
 * to tcfl or tcprc recomputes tcAmt.
 */
#include "WageTc.h"
#include "GridTotals.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Rounding.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "SqlLike.h"
#include "interfaces/MainIntf.h"

#include <QRegularExpression>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The columns the user may edit. OpenMonth makes every other grid column read-only, and it
// compares names without case, so a field loaded as TCAMT still counts as editable.
const QStringList kEditable = {QStringLiteral("tcfl"), QStringLiteral("tcprc"), QStringLiteral("tcAmt"), QStringLiteral("remark")};
// The grid columns in display order. A name that the loaded data set lacks is skipped, not shown
// as an empty column.
const QStringList kColumns = {QStringLiteral("wageno"), QStringLiteral("wageYm"), QStringLiteral("pabno"), QStringLiteral("custno"),
                              QStringLiteral("custname"), QStringLiteral("Fdate"), QStringLiteral("carno"), QStringLiteral("pumps"),
                              QStringLiteral("prjName"), QStringLiteral("empno"), QStringLiteral("empname"), QStringLiteral("fl"),
                              QStringLiteral("xs"), QStringLiteral("tcfl"), QStringLiteral("tcprc"), QStringLiteral("tcAmt"),
                              QStringLiteral("remark")};
} // namespace

// ---- month chooser ----------------------------------------------------------------------------

TFmWageOpenTc::TFmWageOpenTc(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmWageOpenTc"));
    setWindowTitle(QStringLiteral("打开"));
    setProperty("formStyle", QStringLiteral("normal"));
    auto *lay = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("工资年月"), this);
    auto *boxLay = new QVBoxLayout(box);
    lstym = new QListWidget(box);
    boxLay->addWidget(lstym);
    lay->addWidget(box);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnOpen = new QPushButton(QStringLiteral("&O打开"), this);
    BtnCancel = new QPushButton(QStringLiteral("返回ESC"), this);
    row->addWidget(BtnOpen);
    row->addWidget(BtnCancel);
    lay->addLayout(row);
    // The open button and a double click both close the dialog with mrOk. SelectWageTc then reads
    // the list's current item.
    connect(BtnOpen, &QPushButton::clicked, this, [this] { setModalResult(plat::mrOk); });
    connect(lstym, &QListWidget::itemDoubleClicked, this, [this] { setModalResult(plat::mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

// Fills the list newest month first and preselects the top row, so pressing Open at once picks the
// latest month. An empty list or a cancel returns false and leaves Month unchanged.
bool SelectWageTc(QString &Month)
{
    // The dialog is held in a QPointer, so the checks after showModal see null instead of a
    // dangling pointer if the dialog is destroyed while it is shown.
    QPointer<TFmWageOpenTc> dlg = new TFmWageOpenTc(nullptr);
    dlg->initialize();
    plat::ClientDataSet months;
    // If the fetch fails, the list stays empty and only cancel can give a result.
    if (dlg->FetchData(&months, QStringLiteral("select distinct(wageym) from wagetc order by wageym desc ")))
        for (months.first(); !months.eof(); months.next())
            dlg->lstym->addItem(months.field(0).asString().trimmed());
    if (dlg->lstym->count() > 0)
        dlg->lstym->setCurrentRow(0);
    dlg->setDialogMode(true);
    // The order matters here. The dialog is checked for null before its list is read, and a closed
    // dialog with no current item counts as a cancel.
    const bool ok = dlg->showModal() == plat::mrOk && dlg && dlg->lstym->currentItem();
    if (ok)
        Month = dlg->lstym->currentItem()->text();
    if (dlg)
        dlg->deleteLater();
    return ok;
}

// ---- commission sheet -------------------------------------------------------------------------

TFmWageTc::TFmWageTc(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmWageTc"));
    setWindowTitle(QStringLiteral("员工提成计算"));

    auto *top = new QHBoxLayout;
    auto *sortBox = new QGroupBox(QStringLiteral("排序"), this);
    auto *sortLay = new QHBoxLayout(sortBox);
    // The order of these buttons fixes the indexes that OpenMonth checks: 1 sorts by pabno, 2 by
    // custno, and any other choice (index 0) by empno.
    for (const QString &t : {QStringLiteral("员工编号"), QStringLiteral("单号"), QStringLiteral("客户编号")}) {
        auto *rb = new QRadioButton(t, sortBox);
        sortLay->addWidget(rb);
        RG << rb;
    }
    // By default the sheet is sorted by employee number.
    RG.first()->setChecked(true);
    top->addWidget(sortBox);
    top->addWidget(new QLabel(QStringLiteral("快速查找:"), this));
    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setToolTip(QStringLiteral("输入员工姓名"));
    top->addWidget(edSearch);
    top->addStretch();
    BodyLayout->addLayout(top);
    DbgMain = new plat::DataGrid(this);
    DbgMain->setObjectName(QStringLiteral("DbgMain"));
    DbgMain->setDataSet(AdsMain);
    BodyLayout->addWidget(DbgMain, 1);

    // New, search and delete are hidden. Rows come only from generation, and AdsMainBeforeInsert
    // and AdsMainBeforeDelete also abort inserts and deletes.
    ActNew->setVisible(false);
    ActSearch->setVisible(false);
    ActDelete->setVisible(false);
    // Flag 0 generates the month, and the regenerate-all action below passes flag 1. The flag
    // becomes the procedure's third argument.
    ActGen = addWindowAction(QStringLiteral("&G生成"), QStringLiteral("生成员工提成表"), [this] {
        askMonthAndGenerate(QStringLiteral("请输入您要生成的提成年月(格式:YYYYMM 例:201301)"), 0);
    });
    ActGenMonth = addWindowAction(QStringLiteral("&M重新生成(全部员工)"), QStringLiteral("清除当前月份数据,重新全部生成(慎用)。"), [this] {
        askMonthAndGenerate(QStringLiteral("请输入您要重新生成的提成年月(格式:YYYYMM 例:201301)"), 1);
    });
    // Regenerates the current row's bill within its own month, with flag 0 and the bill number.
    // Nothing happens on a closed or empty sheet, on a row without a month, or when the user
    // answers no.
    ActGenBill = addWindowAction(QStringLiteral("&N重新生成(当前泵单)"), QString(), [this] {
        if (!AdsMain->isActive() || AdsMain->isEmpty())
            return;
        const QString month = AdsMain->fieldByName(QStringLiteral("wageYm")).asString().trimmed();
        const QString bill = AdsMain->fieldByName(QStringLiteral("pabno")).asString().trimmed();
        if (month.isEmpty()
            || MsgYesnoBox(QStringLiteral("是否重新生成") + month + QStringLiteral("单号=") + bill + QStringLiteral("月员工提成?"))
                   != plat::IdYes)
            return;
        generate(month, bill, 0);
    });
    ActSave = addWindowAction(QStringLiteral("&S保存"), QString(), [this] { save(); });
    ActOpen = addWindowAction(QStringLiteral("&O打开"), QString(), [this] {
        QString month;
        if (SelectWageTc(month))
            OpenMonth(month);
    });
    // Save starts disabled. The stateChanged handler below enables it once a row is edited or
    // changes are pending.
    ActSave->setEnabled(false);
    ToolBar1->addAction(ActOpen);
    ToolBar1->addAction(ActGen);
    auto *more = new QMenu(this);
    more->addAction(ActGenMonth);
    more->addAction(ActGenBill);
    auto *moreButton = new QToolButton(this);
    moreButton->setText(QStringLiteral("重新生成"));
    moreButton->setMenu(more);
    moreButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(moreButton);
    ToolBar1->addAction(ActSave);

    // Keeps tcAmt equal to tcprc × tcfl, rounded to 2 places with halves away from zero. For
    // example, 12.5 × 3.333 = 41.6625, which is stored as 41.66.
    AdsMain->onFieldChange(QStringLiteral("tcfl;tcprc"), [this](plat::Field &) {
        AdsMain->setValue(QStringLiteral("tcAmt"), plat::Variant(plat::roundHalfAway(
                                                         AdsMain->fieldByName(QStringLiteral("tcprc")).asFloat()
                                                             * AdsMain->fieldByName(QStringLiteral("tcfl")).asFloat(),
                                                         2)));
    });
    connect(AdsMain, &plat::ClientDataSet::stateChanged, this, [this](plat::DataSetState s) {
        // Save stays enabled while a row is in edit or insert, and also after posting while
        // unsaved changes remain.
        ActSave->setEnabled(s == plat::DataSetState::Edit || s == plat::DataSetState::Insert || AdsMain->changeCount() > 0);
    });
    // Typing jumps to a row whose empname matches the text, without filtering. Clearing the box
    // removes any filter that Enter set.
    connect(edSearch, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text.trimmed().isEmpty()) {
            AdsMain->setFiltered(false);
            return;
        }
        AdsMain->locate(QStringLiteral("empname"), plat::Variant(text), plat::LocateOptions{true, true});
    });
    // Enter filters the sheet to names matching a like pattern built from the text, and empty text
    // removes the filter. Focus goes back to the box for the next search.
    connect(edSearch, &QLineEdit::returnPressed, this, [this] {
        const QString text = edSearch->text().trimmed();
        if (text.isEmpty()) {
            AdsMain->setFiltered(false);
            return;
        }
        AdsMain->setFilter(QStringLiteral("empname  like ") + plat::likePattern(text));
        AdsMain->setFiltered(true);
        edSearch->setFocus();
    });
}

// Opens the newest month in wagetc. When no month is read, month stays empty and OpenMonth loads
// the rows without any month condition.
void TFmWageTc::onShow()
{
    TFmBillBaseFmEx::onShow();
    plat::ClientDataSet q;
    QString month;
    if (FetchData(&q, QStringLiteral("select max(wageym) from wagetc ")) && !q.isEmpty())
        month = q.field(0).asString().trimmed();
    OpenMonth(month);
}

// Reloads the sheet for month, sorted by the checked radio button. An empty month drops the wageym
// condition, so every month's rows are loaded. m_month is set first so that month() reflects the
// request even if the fetch fails.
void TFmWageTc::OpenMonth(const QString &month)
{
    m_month = month;
    const QString cond = month.isEmpty() ? QString() : QStringLiteral(" and wageym=") + plat::sqlQuoted(month);
    QString sql;
    if (RG[1]->isChecked())
        sql = QStringLiteral("select * from wagetc  where 1=1 %1 order by pabno ").arg(cond);
    else if (RG[2]->isChecked())
        sql = QStringLiteral("select * from wageTc  where 1=1 %1  order by custno ").arg(cond);
    else
        sql = QStringLiteral("select * from wagetc where 1=1 %1 order by empno ").arg(cond);
    FetchData(AdsMain, sql);
    loadCaptions({QStringLiteral("wagetc")}, {AdsMain});
    // Marks wageno as the key field, the same key that save passes to UpdateDataEx.
    if (plat::Field *key = AdsMain->findField(QStringLiteral("wageno")))
        key->setInKey(true);
    // The grid is registered with the base form only on the first open. Its columns and totals are
    // rebuilt on every open.
    if (!m_gridSet) {
        setDbgrid({DbgMain}, {QStringLiteral("员工提成")});
        m_gridSet = true;
    }
    QList<plat::GridColumn> cols;
    for (const QString &f : kColumns)
        if (AdsMain->findField(f)) {
            plat::GridColumn c;
            c.fieldName = f;
            c.title = AdsMain->fieldByName(f).displayLabel();
            c.readOnly = !kEditable.contains(f, Qt::CaseInsensitive);
            cols << c;
        }
    DbgMain->setColumns(cols);
    keskar::setTotals(DbgMain, {QStringLiteral("custno"),
                                {QStringLiteral("custname")},
                                {QStringLiteral("fl"), QStringLiteral("xs"), QStringLiteral("tcfl"), QStringLiteral("tcAmt")}});
    LoadFieldLayout(QString());
}

namespace {
// Four digits of a year and two of a month of it ("202403").
bool isYearMonth(const QString &text)
{
    // Accepts values such as 202403 or 199912 and rejects 202413, 202400, 2024x3 and 2024031. The
    // month part must be 01 to 12.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}(0[1-9]|1[0-2])$"));
    return pattern.match(text).hasMatch();
}
} // namespace

void TFmWageTc::askMonthAndGenerate(const QString &prompt, int flag)
{
    // Without the common-function service no prompt is shown and nothing is generated.
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return;
    // The prompt's own check: an empty text asks for nothing; a text that is no month ("2024x3",
    // not only one of the wrong length) and a month the server refuses stay in the prompt.
    const auto generated = [this, flag](const QString &typed) {
        const QString month = typed.trimmed();
        if (month.isEmpty())
            return true;
        if (!isYearMonth(month)) {
            MsginfoBox(QStringLiteral("输入的年月不对，必须是4位年加2位月份,例如：201301"));
            return false;
        }
        // Answering no returns true, which closes the prompt with nothing generated.
        if (MsgYesnoBox(QStringLiteral("是否生成") + month + QStringLiteral("月员工提成?")) != plat::IdYes)
            return true;
        // The procedure's result decides whether the prompt closes.
        return generate(month, QString(), flag);
    };
    QString month;
    cf->InputQueryUntilAccepted(QStringLiteral("提示"), prompt, month, false, generated);
}

bool TFmWageTc::generate(const QString &month, const QString &bill, int flag)
{
    QString err;
    // Without a main form the run counts as failed. The month and the bill each go through
    // sqlQuoted, and the flag is appended as a number.
    const bool ok = FMainForm
        && FMainForm->ExecMySQL(QStringLiteral(" exec Proc_GenWageTc %1,%2,%3").arg(plat::sqlQuoted(month), plat::sqlQuoted(bill)).arg(flag),
                                err, false);
    if (ok) {
        if (ICommonFunction *cf = CommonFunction())
            cf->MsgokBox(QStringLiteral("生成完毕!"));
    } else {
        MsgErrBox(err.isEmpty() ? QStringLiteral("生成员工提成失败") : err);
    }
    // Reloads the month whether the run succeeded or failed, so the sheet shows what the server
    // now holds.
    OpenMonth(month);
    return ok;
}

void TFmWageTc::save()
{
    // Posts any row still being edited before changes are counted, so an edit in progress is saved
    // too.
    AdsMain->checkBrowseMode();
    if (AdsMain->changeCount() == 0 || !FMainForm)
        return;
    QString err;
    bool ok = false;
    // Sends the changes to wagetc keyed by wageno. The outcome comes back through err and ok.
    FMainForm->UpdateDataEx(AdsMain, QStringLiteral("wagetc"), err, ok, QStringLiteral("wageno"), false);
    if (!ok) {
        // The changes stay in the sheet to be saved again.
        MsgErrBox(err.isEmpty() ? QStringLiteral("保存失败") : err);
        return;
    }
    // Save is disabled only after a successful save.
    ActSave->setEnabled(false);
    if (ICommonFunction *cf = CommonFunction())
        cf->MsgokBox(QStringLiteral("成功!"));
}

void TFmWageTc::AdsMainBeforeInsert()
{
    // Inserting a row is always refused with a silent abort, so the sheet holds only generated
    // rows.
    plat::abortSilently();
}

// Rows are edited in any edit mode of the shell.
void TFmWageTc::AdsMainBeforeEdit() {}
void TFmWageTc::AdsMainBeforePost() {}

void TFmWageTc::AdsMainBeforeDelete()
{
    // Deleting is refused the same way.
    plat::abortSilently();
}
