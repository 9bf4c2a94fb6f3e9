#ifndef QFT_PEXO_BASE_ACCESS_LEVEL_H
#define QFT_PEXO_BASE_ACCESS_LEVEL_H

#include <QHash>
#include <QObject>
#include <QString>

namespace NPexo
{

// The tool access level of this run: CUSTOMER at every start, never stored.
// Readers compare levels for equality only. The passwords of CUSTOMER,
// SERVICE and ADV. SERVICE live in the settings store as salted PBKDF2 hashes
// (with built-in defaults); no clear password is held anywhere.
// GUI thread only; build the object after the translators are installed,
// since the display names are translated once, at construction.
class CAccessLevel : public QObject
{
    Q_OBJECT

public:
    enum EAccessLevel
    {
        E_ACCESSLEVEL_READ_ONLY = 1,
        E_ACCESSLEVEL_CUSTOMER = 2,
        E_ACCESSLEVEL_SERVICE = 4,
        E_ACCESSLEVEL_ADV_SERVICE = 8,
        E_ACCESSLEVEL_DEVELOPMENT = 16,
        E_ACCESSLEVEL_FACTORY = 32
    };
    Q_ENUM(EAccessLevel)

    // The program's one object, built by the first call.
    static CAccessLevel* instance();

    // Reads the password hashes from the settings store. The program uses
    // instance(); other objects serve tests.
    CAccessLevel();
    ~CAccessLevel() override;

    EAccessLevel accessLevel() const;
    // Stores any value; emits accessLevelChanged once, after storing, and only
    // when the level changes.
    void setAccessLevel(EAccessLevel a_eAccessLevel);

    // The stored hash text of the level's password: non-empty exactly for
    // CUSTOMER, SERVICE and ADV. SERVICE. Compare typed text with
    // checkPassword, never with ==.
    QString password(EAccessLevel a_eAccessLevel) const;
    // True when a_oTypedText is the level's password (exact, case-sensitive,
    // compared in constant time through its hash). A level without a password
    // accepts only the empty text; a malformed stored hash accepts nothing.
    bool checkPassword(EAccessLevel a_eAccessLevel, const QString& a_oTypedText) const;

    // The display name of a level ("READ ONLY", "CUSTOMER", "SERVICE",
    // "ADV. SERVICE", translated at construction), else "UNKNOWN" translated
    // at the call.
    QString name(EAccessLevel a_eAccessLevel) const;
    QString name() const; // of the current level

    // Settings keys of the three password hashes.
    static const char* passwordSettingsKey(EAccessLevel a_eAccessLevel);

signals:
    void accessLevelChanged(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel);

private:
    EAccessLevel m_eAccessLevel = E_ACCESSLEVEL_CUSTOMER;
    QHash<int, QString> m_oPasswords;
    QHash<int, QString> m_oNames;
};

} // namespace NPexo

#endif
