/*
 * Loads shared-object modules by file name from a list of search folders and looks up window
 * classes in the process-wide class registry. LoadModule first checks, by exact requested name,
 * whether the module was asked for before; if not, loadFile resolves the name to a canonical path
 * through findModuleFile and reuses the handle when that path is already loaded. Otherwise it
 * records the registry's names, calls dlopen, and keeps the classes that appeared in a Loaded
 * record. Errors thrown by loadFile are caught in LoadModule and shown in one box. unloadAll,
 * which the destructor also runs, calls dlclose on every handle in loading order and empties both
 * lists.
 */
#include "PackageMgr.h"

#include "platform/core/Environment.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <dlfcn.h>

#include <stdexcept>

QStringList TPackageMgr::defaultSearchFolders()
{
    // Folders are built by plain concatenation, so "Lib/" follows directly whatever
    // programFolder() returns.
    const QString app = plat::programFolder();
    return {app, app + QStringLiteral("Lib/"), app + QStringLiteral("bin/")};
}

TPackageMgr::TPackageMgr(QStringList searchFolders) : m_folders(std::move(searchFolders)) {}

TPackageMgr::~TPackageMgr()
{
    unloadAll();
}

QString TPackageMgr::loadErrorText(const QString &name, const QString &error)
{
    return QStringLiteral("装载包 ") + name + QStringLiteral(" 出错 !!! \r") + error;
}

void TPackageMgr::showLoadError(const QString &name, const QString &error)
{
    plat::messageBox(loadErrorText(name, error), QStringLiteral("非法错误"), plat::MbOk | plat::MbIconError);
}

QString TPackageMgr::findModuleFile(const QString &moduleFile) const
{
    // A module string names a file, never a path.
    if (moduleFile.isEmpty() || moduleFile.contains(QLatin1Char('/')) || moduleFile == QLatin1String(".")
        || moduleFile == QLatin1String(".."))
        return QString();
    // Folders are tried in list order and the first one holding a match decides. Within a folder
    // an exact spelling beats a case-insensitive one.
    for (const QString &folder : m_folders) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        const QString exact = dir.filePath(moduleFile);
        // The canonical path resolves links and spelling, so loadFile can tell when two requested
        // names lead to one file.
        if (QFileInfo(exact).isFile())
            return QFileInfo(exact).canonicalFilePath();
        // Only readable regular files are compared, and the first entry in entryList order that
        // equals moduleFile ignoring case is taken.
        const QStringList entries = dir.entryList(QDir::Files | QDir::Readable);
        for (const QString &e : entries)
            if (e.compare(moduleFile, Qt::CaseInsensitive) == 0)
                return QFileInfo(dir.filePath(e)).canonicalFilePath();
    }
    return QString();
}

void *TPackageMgr::loadFile(const QString &moduleFile)
{
    const QString path = findModuleFile(moduleFile);
    if (path.isEmpty())
        throw std::runtime_error(QStringLiteral("找不到模块文件 %1 (查找目录: %2)")
                                     .arg(moduleFile, m_folders.join(QStringLiteral("; ")))
                                     .toStdString());
    // The same file under another spelling of its name: one load, one handle.
    for (const Loaded &l : std::as_const(m_loaded))
        if (l.path == path)
            return l.handle;

    // Names present before loading are stored case-folded. Only names that are new in any case are
    // credited to this module, so a class that was already registered is never listed as the
    // module's own.
    QSet<QString> before;
    for (const QString &n : ClassRegistry::Names())
        before.insert(n.toCaseFolded());
    // Clearing dlerror first makes sure the message read after a failed dlopen belongs to this
    // call.
    dlerror();
    // RTLD_NOW makes a missing symbol fail here instead of at first use. RTLD_LOCAL keeps the
    // module's symbols out of the lookup for modules loaded later.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *err = dlerror();
        throw std::runtime_error(err ? err : "dlopen failed");
    }
    Loaded l;
    l.handle = handle;
    l.path = path;
    for (const QString &n : ClassRegistry::Names())
        if (!before.contains(n.toCaseFolded()))
            if (TComponentClass cls = ClassRegistry::Find(n))
                l.classes.append(cls);
    // A record is added only after dlopen succeeds, so a failure leaves m_loaded as it was.
    m_loaded.append(l);
    return handle;
}

TComponentClass TPackageMgr::LoadModule(const QString &moduleFile, const QString &className, bool keep)
{
    if (moduleFile.isEmpty() || className.isEmpty())
        return nullptr;
    // This comparison is case-sensitive. "A.bpl" and "a.bpl" both reach loadFile, get the same
    // handle through its path check, and leave two PackageList entries.
    bool known = false;
    for (const PackageList &p : std::as_const(m_packages))
        if (p.Name == moduleFile) {
            known = true;
            break;
        }
    if (!known) {
        try {
            void *handle = loadFile(moduleFile);
            QString path;
            // The path is recovered by matching the handle; the loop keeps the last match.
            for (const Loaded &l : std::as_const(m_loaded))
                if (l.handle == handle)
                    path = l.path;
            m_packages.append(PackageList{moduleFile, handle, keep, path});
        } catch (const std::exception &e) {
            showLoadError(moduleFile, QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    // The class is looked up in the whole registry, so a class registered by any loaded module
    // resolves, not only one from moduleFile.
    TComponentClass cls = ClassRegistry::Find(className);
    if (!cls) {
        // The class name is passed as the box's package name.
        showLoadError(className, QStringLiteral("找不到类 %1").arg(className));
        return nullptr;
    }
    return cls;
}

void TPackageMgr::unloadAll()
{
    for (const Loaded &l : std::as_const(m_loaded)) {
        if (!l.handle)
            continue;
        // The module's registrar takes its classes out when the module really goes.
        // A module the loader keeps resident (one of its symbols is still bound
        // elsewhere) keeps its classes too: they stay valid, and loading it again
        // finds them without running its registrar a second time.
        dlclose(l.handle);
    }
    // Both lists are emptied, so a later LoadModule loads the file again. unloadAll never reads
    // Loaded.classes.
    m_loaded.clear();
    for (PackageList &p : m_packages)
        p.Handle = nullptr;
    m_packages.clear();
}
