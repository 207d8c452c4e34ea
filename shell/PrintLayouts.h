// "WageRep.ini": the page layout of every report (one section per report title)
// and its named grid-print schemes.
#pragma once

#include "interfaces/SharedTypes.h"

#include <QString>
#include <QStringList>

namespace plat {
class GridPrinter;
}

namespace shell {

// Every field of the report's page layout; absent keys give the defaults.
void loadPrintLayout(const QString &iniPath, const QString &report, RptInfoEx &info);
// Writes the 86 keys; a header or footer text on several lines is stored as one.
// Raises plat::IniWriteError when the file cannot be written.
void savePrintLayout(const QString &iniPath, const QString &report, const RptInfoEx &info);
// Erases the 86 keys; the section and its other keys stay.
void deletePrintLayout(const QString &iniPath, const QString &report);
// The names of the 86 keys, in the order they are written.
QStringList printLayoutKeys();

// The scheme names of the report into schemes, and the named scheme (ASCII letter
// case ignored; the last of equal names counts) into info. False when there is none.
bool loadGridPrintSetup(const QString &iniPath, const QString &report, const QString &scheme, RptInfo &info,
                        QStringList &schemes);

// Copies a grid-print scheme into a grid printer: the texts before and after
// the grid, the margins (millimetres), the page header and footer texts, the
// font name, and each option whose flag is on.
void applyGridPrintSetup(const RptInfo &info, plat::GridPrinter &printer);

} // namespace shell
