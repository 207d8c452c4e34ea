#include "Session.h"
#include "SchemaUpgrade.h"

#include "Memory.h"

// GCC 12 reports moves of the value variant as possibly uninitialised (a known false positive
// of std::variant move assignment at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "ManagementPassword.h"
#include "Packet.h"
#include "PacketCodec.h"
#include "procs/Procedures.h"
#include "procs/common/BillNumberIndexes.h"

#include "sql/SqlFunctions.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace zentor {

namespace {

// A method's arguments were not what its contract says.
class ArgError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

const plat::Variant &arg(const plat::VariantList &args, int i, const char *method)
{
    if (i >= args.size())
        throw ArgError(std::string("missing argument ") + std::to_string(i + 1) + " of " + method);
    return args[i];
}

QString textArg(const plat::VariantList &args, int i, const char *method)
{
    const plat::Variant &v = arg(args, i, method);
    return v.isEmptyOrNull() ? QString() : v.toString();
}

// Bills whose item rows belong to the header: deleting the header deletes its items.
struct MasterDetail
{
    const char *master;
    const char *detail;
    const char *link;
};
constexpr MasterDetail BillItems[] = {
    {"Purchase", "PurchaseDtl", "BillNO"},
    {"StockIn", "StockInDtl", "BillNo"},
    {"StockOut", "StockOutDtl", "BillNo"},
    {"StockReturn", "StockReturnDtl", "BillNo"},
    {"StockBack", "StockBackDtl", "BillNo"},
    {"StockCheck", "StockCheckDtl", "BillNo"},
};

bool sameValue(const plat::Variant &a, const plat::Variant &b)
{
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return a.isEmptyOrNull() == b.isEmptyOrNull();
    return a == b;
}

QString quoteName(const QString &name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

[[noreturn]] void refuseValue(const TableDef &table, const ColumnDef &c, const plat::Variant &v)
{
    throw ValueRefused(QStringLiteral("字段[%1.%2]的值[%3]无法转换为 %4 或超出范围")
                       .arg(table.name, c.name, v.toString().left(40), c.tsqlType.isEmpty() ? QStringLiteral("?") : c.tsqlType));
}

// Binds a change-log value to a statement parameter in the column's terms. Date-times go
// in as the canonical text, texts as UTF-8 (any character, U+0000 included).
void bindValue(sqlite3_stmt *st, int at, const plat::Variant &v, const TableDef &table, const ColumnDef &c)
{
    using T = plat::Variant::Type;
    auto bindDays = [&](double days) {
        if (!std::isfinite(days) || days <= -657435 || days >= 2958466)
            refuseValue(table, c, v);
        char text[kDateTimeTextLength];
        formatDateTime(fromDayCount(days), text);
        sqlite3_bind_text(st, at, text, kDateTimeTextLength, SQLITE_TRANSIENT);
    };
    switch (v.type()) {
    case T::Empty:
    case T::Null:
        sqlite3_bind_null(st, at);
        return;
    case T::Bool:
        sqlite3_bind_int(st, at, v.toBool() ? 1 : 0);
        return;
    case T::Int8:
    case T::Int16:
    case T::Int32:
    case T::Int64:
        if (c.type == ColumnType::DateTime)
            return bindDays(double(v.toInt64()));
        sqlite3_bind_int64(st, at, v.toInt64());
        return;
    case T::Double: {
        const double d = v.toDouble();
        if (c.type == ColumnType::DateTime)
            return bindDays(d);
        if (!std::isfinite(d))
            refuseValue(table, c, v);
        sqlite3_bind_double(st, at, d);
        return;
    }
    case T::DateTime:
        return bindDays(v.toDateTimeValue());
    case T::Bytes: {
        const QByteArray b = v.toBytes();
        sqlite3_bind_blob(st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case T::Text:
    case T::Array:
        break;
    }
    const QByteArray u = v.toString().toUtf8();
    if (c.type == ColumnType::Binary)
        sqlite3_bind_blob(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_text(st, at, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A cell of a change log: its row and field.
struct CellAt
{
    int row;
    int field;
};

// A change log as it arrived: its fields, its row states, and each cell where its bytes
// lie. A value is made only where the save uses it (written, guarded, a key, a message),
// as the packet decoder makes it; a row's fields left alone cost no string. The bytes are
// read with the decoder's reader and checked as it checks them, all before any row is
// applied, so damage is refused with its errors.
class ChangeLog
{
public:
    explicit ChangeLog(const QByteArray &bytes) : m_bytes(bytes)
    {
        using namespace plat::packetcodec;
        PacketHead head;
        Reader rd = readHead(bytes, head);
        const bool hasStates = head.hasStates;
        fields = std::move(head.fields);
        const std::uint64_t nf = std::uint64_t(fields.size());
        const std::uint64_t rows = head.rows;
        m_fieldCount = int(nf);
        std::vector<plat::FieldType> types;
        types.reserve(size_t(nf));
        for (const plat::FieldDef &f : std::as_const(fields))
            types.push_back(f.type);
        m_rows = int(rows);
        m_cells.resize(size_t(rows * nf));
        m_states.assign(size_t(rows), plat::RowState::Unchanged);
        Cell *cell = m_cells.data();
        for (std::uint64_t r = 0; r < rows; ++r) {
            if (hasStates) {
                const std::uint8_t st = rd.u8();
                if (st > 4)
                    Reader::damaged();
                m_states[size_t(r)] = plat::RowState(st);
            }
            for (int c = 0; c < m_fieldCount; ++c, ++cell) {
                const std::uint8_t tag = rd.u8();
                if (tag == CellNull)
                    continue; // p stays null
                if (tag != CellValue)
                    Reader::damaged();
                switch (types[size_t(c)]) {
                case plat::FieldType::Text:
                case plat::FieldType::Memo:
                case plat::FieldType::Binary:
                    cell->p = rd.span(cell->n);
                    break;
                case plat::FieldType::Integer:
                    cell->i = rd.zigzag();
                    cell->p = kScalar;
                    break;
                case plat::FieldType::Float:
                case plat::FieldType::Decimal:
                case plat::FieldType::Date:
                case plat::FieldType::Time:
                case plat::FieldType::DateTime:
                    cell->d = rd.f64();
                    cell->p = kScalar;
                    break;
                case plat::FieldType::Boolean:
                    cell->i = rd.u8() != 0;
                    cell->p = kScalar;
                    break;
                }
            }
        }
        if (!rd.atEnd())
            Reader::damaged();
    }

    QList<plat::FieldDef> fields;
    int fieldCount() const { return m_fieldCount; }
    int rowCount() const { return m_rows; }
    plat::RowState state(int r) const { return m_states[size_t(r)]; }
    bool isNull(int r, int f) const { return !at(r, f).p; }

    // The value as the packet decoder makes it.
    plat::Variant value(int r, int f) const
    {
        const Cell &c = at(r, f);
        if (!c.p)
            return plat::Variant::null();
        switch (fields[f].type) {
        case plat::FieldType::Text:
        case plat::FieldType::Memo: return plat::Variant(QString::fromUtf8(c.p, c.n));
        case plat::FieldType::Integer: return plat::Variant::fromInt(c.i, plat::packetcodec::intWidth(fields[f].size));
        case plat::FieldType::Float:
        case plat::FieldType::Decimal: return plat::Variant(c.d);
        case plat::FieldType::Boolean: return plat::Variant(c.i != 0);
        case plat::FieldType::Date:
        case plat::FieldType::Time:
        case plat::FieldType::DateTime: return plat::Variant::fromDateTime(c.d);
        case plat::FieldType::Binary: return plat::Variant(QByteArray(c.p, c.n));
        }
        return plat::Variant::null();
    }

    // sameValue of the two rows' values of field f, without making them where the values'
    // own comparison is plain: integers and booleans by value, doubles and date-times by
    // ==, byte strings by their bytes. Texts of the same bytes are the same text; texts of
    // other bytes are compared as decoded (two damaged sequences may decode alike).
    bool same(int r1, int r2, int f) const
    {
        const Cell &a = at(r1, f);
        const Cell &b = at(r2, f);
        if (!a.p || !b.p)
            return !a.p == !b.p;
        switch (fields[f].type) {
        case plat::FieldType::Integer:
        case plat::FieldType::Boolean:
            return a.i == b.i;
        case plat::FieldType::Float:
        case plat::FieldType::Decimal:
        case plat::FieldType::Date:
        case plat::FieldType::Time:
        case plat::FieldType::DateTime:
            return a.d == b.d;
        case plat::FieldType::Binary:
            return a.n == b.n && std::memcmp(a.p, b.p, size_t(a.n)) == 0;
        case plat::FieldType::Text:
        case plat::FieldType::Memo:
            break;
        }
        if (a.n == b.n && std::memcmp(a.p, b.p, size_t(a.n)) == 0)
            return true;
        return sameValue(value(r1, f), value(r2, f));
    }

    // bindValue(value(r, f)), without making the value where its kind binds plainly:
    // integers, doubles and booleans to a column that is no date-time, and null.
    void bind(sqlite3_stmt *st, int pos, CellAt cell, const TableDef &table, const ColumnDef &column) const
    {
        const Cell &c = at(cell.row, cell.field);
        if (!c.p) {
            sqlite3_bind_null(st, pos);
            return;
        }
        switch (fields[cell.field].type) {
        case plat::FieldType::Integer:
            if (column.type != ColumnType::DateTime) {
                sqlite3_bind_int64(st, pos, c.i);
                return;
            }
            break;
        case plat::FieldType::Float:
        case plat::FieldType::Decimal:
            if (column.type != ColumnType::DateTime && std::isfinite(c.d)) {
                sqlite3_bind_double(st, pos, c.d);
                return;
            }
            break;
        case plat::FieldType::Boolean:
            sqlite3_bind_int(st, pos, c.i ? 1 : 0);
            return;
        default:
            break;
        }
        bindValue(st, pos, value(cell.row, cell.field), table, column);
    }

private:
    struct Cell
    {
        const char *p = nullptr; // null: a null cell; texts and bytes: their bytes
        qsizetype n = 0;
        union {
            qint64 i;
            double d;
        };
    };
    static constexpr const char *kScalar = "";
    const Cell &at(int r, int f) const { return m_cells[size_t(r) * size_t(m_fieldCount) + size_t(f)]; }

    QByteArray m_bytes; // the cells point into it
    int m_fieldCount = 0;
    int m_rows = 0;
    std::vector<Cell> m_cells;
    std::vector<plat::RowState> m_states;
};

} // namespace

Session::Session(DataFolder folder) : m_folder(std::move(folder)), m_account(m_folder.config().defaultAccount)
{
    registerServerProcedures();
}

Session::~Session()
{
    closeDatabase();
}

void Session::closeDatabase()
{
    for (sqlite3_stmt *st : std::as_const(m_deltaStatements))
        sqlite3_finalize(st);
    m_deltaStatements.clear();
    m_db.reset();
}

void Session::setStatementLimits(int timeBudgetMs, std::function<bool()> cancelled)
{
    m_timeBudgetMs = timeBudgetMs;
    m_cancelled = std::move(cancelled);
    if (m_db)
        m_db->engine().setLimits(m_timeBudgetMs, m_cancelled);
}

Database &Session::database()
{
    if (!m_db) {
        const QString path = m_folder.pathOf(m_account);
        // A set the server is still preparing (at its start) is opened once it is ready.
        if (m_preparationWait) {
            const std::function<void(const QString &)> tell = [this](const QString &word) { m_partWriter(word.toUtf8()); };
            m_preparationWait(m_account, m_callTakesWords && m_partWriter ? tell : nullptr);
        }
        auto db = std::make_unique<Database>(path, false);
        // A set written by an earlier server gets what this one's windows need, and the
        // indexes of its bill numbers, once for the process (a set opened at the server's
        // start has them already).
        SchemaUpgrade::ensureCurrent(*db);
        if (!BillNumberIndexes::prepared(path))
            BillNumberIndexes::prepare(db->engine());
        // A numbering kind written on this connection gets its index after the call.
        sqlite3_update_hook(db->handle(), &Session::onRowChanged, this);
        m_db = std::move(db);
        m_db->engine().setLimits(m_timeBudgetMs, m_cancelled);
        m_db->engine().startBudget();
    }
    return *m_db;
}

sqlite3_stmt *Session::cachedDeltaStatement(QByteArrayView key)
{
    auto it = m_deltaStatements.constFind(QByteArray::fromRawData(key.data(), key.size()));
    if (it == m_deltaStatements.constEnd())
        return nullptr;
    sqlite3_reset(*it);
    sqlite3_clear_bindings(*it);
    return *it;
}

sqlite3_stmt *Session::prepareDeltaStatement(QByteArrayView key, const QString &sql)
{
    sqlite3 *db = database().handle();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v3(db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        throw SqlError(database().engine().errorText());
    if (m_deltaStatements.size() > 500) {
        for (sqlite3_stmt *old : std::as_const(m_deltaStatements))
            sqlite3_finalize(old);
        m_deltaStatements.clear();
    }
    m_deltaStatements.insert(key.toByteArray(), st);
    return st;
}

plat::wire::Reply Session::handle(const plat::wire::Call &call)
{
    plat::wire::Reply reply;
    reply.id = call.id;
    plat::VariantList args = call.args;
    if (m_db)
        m_db->engine().startBudget();
    try {
        reply.result = dispatch(call.method, args);
        reply.args = args;
        reply.ok = true;
    } catch (const SqlError &e) {
        reply.ok = false;
        reply.error = e.message();
    } catch (const plat::PacketError &e) {
        reply.ok = false;
        reply.error = QStringLiteral("数据包错误: ") + e.message();
    } catch (const std::bad_alloc &) {
        reply.ok = false;
        reply.error = QStringLiteral("服务器内存不足,调用[%1]失败").arg(call.method);
    } catch (const std::exception &e) {
        reply.ok = false;
        reply.error = QString::fromUtf8(e.what());
    }
    if (!reply.ok && m_db && !m_db->engine().interruption().isEmpty())
        reply.error = m_db->engine().interruption();
    if (!reply.ok) {
        // A failed call leaves no transaction open on this connection.
        if (m_db && m_db->engine().inTransaction()) {
            try {
                m_db->engine().rollback();
            } catch (...) {
            }
        }
    }
    if (m_billSettingsWritten && m_db && !m_db->engine().inTransaction()) {
        m_billSettingsWritten = false;
        try {
            BillNumberIndexes::prepare(m_db->engine());
        } catch (const SqlError &) {
            // The kind's first number looks again.
        }
    }
    return reply;
}

void Session::onRowChanged(void *self, int, const char *, const char *table, sqlite3_int64)
{
    if (table && sqlite3_stricmp(table, "BillSetting") == 0)
        static_cast<Session *>(self)->m_billSettingsWritten = true;
}

bool Session::logon(const QString &user, const QString &pass)
{
    m_loggedOn = false;
    m_accountSetsUnlocked = false;
    m_user.clear();
    Database &db = database();
    SqlEngine::Trusted own(db.engine());
    auto query = [&](const char *sql, const QList<QString> &values, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
            throw SqlError(db.engine().errorText());
        for (int i = 0; i < values.size(); ++i) {
            const QByteArray u = values[i].toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw SqlError(db.engine().errorText());
    };
    // Both values compared exactly, as bound parameters.
    qint64 count = 0;
    query("select count(*) from Operator where userid = ?1 collate binary and passwd = ?2 collate binary", {user, pass},
          [&](sqlite3_stmt *st) { count = sqlite3_column_int64(st, 0); });
    if (count <= 0)
        return false;
    // The rights the server itself enforces (see AccessPolicy).
    AccessPolicy policy;
    policy.userId = user;
    query("select m.ModuleName, u.Popedom from UserPriv u join ModuleList m on u.Moduleid = m.Moduleid"
          " where u.Userid = ?1 collate binary",
          {user}, [&](sqlite3_stmt *st) {
              const QString module = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
              const qint64 rights = sqlite3_column_int64(st, 1);
              policy.rights.insert(module.toLower(), policy.rights.value(module.toLower()) | rights);
              constexpr qint64 Browse = 1, Privileged = 4096;
              if (module.compare(QLatin1String("TFmQueryLog"), Qt::CaseInsensitive) == 0)
                  policy.mayClearLog = (rights & (Browse | Privileged)) == (Browse | Privileged);
              else if (module.compare(QLatin1String("TFmExpreStuctEmp"), Qt::CaseInsensitive) == 0)
                  policy.mayAlterWage = (rights & Browse) != 0;
          });
    query("select ModuleName, MenuCName from ModuleList where ModuleName <> ''", {}, [&](sqlite3_stmt *st) {
        const auto text = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))); };
        policy.captions.insert(text(0).toLower(), text(1));
    });
    db.engine().setAccessPolicy(policy);
    // Statements prepared under the rights of an earlier logon are prepared again.
    for (sqlite3_stmt *st : std::as_const(m_deltaStatements))
        sqlite3_finalize(st);
    m_deltaStatements.clear();
    m_loggedOn = true;
    m_user = user;
    return true;
}

plat::Variant Session::dispatch(const QString &method, plat::VariantList &args)
{
    auto is = [&](const char *name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

    if (is("Logon")) {
        const QString user = textArg(args, 0, "Logon");
        const QString pass = textArg(args, 1, "Logon");
        // [2] optional: the client shows words sent ahead of the reply (a wait for its set).
        m_callTakesWords = args.size() > 2 && args[2].toBool();
        const auto once = qScopeGuard([this] { m_callTakesWords = false; });
        return plat::Variant(qint64(logon(user, pass) ? 1 : 0));
    }

    if (is("OpenAccount")) {
        // Chooses the account set this connection works on; logging on starts again.
        const QString name = DataFolder::checkName(textArg(args, 0, "OpenAccount"));
        if (!m_folder.exists(name))
            throw std::runtime_error(QStringLiteral("帐套[%1]不存在").arg(name).toStdString());
        closeDatabase();
        m_account = name;
        m_loggedOn = false;
        m_accountSetsUnlocked = false;
        m_user.clear();
        return plat::Variant(true);
    }

    if (is("Logoff")) {
        // The client is done with the connection: the account set is let go of before the
        // answer, so that what the client asks next on another connection (dropping the set)
        // finds it free. Logging on starts again.
        closeDatabase();
        m_loggedOn = false;
        m_accountSetsUnlocked = false;
        m_user.clear();
        return plat::Variant(true);
    }

    if (!m_loggedOn)
        throw std::runtime_error(QStringLiteral("没有登录,拒绝调用[%1]").arg(method).toStdString());

    if (is("GetData") || is("GetDataInParts")) {
        // Rows go from the statement straight into the packet's binary form; in parts,
        // they leave while the statement still reads (the client loads them meanwhile).
        PacketSink sink;
        sink.setMaxBytes(m_folder.config().maxResultBytes);
        // Compressed parts are compressed on a thread of their own, while the statement reads
        // on; they leave in order, and all of them before the reply.
        PartCompressor *compressor = nullptr;
        if (is("GetDataInParts") && m_partWriter) {
            if (m_compressPackets) {
                if (!m_compressor)
                    m_compressor = std::make_unique<PartCompressor>(m_partBytes / 4);
                compressor = m_compressor.get();
            }
            sink.sendInParts(m_partBytes, [this, compressor](const QByteArray &packet) {
                if (compressor)
                    compressor->add(packet, m_partWriter);
                else
                    m_partWriter(packet);
            });
        }
        const auto unsent = qScopeGuard([compressor] {
            if (compressor)
                compressor->discard();
        });
        const ResultSet rs = database().engine().execute(textArg(args, 0, "GetData"), sink);
        if (!rs.hasResult && !sink.started()) {
            if (compressor)
                compressor->flush(m_partWriter); // a part of no bytes may be on its way
            return plat::Variant::null();
        }
        if (!sink.started())
            sink.begin(rs.columns);
        const QByteArray packet = sink.finish();
        const QByteArray last = m_compressPackets ? plat::zlibCompress(packet) : packet;
        if (compressor)
            compressor->flush(m_partWriter);
        return plat::Variant(last);
    }
    if (is("RunSql")) {
        try {
            database().engine().execute(textArg(args, 0, "RunSql"));
            return plat::Variant(1);
        } catch (const SqlError &) {
            return plat::Variant(99);
        }
    }
    if (is("RunSqlEx")) {
        const QString sql = textArg(args, 0, "RunSqlEx");
        arg(args, 1, "RunSqlEx");
        const ResultSet rs = database().engine().execute(sql);
        args[1] = plat::Variant(int(rs.rowsChanged));
        return plat::Variant(1);
    }
    if (is("RunSQLInTran")) {
        const QString sql = textArg(args, 0, "RunSQLInTran");
        arg(args, 1, "RunSQLInTran");
        const ResultSet rs = database().engine().executeInTransaction(sql);
        args[1] = plat::Variant(int(rs.rowsChanged));
        return plat::Variant(1);
    }
    if (is("ExecMySQL")) {
        const QString sql = textArg(args, 0, "ExecMySQL");
        arg(args, 1, "ExecMySQL");
        const bool inTran = arg(args, 2, "ExecMySQL").toBool();
        SqlEngine &e = database().engine();
        try {
            if (inTran) {
                e.executeInTransaction(sql);
            } else {
                e.execute(sql);
            }
            return plat::Variant(true);
        } catch (const SqlError &err) {
            if (e.inTransaction())
                e.rollback();
            args[1] = plat::Variant(err.message());
            return plat::Variant(false);
        }
    }
    if (is("UpdateData") || is("UpdateDataEx")) {
        const bool ex = is("UpdateDataEx");
        const char *name = ex ? "UpdateDataEx" : "UpdateData";
        const plat::Variant &deltaArg = arg(args, 0, name);
        const QString table = textArg(args, 2, name);
        arg(args, 3, name);
        QString keys;
        if (ex) {
            arg(args, 5, name);
            keys = textArg(args, 6, name);
        }
        try {
            plat::DataPacket given;
            applyDelta(deltaArg.toBytes(), table, keys, &given);
            args[3] = plat::Variant(0);
            if (ex) {
                args[4] = plat::Variant(QString());
                args[5] = plat::Variant(1);
                // The rows inserted as stored (identity, defaults): the client shows them so.
                if (given.fieldCount() > 0)
                    return plat::Variant(given.toBinary());
            }
        } catch (const std::exception &err) {
            QString msg;
            if (auto *s = dynamic_cast<const SqlError *>(&err))
                msg = s->message();
            else if (auto *p = dynamic_cast<const plat::PacketError *>(&err))
                msg = QStringLiteral("数据包错误: ") + p->message();
            else
                msg = QString::fromUtf8(err.what());
            // A value its column cannot hold is refused with its reason, never reported as a
            // failed call (the client's program-error window).
            args[3] = plat::Variant(ex && dynamic_cast<const ValueRefused *>(&err) ? 0 : 1);
            if (ex) {
                args[4] = plat::Variant(msg);
                args[5] = plat::Variant(0);
            }
        }
        return plat::Variant::null();
    }
    if (is("ApplyDeltas"))
        return applyDeltas(args);
    if (is("RegUserInfo")) {
        return plat::Variant(1);
    }
    if (is("AccountAuth")) {
        // [0] the management password, enciphered with the account-set key; [1] optional: a
        // new one to replace it with. A wrong password locks the account-set methods again.
        m_accountSetsUnlocked = false;
        const QString given = textArg(args, 0, "AccountAuth");
        const ManagementPassword store(m_folder.config());
        const bool changing = args.size() > 1;
        if (!(changing ? store.change(given, textArg(args, 1, "AccountAuth")) : store.matches(given)))
            throw std::runtime_error(QStringLiteral("帐套管理密码不对,不能进行帐套管理").toStdString());
        m_accountSetsUnlocked = true;
        return plat::Variant(true);
    }
    if (is("AccountList") || is("AccountExists") || is("AccountCreate") || is("AccountDrop")) {
        if (!m_accountSetsUnlocked)
            throw std::runtime_error(QStringLiteral("没有输入帐套管理密码,拒绝调用[%1]").arg(method).toStdString());
    }
    if (is("AccountList")) {
        plat::VariantList names;
        for (const QString &n : m_folder.accountSets())
            names << plat::Variant(n);
        return plat::Variant(names);
    }
    if (is("AccountExists")) {
        return plat::Variant(m_folder.exists(textArg(args, 0, "AccountExists")));
    }
    if (is("AccountCreate")) {
        m_folder.create(textArg(args, 0, "AccountCreate"), arg(args, 1, "AccountCreate").toBool());
        return plat::Variant(true);
    }
    if (is("AccountDrop")) {
        const QString name = DataFolder::checkName(textArg(args, 0, "AccountDrop"));
        if (name.compare(m_account, Qt::CaseInsensitive) == 0)
            throw std::runtime_error(QStringLiteral("帐套[%1]正在使用,不能删除").arg(name).toStdString());
        m_folder.drop(name);
        return plat::Variant(true);
    }
    throw std::runtime_error(QStringLiteral("未知的服务器方法[%1]").arg(method).toStdString());
}

// Arguments: [0] an array of (delta packet, table, key fields) arrays; [1] out: the refusal's
// text; [2] out: the index of the refused delta, -1 when none; [3] optional: a batch of
// statements run after the deltas in the same transaction (rows of other tables that follow
// a changed key); [4] optional, out: per delta, the rows it inserted as stored (a packet) or
// null. Result: true when every delta and the batch were applied; false, with the
// database as it was before the call, otherwise.
plat::Variant Session::applyDeltas(plat::VariantList &args)
{
    const plat::VariantList deltas = arg(args, 0, "ApplyDeltas").toArray();
    arg(args, 1, "ApplyDeltas");
    arg(args, 2, "ApplyDeltas");
    SqlEngine &e = database().engine();
    int current = -1;
    plat::VariantList given; // per delta: its inserted rows as stored, or null
    e.begin();
    try {
        for (int i = 0; i < deltas.size(); ++i) {
            current = i;
            const plat::VariantList one = deltas[i].toArray();
            if (one.size() != 3)
                throw plat::PacketError(QStringLiteral("第%1个修改数据不完整").arg(i + 1));
            plat::DataPacket rows;
            applyDelta(one[0].toBytes(), one[1].toString(), one[2].toString(), &rows);
            given << (rows.fieldCount() > 0 ? plat::Variant(rows.toBinary()) : plat::Variant::null());
        }
        current = -1;
        if (args.size() > 3 && !args[3].isEmptyOrNull())
            e.execute(args[3].toString());
        e.commit();
    } catch (const std::exception &err) {
        if (e.inTransaction())
            e.rollback();
        QString msg;
        if (auto *s = dynamic_cast<const SqlError *>(&err))
            msg = s->message();
        else if (auto *p = dynamic_cast<const plat::PacketError *>(&err))
            msg = QStringLiteral("数据包错误: ") + p->message();
        else
            msg = QString::fromUtf8(err.what());
        args[1] = plat::Variant(msg);
        args[2] = plat::Variant(current);
        return plat::Variant(false);
    }
    args[1] = plat::Variant(QString());
    args[2] = plat::Variant(-1);
    if (args.size() > 4)
        args[4] = plat::Variant(given);
    return plat::Variant(true);
}

int Session::applyDelta(const QByteArray &deltaBytes, const QString &tableName, const QString &keyFields,
                        plat::DataPacket *given)
{
    const ChangeLog delta(deltaBytes);
    static const QRegularExpression ident(QStringLiteral("^#?[A-Za-z_][A-Za-z0-9_]*$"));
    const QString tname = tableName.trimmed();
    if (!ident.match(tname).hasMatch())
        throw SqlError(QStringLiteral("数据表名[%1]不合法").arg(tableName));
    SqlEngine &e = database().engine();
    const TableDef *def = e.table(tname);
    if (!def)
        throw SqlError(QStringLiteral("数据表[%1]不存在").arg(tname));
    const TableDef table = *def;
    sqlite3 *db = database().handle();

    // Key columns: as named by the client (checked against the table), else the table's own.
    QList<int> keyCols;
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &raw : names) {
        const QString k = raw.trimmed();
        if (k.isEmpty())
            continue;
        const int idx = table.columnIndex(k);
        if (idx < 0)
            throw SqlError(QStringLiteral("数据表[%1]没有关键字段[%2]").arg(table.name, k));
        if (!keyCols.contains(idx))
            keyCols << idx;
    }
    if (keyCols.isEmpty())
        for (const QString &k : table.keyColumns())
            keyCols << table.columnIndex(k);
    if (keyCols.isEmpty())
        throw SqlError(QStringLiteral("数据表[%1]没有关键字段").arg(table.name));

    // Delta field -> table column (fields the table does not have, such as joined names, are
    // not written; neither are fields the window left out of updates, marked read-only).
    const int nf = delta.fieldCount();
    QList<int> colOf(nf, -1);
    for (int f = 0; f < nf; ++f)
        colOf[f] = table.columnIndex(delta.fields[f].name);
    auto fieldOf = [&](int col) {
        for (int f = 0; f < nf; ++f)
            if (colOf[f] == col)
                return f;
        return -1;
    };
    auto writable = [&](int f) {
        const int c = colOf[f];
        return c >= 0 && !delta.fields[f].readOnly && !table.columns[c].autoIncrement && !table.columns[c].readOnly;
    };
    QList<int> keyField;
    for (int kc : keyCols) {
        const int f = fieldOf(kc);
        if (f < 0)
            throw SqlError(QStringLiteral("修改数据里没有关键字段[%1]").arg(table.columns[kc].name));
        keyField << f;
    }
    const MasterDetail *items = nullptr;
    for (const MasterDetail &md : BillItems)
        if (table.name.compare(QLatin1String(md.master), Qt::CaseInsensitive) == 0)
            items = &md;
    const QString qtable = quoteName(table.name);

    // Per field, settled once per save: whether the row's value is written, and whether a
    // change to it is guarded (a changed field must still hold the value the client started
    // from: otherwise another user changed the row in between).
    std::vector<char> fieldWritten(size_t(nf), 0), fieldGuarded(size_t(nf), 0);
    for (int f = 0; f < nf; ++f) {
        fieldWritten[size_t(f)] = writable(f);
        fieldGuarded[size_t(f)] = fieldWritten[size_t(f)] && table.columns[colOf[f]].type != ColumnType::Binary
                                  && !keyCols.contains(colOf[f]);
    }

    // Statements are told apart by table, key columns, kind, the columns written and which
    // conditions test for null: one prepared statement per shape, values bound. A row's
    // shape key is written into buffers reused from row to row, and a shape's text is made
    // only the first time it is met (a pay month saves 10,000 rows of one shape).
    std::string keyPrefix = table.name.toLower().toStdString();
    keyPrefix += '\0';
    auto appendNumber = [](std::string &to, int n) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        to.append(digits, size_t(end - digits));
        to += ',';
    };
    for (int kc : std::as_const(keyCols))
        appendNumber(keyPrefix, kc);
    std::string key;
    std::vector<int> bindCols;     // column of each parameter, in order
    std::vector<CellAt> bindVals;  // the cell of each parameter
    std::vector<int> shapeCols;    // the columns the statement writes
    std::vector<int> shapeConds;   // the columns it tests: col, or -1 - col for "IS NULL"
    std::vector<int> guardCols, guards;
    std::vector<CellAt> guardVals;
    std::string guardKey;
    auto addKeyConditions = [&](int row) {
        for (int i = 0; i < keyCols.size(); ++i) {
            if (delta.isNull(row, keyField[i])) {
                shapeConds.push_back(-1 - keyCols[i]);
                key += 'n';
            } else {
                shapeConds.push_back(keyCols[i]);
                key += 'k';
                bindCols.push_back(keyCols[i]);
                bindVals.push_back({row, keyField[i]});
            }
        }
    };
    auto columnList = [&](const char *separator, const char *suffix) {
        QStringList parts;
        for (int c : shapeCols)
            parts << quoteName(table.columns[c].name) + QLatin1String(suffix);
        return parts.join(QLatin1String(separator));
    };
    auto conditions = [&] {
        QStringList parts;
        for (int c : shapeConds)
            parts << (c < 0 ? quoteName(table.columns[-1 - c].name) + QStringLiteral(" IS NULL")
                            : quoteName(table.columns[c].name) + QStringLiteral("=?"));
        return parts.join(QStringLiteral(" AND "));
    };
    auto keyText = [&](int row) {
        QStringList parts;
        for (int i = 0; i < keyCols.size(); ++i)
            parts << table.columns[keyCols[i]].name + QLatin1Char('=') + delta.value(row, keyField[i]).toString();
        return parts.join(QLatin1Char(','));
    };
    // The statement of a shape: the prepared one, or prepared now from sqlText().
    auto statementFor = [this](QByteArrayView shape, auto &&sqlText) {
        sqlite3_stmt *st = cachedDeltaStatement(shape);
        return st ? st : prepareDeltaStatement(shape, sqlText());
    };
    // A row of the shape of the row before (a save's edits of the same fields) takes its
    // statement without a look-up: it was reset after its step, and every parameter of the
    // shape is bound again. Cleared wherever a statement is prepared (preparing may
    // finalize the cached ones).
    std::string lastKey;
    sqlite3_stmt *lastStatement = nullptr;
    // Runs one change; it must touch exactly one row.
    auto runOne = [&](auto &&sqlText, int row, const char *what) {
        sqlite3_stmt *st = lastStatement;
        if (!st || key != lastKey) {
            lastStatement = nullptr;
            st = statementFor(QByteArrayView(key.data(), qsizetype(key.size())), sqlText);
            lastStatement = st;
            lastKey = key;
        }
        for (size_t i = 0; i < bindVals.size(); ++i)
            delta.bind(st, int(i) + 1, bindVals[i], table, table.columns[bindCols[i]]);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            const QString msg = e.errorText();
            // The column checks' RAISE, and a key or unique code the table holds already: the
            // clerk's value is refused, the call did not fail.
            const int code = sqlite3_extended_errcode(db);
            const bool checked = code == SQLITE_CONSTRAINT_TRIGGER || code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
            sqlite3_reset(st);
            const QString text = QStringLiteral("%1数据表[%2]的记录[%3]失败:%4").arg(QString::fromUtf8(what), table.name, keyText(row), msg);
            if (checked)
                throw ValueRefused(text);
            throw SqlError(text);
        }
        const qint64 changed = sqlite3_changes64(db);
        sqlite3_reset(st);
        if (changed == 0)
            throw SqlError(QStringLiteral("%1数据表[%2]的记录[%3]失败:记录不存在或已被其他用户修改")
                               .arg(QString::fromUtf8(what), table.name, keyText(row)));
        if (changed > 1)
            throw SqlError(QStringLiteral("%1数据表[%2]的记录[%3]失败:关键字段对应了%4条记录,只能是一条")
                               .arg(QString::fromUtf8(what), table.name, keyText(row))
                               .arg(changed));
    };
    auto startShape = [&](char kind) {
        key.assign(keyPrefix);
        key += kind;
        bindCols.clear();
        bindVals.clear();
        shapeCols.clear();
        shapeConds.clear();
    };

    const bool ownTransaction = !e.inTransaction();
    if (ownTransaction)
        e.begin();
    int applied = 0;
    // The rows inserted, by rowid, and whether the database filled in any column for them.
    QList<qint64> insertedRows;
    bool filledIn = false;
    try {
        const int rows = delta.rowCount();
        for (int r = 0; r < rows; ++r) {
            const plat::RowState st = delta.state(r);
            if (st == plat::RowState::Inserted) {
                startShape('i');
                for (int f = 0; f < nf; ++f) {
                    if (!fieldWritten[size_t(f)] || delta.isNull(r, f))
                        continue;
                    shapeCols.push_back(colOf[f]);
                    appendNumber(key, colOf[f]);
                    bindCols.push_back(colOf[f]);
                    bindVals.push_back({r, f});
                }
                if (shapeCols.empty())
                    throw SqlError(QStringLiteral("新增数据表[%1]的记录失败:没有字段值").arg(table.name));
                runOne([&] {
                    const QString params = QStringLiteral("?,").repeated(shapeCols.size()).chopped(1);
                    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)").arg(qtable, columnList(",", ""), params);
                }, r, "新增");
                insertedRows << sqlite3_last_insert_rowid(db);
                filledIn = filledIn || qsizetype(shapeCols.size()) < table.columns.size();
                ++applied;
            } else if (st == plat::RowState::Original) {
                if (r + 1 >= rows || delta.state(r + 1) != plat::RowState::Modified)
                    throw SqlError(QStringLiteral("数据包错误: 修改记录缺少新值"));
                startShape('u');
                guardCols.clear();
                guards.clear();
                guardVals.clear();
                guardKey.clear();
                for (int f = 0; f < nf; ++f) {
                    if (!fieldWritten[size_t(f)])
                        continue;
                    const int c = colOf[f];
                    if (delta.same(r, r + 1, f))
                        continue;
                    shapeCols.push_back(c);
                    appendNumber(key, c);
                    bindCols.push_back(c);
                    bindVals.push_back({r + 1, f});
                    if (!fieldGuarded[size_t(f)])
                        continue;
                    if (delta.isNull(r, f)) {
                        guards.push_back(-1 - c);
                        guardKey += 'n';
                    } else {
                        guards.push_back(c);
                        guardKey += 'g';
                        guardCols.push_back(c);
                        guardVals.push_back({r, f});
                    }
                }
                if (!shapeCols.empty()) {
                    key += '|';
                    addKeyConditions(r);
                    shapeConds.insert(shapeConds.end(), guards.begin(), guards.end());
                    key += guardKey;
                    bindCols.insert(bindCols.end(), guardCols.begin(), guardCols.end());
                    bindVals.insert(bindVals.end(), guardVals.begin(), guardVals.end());
                    runOne([&] { return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(qtable, columnList(",", "=?"), conditions()); }, r, "修改");
                    ++applied;
                }
                ++r; // the Modified row was handled with its Original
            } else if (st == plat::RowState::Modified) {
                throw SqlError(QStringLiteral("数据包错误: 修改记录缺少原值"));
            } else if (st == plat::RowState::Deleted) {
                startShape('d');
                addKeyConditions(r);
                runOne([&] { return QStringLiteral("DELETE FROM %1 WHERE %2").arg(qtable, conditions()); }, r, "删除");
                if (items) {
                    // The bill's item rows go with its header (any number of them).
                    const int linkCol = table.columnIndex(QLatin1String(items->link));
                    const int f = linkCol >= 0 ? fieldOf(linkCol) : -1;
                    if (f >= 0) {
                        const QByteArray detailKey = QByteArray(items->detail) + "\0items";
                        lastStatement = nullptr;
                        sqlite3_stmt *ds = statementFor(detailKey, [&] {
                            return QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(quoteName(QLatin1String(items->detail)), quoteName(QLatin1String(items->link)));
                        });
                        const QByteArray link = delta.value(r, f).toString().toUtf8();
                        sqlite3_bind_text(ds, 1, link.constData(), int(link.size()), SQLITE_TRANSIENT);
                        const int rc = sqlite3_step(ds);
                        sqlite3_reset(ds);
                        if (rc != SQLITE_DONE)
                            throw SqlError(e.errorText());
                    }
                }
                ++applied;
            }
        }
        if (given && filledIn) {
            // What the operator may not read (a password column) is not given back; the
            // save stands.
            try {
                *given = insertedAsStored(table, insertedRows);
            } catch (const SqlError &) {
                *given = plat::DataPacket();
            }
        }
        if (ownTransaction)
            e.commit();
    } catch (...) {
        if (ownTransaction && e.inTransaction())
            e.rollback();
        throw;
    }
    return applied;
}

void Session::rest()
{
    if (m_db)
        sqlite3_db_release_memory(m_db->handle());
    plat::releaseThreadFreedMemory();
}

plat::DataPacket Session::insertedAsStored(const TableDef &table, const QList<qint64> &rowids)
{
    SqlEngine &e = database().engine();
    ResultSet all;
    QHash<qint64, plat::VariantList> byRowid;
    // In slices: a statement names a bounded number of rows.
    constexpr qsizetype slice = 500;
    for (qsizetype from = 0; from < rowids.size(); from += slice) {
        QStringList ids;
        for (qsizetype i = from; i < std::min(rowids.size(), from + slice); ++i)
            ids << QString::number(rowids[i]);
        // The name was checked as an identifier by applyDelta.
        ResultSet rs = e.execute(QStringLiteral("select rowid as zt_rowid, * from %1 where rowid in (%2)")
                                     .arg(table.name, ids.join(QLatin1Char(','))));
        if (all.columns.isEmpty())
            all.columns = rs.columns.mid(1);
        for (plat::VariantList &row : rs.rows) {
            const qint64 id = row.value(0).toInt64();
            row.removeFirst();
            byRowid.insert(id, std::move(row));
        }
    }
    all.hasResult = true;
    for (qint64 id : rowids)
        all.rows << byRowid.value(id, plat::VariantList(all.columns.size()));
    return toPacket(all);
}

} // namespace zentor
