// The sweep over the system windows (系统管理) the menu opens.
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

TEST_F(SweepFixture, SystemWindows)
{
    sweepBranches({QStringLiteral("系统管理")}, extras(), leftOut);
}
