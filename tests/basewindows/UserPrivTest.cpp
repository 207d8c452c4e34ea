// A right by module name, asked of the real server: it counts only together with the
// browse bit of that module.
#include "BaseFm.h"
#include "Fixture.h"

#include "TestServer.h"

namespace {
class TFmPrivProbe : public TBaseFm
{
public:
    using TBaseFm::TBaseFm;
};
} // namespace

using UserPrivTest = ServerShellTest;

TEST_F(UserPrivTest, ARightByModuleNameNeedsTheBrowseBit)
{
    zentor::TestServer &s = zentor::TestServer::instance();
    s.adminSql(QStringLiteral("delete from UserPriv where Userid='privtest'"));
    const struct
    {
        const char *module;
        int popedom;
    } grants[] = {{"TFmQueryLog", 4096}, {"TFmExpreStuctEmp", 4096 | 1}};
    for (const auto &g : grants)
        s.adminSql(QStringLiteral("insert into UserPriv(Moduleid,Userid,Popedom) select ModuleID,'privtest',%1 from ModuleList where ModuleName='%2'")
                       .arg(g.popedom)
                       .arg(QLatin1String(g.module)));
    shell->logon.UserId = QStringLiteral("privtest");
    auto *w = new TFmPrivProbe;
    w->initialize();
    EXPECT_FALSE(w->CheckUserPriv(4096, QStringLiteral("TFmQueryLog")));     // the right without browsing
    EXPECT_TRUE(w->CheckUserPriv(4096, QStringLiteral("TFmExpreStuctEmp")));
    EXPECT_FALSE(w->CheckUserPriv(2, QStringLiteral("TFmExpreStuctEmp")));   // browsing without the right
    EXPECT_FALSE(w->CheckUserPriv(1, QStringLiteral("TFmNoSuchWindow")));
    delete w;
}
