// The base of every interface that crosses a module boundary, and the way to ask an
// object for one.
//
// An interface is an abstract class with a fixed GUID (static member `Guid`). Objects
// answer a query by GUID through the virtual QueryInterface, so a caller finds an
// interface of an object built in another module without knowing its class.
// Interface pointers never own: nobody deletes an object through one (the destructors
// are protected), and taking or dropping a pointer creates or frees nothing. The
// object lives as long as its owner keeps it.
//
// Interfaces derive virtually from their parents, so an object that implements several
// of them holds one `ICommon` and one `IInterface`; a query for a parent therefore has
// exactly one answer.
#pragma once

#include "Guid.h"
#include "InterfacesExport.h"

#include <QObject>

#include <type_traits>

class INTERFACES_EXPORT IInterface
{
public:
    static constexpr GUID Guid = GUID::fromText("{00000000-0000-0000-C000-000000000046}");

    // Writes the requested interface of this object to *out and answers true, or
    // writes nullptr and answers false. The pointer written is already adjusted to the
    // interface asked for: cast the void* straight to that interface's type.
    virtual bool QueryInterface(const IID &iid, void **out) = 0;

protected:
    IInterface() = default;
    IInterface(const IInterface &) = default;
    IInterface &operator=(const IInterface &) = default;
    virtual ~IInterface(); // out of line: keeps one type identity for all modules
};

// The object behind a QObject, when it implements interfaces.
inline IInterface *AsInterface(QObject *object)
{
    return object ? dynamic_cast<IInterface *>(object) : nullptr;
}

namespace intf_detail {
template <class>
inline constexpr bool always_false = false;

// Any object pointer to its IInterface: directly when its class implements interfaces,
// else through its QObject (a window known only as a widget).
template <class Obj>
IInterface *asInterface(Obj *object)
{
    if constexpr (std::is_convertible_v<Obj *, IInterface *>)
        return object;
    else if constexpr (std::is_convertible_v<Obj *, QObject *>)
        return AsInterface(static_cast<QObject *>(object));
    else
        static_assert(always_false<Obj>, "Supports() needs an interface or a QObject");
}

inline bool query(IInterface *object, const IID &iid, void **out)
{
    void *found = nullptr;
    const bool ok = object && object->QueryInterface(iid, &found) && found;
    if (out)
        *out = ok ? found : nullptr;
    return ok;
}

template <class T>
concept Interface = requires { T::Guid; };
} // namespace intf_detail

// Asks an object (an interface, or a QObject such as a window) for the interface `iid`.
// On failure *out becomes nullptr. The pointer written is adjusted to that interface.
template <class Obj>
bool Supports(Obj *object, const IID &iid, void **out)
{
    return intf_detail::query(intf_detail::asInterface(object), iid, out);
}

// Typed forms: `IMainForm *mf; if (Supports(obj, IMainForm::Guid, mf)) ...` or
// `Supports(obj, mf)`. A GUID that is not T's is refused.
template <intf_detail::Interface T, class Obj>
bool Supports(Obj *object, const IID &iid, T *&out)
{
    void *found = nullptr;
    const bool ok = iid == T::Guid && Supports(object, iid, &found);
    out = ok ? static_cast<T *>(found) : nullptr;
    return ok;
}

template <intf_detail::Interface T, class Obj>
bool Supports(Obj *object, T *&out)
{
    return Supports(object, T::Guid, out);
}

// True when the object implements the interface (no pointer wanted).
template <class Obj>
bool Supports(Obj *object, const IID &iid)
{
    return Supports(object, iid, static_cast<void **>(nullptr));
}
