// The clock and the program folder, injectable so that tests can fix them; the user's own
// folder for the files a user writes.
//
// Everything that stamps a time (bill numbers, log entries, report dates) asks
// plat::Clock::now(); everything that builds a path to a file installed beside
// the program ("WageRep.ini", "LayoutCfg.ini", "xml/...") starts from
// plat::programFolder().
#pragma once

#include "PlatformExport.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace plat {

class PLATFORM_EXPORT Clock
{
public:
    // The current local date and time (the injected source when one is set).
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Milliseconds of a monotonic tick counter (the injected source when set).
    static qint64 tick();

    // Replace the sources; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
    static void setTickSource(std::function<qint64()> source);
};

// The program folder with a trailing "/": the folder of the executable unless
// set otherwise. Files the program keeps beside itself live here.
PLATFORM_EXPORT QString programFolder();
// Overrides the program folder (tests point it at a temporary folder); an
// empty text restores the default. A missing trailing "/" is added.
PLATFORM_EXPORT void setProgramFolder(const QString &folder);

// The user's own folder for the files they write: the documents folder when the user has one,
// else the home folder; never the program folder.
PLATFORM_EXPORT QString userDocumentsFolder();
// The file a name the user typed stands for: a path from the root as it is; a bare name (or a
// path without its root) in userDocumentsFolder(), never in the working (program) folder.
PLATFORM_EXPORT QString userFilePath(const QString &typed);

} // namespace plat
