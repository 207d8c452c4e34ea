// A stand-in "Report.dll" for the tests: records each call on the first data set it gets
// (dynamic properties), and raises an error from the designer entry.
#include "PlatformTypes.h"

#include "platform/core/ClientDataSet.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

extern "C" {

Q_DECL_EXPORT void ssInitAppHandle(QWidget*)
{
    throw std::runtime_error("ignored by the caller");
}

Q_DECL_EXPORT void ssDataSetReportPrint(const QString* t1, const QString* t2, const QString* t3,
                                        const TDataSetList* dataSets, const QStringList* vars)
{
    if (dataSets->isEmpty())
        return;
    plat::ClientDataSet* ds = dataSets->first();
    ds->setProperty("printed", QStringList{*t1, *t2, *t3, vars->join(QLatin1Char(',')),
                                           QString::number(dataSets->size())});
    ds->setProperty("controlsOffWhilePrinting", ds->controlsDisabled());
}

Q_DECL_EXPORT void ssDataSetReportDesign(const QString*, const QString*, const QString*, const TDataSetList*,
                                         const QStringList*)
{
    throw std::runtime_error("designer failed");
}

}
