#include "TestShellBase.h"

#include "ClassRegistry.h"
#include "CommonDlg.h"

bool TestShellBase::FindMDIChild(const QString &, plat::Form *&Form)
{
    Form = nullptr;
    return false;
}

QString TestShellBase::GetCommonDlgClassName(TCommonDlgType t)
{
    return QString::fromLatin1(CommonDlgType[t].ClassName);
}

// Windows are found by class name among the classes registered in the test program.
TComponentClass TestShellBase::GetModuleClass(const QString &, const QString &ClassName, bool)
{
    return ClassRegistry::Find(ClassName);
}

TComponentClass TestShellBase::GetCommonDlgClass(TCommonDlgType t, bool)
{
    return ClassRegistry::Find(QString::fromLatin1(CommonDlgType[t].ClassName));
}
