// The account-set schema and seed rows, the account-set files, and the program's commands
// (init, sql, backup) run as a user runs them.
#include "ProgramStatus.h"
#include "TestServer.h"
#include "WireClient.h"

#include "Cipher.h"
#include "DataFolder.h"
#include "Database.h"
#include "Schema.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <list>

using namespace zentor;

namespace {

int count(Database &db, const QString &sql)
{
    const ResultSet rs = db.engine().execute(sql);
    return rs.rows.isEmpty() ? -1 : rs.rows.first().first().toInt();
}

QString zentorProgram()
{
    return QDir(QStringLiteral(PR_BIN_DIR)).filePath(QStringLiteral("zentor"));
}

struct CmdRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

CmdRun runZentor(const QStringList &args)
{
    QProcess p;
    p.start(zentorProgram(), args);
    CmdRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// `zentor serve` on a data folder, on a free port; stopped (SIGTERM) by stop() or at the end.
struct ServeRun
{
    QProcess process;
    quint16 port = 0;
    QString said; // what it wrote to its log (stderr)

    explicit ServeRun(const QString &dir)
    {
        process.start(zentorProgram(), {QStringLiteral("serve"), dir, QStringLiteral("--port"), QStringLiteral("0")});
        if (!process.waitForStarted())
            return;
        port = zentor::testing::listeningPort(process, said);
    }
    ~ServeRun() { stop(); }
    // True when it ended within the stop grace.
    bool stop()
    {
        if (process.state() == QProcess::NotRunning)
            return true;
        process.terminate();
        const bool ended = process.waitForFinished(30000);
        said += QString::fromUtf8(process.readAllStandardError());
        return ended;
    }
    int threads() const { return zentor::testing::threadCount(process.processId()); }
    // Waits until no more than the given threads run (a connection's thread ends after it).
    bool waitForThreads(int atMost) const
    {
        return zentor::testing::waitForThreadsAtMost(process.processId(), atMost);
    }
    // Resident memory of the program, in MB.
    double residentMb() const { return zentor::testing::residentMb(process.processId()); }
};

} // namespace

TEST(Schema, EveryTableTheWindowsUseExistsWithItsKey)
{
    TestServer &s = TestServer::instance();
    Database db(s.accountPath());
    // table -> its key columns as the windows save by them
    const QList<QPair<const char *, const char *>> tables = {
        {"ModuleList", "ModuleID"}, {"UserPriv", "Moduleid;Userid"}, {"Operator", "userid"}, {"sysSetting", ""},
        {"LogFile", "Logid"}, {"TablesProperty", "tableName;FieldName"}, {"BillSetting", "BillNo"}, {"MaxBillNo", ""},
        {"sfunction", "id"}, {"customer", "custno"}, {"Contract", "billno"}, {"ContractDtl", "billno;itemno"},
        {"abill", "abno"}, {"ABillDtl", "abno;itemno"}, {"AbillInfo", "abno"}, {"ABincm", "recno"},
        {"iandeType", "ItemNo"}, {"Tbgjinfo", "tbno"}, {"car", "carid"}, {"carType", "ctno"}, {"bxlst", "blno"},
        {"carRepair", "recno"}, {"carpec", "recno"}, {"carcheck", "recno"}, {"carmt", "recno"}, {"tbPjaz", "tbno"},
        {"Depart", "DepartId"}, {"departdtl", ""}, {"Mainkinds", "KindId"}, {"Goods", "Goodsid"}, {"provider", "ProvNo"},
        {"Area", "AreaNo"}, {"employees", "EmpId"}, {"Leavelst", "leno"}, {"Inoutkinds", "Inoutid"},
        {"Purchase", "BillNo"}, {"PurchaseDtl", "BillNO;ItemNo"}, {"StockIn", "BillNo"}, {"StockInDtl", "BillNo;ItemNo"},
        {"StockOut", "BillNo"}, {"StockOutDtl", "BillNo;ItemNo"}, {"StockReturn", "BillNo"}, {"StockReturnDtl", "BillNo;ItemNo"},
        {"StockBack", "BillNo"}, {"StockBackDtl", "BillNo;ItemNo"}, {"StockCheck", "BillNo"}, {"StockCheckDtl", "BillNo;ItemNo"},
        {"StockRtnDtl", ""}, {"StockQumDtl", ""}, {"StockMoveDtl", ""}, {"FMenuDtl", ""},
        {"GoodsStock", "stkno"}, {"GoodsInout", ""}, {"MonthGoods", "MthNo"}, {"GoodsInoutSum", ""},
        {"CarAnalyse", ""}, {"carAnalyse2", ""}, {"wage", "wageNo"}, {"TaxRate", "rid"}, {"wagetc", "wageno"},
        {"AttendMonth", ""}, {"attendperiod", ""}, {"wageemp", ""}, {"sysFields", "FieldId"}, {"GzAcclst", "GzAccid"},
        {"BankRep", "BankNo"}, {"BankRepDtl", "BankNo;ItemNo"},
    };
    for (const auto &[name, keys] : tables) {
        const TableDef *t = db.engine().table(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        const QString k = QString::fromLatin1(keys);
        if (!k.isEmpty())
            EXPECT_EQ(t->keyColumns().join(QLatin1Char(';')).toLower(), k.toLower()) << name;
    }
    // The balance is the database's: project amount less paid amount.
    db.engine().execute(QStringLiteral("insert into customer(custno,custName,conAmt,payAmt) values ('bal1','x',100.5,30.25)"));
    EXPECT_DOUBLE_EQ(db.engine().execute(QStringLiteral("select tolAmt from customer where custno='bal1'")).rows.first().first().toDouble(), 70.25);
    db.engine().execute(QStringLiteral("delete from customer where custno='bal1'"));
}

TEST(Schema, SeedRowsAndTheDemoAdministrator)
{
    TestServer &s = TestServer::instance();
    Database db(s.accountPath());
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from customer where custno='9999' and cType=1")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from iandeType where ItemNo='201' and iType=1")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from GzAcclst where GzAccid=0")), 1);
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from sysSetting")), 1);
    for (int kind : {2, 4, 5, 6, 7, 8})
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from Inoutkinds where Inoutid=%1 and iDir=1").arg(kind)), 1) << kind;
    for (int kind : {21, 23, 25, 29, 32})
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from Inoutkinds where Inoutid=%1 and iDir=-1").arg(kind)), 1) << kind;
    for (const char *key : {"CustNo", "Contract", "ABill", "ABincm", "tbPjaz", "Employee", "Depart", "bMainKinds", "BGOODS",
                            "Purchase", "StockIn", "StockOut", "StockReturn", "StockBack", "StockCheck", "BankSet"})
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from BillSetting where BillNo='%1'").arg(QLatin1String(key))), 1) << key;

    // Every window the quick bar and the module strings open has a module row, and the
    // administrator holds every right on every row.
    for (const char *ms : {"Arnolt.bpl;TFmReminder", "Arnolt.bpl;TFmCustomer", "Arnolt.bpl;TFmContract", "Arnolt.bpl;TFmAbill",
                           "Arnolt.bpl;TFmAbillEx", "Pellure.bpl;TFmStockIn", "Pellure.bpl;TFmStockOut", "Pellure.bpl;TFmGoodsStock",
                           "Arnolt.bpl;TFmCar", "Wage.bpl;TFmBaseWage", "Arnolt.bpl;TFmQAbillIncm", "Arnolt.bpl;TFmIncm",
                           "Dravik.bpl;TFmRepairDb", "Pellure.bpl;TfmQryStockReturn", "Arnolt.bpl;TQryEmp", "Sennoc.bpl;TFmQueryLog"}) {
        const QStringList parts = QString::fromLatin1(ms).split(QLatin1Char(';'));
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from ModuleList m join UserPriv u on m.ModuleID=u.Moduleid "
                                           "where m.ModuleBpl='%1' and m.ModuleName='%2' and u.Userid='admin' and u.Popedom=%3")
                                .arg(parts[0], parts[1])
                                .arg(AllRights)),
                  1)
            << ms;
    }
    EXPECT_EQ(count(db, QStringLiteral("select count(*) from ModuleList m left join UserPriv u on m.ModuleID=u.Moduleid and u.Userid='admin' where u.Userid is null")), 0);

    // The stored password is the enciphered form, never the clear text.
    const ResultSet rs = db.engine().execute(QStringLiteral("select passwd from Operator where userid='admin'"));
    ASSERT_EQ(rs.rows.size(), 1);
    const QString stored = rs.rows.first().first().toString();
    EXPECT_NE(stored, TestServer::demoPassword());
    EXPECT_EQ(stored, s.demoPasswordEnciphered());
    const plat::CipherSettings cs = loadCipher(s.cipherFile());
    EXPECT_EQ(plat::decryptStr(stored, cs.operatorKey, cs.params), TestServer::demoPassword());
}

TEST(AccountSets, NamesStayInsideTheDataFolder)
{
    for (const char *bad : {"../x", "a/b", "", " ", ".hidden", "a b", "x;drop"})
        EXPECT_THROW(DataFolder::checkName(QString::fromLatin1(bad)), std::runtime_error) << bad;
    EXPECT_EQ(DataFolder::checkName(QStringLiteral("Tazu_2024")), QStringLiteral("Tazu_2024"));
    EXPECT_EQ(DataFolder::checkName(QStringLiteral("帐套一")), QStringLiteral("帐套一"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ServerConfig cfg = ServerConfig::load(dir.path());
    cfg.cipherFile = TestServer::instance().cipherFile();
    cfg.backupDir = QStringLiteral(PR_BIN_DIR);
    const DataFolder folder(cfg);
    folder.create(QStringLiteral("Empty1"), false);
    EXPECT_TRUE(folder.exists(QStringLiteral("Empty1")));
    EXPECT_THROW(folder.create(QStringLiteral("Empty1"), true), std::runtime_error);
    {
        Database db(folder.pathOf(QStringLiteral("Empty1")));
        // The empty set has the system rows but no demo business data.
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from customer")), 1);
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from Operator")), 1);
    }
    EXPECT_EQ(folder.accountSets(), QStringList{QStringLiteral("Empty1")});
    folder.drop(QStringLiteral("Empty1"));
    EXPECT_FALSE(folder.exists(QStringLiteral("Empty1")));
    EXPECT_THROW(folder.drop(QStringLiteral("Empty1")), std::runtime_error);
}

// The zentor program run on a data folder of its own, not yet made.
class Commands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(zentorProgram()))
            GTEST_SKIP() << "zentor program not built";
        ASSERT_TRUE(tmp.isValid());
    }

    bool initFolder() const { return runZentor({QStringLiteral("init"), dir, QStringLiteral("--cipher"), cipher}).exitCode == 0; }

    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("data"));
    const QString cipher = TestServer::instance().cipherFile();
};

TEST_F(Commands, InitSqlAndBackupBehaveAsDocumented)
{

    CmdRun r = runZentor({QStringLiteral("init"), dir, QStringLiteral("--cipher"), cipher});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(QStringLiteral("zentor.ini"))));
    // A second init refuses to overwrite.
    r = runZentor({QStringLiteral("init"), dir, QStringLiteral("--cipher"), cipher});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_FALSE(r.err.isEmpty());

    r = runZentor({QStringLiteral("sql"), dir, QStringLiteral("select custno,custName from customer where custno='9999'")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toLower(), QStringLiteral("custno\tcustname"));
    EXPECT_EQ(lines[1], QStringLiteral("9999\t临时客户"));

    r = runZentor({QStringLiteral("sql"), dir, QStringLiteral("update customer set Remark='x' where custno='9999'")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("1 ")));

    r = runZentor({QStringLiteral("sql"), dir, QStringLiteral("select * from nosuchtable")});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive)) << r.err.toStdString();

    r = runZentor({QStringLiteral("sql"), tmp.filePath(QStringLiteral("none")), QStringLiteral("select 1")});
    EXPECT_NE(r.exitCode, 0);

    // The build's backups: the empty one without demo data, the demo one with it.
    for (const auto &[file, demo] : {std::pair{"Tazu.bak", false}, std::pair{"TazuDemo.bak", true}}) {
        const QString path = QDir(QStringLiteral(PR_BIN_DIR)).filePath(QString::fromLatin1(file));
        ASSERT_TRUE(QFileInfo::exists(path)) << file;
        const QString copy = tmp.filePath(QString::fromLatin1(file));
        ASSERT_TRUE(QFile::copy(path, copy));
        Database db(copy);
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from customer")) > 1, demo) << file;
        EXPECT_EQ(count(db, QStringLiteral("select count(*) from Operator where userid='admin'")), 1) << file;
    }
}

// The administrator's `zentor sql` holds the booked-row guard as the clients do: a confirmed
// bill changes only through its reversal, while rows under a right (the settings) stay open
// to the administrator.
TEST_F(Commands, TheAdministratorsSqlChangesBookedRowsOnlyThroughTheirProcedures)
{
    ASSERT_TRUE(initFolder());
    auto sql = [&](const QString &text) { return runZentor({QStringLiteral("sql"), dir, text}); };
    const QString refusal = QStringLiteral("泵送单[ADM1]已确认,只能由反确认改动;请先反确认");
    const QString remark = QStringLiteral("select remark from abill where abno='ADM1'");

    const QString columns = QStringLiteral("insert into abill(abno,custno,custname,Fdate,amount,inAmt,ovAmt,istat) values ");
    CmdRun r = sql(columns + QStringLiteral("('ADM0','9999',N'临时客户','2024-05-10',100,0,100,1)"));
    EXPECT_NE(r.exitCode, 0) << "a bill written as confirmed";
    EXPECT_TRUE(r.err.contains(QStringLiteral("泵送单[ADM0]已确认"))) << r.err.toStdString();
    ASSERT_EQ(sql(columns + QStringLiteral("('ADM1','9999',N'临时客户','2024-05-10',100,0,100,2)")).exitCode, 0);
    r = sql(QStringLiteral("exec Proc_ABillConfirm 'ADM1','admin'"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    for (const QString &change : {QStringLiteral("update abill set remark=N'改' where abno='ADM1'"),
                                  QStringLiteral("update abill set istat=2 where abno='ADM1'"),
                                  QStringLiteral("delete from abill where abno='ADM1'")}) {
        SCOPED_TRACE(change.toStdString());
        r = sql(change);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(refusal)) << r.err.toStdString();
    }
    EXPECT_EQ(sql(QStringLiteral("select istat,remark from abill where abno='ADM1'")).out.split(u'\n').value(1), QStringLiteral("1\t"));

    // An audited line keeps the amount it was booked with: 3 × 3.33 typed 10.00 is not set to
    // quantity × price again.
    ASSERT_EQ(sql(QStringLiteral("insert into StockIn(BillNo,FDate,InoutId,Deptid,bTrans) values('ADM2','2031-01-05',4,'002',0) "
                                 "insert into StockInDtl(BillNo,ItemNo,Goodsid,Unit,Qty,Price,Amount) "
                                 "values('ADM2',1,'000001',N'根',3,3.33,10)"))
                  .exitCode,
              0);
    r = sql(QStringLiteral("Exec Proc_AuditInStockBill 'ADM2','admin'"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Nor does its goods or unit change but by the goods' rename.
    for (const QString &change : {QStringLiteral("update StockInDtl set Amount=Qty*Price where BillNo='ADM2'"),
                                  QStringLiteral("update StockInDtl set Goodsid='000002' where BillNo='ADM2'"),
                                  QStringLiteral("update StockInDtl set Unit=N'箱' where BillNo='ADM2'")}) {
        SCOPED_TRACE(change.toStdString());
        r = sql(change);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QStringLiteral("单据[ADM2]已审核,只能由反审核改动;请先反审核"))) << r.err.toStdString();
    }
    EXPECT_EQ(sql(QStringLiteral("select Goodsid,Unit,Amount from StockInDtl where BillNo='ADM2'")).out.split(u'\n').value(1),
              QStringLiteral("000001\t根\t10"));

    r = sql(QStringLiteral("update sysSetting set FlRat=3"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = sql(QStringLiteral("exec Proc_ABillUnConfirm 'ADM1'"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = sql(QStringLiteral("update abill set remark=N'改' where abno='ADM1'"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(sql(remark).out.split(u'\n').value(1), QStringLiteral("改"));
}

TEST_F(Commands, ServeListensAndNeverLogsAPassword)
{

    // Not initialised: refused with a hint.
    CmdRun r = runZentor({QStringLiteral("serve"), dir, QStringLiteral("--port"), QStringLiteral("0")});
    EXPECT_NE(r.exitCode, 0);
    ASSERT_TRUE(initFolder());

    ServeRun serve(dir);
    const quint16 port = serve.port;
    ASSERT_NE(port, 0) << serve.said.toStdString();

    const QString secret = QStringLiteral("9F8E7D6C5B4A");
    {
        zentortest::WireClient c(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(c.connected());
        EXPECT_FALSE(c.logon(QStringLiteral("admin"), secret));
        const plat::CipherSettings cs = loadCipher(cipher);
        ASSERT_TRUE(c.logon(QStringLiteral("admin"), plat::encryptStr(TestServer::demoPassword(), cs.operatorKey, cs.params)));
        // A failing statement that carries an enciphered password, as the password change sends it.
        const plat::wire::Reply bad = c.call(QStringLiteral("ExecMySQL"),
            {plat::Variant(QStringLiteral("update operator set passwd='%1' where nosuchcolumn='admin'").arg(secret)),
             plat::Variant(QString()), plat::Variant(false)});
        ASSERT_TRUE(bad.ok);
        EXPECT_FALSE(bad.result.toBool());
        const plat::wire::Reply bad2 = c.call(QStringLiteral("GetData"),
            {plat::Variant(QStringLiteral("select convert(int, '%1')").arg(secret))}); // the error quotes the value
        EXPECT_FALSE(bad2.ok);
    }
    ASSERT_TRUE(serve.stop());
    const QString &err = serve.said;
    EXPECT_TRUE(err.contains(QStringLiteral("failed"))) << err.toStdString(); // the failures were logged
    EXPECT_FALSE(err.contains(secret)) << err.toStdString();
    EXPECT_FALSE(err.contains(TestServer::demoPassword() + QLatin1Char('\'')));
}

// Every connection's thread keeps what it frees for its next call; when the connection ends,
// the server hands that memory back. Otherwise a server that once served three clients at the
// same time stays at three connections' worth of memory (their database connections and their
// reads) after they are gone.
TEST_F(Commands, ServeHandsBackAConnectionsMemoryWhenItEnds)
{
    ASSERT_TRUE(initFolder());
    ServeRun serve(dir);
    ASSERT_NE(serve.port, 0) << serve.said.toStdString();
    const int idleThreads = serve.threads();
    // Every client at once: logged on, each a read of some thousands of rows.
    const auto clientsRead = [&](int clients) {
        std::list<zentortest::WireClient> open;
        for (int i = 0; i < clients; ++i) {
            zentortest::WireClient &c = open.emplace_back(QStringLiteral("127.0.0.1"), serve.port);
            ASSERT_TRUE(c.logonDemo());
        }
        for (zentortest::WireClient &c : open)
            EXPECT_GT(c.getData(QStringLiteral("select a.* from ModuleList a, ModuleList b")).rowCount(), 1000);
    };
    clientsRead(1);
    ASSERT_TRUE(serve.waitForThreads(idleThreads));
    const double afterOne = serve.residentMb();
    clientsRead(3);
    ASSERT_TRUE(serve.waitForThreads(idleThreads));
    const double afterThree = serve.residentMb();
    // Kept, the two further connections' memory is about 12 MB (each one's database schema
    // alone 3 MB); handed back, what stays is about 1.5 MB.
    EXPECT_LT(afterThree - afterOne, 4.0) << afterOne << " MB after one client, " << afterThree << " MB after three";
}

// The server listens at once and brings its sets up to date meanwhile (an older set's upgrade,
// the indexes of the bill numbers), saying each in its log; a clerk who logs on right away is
// served on the set as prepared. A set that is current and has its indexes costs nothing and is
// not mentioned.
TEST_F(Commands, ServeListensAtOnceAndPreparesItsSetsSayingSo)
{
    ASSERT_TRUE(initFolder());
    const QString path = DataFolder(ServerConfig::load(dir)).pathOf(ServerConfig::load(dir).defaultAccount);
    auto goodsIndex = [&] {
        Database db(path);
        return count(db, QStringLiteral("select count(*) from sqlite_master where name='zt_codelen_goods_goodsid'"));
    };
    // As a server before these indexes and this schema left the set.
    Database(path).exec("drop index zt_codelen_goods_goodsid");
    Database(path).exec("PRAGMA user_version=0");
    ASSERT_EQ(goodsIndex(), 0);

    {
        ServeRun serve(dir);
        ASSERT_NE(serve.port, 0) << serve.said.toStdString();
        zentortest::WireClient clerk(QStringLiteral("127.0.0.1"), serve.port);
        ASSERT_TRUE(clerk.logonDemo());
        EXPECT_EQ(goodsIndex(), 1) << "made before the clerk was served";
        ASSERT_TRUE(serve.stop());
        // Listening first, then each step said with its time.
        const qsizetype serving = serve.said.indexOf(QStringLiteral("serving"));
        const qsizetype upgraded = serve.said.indexOf(
            QRegularExpression(QStringLiteral("account set TazuDemo: schema upgraded from version 0 to \\d+ in \\d+ ms")));
        const qsizetype making = serve.said.indexOf(QStringLiteral("making the bill-number index of Goods.Goodsid"));
        const qsizetype made = serve.said.indexOf(QRegularExpression(QStringLiteral("bill-number index of Goods.Goodsid made in \\d+ ms")));
        EXPECT_GE(serving, 0) << serve.said.toStdString();
        EXPECT_GT(upgraded, serving) << serve.said.toStdString();
        EXPECT_GT(making, upgraded) << serve.said.toStdString();
        EXPECT_GT(made, making) << serve.said.toStdString();
    }
    ServeRun again(dir);
    ASSERT_NE(again.port, 0) << again.said.toStdString();
    ASSERT_TRUE(again.stop());
    EXPECT_FALSE(again.said.contains(QStringLiteral("bill-number index"))) << again.said.toStdString();
    EXPECT_FALSE(again.said.contains(QStringLiteral("upgrad"))) << again.said.toStdString();
}
