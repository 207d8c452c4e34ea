/*
 * Joins a file name to the common functions' app path, or to plat::programFolder without them.
 */
#include "ProgramFiles.h"

#include "Environment.h"
#include "interfaces/MainIntf.h"

#include <QDir>

namespace keskar {

QString programFile(ICommonFunction *cf, const QString &name)
{
    return QDir(cf ? cf->GetAppPath() : plat::programFolder()).filePath(name);
}

} // namespace keskar
