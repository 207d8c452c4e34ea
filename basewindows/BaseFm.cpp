// The root window: shell binding, rights, theme, standard actions and helpers.
#include "BaseFm.h"
#include "ModuleLookup.h"
#include "SaveChecks.h"
#include "WindowRules.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "Colors.h"
#include "DbEditors.h"
#include "IniFile.h"
#include "interfaces/Application.h"
#include "interfaces/card/CardMgr.h"
#include "interfaces/card/CardSettings.h"
#include "Dialogs.h"
#include "RefusedInput.h"
#include "Report.h"
#include "SqlQuote.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

TBaseFm::TBaseFm(QWidget *parent)
    : plat::Form(parent)
{
    // The base size is set before createActions, and the designSize property below records this
    // same size; a descendant that resizes itself no longer matches it.
    resize(698, 466);
    // Marks the size as the base window's, not the descendant's own choice: a dialog that keeps
    // it opens at the size its content needs (plat::Form::showModal).
    setProperty("designSize", QSize(698, 466));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    // Actions are made last, so each TxAction already exists when SetxActionState later walks the
    // window's children after the module id arrives.
    createActions();
}

TBaseFm::~TBaseFm() = default;

plat::Variant TBaseFm::DoAnything(const plat::Variant &, const plat::Variant &, const plat::Variant &)
{
    return plat::Variant();
}

QString TBaseFm::GetClassNameEx()
{
    return QString::fromLatin1(metaObject()->className());
}

bool TBaseFm::QueryInterface(const IID &iid, void **out)
{
    return QueryInterfaces<>(this, iid, out);
}

void TBaseFm::createActions()
{
    // TxAction carries a rights mask that SetxActionState reads; actions made by `plain` carry
    // none, so rights never enable or disable them. Handlers call through a pointer to a virtual
    // member, so a descendant's override is the one that runs.
    auto tx = [this](const QString &text, int mask, const QString &desc, void (TBaseFm::*fn)()) {
        auto *a = new TxAction(text, mask, desc, this);
        a->setObjectName(QString());
        a->setHandler([this, fn] { (this->*fn)(); });
        addAction(a);
        return a;
    };
    auto plain = [this](const QString &text, void (TBaseFm::*fn)()) {
        auto *a = new plat::Action(text, this);
        a->setHandler([this, fn] { (this->*fn)(); });
        addAction(a);
        return a;
    };
    // Several actions share one mask (the print actions all use RightPrint), so one right enables
    // or disables all of them together.
    ActPrintDgrid = tx(QStringLiteral("打印表格"), RightPrint, QStringLiteral("打印"), &TBaseFm::ActPrintDgridExecute);
    ActPrintDataSet = tx(QStringLiteral("打印数据集"), RightPrint, QStringLiteral("打印"), &TBaseFm::ActPrintDataSetExecute);
    ActReportDesign = tx(QStringLiteral("&D报表设计"), RightReportDesign, QStringLiteral("报表设计"), &TBaseFm::ActReportDesignExecute);
    ActPrintFromFile = tx(QStringLiteral("&P打印"), RightPrint, QStringLiteral("打印"), &TBaseFm::ActPrintFromFileExecute);
    ActExit = plain(QStringLiteral("&X退出"), &TBaseFm::ActExitExecute);
    ActNew = tx(QStringLiteral("&N新增"), RightNew, QStringLiteral("新增"), &TBaseFm::ActNewExecute);
    ActEdit = tx(QStringLiteral("&E修改"), RightEdit, QStringLiteral("修改"), &TBaseFm::ActEditExecute);
    ActDelete = tx(QStringLiteral("&D删除"), RightDelete, QStringLiteral("删除"), &TBaseFm::ActDeleteExecute);
    ActExportData = tx(QStringLiteral("&T数据导出"), RightExport, QStringLiteral("数据导出"), &TBaseFm::ActExportDataExecute);
    ActRefresh = plain(QStringLiteral("&R刷新"), &TBaseFm::ActRefreshExecute);
    ActOther = plain(QStringLiteral("&O扩展"), &TBaseFm::ActOtherExecute);
    ActLayout = tx(QStringLiteral("&L字段排列"), RightLayout, QStringLiteral("字段布局"), &TBaseFm::ActLayoutExecute);
    // The field-layout editor is not part of the system (docs/limitations.md): no command
    // that would only write a log entry.
    ActLayout->setVisible(false);
    ActSearch = tx(QStringLiteral("&Q查询"), RightQuery, QStringLiteral("查询"), &TBaseFm::ActSearchExecute);
    ActViewDetail = tx(QStringLiteral("&D详细资料"), RightRun, QStringLiteral("运行"), &TBaseFm::ActViewDetailExecute);
    actActHelp = plain(QStringLiteral("&H帮助"), &TBaseFm::actActHelpExecute);
    actActHelp->setToolTip(QStringLiteral("帮助"));
    // Hidden actions are skipped by SetxActionState, so the help action keeps whatever enabled
    // state it has until a descendant shows it.
    actActHelp->setVisible(false);
    ActClearIcCardid = tx(QStringLiteral("洗卡"), RightPrivileged, QStringLiteral("特权"), &TBaseFm::ActClearIcCardidExecute);
    // Actions live in the window's own action list; shortcuts work only while it is active.
    for (QAction *a : actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // X退出 is a close: the close step hands over what is typed, and over a value refused it
    // says why once and asks the window's own question ("closeAsksAboutTyping"), whichever
    // road closes the window (X退出, Esc, the title bar, the tab, the program's exit).
    plat::setCommitsTyping(ActExit, false);
    setProperty("closeAsksAboutTyping", true);
}

// Unlike the standard actions, this one carries no rights mask, so SetxActionState never touches
// it; the caller owns the enabled state.
plat::Action *TBaseFm::addWindowAction(const QString &text, const QString &hint, std::function<void()> handler)
{
    auto *a = new plat::Action(text, this);
    a->setToolTip(hint);
    a->setHandler(std::move(handler));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    return a;
}

ICommonFunction *TBaseFm::CommonFunction() const
{
    // Null until onCreate binds FMainForm and again after onDestroy; every helper below that goes
    // through it quietly does nothing in those windows of time.
    return FMainForm ? FMainForm->GetCommonFunction() : nullptr;
}

LogonInfo *TBaseFm::Logon() const
{
    return FMainForm ? FMainForm->GetLogonInfo() : nullptr;
}

int TBaseFm::MsginfoBox(const QString &Text)
{
    ICommonFunction *cf = CommonFunction();
    // Without common functions no box appears and 0 comes back, which callers cannot tell apart
    // from a real answer.
    return cf ? cf->MsginfoBox(Text) : 0;
}

int TBaseFm::MsgErrBox(const QString &Text)
{
    ICommonFunction *cf = CommonFunction();
    return cf ? cf->MsgErrBox(Text) : 0;
}

void TBaseFm::refuseSave(const plat::ClientDataSet &ds, const keskar::SaveRefusal &refusal, RefusalBox kind)
{
    // The message box runs first, so the keys are placed only after it has closed and returned
    // focus.
    kind == RefusalBox::Notice ? MsginfoBox(refusal.message) : MsgErrBox(refusal.message);
    // The keys go to the field the refusal names. A refusal of the whole record (a bill already
    // confirmed) names none the clerk could mend: the keys stay in the box they are in, its whole
    // text selected, as after every message (plat::KeysComeBack), so the next keys replace it.
    if (!refusal.field.isEmpty())
        plat::keepKeysInField(this, &ds, refusal.field);
}

void TBaseFm::refuseSave(QWidget *box, const QString &message, RefusalBox kind)
{
    // Guarded before the box is shown: if the widget is destroyed while the message is up, the
    // pointer turns null rather than dangling.
    const QPointer<QWidget> refused(box);
    kind == RefusalBox::Notice ? MsginfoBox(message) : MsgErrBox(message);
    plat::keepKeysIn(refused);
}

bool TBaseFm::selectDateByRules(TDateTime &day, const QString &caption, bool useGiven,
                               const std::function<keskar::SaveRefusal(const plat::Variant &day)> &refusalOf)
{
    ICommonFunction *cf = CommonFunction();
    if (!cf)
        return false;
    TDateTime chosen = day;
    // The first pass opens the picker on `day` only when useGiven is set; every later pass opens
    // it on the day just refused, so the clerk corrects that day instead of starting over.
    for (bool again = useGiven;; again = true) {
        // Cancelling returns false with `day` unchanged, because all the picking happens on the
        // copy `chosen`.
        if (!cf->SelectDate(chosen, caption, again))
            return false;
        // Without a refusalOf function, every picked day is accepted on the first pass.
        const keskar::SaveRefusal refusal = refusalOf ? refusalOf(plat::Variant::fromDateTime(chosen)) : keskar::SaveRefusal{};
        if (!refusal.refused())
            break;
        MsgErrBox(refusal.message);
    }
    day = chosen;
    return true;
}

bool TBaseFm::refuseRequiredLeftEmpty(plat::ClientDataSet &ds, RefusalBox kind)
{
    ICommonFunction *cf = CommonFunction();
    QString message;
    // CheckField returning true means the record was refused; no common functions count as not
    // refused, so the save goes on.
    if (!cf || !cf->CheckField(&ds, message))
        return false;
    if (!message.isEmpty()) // an empty text: the check has said why itself
        refuseSave(ds, {message, keskar::firstRequiredLeftEmpty(ds)}, kind);
    return true;
}

bool TBaseFm::keysToKeyThatExists(plat::ClientDataSet &ds, const QString &table, const QString &keyFields,
                                  const QString &refusal)
{
    QList<const plat::Field *> keys;
    // Names that match no field of ds are dropped, so "code;;bad" gives only the code field; with
    // no usable key the method returns false.
    for (const QString &name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (const plat::Field *field = ds.findField(name.trimmed()))
            keys << field;
    if (table.isEmpty() || keys.isEmpty() || !ds.isActive() || ds.isEmpty())
        return false;
    // Every row's key as it stands, and as the server names a row ("rid=7,..."): by the key it
    // had, or a new row by the key it was given. Read in place: the cursor moves only to the
    // row refused, so no row's scroll step runs for the others.
    struct RowKey
    {
        QString now;
        QString named;
        QStringList where;
        bool isNew = false;
        bool empty = true;
    };
    // A row being edited is the only one looked at (moving off it would post it).
    const int current = ds.recNo();
    // While ds is in edit or insert state, only the current row is read; the other entries keep
    // empty = true and are never counted or tested.
    const bool browsing = ds.state() == plat::DataSetState::Browse;
    QList<RowKey> rows(ds.recordCount());
    for (int n = 1; n <= ds.recordCount(); ++n) {
        if (!browsing && n != current)
            continue;
        RowKey &row = rows[n - 1];
        // A row counts as new when it was inserted, or when any key value differs from the value
        // it was loaded with, i.e. its key was changed.
        const bool inserted = ds.updateStatusAt(n - 1) == plat::UpdateStatus::Inserted;
        row.isNew = inserted;
        row.empty = false;
        QStringList now, named;
        for (const plat::Field *field : keys) {
            const plat::Variant value = ds.valueAt(n - 1, field->index());
            const plat::Variant old = ds.oldValueAt(n - 1, field->index());
            row.empty = row.empty || value.isEmptyOrNull();
            row.isNew = row.isNew || !(value == old);
            now << field->asString(value);
            // An existing row is named by its old key, the name the server uses when it refuses;
            // an inserted row has no old key, so it is named by its value.
            named << field->name() + QLatin1Char('=') + (inserted ? field->asString(value) : old.toString());
            row.where << QStringLiteral("%1=%2").arg(field->name(), plat::sqlQuoted(field->asString(value)));
        }
        // The values are joined with a separator character that is unlikely to appear in a key, so
        // keys ("A","BC") and ("AB","C") stay different.
        row.now = now.join(QChar(0x1F));
        // With keyFields "rid" and an old value 7, named is "[rid=7]", which the refusal text
        // "记录[rid=7]" contains; the first loop below matches on exactly that.
        row.named = QLatin1Char('[') + named.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    // Counts every row that has a full key, whether changed or not, so a new key equal to an
    // untouched row's key also counts as twice.
    QHash<QString, int> rowsHolding;
    for (const RowKey &row : std::as_const(rows))
        if (!row.empty)
            ++rowsHolding[row.now];
    // A row's new key clashes when another row of the data set has it, or the table holds it.
    auto clashes = [&](int n) {
        const RowKey &row = rows[n - 1];
        // Untouched rows and rows with any part of the key empty never clash; an empty key is left
        // for the required-field check to deal with.
        if (!row.isNew || row.empty)
            return false;
        if (rowsHolding.value(row.now) > 1)
            return true;
        plat::ClientDataSet held;
        // One server count per row tested, with each key value quoted by sqlQuoted and the
        // conditions joined with "and"; a failed fetch counts as no clash.
        return FetchData(&held, QStringLiteral("select count(*) from %1 where %2").arg(table, row.where.join(QStringLiteral(" and "))))
            && !held.isEmpty() && held.field(0).asInteger() > 0;
    };
    // Three passes in order of preference: a row the refusal text names, then the current row,
    // then the first clashing row; each pass runs only while nothing has been found yet.
    int refused = 0;
    for (int n = 1; n <= rows.size() && !refused; ++n)
        if (!refusal.isEmpty() && refusal.contains(rows[n - 1].named, Qt::CaseInsensitive) && clashes(n))
            refused = n;
    // current is 0 when ds has no current record, so this pass is skipped.
    if (!refused && current > 0 && clashes(current))
        refused = current;
    for (int n = 1; n <= rows.size() && !refused; ++n)
        if (clashes(n))
            refused = n;
    if (!refused)
        return false;
    // The cursor moves only in browse state; in edit state the refused row is already the current
    // one.
    if (browsing && refused != current)
        ds.setRecNo(refused);
    // Tries each key field in turn and stops at the first one whose box or grid cell can take the
    // keys; false when none of them can.
    for (const plat::Field *field : keys)
        if (plat::keepKeysInField(this, &ds, field->name()))
            return true;
    return false;
}

int TBaseFm::MsgYesnoBox(const QString &Text)
{
    ICommonFunction *cf = CommonFunction();
    // Without common functions the answer is No, so a question such as askDeleteCurrent never goes
    // ahead.
    return cf ? cf->MsgYesnoBox(Text) : plat::IdNo;
}

bool TBaseFm::askDeleteCurrent()
{
    return MsgYesnoBox(QStringLiteral("你确定要删除当前记录吗?")) == plat::IdYes;
}

bool TBaseFm::onCloseQuery()
{
    if (!holdsPendingChanges())
        return true;
    ICommonFunction *cf = CommonFunction();
    // Without common functions the answer counts as Cancel, so the window stays open rather than
    // losing the changes or storing them without being asked.
    switch (cf ? cf->MsgYesnoCancelBox(QStringLiteral("数据已修改,是否保存?")) : int(plat::IdCancel)) {
    case plat::IdYes:
        // A value refused cannot be stored: the window stays with the keys in its box, to mend
        // it and store it then. A store that is refused has shown why; the window stays with
        // what was typed.
        return !closingOverRefusedText() && storePendingChanges();
    case plat::IdNo:
        return true;
    default:
        return false;
    }
}

bool TBaseFm::onCloseOverRefusedText()
{
    return MsgYesnoBox(QStringLiteral("是否退出?")) == plat::IdYes;
}

void TBaseFm::WriteLog(const QString &Text, int Code)
{
    // Without a shell the entry is dropped; the class name is sent as the module so the log names
    // the concrete window.
    if (FMainForm)
        FMainForm->WriteLog(Text, GetClassNameEx(), Code);
}

// ---- lifecycle -------------------------------------------------------------------

void TBaseFm::onCreate()
{
    // Bound before everything below: AddMyVarList reads the logon through it, and SetEditMode is
    // called on it.
    FMainForm = ApplicationMainFormIntf();
    // A window a module keeps for reuse (made without an owner) goes with the main window it
    // was made under, so it never serves a main window that is gone.
    if (!parent())
        if (QObject *main = ApplicationMainForm())
            connect(main, &QObject::destroyed, this, [this] { delete this; });
    // The three scratch data sets are children of the window and are deleted with it; each helper
    // below reuses its own one and overwrites its rows on every call.
    FAdsTemp1 = new plat::ClientDataSet(this);
    FAdsTemp2 = new plat::ClientDataSet(this);
    FAdsTemp3 = new plat::ClientDataSet(this);
    // Cleared before the standard variables are added, so the list starts from only those.
    FVarList.clear();
    AddMyVarList();
    if (FMainForm)
        FMainForm->SetEditMode(EmBrowse);
    setDialogMode(false);
    FPickMode = false;
}

void TBaseFm::onShow()
{
    // Lists are filled before the links refresh, because a combo box can show its field's value
    // only once that value is among its items.
    FillLists();
    // The lists' editors show their field again, now that the items are there.
    for (plat::FieldLink *link : findChildren<plat::FieldLink *>())
        if (link->dataSet() && qobject_cast<QComboBox *>(link->parent()))
            link->refresh();
    if (FMainForm) {
        // Captions are saved before they are loaded, so the order of these two calls matters.
        FMainForm->SaveControlCaptions(this);
        FMainForm->LoadControlCaptions(this);
    }
    // The theme is applied last, over the captions and lists the steps above have just set.
    doChangeTheme();
}

void TBaseFm::onActivate()
{
    onNoitifyEx();
}

void TBaseFm::onModuleId(int moduleId)
{
    // Stored before SetxActionState, which checks rights against FModuleId; both notifications
    // then see the id and the action states already set.
    FModuleId = moduleId;
    SetxActionState();
    onNoitify();
    onNoitifyEx();
}

void TBaseFm::onThemeChanged()
{
    doChangeTheme();
}

void TBaseFm::onDestroy()
{
    // After this, CommonFunction, Logon, FetchData and WriteLog all quietly fall back to their
    // defaults.
    FMainForm = nullptr;
}

void TBaseFm::doChangeTheme()
{
    if (!FMainForm)
        return;
    FMainForm->LoadTheme(this);
    // The palette changes only when the theme has a colour; otherwise the window keeps whatever
    // palette it had before.
    if (const std::optional<QColor> c = themeFormColor()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, *c);
        setPalette(p);
        setAutoFillBackground(true);
    }
}

std::optional<QColor> TBaseFm::themeFormColor() const
{
    const Theme *t = FMainForm ? FMainForm->GetTheme() : nullptr;
    // A zeroed record means no theme was chosen: keep the platform's window colour
    // rather than painting every window black.
    if (t && t->FormColor != 0 && (t->FormColor & 0xFF000000) == 0)
        return plat::colorFromValue(t->FormColor);
    return std::nullopt;
}

void TBaseFm::SetTheme(bool Flag, QWidget *Container)
{
    if (!Container)
        return;
    // Read once for the whole walk; the recursion below reads it again in each container, getting
    // the same theme.
    const std::optional<QColor> colour = themeFormColor();
    for (QWidget *child : Container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (!button) {
            // Non-button widgets are containers to descend into; buttons are styled but their own
            // children are not walked.
            SetTheme(Flag, child);
            continue;
        }
        // Check boxes and radio buttons fall through both casts: Flag does not touch them, and
        // they get only the colour.
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->setFlat(Flag);
        else if (auto *tool = qobject_cast<QToolButton *>(button))
            tool->setAutoRaise(Flag);
        if (colour) {
            QPalette p = button->palette();
            p.setColor(QPalette::Button, *colour);
            p.setColor(QPalette::Window, *colour);
            button->setPalette(p);
            button->setAutoFillBackground(true);
        }
    }
}

// ---- rights -------------------------------------------------------------------------

void TBaseFm::SetxActionState()
{
    ICommonFunction *cf = CommonFunction();
    for (TxAction *a : findChildren<TxAction *>()) {
        if (!a->isVisible())
            continue;
        // With no module id (0) or no common functions, every visible TxAction is disabled,
        // whatever its mask.
        a->setEnabled(cf && FModuleId > 0 ? cf->CheckUserPriv(FModuleId, a->FPopedom) : false);
    }
}

plat::ClientDataSet *TBaseFm::moduleCache(const QString &fileName)
{
    // An empty path (no common functions) fails this test too, so no cache is read.
    if (!QFileInfo::exists(fileName))
        return nullptr;
    // The caller owns the result and deletes it when done; the window is also set as its parent.
    auto *ds = new plat::ClientDataSet(this);
    // A file that cannot be loaded is treated the same as a missing one: null, and the caller
    // falls back to asking the server.
    try {
        ds->loadFromFile(fileName);
    } catch (...) {
        delete ds;
        return nullptr;
    }
    return ds;
}

static QString cachePath(ICommonFunction *cf)
{
    return cf ? QDir(cf->GetAppPath()).filePath(QStringLiteral("xml/modulelist")) : QString();
}

bool TBaseFm::CheckUserPriv(const QString &ModuleName)
{
    const QString name = ModuleName.isEmpty() ? GetClassNameEx() : ModuleName;
    LogonInfo *li = Logon();
    const QString user = li ? li->UserId : QString();
    // The cache is consulted only for a module named explicitly; the window's own class always
    // goes to the server.
    if (!ModuleName.isEmpty()) {
        if (plat::ClientDataSet *ds = moduleCache(cachePath(CommonFunction()))) {
            std::unique_ptr<plat::ClientDataSet> owner(ds);
            for (ds->first(); !ds->eof(); ds->next()) {
                const QString rowName = ds->fieldByName(QStringLiteral("ModuleName")).asString();
                const QString rowUser = ds->fieldByName(QStringLiteral("Userid")).asString();
                // The shell's cache holds the module list and the user, not always the rights:
                // without a Popedom column the server answers.
                const plat::Field *popedom = ds->findField(QStringLiteral("Popedom"));
                // The name is matched without regard to case, the user exactly; the first row that
                // matches and has a Popedom column decides the answer, and later rows are not
                // read.
                if (rowName.compare(name, Qt::CaseInsensitive) == 0 && rowUser == user && popedom)
                    return keskar::holdsAllBits(int(popedom->asInteger()), RightPrivileged | RightRun);
            }
        }
    }
    // Reached when no cache row decided, including when the cache lacks a Popedom column for every
    // row.
    return CheckUserPriv(RightPrivileged, name);
}

bool TBaseFm::CheckUserPriv(int Right, const QString &ModuleName)
{
    // No shell means no right.
    if (!FMainForm)
        return false;
    const QString name = ModuleName.isEmpty() ? GetClassNameEx() : ModuleName;
    LogonInfo *li = Logon();
    plat::ClientDataSet *q = FMainForm->GetAdsQry();
    if (!q)
        return false;
    if (!FetchData(q, keskar::userPrivSql(li ? li->UserId : QString(), name, Right)))
        return false;
    // Any row returned counts as the right being held; the query text from userPrivSql decides
    // which rows come back.
    return q->recordCount() > 0;
}

void TBaseFm::RunBpl(const QString &ModuleString, bool Silent)
{
    QString package, className;
    // A string that does not split into a package and a class name does nothing, without any
    // message.
    if (!keskar::splitModuleString(ModuleString, &package, &className) || !FMainForm)
        return;
    LogonInfo *li = Logon();
    const QString user = li ? li->UserId : QString();
    int id = 0;
    if (plat::ClientDataSet *ds = moduleCache(cachePath(CommonFunction()))) {
        std::unique_ptr<plat::ClientDataSet> owner(ds);
        QList<keskar::ModuleRow> rows;
        for (ds->first(); !ds->eof(); ds->next()) {
            keskar::ModuleRow r;
            r.moduleId = int(ds->fieldByName(QStringLiteral("Moduleid")).asInteger());
            r.moduleBpl = ds->fieldByName(QStringLiteral("ModuleBpl")).asString();
            r.moduleName = ds->fieldByName(QStringLiteral("ModuleName")).asString();
            r.userId = ds->fieldByName(QStringLiteral("Userid")).asString();
            rows << r;
        }
        // An id below 1 from the cache means no match; the server is asked next, below.
        id = keskar::moduleIdFromRows(rows, package, className, user);
    }
    if (id < 1) {
        plat::ClientDataSet *q = FMainForm->GetAdsQry();
        if (q && FetchData(q, keskar::moduleIdSql(package, className)) && !q->isEmpty())
            id = int(q->field(0).asInteger());
    }
    if (id < 1) {
        if (!Silent)
            MsginfoBox(QStringLiteral("模块列表[ModuleList]里不存在") + className + QStringLiteral("包的") + package
                       + QStringLiteral("文件!,请联系开发商"));
        // Reached whenever no id was found; the message depends on Silent, but this call does not.
        plat::abortSilently();
    }
    ICommonFunction *cf = CommonFunction();
    // The right asked for here is 1 on the found module id, whatever right the window itself
    // holds.
    if (!cf || !cf->CheckUserPriv(id, 1)) {
        if (!Silent)
            MsgErrBox(QStringLiteral("[") + user + QStringLiteral("]没有被授权运行功能,请联系系统管理员!"));
        plat::abortSilently();
    }
    // Reached only with an id of 1 or more and that right granted.
    FMainForm->OpenModule(package, className, id, false);
}

// ---- report variables --------------------------------------------------------------------

void TBaseFm::AddMyVarList()
{
    // Without a logon the fields stay default, so the standard variables are still added, with
    // empty logon values.
    keskar::LogonFields f;
    if (LogonInfo *l = Logon()) {
        f.userId = l->UserId;
        f.userName = l->UserName;
        f.cmpName = l->cCmpName;
        f.deptId = l->DeptId;
        f.deptName = l->DeptName;
        f.codeNo = l->CodeNo;
        f.areaName = l->AreaName;
        f.address = l->Address;
        f.postCode = l->PostCode;
        f.tel = l->Tel;
        f.fax = l->Fax;
        f.web = l->Web;
        f.linkMan = l->LinkMan;
        f.email = l->EMail;
    }
    // The current time is taken when this runs (in onCreate), not when a report is printed.
    FVarList.addStandard(f, QDateTime::currentDateTime());
    // Every print fills these in, also one made without this window's list (a grid print).
    if (Logon())
        plat::setStandardReportVariables(FVarList.lines());
}

void TBaseFm::AddVarList(const QString &Name, const QString &Value)
{
    FVarList.add(Name, Value);
}

// ---- data helpers ----------------------------------------------------------------------------

std::function<bool(plat::ClientDataSet &, const QString &)> TBaseFm::rowFetch()
{
    return [this](plat::ClientDataSet &ds, const QString &sql) { return FetchData(&ds, sql); };
}

bool TBaseFm::FetchData(plat::ClientDataSet *ds, const QString &sql)
{
    if (!ds || !FMainForm)
        return false;
    // The data sets are reused (the FAdsTemp sets, the shell's query set), so an index order left
    // over from an earlier use is cleared before the new rows arrive.
    ds->setIndexFieldNames(QString());
    ds->setCommandText(sql);
    return FMainForm->GetDataInto(sql, *ds);
}

bool TBaseFm::ExecMySql(const QString &Sql, QString &Err, bool InTran)
{
    return FMainForm && FMainForm->ExecMySQL(Sql, Err, InTran);
}

bool TBaseFm::DeleteTable(const QString &TableName, const QString &KeyField, const QString &KeyValue)
{
    QString err;
    try {
        // Only exceptions of type std::exception are caught here; a plain false from the server
        // returns false without a box, with its text in err.
        return ExecMySql(keskar::deleteTableSql(TableName, KeyField, KeyValue), err, false);
    } catch (const std::exception &e) {
        MsginfoBox(QStringLiteral("函数名:[DeleteTable(sTableName,sPrimaryKey,sPrimaryVal :string]\r删除记录失败!,"
                                  "表名[%1],主键[%2],键值[%3]\r原始信息:\r%4")
                       .arg(TableName, KeyField, KeyValue, QString::fromUtf8(e.what())));
        return false;
    }
}

bool TBaseFm::GetapzqStatus(const QString &Period)
{
    // No rows, or a failed fetch, reads as false.
    if (!FetchData(FAdsTemp1, keskar::periodClosedSql(Period)) || FAdsTemp1->isEmpty())
        return false;
    return FAdsTemp1->field(0).asBoolean();
}

double TBaseFm::GetGoodsPrice(const QString &GoodsId, int Kind, const QString &Party)
{
    // Reads FAdsTemp2, not FAdsTemp1, so a caller iterating FAdsTemp1 rows can call it without
    // losing them; CheckDetail calls it once per detail line.
    if (!FetchData(FAdsTemp2, keskar::goodsPriceSql(GoodsId, Kind, Party)) || FAdsTemp2->isEmpty())
        return 0;
    LogonInfo *li = Logon();
    // Rounded to the logon's decimal places, or 2 without a logon; with 3 places, 1.23456 becomes
    // 1.235.
    return RoundEx(FAdsTemp2->field(0).asFloat(), li ? li->pointlen : 2);
}

double TBaseFm::GetInGoodsPrice(const QString &GoodsId)
{
    if (!FetchData(FAdsTemp1, keskar::inGoodsPriceSql(GoodsId)) || FAdsTemp1->isEmpty())
        return 0;
    return FAdsTemp1->field(0).asFloat();
}

bool TBaseFm::QueryGoods(const QString &Text, QString &GoodsId)
{
    // One row is taken directly; several rows open the goods picker over FAdsTemp3; no rows leave
    // GoodsId untouched.
    if (FetchData(FAdsTemp3, keskar::queryGoodsSql(Text))) {
        if (FAdsTemp3->recordCount() == 1) {
            GoodsId = FAdsTemp3->fieldByName(QStringLiteral("Goodsid")).asString();
        } else if (FAdsTemp3->recordCount() > 1) {
            if (ICommonFunction *cf = CommonFunction())
                cf->SelectGoodsinfo(GoodsId, FAdsTemp3);
        }
    }
    // The result reports whatever GoodsId holds at the end, including a value the caller passed in
    // when nothing was found.
    return !GoodsId.isEmpty();
}

GoodsStockLayer TBaseFm::GetGoodsStock(const QString &GoodsId, const QString &DeptId)
{
    GoodsStockLayer r;
    LogonInfo *li = Logon();
    const QString sql = keskar::goodsStockSql(GoodsId, DeptId, li ? li->PriceMode : 0);
    // An empty statement from goodsStockSql (nothing to ask) gives a zero layer, as does a fetch
    // with no rows.
    if (sql.isEmpty() || !FetchData(FAdsTemp1, sql) || FAdsTemp1->isEmpty())
        return r;
    r.Qty = FAdsTemp1->fieldByName(QStringLiteral("Qty")).asFloat();
    r.Price = FAdsTemp1->fieldByName(QStringLiteral("Price")).asFloat();
    return r;
}

bool TBaseFm::CheckDetail(TBillType BillType, const QString &BillNo, const QString &DeptId,
                          plat::ClientDataSet *Detail, int &Declined, int &Updated,
                          const std::function<double(double Qty, double Price)> &LineAmount)
{
    Declined = 0;
    Updated = 0;
    if (!Detail || !Detail->isActive() || Detail->isEmpty())
        return false;
    // Any other bill type returns false at once, as does an empty or closed detail set; the
    // counters then stay 0.
    if (BillType != tbStockout && BillType != tbStockMove)
        return false;
    const QString dtl = BillType == tbStockout ? QStringLiteral("stockoutDtl") : QStringLiteral("stockMoveDtl");
    const QString mst = BillType == tbStockout ? QStringLiteral("stockout") : QStringLiteral("StockMove");
    // Kind 2 for an issue and 1 for a transfer; this is passed on to GetGoodsPrice.
    const int kind = BillType == tbStockout ? 2 : 1;
    // The guard stops controls bound to Detail from following the cursor through every line, and
    // re-enables them at scope end, also when an exception leaves the loop.
    ControlsDisabled guard(Detail);
    for (Detail->first(); !Detail->eof(); Detail->next()) {
        const QString goods = Detail->fieldByName(QStringLiteral("Goodsid")).asString();
        const int item = int(Detail->fieldByName(QStringLiteral("itemNo")).asInteger());
        const double price = Detail->fieldByName(QStringLiteral("price")).asFloat();
        const double stock = GetGoodsPrice(goods, kind, DeptId);
        // Exact comparison: any difference at all in the stored price leads to a question for that
        // line.
        if (stock == price)
            continue;
        const QString q = QStringLiteral("项次[%1] 在[%2]号仓库里,物品[%3]的库存单价为%4,与当前单价%5不符,是否更新?\r\n\r\n"
                                         "如果不更新,有可能造成出库成本与现实成本不符\r\n=====>是否更新单价?")
                              .arg(QString::number(item), DeptId, goods, QString::number(stock, 'f', 2),
                                   QString::number(price, 'f', 2));
        if (MsgYesnoBox(q) != plat::IdYes) {
            ++Declined;
            continue;
        }
        QString err;
        // The whole proposed price (it carries the company's decimals, not two), and the
        // amount the window's line rule gives the line's quantity at it.
        const double amount = LineAmount(Detail->fieldByName(QStringLiteral("Qty")).asFloat(), stock);
        const QString sql = QStringLiteral("update %1 set price=%2,Amount=%3 where BillNo=%4 and goodsid=%5 and itemNo=%6 ")
                                .arg(dtl, QString::number(stock, 'f', 6), QString::number(amount, 'f', 8),
                                     keskar::sqlLiteral(BillNo), keskar::sqlLiteral(goods), QString::number(item));
        // Each line is its own statement, so a failed line shows its error and the loop goes on to
        // the next line.
        if (ExecMySql(sql, err, true))
            ++Updated;
        else
            MsgErrBox(err);
    }
    // Totals are updated only when at least one line changed, so declined lines keep the master's
    // figures as they were.
    if (Updated > 0) {
        // An amount the clerk typed on a line not answered is the document's figure: only
        // the totals follow the lines.
        QString err;
        const QString b = keskar::sqlLiteral(BillNo);
        const QString sql = QStringLiteral("update %2 set "
                                           "GoodsAmt=(select sum(Amount) from %1 where billNo=s.billNo),  "
                                           "goodsQty=(select sum(Qty) from %1 where billNo=s.billNo) from %2 s where s.billNo=%3")
                                .arg(dtl, mst, b);
        if (!ExecMySql(sql, err, true))
            MsgErrBox(err);
    }
    // True means the check ran to the end, even if every line was declined or failed; the counters
    // tell the outcome.
    return true;
}

// ---- virtual steps and actions ---------------------------------------------------------------

bool TBaseFm::Query(plat::ClientDataSet *)
{
    return false;
}

void TBaseFm::ActExitExecute()
{
    // A close and nothing else, so onCloseQuery still asks about pending changes.
    close();
}

void TBaseFm::ActNewExecute()
{
    // Only a log entry; a descendant's override does the real work after calling this.
    WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]新增单据"), 2);
}

void TBaseFm::ActEditExecute()
{
    WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]编辑单据"), 3);
}

void TBaseFm::ActExportDataExecute()
{
    WriteLog(QStringLiteral("模块名：[") + windowTitle() + QStringLiteral("]导出数据"), 8);
}

void TBaseFm::ActReportDesignExecute()
{
    WriteLog(QStringLiteral("模块名: [") + windowTitle() + QStringLiteral(" ]设计报表"), 6);
}

void TBaseFm::ActLayoutExecute()
{
    WriteLog(QStringLiteral("模块名: [") + windowTitle() + QStringLiteral(" ]查询"), 7);
}

void TBaseFm::ActPrintFromFileExecute()
{
    // Changes the current directory of the whole process, which affects every relative path
    // resolved afterwards.
    if (ICommonFunction *cf = CommonFunction())
        QDir::setCurrent(cf->GetAppPath());
}

void TBaseFm::ActSearchExecute()
{
    // An empty module string does nothing; otherwise the module opens with messages shown.
    if (!ActSearch->FModuleFile.isEmpty())
        RunBpl(ActSearch->FModuleFile, false);
}

QString TBaseFm::cardSettingsFile()
{
    // A relative name; ActClearIcCardidExecute resolves it against the application path.
    return QStringLiteral("MemberCard.ini");
}

void TBaseFm::ActClearIcCardidExecute()
{
    ICommonFunction *cf = CommonFunction();
    TCardMgr *mgr = cf ? cf->GetMcCard() : nullptr;
    if (!mgr) {
        MsgErrBox(QStringLiteral("初始化读卡类失败!"));
        return;
    }
    if (MsgYesnoBox(QStringLiteral("洗卡功能是清除会员卡的信息及会员卡金额的一功能，是否继续？")) != plat::IdYes)
        return;
    QString typed;
    // The return value is ignored; a cancelled entry leaves `typed` empty, which the check below
    // refuses unless it happens to match.
    cf->InputQueryEx(QStringLiteral("提示"), QStringLiteral("请输入密码:"), typed, true);
    // The password is a setting kept only as a digest; a wrong entry does nothing.
    const CardSettings settings = CardSettings::load(QDir(cf->GetAppPath()).filePath(cardSettingsFile()));
    // A wrong password returns without any message.
    if (!settings.matchesClearPassword(typed))
        return;
    mgr->ClearIc();
}

// ---- small helpers ----------------------------------------------------------------------------

StatusShown::StatusShown(IMainForm *mainForm, const QString &text)
    : m_main(mainForm)
{
    // With no shell, both the constructor and the destructor do nothing.
    if (m_main)
        m_main->ShowStatus(text);
}

StatusShown::~StatusShown()
{
    if (m_main)
        m_main->ClearStatus();
}

ControlsDisabled::ControlsDisabled(plat::ClientDataSet *ds)
    : m_ds(ds)
{
    // Pairs with the destructor, so controls are re-enabled once per guard, even on an early
    // return.
    if (m_ds)
        m_ds->disableControls();
}

ControlsDisabled::~ControlsDisabled()
{
    if (m_ds)
        m_ds->enableControls();
}

bool focusInGrid()
{
    // Walks up the parents, so an editor open inside a view's cell also counts as the grid.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return true;
    return false;
}
