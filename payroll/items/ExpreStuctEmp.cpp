/*
 * Lists the wage items (sysFields rows of ItemType 'G', in display order) and maintains them. New
 * and edit open ExpEdit on the list's data set: ActNewExecute picks the column name and display
 * number first, and AdsMainNewRecord writes them into the row. Deleting drops the item's column
 * from its table and its tablesProperty row before the dictionary row goes, then removes the
 * cached caption file. Extra actions reorder items, report captions that resemble each other,
 * rewrite every caption row, and copy items between account sets; each action that writes rows
 * reloads the list and returns to the current item.
 */
#include "ExpreStuctEmp.h"

#include "AdjustDir.h"
#include "ExpStructEmpEd.h"
#include "ExpreCopy.h"
#include "WageItemRules.h"

#include "DataHelpers.h"
#include "SqlLike.h"
#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "Dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kListSql = QStringLiteral("select * from sysFields where ItemType='G'  order by ItemType,DispEqno");
const QString kWageTable = QStringLiteral("Wage");
} // namespace

namespace wage {
// Compares both names in lower case against the server's catalogue, so "Wage" and "wage" match. A
// failed query counts as no column.
bool columnExists(TBaseFm *window, const QString &table, const QString &column)
{
    plat::ClientDataSet ds;
    window->FetchData(&ds, QStringLiteral("select lower(s.Name) from syscolumns s   join sysobjects s1 on s.id=s1.id  "
                                          "where lower(s1.Name)=%1  and lower(s.name)= %2")
                               .arg(QuotedStr(table.toLower()), QuotedStr(column.toLower())));
    return ds.isActive() && !ds.isEmpty();
}

// Looks only at formula items of table Wage (InputType 1 with a formula), in calculation order,
// and collects each one whose formula names the caption or the column as
// "caption(column)=formula". With none it returns true without asking; otherwise the user decides,
// and without a common function the answer is false.
bool confirmItemLeaves(TBaseFm *window, const QString &caption, const QString &column, const QString &action)
{
    plat::ClientDataSet ds;
    window->FetchData(&ds, QStringLiteral("select ColumnEName,ColumnCName,Express from sysFields where TableEName='Wage' and InputType=1 "
                                          "and Express is not null order by CalcEqNo"));
    QStringList naming;
    if (ds.isActive())
        for (ds.first(); !ds.eof(); ds.next())
            if (namesCaption(ds.field(2).asString(), caption) || namesColumn(ds.field(2).asString(), column))
                naming << QStringLiteral("%1(%2)=%3").arg(ds.field(1).asString().trimmed(), ds.field(0).asString().trimmed(),
                                                          ds.field(2).asString().trimmed());
    if (naming.isEmpty())
        return true;
    ICommonFunction *cf = window->CommonFunction();
    const QString item = caption.isEmpty() ? column : caption;
    return cf && cf->MsgYesnoBox(QStringLiteral("以下公式引用了[%1],%2后这些公式将无法计算,请同时修改公式:\r\n").arg(item, action)
                               + naming.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n是否继续%1?").arg(action))
        == plat::IdYes;
}

void dropCaptionCache(TBaseFm *window, const QString &table)
{
    ICommonFunction *cf = window->CommonFunction();
    if (!cf)
        return;
    // The cache file is named as the caller of the caption loader spells the table.
    const QDir dir(cf->GetAppPath() + QStringLiteral("xml"));
    // Matches ignoring case, so for table "Wage" a file "wage.XML" is removed too. Without a
    // common function nothing is removed.
    for (const QString &f : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
        if (f.compare(table + QStringLiteral(".xml"), Qt::CaseInsensitive) == 0)
            QFile::remove(dir.filePath(f));
}
} // namespace wage

TFmExpreStuctEmp::TFmExpreStuctEmp(QWidget *parent)
    : TFmBillBaseFmEx(parent)
{
    setObjectName(QStringLiteral("FmExpreStuctEmp"));
    setWindowTitle(QStringLiteral("工资项目"));

    DbgExpre = new plat::DataGrid(this);
    DbgExpre->setObjectName(QStringLiteral("DbgExpre"));
    DbgExpre->setReadOnly(true);
    // Formula items stand out in blue.
    DbgExpre->setRowStyleRule([](const plat::ClientDataSet &ds, int row) {
        plat::RowStyle s;
        const plat::Field *f = ds.findField(QStringLiteral("Express"));
        if (f && !ds.valueAt(row, f->index()).toString().trimmed().isEmpty())
            s.foreground = Qt::blue;
        return s;
    });
    BodyLayout->addWidget(DbgExpre, 1);

    PanelInfo = new QWidget(this);
    PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
    auto *infoLayout = new QVBoxLayout(PanelInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    auto *hide = new QToolButton(PanelInfo);
    hide->setText(QStringLiteral("×"));
    hide->setToolTip(QStringLiteral("隐藏信息栏"));
    connect(hide, &QToolButton::clicked, PanelInfo, &QWidget::hide);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(hide);
    infoLayout->addLayout(top);
    MemoInfo = new QPlainTextEdit(PanelInfo);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    infoLayout->addWidget(MemoInfo);
    // The panel stays hidden until the structure check shows it, and its close button hides it
    // again.
    PanelInfo->hide();
    BodyLayout->addWidget(PanelInfo);

    actAu1 = addWindowAction(QStringLiteral("调整显示顺序"), QStringLiteral("调整显示顺序"), [this] {
        if (DoAdjust1(0))
            ActRefreshExecute();
    });
    actAu2 = addWindowAction(QStringLiteral("调整计算顺序"), QStringLiteral("调整计算顺序"), [this] {
        if (DoAdjust2(0))
            ActRefreshExecute();
    });
    actCheck = addWindowAction(QStringLiteral("检测结构合法性"), QStringLiteral("检测结构合法性"), [this] { actCheckExecute(); });
    ActReCreate = addWindowAction(QStringLiteral("重建标题"), QStringLiteral("重建标题"), [this] { DoCreateFilePropery(); });
    ActCopy = addWindowAction(QStringLiteral("复制"), QStringLiteral("复制结构与工式"), [this] { ActCopyExecute(); });
    // The copy action exists but is hidden.
    ActCopy->setVisible(false);
    // Each action is inserted before ActExit, so they appear in this order to the left of exit.
    for (QAction *a : {static_cast<QAction *>(actAu1), static_cast<QAction *>(actAu2), static_cast<QAction *>(actCheck),
                       static_cast<QAction *>(ActReCreate), static_cast<QAction *>(ActCopy)})
        ToolBar1->insertAction(ActExit, a);
    ckShow = new QCheckBox(QStringLiteral("&V.公式项目"), this);
    ckShow->setObjectName(QStringLiteral("ckShow"));
    ToolBar1->insertWidget(ActExit, ckShow);
    connect(ckShow, &QCheckBox::clicked, this, [this] { plat::guarded([this] { ckShowClick(); }); });
    // A double click runs the edit action, with whatever checks that action carries.
    connect(DbgExpre, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmExpreStuctEmp::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    // The base class's query is set to the same statement that loadList uses.
    FBaseSql = kListSql;
    // A number starts with precision 10 and scale 2, a text with length 10.
    AdsMain->onFieldChange(QStringLiteral("ColumnType"), [this](plat::Field &f) {
        const QString t = f.asString().trimmed().toUpper();
        if (t == QLatin1String("N")) {
            AdsMain->setValue(QStringLiteral("ColumnLen"), plat::Variant(10));
            AdsMain->setValue(QStringLiteral("ColumnPoint"), plat::Variant(2));
        } else if (t == QLatin1String("C")) {
            AdsMain->setValue(QStringLiteral("ColumnLen"), plat::Variant(10));
        }
    });
    // A number shows the decimals its column keeps, with thousands separators: a new item and
    // an item whose decimals change get the display format of their scale.
    AdsMain->onFieldChange(QStringLiteral("ColumnPoint"), [this](plat::Field &f) {
        if (AdsMain->fieldByName(QStringLiteral("ColumnType")).asString().trimmed().toUpper() != QLatin1String("N"))
            return;
        const QString format = AdsMain->fieldByName(QStringLiteral("Formats")).asString();
        const QString wanted = wage::formatForScale(format, int(f.asInteger()));
        // Writing only when the format differs leaves a format that already fits untouched.
        if (wanted != format)
            AdsMain->setValue(QStringLiteral("Formats"), plat::Variant(wanted));
    });
    DbgExpre->setDataSet(AdsMain);
    loadList();
}

void TFmExpreStuctEmp::onShow()
{
    TFmBillBaseFmEx::onShow();
    SetsUniqueTable(QStringLiteral("sysFields"));
    FTableName = QStringLiteral("sysFields");
    FKeyField = QStringLiteral("fieldid");
    loadCaptions({QStringLiteral("sysFields")}, {AdsMain});
}

void TFmExpreStuctEmp::loadList()
{
    // The status text is shown for the lifetime of this object, that is, during the fetch and the
    // setup below.
    const StatusShown status(FMainForm, QStringLiteral("正在读取工资项目..."));
    FetchData(AdsMain, kListSql);
    // The server numbers new rows: the key is never typed.
    if (plat::Field *id = AdsMain->findField(QStringLiteral("FieldId")))
        id->setRequired(false);
    setDbgrid({DbgExpre}, {QStringLiteral("结构定义")});
    loadCaptions({QStringLiteral("sysFields")}, {AdsMain});
    // A fresh fetch carries no filter, so the formula-only filter is applied again to match the
    // check box.
    ckShowClick();
}

void TFmExpreStuctEmp::ckShowClick()
{
    if (!AdsMain->isActive())
        return;
    if (ckShow->isChecked()) {
        // Keeps only rows that have a formula.
        AdsMain->setFilter(QStringLiteral("express<>''"));
        AdsMain->setFiltered(true);
    } else {
        AdsMain->setFiltered(false);
    }
}

QString TFmExpreStuctEmp::GetWageField(const QString &Prefix)
{
    // A prefix is one letter: it makes the three-character names the editor requires and
    // goes into statements as part of an identifier.
    if (Prefix.size() != 1 || !wage::isSafeIdentifier(Prefix)) {
        MsgErrBox(QStringLiteral("帐套的列名前缀[%1]不合法,只能是一个英文字母.").arg(Prefix));
        return QString();
    }
    plat::ClientDataSet used;
    // In SQL LIKE each "_" matches any single character, so with prefix "A" this returns every
    // three-character name beginning with A. Names are compared upper-cased, so the case of a
    // stored name does not matter.
    FetchData(&used, QStringLiteral("select ColumneName from sysfields where tableename='Wage' and ColumneName like %1")
                         .arg(QuotedStr(Prefix + QStringLiteral("__"))));
    QSet<QString> taken;
    if (used.isActive())
        for (used.first(); !used.eof(); used.next())
            taken.insert(used.field(0).asString().trimmed().toUpper());
    const QString name = wage::nextWageField(Prefix, [&](const QString &c) { return taken.contains(c.toUpper()); });
    if (name.isEmpty())
        MsgErrBox(QStringLiteral("已超过工资字段限制."));
    return name;
}

void TFmExpreStuctEmp::ActNewExecute()
{
    // The name and display order are settled before the row exists, so a dictionary that
    // is full creates no row at all.
    m_newName = GetWageField(QStringLiteral("A"));
    if (m_newName.isEmpty())
        plat::abortSilently();
    m_newDispNo = 1;
    // One above the highest display number: with a highest number of 12 the new item gets 13, and
    // an empty list gives 1.
    if (AdsMain->isActive() && !AdsMain->isEmpty())
        if (ICommonFunction *cf = CommonFunction())
            m_newDispNo = cf->GetFieldMaxVal(AdsMain, QStringLiteral("DispEQNo")) + 1;
    TFmBillBaseFmEx::ActNewExecute();
    ExpEdit(AdsMain);
    ActRefreshExecute();
}

void TFmExpreStuctEmp::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    // The values come from ActNewExecute's members, so a row created by any other path gets the
    // name and number stored last. A new item starts in account set 0 as a number item of table
    // Wage.
    auto set = [this](const char *f, const plat::Variant &v) { AdsMain->fieldByName(QLatin1String(f)).setValue(v); };
    set("ColumnEName", plat::Variant(m_newName));
    set("gzAccid", plat::Variant(0));
    set("TableCName", plat::Variant(QStringLiteral("工资")));
    set("TableEName", plat::Variant(kWageTable));
    set("ItemType", plat::Variant(QStringLiteral("G")));
    set("Creater", plat::Variant(Logon() ? Logon()->UserId : QString()));
    set("CreateTime", plat::Variant::fromDateTime(QDateTime::currentDateTime()));
    set("InputType", plat::Variant(QStringLiteral("0")));
    set("ColumnType", plat::Variant(QStringLiteral("N")));
    set("DispEQNo", plat::Variant(m_newDispNo));
}

void TFmExpreStuctEmp::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    ExpEdit(AdsMain);
}

void TFmExpreStuctEmp::ActDeleteExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsginfoBox(QStringLiteral("没有资料!!"));
        plat::abortSilently();
    }
    if (!askDeleteCurrent())
        return;
    const QString table = AdsMain->fieldByName(QStringLiteral("TableEName")).asString().trimmed();
    const QString column = AdsMain->fieldByName(QStringLiteral("ColumnEName")).asString().trimmed();
    const QString caption = AdsMain->fieldByName(QStringLiteral("TableCName")).asString().trimmed() + QLatin1Char('.')
        + AdsMain->fieldByName(QStringLiteral("ColumnCName")).asString().trimmed();
    // This check and the data question below both come before anything is dropped, so refusing
    // either leaves the column, its caption row and the dictionary row intact.
    if (!wage::confirmItemLeaves(this, caption, column, QStringLiteral("删除")))
        return;
    // A name that is no identifier cannot be a column of the table: only the row goes.
    if (wage::isSafeIdentifier(table) && wage::isSafeIdentifier(column)
        && wage::columnExists(this, table, column)) {
        plat::ClientDataSet data;
        FetchData(&data, QStringLiteral("select %1 from %2 where %1 is not null ").arg(column.toLower(), table));
        if (data.isActive() && !data.isEmpty()
            && MsgYesnoBox(QStringLiteral("表['%1']的['%2']有数据,如果删除该列会导至该列的所有数据(包括历史工资数据)丢失,是否继续?")
                               .arg(table, column)) != plat::IdYes)
            return;
        QString err;
        // The column and its caption row go in one batch. If it fails, the error is shown and the
        // dictionary row stays.
        if (!ExecMySql(QStringLiteral("alter table %1 drop column %2 delete from tablesProperty where tablename=%3 and fieldName=%4")
                           .arg(table, column, QuotedStr(table), QuotedStr(column)),
                       err, true)) {
            MsgErrBox(QStringLiteral("删除列失败\r\n") + err);
            return;
        }
    }
    // The user already confirmed in askDeleteCurrent, so the base delete must not ask again. The
    // destructor of Restore turns the flag back on even when the base delete ends by an exception.
    FConfirmDelete = false;
    struct Restore
    {
        bool &flag;
        ~Restore() { flag = true; }
    } restore{FConfirmDelete};
    TFmBillBaseFmEx::ActDeleteExecute();
    wage::dropCaptionCache(this, table);
}

void TFmExpreStuctEmp::ActRefreshExecute()
{
    // The order dialogs and the copy write rows behind the list's back: read them again,
    // staying on the same item.
    const plat::Variant id = AdsMain->isActive() && !AdsMain->isEmpty()
                                 ? AdsMain->fieldByName(QStringLiteral("FieldId")).value()
                                 : plat::Variant();
    loadList();
    LoadFieldLayout(QString());
    if (!id.isNull())
        AdsMain->locate(QStringLiteral("FieldId"), id);
}

void TFmExpreStuctEmp::actCheckExecute()
{
    if (!AdsMain->isActive() || AdsMain->isEmpty()) {
        MsgErrBox(QStringLiteral("没工资字段信息."));
        return;
    }
    plat::ClientDataSet names;
    FetchData(&names, QStringLiteral("select ColumnCName from sysfields where tableename='wage'"));
    PanelInfo->show();
    MemoInfo->clear();
    MemoInfo->appendPlainText(QStringLiteral("开始检测..."));
    bool similar = false;
    if (names.isActive()) {
        // Runs one query per caption. Empty captions are skipped, and the item itself is excluded
        // by the <> test.
        for (names.first(); !names.eof(); names.next()) {
            const QString n = names.field(0).asString();
            if (n.isEmpty())
                continue;
            plat::ClientDataSet like;
            FetchData(&like, QStringLiteral("select columncName from sysfields where columncName<>%1 and columncName like %2")
                                 .arg(QuotedStr(n), plat::likePattern(n)));
            if (!like.isActive() || like.isEmpty())
                continue;
            similar = true;
            MemoInfo->appendPlainText(QStringLiteral("有%1字段与[%2]类似.").arg(like.recordCount()).arg(n));
            MemoInfo->appendPlainText(QStringLiteral("它们是:"));
            for (like.first(); !like.eof(); like.next())
                MemoInfo->appendPlainText(QStringLiteral("------->") + like.field(0).asString());
        }
    }
    MemoInfo->appendPlainText(QStringLiteral("检测结束."));
    MemoInfo->appendPlainText(QString());
    MemoInfo->appendPlainText(QString());
    // The verdict sets the text colour of the whole memo: red when any similar caption was found,
    // blue otherwise.
    QPalette pal = MemoInfo->palette();
    if (similar) {
        MemoInfo->appendPlainText(QStringLiteral("检测结果:发现类似字段,这样会影响计算结果,请修正."));
        pal.setColor(QPalette::Text, Qt::red);
    } else {
        MemoInfo->appendPlainText(QStringLiteral("检测结果:正常."));
        pal.setColor(QPalette::Text, Qt::blue);
    }
    MemoInfo->setPalette(pal);
}

void TFmExpreStuctEmp::DoCreateFilePropery()
{
    if (AdsMain->isActive()) {
        // The grid is frozen while the loop moves the cursor, and the starting row is restored
        // only if its bookmark is still valid.
        const ControlsDisabled frozen(AdsMain);
        const plat::Bookmark here = AdsMain->bookmark();
        for (AdsMain->first(); !AdsMain->eof(); AdsMain->next()) {
            const QString table = AdsMain->fieldByName(QStringLiteral("TableEName")).asString();
            const QString column = AdsMain->fieldByName(QStringLiteral("ColumnEName")).asString();
            // Replaces one item's caption row: bNull takes 1 or 0 from beInput, and sFormat takes
            // the item's display format.
            const QString sql =
                QStringLiteral("delete from tablesProperty where tablename=%1 and fieldName=%2 "
                               "insert tablesProperty(tablename,FieldName,cName,bNull,sFormat) values(%1,%2,%3,%4,%5) ")
                    .arg(QuotedStr(table), QuotedStr(column),
                         QuotedStr(AdsMain->fieldByName(QStringLiteral("ColumnCName")).asString()),
                         AdsMain->fieldByName(QStringLiteral("beInput")).asBoolean() ? QStringLiteral("1") : QStringLiteral("0"),
                         QuotedStr(AdsMain->fieldByName(QStringLiteral("Formats")).asString()));
            QString err;
            // The first failure shows the statement and stops the loop. Items already written keep
            // their new rows, and the cache is still dropped below.
            if (!ExecMySql(sql, err, true)) {
                MsgErrBox(sql);
                break;
            }
        }
        if (AdsMain->bookmarkValid(here))
            AdsMain->gotoBookmark(here);
    }
    wage::dropCaptionCache(this, QStringLiteral("Wage"));
    MsginfoBox(QStringLiteral("完毕"));
}

void TFmExpreStuctEmp::ActCopyExecute()
{
    // Without edit rights the action ends here and no dialog is shown.
    if (!CheckUserPriv(RightEdit, QString()))
        return;
    int source = 0, dest = 0;
    QString prefix;
    if (!CopyExpre(source, dest, prefix))
        return;
    wage::copyItems(this, source, dest, prefix);
    // The copied rows are read back, so the list shows them.
    ActRefreshExecute();
}
