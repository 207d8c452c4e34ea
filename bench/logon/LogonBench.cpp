// The logon road and window opening of the real main window, with the real modules, against
// the in-process stand-in server on a fresh demo database.
//
//   BM_Logon              logon accepted -> main window with its menus, settings and log entry
//   BM_OpenLogViewer      a menu entry's window (the operation-log viewer) opened and closed
//   BM_ReopenOpenWindow   the same entry while its window is open: the window comes forward
#include "../OffscreenBenchMain.h"
#include "MainForm.h"
#include "MainWindowTesting.h"

#include "platform/core/Environment.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/TxAction.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Shell {
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> main;
    QStringList boxes;

    Shell()
    {
        // The stand-in server and its demo database are the machine room's, made before the
        // clock starts: a logon finds them running.
        zentor::TestServer::instance();
        QDir(dir.path()).mkpath(QStringLiteral("xml"));
        plat::setProgramFolder(dir.path());
        plat::setModalHandler([this](const plat::ModalRequest &r, QVariant *) {
            boxes << r.text + r.className;
            return int(plat::IdNo);
        });
        main = std::make_unique<TfmMain>(QStringList{QStringLiteral(PR_BIN_DIR "/Lib/")});
        main->setLogonHandler(demoLogon);
    }
    ~Shell()
    {
        main->shutdown();
        main.reset();
        plat::setModalHandler({});
        plat::setProgramFolder(QString());
    }
    TxAction *entry(const QString &cls)
    {
        for (TxAction *a : main->menuActions())
            if (a->FModuleFile.endsWith(QLatin1Char(';') + cls))
                return a;
        return nullptr;
    }
};

void BM_Logon(benchmark::State &state)
{
    Shell shell;
    for (auto _ : state) {
        if (!shell.main->FormShow()) {
            state.SkipWithError("the logon failed");
            break;
        }
    }
    if (!shell.boxes.isEmpty())
        state.SkipWithError(shell.boxes.join(QLatin1Char('|')).toStdString().c_str());
}

void BM_OpenLogViewer(benchmark::State &state)
{
    Shell shell;
    shell.main->FormShow();
    TxAction *logViewer = shell.entry(QStringLiteral("TFmQueryLog"));
    if (!logViewer) {
        state.SkipWithError("no log viewer in the menu");
        return;
    }
    for (auto _ : state) {
        logViewer->trigger();
        plat::Form *open = nullptr;
        if (!shell.main->FindMDIChild(QStringLiteral("TFmQueryLog"), open)) {
            state.SkipWithError("the log viewer did not open");
            break;
        }
        open->close();
        flushEvents();
    }
}

void BM_ReopenOpenWindow(benchmark::State &state)
{
    Shell shell;
    shell.main->FormShow();
    TxAction *logViewer = shell.entry(QStringLiteral("TFmQueryLog"));
    if (!logViewer) {
        state.SkipWithError("no log viewer in the menu");
        return;
    }
    logViewer->trigger();
    for (auto _ : state)
        logViewer->trigger();
    flushEvents();
}

} // namespace

BENCHMARK(BM_Logon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLogViewer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReopenOpenWindow)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchmarksOffscreen(argc, argv);
}
