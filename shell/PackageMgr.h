// TPackageMgr: loads the program's run-time modules by file name and finds their
// window classes by name.
//
// A module is an ELF shared object named exactly as module strings name it
// ("Arnolt.bpl"). The file is looked for in the package manager's own search
// folders (program folder, Lib/, bin/), its name compared without regard to
// letter case, and loaded once with dlopen: loading it runs its static class
// registrar, which fills the process-wide class registry. A module stays loaded
// until the package manager is destroyed (or unloadAll() is called); before a
// module is unloaded every object made from it must be gone; its registrar takes
// its classes out of the registry when the module goes.
//
// Failures show one box captioned "非法错误" (through the program's dialog seam)
// and give no class.
#pragma once

#include "interfaces/ClassRegistry.h"

#include <QList>
#include <QString>
#include <QStringList>

class TPackageMgr
{
public:
    struct PackageList
    {
        QString Name;          // the module file name exactly as it was asked for
        void *Handle = nullptr;
        bool Keep = false;     // recorded, read by nothing: every module stays loaded
        QString Path;          // the file that was loaded
    };

    // The default search folders: the program folder, its Lib/ and its bin/.
    static QStringList defaultSearchFolders();

    explicit TPackageMgr(QStringList searchFolders = defaultSearchFolders());
    ~TPackageMgr();
    TPackageMgr(const TPackageMgr &) = delete;
    TPackageMgr &operator=(const TPackageMgr &) = delete;

    // Loads the module once and finds the class (letter case ignored). Empty names
    // give nothing silently; a module that cannot be loaded or a class that is not
    // registered shows the load-error box and gives nothing.
    TComponentClass LoadModule(const QString &moduleFile, const QString &className, bool keep);

    // The file of a module in the search folders, letter case ignored (an exact
    // match wins); empty when there is none.
    QString findModuleFile(const QString &moduleFile) const;

    const QList<PackageList> &packages() const { return m_packages; }
    QStringList searchFolders() const { return m_folders; }

    // Unregisters the classes of every loaded module and unloads it, in loading
    // order. Every window and object of a module must be gone before this.
    void unloadAll();

    // The text of the load-error box: "装载包 " + name + " 出错 !!! \r" + error.
    static QString loadErrorText(const QString &name, const QString &error);

private:
    struct Loaded
    {
        void *handle = nullptr;
        QString path;
        QList<TComponentClass> classes; // registered by the module when it loaded
    };

    void *loadFile(const QString &moduleFile); // throws std::runtime_error
    static void showLoadError(const QString &name, const QString &error);

    QStringList m_folders;
    QList<PackageList> m_packages;
    QList<Loaded> m_loaded; // one per distinct file, in loading order
};
