/*
 * Edits one wage item record of sysFields and, on save, makes the matching column of the item's
 * table agree with it. Each control is bound to a field of whatever data set ExpEdit hands in. The
 * length, decimals, format and reference-value boxes are enabled by column type, and the formula
 * comes only from the common formula editor. DoSave checks the column name and caption and asks
 * before a rename that formulas may still use. It then sends one batch that adds, alters or
 * renames the table column with its tablesProperty row, lets the base editor save the record, and
 * drops the table's caption cache.
 */
#include "ExpStructEmpEd.h"

#include "ExpreStuctEmp.h"
#include "FieldGrid.h"
#include "WageItemRules.h"

#include "SaveChecks.h"
#include "SqlText.h"

#include "Abort.h"
#include "DbEditors.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// A field of the current record as text, looked up by name.
QString text(plat::ClientDataSet *ds, const char *field)
{
    return ds->fieldByName(QLatin1String(field)).asString();
}
} // namespace

TFmExpStructEmpEd::TFmExpStructEmpEd(QWidget *parent)
    : TFmBillBaseEd(parent)
{
    setObjectName(QStringLiteral("FmExpStructEmpEd"));
    setWindowTitle(QStringLiteral("自定义结构编辑"));
    resize(560, 520);

    auto *grid = new QGridLayout;
    keskar::FieldGrid fields(this, grid, 2);
    EdTableCName = fields.add(QStringLiteral("中文表名"), fields.make<plat::DbEdit>("EdTableCName"));
    EdTableEName = fields.add(QStringLiteral("英文表名"), fields.make<plat::DbEdit>("EdTableEName"));
    EdColumnEName = fields.add(QStringLiteral("字段名"), fields.make<plat::DbEdit>("EdColumnEName"));
    EdColumnCName = fields.add(QStringLiteral("中文列名"), fields.make<plat::DbEdit>("EdColumnCName"));
    EdColumnLen = fields.add(QStringLiteral("列宽"), fields.make<plat::DbNumberEdit>("EdColumnLen"));
    EdColumnPoint = fields.add(QStringLiteral("小数点位"), fields.make<plat::DbNumberEdit>("EdColumnPoint"));
    RgColumnType = new plat::DbRadioGroup(QStringLiteral("字段类型"), this);
    RgColumnType->setObjectName(QStringLiteral("RgColumnType"));
    // The stored codes N, C, D and B sit at indexes 0 to 3, which updateTypeControls relies on.
    RgColumnType->setItems({QStringLiteral("数字类型"), QStringLiteral("字符类型"), QStringLiteral("日期类型"), QStringLiteral("布尔类型")},
                           {plat::Variant(QStringLiteral("N")), plat::Variant(QStringLiteral("C")),
                            plat::Variant(QStringLiteral("D")), plat::Variant(QStringLiteral("B"))});
    RgColumnType->setColumns(4);
    fields.placeRow(RgColumnType);
    EdColumnVals = fields.make<plat::DbEdit>("EdColumnVals");
    fields.placeWide(QStringLiteral("参考值"), EdColumnVals, 2);
    fields.placeWide(QString(), new QLabel(QStringLiteral("注意:多个参考值必须用逗号(,)分开"), this), 2);
    EdFormats = fields.add(QStringLiteral("显示格式"), fields.make<plat::DbEdit>("EdFormats"));
    fields.newRow();
    EdDispEQNo = fields.add(QStringLiteral("显示顺序"), fields.make<plat::DbNumberEdit>("EdDispEQNo"));
    EdCalcEqNo = fields.add(QStringLiteral("计算顺序"), fields.make<plat::DbNumberEdit>("EdCalcEqNo"));
    EdExpress = fields.make<plat::DbMemo>("EdExpress");
    EdExpress->setReadOnly(true);
    fields.placeWide(QStringLiteral("计算公式"), EdExpress, 2);
    // Rows are placed by hand from here on, continuing after the last row the field grid used.
    int row = fields.row();
    RgInputType = new plat::DbRadioGroup(QStringLiteral("项目类别"), this);
    RgInputType->setObjectName(QStringLiteral("RgInputType"));
    // InputType "1" marks a formula item: BtnExpressClick sets it, and DoSave turns it back to "0"
    // when the formula is empty.
    RgInputType->setItems({QStringLiteral("手工输入"), QStringLiteral("公式计算")},
                          {plat::Variant(QStringLiteral("0")), plat::Variant(QStringLiteral("1"))});
    RgInputType->setColumns(2);
    grid->addWidget(RgInputType, row, 0, 1, 2);
    CkbeInput = new plat::DbCheckBox(QStringLiteral("必输项目"), this);
    CkbeInput->setObjectName(QStringLiteral("CkbeInput"));
    CkbeInput->setToolTip(QStringLiteral("工资项目必输."));
    CkBClear = new plat::DbCheckBox(QStringLiteral("固定项目"), this);
    CkBClear->setObjectName(QStringLiteral("CkBClear"));
    CkBClear->setToolTip(QStringLiteral("工资项目保留值."));
    grid->addWidget(CkbeInput, row, 2);
    grid->addWidget(CkBClear, row++, 3);
    BtnExpress = new QPushButton(QStringLiteral("公式编辑"), this);
    BtnExpress->setObjectName(QStringLiteral("BtnExpress"));
    grid->addWidget(BtnExpress, row, 0);
    grid->addWidget(new QLabel(QStringLiteral("说明:双击参考工资项目."), this), row++, 1, 1, 3);
    auto *note = new QLabel(QStringLiteral("注意:英文列名必须为三位,且只能为三位,规则是英文,数字的组合,但数字不能打头.如 9AB为非法列名,"
                                           "一定要注意,否则会影响工资公式的计算."),
                            this);
    note->setWordWrap(true);
    grid->addWidget(note, row++, 0, 1, 4);
    // The stretch goes below the last row, so extra height does not spread the controls apart.
    grid->setRowStretch(row, 1);
    BodyLayout->addLayout(grid);

    // Names and the formula are not typed here: the name comes from the list, the formula
    // from the formula editor.
    for (QWidget *w : {static_cast<QWidget *>(EdTableCName), static_cast<QWidget *>(EdTableEName),
                       static_cast<QWidget *>(EdColumnEName)})
        w->setEnabled(false);
    // Any change of column type re-evaluates which size and format boxes apply.
    for (int i = 0; i < 4; ++i)
        connect(RgColumnType->button(i), &QAbstractButton::toggled, this, [this] { updateTypeControls(); });
    connect(BtnExpress, &QPushButton::clicked, this, [this] { plat::guarded([this] { BtnExpressClick(); }); });
    // 取消 asks before it drops what was typed, as the other editors do.
    cancelAsks = true;
}

void TFmExpStructEmpEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    // Called again on each ExpEdit because the data set may differ between calls; every field name
    // used here must exist in that set.
    EdTableCName->setDataField(ds, QStringLiteral("TableCName"));
    EdTableEName->setDataField(ds, QStringLiteral("TableEName"));
    EdColumnEName->setDataField(ds, QStringLiteral("ColumnEName"));
    EdColumnCName->setDataField(ds, QStringLiteral("ColumnCName"));
    EdColumnLen->setDataField(ds, QStringLiteral("ColumnLen"));
    EdColumnPoint->setDataField(ds, QStringLiteral("ColumnPoint"));
    RgColumnType->setDataField(ds, QStringLiteral("ColumnType"));
    EdColumnVals->setDataField(ds, QStringLiteral("ColumnVals"));
    EdFormats->setDataField(ds, QStringLiteral("Formats"));
    EdDispEQNo->setDataField(ds, QStringLiteral("DispEQNo"));
    EdCalcEqNo->setDataField(ds, QStringLiteral("CalcEqNo"));
    EdExpress->setDataField(ds, QStringLiteral("Express"));
    RgInputType->setDataField(ds, QStringLiteral("InputType"));
    CkbeInput->setDataField(ds, QStringLiteral("beInput"));
    CkBClear->setDataField(ds, QStringLiteral("BClear"));
}

void TFmExpStructEmpEd::onShow()
{
    TFmBillBaseEd::onShow();
    // toggled fires only on a change, so the boxes are set here for the record as it opens.
    updateTypeControls();
}

void TFmExpStructEmpEd::updateTypeControls()
{
    // Numeric (0) takes length, decimals and display format; character (1) takes length and
    // reference values; date and Boolean take none of them.
    const int t = RgColumnType->itemIndex();
    EdColumnLen->setEnabled(t == 0 || t == 1);
    EdColumnPoint->setEnabled(t == 0);
    EdFormats->setEnabled(t == 0);
    EdColumnVals->setEnabled(t == 1);
}

void TFmExpStructEmpEd::BtnExpressClick()
{
    plat::ClientDataSet *ds = dataSet();
    // The record is put into edit mode before the formula editor opens, so the values written
    // below land in the record.
    DoEdit();
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return;
    QString expr = text(ds, "Express");
    // CalcExp receives the current formula and the item's account set. Only when it returns true
    // is the edited text stored and the item marked as formula-calculated; otherwise the record
    // keeps its formula.
    if (cf->CalcExp(expr, int(ds->fieldByName(QStringLiteral("gzAccid")).asInteger()))) {
        ds->setValue(QStringLiteral("Express"), plat::Variant(expr));
        ds->setValue(QStringLiteral("InputType"), plat::Variant(QStringLiteral("1")));
    }
}

bool TFmExpStructEmpEd::sendColumnBatch(const QString &sql, QString &Err)
{
    QString serverText;
    if (ExecMySql(sql, serverText, true))
        return true;
    // The server's own text follows a fixed heading, so the caller shows both.
    Err = QStringLiteral("保存列失败!\r\n") + serverText;
    return false;
}

bool TFmExpStructEmpEd::DoSave(QString &Err)
{
    plat::ClientDataSet *ds = dataSet();
    // Decides later between adding a column and altering or renaming one.
    const bool inserting = ds->state() == plat::DataSetState::Insert;
    const QString column = text(ds, "ColumnEName").trimmed();
    const QString table = text(ds, "TableEName").trimmed();
    // A check that refuses the item says why once and gives the keys to the box it names.
    const auto refuse = [&](const QString &message, const char *field) {
        refuseSave(*ds, {message, QLatin1String(field)});
        return false;
    };
    // Checks run from the cheapest up. Each refusal hands the message and field to refuseSave and
    // returns false with Err left empty; "AB" and "ABCD" stop here, and "9AB" stops at the next
    // check.
    if (column.size() != 3)
        return refuse(QStringLiteral("请检查英文列名,该列必须为三位,且不能数字打头!"), "ColumnEName");
    if (column.at(0).isDigit())
        return refuse(QStringLiteral("英文列名首字符不能为数字!"), "ColumnEName");
    // The names become identifiers of the statements below.
    if (!wage::isSafeIdentifier(column) || !wage::isSafeIdentifier(table))
        return refuse(QStringLiteral("英文列名只能由英文字母和数字组成!"), "ColumnEName");
    // An empty formula always ends as manual input. The question is asked only when the record was
    // marked formula-calculated, and declining it cancels the save.
    if (text(ds, "Express").trimmed().isEmpty()) {
        // An item marked 公式计算 without a formula is stored as 手工输入; the clerk is asked
        // first rather than finding it changed later.
        if (text(ds, "InputType").trimmed() == QLatin1String("1")
            && MsgYesnoBox(QStringLiteral("计算公式为空,该项目将按手工输入保存,是否继续?")) != plat::IdYes)
            return false;
        ds->setValue(QStringLiteral("InputType"), plat::Variant(QStringLiteral("0")));
    }

    const QString cname = text(ds, "ColumnCName");
    const plat::Field &cnameField = ds->fieldByName(QStringLiteral("ColumnCName"));
    // A rename counts only when an old value is present and differs: the caption exactly after
    // trimming, the column without regard to case, so "abc" to "ABC" is no rename.
    const QString oldCaption = cnameField.oldValue().toString().trimmed();
    // Formulas name the item by its caption or by its column; a rename of either leaves them.
    const QString formerColumn = ds->fieldByName(QStringLiteral("ColumnEName")).oldValue().toString().trimmed();
    const bool captionRenamed = !oldCaption.isEmpty() && oldCaption != cname.trimmed();
    const bool columnRenamed = !formerColumn.isEmpty() && formerColumn.compare(column, Qt::CaseInsensitive) != 0;
    // The old caption is passed in formula notation, table caption then a point then old caption,
    // as in "工资.基本工资"; a refusal returns with Err set.
    if (!inserting && (captionRenamed || columnRenamed)
        && !wage::confirmItemLeaves(this,
                                    captionRenamed ? text(ds, "TableCName").trimmed() + QLatin1Char('.') + oldCaption : QString(),
                                    columnRenamed ? formerColumn : QString(), QStringLiteral("改名"))) {
        Err = QStringLiteral("取消修改!");
        return false;
    }
    // The duplicate-caption search runs for a new record or when the untrimmed caption changed,
    // and looks within the same account set of table Wage.
    if (inserting || cnameField.value().toString() != cnameField.oldValue().toString()) {
        plat::ClientDataSet found;
        FetchData(&found, QStringLiteral("select ColumnCName from sysfields where tableename='Wage' and GzAccid=%1 and ColumnCName=%2")
                              .arg(ds->fieldByName(QStringLiteral("gzAccid")).asInteger())
                              .arg(QuotedStr(cname)));
        // Any row with the same caption refuses the save, for example a second "基本工资" in one
        // account set.
        if (found.isActive() && !found.isEmpty())
            return refuse(QStringLiteral("发现已存在[") + cname + QStringLiteral("]字段."), "ColumnCName");
    }

    const QString type = text(ds, "ColumnType");
    // The SQL type text comes from the column type code together with the length and decimals
    // boxes.
    const QString sqlType = wage::editorColumnType(type, int(ds->fieldByName(QStringLiteral("ColumnLen")).asInteger()),
                                                        int(ds->fieldByName(QStringLiteral("ColumnPoint")).asInteger()));
    const QString required = ds->fieldByName(QStringLiteral("beInput")).asBoolean() ? QStringLiteral("1") : QStringLiteral("0");
    // Only a numeric item keeps a display format; any other type stores an empty one.
    const QString format = type.trimmed().toUpper() == QLatin1String("N") ? text(ds, "Formats") : QString();
    // One pass of arg() each: a caption holding "%1" stays as typed.
    const QString addBatch =
        QStringLiteral("Alter table %1 add %2 %3 insert tablesProperty(tablename,FieldName,cName,bNull,sFormat) values(%4,%5,%6,%7,%8) ")
            .arg(table, column, sqlType, QuotedStr(table), QuotedStr(column), QuotedStr(cname), required, QuotedStr(format));
    // The column's name before this edit: it selects the alter path when it matches the new name
    // and the rename path otherwise.
    const QString oldColumn = ds->fieldByName(QStringLiteral("ColumnEName")).oldValue().toString().trimmed();

    // A new item needs a column that does not exist yet. The add batch creates the column and its
    // tablesProperty row in one round trip.
    if (inserting) {
        if (wage::columnExists(this, table, column)) {
            Err = QStringLiteral("列名['%1']已存在['%2']表中").arg(column, table);
            return false;
        }
        if (!sendColumnBatch(addBatch, Err))
            return false;
    } else if (oldColumn.compare(column, Qt::CaseInsensitive) == 0) {
        // Same name: an existing column gets its type changed and its property row updated, while
        // a column missing from the table is added instead.
        if (wage::columnExists(this, table, column)) {
            const QString alter =
                QStringLiteral("Alter table %1 alter column %2 %3 update tablesProperty set cName=%4,bNull=%5,sFormat=%6 "
                               "where tableName=%7 and FieldName=%8 ")
                    .arg(table, column, sqlType, QuotedStr(cname), required, QuotedStr(format), QuotedStr(table), QuotedStr(column));
            if (!sendColumnBatch(alter, Err))
                return false;
        } else if (!sendColumnBatch(addBatch, Err)) {
            return false;
        }
    } else {
        // Rename: the new name must be free, and the old one is checked too because it goes
        // unquoted into the sp_rename call.
        if (wage::columnExists(this, table, column)) {
            Err = QStringLiteral("列名['%1']已存在['%2']表中").arg(column, table);
            return false;
        }
        if (!wage::isSafeIdentifier(oldColumn))
            return refuse(QStringLiteral("英文列名只能由英文字母和数字组成!"), "ColumnEName");
        // Declining leaves both the column and the record untouched.
        if (MsgYesnoBox(QStringLiteral("修改列名,有可能导致原来列所属数据丢失,是否继续?")) != plat::IdYes) {
            Err = QStringLiteral("取消修改!");
            return false;
        }
        // sp_rename takes the old name qualified by owner and table and the new name bare. The
        // property row is matched by its old field name in the same batch.
        const QString rename =
            QStringLiteral("EXECUTE sp_rename N'dbo.%1.%2', N'%3', 'COLUMN' ").arg(table, oldColumn, column)
            + QStringLiteral("update tablesProperty set FieldName=%1,cName=%2,bNull=%3,sFormat=%4 from tablesProperty "
                             "where tableName=%5 and FieldName=%6")
                  .arg(QuotedStr(column), QuotedStr(cname), required, QuotedStr(format), QuotedStr(table), QuotedStr(oldColumn));
        if (!sendColumnBatch(rename, Err))
            return false;
    }
    // The column statements have run by now; the sysFields record itself is saved by the base
    // editor.
    if (!TFmBillBaseEd::DoSave(Err))
        return false;
    // A new or renamed item shows its caption in the next sheet at once.
    wage::dropCaptionCache(this, table);
    return true;
}

namespace {
QPointer<TFmExpStructEmpEd> g_itemEd;
} // namespace

bool ExpEdit(plat::ClientDataSet *DataSet)
{
    // The dialog is built once and reused while it lives; QPointer makes the next call build a
    // fresh one after it is destroyed.
    if (!g_itemEd)
        g_itemEd = new TFmExpStructEmpEd;
    // The base editor saves into sysFields keyed by fieldid. The set must be given before
    // bindFields binds the controls to it.
    g_itemEd->FTableName = QStringLiteral("sysFields");
    g_itemEd->FKeyField = QStringLiteral("fieldid");
    g_itemEd->setDataSet(DataSet);
    g_itemEd->bindFields();
    g_itemEd->showModal();
    // Returns true whatever the dialog's outcome.
    return true;
}
