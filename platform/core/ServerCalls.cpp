/*
 * Wraps named server methods in client calls that turn each answer into an int, a bool or loaded
 * rows; most of them meet a thrown std::exception by reopening the connection and posting a tagged
 * text to the error sink. Reads pass through decompressDataPacket or readInParts, which inflate
 * zlib packets unless the bytes already look binary. Saves send a data set's change log and merge
 * it only when the server's answer or out-arguments report it stored. Every text for the sink goes
 * through mask, so setSecrets must come before any call that can fail. Because reconnect can
 * throw, its failure replaces the original one for the caller.
 */
#include "ServerCalls.h"
#include "StoredRows.h"

#include "DataPacket.h"
#include "DataSetParts.h"

#include <QHostAddress>
#include <QHostInfo>

namespace plat {

// The connection is held by reference and must outlive this object; the sink may be null, and then
// every display step is skipped.
ServerCalls::ServerCalls(ServerConnection &connection, ErrorSink *sink) : m_conn(connection), m_sink(sink) {}

// The tag in brackets, a fixed message, a blank line, then the statement: tag "GetData" with
// "select 1" yields "[GetData]" followed by the message and "select 1" on its own line.
QString ServerCalls::failureText(const QString &tag, const QString &sql)
{
    return QLatin1Char('[') + tag + QStringLiteral("]SQL语句获取数据失败！\r\n\r\n错误SQL语句：\r\n") + sql;
}

void ServerCalls::showError(const QString &text)
{
    if (m_sink)
        m_sink->showErrorText(mask(text));
}

// The status is cleared on the failing path before the rethrow as well, so a failed reopen never
// leaves the reconnect message showing.
void ServerCalls::reconnect()
{
    if (m_sink)
        m_sink->showStatus(QStringLiteral("正在次尝试连接数据库服务器,请稍候..."));
    try {
        m_conn.close();
        m_conn.open();
    } catch (...) {
        if (m_sink)
            m_sink->showStatus(QString());
        throw;
    }
    if (m_sink)
        m_sink->showStatus(QString());
}

// A null value returns early, so whatever the caller put in result stays. Any exception from
// inflating non-binary bytes reaches the caller.
void ServerCalls::decompressDataPacket(const Variant &v, Variant &result)
{
    if (v.isNull())
        return;
    // A server on the same machine sends the packet as it is.
    const QByteArray bytes = v.toBytes();
    result = DataPacket::looksBinary(bytes) ? v : Variant(zlibInflate(bytes));
}

// A null answer returns a null Variant with no error shown; only a thrown std::exception
// reconnects and shows the text.
Variant ServerCalls::getData(const QString &sql)
{
    try {
        const CallResult r = m_conn.call(QStringLiteral("GetData"), {Variant(sql)});
        Variant out;
        decompressDataPacket(r.value, out);
        return out;
    } catch (const std::exception &) {
        reconnect();
        showError(failureText(QStringLiteral("GetData"), sql));
        return Variant();
    }
}

// loadBinaryParts receives a producer and hands it an add function for each packet. All compressed
// parts inflate into the one inflated buffer, so add must consume it before the next part
// overwrites it. A non-null final reply value is added as one more packet, so a server that
// answers in one piece still loads.
bool ServerCalls::readInParts(ServerConnection &conn, const QString &sql, ClientDataSet &ds)
{
    // The rows come in parts while the server still reads; each part is loaded as it
    // arrives. Nothing reaches the data set unless the whole result came. A part is decoded
    // where the connection read it, or, compressed, from one buffer that every part of the
    // read inflates into.
    QByteArray inflated;
    const bool loaded = loadBinaryParts(ds, [&](const std::function<void(const QByteArray &)> &add) {
        const auto addPacket = [&](const QByteArray &bytes) {
            // Empty and already-binary parts go to add unchanged.
            if (bytes.isEmpty() || DataPacket::looksBinary(bytes)) {
                add(bytes);
                return;
            }
            zlibInflateInto(bytes, inflated);
            add(inflated);
        };
        const CallResult r = conn.call(QStringLiteral("GetDataInParts"), {Variant(sql)}, addPacket);
        if (!r.value.isNull())
            addPacket(r.value.toBytes());
    });
    if (loaded)
        ds.setCommandText(sql);
    return loaded;
}

// Same recovery as the packet read; false also when no rows came.
bool ServerCalls::getData(const QString &sql, ClientDataSet &ds)
{
    try {
        return readInParts(m_conn, sql, ds);
    } catch (const std::exception &) {
        reconnect();
        showError(failureText(QStringLiteral("GetData"), sql));
        return false;
    }
}

// No catch: call failures reach the caller. Only an answer of 99 reconnects and shows the text; it
// is still returned as is.
int ServerCalls::runSQL(const QString &sql)
{
    const CallResult r = m_conn.call(QStringLiteral("RunSql"), {Variant(sql)});
    const int n = r.value.isEmptyOrNull() ? 0 : r.value.toInt();
    if (n == 99) {
        reconnect();
        showError(failureText(QStringLiteral("RunSQL"), sql));
    }
    return n;
}

// n is sent and read back: it changes only when the reply carries a non-empty second argument.
int ServerCalls::runSQLEx(const QString &sql, int &n)
{
    try {
        const CallResult r = m_conn.call(QStringLiteral("RunSqlEx"), {Variant(sql), Variant(n)});
        if (r.args.size() > 1 && !r.args[1].isEmptyOrNull())
            n = r.args[1].toInt();
        return r.value.isEmptyOrNull() ? 0 : r.value.toInt();
    } catch (const std::exception &) {
        reconnect();
        showError(failureText(QStringLiteral("RunSQLEx"), sql));
        return 0;
    }
}

int ServerCalls::runSQLInTran(const QString &sql, int n)
{
    const CallResult r = m_conn.call(QStringLiteral("RunSQLInTran"), {Variant(sql), Variant(n)});
    return r.value.isEmptyOrNull() ? 0 : r.value.toInt();
}

// A data set with no pending changes makes no call at all.
void ServerCalls::updateData(ClientDataSet &ds, const QString &tableName)
{
    ds.checkBrowseMode();
    if (ds.changeCount() == 0)
        return;
    const CallResult r = m_conn.call(QStringLiteral("UpdateData"),
                                     {Variant(ds.deltaBinary()), Variant(-1), Variant(tableName), Variant(0)});
    // A reply without the fourth out-argument counts as one error, so the change log stays
    // pending.
    const int errCount = r.args.size() > 3 && !r.args[3].isEmptyOrNull() ? r.args[3].toInt() : 1;
    if (errCount <= 0) {
        ds.mergeChangeLog();
        return;
    }
    reconnect();
    showError(failureText(QStringLiteral("UpdateData"), QStringLiteral("数据表:") + tableName));
}

void ServerCalls::updateDataEx(ClientDataSet &ds, const QString &tableName, QString &errMsg, bool &ok,
                               const QString &keyFields, bool isDelete)
{
    errMsg.clear();
    ds.checkBrowseMode();
    if (ds.changeCount() == 0) {
        ok = true;
        return;
    }
    const CallResult r = m_conn.call(QStringLiteral("UpdateDataEx"),
                                     {Variant(ds.deltaBinary()), Variant(-1), Variant(tableName), Variant(0),
                                      Variant(QString()), Variant(0), Variant(keyFields), Variant(isDelete)});
    // Reads out-argument i as an int, falling back to dflt when it is missing, empty or null.
    auto intArg = [&r](int i, int dflt) {
        return r.args.size() > i && !r.args[i].isEmptyOrNull() ? r.args[i].toInt() : dflt;
    };
    const int errCount = intArg(3, 1);
    errMsg = r.args.size() > 4 ? mask(r.args[4].toString()) : QString();
    const int result = intArg(5, 0);
    // ok follows the server's result out-argument alone, not the error count.
    ok = result == 1;
    // Merged only when the server saved them: an error count of 0 with a
    // result other than 1 is not a save.
    if (errCount <= 0 && ok) {
        mergeAccepted(ds, r.value);
    } else if (errCount > 0) {
        showError(failureText(QStringLiteral("UpdateDataEx"), tableName));
        reconnect();
    }
    // The box appears on any unsaved outcome with a message, whichever branch ran above.
    if (!ok && !errMsg.trimmed().isEmpty() && m_sink) {
        m_sink->showErrorBox(mask((isDelete ? QStringLiteral("删除数据失败,原因:\r\n") : QStringLiteral("保存数据失败,原因:\r\n"))
                                  + errMsg));
    }
}

// The result has one entry per data set; missing table or key names past a list's end become empty
// strings through value(i).
QList<TableDelta> tableDeltas(const QList<ClientDataSet *> &dataSets, const QStringList &tableNames,
                              const QStringList &keyFields)
{
    QList<TableDelta> out;
    for (qsizetype i = 0; i < dataSets.size(); ++i)
        out << TableDelta{dataSets[i], tableNames.value(i), keyFields.value(i)};
    return out;
}

namespace {

// One data set's entry of an ApplyDeltas call: its change log, table and key fields.
VariantList deltaEntry(const TableDelta &set)
{
    return {Variant(set.dataSet->deltaBinary()), Variant(set.tableName), Variant(set.keyFields)};
}

} // namespace

QString ServerCalls::refusalText(const CallResult &r) const
{
    return r.args.size() > 1 ? mask(r.args[1].toString()) : QString();
}

// ok, failed and errMsg are reset first so no earlier value survives any return path.
void ServerCalls::updateDataSets(const QList<TableDelta> &sets, QString &errMsg, bool &ok, int &failed)
{
    errMsg.clear();
    ok = false;
    failed = -1;
    VariantList deltas;
    // Maps each sent delta back to its set: with sets 0, 1, 2 and set 1 unchanged, sent is {0, 2},
    // and a refusal at delta 1 reports failed = 2.
    QList<int> sent; // index in sets of each delta sent
    for (int i = 0; i < sets.size(); ++i) {
        ClientDataSet *ds = sets[i].dataSet;
        // Null and inactive data sets are skipped without counting as a failure.
        if (!ds || !ds->isActive())
            continue;
        ds->checkBrowseMode();
        if (ds->changeCount() == 0)
            continue;
        deltas << Variant(deltaEntry(sets[i]));
        sent << i;
    }
    if (deltas.isEmpty()) {
        ok = true;
        return;
    }
    QStringList tables;
    for (int i : std::as_const(sent))
        tables << sets[i].tableName;
    const CallResult r = m_conn.call(QStringLiteral("ApplyDeltas"),
                                     {Variant(deltas), Variant(QString()), Variant(-1), Variant::null(), Variant::null()});
    // A null or empty answer takes the failure path, not the refusal path, and leaves ok false and
    // failed -1.
    if (r.value.isEmptyOrNull()) {
        // No answer of this method: a failed call, as the single save reports it.
        showError(failureText(QStringLiteral("UpdateDataEx"), tables.join(QLatin1Char(','))));
        reconnect();
        return;
    }
    ok = r.value.toBool();
    if (ok) {
        // The stored entry at n belongs to the set at sent[n]; a shorter or missing list gives a
        // null Variant through value(n).
        const VariantList stored = r.args.size() > 4 ? r.args[4].toArray() : VariantList();
        for (qsizetype n = 0; n < sent.size(); ++n)
            mergeAccepted(*sets[sent[n]].dataSet, stored.value(n));
        return;
    }
    errMsg = refusalText(r);
    const int at = r.args.size() > 2 && !r.args[2].isEmptyOrNull() ? r.args[2].toInt() : -1;
    // An index outside the sent deltas reports -1.
    failed = at >= 0 && at < sent.size() ? sent[at] : -1;
    if (!errMsg.trimmed().isEmpty() && m_sink)
        m_sink->showErrorBox(mask(QStringLiteral("保存数据失败,原因:\r\n") + errMsg));
}

bool ServerCalls::updateDataSetThen(const TableDelta &set, const QString &thenSql, QString &errMsg)
{
    errMsg.clear();
    ClientDataSet *ds = set.dataSet;
    // Fails without a call, with errMsg set.
    if (!ds || !ds->isActive()) {
        errMsg = QStringLiteral("没有连接到服务器,数据没有保存.");
        return false;
    }
    ds->checkBrowseMode();
    // Sent even without changes: the statements run all the same.
    const VariantList one{Variant(deltaEntry(set))};
    CallResult r;
    try {
        r = m_conn.call(QStringLiteral("ApplyDeltas"), {Variant(one), Variant(QString()), Variant(-1),
                                                         Variant(thenSql), Variant::null()});
    } catch (const std::exception &e) {
        // The exception text is masked before the caller sees it, since it may quote the
        // statement.
        errMsg = mask(QString::fromUtf8(e.what()));
        showError(failureText(QStringLiteral("UpdateDataEx"), set.tableName));
        reconnect();
        return false;
    }
    // A null, empty or false answer is a refusal; the changes stay pending.
    if (!r.value.isEmptyOrNull() && r.value.toBool()) {
        mergeAccepted(*ds, r.args.size() > 4 ? r.args[4].toArray().value(0) : Variant());
        return true;
    }
    errMsg = refusalText(r);
    // A generic reason stands in when the server gave none, so errMsg is never empty on failure
    // here.
    if (errMsg.trimmed().isEmpty())
        errMsg = QStringLiteral("保存数据失败.");
    return false;
}

bool ServerCalls::execMySQL(const QString &sql, QString &msg, bool inTran)
{
    try {
        // msg goes to the server as well and is replaced by the second out-argument, masked, when
        // the reply has one.
        const CallResult r = m_conn.call(QStringLiteral("ExecMySQL"), {Variant(sql), Variant(msg), Variant(inTran)});
        if (r.args.size() > 1)
            msg = mask(r.args[1].toString());
        return !r.value.isEmptyOrNull() && r.value.toBool();
    } catch (const std::exception &) {
        showError(failureText(QStringLiteral("ExecMySQL"), sql));
        reconnect();
        return false;
    }
}

// "a[ b ]c" yields "b"; a "]" found before the first "[" yields an empty string.
QString ServerCalls::publicAddressFromPage(const QString &page)
{
    const qsizetype open = page.indexOf(QLatin1Char('['));
    const qsizetype close = page.indexOf(QLatin1Char(']'));
    if (open < 0 || close < 0 || close < open)
        return QString();
    return page.mid(open + 1, close - open - 1).trimmed();
}

// When the local host name is empty, hostName is left as it was and address stays the loopback
// text.
void ServerCalls::localAddress(QString &address, QString &hostName)
{
    address = QStringLiteral("127.0.0.1");
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty())
        return;
    const QHostInfo info = QHostInfo::fromName(name);
    const QList<QHostAddress> list = info.addresses();
    // Walks the list from the end, so the last IPv4 entry wins.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list[i].protocol() == QAbstractSocket::IPv4Protocol) {
            address = list[i].toString();
            break;
        }
    }
    hostName = name;
}

int ServerCalls::regUserInfo(const QString &userId, const QString &userName, int kind, QString &clientIP,
                             QString &hostName)
{
    // A failing page fetch leaves the public part empty; registration still goes on.
    QString publicAddress;
    try {
        if (m_fetchPublicPage)
            publicAddress = publicAddressFromPage(m_fetchPublicPage());
    } catch (...) {
        publicAddress.clear();
    }
    try {
        QString address = clientIP;
        QString host = hostName;
        // The system look-up fills the caller's cache only when clientIP is empty; otherwise the
        // given hostName is sent unchanged.
        if (clientIP.isEmpty()) {
            localAddress(address, host);
            clientIP = address;
            hostName = host;
        }
        // The public address goes in parentheses after the local one; with none the parentheses
        // stay empty.
        const QString addressText = address + QLatin1Char('(') + publicAddress + QLatin1Char(')');
        const CallResult r = m_conn.call(QStringLiteral("RegUserInfo"), {Variant(userId), Variant(userName),
                                                                         Variant(addressText), Variant(host), Variant(kind)});
        return r.value.isEmptyOrNull() ? 0 : r.value.toInt();
    } catch (...) {
        return 0;
    }
}

} // namespace plat
