// A connection at rest between a clerk's calls gives back what its calls freed: the pages its
// database cached for a read are not kept while the connection lives on.
#include "DataFolder.h"
#include "Database.h"
#include "Session.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using plat::Variant;

namespace {

int cacheBytes(zentor::Session &session)
{
    int used = 0, highest = 0;
    sqlite3_db_status(session.database().handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

} // namespace

TEST(ConnectionRest, ASessionAtRestKeepsNoCachedPages)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("create table RestRows (id int not null primary key, Name varchar(200))"));
    s.adminSql(QStringLiteral("insert RestRows values(1, N'%1')").arg(QString(150, QChar(u'泵'))));
    for (int n = 1; n < 2048; n *= 2)
        s.adminSql(QStringLiteral("insert RestRows select id + %1, Name from RestRows").arg(n));
    zentor::Session session{zentor::DataFolder(zentor::ServerConfig::load(s.dataDir()))};
    ASSERT_TRUE(session.handle({1, QStringLiteral("Logon"), {Variant(s.demoUser()), Variant(s.demoPasswordEnciphered())}}).ok);
    const plat::wire::Reply read = session.handle({2, QStringLiteral("GetData"), {Variant(QStringLiteral("select * from RestRows"))}});
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    const int afterRead = cacheBytes(session);
    ASSERT_GT(afterRead, 512 * 1024); // the read's pages (2,048 rows of 450 bytes) are cached
    session.rest();
    EXPECT_LT(cacheBytes(session), 64 * 1024);
    // The connection still serves.
    EXPECT_TRUE(session.handle({3, QStringLiteral("GetData"), {Variant(QStringLiteral("select count(*) from RestRows"))}}).ok);
}
