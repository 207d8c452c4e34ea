/*
 * Builds the payroll formula dialog and runs it. The constructor lays out the formula box, sixteen
 * operator buttons, the item list with its two tabs and the function list, and routes every
 * insertion through insertText or insertFunction at the caret. CalcExp is the entry: it loads the
 * items, rebuilds the captions and upper-cased pay-sheet columns that refusal checks names
 * against, puts the caller's formula in the box, and runs the window modally. It writes the
 * trimmed text back only on OK. onCreate loads the function list, onShow resets the item tab, and
 * the caret label is refreshed after edits, key releases and mouse moves.
 */
#include "FormulaEditor.h"
#include "OkCancelRow.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "PickerSql.h"
#include "formula/ExprParser.h"
#include "formula/FormulaNames.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace ormalt;

TFmExpress::TFmExpress(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmExpress"));
    setWindowTitle(QStringLiteral("公式编辑"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(720, 560);
    auto *lay = new QVBoxLayout(this);
    MemoExpr = new QTextEdit(this);
    MemoExpr->setLineWrapMode(QTextEdit::NoWrap);
    MemoExpr->setMouseTracking(true);
    // The filter goes on the viewport as well because a QTextEdit's mouse events arrive at its
    // viewport; tracking there makes MouseMove arrive with no button held.
    MemoExpr->installEventFilter(this);
    MemoExpr->viewport()->installEventFilter(this);
    MemoExpr->viewport()->setMouseTracking(true);
    lay->addWidget(MemoExpr, 1);
    LbPos = new QLabel(this);
    lay->addWidget(LbPos);

    auto *ops = new QGridLayout;
    // Each row holds the button text, its tooltip and the text inserted; OR, AND and ! go in with
    // spaces around them so they stay apart from the names beside them.
    const char *const table[][3] = {{"+", "加", "+"},      {"-", "减", "-"},        {"*", "乘", "*"},
                                    {"/", "除", "/"},      {"=", "等于", "="},      {">=", "大于等于", ">="},
                                    {">", "大于", ">"},    {"<>", "不等于", "<>"},  {"<", "小于", "<"},
                                    {"<=", "小于等于", "<="}, {"(", "左括号", "("}, {")", "右括号", ")"},
                                    {"OR", "或", " or "},  {"AND", "和", " and "}, {"!", "否", " ! "},
                                    {".", "点", "."}};
    int i = 0;
    for (const auto &t : table) {
        auto *b = new QPushButton(QString::fromUtf8(t[0]), this);
        b->setToolTip(QString::fromUtf8(t[1]));
        const QString text = QString::fromUtf8(t[2]);
        // The lambda keeps its own copy of the row's text, so each button inserts its own operator
        // after the table is gone.
        connect(b, &QPushButton::clicked, this, [this, text] { insertText(text); });
        // Eight buttons to a row, so the sixteen make two rows; for example i = 9 lands in row 1,
        // column 1.
        ops->addWidget(b, i / 8, i % 8);
        OpButtons << b;
        ++i;
    }
    lay->addLayout(ops);

    auto *lists = new QHBoxLayout;
    auto *itemsBox = new QVBoxLayout;
    AdsItems = new plat::ClientDataSet(this);
    GridItems = new plat::DataGrid(this);
    GridItems->setDataSet(AdsItems);
    GridItems->setReadOnly(true);
    itemsBox->addWidget(GridItems, 1);
    TabItems = new QTabBar(this);
    TabItems->addTab(QStringLiteral("人事项目"));
    TabItems->addTab(QStringLiteral("薪资项目"));
    itemsBox->addWidget(TabItems);
    lists->addLayout(itemsBox, 1);
    AdsFun = new plat::ClientDataSet(this);
    GridFun = new plat::DataGrid(this);
    GridFun->setDataSet(AdsFun);
    GridFun->setReadOnly(true);
    lists->addWidget(GridFun, 1);
    lay->addLayout(lists, 1);
    auto *desc = new QGroupBox(QStringLiteral("函数说明"), this);
    LbFunDesc = new QLabel(desc);
    (new QVBoxLayout(desc))->addWidget(LbFunDesc);
    lay->addWidget(desc);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(lay, this);
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;

    connect(BtnOk, &QPushButton::clicked, this, [this] {
        // A formula that does not parse, or names nothing known, would compute something else
        // than written: refused with the reason, the editor stays open.
        const QString reason = refusal(MemoExpr->toPlainText().trimmed());
        if (!reason.isEmpty()) {
            refuseSave(MemoExpr, QStringLiteral("公式有误,不能保存:\r\n") + reason);
            return;
        }
        setModalResult(plat::mrOk);
    });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    connect(TabItems, &QTabBar::currentChanged, this, [this](int t) { filterItems(t); });
    connect(GridItems, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { insertItem(); });
    connect(GridFun, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { insertFunction(); });
    // The description label follows the current function row; it is emptied when the list is empty
    // or has no funCaption field.
    connect(AdsFun, &plat::ClientDataSet::currentChanged, this, [this](int) {
        plat::Field *f = AdsFun->findField(QStringLiteral("funCaption"));
        LbFunDesc->setText(f && !AdsFun->isEmpty() ? f->asString() : QString());
    });
    setMouseTracking(true);
}

void TFmExpress::onCreate()
{
    TBaseFm::onCreate();
    // A failed fetch closes the set; insertFunction checks fieldCount and isEmpty before reading
    // it.
    if (!FetchData(AdsFun, functionListSql()))
        AdsFun->close();
    // The function list shows the description of each call form only.
    for (int c = 0; c < GridFun->columnCount(); ++c) {
        const QString f = GridFun->column(c).fieldName;
        // The match ignores case, so funExp in any casing is the one column shown.
        const bool shown = f.compare(QLatin1String("funExp"), Qt::CaseInsensitive) == 0;
        GridFun->setColumnVisible(c, shown);
        if (shown)
            GridFun->setColumnTitle(c, QStringLiteral("说明"));
    }
}

QString TFmExpress::refusal(const QString &express)
{
    const TExprParser parser;
    QString sample;
    const QString unknown = formula::captionFormulaProblem(
        parser, express, m_captions, [this](const QString &name) { return m_columns.contains(name.toUpper()); }, &sample);
    // The syntax check runs only when no unknown name was reported, and it runs on sample, the
    // text captionFormulaProblem hands back, not on express itself.
    return unknown.isEmpty() ? parser.CheckSyntax(sample) : unknown;
}

void TFmExpress::onShow()
{
    TBaseFm::onShow();
    TabItems->setCurrentIndex(0);
    // filterItems is called directly because setCurrentIndex emits currentChanged only when the
    // index changes, and a tab already at 0 emits nothing.
    filterItems(0);
    updatePosition();
}

void TFmExpress::filterItems(int tab)
{
    // Before CalcExp has loaded the items the set has no fields, and there is nothing to filter.
    if (AdsItems->fieldCount() == 0)
        return;
    // Tab 1 shows the items whose table caption is 工资, and any other tab those of 人事.
    AdsItems->setFilter(itemFilter(tab == 1 ? QStringLiteral("工资") : QStringLiteral("人事")));
    AdsItems->setFiltered(true);
}

void TFmExpress::insertText(const QString &text)
{
    QTextCursor c = MemoExpr->textCursor();
    c.insertText(text);  // replaces any selection
    // Handing the cursor back moves the visible caret to the end of the inserted text.
    MemoExpr->setTextCursor(c);
    updatePosition();
}

void TFmExpress::insertItem()
{
    if (AdsItems->fieldCount() == 0 || AdsItems->isEmpty())
        return;
    // Inserts "table caption.item caption"; a 工资 row with the item caption X gives "工资.X".
    insertText(QStringLiteral("%1.%2").arg(AdsItems->fieldByName(QStringLiteral("tablecName")).asString(),
                                           AdsItems->fieldByName(QStringLiteral("columncName")).asString()));
}

void TFmExpress::insertFunction()
{
    if (AdsFun->fieldCount() == 0 || AdsFun->isEmpty())
        return;
    QTextCursor c = MemoExpr->textCursor();
    QTextCharFormat fuchsia;
    fuchsia.setForeground(QColor(Qt::magenta));
    // The function goes in as name plus "()" in magenta; a function F gives "F()".
    c.insertText(AdsFun->fieldByName(QStringLiteral("funName")).asString() + QStringLiteral("()"), fuchsia);
    // One step left puts the caret between the parentheses, ready for the arguments.
    c.movePosition(QTextCursor::Left);
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    // Black is set on both the cursor and the editor so that text typed next is not coloured
    // magenta.
    c.setCharFormat(black);
    MemoExpr->setTextCursor(c);
    MemoExpr->setCurrentCharFormat(black);
    updatePosition();
}

void TFmExpress::updatePosition()
{
    const QTextCursor c = MemoExpr->textCursor();
    // Both counts start at zero, so the caret before the first character reads [行:0,列:0].
    LbPos->setText(QStringLiteral("[行:%1,列:%2]").arg(c.blockNumber()).arg(c.positionInBlock()));
}

void TFmExpress::mouseMoveEvent(QMouseEvent *event)
{
    updatePosition();
    TBaseFm::mouseMoveEvent(event);
}

bool TFmExpress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == MemoExpr || watched == MemoExpr->viewport()) {
        switch (event->type()) {
        case QEvent::KeyRelease:  // after the key press has been handled
        case QEvent::MouseMove:
        // A click can move the caret, so its position is read again when the button comes up.
        case QEvent::MouseButtonRelease:
            updatePosition();
            break;
        default:
            break;
        }
    }
    // The filter only watches these events and never swallows them.
    return TBaseFm::eventFilter(watched, event);
}

bool TFmExpress::CalcExp(QString &Expr, int)
{
    initialize();
    // The item list is fetched on every call, so each run shows the items as they are then.
    if (!FetchData(AdsItems, formulaItemSql()))
        AdsItems->close();
    for (int c = 0; c < GridItems->columnCount(); ++c) {
        const QString f = GridItems->column(c).fieldName;
        // The table caption is a short word; the item caption is what the user reads.
        if (f.compare(QLatin1String("tablecName"), Qt::CaseInsensitive) == 0) {
            GridItems->setColumnTitle(c, QStringLiteral("  表"));
            GridItems->setColumnWidth(c, 70);
        } else if (f.compare(QLatin1String("columncName"), Qt::CaseInsensitive) == 0) {
            GridItems->setColumnTitle(c, QStringLiteral("字段"));
            GridItems->setColumnWidth(c, 200);
        }
    }
    filterItems(0);
    // Both lists are rebuilt on each call so that a second run keeps nothing from the first.
    m_captions.clear();
    m_columns.clear();
    for (const QString &c : formula::paySheetFixedColumns())
        m_columns << c.toUpper();
    plat::ClientDataSet names;
    // Rows are read by position: field 0 is the caption, 1 the column and 2 the table. Every
    // caption is allowed, but only the columns of Wage rows join the pay-sheet columns.
    if (FetchData(&names, formulaNameSql()) && names.isActive())
        for (names.first(); !names.eof(); names.next()) {
            m_captions << names.field(0).asString().trimmed();
            if (names.field(2).asString().trimmed().compare(QLatin1String("Wage"), Qt::CaseInsensitive) == 0)
                m_columns << names.field(1).asString().trimmed().toUpper();
        }
    MemoExpr->setPlainText(Expr);
    setDialogMode(true);
    // Any result other than OK, closing the window too, returns false and leaves Expr as the
    // caller passed it.
    if (showModal() != plat::mrOk)
        return false;
    Expr = MemoExpr->toPlainText().trimmed();
    return true;
}
