/*
 * Two windows over the income-tax rules. The calculator checks the pay and the threshold, loads
 * the bracket table, lets TaxBrackets turn a duty(pay,threshold) text into terms and a tax
 * expression, and evaluates that with the main form's shared expression parser. DoCalcTaxRate
 * keeps one calculator in a guarded pointer and refreshes its threshold before each modal showing.
 * The bracket editor loads table taxrate into a client data set shown in a grid with a navigator.
 * It saves the pending changes through the main form's UpdateDataEx, keyed on rid, either from 确定
 * or when a close asks about them.
 */
#include "TaxRate.h"

#include "ReportGridPrinter.h"

#include "engine/TaxBrackets.h"

#include "Abort.h"
#include "Action.h"
#include "ClientDataSet.h"
#include "Rounding.h"
#include "DataGrid.h"
#include "DbEditors.h"
#include "RefusedInput.h"
#include "Dialogs.h"
#include "formula/ExprParser.h"
#include "interfaces/MainIntf.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The QPointer turns null once the window, deleted on close, is gone, so DoCalcTaxRate then builds
// a fresh one.
QPointer<TFmCalcTaxRate> calculator;
} // namespace

// ---- calculator -------------------------------------------------------------------------------

TFmCalcTaxRate::TFmCalcTaxRate(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmCalcTaxRate"));
    setWindowTitle(QStringLiteral("个人所得税计算器"));
    setProperty("formStyle", QStringLiteral("normal"));
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    edWage = new QLineEdit(QStringLiteral("0"), this);
    edWage->setObjectName(QStringLiteral("edWage"));
    // The starting text only; startFromSheetThreshold overwrites it before each showing.
    edRate = new QLineEdit(QStringLiteral("3500"), this);
    edRate->setObjectName(QStringLiteral("edRate"));
    edTax = new QLineEdit(this);
    edTax->setObjectName(QStringLiteral("edTax"));
    edTax->setReadOnly(true);
    form->addRow(QStringLiteral("缴税工资:"), edWage);
    form->addRow(QStringLiteral("个税起征点:"), edRate);
    form->addRow(QStringLiteral("应缴税金:"), edTax);
    lay->addLayout(form);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnCalc = new QPushButton(QStringLiteral("&C.计算"), this);
    BtnExit = new QPushButton(QStringLiteral("&X.退出"), this);
    row->addWidget(BtnCalc);
    row->addWidget(BtnExit);
    lay->addLayout(row);
    // Every trigger runs inside plat::guarded; Enter in either input box calculates just as the
    // button does.
    connect(BtnCalc, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnCalcClick(); }); });
    connect(edWage, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnCalcClick(); }); });
    connect(edRate, &QLineEdit::returnPressed, this, [this] { plat::guarded([this] { BtnCalcClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TFmCalcTaxRate::BtnCalcClick()
{
    // A refused figure says why once and keeps the keys in its box, its text selected.
    if (edWage->text().trimmed().isEmpty()) {
        refuseSave(edWage, QStringLiteral("缴税工资不能为空"));
        return;
    }
    if (edRate->text().trimmed().isEmpty()) {
        refuseSave(edRate, QStringLiteral("个税起争点不能为空"));
        return;
    }
    // Text that is present but that wage::parseDecimal cannot read is refused the same way as
    // empty text.
    if (!wage::parseDecimal(edWage->text())) {
        refuseSave(edWage, QStringLiteral("检查缴税工资是否有误"));
        return;
    }
    if (!wage::parseDecimal(edRate->text())) {
        refuseSave(edRate, QStringLiteral("检查个税起争点是否有误"));
        return;
    }
    wage::TaxBrackets brackets;
    plat::ClientDataSet rows;
    // When the fetch fails, the brackets stay unloaded and the calculation still goes on to terms,
    // whose error text is shown if it refuses.
    if (FetchData(&rows, wage::TaxBrackets::query()))
        brackets.load(rows);
    QString err;
    // The trimmed texts are joined into a call text, e.g. pay 8000 and threshold 3500 give
    // "duty(8000,3500)".
    const std::optional<wage::DutyTerms> t = brackets.terms(
        QStringLiteral("duty(") + edWage->text().trimmed() + QLatin1Char(',') + edRate->text().trimmed() + QLatin1Char(')'), &err);
    if (!t) {
        MsgErrBox(err);
        return;
    }
    // Without a main form or its parser, the click ends with no message and edTax keeps its old
    // text.
    TExprParser *p = FMainForm ? FMainForm->GetExprParser() : nullptr;
    if (!p)
        return;
    try {
        p->SetExpr(wage::TaxBrackets::taxTerm(*t));
        p->ParseExpr();
        const plat::Variant r = p->CalcExpr();
        // An empty or null result counts as zero tax.
        const double tax = r.isEmptyOrNull() ? 0.0 : r.toDouble();
        // Money: shown with its two decimals ("190.00"), as the sheet keeps and shows the tax.
        edTax->setText(QString::number(plat::roundHalfAway(tax, 2), 'f', 2));
    } catch (const std::exception &e) {
        // A std::exception thrown while parsing or evaluating is shown after 参数有误 with its own
        // text, and edTax keeps its previous value.
        MsgErrBox(QStringLiteral("参数有误\r\n") + QString::fromUtf8(e.what()));
    }
}

void TFmCalcTaxRate::startFromSheetThreshold()
{
    plat::ClientDataSet q;
    QStringList formulas;
    // Only the formula items of table Wage (InputType=1) are passed, in calculation order; a
    // failed fetch passes an empty list.
    if (FetchData(&q, QStringLiteral("select Express from sysFields where tableeName='Wage' and InputType=1 order by calcEqNo")))
        for (q.first(); !q.eof(); q.next())
            formulas << q.field(0).asString();
    const std::optional<double> t = wage::TaxBrackets::formulaThreshold(formulas);
    // When no threshold is found, "3500" is put back, so a value typed during an earlier showing
    // does not carry over.
    edRate->setText(t ? wage::numberText(*t) : QStringLiteral("3500"));
}

void DoCalcTaxRate()
{
    // initialize runs only for a new window; a calculator still open from before is reused as it
    // is.
    if (!calculator) {
        calculator = new TFmCalcTaxRate(nullptr);
        calculator->setAttribute(Qt::WA_DeleteOnClose);
        calculator->initialize();
    }
    calculator->startFromSheetThreshold();
    calculator->setDialogMode(true);
    calculator->showModal();
}

// ---- bracket editor ---------------------------------------------------------------------------

TFmTaxRate::TFmTaxRate(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmTaxRate"));
    setWindowTitle(QStringLiteral("税率设置"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(560, 360);
    auto *lay = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    AdsRate = new plat::ClientDataSet(this);
    const struct
    {
        const char *text;
        const char *hint;
        std::function<void()> act;
        // Defaults to false, so only the ✗ entry below sets it.
        bool dropsTyping = false; // a cancel: what is typed is dropped, never handed over
    } buttons[] = {
        {"|<", "首条记录", [this] { AdsRate->first(); }},
        {"<", "上一条记录", [this] { AdsRate->prior(); }},
        {">", "下一条记录", [this] { AdsRate->next(); }},
        {">|", "尾条记录", [this] { AdsRate->last(); }},
        {"+", "新增", [this] { AdsRate->append(); }},
        {"-", "删除", [this] {
             // On an inactive or empty data set the button does nothing instead of calling remove.
             if (AdsRate->isActive() && !AdsRate->isEmpty())
                 AdsRate->remove();
         }},
        {"^", "修改", [this] { AdsRate->edit(); }},
        {"✓", "保存", [this] { AdsRate->checkBrowseMode(); }},
        {"✗", "取消",
         [this] {
             // The open cell editors are dropped before the cancel, so their text is not handed to
             // the record being cancelled.
             plat::dropEditors(DbgRate);
             AdsRate->cancel();
         },
         true},
        {"↻", "刷新", [this] { load(); }},
    };
    // Each navigator button runs a command of the window: the cell being typed is handed over
    // first (a refused one stops it and keeps the keys), except for ✗, which drops it.
    for (const auto &b : buttons) {
        auto *command = new plat::Action(QString::fromUtf8(b.text), this);
        command->setToolTip(QString::fromUtf8(b.hint));
        command->setHandler(b.act);
        // Only ✗ is built with typing not committed; every other command hands the cell over
        // first.
        plat::setCommitsTyping(command, !b.dropsTyping);
        auto *btn = new QToolButton(this);
        btn->setDefaultAction(command);
        nav->addWidget(btn);
        // The list keeps the array's order, which is the order the header names.
        navigator << command;
    }
    nav->addStretch();
    lay->addLayout(nav);
    DbgRate = new plat::DataGrid(this);
    DbgRate->setObjectName(QStringLiteral("DbgRate"));
    DbgRate->setDataSet(AdsRate);
    lay->addWidget(DbgRate, 1);
    auto *row = new QHBoxLayout;
    row->addStretch();
    BtnPrint = new QPushButton(QStringLiteral("&P打印"), this);
    btnok = new QPushButton(QStringLiteral("&O确定"), this);
    row->addWidget(BtnPrint);
    row->addWidget(btnok);
    lay->addLayout(row);
    connect(btnok, &QPushButton::clicked, this, [this] { plat::guarded([this] { btnokClick(); }); });
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        plat::guarded([this] {
            // The brackets as the grid shows them, through the grid printer's preview: the cell
            // being typed is handed over first.
            if (!plat::commitEditors(this))
                return;
            // The data set is brought back to browse after the editors are committed, before the
            // grid is printed.
            AdsRate->checkBrowseMode();
            plat::GridPrinter printer;
            printer.preview(*DbgRate, QStringLiteral("税率设置"), this);
        });
    });
}

void TFmTaxRate::onShow()
{
    TBaseFm::onShow();
    // A dialog the menu shows modally: Esc closes it (asking first about unsaved brackets).
    setDialogMode(true);
    // The table is read again on every showing.
    load();
}

void TFmTaxRate::load()
{
    FetchData(AdsRate, QStringLiteral("select * from taxrate order by rid"));
    setDbgrid({DbgRate}, {QStringLiteral("税率设置")});
    loadCaptions({QStringLiteral("TaxRate")}, {AdsRate});
}

bool TFmTaxRate::holdsPendingChanges() const
{
    // True for an unposted modified record or for any logged change not yet applied; an inactive
    // data set counts as having none.
    return AdsRate->isActive()
        && ((AdsRate->state() != plat::DataSetState::Browse && AdsRate->modified()) || AdsRate->changeCount() > 0);
}

bool TFmTaxRate::storePendingChanges()
{
    // A record still being edited is settled first, so its change is counted before changeCount is
    // read.
    AdsRate->checkBrowseMode();
    // Having nothing to save, or having no main form, reports success, so the caller goes on to
    // close.
    if (AdsRate->changeCount() == 0 || !FMainForm)
        return true;
    QString err;
    bool ok = false;
    FMainForm->UpdateDataEx(AdsRate, QStringLiteral("taxrate"), err, ok, QStringLiteral("rid"), false);
    if (!ok) {
        // Nothing is lost: the window stays open with the changes to correct, the keys in the
        // bracket's number when another bracket has it. The save has said the server's reason.
        if (err.isEmpty())
            MsgErrBox(QStringLiteral("保存税率失败"));
        keysToKeyThatExists(*AdsRate, QStringLiteral("taxrate"), QStringLiteral("rid"), err);
    }
    return ok;
}

void TFmTaxRate::btnokClick()
{
    // What is being typed into a cell is part of what 确定 stores; a refused cell stops it.
    if (!plat::commitEditors(this))
        return;
    // The window closes only after a save succeeded or when there was nothing to save; a failed
    // save leaves it open.
    if (storePendingChanges())
        close();
}
