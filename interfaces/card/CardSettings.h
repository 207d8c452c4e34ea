// Secrets of the member cards, read from the settings file installed with the program
// ("MemberCard.ini" in the program folder): the contact card's three security codes, the
// RF card's sector keys (both must reach the reader as they are) and the digest of the
// card-clearing password. A missing file or key gives the installation's default. These
// values are never logged or shown.
#pragma once

#include "InterfacesExport.h"

#include <QByteArray>
#include <QString>

struct INTERFACES_EXPORT CardSettings
{
    // Contact card security codes, 3 bytes each, tried in this order.
    QByteArray contactCode1;
    QByteArray contactCode2;
    QByteArray contactCode3;
    // RF sector keys as 12 hexadecimal digits: the system's own, then the factory key.
    QByteArray rfSystemKey;
    QByteArray rfFactoryKey;
    // Password the user types before a card is cleared, kept only as a salted digest:
    // "pbkdf2-sha256$<iterations>$<salt hex>$<digest hex>".
    QString clearPasswordHash;

    static CardSettings defaults();
    // Reads the file; keys that are missing or malformed keep their defaults.
    static CardSettings load(const QString &path);
    // "MemberCard.ini" in the program folder.
    static QString defaultPath();
    static CardSettings loadDefault() { return load(defaultPath()); }

    // True when the typed text is the card-clearing password (digests compared in full,
    // without stopping at the first difference). A missing or malformed digest matches nothing.
    bool matchesClearPassword(const QString &typed) const;

    // The digest text of a password, for an administrator who sets a new one.
    static QString makeClearPasswordHash(const QString &password, const QByteArray &salt,
                                         int iterations = 20000);
};
