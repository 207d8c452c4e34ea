// The outside report library; see ReportLib.h.
#include "ReportLib.h"

#include "Dialogs.h"

#include "Application.h"

#include "platform/core/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <dlfcn.h>

const char* ReportEntryName(ReportEntry entry)
{
    switch (entry) {
    case ReportEntry::PrintGrid:
        return "ssPrintGrid";
    case ReportEntry::PrintDataSet:
        return "ssPrintDataSet";
    case ReportEntry::DataSetReportPrint:
        return "ssDataSetReportPrint";
    case ReportEntry::DataSetReportDesign:
        return "ssDataSetReportDesign";
    case ReportEntry::DataSetReportPrintFromFile:
        return "ssDataSetReportPrintFromFile";
    }
    // Reached only by a value outside the listed entries.
    return "";
}

QStringList ReportLibSearchPath()
{
    const QString dir = plat::programFolder();
    // The subfolders are appended without a separator, so the program folder is expected to end in
    // one.
    return {dir, dir + QStringLiteral("Lib/"), dir + QStringLiteral("bin/")};
}

namespace {

void* openReportLib()
{
    for (const QString& dir : ReportLibSearchPath()) {
        // The file name ignores letter case, as module file names do.
        const QStringList hits = QDir(dir).entryList({QStringLiteral("report.dll")}, QDir::Files);
        for (const QString& hit : hits) {
            // Only a name equal to report.dll in any letter case is opened; folders are tried in
            // search-path order and the first file dlopen accepts is used.
            if (hit.compare(QLatin1String("report.dll"), Qt::CaseInsensitive) != 0)
                continue;
            // RTLD_NOW resolves every symbol at load, so a library with an unresolvable dependency
            // fails here and the next candidate is tried.
            if (void* h = dlopen(QFile::encodeName(dir + hit).constData(), RTLD_NOW | RTLD_LOCAL))
                return h;
        }
    }
    return nullptr;
}

}  // namespace

void ReportLibCall(ReportEntry entry, const std::function<void(void*)>& callEntry)
{
    void* lib = openReportLib();
    if (!lib) {
        plat::messageBox(QStringLiteral("Can Not Load Dll File  [report.dll] "), QStringLiteral("System Info"),
                         plat::MbOk | plat::MbIconError);
        return;
    }
    // A library without ssInitAppHandle skips initialisation.
    if (auto init = reinterpret_cast<ssInitAppHandleFn>(dlsym(lib, "ssInitAppHandle"))) {
        try {
            init(qobject_cast<QWidget*>(ApplicationMainForm()));
        } catch (...) {
            // an error of the initialisation is ignored
        }
    }
    // The entry's error is held so that ssFreeAppHandle and the unload still run before it is
    // rethrown.
    std::exception_ptr failure;
    // A library without the requested entry calls nothing and reports no error.
    if (void* fn = dlsym(lib, ReportEntryName(entry))) {
        try {
            callEntry(fn);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (auto done = reinterpret_cast<ssFreeAppHandleFn>(dlsym(lib, "ssFreeAppHandle"))) {
        try {
            done();
        } catch (...) {
            // When both fail, the entry's error is the one rethrown.
            if (!failure)
                failure = std::current_exception();
        }
    }
    // Closed on every path once the library has loaded, before any error reaches the caller.
    dlclose(lib);
    if (failure)
        std::rethrow_exception(failure);
}
