/*
 * Checks and replaces the management password held in the data folder's settings file. inForce
 * reads the stored value and deciphers it with the account key, or falls back to the cipher
 * settings' initial password while nothing is stored. matches and change each decipher the
 * client's text with the same key and compare it to that clear text. Both take one process-wide
 * mutex around their read and write, so a check never sees a half-done replace.
 */
#include "ManagementPassword.h"

#include "Cipher.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSettings>

#include <stdexcept>

namespace zentor {

namespace {

const QString kGroup = QStringLiteral("Accounts");
const QString kKey = QStringLiteral("ManagePassword");

// One check-and-replace at a time in this process (every connection thread, every server
// over the folder).
QMutex &storeMutex()
{
    static QMutex m;
    return m;
}

QString settingsFile(const ServerConfig &c)
{
    return QDir(c.dataDir).filePath(QStringLiteral("zentor.ini"));
}

} // namespace

QString ManagementPassword::inForce(const plat::CipherSettings &cipher) const
{
    QSettings ini(settingsFile(m_config), QSettings::IniFormat);
    const QString stored = ini.value(kGroup + QLatin1Char('/') + kKey).toString();
    // An empty stored value, whether absent or written empty, means the initial password is in
    // force. An empty result from either source is refused just below.
    const QString plain = stored.isEmpty() ? cipher.initialManagePassword : plat::decryptStr(stored, cipher.accountKey, cipher.params);
    if (plain.isEmpty())
        throw std::runtime_error("服务器没有设置帐套管理密码,不能进行帐套管理");
    return plain;
}

bool ManagementPassword::matches(const QString &enciphered) const
{
    const plat::CipherSettings cipher = m_config.cipher();
    // The cipher settings are loaded before the lock, so reading them never holds up other
    // connections. An empty enciphered text is refused before it is deciphered.
    QMutexLocker lock(&storeMutex());
    return !enciphered.isEmpty() && plat::decryptStr(enciphered, cipher.accountKey, cipher.params) == inForce(cipher);
}

bool ManagementPassword::change(const QString &oldEnciphered, const QString &newEnciphered) const
{
    const plat::CipherSettings cipher = m_config.cipher();
    // Deciphered before the lock. Its emptiness is checked only once the old password has matched,
    // so a wrong old password gives false rather than an error.
    const QString fresh = plat::decryptStr(newEnciphered, cipher.accountKey, cipher.params);
    QMutexLocker lock(&storeMutex());
    if (oldEnciphered.isEmpty() || plat::decryptStr(oldEnciphered, cipher.accountKey, cipher.params) != inForce(cipher))
        return false;
    if (fresh.isEmpty())
        throw std::runtime_error("新的帐套管理密码不能为空");
    const QString path = settingsFile(m_config);
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(kGroup + QLatin1Char('/') + kKey, plat::encryptStr(fresh, cipher.accountKey, cipher.params));
        // sync writes the file now, so that status() reports a failed write before true is
        // returned.
        ini.sync();
        if (ini.status() != QSettings::NoError)
            throw std::runtime_error(QStringLiteral("无法保存帐套管理密码到 %1").arg(path).toStdString());
    }
    // Applied after every write, so a settings file created by this write is also readable by its
    // owner only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace zentor
