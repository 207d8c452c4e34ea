// The sweep's program around one module: the real main window shown (offscreen), logged on to a
// fresh in-process demo server with every run-time module the build makes, its messages and
// modal windows answered at the seam, the server's database watched. A module's test lists the
// menu branches it sweeps, what its windows need beyond what the sweep finds, and the windows
// it leaves out with why; the fixture sweeps every entry of those branches and fails on each
// failure of the sweep, all of them reported together.
#pragma once

#include "Seam.h"
#include "StoreWatch.h"
#include "Sweep.h"

#include "MainForm.h"

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace sweep {

class SweepFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Sweeps every visible menu entry under the branches the program `program` sweeps (below),
    // except the windows left out; each left-out window must be in those branches.
    void sweepBranches(const char *program, const QList<WindowExtras> &extras, const QList<LeftOut> &leftOut);

    // Which program sweeps which branches of the menu, by their captions: every branch the
    // product's menu shows is one program's (checked by the system program).
    struct Program
    {
        const char *name;
        QStringList branches;
    };
    static const QList<Program> &programs();
    // The branches of the product's menu (the main window's menu bar) no program sweeps.
    QStringList branchesNoProgramSweeps() const;

    // The logon dialog as 重新登录 shows it, with the name remembered from the last logon:
    // it opens offering that name selected; then the demo administrator logs on again.
    void sweepTheLogon();
    // The lock as its command shows it: its 确定 pressed over what a clerk gets wrong (it stays
    // locked, saying why, the keys in its box), then the password typed where the keys are.
    void sweepTheLock();

    // Sweeps the dialogs the openers open from the window of menu entry `host`, and reports.
    void sweepOpenedFrom(const QString &host, const QList<WindowExtras::Opener> &openers, const QList<WindowExtras> &extras);

    std::unique_ptr<Seam> seam;
    std::unique_ptr<StoreWatch> store;
    std::unique_ptr<TfmMain> main;

private:
    QTemporaryDir m_dir;
};

} // namespace sweep
