/*
 * Copies the wage items of one account set into another. TFmExpreCopy lists the account sets twice
 * and records the chosen source id, destination id and the destination's cFlag prefix; CopyExpre
 * shows it modally and hands these back only on OK. copyItems then reads every sysFields row of
 * the source, renames the captions inside each formula to the copies' captions, and sends one
 * batch per item through ExecMySql: the copied dictionary row, its tablesProperty caption row,
 * and, when table Wage lacks the column, an alter that adds it. A new name is asked of
 * GetWageField before each item.
 */
#include "ExpreCopy.h"

#include "ExpreStuctEmp.h"
#include "WageItemRules.h"

#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The list entries are "id|name", built by the query in fillLists. Text that is not a number gives
// 0, which BtnCopyClick treats as no usable choice.
int idOfEntry(const QString &entry)
{
    return wage::columnOfEntry(entry).trimmed().toInt();
}
} // namespace

TFmExpreCopy::TFmExpreCopy(QWidget *parent)
    : TBaseFm(parent)
{
    setObjectName(QStringLiteral("FmExpreCopy"));
    setWindowTitle(QStringLiteral("复制结构与公式"));
    setProperty("formStyle", QStringLiteral("normal"));
    resize(360, 220);
    auto *outer = new QVBoxLayout(this);
    // Builds one titled box with a single labelled combo, and stores the combo through the
    // reference so the caller's member points at it.
    auto group = [&](const QString &title, QComboBox *&combo, const char *name) {
        auto *box = new QGroupBox(title, this);
        auto *form = new QFormLayout(box);
        combo = new QComboBox(box);
        combo->setObjectName(QLatin1String(name));
        form->addRow(QStringLiteral("帐套名称:"), combo);
        outer->addWidget(box);
    };
    group(QStringLiteral("源帐套"), cmbSource, "cmbSource");
    group(QStringLiteral("目的帐套"), cmbDest, "cmbDest");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnCopy = new QPushButton(QStringLiteral("复制"), this);
    BtnExit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(BtnCopy);
    buttons->addWidget(BtnExit);
    outer->addLayout(buttons);
    connect(BtnCopy, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnCopyClick(); }); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

void TFmExpreCopy::fillLists()
{
    // Both combos get the same entries. If the query fails they stay empty, and the copy cannot
    // pass the first check.
    plat::ClientDataSet sets;
    FetchData(&sets, QStringLiteral("select convert(varchar,GzAccid)+'|'+GzAccName zt from GzAcclst order by GzAccid"));
    cmbSource->clear();
    cmbDest->clear();
    if (sets.isActive())
        for (sets.first(); !sets.eof(); sets.next()) {
            cmbSource->addItem(sets.field(0).asString());
            cmbDest->addItem(sets.field(0).asString());
        }
    // No entry starts chosen, so the user must pick both sets explicitly.
    cmbSource->setCurrentIndex(-1);
    cmbDest->setCurrentIndex(-1);
}

void TFmExpreCopy::BtnCopyClick()
{
    if (cmbSource->currentIndex() < 0) {
        refuseSave(cmbSource, QStringLiteral("请选择源帐套"));
        return;
    }
    if (cmbDest->currentIndex() < 0) {
        refuseSave(cmbDest, QStringLiteral("请选择目的帐套"));
        return;
    }
    // Compares the whole "id|name" text, so choosing the same set twice is refused before any id
    // is read.
    if (cmbSource->currentText() == cmbDest->currentText()) {
        refuseSave(cmbDest, QStringLiteral("源帐套与目的帐套相同,不能复制."));
        return;
    }
    source = idOfEntry(cmbSource->currentText());
    dest = idOfEntry(cmbDest->currentText());
    // An entry whose id reads as 0 closes the dialog as cancelled, so CopyExpre reports no copy.
    if (source == 0 || dest == 0) {
        setModalResult(plat::mrCancel);
        return;
    }
    plat::ClientDataSet flag;
    FetchData(&flag, QStringLiteral("select cFlag from gzAcclst where GzAccid=%1").arg(dest));
    // The prefix is empty when the destination row is missing or the query fails.
    prefix = flag.isActive() && !flag.isEmpty() ? flag.field(0).asString().trimmed() : QString();
    setModalResult(plat::mrOk);
}

bool CopyExpre(int &Source, int &Dest, QString &Prefix)
{
    // The QPointer becomes null if the dialog is destroyed while modal, and the outputs are then
    // left untouched.
    QPointer<TFmExpreCopy> dlg = new TFmExpreCopy;
    dlg->initialize();
    dlg->fillLists();
    dlg->setDialogMode(true);
    const bool ok = dlg->showModal() == plat::mrOk;
    if (ok && dlg) {
        Source = dlg->source;
        Dest = dlg->dest;
        Prefix = dlg->prefix;
    }
    return ok;
}

namespace wage {

int copyItems(TFmExpreStuctEmp *window, int source, int dest, const QString &prefix)
{
    plat::ClientDataSet rows;
    window->FetchData(&rows, QStringLiteral(" select  Fieldid,ColumnCName,ColumnType,ColumnLen,ColumnPoint,Formats,TableCName,Express "
                                            "from sysfields where GzAccid=%1 order by dispeqNo ")
                                 .arg(source));
    if (!rows.isActive())
        return 0;
    // The copy's captions are its own ("基本工资" becomes "基本工资_B"), and its formulas name
    // them: with the source's captions a copied formula would read the source set's items.
    const QString mark = QLatin1Char('_') + (prefix.isEmpty() ? QString::number(dest) : prefix);
    // Built from all rows before any copy, so a formula naming an item that comes later in display
    // order is renamed as well.
    QList<std::pair<QString, QString>> renames;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString table = rows.fieldByName(QStringLiteral("TableCName")).asString().trimmed();
        const QString cname = rows.fieldByName(QStringLiteral("ColumnCName")).asString().trimmed();
        if (!cname.isEmpty())
            renames.append({table + QLatin1Char('.') + cname, table + QLatin1Char('.') + cname + mark});
    }
    int copied = 0;
    // Second pass over the same rows. Each committed insert takes its new column name, so the next
    // GetWageField call sees it as taken and returns another.
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString name = window->GetWageField(prefix);
        if (name.isEmpty())
            break;
        const QString fieldId = QString::number(rows.fieldByName(QStringLiteral("Fieldid")).asInteger());
        const QString source = rows.fieldByName(QStringLiteral("ColumnCName")).asString().trimmed();
        const QString cname = source.isEmpty() ? source : source + mark;
        const QString formats = rows.fieldByName(QStringLiteral("Formats")).asString();
        const QString express = renameCaptions(rows.fieldByName(QStringLiteral("Express")).asString(), renames);
        // Copies the source row in the server by Fieldid, replacing only the column name, the
        // caption, the formula, the account set and the creation time; then it replaces the item's
        // caption row in tablesProperty.
        QString batch =
            QStringLiteral(" insert sysFields(TableeName,TableCName,ColumneName,ColumnCName,ColumnType,ColumnLen,ColumnPoint,ColumnVals,"
                           "DispEQNo,Formats,CalcEqno,InputType,ItemType,  Express,bClear,bSys,beInput,CreateTime,GzAccid)  "
                           "select TableEName,TableCName,%1,%4,ColumnType,ColumnLen,ColumnPoint,ColumnVals,DispEqNo,Formats,"
                           "CalcEqNo,InputType,ItemType,  %5,bClear,bSys,beInput,getDate(),%2 from sysFields where Fieldid=%3 ")
                .arg(QuotedStr(name), QString::number(dest), fieldId, QuotedStr(cname), QuotedStr(express))
            + QStringLiteral(" if Exists(select * from tablesProperty where tableName='Wage' and FieldName=%1)  "
                             "delete from tablesProperty where tableName='Wage' and FieldName=%1  "
                             "insert tablesProperty(TableName,FieldName,cName,sFormat) values('Wage',%1,%2,%3) ")
                  .arg(QuotedStr(name), QuotedStr(cname), QuotedStr(formats));
        const QString type = copyColumnType(rows.fieldByName(QStringLiteral("ColumnType")).asString(),
                                            int(rows.fieldByName(QStringLiteral("ColumnLen")).asInteger()),
                                            int(rows.fieldByName(QStringLiteral("ColumnPoint")).asInteger()));
        // An empty type from copyColumnType adds no column, and a column that table Wage already
        // has is not added twice.
        if (!type.isEmpty() && !columnExists(window, QStringLiteral("Wage"), name))
            batch += QStringLiteral(" Alter table Wage add %1 %2 ").arg(name, type);
        QString err;
        // On failure the error is shown and the loop stops. Items copied before it stay, and the
        // returned count includes only them.
        if (!window->ExecMySql(batch, err, true)) {
            window->FMainForm->GetCommonFunction()->MsgErrBox(err, 2052);
            break;
        }
        ++copied;
    }
    return copied;
}

} // namespace wage
