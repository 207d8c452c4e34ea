/*
 * Keeps tabular rows in memory for data-bound windows: the rows live in a shared DataStore, and
 * any number of ClientDataSet cursors attach to one store, each with its own filtered and sorted
 * view of record pointers, its own current row and its own edit buffer. Every load builds a fresh
 * store, turning packet row states into records that carry a change log, adds calculated fields,
 * then finishLoad attaches the store, brings back the field settings a window made and rebuilds
 * the view. Editing runs edit or insert, then setFieldValue into the buffer, then post or cancel;
 * each change bumps a sequence number and DataStore::changed makes the other cursors rebuild.
 * delta and deltaBinary send the changes in sequence order, mergeChangeLog accepts them and
 * cancelUpdates undoes them, while notifications to views are folded into one reset as long as
 * controls are disabled.
 */
#include "ClientDataSet.h"
#include "CodeWords.h"
#include "ReleasedRows.h"
#include "StoredRows.h"
#include "DataSetParts.h"

#include "DataSetFilter.h"
#include "InputError.h"
#include "PacketCodec.h"
#include "Rounding.h"

#include <QFile>
#include <QLocale>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstring>

namespace plat {

// One row of the store. Deleted rows stay in the store (hidden from every
// cursor) until the change log is merged, so that they can be sent and undone.
struct DataRecord
{
    // Each row has one cell per store field, data fields first, then one per calculated field.
    QList<Variant> values;
    // Stays empty for unchanged and inserted rows; empty means there is no original, which
    // oldValueAt and delta rely on.
    QList<Variant> original;  // the values as loaded, once modified or deleted
    RowState status = RowState::Unchanged; // Unchanged, Inserted, Modified or Deleted
    // Taken from the store's nextSeq when the row enters the change log; delta sorts by it so
    // changes go out in the order they were made.
    quint64 seq = 0;          // order in the change log
    // data(), changeCount, delta and every other cursor's view leave such a row out until post.
    bool pendingInsert = false; // inserted by a cursor and not posted yet
    // Tells the store's deleter whether to run only the destructor or to delete the record.
    bool inBlock = false;       // made in a load's record blocks (RecordBlocks), not on its own
};

// The records a load decodes, made a block at a time instead of one heap block each. A
// record in a block is ended where it is; its memory goes with the store's blocks, after
// every record (the store's rows are destroyed before its blocks).
class RecordBlocks
{
public:
    RecordBlocks() = default;
    // Swapping with a freshly made empty object leaves `other` empty.
    RecordBlocks(RecordBlocks &&other) noexcept { swap(other); }
    RecordBlocks &operator=(RecordBlocks &&other) noexcept
    {
        // The old blocks move into `gone` and are freed when it goes out of scope.
        RecordBlocks gone(std::move(other));
        swap(gone);
        return *this;
    }
    ~RecordBlocks()
    {
        // Only raw memory is freed here: the records in it must already have been destroyed by
        // their unique_ptr deleters, which is why every owner declares its blocks before its rows.
        for (void *b : m_blocks)
            ::operator delete(b);
    }
    DataRecord *make()
    {
        // A record is built in place in the current block; earlier blocks never move, so pointers
        // to records stay valid as the set grows.
        if (m_used == m_room)
            grow();
        DataRecord *r = new (m_current + m_used) DataRecord;
        ++m_used;
        r->inBlock = true;
        return r;
    }

private:
    void swap(RecordBlocks &o) noexcept
    {
        std::swap(m_blocks, o.m_blocks);
        std::swap(m_current, o.m_current);
        std::swap(m_used, o.m_used);
        std::swap(m_room, o.m_room);
    }
    void grow()
    {
        // Blocks hold 64, 128, and so on up to 4096 records, then 4096 each, e.g. 10,000 records
        // use 64+128+256+512+1024+2048+4096 = 8128 slots and then one more block.
        m_room = m_room == 0 ? 64 : std::min<std::size_t>(m_room * 2, 4096);
        // Reserving first means the push_back cannot throw after the new block is allocated, so
        // the block is always recorded for freeing.
        m_blocks.reserve(m_blocks.size() + 1);
        m_current = static_cast<DataRecord *>(::operator new(m_room * sizeof(DataRecord)));
        m_blocks.push_back(m_current);
        m_used = 0;
    }

    std::vector<void *> m_blocks;
    DataRecord *m_current = nullptr;
    std::size_t m_used = 0;
    std::size_t m_room = 0;
};

} // namespace plat

// A store's rows are unique pointers, wherever their records were made.
template <>
struct std::default_delete<plat::DataRecord>
{
    // A record in a block gets only its destructor, since its memory belongs to RecordBlocks; one
    // made by make_unique, such as an insert, is deleted outright.
    void operator()(plat::DataRecord *r) const noexcept
    {
        if (r->inBlock)
            r->~DataRecord();
        else
            delete r;
    }
};

namespace plat {

// The fields a calculated field's formula asked for by name, in the order it asked, with
// their positions in one store's field layout. A formula names the same fields on every
// row, so after the first row a name is found by comparing it with the one asked at the
// same turn of the row before: no lower-casing, no hashing. Names are kept as copies of
// their own (a name written in a module's code points into that module).
struct ResolvedNames
{
    static constexpr std::size_t kMostNames = 32; // names past these are looked up each time

    struct Entry
    {
        QString name;
        int index;
    };
    std::vector<Entry> asked;

    static bool same(const QString &a, const QString &b)
    {
        // An exact, case-sensitive comparison of content, so "Qty" and "qty" are kept as two
        // entries that map to the same index.
        return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0;
    }

    // A formula that asks "Qty" then "Price" adds both on the first row, leaving turn at 2; each
    // row builds a fresh RowValues, so each later row finds "Qty" at entry 0 and "Price" at entry
    // 1 on the first comparison.
    int find(const ClientDataSet &ds, const QString &name, int &turn)
    {
        const std::size_t n = asked.size();
        if (std::size_t(turn) < n && same(asked[std::size_t(turn)].name, name))
            return asked[std::size_t(turn++)].index;
        // A name asked out of order is found by a scan, and turn moves on to just past it.
        for (std::size_t i = 0; i < n; ++i) {
            if (same(asked[i].name, name)) {
                turn = int(i) + 1;
                return asked[i].index;
            }
        }
        const int index = ds.fieldIndex(name);
        // Unknown names (-1) and names past kMostNames are never kept, so they go through
        // fieldIndex every time.
        if (index >= 0 && n < kMostNames) {
            // Built from constData and size, the entry keeps its own copy of the characters.
            asked.push_back({QString(name.constData(), name.size()), index});
            turn = int(n) + 1;
        }
        return index;
    }
};

// A calculated field's formula as one store runs it.
struct StoreCalc
{
    CalcFunction compute;
    ResolvedNames names; // for this store's layout only: a new load starts afresh
};

struct DataStore
{
    QList<FieldDef> fields;  // the data fields, then the calculated ones
    // Count of leading data fields; fields from this index on are calculated, and calcs[k]
    // computes fields[dataFields + k].
    qsizetype dataFields = 0;
    std::vector<StoreCalc> calcs; // formulas of fields[dataFields...]
    RecordBlocks blocks; // before rows: destroyed after them
    std::vector<std::unique_ptr<DataRecord>> rows;
    // Starts at 1, so a seq of 0 means a row outside the change log.
    quint64 nextSeq = 1;
    std::vector<ClientDataSet *> cursors;

    // A linear search by address; -1 when the record is no longer in the store.
    qsizetype position(const DataRecord *r) const
    {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].get() == r)
                return qsizetype(i);
        return -1;
    }
    void erase(const DataRecord *r)
    {
        const qsizetype i = position(r);
        if (i >= 0)
            rows.erase(rows.begin() + i);
    }
    // The cursor that made the change has already updated its own view, so only the others are
    // told.
    void changed(ClientDataSet *origin)
    {
        for (ClientDataSet *c : cursors)
            if (c != origin)
                c->storeChanged(origin);
    }
    // The cells a row gets beyond its data: one per calculated field of the data set, so
    // that rows are made at their full width and never grown afterwards.
    static qsizetype calculatedCells(const ClientDataSet &ds) { return ds.m_calcDefs.size(); }
    // Rows read apart (a result in parts) become the data set's rows.
    static void loadInto(ClientDataSet &ds, std::shared_ptr<DataStore> store)
    {
        // The cursor is closed before it takes the new store, then finishLoad does the rest of the
        // load.
        if (ds.isActive())
            ds.close();
        ds.finishLoad(std::move(store));
    }
    static void takeStoredInserts(ClientDataSet &ds, const DataPacket &stored);
};

namespace {

// Freeing a large row set costs more than reading it (a heap block per row and per text).
// When the last cursor lets go, its rows - plain values, nothing that points back into
// windows - are freed on a background thread instead of the caller's.
QThreadPool &reclaimer()
{
    // One thread, so background frees never run side by side, and the pool is never deleted, so it
    // outlives every data set.
    static QThreadPool *const pool = [] {
        auto *p = new QThreadPool; // lives to the end of the program
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

void releaseRowsInBackground(DataStore &store, bool lastOwner)
{
    constexpr size_t kBackgroundRows = 20000;
    // Only the last cursor of a store with at least 20,000 rows hands its rows over; smaller sets
    // or shared stores are freed in the normal way.
    if (!lastOwner || store.rows.size() < kBackgroundRows)
        return;
    struct Rows
    {
        RecordBlocks blocks; // before rows: destroyed after them
        std::vector<std::unique_ptr<DataRecord>> rows;
    };
    // Blocks and rows move together, and Rows declares blocks first, so the thread destroys the
    // records before freeing their memory.
    auto *rows = new Rows{std::move(store.blocks), std::move(store.rows)};
    // A moved-from vector is valid but unspecified; clearing it leaves the store certainly empty.
    store.rows.clear();
    reclaimer().start([rows] { delete rows; });
}

const Variant &nullValue()
{
    // One null value for the whole program, so fieldValue can return a reference when there is no
    // current row.
    static const Variant v = Variant::null();
    return v;
}

QStringList splitNames(const QString &names)
{
    QStringList out;
    // "a; b;;c " gives a, b and c: empty and blank parts are dropped.
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out.append(t);
    }
    return out;
}

// Classic display formats use "mm" for months and "nn" for minutes; Qt wants
// "MM" and "mm". "mm" right after an hour counts as minutes.
QString qtDateFormat(const QString &fmt)
{
    QString out;
    bool afterHour = false;
    // Works on runs of one letter, e.g. "yyyy-mm-dd hh:nn:ss" becomes "yyyy-MM-dd HH:mm:ss", and
    // "hh:mm" becomes "HH:mm" because the "mm" comes right after an hour.
    for (qsizetype i = 0; i < fmt.size();) {
        const QChar c = fmt[i].toLower();
        qsizetype n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c)
            ++n;
        const QString run = fmt.mid(i, n);
        if (c == QLatin1Char('m')) {
            out += afterHour ? QString(n, QLatin1Char('m')) : QString(n, QLatin1Char('M'));
            afterHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += QString(n, QLatin1Char('H'));
            afterHour = true;
        } else if (c == QLatin1Char('y') || c == QLatin1Char('d') || c == QLatin1Char('s') || c == QLatin1Char('z')) {
            out += run.toLower();
            // Seconds leave the after-hour flag alone, milliseconds keep it only if it is already
            // set, and years and days clear it.
            if (c != QLatin1Char('s'))
                afterHour = afterHour && c == QLatin1Char('z');
        } else {
            out += run;
        }
        i += n;
    }
    return out;
}

QString plainNumber(double d)
{
    // Whole numbers below 1e15 print without a decimal part, e.g. 3.0 gives "3"; other values
    // print with ten decimals and lose their trailing zeros, e.g. 2.5 gives "2.5".
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    QString s = QString::number(d, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

// Numeric display formats such as "#,##0.00", "0.###", "0".
QString formatNumber(double d, const QString &fmt)
{
    const qsizetype dot = fmt.indexOf(QLatin1Char('.'));
    int minDec = 0, maxDec = 0;
    // Zeros after the dot are required decimals and '#' optional ones, e.g. "0.0##" gives minDec 1
    // and maxDec 3.
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < fmt.size(); ++i) {
            if (fmt[i] == QLatin1Char('0')) {
                ++minDec;
                ++maxDec;
            } else if (fmt[i] == QLatin1Char('#')) {
                ++maxDec;
            } else {
                break;
            }
        }
    }
    // Grouping is on when a comma appears before the dot, or anywhere in a format without a dot.
    const bool group = fmt.left(dot < 0 ? fmt.size() : dot).contains(QLatin1Char(','));
    // Half away from zero on the decimal value the user sees (1.005 -> 1.01):
    // round the shortest decimal text of the double, not its binary value.
    const double rounded = roundHalfAway(std::fabs(d), maxDec);
    QString s = QString::number(rounded, 'f', maxDec);
    if (maxDec > minDec) {
        // Trailing zeros are cut back no further than the required decimals, e.g. "0.###" with 2.5
        // turns "2.500" into "2.5".
        qsizetype keep = s.indexOf(QLatin1Char('.')) + 1 + minDec;
        while (s.size() > keep && s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (group) {
        qsizetype intEnd = s.indexOf(QLatin1Char('.'));
        if (intEnd < 0)
            intEnd = s.size();
        // Commas go in from the right, so earlier positions do not shift: "1234567.50" becomes
        // "1,234,567.50".
        for (qsizetype i = intEnd - 3; i > 0; i -= 3)
            s.insert(i, QLatin1Char(','));
    }
    // The sign is added only when the rounded value is not zero, e.g. -0.001 under "0.00" shows
    // "0.00".
    if (d < 0 && rounded != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

} // namespace

DataSetError::DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}

// ---- RowValues ----------------------------------------------------------------

const Variant &RowValues::value(const QString &fieldName) const
{
    // With a ResolvedNames cache the name goes through its turn-by-turn match, otherwise through
    // fieldIndex; an unknown name or an index past this row's cells throws DataSetError.
    const int i = m_names ? m_names->find(m_ds, fieldName, m_turn) : m_ds.fieldIndex(fieldName);
    if (i < 0 || i >= m_values.size())
        throw DataSetError(QStringLiteral("字段 '%1' 不存在").arg(fieldName));
    return m_values[i];
}

QString RowValues::asString(const QString &fieldName) const
{
    const Variant &v = value(fieldName);
    // Empty and null give the empty string, 0 or 0.0 in these readers, never an error.
    return v.isEmptyOrNull() ? QString() : v.toString();
}

qint64 RowValues::asInteger(const QString &fieldName) const
{
    const Variant &v = value(fieldName);
    return v.isEmptyOrNull() ? 0 : v.toInt64();
}

double RowValues::asFloat(const QString &fieldName) const
{
    const Variant &v = value(fieldName);
    return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

// ---- Field --------------------------------------------------------------------

Variant Field::value() const { return m_ds->fieldValue(m_index); }
void Field::setValue(const Variant &v) { m_ds->setFieldValue(m_index, v); }

Variant Field::oldValue() const
{
    // With no current row there is no old value, so null is returned.
    return m_ds->currentRecord() ? m_ds->oldValueAt(m_ds->currentRow(), m_index) : Variant::null();
}

QString Field::asString() const
{
    return asString(value());
}

QString Field::asString(const Variant &v) const
{
    if (v.isEmptyOrNull())
        return QString();
    // The plain text of the value: display formats apply to displayText only.
    if (v.type() == Variant::Type::DateTime || v.type() == Variant::Type::Double) {
        // A Field carrying only the definition has no display format, so dates and doubles come
        // out in the plain forms of formatValue below.
        Field plain;
        plain.m_def = m_def;
        return plain.formatValue(v);
    }
    return v.toString();
}

qint64 Field::asInteger() const
{
    const Variant v = value();
    return v.isEmptyOrNull() ? 0 : v.toInt64();
}

double Field::asFloat() const
{
    const Variant v = value();
    return v.isEmptyOrNull() ? 0.0 : v.toDouble();
}

bool Field::asBoolean() const
{
    const Variant v = value();
    return v.isEmptyOrNull() ? false : v.toBool();
}

QDateTime Field::asDateTime() const
{
    const Variant v = value();
    if (v.isEmptyOrNull())
        return QDateTime();
    // The value is coerced as a DateTime field, whatever type the field itself has.
    return DataPacket::coerce(v, FieldDef{QString(), FieldType::DateTime}).toDateTime();
}

QString Field::displayText() const { return formatValue(value()); }

QString Field::formatValue(const Variant &v) const
{
    if (v.isEmptyOrNull())
        return QString();
    switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Decimal: {
        const double d = v.toDouble();
        // A number format is applied straight away: every painted number cell comes here.
        if (!m_displayFormat.isEmpty() && !isCodeWordsFormat(m_displayFormat))
            return formatNumber(d, m_displayFormat);
        // Integers print through toInt64, so they never show a decimal part.
        const QString plain = m_def.type == FieldType::Integer ? QString::number(v.toInt64()) : plainNumber(d);
        if (m_displayFormat.isEmpty())
            return plain;
        // A code-words format maps the plain text to its word, and a code without a word shows as
        // itself.
        const QString word = wordOfCode(m_displayFormat, plain);
        return word.isEmpty() ? plain : word;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const QDateTime dt = DataPacket::coerce(v, m_def).toDateTime();
        if (!m_displayFormat.isEmpty())
            return dt.toString(qtDateFormat(m_displayFormat));
        // A DateTime at exactly midnight shows the date alone.
        if (m_def.type == FieldType::Date || (m_def.type == FieldType::DateTime && dt.time() == QTime(0, 0)))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        if (m_def.type == FieldType::Time)
            return dt.toString(QStringLiteral("HH:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Binary:
        return QStringLiteral("(BLOB)");
    case FieldType::Text:
    case FieldType::Memo:
        if (isCodeWordsFormat(m_displayFormat)) {
            const QString code = v.toString();
            // The code is trimmed for the look-up, but an unmatched code is shown untrimmed.
            const QString word = wordOfCode(m_displayFormat, code.trimmed());
            return word.isEmpty() ? code : word;
        }
        break;
    }
    return v.toString();
}

// ---- ClientDataSet: opening ------------------------------------------------------

ClientDataSet::ClientDataSet(QObject *parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet()
{
    detach();
}

void waitForReleasedRows()
{
    // Blocks until every row set handed to the background thread has been freed.
    reclaimer().waitForDone();
}

void ClientDataSet::attach(std::shared_ptr<DataStore> store)
{
    // Detaching first keeps a cursor in only one store's list.
    detach();
    m_store = std::move(store);
    m_store->cursors.push_back(this);
}

void ClientDataSet::detach()
{
    if (!m_store)
        return;
    // An unposted insert lives in the shared store, so it is removed there and the other cursors
    // are told.
    if (m_insertRec) {
        m_store->erase(m_insertRec);
        m_insertRec = nullptr;
        m_store->changed(this);
    }
    auto &cs = m_store->cursors;
    cs.erase(std::remove(cs.begin(), cs.end(), this), cs.end());
    // use_count() is 1 when this cursor holds the last reference, checked before the reset below
    // drops it.
    releaseRowsInBackground(*m_store, m_store.use_count() == 1);
    m_store.reset();
}


void ClientDataSet::setupFields(const QList<FieldDef> &defs)
{
    m_fields.clear();
    m_fieldIndex.clear();
    // The definitions as loaded, which keptFieldSettings compares against to find what the window
    // changed.
    m_loadedDefs = defs;
    for (int i = 0; i < defs.size(); ++i) {
        auto f = std::make_unique<Field>();
        f->m_ds = this;
        f->m_index = i;
        f->m_def = defs[i];
        // The calculated flag reads the attached store's dataFields, so setupFields has to follow
        // attach.
        f->m_calculated = m_store && i >= m_store->dataFields;
        // The index is keyed by lower-case name; for two fields with the same name, the later
        // index wins.
        m_fieldIndex.insert(defs[i].name.toLower(), i);
        m_fields.push_back(std::move(f));
    }
}

void ClientDataSet::loadPacket(const DataPacket &packet)
{
    // The packet is copied so the rvalue overload can move cells out of the copy.
    loadPacket(DataPacket(packet));
}

namespace {

// Turns packet rows (with their states) into store records: an Original row
// and the Modified row after it become one modified record.
struct RecordBuilder
{
    DataStore &store;
    DataRecord *pendingOriginal = nullptr;

    void add(QList<Variant> &&values, RowState st)
    {
        // An Original row followed by a Modified row becomes one Modified record, with the first
        // row's values as its original.
        if (st == RowState::Modified && pendingOriginal) {
            pendingOriginal->original = std::move(pendingOriginal->values);
            pendingOriginal->values = std::move(values);
            pendingOriginal->status = RowState::Modified;
            pendingOriginal = nullptr;
            return;
        }
        pendingOriginal = nullptr;
        std::unique_ptr<DataRecord> rec(store.blocks.make());
        rec->values = std::move(values);
        switch (st) {
        case RowState::Inserted:
        // A Modified row with no Original before it is taken in as an insert.
        case RowState::Modified: // a modification without its original row
            rec->status = RowState::Inserted;
            rec->seq = store.nextSeq++;
            break;
        case RowState::Deleted:
            rec->status = RowState::Deleted;
            // A deleted row's values are kept as its original as well.
            rec->original = rec->values;
            rec->seq = store.nextSeq++;
            break;
        case RowState::Original:
            rec->seq = store.nextSeq++;
            // An Original row waits here for the Modified row that should follow it; on its own it
            // stays an unchanged record.
            pendingOriginal = rec.get();
            break;
        case RowState::Unchanged:
            break;
        }
        store.rows.push_back(std::move(rec));
    }
};

} // namespace

void ClientDataSet::loadPacket(DataPacket &&packet)
{
    if (isActive())
        close();
    auto store = std::make_shared<DataStore>();
    store->fields = packet.fields;
    const int nf = packet.fieldCount();
    const int rows = packet.rowCount();
    store->rows.reserve(size_t(rows));
    RecordBuilder builder{*store};
    // Room for the calculated cells is reserved now, so addCalculatedColumns appends without
    // reallocating.
    const qsizetype width = nf + DataStore::calculatedCells(*this);
    auto begin = packet.cells.begin();
    for (int r = 0; r < rows; ++r) {
        // Cells are stored row after row, so row r starts at r * nf.
        auto first = begin + qsizetype(r) * nf;
        QList<Variant> values;
        values.reserve(width);
        // Cells are moved, not copied, out of the packet.
        values.append(QList<Variant>(std::make_move_iterator(first), std::make_move_iterator(first + nf)));
        builder.add(std::move(values), packet.state(r));
    }
    finishLoad(std::move(store));
}

namespace {

// The rows of one binary packet into a store's records: cells go from the bytes straight
// into each row's list (no row in between). The first packet gives the store its fields;
// a later one (a part of the same result) must have the same. Each row has room for spare
// cells more (the calculated fields').
void decodeInto(DataStore &store, RecordBuilder &builder, const QByteArray &bytes, bool first, qsizetype spare)
{
    QList<Variant> values;
    RowState state = RowState::Unchanged;
    qsizetype ncol = 0;
    bool started = false;
    packetcodec::decodeBinary<true>(
        bytes,
        [&](QList<FieldDef> &&fields, qsizetype rows, bool) {
            ncol = fields.size();
            if (first) {
                store.fields = std::move(fields);
                store.rows.reserve(size_t(rows));
            } else if (fields != store.fields) {
                throw PacketError(QStringLiteral("数据包各部分的字段不一致"));
            }
        },
        [&](RowState s) {
            // The decoder asks for a row's cells before filling them, so each new row first hands
            // the finished previous row to the builder; the last row is handed over after
            // decoding.
            if (started)
                builder.add(std::move(values), state);
            started = true;
            state = s;
            // Without calculated fields a sized list is enough; otherwise the room is reserved
            // first so the calculated cells fit without reallocating.
            if (spare == 0) {
                values = QList<Variant>(ncol);
            } else {
                values = QList<Variant>();
                values.reserve(ncol + spare);
                values.resize(ncol);
            }
            return values.data(); // the decoder fills the empty cells in place
        });
    if (started)
        builder.add(std::move(values), state);
}

} // namespace

void ClientDataSet::loadBinary(const QByteArray &bytes)
{
    auto store = std::make_shared<DataStore>();
    RecordBuilder builder{*store};
    // Decoding happens before close, so a packet that fails to decode leaves the open rows as they
    // were.
    decodeInto(*store, builder, bytes, true, DataStore::calculatedCells(*this));
    if (isActive())
        close();
    finishLoad(std::move(store));
}

bool loadBinaryParts(ClientDataSet &ds, const std::function<void(const std::function<void(const QByteArray &)> &)> &produce)
{
    auto store = std::make_shared<DataStore>();
    RecordBuilder builder{*store};
    const qsizetype spare = DataStore::calculatedCells(ds);
    bool any = false;
    produce([&](const QByteArray &part) {
        // An empty part discards what came before and makes the next part the first one again,
        // with the fields taken afresh.
        if (part.isEmpty()) { // the parts so far were of an earlier result
            store->rows.clear();
            store->fields.clear();
            builder.pendingOriginal = nullptr;
            any = false;
            return;
        }
        decodeInto(*store, builder, part, !any, spare);
        any = true;
    });
    // With no part kept, the data set is not touched and false is returned.
    if (!any)
        return false;
    DataStore::loadInto(ds, std::move(store));
    return true;
}

bool ClientDataSet::loadData(const Variant &packet)
{
    // Only a Bytes variant holding something loads; a binary packet is told apart from XML by
    // looksBinary.
    if (packet.type() != Variant::Type::Bytes)
        return false;
    const QByteArray bytes = packet.toBytes();
    if (bytes.isEmpty())
        return false;
    if (DataPacket::looksBinary(bytes))
        loadBinary(bytes);
    else
        loadPacket(DataPacket::fromXml(bytes));
    return true;
}

// What a window set on its fields (captions, display formats, widths, required and the
// like) belongs to the field, not to one load: a refresh or the next bill's lines bring the
// same fields again, and they keep it. A field that comes back with another type starts anew.
struct ClientDataSet::KeptFieldSettings
{
    QString name;
    FieldType type;
    QString displayLabel, displayFormat;
    bool visible, inWhere, inUpdate;
    int displayWidth;
    // Holds a value only where the window's setting differs from the packet's, so otherwise the
    // next packet's own value applies.
    std::optional<bool> required, readOnly, key; // set only where the window changed the packet's
};

std::vector<ClientDataSet::KeptFieldSettings> ClientDataSet::keptFieldSettings() const
{
    std::vector<KeptFieldSettings> kept;
    for (const auto &f : m_fields) {
        // Calculated fields are skipped, and so is any field index past the definitions as loaded.
        if (f->m_calculated || f->m_index >= m_loadedDefs.size())
            continue;
        const FieldDef &loaded = m_loadedDefs[f->m_index];
        const auto changed = [](bool now, bool before) { return now != before ? std::optional<bool>(now) : std::nullopt; };
        // E.g. a field the packet sends as not required but the window marked required is kept as
        // true, while one left alone is kept as nullopt.
        kept.push_back({f->m_def.name.toLower(), f->m_def.type, f->m_displayLabel, f->m_displayFormat, f->m_visible,
                        f->m_inWhere, f->m_inUpdate, f->m_displayWidth, changed(f->m_def.required, loaded.required),
                        changed(f->m_def.readOnly, loaded.readOnly), changed(f->m_def.key, loaded.key)});
    }
    return kept;
}

void ClientDataSet::restoreFieldSettings(const std::vector<KeptFieldSettings> &kept)
{
    for (const KeptFieldSettings &k : kept) {
        const auto at = m_fieldIndex.constFind(k.name);
        if (at == m_fieldIndex.constEnd())
            continue;
        Field &f = *m_fields[size_t(*at)];
        // A field that now has another type keeps the new packet's settings.
        if (f.m_calculated || f.m_def.type != k.type)
            continue;
        f.m_displayLabel = k.displayLabel;
        f.m_displayFormat = k.displayFormat;
        f.m_visible = k.visible;
        f.m_inWhere = k.inWhere;
        f.m_inUpdate = k.inUpdate;
        f.m_displayWidth = k.displayWidth;
        f.m_def.required = k.required.value_or(f.m_def.required);
        f.m_def.readOnly = k.readOnly.value_or(f.m_def.readOnly);
        f.m_def.key = k.key.value_or(f.m_def.key);
    }
}

void ClientDataSet::finishLoad(std::shared_ptr<DataStore> store)
{
    store->dataFields = store->fields.size();
    for (const CalcDef &c : m_calcDefs) {
        // A calculated field whose name a data column already has is not added; the data column
        // wins.
        const bool taken = std::any_of(store->fields.cbegin(), store->fields.cend(), [&c](const FieldDef &f) {
            return f.name.compare(c.def.name, Qt::CaseInsensitive) == 0;
        });
        if (taken)
            continue;
        FieldDef d = c.def;
        // Calculated fields are always read-only and never required, key or auto-increment.
        d.readOnly = true;
        d.required = d.key = d.autoIncrement = false;
        store->fields.append(d);
        store->calcs.push_back({c.compute, {}});
    }
    const QList<FieldDef> fields = store->fields;
    // The settings are read from the old fields before attach and setupFields replace them.
    const std::vector<KeptFieldSettings> kept = keptFieldSettings();
    attach(std::move(store));
    setupFields(fields);
    restoreFieldSettings(kept);
    addCalculatedColumns(*m_store);
    m_filterExpr.reset();
    if (m_filtered && !m_filterText.isEmpty()) {
        try {
            // A filter set earlier is parsed again against the new fields; text that no longer
            // parses is dropped and the rows show unfiltered instead of the load failing.
            m_filterExpr = FilterExpr::parse(m_filterText, m_store->fields);
        } catch (const DataSetError &) {
            m_filterExpr.reset(); // a filter for other fields: the rows show unfiltered
        }
    }
    // Sort columns are resolved after setupFields, since they are looked up by field index.
    resolveSortColumns();
    setState(DataSetState::Browse);
    rebuildView(nullptr);
    m_cur = 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    if (hooks.afterOpen)
        hooks.afterOpen(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
}

void ClientDataSet::createDataSet(const QList<FieldDef> &fields)
{
    DataPacket p;
    p.fields = fields;
    // An empty packet gives an open, empty data set with those fields.
    loadPacket(std::move(p));
}

void ClientDataSet::close()
{
    if (!isActive())
        return;
    if (hooks.beforeClose)
        hooks.beforeClose(*this);
    // An open edit is dropped, not posted; an unposted insert goes with detach.
    m_buffer.clear();
    m_bufferModified = false;
    detach();
    m_view.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    notifyReset();
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    if (m_state != DataSetState::Browse)
        cancel();
    // Every row of the shared store goes, change log included, and the other cursors are told.
    m_store->rows.clear();
    m_view.clear();
    m_cur = 0;
    m_bof = m_eof = true;
    notifyReset();
    m_store->changed(this);
}

DataPacket ClientDataSet::data() const
{
    DataPacket p;
    if (!m_store)
        return p;
    for (const auto &f : m_fields)
        if (!f->m_calculated)
            p.fields.append(f->m_def);
    p.cells.reserve(qsizetype(m_store->rows.size()) * p.fields.size());
    for (const auto &r : m_store->rows) {
        // Deleted rows and unposted inserts are left out, and calculated cells are cut by
        // dataValues; rows go out without a change state.
        if (r->status == RowState::Deleted || r->pendingInsert)
            continue;
        p.cells.append(dataValues(r->values));
    }
    return p;
}

DataPacket ClientDataSet::dataWithChanges() const
{
    // With no changes the plain rows are enough.
    if (changeCount() == 0)
        return data();
    DataPacket p;
    for (const auto &f : m_fields)
        if (!f->m_calculated)
            p.fields.append(f->m_def);
    for (const auto &r : m_store->rows) {
        if (r->pendingInsert)
            continue;
        switch (r->status) {
        case RowState::Modified:
            // A modified row goes out as its Original row followed by its Modified row, as
            // loadPacket reads them back.
            p.appendRow(dataValues(r->original), RowState::Original);
            p.appendRow(dataValues(r->values), RowState::Modified);
            break;
        case RowState::Deleted:
            p.appendRow(dataValues(r->original.isEmpty() ? r->values : r->original), RowState::Deleted);
            break;
        default:
            p.appendRow(dataValues(r->values), r->status);
        }
    }
    return p;
}

void ClientDataSet::saveToFile(const QString &path, bool xml) const
{
    if (!m_store)
        throw PacketError(QStringLiteral("数据集未打开"));
    dataWithChanges().saveToFile(path, xml);
}

void ClientDataSet::loadFromFile(const QString &path)
{
    QFile f(path);
    // An unopenable file throws PacketError with the path and the file's own error text.
    if (!f.open(QIODevice::ReadOnly))
        throw PacketError(QStringLiteral("无法打开文件 %1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (DataPacket::looksBinary(bytes))
        loadBinary(bytes);
    else
        loadPacket(DataPacket::fromXml(bytes));
}

// ---- fields --------------------------------------------------------------------

Field *ClientDataSet::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field &ClientDataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("字段 '%1' 不存在").arg(name));
    return *f;
}

namespace {

// The lower-case form of a field name. Calculated fields and field rules ask for the same few
// names on every row, mostly written with capitals ("Qty"): the forms last made are kept per
// thread (compared by content), so a look-up allocates nothing.
QString lowerName(const QString &name)
{
    struct Entry
    {
        QString name, lower;
    };
    constexpr int kEntries = 8;
    // Eight recent names per thread, replaced in turn once all are used.
    thread_local Entry recent[kEntries];
    thread_local int next = 0;
    for (const Entry &e : recent)
        if (e.name.size() == name.size() && e.name == name && !e.name.isNull())
            return e.lower;
    QString lower = name.toLower();
    // toLower returns the same data when nothing changes, e.g. for "qty"; such names need no
    // entry.
    if (lower.isSharedWith(name))
        return lower; // nothing to change: no copy was made
    // A copy of its own: a name written in a module's code points into the module, which
    // may be unloaded while the entry is kept.
    recent[next] = {QString(name.constData(), name.size()), lower};
    next = (next + 1) % kEntries;
    return lower;
}

} // namespace

int ClientDataSet::fieldIndex(const QString &name) const
{
    // -1 for a name not in the index.
    return m_fieldIndex.value(lowerName(name), -1);
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList out;
    for (const auto &f : m_fields)
        out.append(f->name());
    return out;
}

DataRecord *ClientDataSet::currentRecord() const
{
    // Null when the view is empty or the position is outside it.
    if (m_view.empty() || m_cur < 0 || m_cur >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_cur)];
}

const Variant &ClientDataSet::fieldValue(int col) const
{
    // While editing, reads come from the buffer, so they see unposted values.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_buffer[col];
    const DataRecord *r = currentRecord();
    return r ? r->values[col] : nullValue();
}

void ClientDataSet::setFieldValue(int col, const Variant &v)
{
    requireEditing("修改字段值");
    Field &field = *m_fields[size_t(col)];
    const FieldDef &f = field.m_def;
    // Calculated fields refuse assignment; their cells are computed from the other fields.
    if (field.m_calculated)
        throw DataSetError(QStringLiteral("字段 '%1' 是计算字段, 不能赋值").arg(field.displayLabel()));
    auto typedValue = [&f](const Variant &in) {
        try {
            return DataPacket::coerce(in, f);
        } catch (const VariantError &e) {
            throw DataSetError(QStringLiteral("字段 '%1' 的值无效: %2").arg(f.name, e.message()));
        }
    };
    // The value is coerced to the field's type first, and a value that cannot be coerced is
    // refused as DataSetError.
    Variant typed = typedValue(v);
    // Whatever road brings it (a box, a cell, a picker, a paste, the program), a value the
    // column cannot hold never goes in: the save would only be refused for it later.
    requireFieldHolds(f, typed, field.displayLabel());
    // Copies: a handler may add handlers while the list is walked.
    const FieldEvents events = m_fieldEvents.value(f.name.toLower());
    for (const FieldValidateHandler &validate : events.validate) {
        validate(field, typed); // throwing refuses the value; nothing is stored
        // Coerced again after each handler, so the buffer always holds the field's type.
        typed = typedValue(typed);
    }
    m_buffer[col] = typed;
    m_bufferModified = true;
    // Calculated cells are recomputed at once, so a view shows them while the row is still being
    // edited.
    computeCalculated(m_buffer);
    notifyRowChanged(m_cur);
    // m_changing holds the columns whose change handlers are running, so a handler that sets its
    // own field again stores the value without running the handlers a second time.
    if (events.change.isEmpty() || m_changing.contains(col))
        return;
    m_changing.insert(col);
    try {
        for (const FieldChangeHandler &changed : events.change)
            changed(field);
    } catch (...) {
        // On an exception the guard is lifted before rethrowing; the value is already in the
        // buffer by then.
        m_changing.remove(col);
        throw;
    }
    m_changing.remove(col);
}

// ---- field rules and calculated fields -------------------------------------------

void ClientDataSet::onFieldChange(const QString &fieldNames, FieldChangeHandler handler)
{
    // Names are separated by ';' and kept in lower case; a name given twice gets the handler
    // twice.
    for (const QString &n : splitNames(fieldNames))
        m_fieldEvents[n.toLower()].change.append(handler);
}

void ClientDataSet::onFieldValidate(const QString &fieldNames, FieldValidateHandler handler)
{
    for (const QString &n : splitNames(fieldNames))
        m_fieldEvents[n.toLower()].validate.append(handler);
}

int ClientDataSet::dataFieldCount() const
{
    // When closed, every field counts as a data field.
    return m_store ? int(m_store->dataFields) : fieldCount();
}

QList<Variant> ClientDataSet::dataValues(const QList<Variant> &values) const
{
    const qsizetype n = dataFieldCount();
    // With 5 data fields and 2 calculated ones, the first 5 cells are kept.
    return values.size() > n ? values.first(n) : values;
}

void ClientDataSet::computeCalculated(QList<Variant> &values) const
{
    if (!m_store || m_store->calcs.empty())
        return;
    // Formulas run in field order over the same list, so a formula reads the new values of earlier
    // calculated fields and the old values of later ones.
    for (std::size_t k = 0; k < m_store->calcs.size(); ++k) {
        StoreCalc &c = m_store->calcs[k];
        const qsizetype col = m_store->dataFields + qsizetype(k);
        Variant v;
        try {
            // Each row makes a fresh RowValues, while the per-store name cache lasts across rows.
            v = DataPacket::coerce(c.compute(RowValues(*this, values, &c.names)), m_store->fields[col]);
        } catch (...) {
            v = Variant::null(); // a formula that fails on one row leaves that cell empty
        }
        values[col] = std::move(v);
    }
}

// Gives every row of the store a cell for each calculated field and computes them.
void ClientDataSet::addCalculatedColumns(DataStore &store) const
{
    if (store.calcs.empty())
        return;
    const qsizetype width = store.fields.size();
    for (const auto &r : store.rows) {
        while (r->values.size() < width)
            r->values.append(Variant::null());
        // Only originals that exist are padded; an empty original must stay empty, since empty
        // means none.
        while (!r->original.isEmpty() && r->original.size() < width)
            r->original.append(Variant::null());
        computeCalculated(r->values);
    }
}

void ClientDataSet::addCalculatedField(const FieldDef &def, CalcFunction compute)
{
    // The definition is always kept for later loads.
    m_calcDefs.append({def, compute});
    // When closed, or when a field already has the name, the field is added at the next load,
    // where a data column of that name wins.
    if (!m_store || fieldIndex(def.name) >= 0)
        return; // added to the store at the next load (a data column of that name wins)
    FieldDef d = def;
    d.readOnly = true;
    d.required = d.key = d.autoIncrement = false;
    m_store->fields.append(d);
    m_store->calcs.push_back({compute, {}});
    // Every cursor sharing the store gets the field at the same index, and an open edit buffer is
    // widened and recomputed.
    for (ClientDataSet *c : m_store->cursors) {
        auto f = std::make_unique<Field>();
        f->m_ds = c;
        f->m_index = int(c->m_fields.size());
        f->m_def = d;
        f->m_calculated = true;
        c->m_fieldIndex.insert(d.name.toLower(), f->m_index);
        c->m_fields.push_back(std::move(f));
        if (!c->m_buffer.isEmpty()) {
            c->m_buffer.append(Variant::null());
            c->computeCalculated(c->m_buffer);
        }
    }
    addCalculatedColumns(*m_store);
    notifyReset();
    m_store->changed(this);
}

void ClientDataSet::requireActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("数据集未打开"));
}

void ClientDataSet::requireEditing(const char *what) const
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("数据集不在编辑或插入状态, 不能%1").arg(QString::fromUtf8(what)));
}

// ---- view ------------------------------------------------------------------------

bool ClientDataSet::passesFilter(const DataRecord &r) const
{
    if (!m_filtered)
        return true;
    // Both the filter expression and the filter function must accept a row.
    if (m_filterExpr && !m_filterExpr->matches(r.values, m_filterCaseInsensitive))
        return false;
    if (m_filterFn && !m_filterFn(*this, r.values))
        return false;
    return true;
}

void ClientDataSet::sortView()
{
    if (m_sortCols.isEmpty())
        return;
    const QList<int> cols = m_sortCols;
    const QList<bool> desc = m_sortDesc;
    // A stable sort keeps rows with equal keys in store order; compareValues is given true here,
    // as for a case-insensitive locate, and each column has its own direction.
    std::stable_sort(m_view.begin(), m_view.end(), [&cols, &desc](const DataRecord *a, const DataRecord *b) {
        for (qsizetype k = 0; k < cols.size(); ++k) {
            const int r = compareValues(a->values[cols[k]], b->values[cols[k]], true);
            if (r != 0)
                return desc[k] ? r > 0 : r < 0;
        }
        return false;
    });
}

void ClientDataSet::rebuildView(const DataRecord *keep)
{
    m_view.clear();
    if (!m_store)
        return;
    m_view.reserve(m_store->rows.size());
    const bool filtering = m_filtered && (m_filterExpr || m_filterFn);
    for (const auto &r : m_store->rows) {
        // Deleted rows stay in the store for the change log but never show.
        if (r->status == RowState::Deleted)
            continue;
        // The row being inserted by this cursor stays visible until posted.
        if (r->pendingInsert && r.get() != m_insertRec)
            continue;
        // This cursor's own insert stays visible even when it fails the filter.
        if (filtering && r.get() != m_insertRec && !passesFilter(*r))
            continue;
        m_view.push_back(r.get());
    }
    sortView();
    // With keep, the current row follows that record to its new place.
    if (keep) {
        const int i = indexOf(keep);
        if (i >= 0) {
            m_cur = i;
            return;
        }
    }
    // Without it the position is clamped, e.g. 7 in a view shrunk to 4 rows becomes 3.
    m_cur = std::clamp(m_cur, 0, std::max(0, int(m_view.size()) - 1));
}

int ClientDataSet::indexOf(const DataRecord *r) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == r)
            return int(i);
    return -1;
}

const Variant &ClientDataSet::valueAt(int row, int column) const
{
    // The row being edited reads from the buffer.
    if (row == m_cur && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_buffer[column];
    return m_view[size_t(row)]->values[column];
}

UpdateStatus ClientDataSet::updateStatusAt(int row) const
{
    const DataRecord *r = m_view[size_t(row)];
    switch (r->status) {
    case RowState::Inserted: return UpdateStatus::Inserted;
    case RowState::Modified: return UpdateStatus::Modified;
    case RowState::Deleted: return UpdateStatus::Deleted;
    // Unchanged rows report Unmodified.
    default: return r->pendingInsert ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
    }
}

Variant ClientDataSet::oldValueAt(int row, int column) const
{
    const DataRecord *r = m_view[size_t(row)];
    // A stored original wins; an insert has no old value, and an unchanged row's old value is its
    // current one.
    if (!r->original.isEmpty())
        return r->original[column];
    if (r->status == RowState::Inserted)
        return Variant::null();
    return r->values[column];
}

UpdateStatus ClientDataSet::updateStatus() const
{
    return currentRecord() ? updateStatusAt(m_cur) : UpdateStatus::Unmodified;
}

// ---- navigation ------------------------------------------------------------------

void ClientDataSet::setCurrent(int idx, bool fireScroll)
{
    // The scroll hooks fire even when the position does not change; currentChanged is emitted only
    // when it does.
    if (fireScroll && hooks.beforeScroll)
        hooks.beforeScroll(*this);
    const int old = m_cur;
    m_cur = idx;
    if (fireScroll && hooks.afterScroll)
        hooks.afterScroll(*this);
    if (old != m_cur)
        notifyCurrent();
}

void ClientDataSet::first()
{
    requireActive();
    // Moving first posts an open edit, so a required-field error can stop navigation.
    checkBrowseMode();
    setCurrent(0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    setCurrent(std::max(0, int(m_view.size()) - 1), true);
    // eof is set while a row is current, so next() after last() moves nowhere.
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    // At the last row the position stays put and only eof turns true, which ends "for (first();
    // !eof(); next())" after the last row has been visited.
    if (m_view.empty() || m_cur >= int(m_view.size()) - 1) {
        m_eof = true;
        return;
    }
    setCurrent(m_cur + 1, true);
    m_bof = false;
    m_eof = false;
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_view.empty() || m_cur <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_cur - 1, true);
    m_bof = false;
    m_eof = false;
}

int ClientDataSet::moveBy(int distance)
{
    const int start = m_cur;
    // The count of rows actually moved, e.g. from row 8 of 10, moveBy(5) reaches row 9, sets eof
    // and returns 1.
    while (distance > 0 && !m_eof) {
        next();
        --distance;
    }
    while (distance < 0 && !m_bof) {
        prior();
        ++distance;
    }
    return m_cur - start;
}

void ClientDataSet::setRecNo(int n)
{
    requireActive();
    checkBrowseMode();
    if (m_view.empty())
        return;
    // 1-based and clamped: 0 gives the first row, 99 in ten rows the tenth.
    setCurrent(std::clamp(n - 1, 0, int(m_view.size()) - 1), true);
    m_bof = m_eof = false;
}

Bookmark ClientDataSet::bookmark() const
{
    // The bookmark is the record's address; it works only while that record is in this cursor's
    // view.
    return Bookmark{currentRecord()};
}

bool ClientDataSet::bookmarkValid(const Bookmark &b) const
{
    return b.row && indexOf(static_cast<const DataRecord *>(b.row)) >= 0;
}

void ClientDataSet::gotoBookmark(const Bookmark &b)
{
    requireActive();
    checkBrowseMode();
    const int i = b.row ? indexOf(static_cast<const DataRecord *>(b.row)) : -1;
    // A bookmark to a row deleted, filtered out or from an earlier load throws instead of moving.
    if (i < 0)
        throw DataSetError(QStringLiteral("记录已不存在"));
    setCurrent(i, true);
    m_bof = m_eof = false;
}

// ---- editing ------------------------------------------------------------------------

void ClientDataSet::setState(DataSetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void ClientDataSet::beginInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    if (hooks.beforeInsert)
        hooks.beforeInsert(*this);
    // An insert gets its own heap record, full width, with null cells and calculated values.
    auto rec = std::make_unique<DataRecord>();
    rec->values = QList<Variant>(fieldCount(), Variant::null());
    computeCalculated(rec->values);
    rec->status = RowState::Inserted;
    rec->pendingInsert = true;
    DataRecord *raw = rec.get();
    DataRecord *cur = currentRecord();
    int viewPos;
    // Inserting places the row before the current one in the store too, so an unsorted view
    // matches store order; appending, or an empty view, puts it at the end.
    if (atEnd || !cur) {
        m_store->rows.push_back(std::move(rec));
        viewPos = int(m_view.size());
    } else {
        m_store->rows.insert(m_store->rows.begin() + m_store->position(cur), std::move(rec));
        viewPos = m_cur;
    }
    m_view.insert(m_view.begin() + viewPos, raw);
    m_insertRec = raw;
    m_buffer = raw->values;
    m_bufferModified = false;
    m_cur = viewPos;
    m_bof = m_eof = false;
    setState(DataSetState::Insert);
    notifyRowInserted(viewPos);
    notifyCurrent();
    // If onNewRecord throws, the half-made insert is cancelled before rethrowing.
    try {
        if (hooks.onNewRecord)
            hooks.onNewRecord(*this);
    } catch (...) {
        cancel();
        throw;
    }
    // Values set by onNewRecord do not count as the user's changes.
    m_bufferModified = false;
    if (hooks.afterInsert)
        hooks.afterInsert(*this);
}

void ClientDataSet::insert() { beginInsert(false); }
void ClientDataSet::append() { beginInsert(true); }

void ClientDataSet::appendRecord(const VariantList &values)
{
    append();
    try {
        // Values past the data fields are ignored; any failure cancels the insert and rethrows.
        for (int i = 0; i < values.size() && i < dataFieldCount(); ++i)
            setFieldValue(i, values[i]);
        post();
    } catch (...) {
        if (m_state == DataSetState::Insert)
            cancel();
        throw;
    }
}

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty view starts an insert instead.
    if (m_view.empty()) {
        insert();
        return;
    }
    if (hooks.beforeEdit)
        hooks.beforeEdit(*this);
    m_buffer = currentRecord()->values;
    m_bufferModified = false;
    setState(DataSetState::Edit);
    if (hooks.afterEdit)
        hooks.afterEdit(*this);
}

void ClientDataSet::post()
{
    requireEditing("保存");
    if (hooks.beforePost)
        hooks.beforePost(*this);
    for (const auto &f : m_fields) {
        // Auto-increment and read-only fields are exempt from the required check.
        if (f->m_def.required && !f->m_def.autoIncrement && !f->m_def.readOnly && m_buffer[f->m_index].isEmptyOrNull())
            throw DataSetError(QStringLiteral("字段 '%1' 必须有值").arg(f->displayLabel()));
    }
    DataRecord *rec = currentRecord();
    // Posting an insert takes it into the change log with a new seq and makes it visible to other
    // cursors.
    if (m_state == DataSetState::Insert) {
        rec->values = m_buffer;
        rec->pendingInsert = false;
        rec->seq = m_store->nextSeq++;
        m_insertRec = nullptr;
    } else if (rec->values != m_buffer) {
        if (rec->status == RowState::Unchanged) {
            rec->original = rec->values;
            rec->status = RowState::Modified;
            rec->seq = m_store->nextSeq++;
        }
        rec->values = m_buffer;
    }
    m_buffer.clear();
    m_bufferModified = false;
    setState(DataSetState::Browse);
    // Under a filter or sort the posted row may move or drop out, so the view is rebuilt around
    // it; otherwise one row is redrawn.
    if ((m_filtered && (m_filterExpr || m_filterFn)) || !m_sortCols.isEmpty()) {
        rebuildView(rec);
        notifyReset();
    } else {
        notifyRowChanged(m_cur);
    }
    m_store->changed(this);
    if (hooks.afterPost)
        hooks.afterPost(*this);
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (hooks.beforeCancel)
        hooks.beforeCancel(*this);
    const bool wasInsert = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_bufferModified = false;
    setState(DataSetState::Browse);
    // A cancelled insert leaves the store and the view, and the position is clamped.
    if (wasInsert && m_insertRec) {
        const int pos = indexOf(m_insertRec);
        m_store->erase(m_insertRec);
        m_insertRec = nullptr;
        if (pos >= 0) {
            m_view.erase(m_view.begin() + pos);
            m_cur = std::clamp(m_cur, 0, std::max(0, int(m_view.size()) - 1));
            notifyRowRemoved(pos);
            notifyCurrent();
        }
        m_bof = m_view.empty() || m_cur == 0;
        m_eof = m_view.empty();
    } else {
        notifyRowChanged(m_cur);
    }
    if (hooks.afterCancel)
        hooks.afterCancel(*this);
}

void ClientDataSet::checkBrowseMode()
{
    // Navigation and other state changes post an open edit first, so they can throw as post does.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        post();
}

void ClientDataSet::remove()
{
    requireActive();
    // In Insert state, delete drops the unposted row; in Edit state the edit is discarded and then
    // the row is deleted.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    if (m_view.empty())
        throw DataSetError(QStringLiteral("数据集为空, 无法删除"));
    if (hooks.beforeDelete)
        hooks.beforeDelete(*this);
    DataRecord *rec = currentRecord();
    const int pos = m_cur;
    m_view.erase(m_view.begin() + pos);
    // A posted insert the server never saw is removed outright; any other row is marked Deleted
    // with a new seq, and an unchanged row saves its values as original first.
    if (rec->status == RowState::Inserted) {
        m_store->erase(rec);
    } else {
        if (rec->status == RowState::Unchanged)
            rec->original = rec->values;
        rec->status = RowState::Deleted;
        rec->seq = m_store->nextSeq++;
    }
    // Deleting the last of five rows, at index 4, leaves the current row at 3.
    m_cur = std::clamp(pos, 0, std::max(0, int(m_view.size()) - 1));
    m_bof = m_cur == 0;
    m_eof = m_view.empty();
    notifyRowRemoved(pos);
    notifyCurrent();
    m_store->changed(this);
    if (hooks.afterDelete)
        hooks.afterDelete(*this);
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
}

// ---- change log ---------------------------------------------------------------------

int ClientDataSet::changeCount() const
{
    if (!m_store)
        return 0;
    int n = 0;
    // Each record counts once, so a modified row counts 1 though delta sends it as two rows.
    for (const auto &r : m_store->rows)
        if (r->status != RowState::Unchanged && !r->pendingInsert)
            ++n;
    return n;
}

DataPacket ClientDataSet::delta() const
{
    DataPacket p;
    if (!m_store)
        return p;
    for (const auto &f : m_fields) {
        if (f->m_calculated)
            continue;
        FieldDef d = f->m_def;
        // In a delta, read-only means "never written by the server".
        d.readOnly = !f->m_inUpdate;
        p.fields.append(d);
    }
    std::vector<const DataRecord *> changed;
    for (const auto &r : m_store->rows)
        if (r->status != RowState::Unchanged && !r->pendingInsert)
            changed.push_back(r.get());
    // Sorted by seq, so the server receives changes in the order they were made.
    std::sort(changed.begin(), changed.end(), [](const DataRecord *a, const DataRecord *b) { return a->seq < b->seq; });
    // A pay run's save sends tens of thousands of rows: size the packet once instead of
    // letting it grow a value at a time.
    qsizetype packetRows = 0;
    for (const DataRecord *r : changed)
        packetRows += r->status == RowState::Modified ? 2 : 1;
    p.cells.reserve(packetRows * p.fields.size());
    p.states.reserve(packetRows);
    for (const DataRecord *r : changed) {
        switch (r->status) {
        case RowState::Inserted:
            p.appendRow(dataValues(r->values), RowState::Inserted);
            break;
        case RowState::Modified:
            p.appendRow(dataValues(r->original), RowState::Original);
            p.appendRow(dataValues(r->values), RowState::Modified);
            break;
        case RowState::Deleted:
            p.appendRow(dataValues(r->original.isEmpty() ? r->values : r->original), RowState::Deleted);
            break;
        default:
            break;
        }
    }
    if (p.states.isEmpty())
        p.states.clear();
    return p;
}

QByteArray ClientDataSet::deltaBinary() const
{
    // The change log's bytes without the packet of copied values delta() builds: a save
    // of a thousand edited rows encodes them on the clerk's wait.
    if (!m_store)
        return delta().toBinary();
    QList<FieldDef> fields;
    for (const auto &f : m_fields) {
        if (f->m_calculated)
            continue;
        FieldDef d = f->m_def;
        d.readOnly = !f->m_inUpdate;
        fields.append(d);
    }
    // Without a store or without data fields the packet route is taken.
    if (fields.isEmpty())
        return delta().toBinary();
    std::vector<const DataRecord *> changed;
    for (const auto &r : m_store->rows)
        if (r->status != RowState::Unchanged && !r->pendingInsert)
            changed.push_back(r.get());
    std::sort(changed.begin(), changed.end(), [](const DataRecord *a, const DataRecord *b) { return a->seq < b->seq; });
    // As delta() takes a row's values (dataValues) and refuses them (appendRow) before
    // any byte is written.
    const qsizetype dataFields = dataFieldCount();
    // A row must supply exactly one value per sent field once its calculated cells are dropped;
    // all rows are checked before writing starts.
    auto fits = [&](const QList<Variant> &values) { return std::min(values.size(), dataFields) == fields.size(); };
    for (const DataRecord *r : changed) {
        const QList<Variant> &shown = r->status == RowState::Deleted && !r->original.isEmpty() ? r->original : r->values;
        if (!fits(shown) || (r->status == RowState::Modified && !fits(r->original)))
            throw PacketError(QStringLiteral("行的值个数与字段个数不符"));
    }
    PacketWriter out(fields, !changed.empty());
    for (size_t i = 0; i < changed.size(); ++i) {
        const DataRecord *r = changed[i];
        // The bytes so far (header and first change) scaled to the rest, e.g. 200 bytes and 1001
        // changes reserve 200 * 1000 * 9 / 8 = 225,000.
        if (i == 1) // one change written: room for the others at once, not by doubling
            out.reserve(out.byteCount() * qint64(changed.size() - 1) * 9 / 8);
        switch (r->status) {
        case RowState::Inserted:
            out.addRow(r->values.constData(), RowState::Inserted);
            break;
        case RowState::Modified:
            out.addModification(r->original.constData(), r->values.constData());
            break;
        case RowState::Deleted:
            out.addRow((r->original.isEmpty() ? r->values : r->original).constData(), RowState::Deleted);
            break;
        default:
            break;
        }
    }
    return out.finish();
}

void ClientDataSet::mergeChangeLog()
{
    if (!m_store)
        return;
    auto &rows = m_store->rows;
    // Deleted records are already out of every view, because rebuildView skips them, so freeing
    // them leaves no view pointing at them.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::unique_ptr<DataRecord> &r) { return r->status == RowState::Deleted; }),
               rows.end());
    for (const auto &r : rows) {
        // An unposted insert keeps its state, so it still posts as an insert.
        if (r->pendingInsert)
            continue;
        r->status = RowState::Unchanged;
        r->original.clear();
        r->seq = 0;
    }
}

void ClientDataSet::cancelUpdates()
{
    if (!m_store)
        return;
    cancel();
    auto &rows = m_store->rows;
    // Posted inserts are dropped, modified and deleted rows return to their originals with
    // calculated cells recomputed, and every row becomes unchanged.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::unique_ptr<DataRecord> &r) {
                                  return r->status == RowState::Inserted && !r->pendingInsert;
                              }),
               rows.end());
    for (const auto &r : rows) {
        if (!r->original.isEmpty()) {
            r->values = r->original;
            computeCalculated(r->values);
        }
        r->original.clear();
        r->status = RowState::Unchanged;
        r->seq = 0;
    }
    // The current record may have just been freed, so it is checked by address against the store
    // and never dereferenced unless found.
    const DataRecord *keep = currentRecord();
    // The current row may have been an insert that is now gone.
    if (keep && m_store->position(keep) < 0)
        keep = nullptr;
    rebuildView(keep);
    m_bof = m_cur == 0;
    m_eof = m_view.empty();
    notifyReset();
    m_store->changed(this);
}

void ClientDataSet::revertRecord()
{
    requireActive();
    cancel();
    DataRecord *rec = currentRecord();
    if (!rec)
        return;
    // Only the current row is reverted: an insert is removed and a modification restored; deleted
    // rows are not in the view, so restoreDeleted handles those.
    if (rec->status == RowState::Inserted) {
        const int pos = m_cur;
        m_view.erase(m_view.begin() + pos);
        m_store->erase(rec);
        m_cur = std::clamp(pos, 0, std::max(0, int(m_view.size()) - 1));
        m_eof = m_view.empty();
        notifyRowRemoved(pos);
        notifyCurrent();
    } else if (rec->status == RowState::Modified) {
        rec->values = rec->original;
        computeCalculated(rec->values);
        rec->original.clear();
        rec->status = RowState::Unchanged;
        notifyRowChanged(m_cur);
    }
    m_store->changed(this);
}

bool ClientDataSet::refreshRecord(const ClientDataSet &source)
{
    // Only an unchanged current row in Browse state is refreshed, and only from an open, non-empty
    // source.
    if (m_state != DataSetState::Browse || !source.isActive() || source.isEmpty())
        return false;
    DataRecord *rec = currentRecord();
    if (!rec || rec->status != RowState::Unchanged)
        return false;
    for (int i = 0; i < fieldCount(); ++i) {
        if (field(i).isCalculated())
            continue;
        const int from = source.fieldIndex(field(i).name());
        // Same-named data fields are copied from the source's current row, with no change-log
        // entry.
        if (from >= 0)
            rec->values[i] = source.field(from).value();
    }
    computeCalculated(rec->values);
    notifyRowChanged(m_cur);
    m_store->changed(this);
    return true;
}

bool ClientDataSet::restoreDeleted(const Bookmark &b)
{
    requireActive();
    if (!m_store || !b.row)
        return false;
    auto *rec = const_cast<DataRecord *>(static_cast<const DataRecord *>(b.row));
    // The bookmarked address is checked against the store before the record is used.
    if (m_store->position(rec) < 0 || rec->status != RowState::Deleted)
        return false;
    cancel();
    // A row deleted without edits becomes unchanged again; one edited before it was deleted goes
    // back to Modified with its original and seq.
    if (rec->values == rec->original) {
        rec->original.clear();
        rec->status = RowState::Unchanged;
        rec->seq = 0;
    } else {
        rec->status = RowState::Modified;
    }
    rebuildView(rec);
    m_bof = m_cur == 0;
    m_eof = m_view.empty();
    notifyReset();
    m_store->changed(this);
    return true;
}

// ---- filter, sort, locate -----------------------------------------------------------

void ClientDataSet::setFilter(const QString &text)
{
    std::shared_ptr<FilterExpr> e;
    if (m_store)
        e = FilterExpr::parse(text, m_store->fields); // raises on bad text before anything changes
    m_filterText = text;
    m_filterExpr = text.trimmed().isEmpty() ? nullptr : e;
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildView(nullptr);
        m_cur = 0;
        m_bof = true;
        m_eof = m_view.empty();
        notifyReset();
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    // Text stored while closed is parsed when filtering is turned on.
    if (on && m_store && !m_filterText.trimmed().isEmpty() && !m_filterExpr)
        m_filterExpr = FilterExpr::parse(m_filterText, m_store->fields);
    if (isActive()) {
        const DataRecord *keep = currentRecord();
        // Turning the filter on starts at the first row, while turning it off keeps the current
        // row.
        rebuildView(on ? nullptr : keep);
        if (on)
            m_cur = 0;
        m_bof = true;
        m_eof = m_view.empty();
        notifyReset();
    }
}

void ClientDataSet::setFilterCaseInsensitive(bool b)
{
    m_filterCaseInsensitive = b;
    if (m_filtered && isActive()) {
        // Changing case sensitivity rebuilds from the first row.
        rebuildView(nullptr);
        m_cur = 0;
        notifyReset();
    }
}

void ClientDataSet::setFilterFunction(FilterFunction f)
{
    m_filterFn = std::move(f);
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildView(nullptr);
        m_cur = 0;
        m_bof = true;
        m_eof = m_view.empty();
        notifyReset();
    }
}

void ClientDataSet::resolveSortColumns()
{
    m_sortCols.clear();
    m_sortDesc.clear();
    QSet<QString> desc;
    // Descending names are matched in lower case, and a name only in the descending list does not
    // sort.
    for (const QString &n : splitNames(m_descFields))
        desc.insert(n.toLower());
    for (const QString &n : splitNames(m_indexFields)) {
        const int i = fieldIndex(n);
        // Unknown names are skipped silently here; setIndexFieldNames refuses them while open.
        if (i < 0)
            continue; // a name the loaded rows lack: the other fields still order them
        m_sortCols.append(i);
        m_sortDesc.append(desc.contains(n.toLower()));
    }
}

void ClientDataSet::setIndexFieldNames(const QString &names, const QString &descendingNames)
{
    // While open, an unknown name throws before anything changes; while closed the names are kept
    // and resolved at load.
    if (isActive()) {
        for (const QString &n : splitNames(names) + splitNames(descendingNames))
            if (fieldIndex(n) < 0)
                throw DataSetError(QStringLiteral("字段 '%1' 不存在").arg(n));
    }
    m_indexFields = names;
    m_descFields = descendingNames;
    resolveSortColumns();
    if (isActive()) {
        checkBrowseMode();
        const DataRecord *keep = currentRecord();
        rebuildView(keep);
        notifyReset();
    }
}

bool ClientDataSet::matches(const DataRecord &r, const QList<int> &cols, const VariantList &values,
                            LocateOptions opts) const
{
    for (int k = 0; k < cols.size(); ++k) {
        const Variant &have = r.values[cols[k]];
        const Variant &want = values[k];
        // Empty or null on both sides matches; on one side only, it does not.
        if (want.isEmptyOrNull() || have.isEmptyOrNull()) {
            if (want.isEmptyOrNull() != have.isEmptyOrNull())
                return false;
            continue;
        }
        const FieldDef &f = m_fields[size_t(cols[k])]->m_def;
        if (isTextType(f.type)) {
            const Qt::CaseSensitivity cs = opts.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            const QString h = have.toString(), w = want.toString();
            // Text fields compare as text, honouring case and partial-key options; partial means
            // the row's value starts with the wanted text.
            if (opts.partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                return false;
            continue;
        }
        Variant typed;
        try {
            // Other types coerce the wanted value to the field's type, so "12" finds Integer 12; a
            // value that cannot be coerced never matches.
            typed = DataPacket::coerce(want, f);
        } catch (const VariantError &) {
            return false;
        }
        if (compareValues(have, typed, opts.caseInsensitive) != 0)
            return false;
    }
    return true;
}

bool ClientDataSet::locate(const QString &keyFields, const VariantList &values, LocateOptions opts)
{
    requireActive();
    checkBrowseMode();
    const QStringList names = splitNames(keyFields);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("定位字段与值的个数不符"));
    QList<int> cols;
    for (const QString &n : names)
        cols.append(fieldByName(n).index());
    // Only the view is searched, so filtered-out rows are never found; the first match becomes
    // current.
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (matches(*m_view[i], cols, values, opts)) {
            setCurrent(int(i), true);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

Variant ClientDataSet::lookup(const QString &keyFields, const VariantList &values, const QString &resultFields) const
{
    requireActive();
    const QStringList names = splitNames(keyFields);
    if (names.size() != values.size())
        throw DataSetError(QStringLiteral("定位字段与值的个数不符"));
    QList<int> cols;
    for (const QString &n : names)
        cols.append(fieldByName(n).index());
    QList<int> out;
    for (const QString &n : splitNames(resultFields))
        out.append(fieldByName(n).index());
    // lookup never moves the cursor and uses default options: whole-value, case-sensitive text
    // comparison.
    for (const DataRecord *r : m_view) {
        if (!matches(*r, cols, values, {}))
            continue;
        // One result field gives its value, several a list; no match gives null.
        if (out.size() == 1)
            return r->values[out[0]];
        VariantList list;
        for (int c : out)
            list.append(r->values[c]);
        return Variant(list);
    }
    return Variant::null();
}

// ---- clones --------------------------------------------------------------------------

void ClientDataSet::cloneCursor(ClientDataSet &source)
{
    source.requireActive();
    if (isActive())
        close();
    // The clone shares the store, so posts made through either show in both.
    attach(source.m_store);
    setupFields(source.m_store->fields);
    // Field settings are copied, but filter, sort and position start afresh.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const Field &s = *source.m_fields[i];
        Field &d = *m_fields[i];
        d.m_def = s.m_def;
        d.m_displayLabel = s.m_displayLabel;
        d.m_displayFormat = s.m_displayFormat;
        d.m_visible = s.m_visible;
        d.m_displayWidth = s.m_displayWidth;
        d.m_inWhere = s.m_inWhere;
        d.m_inUpdate = s.m_inUpdate;
    }
    m_filtered = false;
    m_filterExpr.reset();
    m_filterText.clear();
    m_filterFn = nullptr;
    m_sortCols.clear();
    m_sortDesc.clear();
    m_indexFields.clear();
    m_descFields.clear();
    setState(DataSetState::Browse);
    m_cur = 0;
    rebuildView(nullptr);
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
}

void ClientDataSet::storeChanged(ClientDataSet *)
{
    const DataRecord *keep = currentRecord();
    // The current record is kept when it is still in the store; otherwise the position is clamped
    // by rebuildView.
    if (keep && m_store->position(keep) < 0)
        keep = nullptr;
    rebuildView(keep);
    m_eof = m_view.empty() || m_eof;
    notifyReset();
}

// ---- views -----------------------------------------------------------------------------

void ClientDataSet::disableControls() { ++m_disableCount; }

void ClientDataSet::enableControls()
{
    // Extra enableControls calls are ignored, and the count never goes below zero.
    if (m_disableCount == 0)
        return;
    // All notices held back while disabled become one reset and one current-row notice.
    if (--m_disableCount == 0 && m_pendingReset) {
        m_pendingReset = false;
        Q_EMIT modelReset();
        Q_EMIT currentChanged(currentRow());
    }
}

void ClientDataSet::notifyReset()
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT modelReset();
    Q_EMIT currentChanged(currentRow());
}

void ClientDataSet::notifyRowChanged(int row)
{
    // While disabled, even a one-row change turns into a pending full reset.
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT rowChanged(row);
}

void ClientDataSet::notifyRowInserted(int row)
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT rowInserted(row);
}

void ClientDataSet::notifyRowRemoved(int row)
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT rowRemoved(row);
}

void ClientDataSet::notifyCurrent()
{
    if (m_disableCount > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT currentChanged(currentRow());
}

// ---- aggregates -----------------------------------------------------------------------

double ClientDataSet::sum(const QString &fieldName) const
{
    const int c = fieldByName(fieldName).index();
    double s = 0;
    // Runs over the view, so filtered-out rows are left out and the row being edited counts with
    // its buffer values.
    for (int r = 0; r < recordCount(); ++r) {
        const Variant &v = valueAt(r, c);
        if (!v.isEmptyOrNull())
            s += v.toDouble();
    }
    return s;
}

int ClientDataSet::count(const QString &fieldName) const
{
    const int c = fieldByName(fieldName).index();
    int n = 0;
    for (int r = 0; r < recordCount(); ++r)
        if (!valueAt(r, c).isEmptyOrNull())
            ++n;
    return n;
}

void takeStoredInserts(ClientDataSet &ds, const DataPacket &stored)
{
    DataStore::takeStoredInserts(ds, stored);
}

void DataStore::takeStoredInserts(ClientDataSet &ds, const DataPacket &stored)
{
    const std::shared_ptr<DataStore> &store = ds.m_store;
    if (!store || stored.fieldCount() == 0)
        return;
    std::vector<DataRecord *> inserted;
    for (const auto &r : store->rows)
        if (r->status == RowState::Inserted && !r->pendingInsert)
            inserted.push_back(r.get());
    std::sort(inserted.begin(), inserted.end(), [](const DataRecord *a, const DataRecord *b) { return a->seq < b->seq; });
    QList<int> from; // packet column of each field, -1 when none
    for (int i = 0; i < ds.fieldCount(); ++i) {
        int at = -1;
        // Fields are matched by name without case; calculated fields and names the packet lacks
        // keep their values.
        if (!ds.field(i).isCalculated())
            for (int c = 0; c < stored.fieldCount() && at < 0; ++c)
                if (stored.fields[c].name.compare(ds.field(i).name(), Qt::CaseInsensitive) == 0)
                    at = c;
        from << at;
    }
    // Extra inserts or extra packet rows are ignored.
    const int rows = std::min(int(inserted.size()), stored.rowCount());
    for (int r = 0; r < rows; ++r) {
        DataRecord *rec = inserted[size_t(r)];
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (from[i] >= 0)
                rec->values[i] = stored.cell(r, from[i]);
        ds.computeCalculated(rec->values);
        const auto shown = std::find(ds.m_view.begin(), ds.m_view.end(), rec);
        if (shown != ds.m_view.end())
            ds.notifyRowChanged(int(shown - ds.m_view.begin()));
    }
    if (rows > 0)
        store->changed(&ds);
}

void mergeAccepted(ClientDataSet &ds, const Variant &storedInserts)
{
    if (storedInserts.type() == Variant::Type::Bytes)
        takeStoredInserts(ds, DataPacket::fromBinary(storedInserts.toBytes()));
    ds.mergeChangeLog();
}

} // namespace plat
