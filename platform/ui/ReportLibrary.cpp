/*
 * Loads the report library anew for each call, runs one entry point and unloads it again.
 * callEntry searches the folders in order, calls the optional init hook with the active window,
 * runs the caller's lambda with the resolved entry, then calls the optional free hook and unloads.
 * The five print wrappers only cast the entry to its function type and pass the addresses of their
 * arguments. Those arguments must stay valid only during the call, because the library is gone
 * afterwards.
 */
#include "ReportLibrary.h"

#include "Environment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

namespace plat::report {

QString libraryFileName()
{
    return QStringLiteral("Report.dll");
}

QStringList searchFolders()
{
    const QString base = programFolder();
    // The paths are joined by plain concatenation, with no separator added after programFolder().
    return {base, base + QStringLiteral("Lib/"), base + QStringLiteral("bin/")};
}

QString notLoadedText()
{
    return QStringLiteral("Can Not Load Dll File  [report.dll] ");
}

QString notLoadedCaption()
{
    return QStringLiteral("System Info");
}

CallResult callEntry(const char *entry, const std::function<void(void *)> &call, QString *loadError)
{
    QLibrary lib;
    bool loaded = false;
    QString error;
    // In each folder the first file whose name matches regardless of case is tried. If it fails to
    // load, its error is kept and the next folder is tried. The caller sees the last load error,
    // or "not found" when no folder held the file.
    for (const QString &dir : searchFolders()) {
        QString path;
        for (const QString &name : QDir(dir).entryList(QDir::Files))
            if (name.compare(libraryFileName(), Qt::CaseInsensitive) == 0) {
                path = dir + name;
                break;
            }
        if (path.isEmpty())
            continue;
        lib.setFileName(path);
        if (lib.load()) {
            loaded = true;
            break;
        }
        error = lib.errorString();
    }
    if (!loaded) {
        if (loadError)
            *loadError = error.isEmpty() ? QStringLiteral("%1 not found").arg(libraryFileName()) : error;
        return CallResult::NotLoaded;
    }
    if (auto init = reinterpret_cast<InitAppHandleFn>(lib.resolve("ssInitAppHandle"))) {
        try {
            // The active window may be null; init still runs.
            init(QApplication::activeWindow());
        } catch (...) {
            // an error of the initialisation is ignored
        }
    }
    void *fn = reinterpret_cast<void *>(lib.resolve(entry));
    // An exception from the entry is held back so the free hook and the unload still run. An
    // exception from the free hook is reported only when the entry did not throw.
    std::exception_ptr failure;
    if (fn) {
        try {
            call(fn);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (auto fin = reinterpret_cast<FreeAppHandleFn>(lib.resolve("ssFreeAppHandle"))) {
        try {
            fin();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    lib.unload();
    if (failure)
        std::rethrow_exception(failure);
    // A missing entry still runs init and free, then reports NoEntry.
    return fn ? CallResult::Done : CallResult::NoEntry;
}

CallResult printGrid(const QString &title, DataGrid *grid)
{
    return callEntry("ssPrintGrid", [&](void *f) { reinterpret_cast<PrintGridFn>(f)(&title, grid); });
}

CallResult printDataSet(const QString &title, ClientDataSet *ds)
{
    return callEntry("ssPrintDataSet", [&](void *f) { reinterpret_cast<PrintDataSetFn>(f)(&title, ds); });
}

CallResult dataSetReportPrint(const QString &t1, const QString &t2, const QString &t3,
                              const QList<ClientDataSet *> &dataSets, const QStringList &vars)
{
    return callEntry("ssDataSetReportPrint",
                     [&](void *f) { reinterpret_cast<DataSetReportFn>(f)(&t1, &t2, &t3, &dataSets, &vars); });
}

CallResult dataSetReportDesign(const QString &t1, const QString &t2, const QString &t3,
                               const QList<ClientDataSet *> &dataSets, const QStringList &vars)
{
    return callEntry("ssDataSetReportDesign",
                     [&](void *f) { reinterpret_cast<DataSetReportFn>(f)(&t1, &t2, &t3, &dataSets, &vars); });
}

CallResult dataSetReportPrintFromFile(const QString &t1, const QString &t2, const QList<ClientDataSet *> &dataSets,
                                      const QStringList &vars)
{
    return callEntry("ssDataSetReportPrintFromFile",
                     [&](void *f) { reinterpret_cast<DataSetReportFromFileFn>(f)(&t1, &t2, &dataSets, &vars); });
}

} // namespace plat::report
