/*
 * A subclass supplies the query that lists the items and the sysfields column that OK writes. run
 * fills the list from that query and shows the dialog modally. The arrow buttons rearrange the
 * selected entries through wage::moveSelected, and OK writes each entry's position back to the
 * server one statement at a time. Each entry's text carries its column name before the '|' that
 * wage::columnOfEntry reads. DoAdjust1 and DoAdjust2 keep one dialog of each kind alive between
 * calls.
 */
#include "AdjustDir.h"
#include "OkCancelRow.h"

#include "WageItemRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// orderField names the sysfields column that OK overwrites; each subclass passes its own.
TFmAdjustDir::TFmAdjustDir(const QString &caption, const QString &orderField, QWidget *parent)
    : TBaseFm(parent)
    , m_orderField(orderField)
{
    setWindowTitle(caption);
    setProperty("formStyle", QStringLiteral("normal"));
    resize(380, 460);
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // Extended selection lets several entries move together.
    lstItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    row->addWidget(lstItems, 1);
    auto *moves = new QVBoxLayout;
    BtnUp = new QPushButton(QStringLiteral("↑"), this);
    BtnUp->setToolTip(QStringLiteral("向上调整"));
    BtnDown = new QPushButton(QStringLiteral("↓"), this);
    BtnDown->setToolTip(QStringLiteral("向下调整"));
    moves->addStretch(1);
    moves->addWidget(BtnUp);
    moves->addWidget(BtnDown);
    moves->addStretch(1);
    row->addLayout(moves);
    outer->addLayout(row, 1);
    // Kept so that a subclass can insert its own widgets between the list row and the progress
    // bar.
    Body = outer;
    Progress = new QProgressBar(this);
    Progress->hide();
    LabCount = new QLabel(this);
    outer->addWidget(Progress);
    outer->addWidget(LabCount);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(outer, this, {QStringLiteral("确定"), QStringLiteral("取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    connect(BtnUp, &QPushButton::clicked, this, [this] { moveEntries(true); });
    connect(BtnDown, &QPushButton::clicked, this, [this] { moveEntries(false); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

bool TFmAdjustDir::run(int GzAccid)
{
    // The account set is kept for BtnOkClick, which writes it into every update.
    initialize();
    m_accid = GzAccid;
    plat::ClientDataSet rows;
    FetchData(&rows, listSql(GzAccid));
    lstItems->clear();
    // Only the first column of each row is shown. An inactive result leaves the list empty, and OK
    // then writes nothing.
    if (rows.isActive())
        for (rows.first(); !rows.eof(); rows.next())
            lstItems->addItem(rows.field(0).asString());
    setDialogMode(true);
    // True only when the dialog ends with mrOk, which BtnOkClick sets even after a failed update.
    return showModal() == plat::mrOk;
}

void TFmAdjustDir::moveEntries(bool up)
{
    // Texts and selection flags are copied into parallel lists so that moveSelected can reorder
    // both together.
    QStringList entries;
    QList<bool> selected;
    for (int i = 0; i < lstItems->count(); ++i) {
        entries << lstItems->item(i)->text();
        selected << lstItems->item(i)->isSelected();
    }
    // When moveSelected reports no change, the list is left untouched.
    if (!wage::moveSelected(entries, selected, up))
        return;
    // The list items are kept and only their texts and selection are rewritten, so the moved
    // entries stay selected.
    for (int i = 0; i < lstItems->count(); ++i) {
        lstItems->item(i)->setText(entries[i]);
        lstItems->item(i)->setSelected(selected[i]);
    }
}

void TFmAdjustDir::BtnOkClick()
{
    const int n = lstItems->count();
    Progress->setRange(0, n);
    Progress->setValue(0);
    Progress->show();
    for (int i = 0; i < n; ++i) {
        // The entry's position is its new number: with three entries the first gets 1 and the last
        // 3, and the label reads "2/3" after the second.
        const QString column = wage::columnOfEntry(lstItems->item(i)->text());
        const QString sql = QStringLiteral("update sysfields set %1=%2 where tableename='wage' and gzAccid=%3 and columneName=%4 ")
                                .arg(m_orderField, QString::number(i + 1), QString::number(m_accid), QuotedStr(column));
        QString err;
        // The first failing update shows the server's message and stops, so the later entries keep
        // their old numbers.
        if (!ExecMySql(sql, err, true)) {
            MsgErrBox(err);
            break;
        }
        LabCount->setText(QStringLiteral("%1/%2").arg(i + 1).arg(n));
        Progress->setValue(i + 1);
    }
    Progress->hide();
    // Also after a failure: the entries numbered so far keep their numbers, and the item
    // window refreshes.
    setModalResult(plat::mrOk);
}

TFmAdjustDir1::TFmAdjustDir1(QWidget *parent)
    : TFmAdjustDir(QStringLiteral("调整显示顺序"), QStringLiteral("dispeqno"), parent)
{
    setObjectName(QStringLiteral("FmAdjustDir1"));
}

// Entries read "column|caption[number]", with a missing number shown as 0. They cover every wage
// item of the account set, in the current display order.
QString TFmAdjustDir1::listSql(int GzAccid) const
{
    return QStringLiteral("select columnename+'|'+ColumncName+'['+convert(varchar,isnull(dispeqno,0))+']' from sysfields "
                          "where tableename='wage' and gzaccid=%1 order by dispeqno ")
        .arg(GzAccid);
}

TFmAdjustDir2::TFmAdjustDir2(QWidget *parent)
    : TFmAdjustDir(QStringLiteral("调整计算顺序"), QStringLiteral("CalcEQno"), parent)
{
    setObjectName(QStringLiteral("FmAdjustDir2"));
    MemoExpress = new QPlainTextEdit(this);
    MemoExpress->setObjectName(QStringLiteral("MemoExpress"));
    MemoExpress->setReadOnly(true);
    MemoExpress->setMaximumHeight(80);
    // Index 1 places the formula box right under the list row, above the progress bar.
    Body->insertWidget(1, MemoExpress);
    // Each change of selection refreshes the box with the formula of the current entry.
    connect(lstItems, &QListWidget::itemSelectionChanged, this, [this] { plat::guarded([this] { showFormula(); }); });
}

QString TFmAdjustDir2::listSql(int GzAccid) const
{
    // Only items with a non-empty Express and ItemType 'G' are listed, in their current
    // calculation order.
    return QStringLiteral("select columnename+'|'+ColumncName +'['+convert(varchar,isNull(CalcEQno,0))+']'  from sysFields "
                          "where  (Express is not null and Express<>'' ) and ItemType='G' and tableename='Wage' and GzAccid=%1 "
                          "order by CalcEQno")
        .arg(GzAccid);
}

void TFmAdjustDir2::showFormula()
{
    // Cleared first, so a deselected or missing entry leaves the box empty rather than showing the
    // previous formula.
    MemoExpress->clear();
    QListWidgetItem *item = lstItems->currentItem();
    if (!item || !item->isSelected())
        return;
    plat::ClientDataSet ds;
    // The formula is looked up by the entry's column name.
    FetchData(&ds, QStringLiteral("select Express from sysFields where columneName=%1")
                       .arg(QuotedStr(wage::columnOfEntry(item->text()))));
    if (ds.isActive() && !ds.isEmpty())
        MemoExpress->setPlainText(ds.field(0).asString());
}

namespace {
// QPointer turns null when its dialog is destroyed, so the next call builds a new one; otherwise
// the same dialog is reused.
QPointer<TFmAdjustDir1> g_adjust1;
QPointer<TFmAdjustDir2> g_adjust2;
} // namespace

bool DoAdjust1(int GzAccid)
{
    if (!g_adjust1)
        g_adjust1 = new TFmAdjustDir1;
    return g_adjust1->run(GzAccid);
}

bool DoAdjust2(int GzAccid)
{
    if (!g_adjust2)
        g_adjust2 = new TFmAdjustDir2;
    return g_adjust2->run(GzAccid);
}
