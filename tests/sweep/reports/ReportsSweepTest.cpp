// The sweep over the statistics and payroll reports (统计报表, 工资报表): their condition boxes.
#include "SweepFixture.h"

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why (none: every entry is swept).
const QList<LeftOut> leftOut = {
};

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    return out;
}

} // namespace

TEST_F(SweepFixture, ReportWindows)
{
    sweepBranches("reports", extras(), leftOut);
}
