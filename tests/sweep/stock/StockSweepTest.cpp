// The sweep over the stock windows (库存管理): the six stock documents in place, their finders,
// the stock list and the month-end.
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

TEST_F(SweepFixture, StockWindows)
{
    sweepBranches({QStringLiteral("库存管理")}, extras(), leftOut);
}
