// The outside report library "Report.dll": loaded by name for every single print call, one
// entry called, then unloaded. The entries are plain C symbols taking pointers to our types:
//
//   void ssInitAppHandle(QWidget* mainWindow);                                   optional
//   void ssFreeAppHandle();                                                      optional
//   void ssPrintGrid(const QString* title, plat::DataGrid* grid);
//   void ssPrintDataSet(const QString* title, plat::ClientDataSet* dataSet);
//   void ssDataSetReportPrint(const QString* t1, const QString* t2, const QString* t3,
//                             const TDataSetList* dataSets, const QStringList* vars);
//   void ssDataSetReportDesign(same arguments as ssDataSetReportPrint);
//   void ssDataSetReportPrintFromFile(const QString* t1, const QString* t2,
//                                     const TDataSetList* dataSets, const QStringList* vars);
#pragma once

#include "PlatformTypes.h"

#include <QString>
#include <QStringList>

#include <functional>

using ssInitAppHandleFn = void (*)(QWidget*);
using ssFreeAppHandleFn = void (*)();
using ssPrintGridFn = void (*)(const QString*, plat::DataGrid*);
using ssPrintDataSetFn = void (*)(const QString*, plat::ClientDataSet*);
using ssDataSetReportFn = void (*)(const QString*, const QString*, const QString*, const TDataSetList*,
                                   const QStringList*);
using ssDataSetReportFromFileFn = void (*)(const QString*, const QString*, const TDataSetList*, const QStringList*);

enum class ReportEntry { PrintGrid, PrintDataSet, DataSetReportPrint, DataSetReportDesign, DataSetReportPrintFromFile };

const char* ReportEntryName(ReportEntry entry);

// Where the library is looked for: the program folder, then its "Lib" and "bin" folders.
QStringList ReportLibSearchPath();

// One library call: load, ssInitAppHandle (its errors ignored), the entry when the library has
// it, ssFreeAppHandle, unload; an error of the entry reaches the caller after the unload.
// A library that cannot be loaded shows "Can Not Load Dll File  [report.dll] " ("System Info").
void ReportLibCall(ReportEntry entry, const std::function<void(void*)>& callEntry);
