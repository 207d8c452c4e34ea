// The test server's fixture statements never pass a failure over: a test whose rows did not go
// in fails with the statement and the database's message, and no statement after it runs.
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace {

// The text of what a fixture call raised; empty when it raised nothing.
template<typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

TEST(TestServerFixtures, AFailingStatementFailsWithItsTextAndTheDatabasesMessage)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    const QString duplicate = QStringLiteral("insert into customer(custno,custname) values('9999','重复')");
    const QString later = QStringLiteral("insert into customer(custno,custname) values('FX02','之后')");

    const std::string alone = failureOf([&] { s.adminSql(duplicate); });
    EXPECT_NE(alone.find(duplicate.toStdString()), std::string::npos) << alone;
    EXPECT_NE(alone.find("UNIQUE"), std::string::npos) << alone;

    const QStringList fixture = {QStringLiteral("insert into customer(custno,custname) values('FX01','之前')"), duplicate, later};
    const std::string inList = failureOf([&] { s.adminSql(fixture); });
    EXPECT_NE(inList.find(duplicate.toStdString()), std::string::npos) << inList;
    EXPECT_NE(inList.find("UNIQUE"), std::string::npos) << inList;
    EXPECT_EQ(s.adminValue(QStringLiteral("select count(*) from customer where custno='FX02'")), QStringLiteral("0"));
    s.adminSql(QStringLiteral("delete from customer where custno in ('FX01','FX02')"));
}

} // namespace
