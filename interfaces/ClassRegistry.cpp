// Process-wide class registry: name (case folded) -> registered entries, newest last.
#include "ClassRegistry.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
struct Registry
{
    QMutex mutex;
    QHash<QString, QList<TComponentClass>> byName;
};

Registry &registry()
{
    // Built on first use, so static registrars in modules can register whatever the order in which
    // static objects are constructed.
    static Registry r;
    return r;
}

QString key(const QString &name)
{
    // Trimmed and case-folded, so " TFmX" and "tfmx" share one key.
    return name.trimmed().toCaseFolded();
}
} // namespace

namespace ClassRegistry {

void Register(TComponentClass cls)
{
    // Null entries and entries without a name are never registered.
    if (!cls || cls->ClassName.trimmed().isEmpty())
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // Appended last, and Find returns the last entry, so the newest registration of a name wins.
    r.byName[key(cls->ClassName)].append(cls);
}

void Unregister(TComponentClass cls)
{
    if (!cls)
        return;
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const QString k = key(cls->ClassName);
    auto it = r.byName.find(k);
    if (it == r.byName.end())
        return;
    // Removes by pointer, so same-name entries of other modules stay registered.
    it->removeAll(cls);
    // An emptied name is erased, so Names never lists it.
    if (it->isEmpty())
        r.byName.erase(it);
}

TComponentClass Find(const QString &className)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    const auto it = r.byName.constFind(key(className));
    if (it == r.byName.constEnd() || it->isEmpty())
        return nullptr;
    return it->last();
}

QStringList Names()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    QStringList names;
    for (const auto &entries : std::as_const(r.byName))
        if (!entries.isEmpty())
            names << entries.last()->ClassName;
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace ClassRegistry

// The classes are copied into the vector first and the registry keeps pointers into that copy, so
// the vector must not change size while registered.
ClassRegistrar::ClassRegistrar(std::initializer_list<ComponentClass> classes)
    : m_classes(classes)
{
    for (const ComponentClass &c : m_classes)
        ClassRegistry::Register(&c);
}

ClassRegistrar::~ClassRegistrar()
{
    // Unregisters the same element pointers that the constructor registered.
    for (const ComponentClass &c : m_classes)
        ClassRegistry::Unregister(&c);
}
