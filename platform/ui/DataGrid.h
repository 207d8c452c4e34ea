// plat::DataGrid: a table view over a client data set.
//
// The grid's columns come from the data set's fields (titles from the field
// captions; a "|" or a line break in a title gives a title of several lines),
// and may be reordered, hidden and resized. The grid follows the data set's
// current row and order; clicking a title sorts the data set by that column
// (a second click reverses the order); the title's sort marker always shows
// the data set's own order, also after a new query. One or more footer rows
// show per column a sum, a count, a fixed text or a text computed from the
// data set, and follow data changes. Leading columns can be frozen (they stay
// in place when the grid scrolls sideways); a column can carry a "…" button
// in its current cell that runs a picker; a find dialog searches the cells;
// rows can grow to fit texts of several lines.
// Row colours alternate (theme colours) and a rule may colour single rows.
// Cells can be edited in place; an edit puts the data set into edit state, sets
// the field, and the row is posted when the grid leaves it (or on commitEdit).
//
// The model reads the data set lazily (values are fetched when a cell is
// painted), so a grid over 100,000 rows costs no per-row work when loaded.
#pragma once

#include "PlatformUiExport.h"

#include "ClientDataSet.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>

namespace plat {

class IniFile;
class FooterBar;
class CodeWordTable;

// The grid library's footer value types (the values keep their classic numbers);
// Computed is a text made by a FooterFormula.
enum class FooterKind : int { None = 0, Sum = 1, Average = 2, Count = 3, FieldValue = 4, StaticText = 5, Computed = 6 };

// The text of a computed footer cell, e.g. "收入=" + the income sum.
using FooterFormula = std::function<QString(const ClientDataSet &)>;

// One footer cell of the second and later footer rows.
struct FooterCell {
    FooterKind kind = FooterKind::None;
    QString text;          // StaticText
    FooterFormula formula; // Computed
    QColor color;          // text colour; invalid: the default
};

// The "…" button of a column: runs with the row already in edit state (a new
// row when the data set was empty) and writes the picked values into it.
using CellButtonHandler = std::function<void(ClientDataSet &)>;

struct GridColumn {
    QString fieldName;
    QString title;          // shown title ("|" or "\n" separate lines)
    int width = 64;
    bool visible = true;
    Qt::Alignment alignment = {}; // empty: numbers right, others left
    FooterKind footer = FooterKind::None; // first footer row
    QString footerText;     // static text of a StaticText footer
    FooterFormula footerFormula; // text of a Computed footer
    QList<FooterCell> lowerFooters; // footer rows 2, 3, ... (index 0 is row 2)
    QColor footerColor;     // text colour of the first footer row; invalid: the default
    QColor titleColor;      // background of the column's title; invalid: the grid's
    QStringList pickList;   // in-place editing offers these texts in a combo box
    bool readOnly = false;
    CellButtonHandler button; // a "…" button in the current cell when set
};

// How DataGrid::findNext compares a cell's shown text with the searched text.
struct GridFindOptions {
    bool wholeCell = false;  // the whole text, not a part of it
    bool matchCase = false;
    bool backwards = false;  // towards the first row
};

// Colours for one row given by a rule; an invalid colour keeps the default.
struct RowStyle {
    QColor background;
    QColor foreground;
};

class PLATFORMUI_EXPORT DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(ClientDataSet *ds);
    ClientDataSet *dataSet() const { return m_ds; }

    // Columns in grid order; fieldIndex -1 for a column whose field is missing.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    QList<GridColumn> &columnsRef() { return m_columns; }
    int fieldIndexOf(int column) const { return m_fieldIdx.value(column, -1); }
    // The column's name as the clerk sees it: its title, or its field's label, on one line.
    QString columnCaption(int column) const;
    void columnsChanged(); // re-resolve field indexes after columnsRef() edits

    void setRowColors(const QColor &even, const QColor &odd);
    // The background of every column title that has no colour of its own; invalid: the style's.
    void setTitleColor(const QColor &c);
    void setRowStyleRule(std::function<RowStyle(const ClientDataSet &, int row)> rule);
    // Colours of single cells; a valid colour it gives wins over the row rule's.
    void setCellStyleRule(std::function<RowStyle(const ClientDataSet &, int row, int column)> rule);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The value of a cell as a data-set variant (the edit buffer for the row being edited).
    Variant cellValue(int row, int column) const;
    QString cellText(int row, int column) const;

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    // Runs a rule the grid calls while it paints (a row or cell colour, a display text, a
    // footer). One that fails is reported once, after the paint, and leaves the cell plain;
    // a report per paint would loop on the error box. False when `fn` failed.
    bool paintGuarded(const std::function<void()> &fn) const;

Q_SIGNALS:
    void dataSetChanged(); // any change of rows or values (footers recompute on it)

private:
    QVariant cellData(const QModelIndex &index, int role) const;
    void resolveFields();
    void onReset();
    QList<GridColumn> m_columns;
    QList<int> m_fieldIdx;
    QPointer<ClientDataSet> m_ds;
    QList<QMetaObject::Connection> m_conns;
    QColor m_even, m_odd;
    QColor m_titleColor;
    std::function<RowStyle(const ClientDataSet &, int)> m_rule;
    bool m_readOnly = false;
    std::function<RowStyle(const ClientDataSet &, int, int)> m_cellRule;
    mutable bool m_paintFailureReported = false;
};

class PLATFORMUI_EXPORT DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Binds the grid; without columns set beforehand, one column per field.
    void setDataSet(ClientDataSet *ds);
    // Puts the current cell on the current row's first cell that takes typing, in the order the
    // columns are shown (a record begun or changed in the grid starts there); false when no cell
    // of the row takes typing.
    bool toFirstTypedCell();
    ClientDataSet *dataSet() const { return m_model->dataSet(); }
    DataSetModel *dataModel() const { return m_model; }

    // ---- columns (grid order) -------------------------------------------
    void setColumns(const QList<GridColumn> &columns);
    // One column per field of the data set, titles from display labels; a
    // field without a display width gets one that fits its usual values and
    // its title (a saved layout later overrides it).
    void buildColumnsFromFields();
    int defaultColumnWidth(const Field &field) const;
    int columnCount() const { return int(m_model->columns().size()); }
    const GridColumn &column(int i) const { return m_model->columns()[i]; }
    int columnOfField(const QString &fieldName) const; // -1 when absent; case ignored
    QList<int> visibleColumns() const;                  // indexes in grid order
    void moveColumn(int from, int to);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int c) const { return column(c).visible; }
    void setColumnTitle(int column, const QString &title);
    // One column's title drawn on this background (an invalid colour: the grid's).
    void setColumnTitleColor(int column, const QColor &color);
    void setColumnPickList(int column, const QStringList &items);
    void setColumnReadOnly(int column, bool readOnly);
    // QTableView::setColumnWidth / columnWidth keep the column record in step.
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const { return QTableView::columnWidth(column); }
    void setAllColumnWidths(int width);

    // ---- look -------------------------------------------------------------
    void setRowColors(const QColor &even, const QColor &odd);
    void setTitleColor(const QColor &c);
    void setGridLines(bool show, const QColor &color);
    void setRowStyleRule(std::function<RowStyle(const ClientDataSet &, int row)> rule);
    void setCellStyleRule(std::function<RowStyle(const ClientDataSet &, int row, int column)> rule);

    // ---- footers ----------------------------------------------------------
    // Setting a cell of a footer row below the last adds rows; the footer shows.
    void setFooter(int column, FooterKind kind, const QString &text = QString(), int row = 0);
    void setFooterFormula(int column, FooterFormula formula, int row = 0);
    void setFooterRowCount(int rows);
    int footerRowCount() const { return m_footerRows; }
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    void setFooterColor(const QColor &c); // background of the whole footer
    // Text colour of one footer cell (e.g. red sums); kept when the cell's kind or
    // text is set again; an invalid colour restores the default.
    void setFooterTextColor(int column, const QColor &c, int row = 0);
    QColor footerTextColor(int column, int row = 0) const;
    // The footer text a column shows now (recomputed when the data changed).
    QString footerText(int column, int row = 0) const;
    // The footer's numeric value (sum, average or count); 0 for text footers.
    double footerValue(int column, int row = 0) const;
    // Where a footer cell is drawn, in grid coordinates (empty when hidden).
    QRect footerCellRect(int column, int row = 0) const;

    // ---- frozen columns ------------------------------------------------------
    // The first `count` columns stay in place while the others scroll sideways.
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    QTableView *frozenView() const { return m_frozen; }

    // ---- cell button, find, row heights ----------------------------------------
    void setColumnButton(int column, CellButtonHandler handler);
    // The button over the current cell: shown only where the cell would open for typing (the
    // grid, the column and the field editable, and the window taking typing into the rows: see
    // Form::takesTyping), hidden elsewhere.
    QWidget *cellButton() const;
    // Shows, places or hides the button for the current cell; the grid does so itself as the
    // cell, the columns or the rows' state change, and a window whose rule changed asks for it
    // (Form::typingRuleChanged).
    void placeCellButton();
    // Runs the current cell's button as a click would (Ctrl+Enter does too); false when the
    // cell has none or the row could not be edited. What is typed in the cell goes first, and
    // the button goes on only when the cell let go of it without a word: a refused text keeps
    // the cell, and a question its hand-over asked ("没有找到[ZQ9]资料,是否调出选择资料框?") has
    // had the clerk's answer, which opened the picker itself or declined it.
    bool pressCellButton();
    // Makes the next row (after the current, wrapping round) whose shown text
    // in `column` (-1: any visible column) matches current; false when none does.
    bool findNext(const QString &text, int column = -1, GridFindOptions options = {});
    // The find dialog ("查找") over this grid.
    void showFindDialog();
    // Rows grow to show every line of their texts (costs a pass over the rows
    // at each load: meant for grids of up to a few thousand rows).
    void setRowsFitText(bool on);
    bool rowsFitText() const { return m_rowsFitText; }

    // ---- sorting -----------------------------------------------------------
    void setSortOnTitleClick(bool on) { m_sortOnClick = on; }
    void sortByColumn(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // ---- layouts (one section per grid; keys per field) -------------------------
    // Keys "<field>.Index", "<field>.Width", "<field>.Visible", "<field>.Sort"
    // (0 none, 1 ascending, 2 descending); other keys of the section stay.
    void saveColumnLayout(IniFile &ini, const QString &section) const;
    // Restores order, widths, visibility and the sort marker; fields the
    // section does not name keep their place after the named ones.
    void restoreColumnLayout(const IniFile &ini, const QString &section);

    // ---- editing ------------------------------------------------------------
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_model->readOnly(); }
    // Commits an open in-place editor and posts the data set's pending edit.
    bool commitEdit();
    // Closes an open in-place editor (of this view or the frozen one), handing its value to
    // the field; the row stays in edit. False when the cell's text was refused (no number or
    // date its column can read): the editor stays open with it.
    bool closeOpenEditor();
    using QTableView::edit; // opens the cell's editor, under the same rule as a clerk's key

Q_SIGNALS:
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    // The row the data set moves to is the whole selection, whatever keys are held then.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    // A row the data set takes out itself (a cancelled new row, a delete) leaves the data set
    // on the row it chose: the current cell Qt moves off the leaving row does not move it.
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void updateGeometries() override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // A clerk's key, double-click or F2 opens a cell only when the change may begin (see
    // mayOpenEditor); a cell that cannot change takes no typing.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    bool viewportEvent(QEvent *e) override;

private:
    // Widens a shown column whose title (set or changed since it was last measured, e.g. a
    // caption that arrived after the columns were made) is wider than the column: a title
    // is never cut. A column whose codes show as words is widened to the widest word its
    // painted rows show, each text measured once; a wider word that comes into view later
    // widens it again. A width the user drags afterwards stays until then.
    void fitTitles();
    void fitWords(int column, int firstRow, int lastRow, const QFontMetrics &cellFm);
    friend class FooterBar;
    friend class CellSelection;
    friend class FrozenView;
    // Whether `view` (this grid or its frozen columns) may open `index` for typing on `trigger`:
    // a cell about to open on a row being browsed asks the window's edit-mode rule and the data
    // set's guard first (beginUserChange), so a window in 浏览 whose rows cannot change takes
    // no typing, and one that turns to 修改 on the first key does so before the cell opens.
    bool mayOpenEditor(const QAbstractItemView *view, const QModelIndex &index, EditTrigger trigger);
    // Hands the open cell's text over before the current cell moves; false (the editor kept,
    // its message shown) when the column or the field's rule refused it.
    bool handsOverBeforeLeaving();
    // The cell editor open in this view or the frozen one; null when none is.
    QWidget *openCellEditor() const;
    // A move off the current cell: refused (its message shown, the editor kept) while the cell
    // holds text its column cannot read or its field's rule refuses.
    bool mayLeaveCell();
    // True while the open cell holds text refused when it was last handed over.
    bool holdsRefusedCell() const;
    // True while a cell's editor holds text its column cannot read (nothing is shown).
    bool holdsUnreadableCell() const;
    void syncView();        // hidden flags and widths from the column records
    // Selects the data set's current row. A row it gains by any road (a line command of the
    // window's own, the base bills' 增行, a picker) starts at its first cell that takes typing,
    // whatever column the grid was on, and the grid takes the keys for it when the row came from
    // a command in the window in front.
    void followDataSet();
    int firstTypedColumn(int row) const; // in the order shown; -1 when no cell of the row takes typing
    bool takesKeysForNewRow() const;
    void onTitleClicked(int section);
    void placeFooter();
    int footerHeight() const;
    int footerRowHeight() const;
    void recalcFooters() const;
    FooterCell footerCell(int column, int row) const;
    void syncSortMarker();
    void syncFrozen();
    void placeFrozen();
    int frozenWidth() const;

    DataSetModel *m_model;
    FooterBar *m_footer;
    bool m_footerVisible = false;
    int m_footerRows = 1;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    QWidget *m_cellButton = nullptr;
    bool m_rowsFitText = false;
    bool m_sortOnClick = true;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_syncing = false;
    bool m_rowsLeaving = false; // between the model's rowsAboutToBeRemoved and rowsRemoved
    bool m_inGeometryUpdate = false;
    mutable bool m_footersDirty = true;
    mutable QList<QList<QString>> m_footerTexts;  // [row][column]
    mutable QList<QList<double>> m_footerValues;
    QList<QMetaObject::Connection> m_dsConns;
    QStringList m_fittedTitles; // per column: the title its width was last fitted to
    // Per column whose codes show as words: the words' table, the texts measured since they
    // arrived, and the widest need among them.
    struct WordFit
    {
        std::shared_ptr<const CodeWordTable> words;
        QSet<QString> measured;
        int widest = 0;
    };
    QList<WordFit> m_wordFits;
};

} // namespace plat
