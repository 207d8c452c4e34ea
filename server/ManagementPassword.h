// ManagementPassword: the account-set management password the server holds. The methods
// that create, drop, list or look up account sets are served on a connection only after
// it gave this password (method AccountAuth). It is kept enciphered with the account-set
// key in the data folder's settings file (zentor.ini, key ManagePassword of section
// [Accounts]; the file is readable by its owner only); until it is first changed it is the
// initial management password of the cipher settings, the same one the clients start with.
#pragma once

#include "DataFolder.h"

#include <QString>

namespace zentor {

class ManagementPassword
{
public:
    explicit ManagementPassword(ServerConfig config) : m_config(std::move(config)) {}

    // True when the enciphered text is the password in force. Raises std::runtime_error
    // when the cipher settings cannot be read or no password is set up at all.
    bool matches(const QString &enciphered) const;
    // Replaces the password when the old one (enciphered) is the one in force; false, with
    // nothing changed, when it is not. Raises std::runtime_error for an empty new password
    // or when the setting cannot be written.
    bool change(const QString &oldEnciphered, const QString &newEnciphered) const;

private:
    QString inForce(const plat::CipherSettings &cipher) const; // clear text
    ServerConfig m_config;
};

} // namespace zentor
