// An account set written by an earlier server (a table and columns of today's schema missing,
// one of them with a default, a wage-item column of its own, rows of its users) opened by this
// server over the wire: what is missing is added with its rules, defaults and declarations,
// nothing of the set's own is lost, and the set is marked with this server's version. The
// version is a fingerprint of every text the schema is built from, its rules too. A server that
// starts on such a set listens at once and upgrades it meanwhile: a clerk logging on waits for
// it, and the log says the upgrade.
#include "TestServer.h"
#include "WireClient.h"

#include "Cipher.h"
#include "DataFolder.h"
#include "Database.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "Server.h"
#include "ServerConnection.h"
#include "ServerLog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <thread>

using namespace zentor;
using zentortest::WireClient;
using plat::Variant;

namespace {

// The server's declarations of a table's columns (or of one of them), one line per column.
std::string declarations(Database &db, const QString &table, const QString &column = QString())
{
    QString sql = QStringLiteral("select tbl,col,ord,tsqltype,required,ident,pk,dflt,coll,expr from zt_columns where tbl='%1'").arg(table);
    if (!column.isEmpty())
        sql += QStringLiteral(" and col='%1'").arg(column);
    QStringList out;
    for (const plat::VariantList &r : db.engine().execute(sql + QStringLiteral(" order by ord")).rows) {
        QStringList cells;
        for (const Variant &v : r)
            cells << (v.isEmptyOrNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(u'|');
    }
    return out.join(u'\n').toStdString();
}

// The rows of a statement, a line each, cells joined by "|".
std::string rowsText(Database &db, const QString &sql)
{
    QStringList out;
    for (const plat::VariantList &r : db.engine().execute(sql).rows) {
        QStringList cells;
        for (const Variant &v : r)
            cells << (v.isEmptyOrNull() ? QStringLiteral("null") : v.toString());
        out << cells.join(u'|');
    }
    return out.join(u'\n').toStdString();
}

// The version a set is marked with.
int versionMarkOf(const QString &path)
{
    Database db(path);
    sqlite3_stmt *st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return version;
}

// The journal rows of an older set, and what they hold once the set is brought up to date: its
// value rows (quantity 0, kinds 9 and 24) were written with their value only as their cost,
// and get it as their amount, as this server books them; other rows stay as they are.
const struct
{
    const char *bill;
    int kind;
    double qty, amount, cost;
    double amountAfter;
} kOlderJournal[] = {
    {"调价1", 9, 0, 0, 7.5, 7.5},   // a rise of the value
    {"调价2", 24, 0, 0, 3.25, 3.25}, // a fall
    {"调价3", 9, 0, 4, 4, 4},       // written by a server that booked it whole
    {"RK-OLD", 4, 2, 10, 9.99, 10},  // a receipt: its amount is its own
    {"CK-OLD", 29, 1, 0, 5, 0},      // an issue at price 0 keeps its amount
};

// The previous shape of the stock-count lines (no layer column), of the bill-number settings
// (no running-number length, which has a default), no audit log table, no index of the
// collections by their bill, no movement kinds of a change of value and the journal rows
// above, marked with `version`.
void writeOlderAccountSet(const QString &path, int version)
{
    TestServer &srv = TestServer::instance();
    Schema::buildFile(path, plat::CipherSettings::load(srv.cipherFile()), false);
    Database db(path);
    for (const char *sql : {
             "drop trigger zt_ins_StockCheckDtl", "drop trigger zt_upd_StockCheckDtl",
             "drop trigger zt_chki_StockCheckDtl", "drop trigger zt_chku_StockCheckDtl",
             "alter table StockCheckDtl drop column stkno",
             "delete from zt_columns where tbl='StockCheckDtl' and col='stkno'",
             "drop table StockAuditLog",
             "delete from zt_columns where tbl='StockAuditLog'",
             "drop trigger zt_chki_BillSetting", "drop trigger zt_chku_BillSetting",
             "drop index ix_abincm_pabno",
             "alter table BillSetting drop column SeqNoLen",
             "delete from zt_columns where tbl='BillSetting' and col='SeqNoLen'",
         })
        db.exec(sql);
    db.exec(QStringLiteral("PRAGMA user_version=%1").arg(version).toUtf8().constData());
    db.engine().execute(QStringLiteral("alter table wage add A77 numeric(12,2)"));
    db.engine().execute(QStringLiteral("insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty) values('PD-OLD',1,'G1','个',3)"));
    db.engine().execute(QStringLiteral("insert into wage(Empid,WageYm,A77) values('E1','202401',12.5)"));
    db.engine().execute(QStringLiteral("delete from Inoutkinds where Inoutid in (9,24)"));
    for (const auto &j : kOlderJournal)
        db.engine().execute(QStringLiteral("insert into GoodsInout(FDate,Goodsid,Unit,Deptid,InoutId,Qty,Price,Amount,CostPrice,CostAmt,pBillNo)"
                                           " values('2024-02-10','G1','个','01',%1,%2,0,%3,0,%4,N'%5')")
                                .arg(j.kind)
                                .arg(j.qty)
                                .arg(j.amount)
                                .arg(j.cost)
                                .arg(QString::fromUtf8(j.bill)));
}

TEST(OlderAccountSet, IsBroughtUpToDateWhenOpenedAndKeepsItsOwn)
{
    TestServer &srv = TestServer::instance();
    const QList<SchemaUpgrade::SchemaText> texts = SchemaUpgrade::schemaTexts();
    const int thisVersion = SchemaUpgrade::versionOf(texts);
    // An earlier build: the same schema, its last rule written otherwise.
    QList<SchemaUpgrade::SchemaText> earlierTexts = texts;
    earlierTexts.last().text += QStringLiteral("\n-- an earlier rule");
    const struct
    {
        const char *markedBy;
        int version;
    } sets[] = {
        {"no server yet", 0},
        {"an earlier build", SchemaUpgrade::versionOf(earlierTexts)},
    };
    for (const auto &set : sets) {
        SCOPED_TRACE(set.markedBy);
        ASSERT_NE(set.version, thisVersion);
        const QString name = QStringLiteral("OldShape%1v%2").arg(QCoreApplication::applicationPid()).arg(set.version);
        const QString path = srv.dataDir() + QLatin1Char('/') + name + QStringLiteral(".db");
        writeOlderAccountSet(path, set.version);
        {
            Database before(path);
            EXPECT_THROW(before.engine().execute(QStringLiteral("select stkno from StockCheckDtl")), SqlError);
        }

        for (int opening = 0; opening < 2; ++opening) { // the second finds it current
            SCOPED_TRACE(opening);
            WireClient c(srv.host(), srv.port());
            ASSERT_TRUE(c.call(QStringLiteral("OpenAccount"), {Variant(name)}).ok);
            ASSERT_TRUE(c.logonDemo());
            // The column the count needs, with its type rule.
            EXPECT_EQ(c.runSqlEx(QStringLiteral("insert into StockCheckDtl(BillNo,ItemNo,Goodsid,Unit,AcQty,stkno) "
                                                "values('PD-NEW%1',1,'G1','个',1,7)").arg(opening)), 1);
            EXPECT_FALSE(c.call(QStringLiteral("RunSqlEx"), {Variant(QStringLiteral("update StockCheckDtl set stkno='x' where BillNo='PD-OLD'")), Variant(0)}).ok);
            const plat::DataPacket lines = c.getData(QStringLiteral("select BillNo,AcQty,stkno from StockCheckDtl order by BillNo"));
            ASSERT_EQ(lines.rowCount(), 2 + opening);
            EXPECT_EQ(zentortest::cell(lines, 0, QStringLiteral("BillNo")).toString(), QStringLiteral("PD-NEW0"));
            EXPECT_EQ(zentortest::cell(lines, 0, QStringLiteral("stkno")).toInt(), 7);
            EXPECT_EQ(zentortest::cell(lines, 1 + opening, QStringLiteral("BillNo")).toString(), QStringLiteral("PD-OLD"));
            EXPECT_EQ(zentortest::cell(lines, 1 + opening, QStringLiteral("AcQty")).toDouble(), 3.0);
            EXPECT_TRUE(zentortest::cell(lines, 1 + opening, QStringLiteral("stkno")).isEmptyOrNull());
            // The missing table, as this server makes it.
            EXPECT_EQ(zentortest::cell(c.getData(QStringLiteral("select count(*) n from StockAuditLog")), 0, QStringLiteral("n")).toInt(), 0);
            // The added column's default applies to a row written without it.
            EXPECT_EQ(c.runSqlEx(QStringLiteral("insert into BillSetting(BillNo,PreFix) values('OLD%1','X')").arg(opening)), 1);
            EXPECT_EQ(zentortest::cell(c.getData(QStringLiteral("select SeqNoLen from BillSetting where BillNo='OLD%1'").arg(opening)), 0,
                                       QStringLiteral("SeqNoLen")).toString(),
                      QStringLiteral("3"));
            // The movement kinds of a change of value, as a new set has them, and the value rows'
            // amounts.
            {
                Database upgraded(path);
                // A walk-in bill's collections are found by the bill.
                EXPECT_EQ(rowsText(upgraded, QStringLiteral("select name from sqlite_master where name='ix_abincm_pabno'")),
                          "ix_abincm_pabno");
                Database current(srv.accountPath());
                const std::string kinds = rowsText(current, QStringLiteral("select Inoutid,Remark,iDir from Inoutkinds where Inoutid in (9,24)"
                                                                           " order by Inoutid"));
                EXPECT_EQ(std::count(kinds.begin(), kinds.end(), '\n'), 1); // both kinds
                EXPECT_EQ(rowsText(upgraded, QStringLiteral("select Inoutid,Remark,iDir from Inoutkinds where Inoutid in (9,24)"
                                                            " order by Inoutid")),
                          kinds);
            }
            for (const auto &j : kOlderJournal) {
                SCOPED_TRACE(j.bill);
                EXPECT_DOUBLE_EQ(zentortest::cell(c.getData(QStringLiteral("select Amount from GoodsInout where pBillNo=N'%1'")
                                                                .arg(QString::fromUtf8(j.bill))),
                                                  0, QStringLiteral("Amount"))
                                     .toDouble(),
                                 j.amountAfter);
            }
            // The set's own wage-item column and its rows stay.
            EXPECT_EQ(zentortest::cell(c.getData(QStringLiteral("select A77 from wage where Empid='E1'")), 0, QStringLiteral("A77")).toDouble(), 12.5);
            const quint16 port = c.localPort();
            c.abort();
            ASSERT_TRUE(srv.waitForPeerClosed(port));
        }

        {
            // The added table and column are declared as this server declares them.
            Database upgraded(path);
            Database current(srv.accountPath());
            const std::string auditLog = declarations(current, QStringLiteral("StockAuditLog"));
            EXPECT_EQ(std::count(auditLog.begin(), auditLog.end(), '\n'), 12); // thirteen columns
            EXPECT_EQ(declarations(upgraded, QStringLiteral("StockAuditLog")), auditLog);
            EXPECT_EQ(declarations(upgraded, QStringLiteral("BillSetting"), QStringLiteral("SeqNoLen")),
                      declarations(current, QStringLiteral("BillSetting"), QStringLiteral("SeqNoLen")));
        }
        // Marked as this server marks the sets it builds: the next opening finds it current.
        EXPECT_EQ(versionMarkOf(path), thisVersion);

        WireClient admin(srv.host(), srv.port());
        ASSERT_TRUE(admin.logonDemo());
        ASSERT_TRUE(admin.unlockAccountSets());
        const plat::wire::Reply dropped = admin.call(QStringLiteral("AccountDrop"), {Variant(name)});
        EXPECT_TRUE(dropped.ok) << dropped.error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}

// Lines said to a log from any thread.
struct LogLines
{
    QMutex mutex;
    QStringList lines;
    std::function<void(const QString &)> sink()
    {
        return [this](const QString &line) {
            QMutexLocker lock(&mutex);
            lines << line;
        };
    }
    QString text()
    {
        QMutexLocker lock(&mutex);
        return lines.join(u'\n');
    }
};

// How long a test waits for what the server should do at once (an answer, a set reaching the
// gate): far beyond what it takes, so that only a fault makes it run out, naming the wait.
constexpr int kDeadlineMs = 15000;
// Releases enough for every set a test holds at the gate.
constexpr int kHeldSets = 8;

// The preparation's gate in a test: holds the set until the test lets it go, at most until the
// deadline (a fault that keeps the test from letting it go fails it instead of hanging it).
void holdAtTheGate(QSemaphore &proceed, const QString &set)
{
    if (!proceed.tryAcquire(1, kDeadlineMs))
        ADD_FAILURE() << "account set " << set.toStdString() << " was held at the preparation's gate for "
                      << kDeadlineMs << " ms: nothing let it go";
}

// A server just started on a folder whose set an earlier server wrote listens at once and
// brings the set up to date meanwhile. A clerk who logs on to it then is not refused: the logon
// waits until the set is ready and is served then; a client that shows words is told, ahead of
// the answer, that the set is being prepared, and one that does not (an earlier client) gets
// nothing but its answer. The log says the upgrade: which set, from which version, how long.
TEST(OlderAccountSet, ALogonWhileTheStartingServerPreparesTheSetWaitsAndIsServed)
{
    TestServer &srv = TestServer::instance();
    const int thisVersion = SchemaUpgrade::versionOf(SchemaUpgrade::schemaTexts());
    LogLines log;
    serverlog::setSink(log.sink());
    const auto quiet = qScopeGuard([] { serverlog::setSink(nullptr); });
    for (const bool showsWords : {true, false}) {
        SCOPED_TRACE(showsWords ? "a client that shows words" : "an earlier client");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ServerConfig folderConfig = ServerConfig::load(dir.path());
        folderConfig.cipherFile = srv.cipherFile();
        folderConfig.save();
        const QString name = folderConfig.defaultAccount;
        const QString path = DataFolder(folderConfig).pathOf(name);
        writeOlderAccountSet(path, 0);

        // Declared before the server: its preparation may be held at the gate until the end.
        QSemaphore proceed;
        std::unique_ptr<ExtraServer> server = srv.startAnother([&](ServerConfig &c) { c.dataDir = dir.path(); });
        SetPreparation &preparation = server->server().preparation();
        // The set's preparation waits here until the test lets it go.
        preparation.setGate([&](const QString &) { holdAtTheGate(proceed, name); });
        // However the test ends, the preparation goes on, and the server can stop.
        const auto letGo = qScopeGuard([&] { proceed.release(kHeldSets); });
        server->server().prepareAccountSets({name});

        plat::ServerConnection conn;
        conn.setHost(srv.host());
        conn.setPort(server->port());
        conn.setCallTimeout(kDeadlineMs);
        ASSERT_NO_THROW(conn.open()); // listening already
        QStringList words;
        plat::VariantList logon{Variant(srv.demoUser()), Variant(srv.demoPasswordEnciphered())};
        plat::CallResult answer;
        if (showsWords) {
            logon << Variant(true);
            // Told while the set is not ready yet; then the preparation may go on.
            try {
                answer = conn.call(QStringLiteral("Logon"), logon, [&](const QByteArray &word) {
                    words << QString::fromUtf8(word);
                    EXPECT_EQ(versionMarkOf(path), 0) << "told before the set was prepared";
                    proceed.release();
                });
            } catch (const std::exception &e) {
                ADD_FAILURE() << "the logon to " << name.toStdString() << " got no answer: " << e.what();
            }
        } else {
            // Let go once the server holds the logon (it has nothing to say to this client).
            bool held = false;
            std::thread letGoWhenHeld([&] {
                held = preparation.waitForWaiting(1, kDeadlineMs);
                if (held)
                    proceed.release();
            });
            try {
                answer = conn.call(QStringLiteral("Logon"), logon);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "the logon to " << name.toStdString() << " got no answer: " << e.what();
            }
            letGoWhenHeld.join(); // waitForWaiting has its deadline
            EXPECT_TRUE(held) << "the logon waited for the set";
        }
        proceed.release(); // a server that held nothing would keep its preparation waiting at the gate
        EXPECT_GT(answer.value.toInt64(), 0) << "served, not refused";
        EXPECT_EQ(words.join(u'|').toStdString(), showsWords ? QStringLiteral("帐套[%1]正在准备,请稍候...").arg(name).toStdString() : std::string())
            << "the words the clerk was told";
        // Served on the set as prepared: brought up to date before the answer.
        EXPECT_EQ(versionMarkOf(path), thisVersion);
        const plat::CallResult auditLog = conn.call(QStringLiteral("GetData"), {Variant(QStringLiteral("select count(*) n from StockAuditLog"))});
        EXPECT_FALSE(auditLog.value.isEmptyOrNull());
        conn.close();
        server.reset();
        const QString said = log.text();
        EXPECT_TRUE(said.contains(QRegularExpression(QStringLiteral("account set %1: schema upgraded from version 0 to %2 in \\d+ ms \\(\\d+ added: ")
                                                         .arg(name)
                                                         .arg(thisVersion))))
            << said.toStdString();
        QMutexLocker lock(&log.mutex);
        log.lines.clear();
    }
}

// A clerk waits for no set but his own. A server just started prepares its sets one after the
// other; while it is busy with another set (held here, as an older set of many codes holds it
// for seconds), the clerk of a set that needs nothing is served at once and told nothing, and
// the clerk of a set that needs work has it prepared then, told so, and is served on it as
// prepared; the other set is still where it was.
TEST(OlderAccountSet, AClerkWaitsForNoSetButHisOwn)
{
    TestServer &srv = TestServer::instance();
    const int thisVersion = SchemaUpgrade::versionOf(SchemaUpgrade::schemaTexts());
    enum Shape { Current, IndexMissing, Older };
    const struct
    {
        const char *clerksSet;
        Shape shape;
        bool told;
    } cases[] = {
        {"needs nothing", Current, false},
        {"lacks the index of its goods codes", IndexMissing, true},
        {"was written by an earlier server", Older, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clerksSet);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ServerConfig folderConfig = ServerConfig::load(dir.path());
        folderConfig.cipherFile = srv.cipherFile();
        folderConfig.save();
        const DataFolder folder(folderConfig);
        const QString clerks = folderConfig.defaultAccount;
        const QString other = QStringLiteral("Archive"); // in name order before the clerk's
        ASSERT_LT(other, clerks);
        const QString clerksPath = folder.pathOf(clerks), otherPath = folder.pathOf(other);
        writeOlderAccountSet(otherPath, 0);
        if (c.shape == Older) {
            writeOlderAccountSet(clerksPath, 0);
        } else {
            Schema::buildFile(clerksPath, plat::CipherSettings::load(srv.cipherFile()), false);
            if (c.shape == IndexMissing)
                Database(clerksPath).exec("drop index zt_codelen_goods_goodsid");
        }

        // Declared before the server: its preparation may be held at the gate until the end.
        QSemaphore atTheGate, proceed;
        std::unique_ptr<ExtraServer> server = srv.startAnother([&](ServerConfig &cfg) { cfg.dataDir = dir.path(); });
        server->server().preparation().setGate([&](const QString &set) {
            if (set != other)
                return;
            atTheGate.release();
            holdAtTheGate(proceed, set);
        });
        const auto letGo = qScopeGuard([&] { proceed.release(kHeldSets); });
        server->server().prepareAccountSets(folder.accountSets());
        ASSERT_TRUE(atTheGate.tryAcquire(1, kDeadlineMs)) << "the preparation did not begin with " << other.toStdString();

        plat::ServerConnection conn;
        conn.setHost(srv.host());
        conn.setPort(server->port());
        conn.setCallTimeout(kDeadlineMs);
        ASSERT_NO_THROW(conn.open());
        QStringList words;
        plat::CallResult answer;
        try {
            answer = conn.call(QStringLiteral("Logon"),
                               {Variant(srv.demoUser()), Variant(srv.demoPasswordEnciphered()), Variant(true)},
                               [&](const QByteArray &word) { words << QString::fromUtf8(word); });
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the clerk of " << clerks.toStdString() << " was not served while " << other.toStdString()
                          << " was being prepared: " << e.what();
        }
        EXPECT_GT(answer.value.toInt64(), 0) << "served, not refused";
        EXPECT_EQ(words.join(u'|').toStdString(), c.told ? QStringLiteral("帐套[%1]正在准备,请稍候...").arg(clerks).toStdString() : std::string())
            << "the words the clerk was told";
        // Served on the set as prepared; the other one untouched meanwhile.
        EXPECT_EQ(versionMarkOf(clerksPath), thisVersion);
        {
            Database db(clerksPath);
            EXPECT_EQ(rowsText(db, QStringLiteral("select name from sqlite_master where name='zt_codelen_goods_goodsid'")),
                      "zt_codelen_goods_goodsid");
        }
        EXPECT_EQ(versionMarkOf(otherPath), 0);
        conn.close();
    }
}

// The version covers every text the schema is built from, the rules (triggers) too: a server
// whose schema differs from an earlier one in any of them brings that one's sets up to date.
TEST(OlderAccountSet, TheVersionChangesWithEverySchemaText)
{
    const QList<SchemaUpgrade::SchemaText> texts = SchemaUpgrade::schemaTexts();
    QStringList names;
    for (const SchemaUpgrade::SchemaText &t : texts)
        names << t.name;
    ASSERT_FALSE(Schema::ruleFiles().isEmpty());
    EXPECT_EQ(names, Schema::schemaFiles() + Schema::ruleFiles());
    const int version = SchemaUpgrade::versionOf(texts);
    EXPECT_GT(version, 0);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QList<SchemaUpgrade::SchemaText> changed = texts;
        changed[i].text.replace(changed[i].text.size() / 2, 1, QStringLiteral("#"));
        ASSERT_NE(changed[i].text, texts[i].text);
        EXPECT_NE(SchemaUpgrade::versionOf(changed), version) << texts[i].name.toStdString();
    }
    // A set this server builds is marked with it.
    EXPECT_EQ(versionMarkOf(TestServer::instance().accountPath()), version);
}

} // namespace
