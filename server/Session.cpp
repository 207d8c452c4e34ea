#include "Session.h"

// GCC 12 reports moves of the value variant as possibly uninitialised (a known false positive
// of std::variant move assignment at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "Packet.h"
#include "procs/Procedures.h"

#include <QRegularExpression>

#include <sqlite3.h>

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

QString keyCondition(const ColumnDef &c, const plat::Variant &original)
{
    if (original.isEmptyOrNull())
        return c.name + QStringLiteral(" is null");
    return c.name + QStringLiteral("=") + sqlLiteral(original, c.type);
}

} // namespace

Session::Session(DataFolder folder) : m_folder(std::move(folder)), m_account(m_folder.config().defaultAccount)
{
    registerServerProcedures();
}

Session::~Session() = default;

Database &Session::database()
{
    if (!m_db) {
        const QString path = m_folder.pathOf(m_account);
        m_db = std::make_unique<Database>(path, false);
    }
    return *m_db;
}

plat::wire::Reply Session::handle(const plat::wire::Call &call)
{
    plat::wire::Reply reply;
    reply.id = call.id;
    plat::VariantList args = call.args;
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
    } catch (const std::exception &e) {
        reply.ok = false;
        reply.error = QString::fromUtf8(e.what());
    }
    if (!reply.ok) {
        // A failed call leaves no transaction open on this connection.
        if (m_db && m_db->engine().inTransaction()) {
            try {
                m_db->engine().rollback();
            } catch (...) {
            }
        }
    }
    return reply;
}

plat::Variant Session::dispatch(const QString &method, plat::VariantList &args)
{
    auto is = [&](const char *name) { return method.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };

    if (is("Logon")) {
        const QString user = textArg(args, 0, "Logon");
        const QString pass = textArg(args, 1, "Logon");
        m_loggedOn = false;
        m_user.clear();
        Database &db = database();
        sqlite3_stmt *st = nullptr;
        // Both values compared exactly, as bound parameters.
        const char *q = "select count(*) from Operator where userid = ?1 collate binary and passwd = ?2 collate binary";
        if (sqlite3_prepare_v2(db.handle(), q, -1, &st, nullptr) != SQLITE_OK)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
        const QByteArray u = user.toUtf8(), p = pass.toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        qint64 count = 0;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW)
            throw SqlError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
        if (count > 0) {
            m_loggedOn = true;
            m_user = user;
        }
        return plat::Variant(count);
    }

    if (is("OpenAccount")) {
        // Chooses the account set this connection works on; logging on starts again.
        const QString name = DataFolder::checkName(textArg(args, 0, "OpenAccount"));
        if (!m_folder.exists(name))
            throw std::runtime_error(QStringLiteral("帐套[%1]不存在").arg(name).toStdString());
        m_db.reset();
        m_account = name;
        m_loggedOn = false;
        m_user.clear();
        return plat::Variant(true);
    }

    if (!m_loggedOn)
        throw std::runtime_error(QStringLiteral("没有登录,拒绝调用[%1]").arg(method).toStdString());

    if (is("GetData")) {
        // Rows go from the statement straight into the packet's binary form.
        PacketSink sink;
        const ResultSet rs = database().engine().execute(textArg(args, 0, "GetData"), sink);
        if (!rs.hasResult && !sink.started())
            return plat::Variant::null();
        if (!sink.started())
            sink.begin(rs.columns);
        return plat::Variant(plat::zlibCompress(sink.finish()));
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
        SqlEngine &e = database().engine();
        e.begin();
        const ResultSet rs = e.execute(sql);
        e.commit();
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
                e.begin();
                e.execute(sql);
                e.commit();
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
            const plat::DataPacket delta = plat::DataPacket::fromBinary(deltaArg.toBytes());
            applyDelta(delta, table, keys);
            args[3] = plat::Variant(0);
            if (ex) {
                args[4] = plat::Variant(QString());
                args[5] = plat::Variant(1);
            }
        } catch (const std::exception &err) {
            QString msg;
            if (auto *s = dynamic_cast<const SqlError *>(&err))
                msg = s->message();
            else if (auto *p = dynamic_cast<const plat::PacketError *>(&err))
                msg = QStringLiteral("数据包错误: ") + p->message();
            else
                msg = QString::fromUtf8(err.what());
            args[3] = plat::Variant(1);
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
// text; [2] out: the index of the refused delta, -1 when none. Result: true when every delta
// was applied; false, with the database as it was before the call, otherwise.
plat::Variant Session::applyDeltas(plat::VariantList &args)
{
    const plat::VariantList deltas = arg(args, 0, "ApplyDeltas").toArray();
    arg(args, 1, "ApplyDeltas");
    arg(args, 2, "ApplyDeltas");
    SqlEngine &e = database().engine();
    int current = -1;
    e.begin();
    try {
        for (int i = 0; i < deltas.size(); ++i) {
            current = i;
            const plat::VariantList one = deltas[i].toArray();
            if (one.size() != 3)
                throw plat::PacketError(QStringLiteral("第%1个修改数据不完整").arg(i + 1));
            applyDelta(plat::DataPacket::fromBinary(one[0].toBytes()), one[1].toString(), one[2].toString());
        }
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
    return plat::Variant(true);
}

int Session::applyDelta(const plat::DataPacket &delta, const QString &tableName, const QString &keyFields)
{
    static const QRegularExpression ident(QStringLiteral("^#?[A-Za-z_][A-Za-z0-9_]*$"));
    const QString tname = tableName.trimmed();
    if (!ident.match(tname).hasMatch())
        throw SqlError(QStringLiteral("数据表名[%1]不合法").arg(tableName));
    SqlEngine &e = database().engine();
    const TableDef *def = e.table(tname);
    if (!def)
        throw SqlError(QStringLiteral("数据表[%1]不存在").arg(tname));
    const TableDef table = *def;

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

    auto where = [&](int row) {
        QStringList parts;
        for (int i = 0; i < keyCols.size(); ++i)
            parts << keyCondition(table.columns[keyCols[i]], delta.cell(row, keyField[i]));
        return parts.join(QStringLiteral(" and "));
    };
    auto runOne = [&](const QString &sql, int row, const char *what) {
        const ResultSet rs = e.execute(sql);
        if (rs.rowsChanged < 1) {
            QStringList keyText;
            for (int i = 0; i < keyCols.size(); ++i)
                keyText << table.columns[keyCols[i]].name + QLatin1Char('=') + delta.cell(row, keyField[i]).toString();
            throw SqlError(QStringLiteral("%1数据表[%2]的记录[%3]失败:记录不存在或已被其他用户修改")
                               .arg(QString::fromUtf8(what), table.name, keyText.join(QLatin1Char(','))));
        }
    };

    const bool ownTransaction = !e.inTransaction();
    if (ownTransaction)
        e.begin();
    int applied = 0;
    try {
        const int rows = delta.rowCount();
        for (int r = 0; r < rows; ++r) {
            const plat::RowState st = delta.state(r);
            if (st == plat::RowState::Inserted) {
                QStringList cols, vals;
                for (int f = 0; f < nf; ++f) {
                    const int c = colOf[f];
                    const plat::Variant &v = delta.cell(r, f);
                    if (c < 0 || delta.fields[f].readOnly || table.columns[c].autoIncrement || table.columns[c].readOnly || v.isEmptyOrNull())
                        continue;
                    cols << table.columns[c].name;
                    vals << sqlLiteral(v, table.columns[c].type);
                }
                if (cols.isEmpty())
                    throw SqlError(QStringLiteral("新增数据表[%1]的记录失败:没有字段值").arg(table.name));
                runOne(QStringLiteral("insert into %1(%2) values (%3)").arg(table.name, cols.join(QLatin1Char(',')), vals.join(QLatin1Char(','))), r, "新增");
                ++applied;
            } else if (st == plat::RowState::Original) {
                if (r + 1 >= rows || delta.state(r + 1) != plat::RowState::Modified)
                    throw SqlError(QStringLiteral("数据包错误: 修改记录缺少新值"));
                QStringList sets, guards;
                for (int f = 0; f < nf; ++f) {
                    const int c = colOf[f];
                    if (c < 0 || delta.fields[f].readOnly || table.columns[c].autoIncrement || table.columns[c].readOnly)
                        continue;
                    const plat::Variant &oldV = delta.cell(r, f);
                    const plat::Variant &newV = delta.cell(r + 1, f);
                    if (sameValue(oldV, newV))
                        continue;
                    const ColumnDef &col = table.columns[c];
                    sets << col.name + QLatin1Char('=') + sqlLiteral(newV, col.type);
                    // A changed field must still hold the value the client started from:
                    // otherwise another user changed the row in between.
                    if (col.type != ColumnType::Binary && !keyCols.contains(c))
                        guards << keyCondition(col, oldV);
                }
                if (!sets.isEmpty()) {
                    QString w = where(r);
                    if (!guards.isEmpty())
                        w += QStringLiteral(" and ") + guards.join(QStringLiteral(" and "));
                    runOne(QStringLiteral("update %1 set %2 where %3").arg(table.name, sets.join(QLatin1Char(',')), w), r, "修改");
                    ++applied;
                }
                ++r; // the Modified row was handled with its Original
            } else if (st == plat::RowState::Modified) {
                throw SqlError(QStringLiteral("数据包错误: 修改记录缺少原值"));
            } else if (st == plat::RowState::Deleted) {
                runOne(QStringLiteral("delete from %1 where %2").arg(table.name, where(r)), r, "删除");
                if (items) {
                    const int linkCol = table.columnIndex(QLatin1String(items->link));
                    const int f = linkCol >= 0 ? fieldOf(linkCol) : -1;
                    if (f >= 0)
                        e.execute(QStringLiteral("delete from %1 where %2=%3")
                                      .arg(QLatin1String(items->detail), QLatin1String(items->link), sqlLiteral(delta.cell(r, f), ColumnType::Text)));
                }
                ++applied;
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

} // namespace zentor
