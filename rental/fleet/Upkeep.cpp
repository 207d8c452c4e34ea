/*
 * Provides the list, editor and query dialog shared by the truck upkeep registers. Each is driven
 * by an UpkeepKind that gives the table, keys, fields, conditions and SQL. The list shows the
 * truck tree beside a read-only grid, and a tree click reloads the grid for that truck. New and
 * Edit open the kind's editor through upkeepEdit. Search opens the kind's query dialog through
 * upkeepSearch, then reloads the grid with the returned fragment. The editor and the dialog build
 * one widget per field or condition from the kind. One editor and one dialog are kept per kind,
 * chosen by the kind object's address.
 */
#include "Upkeep.h"
#include "SaveChecks.h"
#include "PersonChoices.h"
#include "EmployeePick.h"
#include "TruckPick.h"
#include "FieldGrid.h"

#include "FleetPicks.h"
#include "TruckTree.h"

#include "WhereFragment.h"
#include "SqlText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DateRange.h"
#include "DbEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using arnolt::UpkeepConditionKind;
using arnolt::UpkeepFieldKind;
using plat::DataSetState;

// ---- list ------------------------------------------------------------------------

TFmCarUpkeep::TFmCarUpkeep(const arnolt::UpkeepKind &kind, QWidget *parent)
    : TFmBillBaseFmEx(parent)
    , m_kind(kind)
{
    // The object name is the list class name without its first letter, so a listClass of "TFmX"
    // gives "FmX".
    setObjectName(kind.listClass.mid(1));
    setWindowTitle(kind.caption);
    tvCars = new QTreeWidget(this);
    tvCars->setObjectName(QStringLiteral("tvCars"));
    tvCars->setHeaderHidden(true);
    DbgMain = new plat::DataGrid(this);
    DbgMain->setObjectName(QStringLiteral("DbgMain"));
    DbgMain->setReadOnly(true);
    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tvCars);
    split->addWidget(DbgMain);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 700});
    BodyLayout->addWidget(split, 1);
    connect(tvCars, &QTreeWidget::itemClicked, this, [this] { plat::guarded([this] { tvCarsClick(); }); });
    // A double click takes the same path as the Edit action.
    connect(DbgMain, &QAbstractItemView::doubleClicked, this, [this] { ActEdit->execute(); });
}

void TFmCarUpkeep::onCreate()
{
    TFmBillBaseFmEx::onCreate();
    // FBaseSql is the kind's unfiltered list SQL.
    FBaseSql = m_kind.listSql();
    // The register keeps dates only: a time typed or defaulted is dropped.
    AdsMain->onFieldChange(m_kind.dateFields.join(QLatin1Char(';')), [this](plat::Field &f) {
        const QDateTime t = f.value().toDateTime();
        if (t.isValid() && t.time() != QTime(0, 0))
            AdsMain->setValue(f.name(), plat::Variant::fromDateTime(t.date().startOfDay()));
    });
    // A truck number typed into the editor fills the entry as a picked truck does.
    arnolt::lookUpTypedTrucks(*this, AdsMain, m_kind.truckSetsOperators);
    DbgMain->setDataSet(AdsMain);
}

void TFmCarUpkeep::onShow()
{
    TFmBillBaseFmEx::onShow();
    // The table and key are set on show, before FillCars and the first opendb.
    SetsUniqueTable(m_kind.table);
    FTableName = m_kind.table;
    FKeyField = m_kind.keyFields;
    FillCars();
    opendb();
}

void TFmCarUpkeep::FillCars()
{
    arnolt::fillTruckTree(this, tvCars);
}

void TFmCarUpkeep::load(const QString &sql)
{
    FetchData(AdsMain, sql);
    // Grid titles and the saved field layout are set up only on the first load, since later loads
    // keep the same columns. Captions are reloaded on every load.
    if (!m_gridSetUp) {
        m_gridSetUp = true;
        setDbgrid({DbgMain}, {m_kind.gridTitle});
        LoadFieldLayout(QString());
    }
    loadCaptions({m_kind.table}, {AdsMain});
}

void TFmCarUpkeep::opendb(const QString &CarNo)
{
    load(m_kind.listSql(CarNo));
}

void TFmCarUpkeep::tvCarsClick()
{
    const auto truck = arnolt::truckOf(tvCars->currentItem());
    // The root node or no node passes an empty number, the same as opendb's default.
    opendb(truck ? truck->carNo : QString());
}

void TFmCarUpkeep::AdsMainNewRecord()
{
    TFmBillBaseFmEx::AdsMainNewRecord();
    // Today at midnight, matching the date-only rule applied to date fields.
    const QDateTime today = QDate::currentDate().startOfDay();
    for (const QString &f : m_kind.todayFields)
        AdsMain->setValue(f, plat::Variant::fromDateTime(today));
    // Only kinds with userIsOp1 put the entering user into op1. A user who matches no staff member
    // gets an empty value.
    if (m_kind.userIsOp1)
        AdsMain->setValue(QStringLiteral("op1"), plat::Variant(userAsStaff()));
    // A new record starts on the truck chosen in the tree.
    if (const auto truck = arnolt::truckOf(tvCars->currentItem()))
        arnolt::fillTruck(*AdsMain, {truck->carId, truck->carNo, {}, truck->pumps}, false);
}

namespace {
// Only staff rows with bsys=0 and rylb='在职'; this same list fills the operator combo boxes in the
// editor.
const char *const kStaffSql = "select Empno,Empcname from employees where bsys=0 and rylb='在职'";
}

// The person entering the record, as one of the staff the operator list offers: the work
// number that is the user's id, else the one staff member of the user's name. A user who is
// none of them leaves the box empty for the clerk to choose, never a user id the list lacks.
QString TFmCarUpkeep::userAsStaff()
{
    const auto *logon = Logon();
    // With no logon or an empty user id, no lookup is made.
    if (!logon || logon->UserId.isEmpty())
        return QString();
    QString who = QStringLiteral("Empno=") + QuotedStr(logon->UserId);
    // Without a user name, the lookup matches by work number alone.
    if (!logon->UserName.trimmed().isEmpty())
        who += QStringLiteral(" or Empcname=") + QuotedStr(logon->UserName.trimmed());
    plat::ClientDataSet staff;
    if (!FetchData(&staff, QString::fromUtf8(kStaffSql) + QStringLiteral(" and (") + who + QLatin1Char(')')))
        return QString();
    QStringList byName;
    for (staff.first(); !staff.eof(); staff.next()) {
        const QString no = staff.field(0).asString();
        // A work number equal to the user id, ignoring case, wins at once, even if it comes after
        // rows that matched by name.
        if (no.compare(logon->UserId, Qt::CaseInsensitive) == 0)
            return no;
        byName << no;
    }
    // Without an id match, exactly one name match is needed. Two staff members of the same name
    // leave the box empty.
    return byName.size() == 1 ? byName.first() : QString();
}

void TFmCarUpkeep::ActNewExecute()
{
    TFmBillBaseFmEx::ActNewExecute();
    // The base action runs first and the editor opens afterwards.
    upkeepEdit(m_kind, AdsMain);
}

void TFmCarUpkeep::ActEditExecute()
{
    TFmBillBaseFmEx::ActEditExecute();
    upkeepEdit(m_kind, AdsMain);
}

void TFmCarUpkeep::ActSearchExecute()
{
    QString where;
    // The grid is reloaded only when the dialog closed with OK.
    if (upkeepSearch(m_kind, where))
        load(m_kind.searchSql(where));
}

// ---- editor ----------------------------------------------------------------------

TFmCarUpkeepEd::TFmCarUpkeepEd(const arnolt::UpkeepKind &kind, QWidget *parent)
    : TFmBillBaseEd(parent)
    , m_kind(kind)
{
    setObjectName(kind.editClass.mid(1));
    setWindowTitle(kind.caption);
    resize(560, 420);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(14, 10, 14, 6);
    int row = 0;
    // One grid row per field, in the kind's order. The widget type follows the field kind.
    for (const arnolt::UpkeepField &f : kind.fields) {
        QWidget *w = nullptr;
        switch (f.kind) {
        case UpkeepFieldKind::TruckId: {
            // Shown only, whatever the field says: the truck's number decides it.
            auto *e = new plat::DbEdit(this);
            e->setReadOnly(true);
            w = e;
            break;
        }
        case UpkeepFieldKind::TruckNo: {
            auto *e = new plat::DbButtonEdit(this);
            e->setButtonHandler([this](plat::ClientDataSet &) { pickTruck(); });
            w = e;
            break;
        }
        case UpkeepFieldKind::Goods: {
            auto *e = new plat::DbButtonEdit(this);
            const QString field = f.field;
            e->setButtonHandler([this, field](plat::ClientDataSet &) { pickGoods(field); });
            w = e;
            break;
        }
        case UpkeepFieldKind::Date:
            w = new plat::DbDateEdit(this);
            break;
        case UpkeepFieldKind::Money:
            w = new plat::DbNumberEdit(this);
            break;
        case UpkeepFieldKind::Check:
            w = new plat::DbCheckBox(f.caption, this);
            break;
        case UpkeepFieldKind::Operator:
            w = new plat::DbComboBox(this);
            break;
        case UpkeepFieldKind::Memo:
            w = new plat::DbMemo(this);
            w->setMaximumHeight(60);
            break;
        case UpkeepFieldKind::Text:
            w = new plat::DbEdit(this);
            break;
        }
        w->setObjectName(QStringLiteral("Ed") + f.field);
        // The key is the field name in lower case; bindFields and fillOperators look widgets up by
        // the same rule.
        editors.insert(f.field.toLower(), w);
        // A check box shows its own caption, so it gets no label on the left.
        if (f.kind != UpkeepFieldKind::Check)
            grid->addWidget(new QLabel(f.caption, this), row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(w, row, 1);
        ++row;
    }
    grid->setRowStretch(row, 1);
    BodyLayout->addLayout(grid, 1);
}

void TFmCarUpkeepEd::fillOperators()
{
    QList<keskar::Person> staff;
    plat::ClientDataSet rows;
    // Staff rows are fetched once and every Operator combo gets the same list. If the fetch fails,
    // the combos are filled with an empty list.
    if (FetchData(&rows, QString::fromUtf8(kStaffSql)))
        for (rows.first(); !rows.eof(); rows.next())
            staff << keskar::Person{rows.field(0).asString(), rows.field(1).asString()};
    for (const arnolt::UpkeepField &f : m_kind.fields)
        if (f.kind == UpkeepFieldKind::Operator)
            keskar::fillPersonLists({static_cast<plat::DbComboBox *>(editors.value(f.field.toLower()))}, staff,
                                    keskar::WorkNumberShown::Always);
}

void TFmCarUpkeepEd::bindFields()
{
    plat::ClientDataSet *ds = dataSet();
    for (const arnolt::UpkeepField &f : m_kind.fields) {
        QWidget *w = editors.value(f.field.toLower());
        switch (f.kind) {
        case UpkeepFieldKind::Date:
            static_cast<plat::DbDateEdit *>(w)->setDataField(ds, f.field);
            break;
        case UpkeepFieldKind::Check:
            static_cast<plat::DbCheckBox *>(w)->setDataField(ds, f.field);
            break;
        case UpkeepFieldKind::Operator:
            static_cast<plat::DbComboBox *>(w)->setDataField(ds, f.field);
            break;
        case UpkeepFieldKind::Memo:
            static_cast<plat::DbMemo *>(w)->setDataField(ds, f.field);
            break;
        // TruckId, TruckNo, Goods, Money and Text widgets are all bound through the DbEdit
        // interface.
        default:
            static_cast<plat::DbEdit *>(w)->setDataField(ds, f.field);
        }
    }
}

void TFmCarUpkeepEd::onShow()
{
    // The combos are filled before the base onShow. Each link is then refreshed so the combo shows
    // its bound value among the newly filled items.
    fillOperators();
    TFmBillBaseEd::onShow();
    for (plat::DbComboBox *c : findChildren<plat::DbComboBox *>())
        c->link()->refresh();
}

void TFmCarUpkeepEd::applyTruck(const QString &carId, const QString &carNo, const QStringList &operators)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    keskar::PickedTruck truck{carId, carNo, {}, {}};
    // operators.value(i) gives an empty string past the end, so a list shorter than five leaves
    // the remaining slots empty.
    for (int i = 0; i < 5; ++i)
        truck.operators[size_t(i)] = operators.value(i);
    // The operators are written only for kinds whose truckSetsOperators is set.
    arnolt::fillTruck(*ds, truck, m_kind.truckSetsOperators);
}

void TFmCarUpkeepEd::applyGoods(const QString &field, const QString &name)
{
    plat::ClientDataSet *ds = dataSet();
    if (ds->state() == DataSetState::Browse)
        DoEdit();
    // Only the goods name goes into the field whose button was pressed; the picked id is not kept.
    ds->setValue(field, plat::Variant(name));
}

void TFmCarUpkeepEd::pickTruck()
{
    if (const auto truck = keskar::pickTruck(CommonFunction())) {
        const auto &op = truck->operators;
        applyTruck(truck->carId, truck->carNo, {op[0], op[1], op[2], op[3], op[4]});
    }
}

void TFmCarUpkeepEd::pickGoods(const QString &field)
{
    QString id, name, unit, specs, addr;
    ICommonFunction *cf = CommonFunction();
    if (cf && cf->SelectGoodsinfo(id, name, unit, specs, addr, QString()))
        applyGoods(field, name);
}

bool TFmCarUpkeepEd::DoSave(QString &Err)
{
    // Only kinds with needsTruckAndDate are checked. The truck number comes first and counts as
    // missing if it is only spaces; a null Fdate is refused with the kind's own message.
    if (m_kind.needsTruckAndDate) {
        plat::ClientDataSet *ds = dataSet();
        if (ds->fieldByName(QStringLiteral("carno")).asString().trimmed().isEmpty()) {
            refuseSave(*ds, {QStringLiteral("车号不能为空!"), QStringLiteral("carno")});
            return false;
        }
        if (ds->fieldByName(QStringLiteral("Fdate")).isNull()) {
            refuseSave(*ds, {m_kind.dateRequired, QStringLiteral("Fdate")});
            return false;
        }
    }
    return TFmBillBaseEd::DoSave(Err);
}

// ---- query dialog ----------------------------------------------------------------

TFmCarUpkeepQ::TFmCarUpkeepQ(const arnolt::UpkeepKind &kind, QWidget *parent)
    : TFmBaseQueryEx(parent)
    , m_kind(kind)
{
    setObjectName(kind.queryClass.mid(1));
    setWindowTitle(QStringLiteral("查询"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Registers the tick and the date box under key. A DateRange uses the field name for its start
    // and the name plus "2" for its end, so "Fdate" pairs with "Fdate2".
    auto dateBox = [this](const QString &key) {
        auto *tick = new QCheckBox(this);
        // The program's date box: a date typed whole (a year typed over the shown one) takes.
        QDateEdit *d = plat::newDateEdit(this, QDate::currentDate());
        d->setObjectName(QStringLiteral("Ed") + key);
        ticks.insert(key, tick);
        dates.insert(key, d);
        auto *box = new QHBoxLayout;
        box->addWidget(tick);
        box->addWidget(d, 1);
        return box;
    };
    for (const arnolt::UpkeepCondition &c : kind.conditions) {
        switch (c.kind) {
        case UpkeepConditionKind::Flag: {
            auto *tick = new QCheckBox(c.caption, this);
            tick->setObjectName(QStringLiteral("Ck") + c.field);
            ticks.insert(c.field, tick);
            grid->addWidget(tick, row, 1);
            break;
        }
        case UpkeepConditionKind::Day:
            grid->addWidget(new QLabel(c.caption, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
            grid->addLayout(dateBox(c.field), row, 1);
            break;
        case UpkeepConditionKind::DateRange: {
            grid->addWidget(new QLabel(c.caption, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
            auto *both = new QHBoxLayout;
            both->addLayout(dateBox(c.field));
            both->addWidget(new QLabel(QStringLiteral("到"), this));
            both->addLayout(dateBox(c.field + QLatin1Char('2')));
            grid->addLayout(both, row, 1);
            break;
        }
        default: {
            grid->addWidget(new QLabel(c.caption, this), row, 0, Qt::AlignRight | Qt::AlignVCenter);
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("Ed") + c.field);
            texts.insert(c.field, e);
            auto *line = new QHBoxLayout;
            line->addWidget(e, 1);
            // A button appears for truck conditions and for any condition whose picker is not
            // Text.
            if (c.kind == UpkeepConditionKind::TruckLike || c.picker != UpkeepFieldKind::Text) {
                auto *b = keskar::ellipsisButton<QToolButton>(this, QString(QStringLiteral("Btn") + c.field));
                keskar::pressedFromBox(e, b);
                const UpkeepConditionKind ck = c.kind;
                const UpkeepFieldKind picker = c.picker;
                // The condition kind and picker are copied into the lambda, since c belongs to the
                // loop.
                connect(b, &QToolButton::clicked, this, [this, e, ck, picker] {
                    ICommonFunction *cf = CommonFunction();
                    if (!cf)
                        return;
                    // A truck pick gives its number, and an Operator pick gives the work number,
                    // seeded from the box's text. Any other picker gives the goods name.
                    if (ck == UpkeepConditionKind::TruckLike) {
                        if (const auto truck = keskar::pickTruck(cf))
                            e->setText(truck->carNo);
                    } else if (picker == UpkeepFieldKind::Operator) {
                        if (const auto person = keskar::pickEmployee(cf, e->text()))
                            e->setText(person->workNo);
                    } else {
                        QString id, name, unit, specs, addr;
                        if (cf->SelectGoodsinfo(id, name, unit, specs, addr, QString()))
                            e->setText(name);
                    }
                });
                line->addWidget(b);
            }
            grid->addLayout(line, row, 1);
        }
        }
        ++row;
    }
    BodyLayout->addLayout(grid);
}

QString TFmCarUpkeepQ::conditions() const
{
    keskar::WhereFragment w;
    for (const arnolt::UpkeepCondition &c : m_kind.conditions) {
        switch (c.kind) {
        case UpkeepConditionKind::TruckLike:
        case UpkeepConditionKind::Like:
            // Like and TruckLike both match the box text within the condition's own field.
            w.contains(c.field, texts.value(c.field)->text());
            break;
        case UpkeepConditionKind::AnyOperator:
            // The text may match any of the five operator columns.
            w.containsAny({QStringLiteral("op1"), QStringLiteral("op2"), QStringLiteral("op3"), QStringLiteral("op4"),
                           QStringLiteral("op5")},
                          texts.value(c.field)->text());
            break;
        case UpkeepConditionKind::Day:
            // The day as a whole, whatever time a row may carry.
            if (ticks.value(c.field)->isChecked())
                w.dateRange(c.field, dates.value(c.field)->date(), dates.value(c.field)->date());
            break;
        case UpkeepConditionKind::DateRange: {
            const QString to = c.field + QLatin1Char('2');
            // Both ticks are needed; a single tick adds no date condition.
            if (ticks.value(c.field)->isChecked() && ticks.value(to)->isChecked())
                w.dateRange(c.field, dates.value(c.field)->date(), dates.value(to)->date());
            break;
        }
        case UpkeepConditionKind::Flag:
            // A ticked flag requires the field to equal 1. An unticked flag adds nothing, rather
            // than requiring 0.
            if (ticks.value(c.field)->isChecked())
                w.number(c.field, 1);
            break;
        }
    }
    return w.text();
}

void TFmCarUpkeepQ::ActQueryExExecute()
{
    // The fragment is stored before the dialog closes, and upkeepSearch reads it after showModal
    // returns OK.
    fragment = conditions();
    setModalResult(plat::mrOk);
}

bool TFmCarUpkeepQ::onKeyDown(QKeyEvent *event)
{
    // Return or Enter anywhere in the dialog runs the query and is consumed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ActQueryEx->execute();
        return true;
    }
    return TFmBaseQueryEx::onKeyDown(event);
}

// ---- unit routines -----------------------------------------------------------------

namespace {
// Creates the window on first use, and again after the earlier one was destroyed and the QPointer
// turned null.
template <class T>
T *single(QPointer<T> &window)
{
    if (!window)
        window = new T;
    return window;
}

QPointer<TFmCarRepairEd> g_repairEd;
QPointer<TFmCarpecEd> g_pecEd;
QPointer<TFmCarCheckEd> g_checkEd;
QPointer<TFmcarmtEd> g_mtEd;
QPointer<TFmCarRepairQ> g_repairQ;
QPointer<TFmCarPecQ> g_pecQ;
QPointer<TFmCarCheckQ> g_checkQ;
QPointer<TFmCarmtQ> g_mtQ;

TFmCarUpkeepEd *editorOf(const arnolt::UpkeepKind &kind)
{
    // Kinds are matched by address, so only the objects these functions return select here. Any
    // other kind, even a copy, falls through to the last window.
    if (&kind == &arnolt::repairKind())
        return single(g_repairEd);
    if (&kind == &arnolt::violationKind())
        return single(g_pecEd);
    if (&kind == &arnolt::safetyCheckKind())
        return single(g_checkEd);
    return single(g_mtEd);
}

TFmCarUpkeepQ *queryOf(const arnolt::UpkeepKind &kind)
{
    if (&kind == &arnolt::repairKind())
        return single(g_repairQ);
    if (&kind == &arnolt::violationKind())
        return single(g_pecQ);
    if (&kind == &arnolt::safetyCheckKind())
        return single(g_checkQ);
    return single(g_mtQ);
}
} // namespace

bool upkeepEdit(const arnolt::UpkeepKind &kind, plat::ClientDataSet *DataSet)
{
    TFmCarUpkeepEd *ed = editorOf(kind);
    ed->FTableName = kind.table;
    ed->FKeyField = kind.keyFields;
    // bindFields reads dataSet(), so it must follow setDataSet.
    ed->setDataSet(DataSet);
    ed->bindFields();
    return ed->showModal() == plat::mrOk;
}

bool upkeepSearch(const arnolt::UpkeepKind &kind, QString &Where)
{
    TFmCarUpkeepQ *q = queryOf(kind);
    q->fragment.clear();
    if (q->showModal() != plat::mrOk)
        return false;
    // Where is written only on OK; on cancel the caller's string is left as it was.
    Where = q->fragment;
    return true;
}
