/*
 * Tests the access level with its change signal, names and password check, and the hash format
 * behind that check. Passwords are kept as texts of four fields joined by "$": method, iteration
 * count, salt and key. A hash in the settings takes precedence over the delivered one, so the
 * fixture clears the settings around each test. Two helpers observe from outside: CLevelReceiver
 * records what a connected slot sees, and CFakeTranslator marks texts that were translated.
 */
#include "pexo/base/access_level.h"
#include "pexo/base/password_hash.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

using NPexo::CAccessLevel;
namespace NPasswordHash = NPexo::NPasswordHash;

namespace
{

class CAccessLevelTest : public ::testing::Test
{
protected:
    // Cleared before as well as after, so that a password hash stored by one test cannot decide
    // the result of another.
    void SetUp() override { QSettings().clear(); }
    void TearDown() override { QSettings().clear(); }
};

// A receiver connected by the signal's string signature, as the main window
// and the indicator connect; it notes the level it sees while being called.
class CLevelReceiver : public QObject
{
    Q_OBJECT
public:
    explicit CLevelReceiver(CAccessLevel* a_poLevel) : m_poLevel(a_poLevel)
    {
        // Signatures given as text are matched at run time. The argument type must be spelled with
        // its full namespace just as the signal declares it, or connect fails with a mere warning
        // and the slot is not called.
        connect(a_poLevel, SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)), this,
                SLOT(onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
    }
    QList<int> m_oArguments;
    QList<int> m_oSeen;
public slots:
    void onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel)
    {
        m_oArguments.append(a_eAccessLevel);
        // Reads the level back during the signal. It equals the argument only if the new level was
        // stored before the signal was emitted.
        m_oSeen.append(m_poLevel->accessLevel());
    }
private:
    CAccessLevel* m_poLevel;
};

// Answers one text of the access level's context, to see when it is asked.
class CFakeTranslator : public QTranslator
{
public:
    QString translate(const char* a_pcContext, const char* a_pcSource, const char*, int) const override
    {
        // The context is the full class name, the one Qt uses for tr() in that class. Other
        // contexts get a null string, which tells Qt that this translator has no answer.
        if (QByteArray(a_pcContext) == "NPexo::CAccessLevel")
            return QString("<") + a_pcSource + ">";
        return QString();
    }
    // The base class reports itself empty while no translation file is loaded, although this one
    // does provide texts.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(CAccessLevelTest, StartsAtCustomerAndEmitsOnceAfterEachChange)
{
    CAccessLevel oLevel;
    EXPECT_EQ(oLevel.accessLevel(), CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    EXPECT_EQ(oLevel.name(oLevel.accessLevel()), QString("CUSTOMER"));

    CLevelReceiver oReceiver(&oLevel);
    // The level is already CUSTOMER, so this is no change and no signal may follow.
    oLevel.setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    EXPECT_TRUE(oReceiver.m_oArguments.isEmpty());

    oLevel.setAccessLevel(CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE);
    oLevel.setAccessLevel(CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE);
    oLevel.setAccessLevel(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
    // Three calls give two signals, because the second one repeats level 8.
    EXPECT_EQ(oReceiver.m_oArguments, (QList<int>{8, 16}));
    EXPECT_EQ(oReceiver.m_oSeen, (QList<int>{8, 16}));
    EXPECT_EQ(oLevel.name(), QString("UNKNOWN"));

    // Any value is stored.
    oLevel.setAccessLevel(static_cast<CAccessLevel::EAccessLevel>(3));
    EXPECT_EQ(oLevel.accessLevel(), 3);
    EXPECT_EQ(oReceiver.m_oArguments.size(), 3);
}

TEST_F(CAccessLevelTest, NamesAreFixedAtConstructionExceptUnknown)
{
    CAccessLevel oLevel;
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_READ_ONLY), QString("READ ONLY"));
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_SERVICE), QString("SERVICE"));
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE), QString("ADV. SERVICE"));
    // FACTORY has no name of its own and shares the text for unknown levels.
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_FACTORY), QString("UNKNOWN"));

    CFakeTranslator oTranslator;
    // Installed after oLevel was built, so whatever comes back in angle brackets was translated at
    // the call and not at construction.
    QCoreApplication::installTranslator(&oTranslator);
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_CUSTOMER), QString("CUSTOMER"));
    // The known names were stored untranslated, but "UNKNOWN" is looked up at each call and picks
    // up the new translator.
    EXPECT_EQ(oLevel.name(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT), QString("<UNKNOWN>"));
    CAccessLevel oTranslated;
    EXPECT_EQ(oTranslated.name(CAccessLevel::E_ACCESSLEVEL_CUSTOMER), QString("<CUSTOMER>"));
    // Without this, later tests in the same process would get the bracketed names.
    QCoreApplication::removeTranslator(&oTranslator);
}

TEST_F(CAccessLevelTest, OnlyTheThreeLevelsHavePasswordsAndTheyAreHashes)
{
    CAccessLevel oLevel;
    // These levels have no password: an empty entry passes and everything else is refused.
    for (const auto eLevel : {CAccessLevel::E_ACCESSLEVEL_READ_ONLY, CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT,
                              CAccessLevel::E_ACCESSLEVEL_FACTORY})
    {
        EXPECT_TRUE(oLevel.password(eLevel).isEmpty()) << eLevel;
        EXPECT_TRUE(oLevel.checkPassword(eLevel, ""));
        EXPECT_FALSE(oLevel.checkPassword(eLevel, "x"));
    }
    for (const auto eLevel : {CAccessLevel::E_ACCESSLEVEL_CUSTOMER, CAccessLevel::E_ACCESSLEVEL_SERVICE,
                              CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE})
    {
        const QStringList oParts = oLevel.password(eLevel).split('$');
        ASSERT_EQ(oParts.size(), 4) << eLevel;
        EXPECT_EQ(oParts[0], QString("pbkdf2-sha256"));
        // The lower bound keeps a delivered hash from falling below the iteration count that
        // verify still accepts.
        EXPECT_GE(oParts[1].toInt(), 100000);
        EXPECT_FALSE(oLevel.checkPassword(eLevel, ""));
        // The stored text must not work as the password itself, otherwise reading it would be
        // enough to gain the level.
        EXPECT_FALSE(oLevel.checkPassword(eLevel, oLevel.password(eLevel)));
    }
    // Every level has its own salt.
    EXPECT_NE(oLevel.password(CAccessLevel::E_ACCESSLEVEL_CUSTOMER).section('$', 2, 2),
              oLevel.password(CAccessLevel::E_ACCESSLEVEL_SERVICE).section('$', 2, 2));
}

TEST_F(CAccessLevelTest, APasswordFromTheSettingsIsCheckedExactly)
{
    const QString oHash = NPasswordHash::hash("qwertzuio");
    EXPECT_FALSE(oHash.contains("qwertzuio"));
    // Stored before oLevel is built, so the object meets the setting from the start.
    QSettings().setValue(CAccessLevel::passwordSettingsKey(CAccessLevel::E_ACCESSLEVEL_SERVICE), oHash);

    CAccessLevel oLevel;
    EXPECT_EQ(oLevel.password(CAccessLevel::E_ACCESSLEVEL_SERVICE), oHash);
    EXPECT_TRUE(oLevel.checkPassword(CAccessLevel::E_ACCESSLEVEL_SERVICE, "qwertzuio"));
    // Wrong case, a trailing space, one character short, one too many and nothing at all: no
    // trimming, case folding or prefix match may let these through.
    for (const char* pcWrong : {"Qwertzuio", "qwertzuio ", "qwertzui", "qwertzuiop", ""})
        EXPECT_FALSE(oLevel.checkPassword(CAccessLevel::E_ACCESSLEVEL_SERVICE, pcWrong)) << pcWrong;
    // The other levels keep their delivered hashes.
    EXPECT_FALSE(oLevel.checkPassword(CAccessLevel::E_ACCESSLEVEL_CUSTOMER, "qwertzuio"));
}

TEST_F(CAccessLevelTest, AnEmptiedSettingKeepsTheDeliveredHash)
{
    // Taken while the settings are still empty from SetUp, so this is the delivered hash to
    // compare with.
    const QString oDelivered = CAccessLevel().password(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    QSettings().setValue(CAccessLevel::passwordSettingsKey(CAccessLevel::E_ACCESSLEVEL_CUSTOMER), "");
    EXPECT_EQ(CAccessLevel().password(CAccessLevel::E_ACCESSLEVEL_CUSTOMER), oDelivered);
}

TEST(PasswordHash, SaltsEachHashAndRefusesMalformedTexts)
{
    const QString oFirst = NPasswordHash::hash("abcdefghi");
    const QString oSecond = NPasswordHash::hash("abcdefghi");
    // The same password gives different texts because each hash draws its own salt. verify takes
    // the salt from the text, so both still match below.
    EXPECT_NE(oFirst, oSecond);
    EXPECT_TRUE(NPasswordHash::verify("abcdefghi", oFirst));
    EXPECT_TRUE(NPasswordHash::verify("abcdefghi", oSecond));
    // Characters outside ASCII must be turned into bytes the same way by hash and verify.
    EXPECT_TRUE(NPasswordHash::verify(QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc"),
                                      NPasswordHash::hash(QString::fromUtf8("\xc3\xa4\xc3\xb6\xc3\xbc"))));

    // Salt and key come from a real hash, so these fields are well formed except where a case
    // spoils them on purpose.
    const QString oSalt = oFirst.section('$', 2, 2);
    const QString oKey = oFirst.section('$', 3, 3);
    // "1e5" equals 100000 only when read as a floating-point number, and the count must be plain
    // digits. The extra "$" at the end makes five fields out of four.
    const QString aBroken[] = {
        "",
        "abcdefghi",
        "pbkdf2-sha1$100000$" + oSalt + "$" + oKey,
        "pbkdf2-sha256$1e5$" + oSalt + "$" + oKey,
        "pbkdf2-sha256$100000$$" + oKey,               // no salt
        "pbkdf2-sha256$100000$" + oSalt + "$" + oKey.left(20), // short key
        "pbkdf2-sha256$100000$" + oSalt + "$" + oKey + "$",
        "pbkdf2-sha256$100000$" + oSalt + "$!!" + oKey.mid(2), // not base64
    };
    // A hash that is right but too cheap is refused too.
    EXPECT_FALSE(NPasswordHash::verify("abcdefghi", NPasswordHash::hash("abcdefghi", 99999)));
    // A malformed text must give a plain false, with the password it was derived from as well.
    for (const QString& roText : aBroken)
        EXPECT_FALSE(NPasswordHash::verify("abcdefghi", roText)) << roText.toStdString();
}

#include "access_level_test.moc"
