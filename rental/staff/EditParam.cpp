/*
 * Builds the statements that read, count and rewrite one pick list's values in sysFields, and a
 * modal dialog that shows the list in a text box and saves it back. SetParamVals reuses one dialog
 * across calls. loadList must run first, because it stores the table and column that the OK button
 * later uses. The OK button first checks that the dictionary row exists and only then writes the
 * trimmed text, closing with OK only when the server accepts it.
 */
#include "EditParam.h"
#include "OkCancelRow.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace arnolt {

namespace {
// Both names are quoted, and only rows whose columnType is 'C' match, so the read, the count and
// the update all address the same rows.
QString rowCondition(const QString &tableName, const QString &columnName)
{
    return QStringLiteral(" where tableeName=%1 and columnEName=%2 and columnType='C'")
        .arg(QuotedStr(tableName), QuotedStr(columnName));
}
} // namespace

QString paramValsSql(const QString &tableName, const QString &columnName)
{
    return QStringLiteral("select columnVals from sysFields") + rowCondition(tableName, columnName);
}

QString paramRowCountSql(const QString &tableName, const QString &columnName)
{
    return QStringLiteral("select count(*) from sysFields") + rowCondition(tableName, columnName);
}

QString saveParamValsSql(const QString &tableName, const QString &columnName, const QString &values)
{
    return QStringLiteral("update SysFields set ColumnVals=%1").arg(QuotedStr(values)) + rowCondition(tableName, columnName);
}

// For example "a, b,,c " gives a, b and c; an empty text gives an empty list.
QStringList pickChoices(const QString &columnVals)
{
    QStringList out;
    for (const QString &piece : columnVals.split(QLatin1Char(',')))
        if (const QString t = piece.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

} // namespace arnolt

TFmEditParam::TFmEditParam(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmEditParam"));
    setWindowTitle(QStringLiteral("参考值"));
    resize(380, 300);
    auto *box = new QVBoxLayout(this);
    MemoVals = new QPlainTextEdit(this);
    MemoVals->setObjectName(QStringLiteral("MemoVals"));
    box->addWidget(MemoVals, 1);
    LabNote = new QLabel(QStringLiteral("注意:多个参考值之间用逗号(,)分开."), this);
    LabNote->setStyleSheet(QStringLiteral("color: blue"));
    box->addWidget(LabNote);
    const keskar::OkCancelRow buttons = keskar::addOkCancelRow(box, this, {QStringLiteral("&O.确定"), QStringLiteral("&C.取消")});
    BtnOk = buttons.ok;
    BtnCancel = buttons.cancel;
    connect(BtnOk, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

void TFmEditParam::loadList(const QString &columnName, const QString &tableName)
{
    m_column = columnName;
    m_table = tableName;
    plat::ClientDataSet rows;
    FetchData(&rows, arnolt::paramValsSql(tableName, columnName));
    // A failed or empty read shows an empty list, so a missing dictionary row looks like an empty
    // list until OK is pressed.
    MemoVals->setPlainText(rows.isActive() && !rows.isEmpty() ? rows.field(0).asString() : QString());
}

void TFmEditParam::BtnOkClick()
{
    // A list that has no dictionary row cannot be saved: say so instead of reporting a
    // save that changed nothing.
    plat::ClientDataSet count;
    FetchData(&count, arnolt::paramRowCountSql(m_table, m_column));
    if (!count.isActive() || count.isEmpty() || count.field(0).asInteger() == 0) {
        MsgErrBox(QStringLiteral("数据字典中没有[%1]的参考值设置,不能保存.").arg(m_column));
        return;
    }
    QString err;
    // The text is trimmed before saving; on failure the dialog stays open and shows the server's
    // message.
    if (!ExecMySql(arnolt::saveParamValsSql(m_table, m_column, MemoVals->toPlainText().trimmed()), err, true)) {
        MsgErrBox(err);
        return;
    }
    setModalResult(plat::mrOk);
}

namespace {
// The QPointer becomes null if the dialog is destroyed, so the next call builds a new one instead
// of using a dangling pointer.
QPointer<TFmEditParam> g_editParam;
} // namespace

bool SetParamVals(const QString &ColumnName, const QString &TableName)
{
    if (!g_editParam)
        g_editParam = new TFmEditParam;
    g_editParam->initialize();
    g_editParam->loadList(ColumnName, TableName);
    // True only when BtnOkClick set mrOk; cancelling or closing the window gives false.
    return g_editParam->showModal() == plat::mrOk;
}
