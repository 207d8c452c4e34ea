#include "DataGrid.h"

#include "Abort.h"
#include "CodeWords.h"
#include "DateTimeBox.h"
#include "Dialogs.h"
#include "Form.h"
#include "GridFindDialog.h"
#include "IniFile.h"
#include "InputError.h"
#include "KeysMemory.h"
#include "RefusedInput.h"

#include <QAbstractButton>
#include <QBrush>
#include <QClipboard>
#include <QApplication>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLocale>
#include <QMetaProperty>
#include <QToolButton>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>
#include <cmath>

namespace plat {

namespace {

QVariant toQVariant(const Variant &v, FieldType t)
{
    if (v.isEmptyOrNull())
        return QVariant();
    switch (t) {
    case FieldType::Boolean: return v.toBool();
    case FieldType::Integer: return v.toInt64();
    case FieldType::Float:
    case FieldType::Decimal: return v.toDouble();
    case FieldType::Date: return v.toDateTime().date();
    case FieldType::Time: return v.toDateTime().time();
    case FieldType::DateTime: return v.toDateTime();
    case FieldType::Binary: return QVariant();
    default: return v.toString();
    }
}

// The date box a date, time or date-time cell is typed into.
DateTimeBox::Kind boxKind(FieldType t)
{
    return t == FieldType::Date ? DateTimeBox::Date : t == FieldType::Time ? DateTimeBox::Time : DateTimeBox::DateTime;
}

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time;
}

Variant readCellValue(const QVariant &q, FieldType t, const QString &caption);

// A cell's new value; text typed into a number or date cell is read whole (readTypedNumber,
// DateTimeBox::readTyped), and a number the field's size cannot hold is refused too, each with
// a message naming the column by `caption`.
Variant fromQVariant(const QVariant &q, const FieldDef &def, const QString &caption)
{
    const Variant v = readCellValue(q, def.type, caption);
    requireFieldHolds(def, v, caption);
    return v;
}

Variant readCellValue(const QVariant &q, FieldType t, const QString &caption)
{
    if (!q.isValid() || q.isNull())
        return Variant::null();
    const bool typed = q.typeId() == QMetaType::QString;
    if (typed && q.toString().trimmed().isEmpty() && !isTextType(t))
        return Variant::null();
    if (typed && isDateType(t)) {
        const QDateTime v = DateTimeBox::readTyped(q.toString(), boxKind(t), caption);
        if (!v.isValid())
            return Variant::null();
        return t == FieldType::Date ? Variant::fromDate(v.date())
               : t == FieldType::Time ? Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), v.time()))
                                      : Variant::fromDateTime(v);
    }
    switch (t) {
    case FieldType::Boolean: return Variant(q.toBool());
    case FieldType::Integer:
        return Variant(typed ? readTypedInteger(q.toString(), caption) : qint64(q.toLongLong()));
    case FieldType::Float:
    case FieldType::Decimal:
        return Variant(typed ? readTypedNumber(q.toString(), caption) : q.toDouble());
    case FieldType::Date:
        if (q.typeId() == QMetaType::QDate)
            return Variant::fromDate(q.toDate());
        return Variant::fromDate(q.toDateTime().date());
    case FieldType::DateTime:
        if (q.typeId() == QMetaType::QDate)
            return Variant::fromDate(q.toDate());
        return Variant::fromDateTime(q.toDateTime());
    case FieldType::Time:
        return Variant::fromDateTime(QDateTime(QDate(1899, 12, 30), q.toTime()));
    default: return Variant(q.toString());
    }
}

// Set on a cell's editor: the cell it edits (a QPersistentModelIndex), and whether the text it
// holds was refused the last time it was handed over.
const char *const cellIndexProperty = "cellIndex";
const char *const refusedTextProperty = "refusedText";
const char *const toldProperty = "refusedTextTold";

QPersistentModelIndex cellOf(const QWidget *editor)
{
    return editor->property(cellIndexProperty).value<QPersistentModelIndex>();
}

// What the clerk typed into a number or date cell; nothing for other cells.
std::optional<QString> typedText(const QWidget *editor, FieldType t)
{
    if (auto *box = qobject_cast<const DateTimeBox *>(editor); box && isDateType(t))
        return box->text();
    if (auto *edit = qobject_cast<const QLineEdit *>(editor); edit && isNumericType(t))
        return edit->text();
    return std::nullopt;
}

// In-place editors: a combo box for columns with a pick list, a plain text box for numbers
// (it shows the value in full and keeps what is typed as typed: no spinning, no key filter
// that drops letters), the standard editors (by the cell's value type) otherwise.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // A scrolling cell partly under the frozen columns shows its text in the part that can be
    // seen when it fits there whole, as its title and footer do, and no text otherwise: never
    // a glyph cut into a sliver at the frozen edge.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &idx) const override
    {
        const QTableView *frozen = m_grid->frozenView();
        const int edge = frozen && frozen->isVisible() ? frozen->width() : 0;
        if (option.widget != m_grid || idx.column() < m_grid->frozenColumns() || edge <= option.rect.left()
            || edge >= option.rect.right()) {
            QStyledItemDelegate::paint(painter, option, idx);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, idx);
        if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
            QStyledItemDelegate::paint(painter, option, idx);
            return;
        }
        QRect seen = opt.rect;
        seen.setLeft(edge);
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1);
        if (opt.fontMetrics.horizontalAdvance(opt.text) + margins <= seen.width())
            opt.rect = seen;
        else
            opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        QWidget *editor = newEditor(parent, opt, idx);
        if (editor)
            editor->setProperty(cellIndexProperty, QVariant::fromValue(QPersistentModelIndex(idx)));
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) // text typed anew is told about anew
            connect(edit, &QLineEdit::textEdited, edit, [edit] { edit->setProperty(toldProperty, false); });
        return editor;
    }
    QWidget *newEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &idx) const
    {
        const GridColumn &c = m_grid->column(idx.column());
        if (!c.pickList.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(c.pickList);
            return combo;
        }
        if (isNumericType(fieldType(idx))) {
            auto *edit = new QLineEdit(parent);
            edit->setFrame(false);
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return edit;
        }
        // Dates are typed as in every date box of the program ("2024-03-05"), not stepped
        // section by section.
        if (isDateType(fieldType(idx))) {
            auto *box = new DateTimeBox(boxKind(fieldType(idx)), parent);
            box->setFrame(false);
            box->setReadByCell(true);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, opt, idx);
    }
    void setEditorData(QWidget *editor, const QModelIndex &idx) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentText(idx.data(Qt::EditRole).toString());
            return;
        }
        if (auto *box = qobject_cast<DateTimeBox *>(editor)) {
            const Variant v = m_grid->dataModel()->cellValue(idx.row(), idx.column());
            box->setDateTime(v.isEmptyOrNull() ? QDateTime() : v.toDateTime()); // an empty cell opens empty
            return;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && isNumericType(fieldType(idx))) {
            const Variant v = m_grid->dataModel()->cellValue(idx.row(), idx.column());
            edit->setText(v.isEmptyOrNull() ? QString()
                          : fieldType(idx) == FieldType::Integer
                              ? QString::number(v.toInt64())
                              : QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }
    // A typed value is refused by its column (text that does not read as its number or date)
    // or by its field's own rule ("数量不能小于零"): either way the text stays in the cell,
    // marked, for the clerk to mend or undo with Esc, and every command stops on it.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override
    {
        // One try, one message: a key or click may hand the same text over twice (the view takes
        // the focus from the cell, then moves); the second is refused without asking again.
        if (editor->property(refusedTextProperty).toBool() && editor->property(toldProperty).toBool())
            return;
        editor->setProperty(refusedTextProperty, false);
        const QPointer<QWidget> alive(editor); // a message about the text may outlast the cell
        bool taken = false;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            taken = model->setData(idx, combo->currentText(), Qt::EditRole);
        } else if (const std::optional<QString> typed = typedText(editor, fieldType(idx))) {
            if (!readsTyped(editor, idx, *typed))
                return;
            taken = model->setData(idx, *typed, Qt::EditRole);
        } else {
            const QByteArray name = editor->metaObject()->userProperty().name();
            taken = model->setData(idx, editor->property(name.constData()), Qt::EditRole);
        }
        if (!taken && alive)
            markRefused(editor); // the rule has said why
    }

protected:
    // Up and Down in a cell move to the row above or below, whatever the cell's editor: the
    // typed value goes in, and no editor turns the keys into a step of its value.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::FocusOut && focusTakenByPressAround(editor, static_cast<QFocusEvent *>(event))) {
            commitOnRelease(editor);
            return false;
        }
        // A message or question in front of the cell (取消's "正在编辑中,确定取消吗?"), or a
        // command that takes no typed text (a cancel button), reads nothing from it: the cell
        // stays open with its text, for the question's answer to keep or drop.
        if (editor && event->type() == QEvent::FocusOut && !handsOverOnLeaving(editor, static_cast<QFocusEvent *>(event)))
            return false;
        if (editor && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Ctrl+Enter is the cell's "…" (the grid runs it, the cell's text handed over
            // first), not the Enter that hands the text over and closes the cell a second time.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier))
                return false;
            const bool upDown = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
            const auto *combo = qobject_cast<QComboBox *>(editor);
            if (upDown && !(key->modifiers() & Qt::AltModifier) && !(combo && combo->view()->isVisible())) {
                if (auto *view = editorView(editor)) {
                    QKeyEvent move(QEvent::KeyPress, key->key(), Qt::NoModifier);
                    QCoreApplication::sendEvent(view, &move);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Reads a typed number or date as its cell will. Text the column cannot read is named to the
    // clerk ("day：日期“2024-02-30”不存在…") and marked on the editor, which then stays open with
    // it (keepsRefusedEditor) for the clerk to mend or undo with Esc.
    bool readsTyped(QWidget *editor, const QModelIndex &idx, const QString &text) const
    {
        editor->setProperty(refusedTextProperty, false);
        try {
            fromQVariant(text, fieldDef(idx), m_grid->dataModel()->columnCaption(idx.column()));
            return true;
        } catch (const InputError &) {
            const QPointer<QWidget> told(editor);
            reportError(std::current_exception());
            if (told)
                markRefused(told);
            return false;
        }
    }
    // The text in the cell was refused, and the clerk has been told so: a second hand-over of
    // the same text in the same turn (or until it is typed anew) asks nothing again.
    static void markRefused(QWidget *editor)
    {
        editor->setProperty(refusedTextProperty, true);
        editor->setProperty(toldProperty, true);
        const QPointer<QWidget> told(editor);
        QTimer::singleShot(0, told, [told] {
            if (told)
                told->setProperty(toldProperty, false);
        });
    }
    // A press on a control that never takes the focus (a tool button) hands the focus to the
    // frame around the grid while the button is still down. Committing the cell then may warn
    // or ask, and a message opened during the press swallows the click: the button never sees
    // its release. So the cell is handed over when the button comes up, before the click takes
    // effect: one click commits the cell (its message shown once) and runs the command.
    static bool focusTakenByPressAround(QWidget *editor, const QFocusEvent *e)
    {
        QWidget *now = QApplication::focusWidget();
        return e->reason() == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton && now && now != editor
               && now->isAncestorOf(editor);
    }
    //
    // A cell whose text was refused keeps it, and the release goes no further: the command under
    // the mouse must not run on the value the cell had before.
    void commitOnRelease(QWidget *editor)
    {
        auto *watch = new ReleaseWatch([delegate = QPointer<GridDelegate>(this), ed = QPointer<QWidget>(editor)](QWidget *target) {
            // The focus back in the cell, or a release in another window (a message came between
            // and the press's own release never came): nothing to hand over.
            if (!delegate || !ed || ed->isHidden() || ed->hasFocus() || target->window() != ed->window())
                return false;
            // A cancel's button takes nothing: its command drops the cell.
            if (qobject_cast<QAbstractButton *>(target) && !commitsTyping(target))
                return false;
            const int asked = questionsAsked();
            Q_EMIT delegate->commitData(ed);
            // The cell's own "…" goes on only when the cell let go of its text without a word:
            // a question its hand-over asked had the clerk's answer (a pick, or none).
            const bool answered = questionsAsked() != asked && delegate && target == delegate->m_grid->cellButton();
            if (ed)
                Q_EMIT delegate->closeEditor(ed, QAbstractItemDelegate::NoHint);
            if (!answered && (!ed || ed->isHidden() || !ed->property(refusedTextProperty).toBool()))
                return false;
            if (auto *button = qobject_cast<QAbstractButton *>(target))
                button->setDown(false);
            return true;
        });
        qApp->installEventFilter(watch);
    }
    // Runs once, as the next mouse button comes up, when the release reaches the widget that
    // was pressed and before that widget acts on it; true from the run keeps the release from it.
    class ReleaseWatch : public QObject
    {
    public:
        explicit ReleaseWatch(std::function<bool(QWidget *)> run) : QObject(qApp), m_run(std::move(run)) {}
        bool eventFilter(QObject *target, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonRelease && target->isWidgetType() && m_run) {
                qApp->removeEventFilter(this);
                deleteLater();
                bool eaten = false;
                guarded([&] { eaten = std::exchange(m_run, {})(static_cast<QWidget *>(target)); });
                return eaten;
            }
            return false;
        }

    private:
        std::function<bool(QWidget *)> m_run;
    };

    FieldDef fieldDef(const QModelIndex &idx) const
    {
        const ClientDataSet *ds = m_grid->dataSet();
        const int f = m_grid->dataModel()->fieldIndexOf(idx.column());
        return ds && f >= 0 ? ds->field(f).def() : FieldDef{};
    }
    FieldType fieldType(const QModelIndex &idx) const
    {
        const ClientDataSet *ds = m_grid->dataSet();
        const int f = m_grid->dataModel()->fieldIndexOf(idx.column());
        return ds && f >= 0 ? ds->field(f).type() : FieldType::Text;
    }
    static QAbstractItemView *editorView(QWidget *editor)
    {
        for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget())
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                return view;
        return nullptr;
    }

private:
    DataGrid *m_grid;
};

// Closes a cell's editor through `close`. A cell closed while its window is not the active one
// (a message in front of it has just gone: the desktop activates the window behind only
// afterwards) leaves the keys in its grid, as closing it in an active window does, instead of
// the window giving them to its first control once it is active again.
template <class Close>
void closeKeepingKeys(QAbstractItemView *view, QWidget *editor, Close close)
{
    const bool heldInWindow = editor && !editor->hasFocus() && editor->window()->focusWidget() == editor;
    close();
    if (heldInWindow && view->isVisible() && view->isEnabled() && view->focusPolicy() != Qt::NoFocus)
        view->setFocus(Qt::OtherFocusReason);
}

// A cell whose typed text its column refused stays open with that text while it is still the
// current cell: the clerk mends it, or undoes it with Esc. A move the program made closes it.
bool keepsRefusedEditor(const QAbstractItemView *view, QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!editor || hint == QAbstractItemDelegate::RevertModelCache || !editor->property(refusedTextProperty).toBool())
        return false;
    const QPersistentModelIndex cell = cellOf(editor);
    if (!cell.isValid() || cell != view->currentIndex())
        return false;
    keepKeysIn(editor);
    return true;
}

} // namespace

// The view of the frozen columns keeps a refused cell open as the grid does, and opens a cell
// for typing under the grid's rule.
class FrozenView : public QTableView
{
public:
    explicit FrozenView(DataGrid *grid) : QTableView(grid), m_grid(grid) {}

protected:
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        return m_grid->mayOpenEditor(this, index, trigger) && QTableView::edit(index, trigger, event);
    }
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (!keepsRefusedEditor(this, editor, hint))
            closeKeepingKeys(this, editor, [&] { QTableView::closeEditor(editor, hint); });
    }

private:
    DataGrid *m_grid;
};

// The current cell of the grid and of its frozen columns: it moves off a cell only when the
// cell's typed text reads (the program's own moves, following the data set, always move).
class CellSelection : public QItemSelectionModel
{
public:
    CellSelection(QAbstractItemModel *model, DataGrid *grid) : QItemSelectionModel(model, grid), m_grid(grid) {}

    using QItemSelectionModel::select;
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index != currentIndex() && !m_grid->mayLeaveCell())
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }
    // The press refused leaving the cell selects no other cell either.
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        if (!selection.contains(currentIndex()) && (m_grid->holdsUnreadableCell() || m_grid->holdsRefusedCell()))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------
// DataSetModel

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(ClientDataSet *ds)
{
    beginResetModel();
    for (const auto &c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_ds = ds;
    if (ds) {
        m_conns << connect(ds, &ClientDataSet::modelReset, this, &DataSetModel::onReset);
        m_conns << connect(ds, &ClientDataSet::rowChanged, this, [this](int row) {
            if (!m_ds || m_ds->controlsDisabled())
                return;
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            Q_EMIT dataSetChanged();
        });
        m_conns << connect(ds, &ClientDataSet::rowInserted, this, [this](int row) {
            if (!m_ds || m_ds->controlsDisabled())
                return;
            beginInsertRows({}, row, row);
            endInsertRows();
            Q_EMIT dataSetChanged();
        });
        m_conns << connect(ds, &ClientDataSet::rowRemoved, this, [this](int row) {
            if (!m_ds || m_ds->controlsDisabled())
                return;
            beginRemoveRows({}, row, row);
            endRemoveRows();
            Q_EMIT dataSetChanged();
        });
        m_conns << connect(ds, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_ds = nullptr;
            endResetModel();
        });
    }
    resolveFields();
    endResetModel();
    Q_EMIT dataSetChanged();
}

void DataSetModel::onReset()
{
    beginResetModel();
    resolveFields();
    endResetModel();
    Q_EMIT dataSetChanged();
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    resolveFields();
    endResetModel();
}

void DataSetModel::columnsChanged()
{
    resolveFields();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::resolveFields()
{
    m_fieldIdx.clear();
    for (const auto &c : m_columns)
        m_fieldIdx.append(m_ds ? m_ds->fieldIndex(c.fieldName) : -1);
}

void DataSetModel::setRowColors(const QColor &even, const QColor &odd)
{
    m_even = even;
    m_odd = odd;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

bool DataSetModel::paintGuarded(const std::function<void()> &fn) const
{
    try {
        fn();
        return true;
    } catch (const Abort &) {
        return false;
    } catch (...) {
        if (!m_paintFailureReported) {
            m_paintFailureReported = true;
            // Reported once the paint is over: a box opened inside a paint would paint the
            // grid again beneath it.
            QTimer::singleShot(0, this, [error = std::current_exception()] { reportError(error); });
        }
        return false;
    }
}

void DataSetModel::setTitleColor(const QColor &c)
{
    m_titleColor = c;
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataSetModel::setRowStyleRule(std::function<RowStyle(const ClientDataSet &, int)> rule)
{
    m_paintFailureReported = false;
    m_rule = std::move(rule);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::setCellStyleRule(std::function<RowStyle(const ClientDataSet &, int, int)> rule)
{
    m_paintFailureReported = false;
    m_cellRule = std::move(rule);
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    return m_ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Variant DataSetModel::cellValue(int row, int column) const
{
    const int f = fieldIndexOf(column);
    if (!m_ds || f < 0 || row < 0 || row >= m_ds->recordCount())
        return Variant::null();
    if (row == m_ds->currentRow() && m_ds->state() != DataSetState::Browse)
        return m_ds->field(f).value();
    return m_ds->valueAt(row, f);
}

QString DataSetModel::cellText(int row, int column) const
{
    const int f = fieldIndexOf(column);
    if (!m_ds || f < 0)
        return QString();
    const Variant v = cellValue(row, column);
    if (v.isEmptyOrNull())
        return QString();
    return m_ds->field(f).formatValue(v);
}

QVariant DataSetModel::data(const QModelIndex &idx, int role) const
{
    QVariant result;
    paintGuarded([&] { result = cellData(idx, role); });
    return result;
}

QVariant DataSetModel::cellData(const QModelIndex &idx, int role) const
{
    if (!idx.isValid() || !m_ds)
        return QVariant();
    const int f = fieldIndexOf(idx.column());
    if (f < 0)
        return QVariant();
    const Field &field = m_ds->field(f);
    switch (role) {
    case Qt::DisplayRole:
        if (field.type() == FieldType::Boolean)
            return QVariant();
        return cellText(idx.row(), idx.column());
    case Qt::EditRole:
        return toQVariant(cellValue(idx.row(), idx.column()), field.type());
    case Qt::CheckStateRole:
        if (field.type() == FieldType::Boolean)
            return cellValue(idx.row(), idx.column()).isEmptyOrNull() || !cellValue(idx.row(), idx.column()).toBool()
                       ? Qt::Unchecked
                       : Qt::Checked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = m_columns[idx.column()].alignment;
        if (a)
            return int(a | Qt::AlignVCenter);
        // A number reads from the right; a code shown by its word is text.
        return int((showsNumber(field.type(), field.displayFormat()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (m_cellRule) {
            RowStyle s;
            paintGuarded([&] { s = m_cellRule(*m_ds, idx.row(), idx.column()); });
            const QColor &c = role == Qt::BackgroundRole ? s.background : s.foreground;
            if (c.isValid())
                return c;
        }
        if (m_rule) {
            RowStyle s;
            paintGuarded([&] { s = m_rule(*m_ds, idx.row()); });
            const QColor &c = role == Qt::BackgroundRole ? s.background : s.foreground;
            if (c.isValid())
                return c;
        }
        if (role == Qt::BackgroundRole) {
            const QColor &c = idx.row() % 2 ? m_odd : m_even;
            if (c.isValid())
                return c;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

bool DataSetModel::setData(const QModelIndex &idx, const QVariant &value, int role)
{
    if (!idx.isValid() || !m_ds || m_readOnly)
        return false;
    const int f = fieldIndexOf(idx.column());
    if (f < 0 || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    ClientDataSet *ds = m_ds;
    const bool ok = guarded([&] {
        if (ds->currentRow() != idx.row()) {
            ds->checkBrowseMode();
            ds->setRecNo(idx.row() + 1);
        }
        Field &field = ds->field(f);
        Variant v = role == Qt::CheckStateRole ? Variant(value.toInt() == Qt::Checked)
                                               : fromQVariant(value, field.def(), columnCaption(idx.column()));
        // A tick or a value typed into a row being browsed: the window's rule and the data
        // set's guard decide whether the change begins.
        if (ds->state() == DataSetState::Browse && !beginUserChange(qobject_cast<QWidget *>(QObject::parent()), ds))
            abortSilently();
        field.setValue(v);
    });
    if (ok) {
        Q_EMIT dataChanged(index(idx.row(), 0), index(idx.row(), columnCount() - 1));
        Q_EMIT dataSetChanged();
    }
    return ok;
}

QString DataSetModel::columnCaption(int column) const
{
    const int f = fieldIndexOf(column);
    QString caption = column >= 0 && column < m_columns.size() ? m_columns[column].title : QString();
    if (caption.isEmpty() && m_ds && f >= 0)
        caption = m_ds->field(f).displayLabel();
    return caption.replace(QLatin1Char('|'), QString());
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size()) {
        QString t = m_columns[section].title;
        if (t.isEmpty()) {
            const int f = fieldIndexOf(section);
            t = (m_ds && f >= 0) ? m_ds->field(f).displayLabel() : m_columns[section].fieldName;
        }
        t.replace(QLatin1Char('|'), QLatin1Char('\n'));
        return t;
    }
    if (o == Qt::Horizontal && role == Qt::BackgroundRole && section >= 0 && section < m_columns.size()) {
        const QColor &own = m_columns[section].titleColor;
        if (own.isValid() || m_titleColor.isValid())
            return QBrush(own.isValid() ? own : m_titleColor);
    }
    if (o == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &idx) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(idx);
    const int f = fieldIndexOf(idx.column());
    if (!m_ds || f < 0)
        return fl;
    const Field &field = m_ds->field(f);
    const bool editable = !m_readOnly && !m_columns[idx.column()].readOnly && !field.readOnly()
                          && field.type() != FieldType::Binary;
    if (field.type() == FieldType::Boolean) {
        if (editable)
            fl |= Qt::ItemIsUserCheckable;
    } else if (editable) {
        fl |= Qt::ItemIsEditable;
    }
    return fl;
}

// ---------------------------------------------------------------------------
// Footer bar: one cell per visible column, aligned with the title sections.

// The colour footer text is drawn in: the one asked for when it stands out from the footer's
// background, otherwise black or white, whichever reads on it (a black footer gets white text).
static QColor readableOn(const QColor &background, const QColor &wanted)
{
    const auto luminance = [](const QColor &c) { return 0.299 * c.redF() + 0.587 * c.greenF() + 0.114 * c.blueF(); };
    const double bg = luminance(background);
    if (wanted.isValid() && std::abs(luminance(wanted) - bg) >= 0.35)
        return wanted;
    return bg < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

class FooterBar : public QWidget
{
public:
    explicit FooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid) {}
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor background = color.isValid() ? color : palette().color(QPalette::Button);
        p.fillRect(rect(), background);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        ClientDataSet *ds = m_grid->dataSet();
        // Scrolling cells first, the frozen ones over them.
        for (int pass = 0; pass < 2; ++pass) {
            for (int c = 0; c < m_grid->columnCount(); ++c) {
                if ((c < m_grid->frozenColumns()) != (pass == 1))
                    continue;
                const int f = m_grid->dataModel()->fieldIndexOf(c);
                const bool numericField = f >= 0 && ds && isNumericType(ds->field(f).type());
                for (int row = 0; row < m_grid->footerRowCount(); ++row) {
                    const QRect r = m_grid->footerCellRect(c, row).translated(-pos());
                    if (r.isEmpty())
                        continue;
                    if (pass == 1)
                        p.fillRect(r, background);
                    p.setPen(palette().color(QPalette::Mid));
                    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
                    const QString t = m_grid->footerText(c, row);
                    if (t.isEmpty())
                        continue;
                    const FooterCell cell = m_grid->footerCell(c, row);
                    const FooterKind kind = cell.kind;
                    const bool right = kind == FooterKind::Sum || kind == FooterKind::Count
                                       || kind == FooterKind::Average
                                       || (kind == FooterKind::FieldValue && numericField);
                    p.setPen(readableOn(background, cell.color));
                    // A text wider than its cell runs on over the empty cells beside it
                    // (after it when left-aligned, before it when right-aligned); where that side
                    // has no room (the last column), over the empty cells on the other side.
                    QRect textRect = r;
                    const int need = p.fontMetrics().horizontalAdvance(t) + 6;
                    const auto runOn = [&](int step) {
                        for (int n = c + step; textRect.width() < need && n >= 0 && n < m_grid->columnCount(); n += step) {
                            const QRect nr = m_grid->footerCellRect(n, row).translated(-pos());
                            if (nr.isEmpty())
                                continue;
                            if (!m_grid->footerText(n, row).isEmpty() || (n < m_grid->frozenColumns()) != (pass == 1))
                                break;
                            textRect = textRect.united(nr);
                        }
                    };
                    bool alignRight = right;
                    runOn(right ? -1 : 1);
                    if (textRect.width() < need) {
                        const QRect before = textRect;
                        runOn(right ? 1 : -1);
                        if (textRect != before)
                            alignRight = !right; // the text ends on its own cell's far side
                    }
                    // A scrolling cell partly under the frozen columns shows its text only
                    // when it fits whole in what can be seen, as its title does.
                    const bool cutByFrozen = pass == 0 && m_grid->frozenColumns() > 0 && r.width() < m_grid->columnWidth(c);
                    if (cutByFrozen && textRect.width() < need)
                        continue;
                    if (textRect != r)
                        p.fillRect(textRect.adjusted(0, 1, -1, 0), background);
                    p.drawText(textRect.adjusted(3, 0, -3, 0),
                               int(Qt::AlignVCenter) | int(alignRight ? Qt::AlignRight : Qt::AlignLeft), t);
                }
            }
        }
    }

private:
    DataGrid *m_grid;
};

// The column titles. A scrolling column that lies partly under the frozen columns shows its
// title in the part that can be seen, as its footer does, not cut off at the frozen edge
// ("小时)" of "台班(小时)"), when the title fits there whole; a part too narrow for it shows
// the title cell empty, never the title squeezed into a sliver of broken glyphs beside the
// frozen columns.
namespace {
class TitleHeader : public QHeaderView
{
public:
    explicit TitleHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const QTableView *frozen = m_grid->frozenView();
        const bool scrolling = m_grid->frozenColumns() > 0 && logicalIndex >= m_grid->frozenColumns();
        const int edge = scrolling && frozen && frozen->isVisible() ? frozen->width() : 0;
        if (edge > rect.left() && edge < rect.right()) {
            QRect seen = rect;
            seen.setLeft(edge);
            if (titleFits(seen, logicalIndex)) {
                QHeaderView::paintSection(painter, seen, logicalIndex);
            } else {
                QStyleOptionHeader opt;
                initStyleOption(&opt);
                initStyleOptionForIndex(&opt, logicalIndex);
                opt.rect = seen;
                opt.text.clear();
                opt.icon = QIcon();
                opt.sortIndicator = QStyleOptionHeader::None;
                style()->drawControl(QStyle::CE_Header, &opt, painter, this);
            }
            return;
        }
        QHeaderView::paintSection(painter, rect, logicalIndex);
    }

private:
    // Whether every line of the column's title fits the width on one line, as in a whole title.
    bool titleFits(const QRect &r, int logicalIndex) const
    {
        const QString title = model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
        const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
        const QFontMetrics fm(font());
        for (const QString &line : title.split(QLatin1Char('\n')))
            if (fm.horizontalAdvance(line) + margins > r.width())
                return false;
        return true;
    }

private:
    DataGrid *m_grid;
};
} // namespace

// ---------------------------------------------------------------------------
// DataGrid

// The column of the last current cell, kept while new rows replace the old ones.
static const char *const keptColumnProperty = "keptColumn";

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataSetModel(this)), m_footer(new FooterBar(this))
{
    setModel(m_model);
    QItemSelectionModel *plain = selectionModel();
    setSelectionModel(new CellSelection(m_model, this));
    delete plain;
    setHorizontalHeader(new TitleHeader(this));
    // A title moved sideways is drawn anew where it meets the frozen columns.
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, [this] {
        if (m_frozenCount > 0)
            horizontalHeader()->viewport()->update();
    });
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    horizontalHeader()->setSectionsClickable(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    m_footer->hide();
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("cellButton"));
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->hide();
    connect(button, &QToolButton::clicked, this, [this] { pressCellButton(); });
    m_cellButton = button;
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_syncing && col >= 0 && col < columnCount())
            m_model->columnsRef()[col].width = size;
        if (m_frozen && col < m_frozenCount) {
            m_frozen->setColumnWidth(col, size);
            placeFrozen();
        }
        placeCellButton();
        m_footer->update();
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (m_frozen)
            m_frozen->setRowHeight(row, size);
        placeCellButton();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataSetModel::dataSetChanged, this, [this] {
        m_footersDirty = true;
        m_footer->update();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int r = first; m_rowsFitText && r <= last; ++r)
            resizeRowToContents(r);
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        for (int r = from.row(); m_rowsFitText && r <= to.row(); ++r)
            resizeRowToContents(r);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        m_rowsLeaving = false;
        followDataSet();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncView();
        followDataSet();
        if (m_rowsFitText) {
            resizeRowsToContents();
            syncFrozen();
        }
        placeCellButton();
    });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSet(ClientDataSet *ds)
{
    for (const auto &c : m_dsConns)
        disconnect(c);
    m_dsConns.clear();
    m_model->setDataSet(ds);
    if (ds) {
        if (m_model->columns().isEmpty())
            buildColumnsFromFields();
        m_dsConns << connect(ds, &ClientDataSet::currentChanged, this, [this](int) { followDataSet(); });
        m_dsConns << connect(ds, &ClientDataSet::stateChanged, this, [this] { placeCellButton(); });
        m_dsConns << connect(ds, &ClientDataSet::modelReset, this, [this] {
            ClientDataSet *d = dataSet();
            if (d && m_model->columns().isEmpty() && d->fieldCount() > 0)
                buildColumnsFromFields();
        });
    }
    syncView();
    followDataSet();
}

namespace {
// Characters a value of the field usually needs, so that a grid without a
// saved layout shows dates, amounts and short texts whole instead of cutting
// every column to one width. Long texts are capped: they stay readable in the
// edit windows and a user can widen the column.
int typicalCharacters(const Field &f)
{
    switch (f.type()) {
    case FieldType::Text: return f.size() > 0 ? std::clamp(f.size(), 4, 30) : 20;
    case FieldType::Memo: return 30;
    case FieldType::Integer: return 8;
    case FieldType::Float: return 12;
    case FieldType::Decimal: return std::clamp(f.precision() > 0 ? f.precision() + 2 : 12, 6, 16);
    case FieldType::Boolean: return 4;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: return 19;
    case FieldType::Binary: return 8;
    }
    return 10;
}
} // namespace

int DataGrid::defaultColumnWidth(const Field &field) const
{
    const QFontMetrics fm = fontMetrics();
    const int padding = 10;
    const int forValues = typicalCharacters(field) * fm.horizontalAdvance(QLatin1Char('0'));
    int forTitle = 0;
    for (const QString &line : field.displayLabel().split(QRegularExpression(QStringLiteral("[|\\n]"))))
        forTitle = std::max(forTitle, fm.horizontalAdvance(line));
    return std::min(std::max(forValues, forTitle) + padding, 320);
}

void DataGrid::buildColumnsFromFields()
{
    QList<GridColumn> cols;
    if (ClientDataSet *ds = dataSet())
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field &f = ds->field(i);
            GridColumn c;
            c.fieldName = f.name();
            c.visible = f.visible();
            c.width = f.displayWidth() > 0 ? f.displayWidth() : defaultColumnWidth(f);
            cols.append(c);
        }
    setColumns(cols);
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    syncView();
    m_footersDirty = true;
    placeFooter();
}

void DataGrid::syncView()
{
    m_fittedTitles.clear();
    m_wordFits.clear();
    m_syncing = true;
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols[i].visible);
        QTableView::setColumnWidth(i, cols[i].width);
    }
    m_syncing = false;
    syncFrozen();
    if (dataSet()) {
        syncSortMarker();
    } else {
        horizontalHeader()->setSortIndicatorShown(m_sortColumn >= 0);
        if (m_sortColumn >= 0)
            horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    }
    m_footer->update();
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].visible)
            out.append(i);
    return out;
}

void DataGrid::moveColumn(int from, int to)
{
    auto cols = m_model->columns();
    if (from < 0 || from >= cols.size() || to < 0 || to >= cols.size() || from == to)
        return;
    const QString sortField = m_sortColumn >= 0 ? cols[m_sortColumn].fieldName : QString();
    cols.move(from, to);
    if (!sortField.isEmpty())
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].fieldName == sortField)
                m_sortColumn = i;
    setColumns(cols);
}

void DataGrid::setColumnVisible(int c, bool visible)
{
    if (c < 0 || c >= columnCount())
        return;
    m_model->columnsRef()[c].visible = visible;
    syncView();
}

void DataGrid::setColumnTitle(int c, const QString &title)
{
    if (c < 0 || c >= columnCount())
        return;
    m_model->columnsRef()[c].title = title;
    m_model->columnsChanged();
}

void DataGrid::setColumnTitleColor(int c, const QColor &color)
{
    if (c < 0 || c >= columnCount())
        return;
    m_model->columnsRef()[c].titleColor = color;
    m_model->columnsChanged();
}

void DataGrid::setColumnPickList(int c, const QStringList &items)
{
    if (c >= 0 && c < columnCount())
        m_model->columnsRef()[c].pickList = items;
}

void DataGrid::setColumnReadOnly(int c, bool readOnly)
{
    if (c >= 0 && c < columnCount())
        m_model->columnsRef()[c].readOnly = readOnly;
}

bool DataGrid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Paint)
        fitTitles();
    return QTableView::viewportEvent(e);
}

void DataGrid::fitTitles()
{
    const int n = columnCount();
    m_fittedTitles.resize(n);
    m_wordFits.resize(n);
    const QFontMetrics fm(horizontalHeader()->font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader())
                       + style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, horizontalHeader()) + 6;
    const QFontMetrics cellFm(font());
    // The rows being painted: a column of words fits the words it shows, not every word its
    // list holds (a people list names the whole staff).
    const int rows = m_model->rowCount();
    const int firstRow = std::max(0, rowAt(0));
    const int below = rowAt(viewport()->height() - 1);
    const int lastRow = below < 0 ? rows - 1 : below;
    for (int c = 0; c < n; ++c) {
        if (isColumnHidden(c))
            continue;
        const QString title = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title != m_fittedTitles[c]) {
            int need = 0;
            for (const QString &line : title.split(QLatin1Char('\n')))
                need = std::max(need, fm.horizontalAdvance(line) + margin);
            if (need > 0 && columnWidth(c) < need)
                setColumnWidth(c, need);
        }
        fitWords(c, firstRow, lastRow, cellFm);
        m_fittedTitles[c] = title; // after the widths this fitting set
    }
}

void DataGrid::fitWords(int c, int firstRow, int lastRow, const QFontMetrics &cellFm)
{
    ClientDataSet *ds = dataSet();
    const Field *field = ds ? ds->findField(m_model->columns().at(c).fieldName) : nullptr;
    WordFit &fit = m_wordFits[c];
    if (!field || !isCodeWordsFormat(field->displayFormat())) {
        fit = WordFit();
        return;
    }
    // New words (the captions step named the people behind the work numbers) are fitted
    // anew; the same words are known by their table.
    const std::shared_ptr<const CodeWordTable> words = CodeWordTable::of(field->displayFormat());
    if (words != fit.words)
        fit = WordFit{words, {}, 0};
    for (int r = firstRow; r <= lastRow; ++r) {
        const QString shown = m_model->cellText(r, c);
        if (shown.isEmpty() || fit.measured.contains(shown))
            continue;
        fit.measured.insert(shown);
        const int need = std::min(cellFm.horizontalAdvance(shown) + 10, 320);
        if (need <= fit.widest)
            continue;
        fit.widest = need;
        if (columnWidth(c) < need)
            setColumnWidth(c, need);
    }
}

void DataGrid::setColumnWidth(int c, int width)
{
    if (c < 0 || c >= columnCount())
        return;
    if (c < m_fittedTitles.size())
        m_fittedTitles[c].clear(); // measured again at the next paint
    m_model->columnsRef()[c].width = width;
    m_syncing = true;
    QTableView::setColumnWidth(c, width);
    m_syncing = false;
}

void DataGrid::setAllColumnWidths(int width)
{
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, width);
}

void DataGrid::setRowColors(const QColor &even, const QColor &odd)
{
    m_model->setRowColors(even, odd);
}

void DataGrid::setTitleColor(const QColor &c)
{
    // Through the model, not a header style sheet: a sheet's section background paints over
    // every column's own title colour, so a theme would hide the columns a window marks.
    m_model->setTitleColor(c);
}

void DataGrid::setGridLines(bool show, const QColor &color)
{
    setShowGrid(show);
    if (color.isValid())
        setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(color.name()));
}

void DataGrid::setRowStyleRule(std::function<RowStyle(const ClientDataSet &, int)> rule)
{
    m_model->setRowStyleRule(std::move(rule));
}

void DataGrid::setCellStyleRule(std::function<RowStyle(const ClientDataSet &, int, int)> rule)
{
    m_model->setCellStyleRule(std::move(rule));
}

// ---- footers ---------------------------------------------------------------

void DataGrid::setFooter(int c, FooterKind kind, const QString &text, int row)
{
    if (c < 0 || c >= columnCount() || row < 0)
        return;
    GridColumn &col = m_model->columnsRef()[c];
    if (row == 0) {
        col.footer = kind;
        col.footerText = text;
        col.footerFormula = nullptr;
    } else {
        while (col.lowerFooters.size() < row)
            col.lowerFooters.append(FooterCell());
        FooterCell &cell = col.lowerFooters[row - 1];
        cell.kind = kind;
        cell.text = text;
        cell.formula = nullptr;
    }
    m_footersDirty = true;
    if (row >= m_footerRows)
        setFooterRowCount(row + 1);
    if (!m_footerVisible)
        setFooterVisible(true);
    m_footer->update();
}

void DataGrid::setFooterFormula(int c, FooterFormula formula, int row)
{
    if (c < 0 || c >= columnCount() || row < 0)
        return;
    setFooter(c, FooterKind::Computed, QString(), row);
    GridColumn &col = m_model->columnsRef()[c];
    (row == 0 ? col.footerFormula : col.lowerFooters[row - 1].formula) = std::move(formula);
    m_footersDirty = true;
}

void DataGrid::setFooterRowCount(int rows)
{
    m_footerRows = std::max(1, rows);
    m_footersDirty = true;
    placeFooter();
    m_footer->update();
}

FooterCell DataGrid::footerCell(int c, int row) const
{
    if (c < 0 || c >= columnCount() || row < 0)
        return {};
    const GridColumn &col = column(c);
    if (row == 0)
        return FooterCell{col.footer, col.footerText, col.footerFormula, col.footerColor};
    return row - 1 < col.lowerFooters.size() ? col.lowerFooters[row - 1] : FooterCell{};
}

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
    placeFooter();
}

void DataGrid::setFooterColor(const QColor &c)
{
    m_footer->color = c;
    m_footer->update();
}

void DataGrid::setFooterTextColor(int c, const QColor &color, int row)
{
    if (c < 0 || c >= columnCount() || row < 0)
        return;
    GridColumn &col = m_model->columnsRef()[c];
    if (row == 0) {
        col.footerColor = color;
    } else {
        while (col.lowerFooters.size() < row)
            col.lowerFooters.append(FooterCell());
        col.lowerFooters[row - 1].color = color;
    }
    m_footer->update();
}

QColor DataGrid::footerTextColor(int c, int row) const
{
    return footerCell(c, row).color;
}

void DataGrid::recalcFooters() const
{
    if (!m_footersDirty)
        return;
    m_footersDirty = false;
    const int columns = columnCount();
    m_footerTexts = QList<QList<QString>>(m_footerRows, QList<QString>(columns));
    m_footerValues = QList<QList<double>>(m_footerRows, QList<double>(columns, 0.0));
    ClientDataSet *ds = dataSet();
    const bool open = ds && ds->isActive();
    for (int row = 0; row < m_footerRows; ++row) {
        for (int c = 0; c < columns; ++c) {
            const FooterCell cell = footerCell(c, row);
            const int f = m_model->fieldIndexOf(c);
            QString &text = m_footerTexts[row][c];
            double &value = m_footerValues[row][c];
            switch (cell.kind) {
            case FooterKind::StaticText: text = cell.text; break;
            case FooterKind::Count:
                if (open) {
                    value = ds->recordCount();
                    text = QString::number(ds->recordCount());
                }
                break;
            case FooterKind::Sum:
            case FooterKind::Average:
                if (open && f >= 0) {
                    m_model->paintGuarded([&] {
                        value = ds->sum(ds->field(f).name());
                        if (cell.kind == FooterKind::Average) {
                            const int n = ds->count(ds->field(f).name());
                            value = n ? value / n : 0;
                        }
                    });
                    text = ds->field(f).formatValue(Variant(value));
                }
                break;
            case FooterKind::FieldValue:
                if (open && f >= 0 && !ds->isEmpty())
                    text = ds->field(f).displayText();
                break;
            case FooterKind::Computed:
                if (open && cell.formula)
                    m_model->paintGuarded([&] { text = cell.formula(*ds); });
                break;
            case FooterKind::None: break;
            }
        }
    }
}

QString DataGrid::footerText(int c, int row) const
{
    recalcFooters();
    if (row < 0 || row >= m_footerTexts.size() || c < 0 || c >= m_footerTexts[row].size())
        return QString();
    return m_footerTexts[row][c];
}

double DataGrid::footerValue(int c, int row) const
{
    recalcFooters();
    if (row < 0 || row >= m_footerValues.size() || c < 0 || c >= m_footerValues[row].size())
        return 0.0;
    return m_footerValues[row][c];
}

QRect DataGrid::footerCellRect(int c, int row) const
{
    if (!m_footerVisible || c < 0 || c >= columnCount() || isColumnHidden(c) || row < 0 || row >= m_footerRows)
        return {};
    const QHeaderView *h = horizontalHeader();
    const int left = viewport()->geometry().x();
    const bool frozen = c < m_frozenCount;
    QRect r(left + (frozen ? h->sectionPosition(c) : h->sectionViewportPosition(c)),
            m_footer->geometry().y() + 1 + row * footerRowHeight(), h->sectionSize(c), footerRowHeight());
    if (!frozen && m_frozenCount > 0) {
        const int edge = left + frozenWidth();
        if (r.right() < edge)
            return {};
        r.setLeft(std::max(r.left(), edge));
    }
    return r;
}

int DataGrid::footerRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int DataGrid::footerHeight() const
{
    return m_footerVisible ? m_footerRows * footerRowHeight() + 2 : 0;
}

void DataGrid::placeFooter()
{
    updateGeometries();
}

// The table view sets the viewport margins for its two headers and zeroes the
// bottom one; the footer row needs the bottom margin too, so it is added after
// the base layout and the parts that depend on the viewport height follow.
void DataGrid::updateGeometries()
{
    if (m_inGeometryUpdate)
        return;
    m_inGeometryUpdate = true;
    const int h = footerHeight();
    QScrollBar *vbar = verticalScrollBar();
    {
        // The table view lays out without the footer: with the bottom margin zeroed, rows that
        // only fit without the footer give it an empty range, which the footer's range below
        // would undo. Announcing both would hide and show the scroll bar in turn, each time
        // laying the grid out again, forever; so its passing range is not announced.
        const int min = vbar->minimum(), max = vbar->maximum(), value = vbar->value();
        const QSignalBlocker quiet(h > 0 ? vbar : nullptr);
        QTableView::updateGeometries();
        if (h > 0) {
            vbar->setRange(min, max);
            vbar->setValue(value);
        }
    }
    QMargins margins = viewportMargins();
    if (margins.bottom() != h) {
        margins.setBottom(h);
        setViewportMargins(margins);
    }
    const QRect vp = viewport()->geometry();
    if (h > 0) {
        if (!verticalHeader()->isHidden())
            verticalHeader()->setGeometry(verticalHeader()->x(), vp.top(), verticalHeader()->width(), vp.height());
        // The last row must scroll clear of the footer: count the rows that
        // fit at the bottom (rows may differ in height when they fit their text).
        const int rows = model() ? model()->rowCount() : 0;
        int fitting = 0;
        for (int used = 0, r = rows - 1; r >= 0; --r) {
            used += rowHeight(r);
            if (used > vp.height())
                break;
            ++fitting;
        }
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
            vbar->setRange(0, std::max(0, rows - std::max(1, fitting)));
        else
            vbar->setRange(0, std::max(0, verticalHeader()->length() - vp.height()));
        vbar->setPageStep(std::max(1, verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                                         ? fitting : vp.height()));
        // Beside the vertical scroll bar, not over it: its lower end stays in sight.
        const int right = vbar->isVisible() ? vp.right() + 1 : width() - frameWidth();
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, right - frameWidth(), h);
        m_footer->raise();
    }
    placeFrozen();
    placeCellButton();
    m_inGeometryUpdate = false;
}

// ---- sorting ------------------------------------------------------------------

void DataGrid::onTitleClicked(int section)
{
    Q_EMIT titleClicked(section);
    if (!m_sortOnClick)
        return;
    const Qt::SortOrder order = (section == m_sortColumn && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder
                                                                                                : Qt::AscendingOrder;
    sortByColumn(section, order);
}

void DataGrid::sortByColumn(int c, Qt::SortOrder order)
{
    ClientDataSet *ds = dataSet();
    if (!ds || c < 0 || c >= columnCount() || m_model->fieldIndexOf(c) < 0)
        return;
    const QString field = ds->field(m_model->fieldIndexOf(c)).name();
    guarded([&] {
        ds->checkBrowseMode();
        ds->setIndexFieldNames(field, order == Qt::DescendingOrder ? field : QString());
    });
    syncSortMarker();
}

// The marker shows the data set's order: its first index field, when the grid
// has a column for it, in that field's direction. A new query keeps the data
// set's order, and a window that clears it also clears the marker.
void DataGrid::syncSortMarker()
{
    ClientDataSet *ds = dataSet();
    if (!ds)
        return;
    const QString first = ds->indexFieldNames().section(QLatin1Char(';'), 0, 0).trimmed();
    m_sortColumn = first.isEmpty() || ds->fieldIndex(first) < 0 ? -1 : columnOfField(first);
    m_sortOrder = Qt::AscendingOrder;
    for (const QString &d : ds->descendingFieldNames().split(QLatin1Char(';')))
        if (m_sortColumn >= 0 && d.trimmed().compare(first, Qt::CaseInsensitive) == 0)
            m_sortOrder = Qt::DescendingOrder;
    for (QHeaderView *h : {horizontalHeader(), m_frozen ? m_frozen->horizontalHeader() : nullptr}) {
        if (!h)
            continue;
        h->setSortIndicatorShown(m_sortColumn >= 0);
        if (m_sortColumn >= 0)
            h->setSortIndicator(m_sortColumn, m_sortOrder);
    }
}

// ---- layouts ----------------------------------------------------------------------

void DataGrid::saveColumnLayout(IniFile &ini, const QString &section) const
{
    const auto &cols = m_model->columns();
    ini.batch([&] {
    for (int i = 0; i < cols.size(); ++i) {
        const QString k = cols[i].fieldName;
        ini.writeInteger(section, k + QStringLiteral(".Index"), i);
        ini.writeInteger(section, k + QStringLiteral(".Width"), QTableView::columnWidth(i));
        ini.writeBool(section, k + QStringLiteral(".Visible"), cols[i].visible);
        ini.writeInteger(section, k + QStringLiteral(".Sort"),
                         i == m_sortColumn ? (m_sortOrder == Qt::AscendingOrder ? 1 : 2) : 0);
    }
    });
}

void DataGrid::restoreColumnLayout(const IniFile &ini, const QString &section)
{
    if (!ini.sectionExists(section))
        return;
    auto cols = m_model->columns();
    struct Placed {
        int index;
        int order;
        GridColumn col;
    };
    QList<Placed> named, rest;
    int sortCol = -1;
    int sortKind = 0;
    for (int i = 0; i < cols.size(); ++i) {
        GridColumn c = cols[i];
        const QString k = c.fieldName;
        if (!ini.valueExists(section, k + QStringLiteral(".Index"))) {
            rest.append({i, i, c});
            continue;
        }
        c.width = ini.readInteger(section, k + QStringLiteral(".Width"), c.width);
        c.visible = ini.readBool(section, k + QStringLiteral(".Visible"), c.visible);
        named.append({ini.readInteger(section, k + QStringLiteral(".Index"), i), i, c});
    }
    std::stable_sort(named.begin(), named.end(), [](const Placed &a, const Placed &b) {
        return a.index != b.index ? a.index < b.index : a.order < b.order;
    });
    QList<GridColumn> out;
    for (const auto &p : named)
        out.append(p.col);
    for (const auto &p : rest)
        out.append(p.col);
    for (int i = 0; i < out.size(); ++i) {
        const int s = ini.readInteger(section, out[i].fieldName + QStringLiteral(".Sort"), 0);
        if (s == 1 || s == 2) {
            sortCol = i;
            sortKind = s;
        }
    }
    m_sortColumn = -1;
    setColumns(out);
    if (sortCol >= 0)
        sortByColumn(sortCol, sortKind == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- editing / current row ------------------------------------------------------------

void DataGrid::setReadOnly(bool on)
{
    m_model->setReadOnly(on);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    if (m_frozen)
        m_frozen->setEditTriggers(editTriggers());
    placeCellButton();
}

// Closes an open in-place editor (of this view or the frozen one), handing its value to the
// model, whether or not it has the focus (a question or a cancel button may have taken it).
bool DataGrid::closeOpenEditor()
{
    return handsOverBeforeLeaving();
}

void DataGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (!keepsRefusedEditor(this, editor, hint))
        closeKeepingKeys(this, editor, [&] { QTableView::closeEditor(editor, hint); });
}

QWidget *DataGrid::openCellEditor() const
{
    for (const QAbstractItemView *view : {static_cast<const QAbstractItemView *>(this), static_cast<const QAbstractItemView *>(m_frozen)}) {
        if (!view)
            continue;
        for (QWidget *w : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!w->isHidden() && w->property(cellIndexProperty).isValid())
                return w;
    }
    return nullptr;
}

bool DataGrid::holdsUnreadableCell() const
{
    QWidget *editor = openCellEditor();
    if (!editor || m_syncing)
        return false;
    const QPersistentModelIndex cell = cellOf(editor);
    const int f = m_model->fieldIndexOf(cell.column());
    const ClientDataSet *ds = dataSet();
    if (!cell.isValid() || !ds || f < 0)
        return false;
    const std::optional<QString> text = typedText(editor, ds->field(f).type());
    if (!text)
        return false;
    try {
        fromQVariant(*text, ds->field(f).def(), QString());
        return false;
    } catch (const InputError &) {
        return true;
    }
}

bool DataGrid::mayLeaveCell()
{
    if (!holdsUnreadableCell())
        return handsOverBeforeLeaving();
    // Handed over through its own view: the message names the column and the editor stays.
    QWidget *editor = openCellEditor();
    for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            Q_EMIT view->itemDelegateForIndex(cellOf(editor))->commitData(editor);
            break;
        }
    if (editor)
        keepKeysIn(editor);
    return false;
}

bool DataGrid::holdsRefusedCell() const
{
    const QWidget *editor = openCellEditor();
    return editor && editor->property(refusedTextProperty).toBool();
}

bool DataGrid::handsOverBeforeLeaving()
{
    QWidget *editor = openCellEditor();
    if (!editor || m_syncing)
        return true;
    // Handed over through its own view before the move, and closed there, so that the move
    // does not hand it over a second time (a rule would run, and ask, twice).
    const QPersistentModelIndex cell = cellOf(editor);
    for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            QAbstractItemDelegate *delegate = view->itemDelegateForIndex(cell);
            Q_EMIT delegate->commitData(editor);
            if (editor->property(refusedTextProperty).toBool()) {
                keepKeysIn(editor);
                return false;
            }
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            break;
        }
    return true;
}

bool DataGrid::mayOpenEditor(const QAbstractItemView *view, const QModelIndex &index, EditTrigger trigger)
{
    // Only a cell that is about to open for typing asks; a tick goes through the model.
    if (trigger == NoEditTriggers || !index.isValid() || view->indexWidget(index)
        || !(m_model->flags(index) & Qt::ItemIsEditable) || !(view->editTriggers() & trigger))
        return true;
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive() || ds->state() != DataSetState::Browse)
        return true;
    if (ds->currentRow() != index.row() && !guarded([&] {
            ds->checkBrowseMode();
            ds->setRecNo(index.row() + 1);
        }))
        return false;
    return beginUserChange(this, ds);
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    return mayOpenEditor(this, index, trigger) && QTableView::edit(index, trigger, event);
}

bool DataGrid::commitEdit()
{
    if (!closeOpenEditor())
        return false;
    ClientDataSet *ds = dataSet();
    if (!ds)
        return true;
    return guarded([ds] { ds->checkBrowseMode(); });
}

void DataGrid::followDataSet()
{
    ClientDataSet *ds = dataSet();
    if (!ds || m_syncing)
        return;
    const int row = ds->currentRow();
    if (row < 0 || currentIndex().row() == row)
        return;
    m_syncing = true;
    // Another row (a save, a refresh) keeps the column the clerk was in: the next digits go
    // into the same column, never into the first one. A new row starts at its first cell that
    // takes typing: the column the grid was last on (a price clicked, the line saved) is no
    // place for the pump type typed first.
    const int first = ds->state() == DataSetState::Insert ? firstTypedColumn(row) : -1;
    bool kept = false;
    int col = currentIndex().isValid() ? currentIndex().column() : property(keptColumnProperty).toInt(&kept);
    if (!currentIndex().isValid() && !kept)
        col = -1;
    if (first >= 0)
        col = first;
    if (col < 0 || col >= columnCount() || isColumnHidden(col)) {
        const QList<int> vis = visibleColumns();
        col = vis.isEmpty() ? 0 : vis.first();
    }
    setCurrentIndex(m_model->index(row, col));
    m_syncing = false;
    if (first >= 0 && takesKeysForNewRow())
        keepKeysIn(this);
}

bool DataGrid::toFirstTypedCell()
{
    const int row = currentIndex().isValid() ? currentIndex().row() : (dataSet() ? dataSet()->currentRow() : -1);
    const int column = row < 0 ? -1 : firstTypedColumn(row);
    if (column < 0)
        return false;
    setCurrentIndex(m_model->index(row, column));
    return true;
}

int DataGrid::firstTypedColumn(int row) const
{
    const QHeaderView *titles = horizontalHeader();
    for (int place = 0; place < titles->count(); ++place) {
        const QModelIndex cell = m_model->index(row, titles->logicalIndex(place));
        if (cell.isValid() && !isColumnHidden(cell.column()) && (m_model->flags(cell) & Qt::ItemIsEditable))
            return cell.column();
    }
    return -1;
}

bool DataGrid::takesKeysForNewRow() const
{
    // The clerk's typing into a box began the row (a bound box over an empty data set): the
    // keys stay in that box.
    if (typingBeginsRow() || !isEnabled() || focusPolicy() == Qt::NoFocus)
        return false;
    // A command of the window in front: not a row added while another window is (a record
    // editor's new record in the list behind it), nor behind a modal window.
    QWidget *window = typingWindowOf(const_cast<DataGrid *>(this));
    if (!window || !window->isVisible() || !showsOnItsPage(this, window) || !this->window()->isActiveWindow())
        return false;
    if (const QWidget *modal = QApplication::activeModalWidget(); modal && modal != this->window() && !modal->isAncestorOf(this))
        return false;
    for (const QWidget *p = this; p && !p->isWindow(); p = p->parentWidget())
        if (auto *frame = qobject_cast<const QMdiSubWindow *>(p); frame && frame->mdiArea())
            return frame->mdiArea()->currentSubWindow() == frame;
    return true;
}

QItemSelectionModel::SelectionFlags DataGrid::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // A move of the data set (a search, a locate, a new load) is not a click: the Ctrl or
    // Shift still held from the key that opened the window (Ctrl+Enter in a cell) would add
    // the row to the one chosen before, and two rows would look chosen while one is current.
    if (m_syncing && !event && selectionMode() != QAbstractItemView::NoSelection) {
        const QItemSelectionModel::SelectionFlags behaviour = selectionBehavior() == SelectRows ? QItemSelectionModel::Rows
            : selectionBehavior() == SelectColumns                                               ? QItemSelectionModel::Columns
                                                                                                 : QItemSelectionModel::NoUpdate;
        return QItemSelectionModel::ClearAndSelect | behaviour;
    }
    return QTableView::selectionCommand(index, event);
}

void DataGrid::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    m_rowsLeaving = true;
    QTableView::rowsAboutToBeRemoved(parent, start, end);
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid())
        setProperty(keptColumnProperty, current.column());
    placeCellButton();
    ClientDataSet *ds = dataSet();
    if (m_syncing || m_rowsLeaving || !ds || !current.isValid() || current.row() == ds->currentRow())
        return;
    m_syncing = true;
    const bool ok = guarded([&] {
        ds->checkBrowseMode(); // leaving a row posts its pending edit
        ds->setRecNo(current.row() + 1);
    });
    if (!ok && previous.isValid())
        QMetaObject::invokeMethod(this, [this, r = ds->currentRow(), c = previous.column()] {
            m_syncing = true;
            setCurrentIndex(m_model->index(r, c));
            m_syncing = false;
        }, Qt::QueuedConnection);
    m_syncing = false;
}

void DataGrid::focusOutEvent(QFocusEvent *e)
{
    QTableView::focusOutEvent(e);
}

// ---- frozen columns ----------------------------------------------------------------
//
// A second view over the same model and selection lies over the left part of
// the viewport and shows only the frozen columns; it scrolls up and down with
// the grid and never sideways.

void DataGrid::setFrozenColumns(int count)
{
    count = std::clamp(count, 0, columnCount());
    if (count > 0 && !m_frozen) {
        m_frozen = new FrozenView(this);
        m_frozen->setObjectName(QStringLiteral("frozenColumns"));
        m_frozen->setModel(m_model);
        m_frozen->setSelectionModel(selectionModel());
        // A delegate of its own: a view hears every editor its delegate closes, and would be
        // handed the other view's editors.
        m_frozen->setItemDelegate(new GridDelegate(this));
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
        m_frozen->horizontalHeader()->setSectionsClickable(true);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setEditTriggers(editTriggers());
        m_frozen->setShowGrid(showGrid());
        m_frozen->setWordWrap(wordWrap());
        m_frozen->setVerticalScrollMode(verticalScrollMode());
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(m_frozen, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
        connect(m_frozen, &QAbstractItemView::pressed, this, &QAbstractItemView::pressed);
    }
    m_frozenCount = count;
    setHorizontalScrollMode(count > 0 ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    if (m_frozen) {
        m_frozen->setVisible(count > 0);
        syncFrozen();
        syncSortMarker();
    }
    updateGeometries();
    m_footer->update();
}

void DataGrid::syncFrozen()
{
    if (!m_frozen)
        return;
    for (int i = 0; i < columnCount(); ++i) {
        m_frozen->setColumnHidden(i, i >= m_frozenCount || isColumnHidden(i));
        if (i < m_frozenCount)
            m_frozen->setColumnWidth(i, QTableView::columnWidth(i));
    }
    for (int r = 0; m_rowsFitText && r < m_model->rowCount(); ++r)
        m_frozen->setRowHeight(r, rowHeight(r));
    placeFrozen();
}

int DataGrid::frozenWidth() const
{
    int w = 0;
    for (int i = 0; i < m_frozenCount && i < columnCount(); ++i)
        if (!isColumnHidden(i))
            w += QTableView::columnWidth(i);
    return w;
}

void DataGrid::placeFrozen()
{
    if (!m_frozen || m_frozenCount == 0)
        return;
    const QRect vp = viewport()->geometry();
    const int titles = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    m_frozen->horizontalHeader()->setVisible(titles > 0);
    m_frozen->horizontalHeader()->setFixedHeight(titles);
    m_frozen->setGeometry(vp.x(), vp.y() - titles, std::min(frozenWidth(), vp.width()), vp.height() + titles);
    m_frozen->verticalScrollBar()->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    m_frozen->raise();
    m_cellButton->raise();
}

// Keyboard moves to a scrolling cell bring it out from under the frozen columns.
QModelIndex DataGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (m_frozenCount > 0 && next.isValid() && next.column() >= m_frozenCount) {
        const int x = columnViewportPosition(next.column());
        if (x < frozenWidth())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
    }
    return next;
}

void DataGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (m_frozenCount == 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < m_frozenCount) {
        horizontalScrollBar()->setValue(sideways); // a frozen cell is always in sight
        return;
    }
    const int x = columnViewportPosition(index.column());
    if (x < frozenWidth())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth());
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    placeCellButton();
}

// ---- cell button ---------------------------------------------------------------------

void DataGrid::setColumnButton(int c, CellButtonHandler handler)
{
    if (c < 0 || c >= columnCount())
        return;
    m_model->columnsRef()[c].button = std::move(handler);
    placeCellButton();
}

QWidget *DataGrid::cellButton() const
{
    return m_cellButton;
}

void DataGrid::placeCellButton()
{
    if (!m_cellButton)
        return;
    const QModelIndex cur = currentIndex();
    const bool wanted = cur.isValid() && cur.column() < columnCount() && column(cur.column()).button
                        && (m_model->flags(cur) & Qt::ItemIsEditable) && !isColumnHidden(cur.column())
                        && mayBeginUserChange(this, dataSet());
    QRect cell;
    if (wanted) {
        if (cur.column() < m_frozenCount && m_frozen) {
            cell = m_frozen->visualRect(cur);
            cell.moveTopLeft(m_frozen->viewport()->mapTo(this, cell.topLeft()));
        } else {
            cell = visualRect(cur);
            cell.moveTopLeft(viewport()->mapTo(this, cell.topLeft()));
            if (m_frozenCount > 0)
                cell.setLeft(std::max(cell.left(), viewport()->geometry().x() + frozenWidth()));
        }
        cell = cell.intersected(viewport()->geometry());
    }
    if (cell.width() < 4 || cell.height() < 4) {
        m_cellButton->hide();
        return;
    }
    const int w = std::min(cell.width(), std::max(16, cell.height()));
    m_cellButton->setGeometry(cell.right() - w + 1, cell.top(), w, cell.height());
    m_cellButton->show();
    m_cellButton->raise();
}

bool DataGrid::pressCellButton()
{
    ClientDataSet *ds = dataSet();
    const QModelIndex cur = currentIndex();
    // Only a cell that takes typing (the grid, its column and its field) takes a pick.
    if (!ds || !cur.isValid() || !column(cur.column()).button || !(m_model->flags(cur) & Qt::ItemIsEditable))
        return false;
    // The cell lets go of what is typed first. Refused, it keeps it; handed over with a
    // question (a code that names nothing), the answer was the clerk's pick or refusal of one.
    const int asked = questionsAsked();
    if (!closeOpenEditor() || questionsAsked() != asked)
        return false;
    const CellButtonHandler handler = column(cur.column()).button; // the handler may change the columns
    // A picked value is a change as a typed one is: the window's rule and the data set's guard
    // decide first (a row is appended when there is none).
    if (ds->state() == DataSetState::Browse && !beginUserChange(this, ds))
        return false;
    return guarded([&] { handler(*ds); });
}

void DataGrid::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+V on a cell not being typed into pastes into it as typing would: the cell opens under
    // the same rule as for a typed key, with the clipboard's first line in place of its value,
    // and the text is handed over and checked as typed text is.
    if (e->matches(QKeySequence::Paste) && state() != EditingState) {
        const QModelIndex cell = currentIndex();
        if (edit(cell, EditKeyPressed, nullptr)) {
            QWidget *editor = indexWidget(cell);
            auto *line = qobject_cast<QLineEdit *>(editor);
            if (auto *combo = qobject_cast<QComboBox *>(editor); combo && !line)
                line = combo->lineEdit();
            if (line) {
                line->selectAll();
                line->insert(QGuiApplication::clipboard()->text().section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0));
            }
        }
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
        if (pressCellButton()) {
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

// ---- find and row heights --------------------------------------------------------------

bool DataGrid::findNext(const QString &text, int c, GridFindOptions options)
{
    const int rows = m_model->rowCount();
    const QList<int> cols = c >= 0 && c < columnCount() ? QList<int>{c} : visibleColumns();
    if (text.isEmpty() || rows == 0 || cols.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype cells = qsizetype(rows) * cols.size();
    // Cells in reading order; the search starts beside the current cell.
    qsizetype start = options.backwards ? cells : -1;
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        start = qsizetype(cur.row()) * cols.size() + std::max<qsizetype>(0, cols.indexOf(cur.column()));
    for (qsizetype step = 1; step <= cells; ++step) {
        const qsizetype i = ((options.backwards ? start - step : start + step) % cells + cells) % cells;
        const int r = int(i / cols.size());
        const int col = cols[i % cols.size()];
        const QString shown = m_model->cellText(r, col);
        if (options.wholeCell ? shown.compare(text, cs) == 0 : shown.contains(text, cs)) {
            setCurrentIndex(m_model->index(r, col));
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    auto *dialog = findChild<GridFindDialog *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dialog)
        dialog = new GridFindDialog(this);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void DataGrid::setRowsFitText(bool on)
{
    m_rowsFitText = on;
    setWordWrap(on);
    if (m_frozen)
        m_frozen->setWordWrap(on);
    if (on) {
        resizeRowsToContents();
    } else {
        for (int r = 0; r < m_model->rowCount(); ++r)
            setRowHeight(r, verticalHeader()->defaultSectionSize());
    }
    syncFrozen();
    updateGeometries();
}

} // namespace plat
