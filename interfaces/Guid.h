// GUID: the 128-bit identity of an interface, written as a compile-time constant
// from its registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
// Deliverables built apart find each other's interfaces by these values alone.
#pragma once

#include "InterfacesExport.h"

#include <QString>

#include <array>
#include <cstdint>

struct GUID
{
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    // Parses the braced text form at compile time; a malformed literal does not compile.
    static consteval GUID fromText(const char (&text)[39])
    {
        if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-'
            || text[37] != '}')
            throw "GUID text must look like {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
        GUID g;
        g.Data1 = std::uint32_t(hexAt(text, 1, 8));
        g.Data2 = std::uint16_t(hexAt(text, 10, 4));
        g.Data3 = std::uint16_t(hexAt(text, 15, 4));
        g.Data4[0] = std::uint8_t(hexAt(text, 20, 2));
        g.Data4[1] = std::uint8_t(hexAt(text, 22, 2));
        for (int i = 0; i < 6; ++i)
            g.Data4[2 + i] = std::uint8_t(hexAt(text, 25 + 2 * i, 2));
        return g;
    }

    constexpr bool operator==(const GUID &o) const = default;

    // "{2294E25A-A02D-4B99-819D-3455425E2692}": upper-case braced form.
    INTERFACES_EXPORT QString toString() const;

private:
    static consteval std::uint64_t hexAt(const char *text, int from, int count)
    {
        std::uint64_t v = 0;
        for (int i = from; i < from + count; ++i) {
            const char c = text[i];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                throw "GUID text holds a character that is no hexadecimal digit";
            v = v * 16 + std::uint64_t(d);
        }
        return v;
    }
};

using IID = GUID;
using TGUID = GUID;
