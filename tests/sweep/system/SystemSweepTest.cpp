// The sweep over the system windows (系统管理) the menu opens: the operation log, and the dialogs
// the system commands run (the password change, the account sets' management password, the
// about box). The account-set manager behind the management password holds names and paths
// only; the logon window, which the program shows before any menu, holds a server address, a
// name and a password: neither has a box that refuses text.
#include "SweepFixture.h"

using namespace sweep;

namespace {

// Windows of these branches the sweep leaves out, each with why.
const QList<LeftOut> leftOut = {
    {"$RELOGON", "a road out of every box of every window's sweep (its question, then each window's close step)"},
    {"$EXITSYSTEM", "a road out of every box of every window's sweep (the program's exit asks each window's own question)"},
    {"$LOCKSYSTEM", "a road out of every box of every window's sweep (unlocked by the password typed where the keys are); its own 确定 is swept below"},
};

QList<WindowExtras> extras()
{
    QList<WindowExtras> out;
    return out;
}

} // namespace

TEST_F(SweepFixture, SystemWindows)
{
    sweepBranches("system", extras(), leftOut);
}

// Every branch of the product's menu is swept by one of the sweep's programs: a branch added to
// the menu and to no program fails here.
TEST_F(SweepFixture, EveryBranchOfTheMenuIsSwept)
{
    const QStringList missing = branchesNoProgramSweeps();
    EXPECT_TRUE(missing.isEmpty()) << "branches of the menu no sweep program sweeps: " << missing.join(QStringLiteral(", ")).toStdString();
}

// The logon box offers the name remembered from the last logon selected, so a name typed over it
// replaces it ("adminadmin" otherwise).
TEST_F(SweepFixture, TheLogonAsTheRelogonShowsIt)
{
    sweepTheLogon();
}

// The lock refuses what is not the password, saying why, the keys in its box with the text
// selected; the password typed where the keys are unlocks it.
TEST_F(SweepFixture, TheLockAsItsCommandShowsIt)
{
    sweepTheLock();
}
