// ClientDataSet: rows of a data packet held in memory with a current row, edit
// states, the log of pending changes (with original values), filters, local
// sort, locate, clones sharing the rows, and change notifications for views.
//
// Rows live in a store that clones share; each data set (cursor) has its own
// current row, filter, sort order, edit buffer and field objects. Field values
// are read through Field objects (ds.fieldByName("cName").asString()) or, for
// views over all rows, through valueAt(row, column).
//
// Field rules: onFieldValidate checks (or adjusts, or refuses) a value before
// it is stored, onFieldChange reacts after it is stored ("whenever X changes,
// recompute Y"); addCalculatedField adds a column computed from the row that
// views show and filters see, but that never goes into a delta or a file.
#pragma once

#include "DataPacket.h"
#include "PlatformExport.h"
#include "Variant.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace plat {

class ClientDataSet;
struct DataStore;
struct DataRecord;
class FilterExpr;

// Errors of data-set use (no such field, not in edit state, required field
// empty, bad filter text, value that does not fit the field).
class PLATFORM_EXPORT DataSetError : public std::runtime_error
{
public:
    explicit DataSetError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

enum class DataSetState { Inactive, Browse, Edit, Insert };

// Row state as the change log sees it.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

class PLATFORM_EXPORT Field
{
public:
    const QString &name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    int precision() const { return m_def.precision; }
    int scale() const { return m_def.scale; }
    int index() const { return m_index; }
    const FieldDef &def() const { return m_def; }

    // Metadata a window may change.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &s) { m_displayLabel = s; }
    bool required() const { return m_def.required; }
    void setRequired(bool b) { m_def.required = b; }
    bool readOnly() const { return m_def.readOnly; }
    void setReadOnly(bool b) { m_def.readOnly = b; }
    bool isAutoIncrement() const { return m_def.autoIncrement; }
    // Computed from the row by addCalculatedField; never stored or sent.
    bool isCalculated() const { return m_calculated; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &f) { m_displayFormat = f; }
    bool visible() const { return m_visible; }
    void setVisible(bool b) { m_visible = b; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }
    // Provider flags: part of the key, used to find the row, written on update.
    bool inKey() const { return m_def.key; }
    void setInKey(bool b) { m_def.key = b; }
    bool inWhere() const { return m_inWhere; }
    void setInWhere(bool b) { m_inWhere = b; }
    bool inUpdate() const { return m_inUpdate; }
    void setInUpdate(bool b) { m_inUpdate = b; }

    // Value of the current row (the edit buffer while editing).
    Variant value() const;
    void setValue(const Variant &v); // raises DataSetError / VariantError
    Variant oldValue() const;        // the value as loaded (before pending changes)
    bool isNull() const { return value().isEmptyOrNull(); }
    void clear() { setValue(Variant::null()); }
    QString asString() const;        // null gives ""
    QString asString(const Variant &v) const; // v as this field's asString() gives its value
    qint64 asInteger() const;        // null gives 0
    double asFloat() const;          // null gives 0
    bool asBoolean() const;          // null gives false
    QDateTime asDateTime() const;    // null gives an invalid date-time
    void setAsString(const QString &s) { setValue(s.isEmpty() && !isTextType(type()) ? Variant::null() : Variant(s)); }
    // The text a grid shows: display format applied.
    QString displayText() const;
    QString formatValue(const Variant &v) const;

private:
    friend class ClientDataSet;
    ClientDataSet *m_ds = nullptr;
    int m_index = 0;
    FieldDef m_def;
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_visible = true;
    int m_displayWidth = 0;
    bool m_inWhere = true;
    bool m_inUpdate = true;
    bool m_calculated = false;
};

struct ResolvedNames;

// Read access by field name to the values of one row, for the formulas of
// calculated fields. Names ignore letter case; an unknown name raises
// DataSetError. A data set's formulas find each field they name once per load
// and field layout, not on every row: write the names as they read best.
class PLATFORM_EXPORT RowValues
{
public:
    RowValues(const ClientDataSet &ds, const QList<Variant> &values) : m_ds(ds), m_values(values) {}
    const Variant &value(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return value(fieldName).isEmptyOrNull(); }
    QString asString(const QString &fieldName) const; // null gives ""
    qint64 asInteger(const QString &fieldName) const; // null gives 0
    double asFloat(const QString &fieldName) const;   // null gives 0

private:
    friend class ClientDataSet;
    RowValues(const ClientDataSet &ds, const QList<Variant> &values, ResolvedNames *names)
        : m_ds(ds), m_values(values), m_names(names)
    {
    }

    const ClientDataSet &m_ds;
    const QList<Variant> &m_values;
    ResolvedNames *m_names = nullptr; // the formula's names as found on earlier rows
    mutable int m_turn = 0;           // look-ups made on this row so far
};

// A calculated field's formula: the value for one row (an exception gives null).
using CalcFunction = std::function<Variant(const RowValues &row)>;
// Runs after a field's value was stored.
using FieldChangeHandler = std::function<void(Field &field)>;
// Runs before a value is stored, with the value about to go in (already of the
// field's type). It may change `value`; throwing refuses it (plat::Abort
// silently, any other exception to be reported) and the field keeps its old value.
using FieldValidateHandler = std::function<void(Field &field, Variant &value)>;

// Opaque position of a row, valid while the row exists.
struct Bookmark
{
    const void *row = nullptr;
    bool isValid() const { return row != nullptr; }
    bool operator==(const Bookmark &) const = default;
};

// Before/after hooks. A before-hook refuses the action by throwing (plat::Abort
// to refuse silently, any other exception to report); the data set is then left
// as it was.
struct DataSetHooks
{
    using Hook = std::function<void(ClientDataSet &)>;
    Hook beforeInsert, afterInsert, onNewRecord;
    Hook beforeEdit, afterEdit;
    Hook beforePost, afterPost;
    Hook beforeCancel, afterCancel;
    Hook beforeDelete, afterDelete;
    Hook beforeScroll, afterScroll;
    Hook afterOpen, beforeClose;
};

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text values match by prefix
};

class PLATFORM_EXPORT ClientDataSet : public QObject
{
    Q_OBJECT
public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &sql) { m_commandText = sql; }

    // ---- opening -------------------------------------------------------------
    // Replaces fields and rows by the packet's (a packet with row states also
    // restores its pending changes); the data set becomes active on the first row.
    void loadPacket(const DataPacket &packet);
    void loadPacket(DataPacket &&packet);
    // The same from the binary form, decoded straight into the rows (the
    // fast road for large results). Raises PacketError on damaged bytes and
    // then leaves the data set as it was.
    void loadBinary(const QByteArray &bytes);
    // What IMainForm.GetData hands out: bytes of a packet load (true); an empty
    // value or zero bytes leave the data set as it is (false).
    bool loadData(const Variant &packet);
    // Fields only, no rows (a fresh local data set).
    void createDataSet(const QList<FieldDef> &fields);
    void close();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    // All rows as they are now (pending changes applied, deleted rows gone).
    DataPacket data() const;
    // Rows with their pending changes (what saveToFile writes).
    DataPacket dataWithChanges() const;
    // Empties the rows and the change log, keeps the fields.
    void emptyDataSet();

    // ---- files (binary or XML form; load tells them apart) -------------------
    void saveToFile(const QString &path, bool xml = false) const; // raises PacketError
    void loadFromFile(const QString &path);                       // raises PacketError

    // ---- fields --------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    Field &field(int i) { return *m_fields[size_t(i)]; }
    const Field &field(int i) const { return *m_fields[size_t(i)]; }
    Field *findField(const QString &name) const; // letter case ignored; nullptr when absent
    Field &fieldByName(const QString &name) const; // raises DataSetError when absent
    int fieldIndex(const QString &name) const;     // -1 when absent
    QStringList fieldNames() const;
    Variant value(const QString &fieldName) const { return fieldByName(fieldName).value(); }
    void setValue(const QString &fieldName, const Variant &v) { fieldByName(fieldName).setValue(v); }

    // ---- navigation ----------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_view.empty(); }
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_view.empty() ? 0 : m_cur + 1; } // 1-based; 0 when empty
    void setRecNo(int n);
    int currentRow() const { return m_view.empty() ? -1 : m_cur; } // 0-based
    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark &b) const;
    void gotoBookmark(const Bookmark &b); // raises DataSetError when the row is gone

    // ---- editing -------------------------------------------------------------
    DataSetState state() const { return m_state; }
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void edit();
    void post();
    void cancel();
    void remove(); // deletes the current row
    void checkBrowseMode(); // posts a pending edit or insert
    bool modified() const { return m_bufferModified; }
    // Convenience: append a whole row in one step (values in field order).
    void appendRecord(const VariantList &values);

    DataSetHooks hooks;

    // ---- field rules (kept across loads; names ";"-separated, case ignored) ---
    // Setting a field runs, in this order: its validate handlers (each may
    // adjust or refuse the value), the store of the value, the recalculation of
    // the calculated fields, its change handlers (in the order they were added).
    // A change handler may set other fields, whose handlers then run at once;
    // it is not run again for a field whose change handlers are already running
    // (so A -> B -> A stops at the second A, and a handler may rewrite its own
    // field). Handlers run whenever a value is set, also to the same value.
    void onFieldChange(const QString &fieldNames, FieldChangeHandler handler);
    void onFieldValidate(const QString &fieldNames, FieldValidateHandler handler);
    // Adds a read-only column computed from the row's values. Calculated
    // fields follow the data fields, are recomputed on load and on every change
    // of the row, and are left out of delta(), data() and saved files. A packet
    // column of the same name takes the calculated field's place.
    void addCalculatedField(const FieldDef &def, CalcFunction compute);

    // ---- change log ----------------------------------------------------------
    int changeCount() const;
    DataPacket delta() const;
    // delta().toBinary(), written straight from the rows (what a save sends).
    QByteArray deltaBinary() const;
    void mergeChangeLog();
    void cancelUpdates();
    void revertRecord();
    // Takes the values of source's current row (fields matched by name) as the current row's
    // stored values, without a change-log entry: the row as the server has it after a save.
    // False (nothing changed) unless this data set is browsing an unchanged row.
    bool refreshRecord(const ClientDataSet &source);
    // Brings back a row deleted since the last merge (b taken before the delete) with
    // the edits it had, and makes it current; the other pending changes stay. False
    // when b names no such row.
    bool restoreDeleted(const Bookmark &b);
    UpdateStatus updateStatus() const;

    // ---- filter, sort, locate --------------------------------------------------
    // Filter text: name = value, <>, <, >, <=, >=, like '%x%', is [not] null,
    // and, or, not, parentheses; texts in single quotes with '' for a quote.
    void setFilter(const QString &text); // raises DataSetError on bad text
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // Texts compare ignoring letter case by default, as the database does.
    void setFilterCaseInsensitive(bool b);
    // A filter given as a function (OnFilterRecord) over a row's values in
    // field order; applies together with the filter text while filtered().
    using FilterFunction = std::function<bool(const ClientDataSet &, const QList<Variant> &values)>;
    void setFilterFunction(FilterFunction f);
    // "a;b": rows ordered by a, then b (ascending, nulls first, stable); the
    // fields also named in descendingNames are ordered the other way round.
    // The order stays in force across loads.
    void setIndexFieldNames(const QString &names, const QString &descendingNames = QString());
    QString indexFieldNames() const { return m_indexFields; }
    QString descendingFieldNames() const { return m_descFields; }
    // Moves to the first matching row; false (and no move) when none matches.
    bool locate(const QString &keyFields, const VariantList &values, LocateOptions opts = {});
    bool locate(const QString &keyField, const Variant &value, LocateOptions opts = {})
    {
        return locate(keyField, VariantList{value}, opts);
    }
    // Values of resultFields (";"-separated) from the first row matching, without moving.
    Variant lookup(const QString &keyFields, const VariantList &values, const QString &resultFields) const;

    // ---- clones ----------------------------------------------------------------
    // Makes this data set a second cursor over source's rows (edits on either
    // are seen by both). Filter and order start unset.
    void cloneCursor(ClientDataSet &source);

    // ---- views -------------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    // Cheap access by visible row (0-based) and column, for grid models.
    const Variant &valueAt(int row, int column) const;
    UpdateStatus updateStatusAt(int row) const;
    // The value as loaded (before pending changes); null for an inserted row.
    Variant oldValueAt(int row, int column) const;

    // ---- aggregates ------------------------------------------------------------------
    double sum(const QString &fieldName) const;   // over the visible rows, nulls skipped
    int count(const QString &fieldName) const;    // non-null values of the visible rows

Q_SIGNALS:
    void modelReset();                 // fields or rows replaced, order or filter changed
    void rowChanged(int row);          // values of one visible row changed
    void rowInserted(int row);         // a visible row appeared at row
    void rowRemoved(int row);          // the visible row at row went away
    void currentChanged(int row);      // the current row moved (-1: none)
    void stateChanged(plat::DataSetState state);

private:
    friend class Field;
    friend struct DataStore;

    void attach(std::shared_ptr<DataStore> store);
    void detach();
    void setupFields(const QList<FieldDef> &defs);
    void finishLoad(std::shared_ptr<DataStore> store);
    struct KeptFieldSettings;
    std::vector<KeptFieldSettings> keptFieldSettings() const;
    void restoreFieldSettings(const std::vector<KeptFieldSettings> &kept);
    void rebuildView(const DataRecord *keep);
    bool passesFilter(const DataRecord &r) const;
    void sortView();
    void setCurrent(int idx, bool fireScroll);
    void setState(DataSetState s);
    void requireActive() const;
    void requireEditing(const char *what) const;
    void beginInsert(bool atEnd);
    DataRecord *currentRecord() const;
    const Variant &fieldValue(int col) const;
    void setFieldValue(int col, const Variant &v);
    void notifyReset();
    void notifyRowChanged(int row);
    void notifyRowInserted(int row);
    void notifyRowRemoved(int row);
    void notifyCurrent();
    void storeChanged(ClientDataSet *origin); // another cursor changed the rows
    int indexOf(const DataRecord *r) const;
    bool matches(const DataRecord &r, const QList<int> &cols, const VariantList &values, LocateOptions opts) const;
    void resolveSortColumns();
    int dataFieldCount() const;
    void computeCalculated(QList<Variant> &values) const;
    void addCalculatedColumns(DataStore &store) const;
    QList<Variant> dataValues(const QList<Variant> &values) const;

    std::shared_ptr<DataStore> m_store;
    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QList<FieldDef> m_loadedDefs;     // the fields as loaded, before the window's settings
    std::vector<DataRecord *> m_view;
    int m_cur = 0;
    bool m_bof = true;
    bool m_eof = true;
    DataSetState m_state = DataSetState::Inactive;
    QString m_commandText;

    QList<Variant> m_buffer;          // edit buffer (Edit and Insert states)
    DataRecord *m_insertRec = nullptr; // the row being inserted
    bool m_bufferModified = false;

    QString m_filterText;
    std::shared_ptr<FilterExpr> m_filterExpr;
    FilterFunction m_filterFn;
    bool m_filtered = false;
    bool m_filterCaseInsensitive = true;
    QString m_indexFields;
    QString m_descFields;
    QList<int> m_sortCols;
    QList<bool> m_sortDesc;

    struct FieldEvents
    {
        QList<FieldChangeHandler> change;
        QList<FieldValidateHandler> validate;
    };
    QHash<QString, FieldEvents> m_fieldEvents; // lower-case name -> handlers
    QSet<int> m_changing;                       // fields whose change handlers run now
    struct CalcDef
    {
        FieldDef def;
        CalcFunction compute;
    };
    QList<CalcDef> m_calcDefs;

    int m_disableCount = 0;
    bool m_pendingReset = false;
};

// A text as a filter literal: in single quotes, inner quotes doubled
// ("O'Brien" -> 'O''Brien'). Use it for every typed value put into a filter.
PLATFORM_EXPORT QString filterQuoted(const QString &text);

// Parses a filter text and reports whether it is well-formed (for tests and
// for windows that build filters from user input). Field names are resolved
// against the given names; an unknown name is an error.
PLATFORM_EXPORT bool checkFilterText(const QString &text, const QStringList &fieldNames, QString *error);

} // namespace plat
