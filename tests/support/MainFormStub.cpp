/*
 * Answers the stub main window's lookups: its own widget, no MDI children, and dialog and module
 * classes resolved by name through the class registry.
 */
#include "MainFormStub.h"

#include "ClassRegistry.h"
#include "CommonDlg.h"

#include <QWidget>

QWidget *MainFormStub::GetHandle()
{
    return dynamic_cast<QWidget *>(this);
}

bool MainFormStub::FindMDIChild(const QString &, plat::Form *&Form)
{
    Form = nullptr;
    return false;
}

QString MainFormStub::GetCommonDlgClassName(TCommonDlgType Dlg)
{
    return QString::fromLatin1(CommonDlgType[Dlg].ClassName);
}

// Windows are found by class name among the classes registered in the test program.
TComponentClass MainFormStub::GetModuleClass(const QString &, const QString &ClassName, bool)
{
    return ClassRegistry::Find(ClassName);
}

TComponentClass MainFormStub::GetCommonDlgClass(TCommonDlgType Dlg, bool)
{
    // Looks up the same name that GetCommonDlgClassName returns for this dialog type.
    return ClassRegistry::Find(QString::fromLatin1(CommonDlgType[Dlg].ClassName));
}
