// The sweep over the fleet, staff and master-data windows (车辆管理, 人事管理, 基础资料) and the
// editors and dialogs they open.
#include "SweepFixture.h"

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why.
const QList<LeftOut> leftOut = {
};

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    return out;
}

} // namespace

TEST_F(SweepFixture, FleetStaffAndMasterDataWindows)
{
    sweepBranches({QStringLiteral("车辆管理"), QStringLiteral("人事管理"), QStringLiteral("基础资料")}, extras(), leftOut);
}
