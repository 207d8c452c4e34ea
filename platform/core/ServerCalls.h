// ServerCalls: the server calls the main window offers every module (read a
// data packet, run statements, save a data set's pending changes, register the
// user), with the failure handling the windows rely on: a failed call shows a
// tagged text in the error window, reopens the connection once and hands the
// caller an empty or failed result.
//
// The shell owns one instance over its connection and plugs its error window,
// message box and status line in through ErrorSink. Every text handed to the
// sink has password literals masked (maskSecrets).
#pragma once

#include "ClientDataSet.h"
#include "PlatformExport.h"
#include "ServerConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace plat {

class PLATFORM_EXPORT ErrorSink
{
public:
    virtual ~ErrorSink() = default;
    // The non-modal error window: appends one text.
    virtual void showErrorText(const QString &text) = 0;
    // A modal error box (the common functions' MsgErrBox, language 2052).
    virtual void showErrorBox(const QString &text) = 0;
    // The status line during a reconnect; an empty text clears it.
    virtual void showStatus(const QString &text) { Q_UNUSED(text); }
};

// One data set's pending changes for a table, and the key fields that find its rows.
struct TableDelta
{
    ClientDataSet *dataSet = nullptr;
    QString tableName;
    QString keyFields;
};

// The sets of parallel lists (data sets, tables, key fields), as the shell's interface takes them.
PLATFORM_EXPORT QList<TableDelta> tableDeltas(const QList<ClientDataSet *> &dataSets, const QStringList &tableNames,
                                              const QStringList &keyFields);

class PLATFORM_EXPORT ServerCalls
{
public:
    explicit ServerCalls(ServerConnection &connection, ErrorSink *sink = nullptr);

    ServerConnection &connection() { return m_conn; }
    void setErrorSink(ErrorSink *sink) { m_sink = sink; }
    // Literal secrets to mask in every error text (the enciphered password of
    // the logged-on operator).
    void setSecrets(const QStringList &secrets) { m_secrets = secrets; }
    QString mask(const QString &text) const { return maskSecrets(text, m_secrets); }

    // The inflated packet bytes, or an empty value (Null answer, or failure).
    Variant getData(const QString &sql);
    // Convenience for windows: loads the answer into ds. False (ds untouched)
    // when there was no packet or the call failed.
    bool getData(const QString &sql, ClientDataSet &ds);
    // The road under getData, without its failure handling: the rows of sql read in parts
    // into ds (false, ds untouched, when the server gave none); a failed call throws.
    static bool readInParts(ServerConnection &conn, const QString &sql, ClientDataSet &ds);

    int runSQL(const QString &sql);                  // errors reach the caller
    int runSQLEx(const QString &sql, int &n);        // failure: 0, n unchanged
    int runSQLInTran(const QString &sql, int n);     // errors reach the caller
    void updateData(ClientDataSet &ds, const QString &tableName);
    // Raises the error of a broken connection or a failed post to the caller.
    void updateDataEx(ClientDataSet &ds, const QString &tableName, QString &errMsg, bool &ok,
                      const QString &keyFields, bool isDelete);
    bool execMySQL(const QString &sql, QString &msg, bool inTran);
    // Saves the pending changes of several data sets (a bill's header and its lines) in one
    // server transaction. Accepted: every set's changes are merged, ok is true. Refused:
    // nothing changed on the server, every change stays pending, errMsg holds the reason
    // and failed the index of the refused set (-1 when it was not one set's fault); the
    // errors are shown as updateDataEx shows them. Sets without changes are not sent.
    void updateDataSets(const QList<TableDelta> &sets, QString &errMsg, bool &ok, int &failed);
    // Saves one data set's pending changes and then runs thenSql (the rows of other tables that
    // follow a changed key), in one server transaction: both land or neither does. True: saved,
    // the changes merged. False: nothing saved, the changes stay pending and errMsg holds the
    // reason, secrets masked, for the caller to show. A failed call is shown in the error window
    // and the connection reopened, as updateDataSets does.
    bool updateDataSetThen(const TableDelta &set, const QString &thenSql, QString &errMsg);

    // Registers the user (kind 1 logon, 2 exit). clientIP and hostName are the
    // logon record's address cache: when clientIP is empty they are filled
    // from the system. Never raises; 0 on any failure.
    int regUserInfo(const QString &userId, const QString &userName, int kind, QString &clientIP,
                    QString &hostName);
    // The public-address look-up (an HTTP GET of the IP-echo page, the shell's
    // setting); unset means none. Returns the page text.
    void setPublicPageFetcher(std::function<QString()> fetch) { m_fetchPublicPage = std::move(fetch); }
    // The text between the first "[" and the first "]", trimmed; "" otherwise.
    static QString publicAddressFromPage(const QString &page);
    // The local address: the last IPv4 address the host name resolves to, or
    // "127.0.0.1".
    static void localAddress(QString &address, QString &hostName);

    // Shows the reconnect status, closes and reopens the connection, clears the
    // status on every path; an open failure reaches the caller.
    void reconnect();

    // Null leaves result unchanged; otherwise the packet becomes the result: inflated
    // from a zlib stream, or as it is when the server sent it uncompressed (a server on
    // the same machine does). Raises PacketError on bytes that are neither.
    static void decompressDataPacket(const Variant &v, Variant &result);

    // Texts of the error window.
    static QString failureText(const QString &tag, const QString &sql);

private:
    void showError(const QString &text);
    // Why ApplyDeltas refused, secrets masked.
    QString refusalText(const CallResult &r) const;

    ServerConnection &m_conn;
    ErrorSink *m_sink;
    QStringList m_secrets;
    std::function<QString()> m_fetchPublicPage;
};

} // namespace plat
