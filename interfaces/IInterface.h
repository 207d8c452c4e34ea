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

// Asks an object for the interface `iid`. On failure *out becomes nullptr.
inline bool Supports(IInterface *object, const IID &iid, void **out)
{
    void *found = nullptr;
    const bool ok = object && object->QueryInterface(iid, &found) && found;
    if (out)
        *out = ok ? found : nullptr;
    return ok;
}

inline bool Supports(QObject *object, const IID &iid, void **out)
{
    return Supports(AsInterface(object), iid, out);
}

// Typed forms: `IMainForm *mf; if (Supports(obj, IMainForm::Guid, mf)) ...` or
// `Supports(obj, mf)`. T must be the interface whose GUID is asked for.
template <class T, class Obj>
bool Supports(Obj *object, const IID &iid, T *&out)
{
    void *found = nullptr;
    const bool ok = iid == T::Guid && Supports(object, iid, &found);
    out = ok ? static_cast<T *>(found) : nullptr;
    return ok;
}

template <class T, class Obj>
bool Supports(Obj *object, T *&out)
{
    return Supports(object, T::Guid, out);
}

// True when the object implements the interface (no pointer wanted).
template <class Obj>
bool Supports(Obj *object, const IID &iid)
{
    void *found = nullptr;
    return Supports(object, iid, &found);
}
