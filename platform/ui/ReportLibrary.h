// The printing library "Report.dll" (an ELF shared object under the name the
// program has always looked for, like the run-time modules): loaded by name for
// every print call, one entry point called, unloaded again.
//
// The library (built from platform/report/, installed as bin/Report.dll) exports
// these C entry points, taking pointers to our own platform types:
//   ssInitAppHandle(QWidget *mainWindow)                        optional
//   ssFreeAppHandle()                                           optional
//   ssPrintGrid(const QString *title, plat::DataGrid *grid)
//   ssPrintDataSet(const QString *title, plat::ClientDataSet *ds)
//   ssDataSetReportPrint(const QString *t1, *t2, *t3, const QList<plat::ClientDataSet*> *, const QStringList *vars)
//   ssDataSetReportDesign(same arguments as ssDataSetReportPrint)
//   ssDataSetReportPrintFromFile(const QString *t1, *t2, const QList<plat::ClientDataSet*> *, const QStringList *vars)
//
// A missing library makes each call return NotLoaded; the caller shows the
// "System Info" box. A missing entry does nothing. An error raised by
// ssInitAppHandle is ignored; one raised by the entry reaches the caller after
// ssFreeAppHandle has run and the library is unloaded.
#pragma once

#include "PlatformUiExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace plat {

class ClientDataSet;
class DataGrid;

namespace report {

using InitAppHandleFn = void (*)(QWidget *);
using FreeAppHandleFn = void (*)();
using PrintGridFn = void (*)(const QString *, DataGrid *);
using PrintDataSetFn = void (*)(const QString *, ClientDataSet *);
using DataSetReportFn = void (*)(const QString *, const QString *, const QString *, const QList<ClientDataSet *> *,
                                 const QStringList *);
using DataSetReportFromFileFn = void (*)(const QString *, const QString *, const QList<ClientDataSet *> *,
                                         const QStringList *);

enum class CallResult { Done, NotLoaded, NoEntry };

// File name of the library ("Report.dll", letter case ignored when found) and
// the folders searched, in order: the program folder, its "Lib" and "bin" subfolders.
PLATFORMUI_EXPORT QString libraryFileName();
PLATFORMUI_EXPORT QStringList searchFolders();

// One library call: load, init, look the entry up and run `call` with it, free,
// unload. Exceptions of `call` are rethrown after unloading.
PLATFORMUI_EXPORT CallResult callEntry(const char *entry, const std::function<void(void *)> &call,
                                       QString *loadError = nullptr);

// The five calls of the print service.
PLATFORMUI_EXPORT CallResult printGrid(const QString &title, DataGrid *grid);
PLATFORMUI_EXPORT CallResult printDataSet(const QString &title, ClientDataSet *ds);
PLATFORMUI_EXPORT CallResult dataSetReportPrint(const QString &t1, const QString &t2, const QString &t3,
                                                const QList<ClientDataSet *> &dataSets, const QStringList &vars);
PLATFORMUI_EXPORT CallResult dataSetReportDesign(const QString &t1, const QString &t2, const QString &t3,
                                                 const QList<ClientDataSet *> &dataSets, const QStringList &vars);
PLATFORMUI_EXPORT CallResult dataSetReportPrintFromFile(const QString &t1, const QString &t2,
                                                        const QList<ClientDataSet *> &dataSets, const QStringList &vars);

// The box the callers show when the library cannot be loaded.
PLATFORMUI_EXPORT QString notLoadedText();    // "Can Not Load Dll File  [report.dll] "
PLATFORMUI_EXPORT QString notLoadedCaption(); // "System Info"

} // namespace report
} // namespace plat
