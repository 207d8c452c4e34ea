// The main window reads for the windows in parts: a window's FetchData goes through the
// shell's GetDataInto, which asks the server for the rows in parts and loads each part as it
// comes. Seen on the wire between the real main window and the real server.
#include "ShellFixture.h"

#include "BaseFm.h"
#include "WireTap.h"

#include "server/DataFolder.h"

namespace {

class TFmPartsReader : public TBaseFm
{
public:
    using TBaseFm::TBaseFm;
};

} // namespace

TEST_F(ShellFixture, WindowsReadThroughTheShellInParts)
{
    // A server that sends a part after every few hundred bytes of rows, behind a relay that
    // notes the frames.
    zentor::TestServer &s = zentor::TestServer::instance();
    const auto server = s.startAnother([](zentor::ServerConfig &c) {
        c.port = 0;
        c.quiet = true;
        c.packetPartBytes = 512;
    });
    WireTap tap(server->port());
    main->setLogonHandler([&tap](LogonInfo *info) {
        demoLogon(info);
        info->SvrHost = QStringLiteral("127.0.0.1:%1").arg(tap.port());
        return true;
    });
    ASSERT_TRUE(main->FormShow());

    const QString sql = QStringLiteral("select ModuleID, MenuCName, ModuleBpl, ModuleName from ModuleList order by ModuleID");
    auto *window = new TFmPartsReader;
    window->initialize();
    plat::ClientDataSet ds;
    ASSERT_TRUE(window->FetchData(&ds, sql));
    const int rows = s.adminValue(QStringLiteral("select count(*) from ModuleList")).toInt();
    ASSERT_GT(rows, 20);
    EXPECT_EQ(ds.recordCount(), rows);
    ds.last();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ModuleID")).asString(),
              s.adminValue(QStringLiteral("select max(ModuleID) from ModuleList")));
    window->close();
    flushEvents();

    QList<WireTap::Call> reads;
    for (const WireTap::Call &c : tap.calls())
        if (c.firstArgument == sql)
            reads << c;
    ASSERT_EQ(reads.size(), 1);
    EXPECT_EQ(reads[0].method.toStdString(), "GetDataInParts");
    EXPECT_TRUE(reads[0].replied);
    EXPECT_GE(reads[0].parts, 3) << "the rows came in one piece";
}
