// The numbering rule of Proc_GetBillNo on the real server, over its socket, against the codes
// in a table of a fresh account set: which codes count as in use, where the running number
// goes on, and when a clock number takes its place.
#include "TestServer.h"
#include "WireClient.h"

#include "Cipher.h"
#include "Database.h"
#include "Schema.h"
#include "procs/common/BillNumber.h"

#include <gtest/gtest.h>

#include <sqlite3.h>


using namespace zentor;
using zentortest::WireClient;
using plat::Variant;

namespace {

// The client's time of every call: its clock numbers are "0903091479".
const QString kClientTime = QStringLiteral("2009-03-09 14:07:09");

// A fresh account set without the demo (the walk-in customer 9999 is its only customer) and a
// table of codes for a numbering kind of the tests, made once for the program (it goes with
// the test server's folder).
class FreshSet
{
public:
    static const FreshSet &instance()
    {
        static const FreshSet set;
        return set;
    }
    // A client logged on to the set.
    std::unique_ptr<WireClient> client() const
    {
        TestServer &srv = TestServer::instance();
        auto c = std::make_unique<WireClient>(srv.host(), srv.port());
        EXPECT_TRUE(c->call(QStringLiteral("OpenAccount"), {Variant(name)}).ok);
        EXPECT_TRUE(c->logonDemo());
        return c;
    }
    void run(const QStringList &statements) const
    {
        Database db(path);
        for (const QString &s : statements)
            db.engine().execute(s);
    }

    const QString name = QStringLiteral("BillNoRule");
    const QString path = TestServer::instance().dataDir() + QLatin1Char('/') + name + QStringLiteral(".db");

private:
    FreshSet()
    {
        Schema::buildFile(path, plat::CipherSettings::load(TestServer::instance().cipherFile()), false);
        Database db(path);
        db.engine().execute(QStringLiteral("create table BillNoCodes (code varchar(20) not null primary key)"));
    }
};

QString takeNumber(WireClient &c, const QString &key, const QString &prefix)
{
    const plat::DataPacket p = c.getData(
        QStringLiteral("exec Proc_GetBillNo '%1','%2','%3'").arg(key, prefix, kClientTime));
    return p.rowCount() == 1 ? zentortest::cell(p, 0, QStringLiteral("BillNo")).toString() : QStringLiteral("(no row)");
}

QStringList quoted(const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        out << QLatin1Char('\'') + v + QLatin1Char('\'');
    return out;
}

TEST(BillNumberRule, NextNumberFollowsTheCodesInUse)
{
    const struct
    {
        const char *name;
        const char *preFix; // BillSetting.PreFix; "$$": the caller's prefix
        int seqNoLen;
        const char *callerPrefix;
        QStringList inUse;    // codes in the kind's table
        QStringList stored;   // MaxBillNo rows of the kind
        QStringList expected; // successive numbers; each is saved in the table before the next
    } cases[] = {
        {"codes with letters are no running numbers", "T", 4, "", {"T0001", "T0002", "T0A01", "T1x00", "TZZZZ"}, {}, {"T0003"}},
        {"codes of another length are passed", "T", 4, "", {"T0001", "T0002", "T00003", "T123", "T99999"}, {}, {"T0003"}},
        {"the top of the length (the walk-in 9999) is passed", "T", 4, "", {"T9999"}, {}, {"T0001", "T0002"}},
        {"an empty table starts at 1", "T", 4, "", {}, {}, {"T0001", "T0002"}},
        {"a stored maximum behind the codes in use", "$$", 3, "002", {"002001", "002002"}, {"002001"}, {"002003", "002004"}},
        {"a stored maximum ahead (numbers issued, never saved)", "T", 4, "", {"T0001"}, {"T0041"}, {"T0042"}},
        {"a stored maximum at the top", "T", 2, "", {"T01", "T02"}, {"T99"}, {"T03"}},
        {"a full length takes the free number below, then a clock number", "T", 1, "",
         {"T1", "T2", "T3", "T5", "T6", "T7", "T8", "T9"}, {}, {"T4", "T0903091479"}},
        {"a stored maximum that is no number is replaced", "T", 4, "", {"T0001", "T0002"}, {"T00x1"}, {"T0003", "T0004"}},
        {"a lagging stored maximum below a gap", "T", 4, "", {"T0001", "T0002", "T0006"}, {"T0002"}, {"T0007", "T0008"}},
        {"longer codes under the prefix sort among the running numbers", "T", 4, "",
         {"T0001", "T0002", "T00029", "T0002999999999", "T5555555555555", "T9"}, {"T0001"}, {"T0003", "T0004"}},
    };
    const FreshSet &set = FreshSet::instance();
    auto c = set.client();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        QStringList setup{QStringLiteral("delete from BillNoCodes"), QStringLiteral("delete from MaxBillNo where BillType='TK'"),
                          QStringLiteral("delete from BillSetting where BillNo='TK'"),
                          QStringLiteral("insert into BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen)"
                                         " values('TK','%1','BillNoCodes','code',3,%2)")
                              .arg(QLatin1String(k.preFix))
                              .arg(k.seqNoLen)};
        for (const QString &code : quoted(k.inUse))
            setup << QStringLiteral("insert into BillNoCodes(code) values(%1)").arg(code);
        for (const QString &max : quoted(k.stored))
            setup << QStringLiteral("insert into MaxBillNo(BillType,MaxVal) values('TK',%1)").arg(max);
        set.run(setup);
        QStringList got;
        for (int i = 0; i < k.expected.size(); ++i) {
            got << takeNumber(*c, QStringLiteral("TK"), QLatin1String(k.callerPrefix));
            c->runSqlEx(QStringLiteral("insert into BillNoCodes(code) values('%1')").arg(got.last()));
        }
        EXPECT_EQ(got.join(u' ').toStdString(), k.expected.join(u' ').toStdString());
        // The stored maximum is the last number of the pattern's length issued (a clock number
        // is not recorded), whatever was stored before.
        QString lastOfLength;
        const int length = int(qstrlen(k.preFix == QLatin1String("$$") ? k.callerPrefix : k.preFix)) + k.seqNoLen;
        for (const QString &no : k.expected)
            if (no.size() == length)
                lastOfLength = no;
        QStringList stored;
        for (const Variant &v : c->getData(QStringLiteral("select MaxVal from MaxBillNo where BillType='TK'")).cells)
            stored << v.toString();
        EXPECT_EQ(stored, QStringList{lastOfLength});
    }
}

// The highest code in use is one indexed read of the codes of the pattern's length: the read
// searches the kind's index by length and code, so codes of other lengths within the prefix's
// range (barcodes beside goods codes) are never visited.
TEST(BillNumberRule, CodesInUseAreReadByTheirLength)
{
    const FreshSet &set = FreshSet::instance();
    set.run({QStringLiteral("delete from BillSetting where BillNo='TL'"),
             QStringLiteral("insert into BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen)"
                            " values('TL','T','BillNoCodes','code',3,4)")});
    auto c = set.client();
    takeNumber(*c, QStringLiteral("TL"), QString());
    Database db(set.path);
    const QStringList statements =
        db.engine().translate(NumbersInUseSql(QStringLiteral("BillNoCodes"), QStringLiteral("code"), QStringLiteral("T"), 4,
                                              QStringLiteral("9998"), 1));
    ASSERT_EQ(statements.size(), 1);
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), ("explain query plan " + statements.first()).toUtf8().constData(), -1, &st, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.handle());
    QStringList plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    EXPECT_EQ(plan.join(u'\n').toStdString(),
              "SEARCH BillNoCodes USING COVERING INDEX zt_codelen_billnocodes_code (<expr>=? AND code>? AND code<?)");
}

// The indexes the numbers read are made where a wait is expected, never in the number a clerk
// takes: when a connection first opens a set the server process has not prepared (a set an
// earlier server left without them), and after the call that writes a new numbering kind. The
// process remembers them: a number asks nothing of the schema (an index dropped behind the
// server's back is not looked for again), and the numbers stay right.
TEST(BillNumberRule, IndexesAreMadeWhenTheSetOpensNotWhenANumberIsTaken)
{
    TestServer &srv = TestServer::instance();
    const QString name = QStringLiteral("BillNoIdx");
    const QString path = srv.dataDir() + QLatin1Char('/') + name + QStringLiteral(".db");
    Schema::buildFile(path, plat::CipherSettings::load(srv.cipherFile()), false);
    auto indexes = [&] {
        Database db(path);
        QStringList out;
        for (const plat::VariantList &r : db.engine().execute(
                 QStringLiteral("select name from sqlite_master where type='index' and name like 'zt_codelen_%' order by name")).rows)
            out << r.first().toString();
        return out;
    };
    ASSERT_TRUE(indexes().contains(QStringLiteral("zt_codelen_goods_goodsid"))); // a new set has them
    {
        // As an earlier server left it: the goods' index never made, a kind of its own.
        Database db(path);
        db.exec("drop index zt_codelen_goods_goodsid");
        db.engine().execute(QStringLiteral("create table IdxCodes (code varchar(20) not null primary key)"));
        db.engine().execute(QStringLiteral("create table IdxCodes2 (code varchar(20) not null primary key)"));
        db.engine().execute(QStringLiteral("insert into IdxCodes(code) values('A0001')"));
        db.engine().execute(QStringLiteral("insert into BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen)"
                                           " values('IA','A','IdxCodes','code',3,4)"));
    }
    ASSERT_FALSE(indexes().contains(QStringLiteral("zt_codelen_goods_goodsid")));

    WireClient c(srv.host(), srv.port());
    ASSERT_TRUE(c.call(QStringLiteral("OpenAccount"), {Variant(name)}).ok);
    ASSERT_TRUE(c.logonDemo());
    {
        SCOPED_TRACE("opened by the first connection: made before any number is taken");
        const QStringList made = indexes();
        EXPECT_TRUE(made.contains(QStringLiteral("zt_codelen_goods_goodsid"))) << made.join(u' ').toStdString();
        EXPECT_TRUE(made.contains(QStringLiteral("zt_codelen_idxcodes_code"))) << made.join(u' ').toStdString();
    }
    {
        SCOPED_TRACE("a kind written on a connection: made after that call");
        EXPECT_EQ(c.runSqlEx(QStringLiteral("insert into BillSetting(BillNo,PreFix,TableName,FieldName,BillStyle,SeqNoLen)"
                                            " values('IB','B','IdxCodes2','code',3,4)")),
                  1);
        EXPECT_TRUE(indexes().contains(QStringLiteral("zt_codelen_idxcodes2_code")));
    }
    {
        SCOPED_TRACE("remembered: a number asks nothing of the schema");
        Database(path).exec("drop index zt_codelen_idxcodes_code");
        EXPECT_EQ(takeNumber(c, QStringLiteral("IA"), QString()), QStringLiteral("A0002"));
        EXPECT_FALSE(indexes().contains(QStringLiteral("zt_codelen_idxcodes_code")));
        EXPECT_EQ(takeNumber(c, QStringLiteral("IB"), QString()), QStringLiteral("B0001"));
    }
}

// The customers of a new account set: the walk-in customer 9999 is there, the first customer
// the clerk adds is 0001, the next 0002.
TEST(BillNumberRule, FirstCustomersOfANewSet)
{
    auto c = FreshSet::instance().client();
    QStringList got;
    for (int i = 0; i < 2; ++i) {
        got << takeNumber(*c, QStringLiteral("CustNo"), QString());
        EXPECT_EQ(c->runSqlEx(QStringLiteral("insert into customer(custno,custname) values('%1','客户%1')").arg(got.last())), 1);
    }
    EXPECT_EQ(got.join(u' ').toStdString(), "0001 0002");
}

} // namespace
