/*
 * Stores the sheet grid's column layout in the program file wageLayout.ini, under a section the
 * caller chooses.
 */
#include "SheetLayout.h"
#include "ProgramFiles.h"

#include "DataGrid.h"
#include "Environment.h"
#include "IniFile.h"
#include "interfaces/MainIntf.h"

#include <QDir>

QString wage::sheetLayoutFile(ICommonFunction *cf)
{
    return keskar::programFile(cf, QStringLiteral("wageLayout.ini"));
}

void wage::restoreSheetLayout(plat::DataGrid &grid, const QString &file, const QString &section)
{
    const plat::IniFile ini(file);
    grid.restoreColumnLayout(ini, section);
}

void wage::saveSheetLayout(plat::DataGrid &grid, const QString &file, const QString &section)
{
    // Not const, unlike in restore, because saving writes into the file.
    plat::IniFile ini(file);
    grid.saveColumnLayout(ini, section);
}
