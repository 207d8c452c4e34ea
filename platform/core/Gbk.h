// Conversion between QString and code-page-936 (GBK) bytes.
//
// Much of the system works on the byte form of Chinese text: byte lengths, byte offsets,
// ASCII-only case changes, ciphers and files written in the Chinese Windows code page.
// These helpers are the one place that turns text into those bytes and back.
#pragma once

#include "PlatformExport.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace plat {

// Code page 936 exactly (0x80 is the euro sign); a character the code page lacks becomes '?'.
// Use for files, ciphers and anything whose bytes must match code page 936.
PLATFORM_EXPORT QByteArray toGbk(QStringView text);
PLATFORM_EXPORT QString fromGbk(QByteArrayView bytes);

// GB18030, the superset of GBK: identical bytes for every GBK character, and four-byte codes
// for the rest, so no character is lost on a round trip. Use where text only passes through a
// byte-wise stage (the formula engine) and must come back unchanged.
PLATFORM_EXPORT QByteArray toGb18030(QStringView text);
PLATFORM_EXPORT QString fromGb18030(QByteArrayView bytes);

// Case changes that touch the bytes a-z / A-Z only; lead and trail bytes of Chinese
// characters and every other byte stay as they are.
PLATFORM_EXPORT QByteArray asciiUpper(QByteArrayView bytes);
PLATFORM_EXPORT QByteArray asciiLower(QByteArrayView bytes);

// True when the byte starts a two-byte GBK character (0x81..0xFE).
inline bool isGbkLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

} // namespace plat
