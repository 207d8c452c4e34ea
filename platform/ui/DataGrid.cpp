#include "DataGrid.h"

#include "Abort.h"
#include "IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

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

Variant fromQVariant(const QVariant &q, FieldType t)
{
    if (!q.isValid() || q.isNull())
        return Variant::null();
    if (q.typeId() == QMetaType::QString && q.toString().isEmpty() && !isTextType(t))
        return Variant::null();
    switch (t) {
    case FieldType::Boolean: return Variant(q.toBool());
    case FieldType::Integer: {
        if (q.typeId() == QMetaType::QString) {
            bool ok = false;
            const qlonglong n = q.toString().trimmed().toLongLong(&ok);
            if (!ok)
                throw DataSetError(QStringLiteral("'%1' 不是有效的整数").arg(q.toString()));
            return Variant(qint64(n));
        }
        return Variant(qint64(q.toLongLong()));
    }
    case FieldType::Float:
    case FieldType::Decimal: {
        bool ok = false;
        const double d = q.typeId() == QMetaType::QString ? q.toString().trimmed().toDouble(&ok) : q.toDouble(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' 不是有效的数值").arg(q.toString()));
        return Variant(d);
    }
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

// In-place editors: a combo box for columns with a pick list, the standard
// editors (by the cell's value type) otherwise.
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override
    {
        const GridColumn &c = m_grid->column(idx.column());
        if (!c.pickList.isEmpty()) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(c.pickList);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, opt, idx);
    }
    void setEditorData(QWidget *editor, const QModelIndex &idx) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setCurrentText(idx.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, idx);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &idx) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(idx, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, idx);
    }

private:
    DataGrid *m_grid;
};

} // namespace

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

void DataSetModel::setRowStyleRule(std::function<RowStyle(const ClientDataSet &, int)> rule)
{
    m_rule = std::move(rule);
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
        return int((isNumericType(field.type()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole: {
        if (m_rule) {
            RowStyle s;
            guarded([&] { s = m_rule(*m_ds, idx.row()); });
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
                                               : fromQVariant(value, field.type());
        if (ds->state() == DataSetState::Browse)
            ds->edit();
        field.setValue(v);
    });
    if (ok) {
        Q_EMIT dataChanged(index(idx.row(), 0), index(idx.row(), columnCount() - 1));
        Q_EMIT dataSetChanged();
    }
    return ok;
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

class FooterBar : public QWidget
{
public:
    explicit FooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid) {}
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), color.isValid() ? color : palette().color(QPalette::Button));
        QHeaderView *h = m_grid->horizontalHeader();
        const int x0 = m_grid->viewport()->x() - x();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QRect r(x0 + h->sectionViewportPosition(c), 0, h->sectionSize(c), height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(r.right(), 0, r.right(), height());
            const QString t = m_grid->footerText(c);
            if (t.isEmpty())
                continue;
            p.setPen(Qt::black);
            const int f = m_grid->dataModel()->fieldIndexOf(c);
            const bool num = m_grid->column(c).footer == FooterKind::Sum || m_grid->column(c).footer == FooterKind::Count
                             || (f >= 0 && m_grid->dataSet() && isNumericType(m_grid->dataSet()->field(f).type()));
            p.drawText(r.adjusted(3, 0, -3, 0), int(Qt::AlignVCenter) | int(num ? Qt::AlignRight : Qt::AlignLeft), t);
        }
    }

private:
    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), m_model(new DataSetModel(this)), m_footer(new FooterBar(this))
{
    setModel(m_model);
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
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_syncing && col >= 0 && col < columnCount())
            m_model->columnsRef()[col].width = size;
        m_footer->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataSetModel::dataSetChanged, this, [this] {
        m_footersDirty = true;
        m_footer->update();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncView();
        followDataSet();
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
    m_syncing = true;
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnHidden(i, !cols[i].visible);
        QTableView::setColumnWidth(i, cols[i].width);
    }
    m_syncing = false;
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

void DataGrid::setColumnWidth(int c, int width)
{
    if (c < 0 || c >= columnCount())
        return;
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
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; }").arg(c.name()));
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

// ---- footers ---------------------------------------------------------------

void DataGrid::setFooter(int c, FooterKind kind, const QString &text)
{
    if (c < 0 || c >= columnCount())
        return;
    m_model->columnsRef()[c].footer = kind;
    m_model->columnsRef()[c].footerText = text;
    m_footersDirty = true;
    if (!m_footerVisible)
        setFooterVisible(true);
    m_footer->update();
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

void DataGrid::recalcFooters() const
{
    if (!m_footersDirty)
        return;
    m_footersDirty = false;
    const auto &cols = m_model->columns();
    m_footerTexts = QList<QString>(cols.size());
    m_footerValues = QList<double>(cols.size(), 0.0);
    ClientDataSet *ds = dataSet();
    for (int c = 0; c < cols.size(); ++c) {
        const GridColumn &col = cols[c];
        const int f = m_model->fieldIndexOf(c);
        switch (col.footer) {
        case FooterKind::StaticText: m_footerTexts[c] = col.footerText; break;
        case FooterKind::Count:
            if (ds && ds->isActive()) {
                m_footerValues[c] = ds->recordCount();
                m_footerTexts[c] = QString::number(ds->recordCount());
            }
            break;
        case FooterKind::Sum:
        case FooterKind::Average:
            if (ds && ds->isActive() && f >= 0) {
                double v = 0;
                guarded([&] {
                    v = ds->sum(ds->field(f).name());
                    if (col.footer == FooterKind::Average) {
                        const int n = ds->count(ds->field(f).name());
                        v = n ? v / n : 0;
                    }
                });
                m_footerValues[c] = v;
                const Field &field = ds->field(f);
                m_footerTexts[c] = field.formatValue(Variant(v));
            }
            break;
        case FooterKind::FieldValue:
            if (ds && ds->isActive() && f >= 0 && !ds->isEmpty())
                m_footerTexts[c] = ds->field(f).displayText();
            break;
        case FooterKind::None: break;
        }
    }
}

QString DataGrid::footerText(int c) const
{
    recalcFooters();
    return c >= 0 && c < m_footerTexts.size() ? m_footerTexts[c] : QString();
}

double DataGrid::footerValue(int c) const
{
    recalcFooters();
    return c >= 0 && c < m_footerValues.size() ? m_footerValues[c] : 0.0;
}

int DataGrid::footerHeight() const
{
    return m_footerVisible ? verticalHeader()->defaultSectionSize() + 2 : 0;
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
    QTableView::updateGeometries();
    const int h = footerHeight();
    QMargins margins = viewportMargins();
    if (margins.bottom() != h) {
        margins.setBottom(h);
        setViewportMargins(margins);
    }
    const QRect vp = viewport()->geometry();
    if (h > 0) {
        if (!verticalHeader()->isHidden())
            verticalHeader()->setGeometry(verticalHeader()->x(), vp.top(), verticalHeader()->width(), vp.height());
        // Rows are one fixed height: the last one must scroll clear of the footer.
        const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
        const int rows = model() ? model()->rowCount() : 0;
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem)
            verticalScrollBar()->setRange(0, std::max(0, rows - vp.height() / rowHeight));
        else
            verticalScrollBar()->setRange(0, std::max(0, verticalHeader()->length() - vp.height()));
        verticalScrollBar()->setPageStep(std::max(1, verticalScrollMode() == QAbstractItemView::ScrollPerItem
                                                         ? vp.height() / rowHeight : vp.height()));
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
        m_footer->raise();
    }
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
    horizontalHeader()->setSortIndicatorShown(m_sortColumn >= 0);
    if (m_sortColumn >= 0)
        horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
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
}

bool DataGrid::commitEdit()
{
    // Close an open in-place editor, handing its value to the model.
    const QModelIndex cur = currentIndex();
    if (state() == QAbstractItemView::EditingState && cur.isValid()) {
        QWidget *ed = QApplication::focusWidget();
        if (ed && isAncestorOf(ed)) {
            commitData(ed);
            closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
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
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || isColumnHidden(col)) {
        const QList<int> vis = visibleColumns();
        col = vis.isEmpty() ? 0 : vis.first();
    }
    setCurrentIndex(m_model->index(row, col));
    m_syncing = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    ClientDataSet *ds = dataSet();
    if (m_syncing || !ds || !current.isValid() || current.row() == ds->currentRow())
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

} // namespace plat
