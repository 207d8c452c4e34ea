// The sweep over the system windows (系统管理) the menu opens.
#include "SweepFixture.h"

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why.
const QList<LeftOut> leftOut = {
    {"$RELOGON", "a road out of every box of every window's sweep (its question, then each window's close step)"},
    {"$EXITSYSTEM", "a road out of every box of every window's sweep (the program's exit asks each window's own question)"},
    {"$LOCKSYSTEM", "the lock box holds only the password and has no way out but the password; it holds no typed work"},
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
