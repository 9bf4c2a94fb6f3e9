// Under a German translator, installed before the level names are first
// used: the names and the request's title change, the request text does
// not. Its own binary, since the names are translated once per process.
#include "access_ctrl_fixture.h"
#include "accessctrl/access_ctrl_info_devices.h"
#include "accessctrl/access_ctrl_pin_level.h"
#include "accesshandler/access_handler_factory.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

#include <memory>

using NAccessCtrl::CAccessCtrlPinLevel;
using NAccessCtrlTest::CAccessCtrlTest;

namespace
{

class German : public CAccessCtrlTest
{
protected:
    // Runs once, before the first test's SetUp(), so the translator is in place before anything in
    // this suite asks for a level name.
    static void SetUpTestSuite()
    {
        s_poTranslator = new QTranslator();
        ASSERT_TRUE(s_poTranslator->load(QFT_ACCESSCTRL_TEST_QM));
        ASSERT_TRUE(QCoreApplication::installTranslator(s_poTranslator));
    }
    static void TearDownTestSuite()
    {
        // The application keeps only a pointer to the translator, so it is removed before it is
        // deleted.
        QCoreApplication::removeTranslator(s_poTranslator);
        delete s_poTranslator;
        s_poTranslator = nullptr;
    }

    static QTranslator* s_poTranslator;
};

QTranslator* German::s_poTranslator = nullptr;

} // namespace

TEST_F(German, LevelNames)
{
    CAccessCtrlPinLevel* poNames = CAccessCtrlPinLevel::instance();
    struct SName
    {
        int m_iLevel;
        const char* m_pcName;
    };
    for (const SName& roName : {SName {0, "Kein Zugriff"}, SName {2, "Nur lesen"}, SName {6, "Bediener"},
                                SName {10, "Wartung"}, SName {13, "Meister"}, SName {15, "Vollzugriff"},
                                SName {1, "Ungültig"}, SName {3, "Ungültig"}, SName {-1, "Ungültig"},
                                SName {14, "Ungültig"}})
    {
        // The expected names are UTF-8 bytes and must be decoded as such, or the umlaut in
        // "Ungültig" would not match.
        EXPECT_EQ(poNames->getPinLevel(roName.m_iLevel), QString::fromUtf8(roName.m_pcName)) << roName.m_iLevel;
    }
    // One string object per level.
    const int iMaster = 13;
    // The addresses are compared, not the texts: getPinLevel() hands out a reference to a stored
    // string, and all undefined levels share a single one.
    EXPECT_EQ(&poNames->getPinLevel(iMaster), &poNames->getPinLevel(iMaster));
    EXPECT_EQ(&poNames->getPinLevel(1), &poNames->getPinLevel(3));
}

TEST_F(German, OnlyTheLevelNameAndTheTitleOfTheRequestChange)
{
    // The message box comes first and the login dialog after it, so the click is queued before the
    // reject.
    m_oDriver.thenClick(QMessageBox::Ok).thenReject();
    std::unique_ptr<NAccessCtrl::CAccessCtrlInfoBase> poInfo(
        NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlInfo(
            nullptr, NIgxt::CDeviceID::DEVICE_IGX4_4X2_16));
    // The device is at level 0 and the login is turned down, so access is refused.
    EXPECT_FALSE(poInfo->checkAccess(NDataHandler::NIGX4::E_EXTCMD_BOOTLOADER));
    ASSERT_FALSE(m_oDriver.records().isEmpty());
    // The German level name is put into a sentence that stays English.
    EXPECT_EQ(m_oDriver.records()[0].m_oText, "Please login at least with Meister level");
    EXPECT_EQ(m_oDriver.records()[0].m_oTitle, "Fehler");
}
