// The process-wide registry of window classes by name.
//
// A run-time module holds one static ClassRegistrar listing its window classes: loading
// the module (its static objects are constructed) adds them, unloading it removes them.
// The shell finds a class by the name in a module string, ignoring letter case, and
// creates the window through the entry's factory with an owner.
//
//   // in one .cpp of the module
//   static const ClassRegistrar registrar{PR_CLASS(TFmReminder), PR_CLASS(TFmAbill)};
//
// PR_CLASS(T) needs a constructor T(QObject *owner), T(QWidget *parent) or T(); other
// constructors register with an explicit factory: ComponentClass{"TFmX", &makeFmX}.
#pragma once

#include "InterfacesExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>
#include <type_traits>
#include <vector>

// Creates a window of the class. The owner is the object whose lifetime bounds the
// window (the application, the common-function object), or nullptr.
using TComponentFactory = QWidget *(*)(QObject *owner);

struct ComponentClass
{
    QString ClassName;
    TComponentFactory Create = nullptr;

    QWidget *createInstance(QObject *owner) const { return Create ? Create(owner) : nullptr; }
};

// A class reference as the shell hands it out: a pointer into a registered entry. It is
// valid while the module that registered it stays loaded.
using TComponentClass = const ComponentClass *;

template <class T>
QWidget *CreateComponent(QObject *owner)
{
    if constexpr (std::is_constructible_v<T, QObject *>)
        return new T(owner);
    else if constexpr (std::is_constructible_v<T, QWidget *>)
        return new T(qobject_cast<QWidget *>(owner));
    else
        return new T();
}

#define PR_CLASS(T) ComponentClass{QStringLiteral(#T), &CreateComponent<T>}

namespace ClassRegistry {
// Adds a class; a later registration of the same name hides the earlier one until it
// is removed.
INTERFACES_EXPORT void Register(TComponentClass cls);
// Removes exactly this entry (what a module's unloading does).
INTERFACES_EXPORT void Unregister(TComponentClass cls);
// The class registered under the name, letter case ignored; nullptr when none.
INTERFACES_EXPORT TComponentClass Find(const QString &className);
// Names of every registered class, as registered.
INTERFACES_EXPORT QStringList Names();
} // namespace ClassRegistry

// Registers its classes for as long as it exists: a module keeps one as a static object.
class INTERFACES_EXPORT ClassRegistrar
{
public:
    ClassRegistrar(std::initializer_list<ComponentClass> classes);
    ~ClassRegistrar();
    ClassRegistrar(const ClassRegistrar &) = delete;
    ClassRegistrar &operator=(const ClassRegistrar &) = delete;

private:
    std::vector<ComponentClass> m_classes;
};
