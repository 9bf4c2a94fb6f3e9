/*
 * Holds the current access level and decides whether a typed text fits a level. The constructor
 * fills two tables, hash texts and display names, and later calls read from these, so a hash
 * changed in the settings store counts from the next construction on. checkPassword and
 * setAccessLevel are separate steps: the check changes no level, and the setter consults no hash.
 */
#include "pexo/base/access_level.h"

#include "pexo/base/password_hash.h"

#include <QSettings>

namespace NPexo
{

namespace
{

// The delivered passwords, as hashes only: the one place that holds them.
// A site sets its own by writing new hash texts under the settings keys.
const char* const DEFAULT_HASH_CUSTOMER =
    "pbkdf2-sha256$100000$/nfgm7A0vk1CWXMtFtvpRw==$zBCEl3V5ZbOGTet107uZnAeJlX/Ns4hZoCqys3A15Ag=";
const char* const DEFAULT_HASH_SERVICE =
    "pbkdf2-sha256$100000$zCKrYs/wQvE0IUYnU2xvQQ==$zWs4SaiAqvzOQt+jmbguqgsY/EKQnaIy9DZa6awxQsw=";
const char* const DEFAULT_HASH_ADV_SERVICE =
    "pbkdf2-sha256$100000$TvVCLkCW4D7N9rBNm6gQZg==$9hyLG26AFkIwSWPoHadQyg8ONRykVI/z+EJZUZC6Ydc=";

// Call it only for levels that have a settings key, since passwordSettingsKey gives null for the
// others. QSettings finds its store through the application and organization names, which must be
// set before the first instance(). The built-in texts use 100000 iterations, exactly
// NPasswordHash::MIN_ITERATIONS; a higher minimum would make verify refuse them.
QString storedHash(CAccessLevel::EAccessLevel a_eAccessLevel, const char* a_pcDefault)
{
    QSettings oSettings;
    const QString oHash =
        oSettings.value(QLatin1String(CAccessLevel::passwordSettingsKey(a_eAccessLevel))).toString();
    // An emptied key must not turn a level into one without a password.
    return oHash.isEmpty() ? QString::fromLatin1(a_pcDefault) : oHash;
}

} // namespace

CAccessLevel* CAccessLevel::instance()
{
    static CAccessLevel s_oInstance;
    return &s_oInstance;
}

CAccessLevel::CAccessLevel()
    : QObject(nullptr)
{
    m_oPasswords.insert(E_ACCESSLEVEL_READ_ONLY, QLatin1String(""));
    m_oPasswords.insert(E_ACCESSLEVEL_CUSTOMER, storedHash(E_ACCESSLEVEL_CUSTOMER, DEFAULT_HASH_CUSTOMER));
    m_oPasswords.insert(E_ACCESSLEVEL_SERVICE, storedHash(E_ACCESSLEVEL_SERVICE, DEFAULT_HASH_SERVICE));
    m_oPasswords.insert(E_ACCESSLEVEL_ADV_SERVICE, storedHash(E_ACCESSLEVEL_ADV_SERVICE, DEFAULT_HASH_ADV_SERVICE));

    m_oNames.insert(E_ACCESSLEVEL_READ_ONLY, tr("READ ONLY"));
    m_oNames.insert(E_ACCESSLEVEL_CUSTOMER, tr("CUSTOMER"));
    m_oNames.insert(E_ACCESSLEVEL_SERVICE, tr("SERVICE"));
    m_oNames.insert(E_ACCESSLEVEL_ADV_SERVICE, tr("ADV. SERVICE"));
}

CAccessLevel::~CAccessLevel() = default;

CAccessLevel::EAccessLevel CAccessLevel::accessLevel() const
{
    return m_eAccessLevel;
}

void CAccessLevel::setAccessLevel(EAccessLevel a_eAccessLevel)
{
    if (a_eAccessLevel == m_eAccessLevel)
        return;
    // Stored before the signal, so that slots reading accessLevel() or name() see the new level,
    // and a slot setting the same level again returns at the test above.
    m_eAccessLevel = a_eAccessLevel;
    emit accessLevelChanged(a_eAccessLevel);
}

QString CAccessLevel::password(EAccessLevel a_eAccessLevel) const
{
    return m_oPasswords.value(a_eAccessLevel);
}

bool CAccessLevel::checkPassword(EAccessLevel a_eAccessLevel, const QString& a_oTypedText) const
{
    const QString oHash = password(a_eAccessLevel);
    if (oHash.isEmpty())
        return a_oTypedText.isEmpty();
    return NPasswordHash::verify(a_oTypedText, oHash);
}

QString CAccessLevel::name(EAccessLevel a_eAccessLevel) const
{
    // DEVELOPMENT and FACTORY have no entry in the table and therefore end up as "UNKNOWN".
    const auto it = m_oNames.constFind(a_eAccessLevel);
    if (it == m_oNames.constEnd())
        return tr("UNKNOWN");
    return it.value();
}

QString CAccessLevel::name() const
{
    return name(m_eAccessLevel);
}

// These names are part of the stored settings: after a rename, storedHash no longer finds a site's
// own hash and uses the built-in one.
const char* CAccessLevel::passwordSettingsKey(EAccessLevel a_eAccessLevel)
{
    switch (a_eAccessLevel)
    {
    case E_ACCESSLEVEL_CUSTOMER:
        return "PasswordHashCustomer";
    case E_ACCESSLEVEL_SERVICE:
        return "PasswordHashService";
    case E_ACCESSLEVEL_ADV_SERVICE:
        return "PasswordHashAdvService";
    case E_ACCESSLEVEL_READ_ONLY:
    case E_ACCESSLEVEL_DEVELOPMENT:
    case E_ACCESSLEVEL_FACTORY:
        break;
    }
    return nullptr;
}

} // namespace NPexo
