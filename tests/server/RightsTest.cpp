// Rights the server keeps itself, over a real loopback socket: statements no window sends
// are refused for every operator; the log clearing and the wage-item columns only for the
// operator holding that window's right; nobody reads a password or changes another's; the
// account-set methods only after the management password.
#include "WireClient.h"

#include "TestServer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace zentortest;
using plat::Variant;
using plat::wire::Reply;

namespace {

// Each call returns the reference from TestServer::instance(), so every test reaches the same
// host, port and admin SQL through it.
zentor::TestServer &server()
{
    return zentor::TestServer::instance();
}

// An operator with no rights at all besides the log viewer's browse bit, with the demo
// password. Made once, directly in the database (no operator may add operators).
const QString &clerk()
{
    // The static is initialised once, so this lambda runs only on the first call and later calls
    // return the id without touching the database; the delete first keeps the insert from
    // colliding with a row left by an earlier run.
    static const QString id = [] {
        server().adminSql(QStringLiteral("delete from Operator where userid='rclerk'"));
        server().adminSql(QStringLiteral("insert into Operator(userid,passwd,opername,bCkAcc) values ('rclerk','%1','记账员',1)")
                              .arg(server().demoPasswordEnciphered()));
        // The insert-select copies ModuleID from every ModuleList row named TFmQueryLog, giving
        // the clerk Popedom 1 there and no UserPriv row elsewhere.
        server().adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,'rclerk',1 from ModuleList"
                                         " where ModuleName='TFmQueryLog'"));
        return QStringLiteral("rclerk");
    }();
    return id;
}

// A failed logon is only an EXPECT, so the test goes on with a client that is not logged on, and
// the failure message names the user; returning the named local requires WireClient to be movable
// or copyable.
WireClient as(const QString &user)
{
    WireClient c(server().host(), server().port());
    EXPECT_TRUE(c.logon(user, server().demoPasswordEnciphered())) << user.toStdString();
    return c;
}

// ExecMySQL without a transaction: true, or false and the reason.
bool runs(WireClient &c, const QString &sql, QString *why = nullptr)
{
    // The reply's ok flag covers the call itself: a statement the server refuses comes back ok,
    // with result false and its reason in the second returned argument.
    const Reply r = c.call(QStringLiteral("ExecMySQL"), {Variant(sql), Variant(QString()), Variant(false)});
    // A call that fails outright also counts as refused, and its error becomes the reason.
    if (!r.ok) {
        if (why)
            *why = r.error;
        return false;
    }
    // why is filled only when the reply carries a second argument; otherwise it keeps what the
    // caller put there.
    if (why && r.args.size() > 1)
        *why = r.args[1].toString();
    return r.result.toBool();
}

} // namespace

// Both connections stay open for the whole table, and each case runs first as administrator, then
// as clerk.
TEST(ServerRights, StatementsByOperator)
{
    WireClient admin = as(server().demoUser());
    WireClient low = as(clerk());
    const QString admins = server().demoUser();
    struct Case
    {
        const char *what;
        QString sql;
        // The expected outcome for each operator; when it is true and undo is set, the loop also
        // runs undo.
        bool adminMay, clerkMay;
        QString undo; // run unrestricted after an allowed statement
    };
    // In the statements %1 becomes the running operator's id, %2 the other operator's and %3 a
    // two-digit serial, except in the own-password case.
    const Case cases[] = {
        {"business rows", QStringLiteral("update customer set Remark=Remark where custno='9999'"), true, true, {}},
        {"temporary table", QStringLiteral("create table #scratch(a int)  insert into #scratch values (1)  drop table #scratch"), true, true, {}},
        {"log line written", QStringLiteral("insert into LogFile(Date,Operator,Descs,iFlag,ModuleClass,ModuleName) values (getdate(),'x','t',1,'c','m')"),
         true, true, {}},
        {"log emptied", QStringLiteral("delete from LogFile where Descs='t'"), true, false, {}},
        {"log rewritten", QStringLiteral("update LogFile set Descs='forged'"), false, false, {}},
        {"own password", QStringLiteral("update Operator set passwd='%1' where userid='%2'"), true, true, {}},
        {"another's password", QStringLiteral("update Operator set passwd='00' where userid='%2'"), false, false, {}},
        {"operator name", QStringLiteral("update Operator set opername='x' where userid='%1'"), false, false, {}},
        {"new operator", QStringLiteral("insert into Operator(userid,passwd,opername) values ('evil','00','x')"), false, false, {}},
        {"operator removed", QStringLiteral("delete from Operator where userid='%2'"), false, false, {}},
        {"rights granted", QStringLiteral("update UserPriv set Popedom=-1 where Userid='%1'"), false, false, {}},
        {"menu changed", QStringLiteral("update ModuleList set bVisable=0"), false, false, {}},
        {"table dropped", QStringLiteral("drop table customer"), false, false, {}},
        {"table made", QStringLiteral("create table Evil(a int)"), false, false, {}},
        {"table filled from a select", QStringLiteral("select * into EvilCopy from customer"), false, false, {}},
        {"business column added", QStringLiteral("alter table customer add Evil int"), false, false, {}},
        {"wage item column", QStringLiteral("alter table Wage add Z%3 numeric(10,2)"), true, false,
         QStringLiteral("alter table Wage drop column Z%3")},
        {"metadata written", QStringLiteral("delete from zt_columns"), false, false, {}},
        {"schema pragma", QStringLiteral("pragma writable_schema=1"), false, false, {}},
        {"file attached", QStringLiteral("attach database '/tmp/zentor-evil.db' as evil"), false, false, {}},
    };
    // Counted across every run, admin and clerk alike: the wage column case is the 17th, so the
    // admin tries Z33 and the clerk Z34, and no two runs share a column name.
    int serial = 0;
    for (const Case &c : cases) {
        for (const bool isAdmin : {true, false}) {
            WireClient &client = isAdmin ? admin : low;
            const QString self = isAdmin ? admins : clerk(), other = isAdmin ? clerk() : admins;
            // Zero-padded to width 2, so serial 3 gives "03".
            const QString number = QStringLiteral("%1").arg(++serial, 2, 10, QLatin1Char('0'));
            // For "own password", %1 is the demo enciphered password and %2 the running operator,
            // so the statement writes back the password that operator already has; every other
            // case puts self in %1 and other in %2.
            const QString selfOrPassword = QLatin1String(c.what) == QLatin1String("own password") ? server().demoPasswordEnciphered() : self;
            QString sql = c.sql;
            sql.replace(QStringLiteral("%1"), selfOrPassword).replace(QStringLiteral("%2"), QLatin1String(c.what) == QLatin1String("own password") ? self : other);
            sql.replace(QStringLiteral("%3"), number);
            QString why;
            const bool allowed = runs(client, sql, &why);
            // The message names the case and the operator, and, on a refusal, the server's reason.
            EXPECT_EQ(allowed, isAdmin ? c.adminMay : c.clerkMay)
                << c.what << " as " << (isAdmin ? "admin" : "clerk") << ": " << why.toStdString();
            // Only the wage column case has undo: after the admin adds Z33, this drops it at once
            // through admin SQL, so Wage ends with no extra column.
            if (allowed && !c.undo.isEmpty())
                server().adminSql(QString(c.undo).replace(QStringLiteral("%3"), number));
        }
    }
    // Whatever was refused left the tables as they were.
    EXPECT_EQ(server().adminSql(QStringLiteral("update Operator set opername=opername where userid in ('%1','%2')").arg(admins, clerk())), 2);
    // A count(*) query yields exactly one row whenever it runs, so this checks that the customer
    // table still exists after the drop attempt, not how many customers it holds.
    EXPECT_EQ(admin.getData(QStringLiteral("select count(*) from customer")).rowCount(), 1);
}

TEST(ServerRights, NobodyReadsAPasswordYetLogonAndPasswordChangeWork)
{
    WireClient low = as(clerk());
    // The query itself succeeds for the clerk, but every passwd cell comes back empty or null.
    const plat::DataPacket p = low.getData(QStringLiteral("select userid, passwd from Operator order by userid"));
    // At least two rows are expected: the admin and rclerk.
    ASSERT_GE(p.rowCount(), 2);
    for (int r = 0; r < p.rowCount(); ++r)
        EXPECT_TRUE(p.cell(r, 1).isEmptyOrNull()) << p.cell(r, 0).toString().toStdString();
    // Nor through a condition on it.
    EXPECT_EQ(low.getData(QStringLiteral("select count(*) from Operator where passwd like '%'")).cell(0, 0).toInt(), 0);

    // The password change the client sends, then a logon with the new password.
    const QString fresh = QStringLiteral("0A1B2C");
    QString why;
    // This is the statement shape the client sends, with a lower-case table name and a Userid
    // column, and it changes only the clerk's own row.
    ASSERT_TRUE(runs(low, QStringLiteral("update operator set passwd='%1' where Userid='%2'").arg(fresh, clerk()), &why)) << why.toStdString();
    // A new connection, so the logon is checked against the stored value rather than the open
    // session.
    WireClient again(server().host(), server().port());
    EXPECT_TRUE(again.logon(clerk(), fresh));
    // This restores the demo password so that later as(clerk()) calls still log on; it is skipped
    // only when the ASSERT above fails.
    server().adminSql(QStringLiteral("update Operator set passwd='%1' where userid='%2'").arg(server().demoPasswordEnciphered(), clerk()));
}

// The account-set methods only after the management password, which the server holds:
// one connection walks through refusals, a wrong password, the right one and a change,
// each step with its expected answer.
TEST(ServerRights, AccountSetMethodsNeedTheManagementPassword)
{
    // The management password is read back from this file at the end, under
    // Accounts/ManagePassword.
    const QString settings = server().dataDir() + QStringLiteral("/zentor.ini");
    // Whatever happens below, the next test finds the initial password again.
    struct Restore
    {
        QString file;
        // A destructor of a local object, so it runs on every way out of the test, failed ASSERTs
        // included; it removes the key rather than writing a value back.
        ~Restore() { QSettings(file, QSettings::IniFormat).remove(QStringLiteral("Accounts/ManagePassword")); }
    } restore{settings};

    const QString initial = server().managementPasswordEnciphered();
    const QString fresh = server().managementPasswordEnciphered(QStringLiteral("Gate7x"));
    const QString wrong = server().managementPasswordEnciphered(QStringLiteral("kwztrp"));
    const Variant setName(QStringLiteral("GateSet"));
    // One logged-on connection takes every step, so the unlocked state carries from one step to
    // the next.
    WireClient c = as(server().demoUser());
    struct Step
    {
        const char *what;
        const char *method;
        plat::VariantList args;
        bool ok;
        // Matched with contains, so a fragment of the server's text is enough; it is left empty
        // and never checked for steps expected to succeed.
        const char *error; // part of the refusal's text
    };
    // Order matters: failed auths leave the connection locked, a failed change drops an unlock
    // already gained, and a successful change unlocks; AccountAuth with two arguments is old
    // password, then new.
    const Step steps[] = {
        {"list without the password", "AccountList", {}, false, "没有输入帐套管理密码"},
        {"exists without", "AccountExists", {setName}, false, "没有输入帐套管理密码"},
        {"create without", "AccountCreate", {setName, Variant(false)}, false, "没有输入帐套管理密码"},
        {"drop without", "AccountDrop", {Variant(QStringLiteral("TazuDemo"))}, false, "没有输入帐套管理密码"},
        {"empty password", "AccountAuth", {Variant(QString())}, false, "帐套管理密码不对"},
        {"wrong password (letter case counts)", "AccountAuth", {Variant(wrong)}, false, "帐套管理密码不对"},
        {"still locked", "AccountList", {}, false, "没有输入帐套管理密码"},
        {"initial password", "AccountAuth", {Variant(initial)}, true, ""},
        {"list", "AccountList", {}, true, ""},
        {"create", "AccountCreate", {setName, Variant(false)}, true, ""},
        {"exists", "AccountExists", {setName}, true, ""},
        {"drop", "AccountDrop", {setName}, true, ""},
        {"change with a wrong old one", "AccountAuth", {Variant(wrong), Variant(fresh)}, false, "帐套管理密码不对"},
        {"locked again by the failure", "AccountExists", {setName}, false, "没有输入帐套管理密码"},
        {"change to an empty one", "AccountAuth", {Variant(initial), Variant(QString())}, false, "不能为空"},
        {"change", "AccountAuth", {Variant(initial), Variant(fresh)}, true, ""},
        {"unlocked by the change", "AccountList", {}, true, ""},
        {"old password no more", "AccountAuth", {Variant(initial)}, false, "帐套管理密码不对"},
        {"new password", "AccountAuth", {Variant(fresh)}, true, ""},
    };
    for (const Step &s : steps) {
        const Reply r = c.call(QString::fromLatin1(s.method), s.args);
        EXPECT_EQ(r.ok, s.ok) << s.what << ": " << r.error.toStdString();
        if (!s.ok)
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(s.error))) << s.what << ": " << r.error.toStdString();
    }
    // The connection is unlocked after the last step, so false here means the set made and dropped
    // above is absent, not that the call was refused.
    EXPECT_FALSE(c.call(QStringLiteral("AccountExists"), {setName}).result.toBool());

    // The new password holds for every connection; a new logon locks again.
    WireClient other = as(server().demoUser());
    // A second connection refuses the initial password and takes the new one, so the change is
    // held by the server, not by the first connection.
    EXPECT_FALSE(other.call(QStringLiteral("AccountAuth"), {Variant(initial)}).ok);
    EXPECT_TRUE(other.call(QStringLiteral("AccountAuth"), {Variant(fresh)}).ok);
    EXPECT_TRUE(other.call(QStringLiteral("AccountList")).ok);
    // A fresh logon on the same connection drops its unlock, so the listing that follows is
    // refused.
    ASSERT_TRUE(other.logonDemo());
    EXPECT_FALSE(other.call(QStringLiteral("AccountList")).ok);

    // Kept enciphered, in a settings file only its owner reads.
    const QString stored = QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Accounts/ManagePassword")).toString();
    // The file holds the same enciphered text the client sent.
    EXPECT_EQ(stored, fresh);
    // This masks the group and other read and write bits; equality with an empty set means only
    // the owner's bits may be set.
    EXPECT_EQ(QFile::permissions(settings) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}
