// Print layouts of reports in "WageRep.ini": one section per report (its title), the page
// layout under 86 keys with their defaults, and named grid-print schemes. Each call opens the
// file, reads or writes, and releases it.
#pragma once

#include "SharedTypes.h"

#include <QString>
#include <QStringList>

// Every field of the report's page layout, defaults for what the section lacks. Always true.
bool LoadPrintLayoutFile(const QString& fileName, const QString& report, RptInfoEx& info);
// Writes all 86 keys; header and footer texts lose their line breaks (lines joined directly).
void SavePrintLayoutFile(const QString& fileName, const QString& report, const RptInfoEx& info);
// Deletes the 86 keys; other keys of the section stay.
void DeletePrintLayoutFile(const QString& fileName, const QString& report);
// The scheme names of the report into schemes, and the scheme named `scheme` (ASCII letters
// compared without case, the last of equal names) into info; false when there is none.
bool LoadGridPrintSetupFile(const QString& fileName, const QString& report, const QString& scheme, RptInfo& info,
                            QStringList& schemes);
// The 86 key names in the order they are written (a font stands for its five keys).
QStringList PrintLayoutKeys();
