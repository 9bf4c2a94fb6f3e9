// The access-control menu against a device with PIN access control on a
// real pseudo-terminal: which entries the PIN level enables, which menu the
// factory makes, and what each entry opens, with which parent.
#include "menu_test_support.h"

#include "accessctrl/access_ctrl_family_menus.h"
#include "accessctrl/access_ctrl_info_base.h"
#include "accesshandler/access_handler.h"
#include "accesshandler/access_handler_factory.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace NAccessMenuTest;
using NAccessCtrl::CAccessCtrlMenu;
using NIgxt::CDeviceID;
using NSerialSim::CSimPinDevice;
using NSerialTest::CPinDeviceLink;
using NTestSupport::CDialogDriver;

namespace
{

// Login, Logout, Change PIN, Reset all PINs, Disable, Enable, the two keys.
using TEnabled = std::vector<bool>;
const TEnabled AT_READ_ONLY = {true, false, true, true, true, false, true, true};
const TEnabled LOGGED_IN = {false, true, true, true, true, false, true, true};
const TEnabled AT_FULL_ACCESS = {false, false, false, false, false, true, true, true};

TEnabled enabled(const QMenu& a_roMenu)
{
    TEnabled oEnabled;
    for (const QAction* poAction : a_roMenu.actions())
        oEnabled.push_back(poAction->isEnabled());
    return oEnabled;
}

QAction* action(const QMenu& a_roMenu, const QString& a_roText)
{
    for (QAction* poAction : a_roMenu.actions())
    {
        if (poAction->text() == a_roText)
            return poAction;
    }
    return nullptr;
}

// Runs the entry as a click would; returns once its dialogs have closed.
void choose(const QMenu& a_roMenu, const QString& a_roText)
{
    QAction* poAction = action(a_roMenu, a_roText);
    ASSERT_NE(poAction, nullptr) << a_roText.toStdString();
    poAction->trigger();
}

struct SLevelCase
{
    std::uint32_t m_ui32Level;
    TEnabled m_oEnabled;
};

// The level is compared as a signed number: a word with the top bit set is
// below every named level.
const SLevelCase LEVEL_CASES[] = {
    {0, AT_READ_ONLY},  {2, AT_READ_ONLY},        {6, LOGGED_IN},          {10, LOGGED_IN},
    {13, LOGGED_IN},    {15, AT_FULL_ACCESS},     {0x80000000u, AT_READ_ONLY},
};

template <typename TMenu>
bool isA(CAccessCtrlMenu* a_poMenu)
{
    return dynamic_cast<TMenu*>(a_poMenu) != nullptr;
}

bool isNull(CAccessCtrlMenu* a_poMenu)
{
    return a_poMenu == nullptr;
}

class AccessCtrlMenu : public CPinDeviceTest
{
};

} // namespace

TEST_F(AccessCtrlMenu, EightEntriesInOrderWithTheirTexts)
{
    NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QStringLiteral("Access"), m_oDevice);
    EXPECT_EQ(oMenu.title(), QStringLiteral("Access"));
    EXPECT_EQ(oMenu.parentWidget(), nullptr);
    const QStringList oExpected = {"Login",
                                   "Logout",
                                   "Change PIN",
                                   "Reset all PINs",
                                   "Disable access control",
                                   "Enable access control",
                                   "Get reset all PINs request key",
                                   "Set reset all PINs authorization key"};
    QStringList oTexts;
    for (const QAction* poAction : oMenu.actions())
    {
        oTexts << poAction->text();
        EXPECT_EQ(poAction->statusTip(), poAction->text());
        EXPECT_TRUE(poAction->isVisible());
        EXPECT_EQ(poAction->parent(), &oMenu);
    }
    EXPECT_EQ(oTexts, oExpected);
}

TEST_F(AccessCtrlMenu, EnablingFollowsTheLevelReadAtConstruction)
{
    for (const SLevelCase& roCase : LEVEL_CASES)
    {
        if (roCase.m_ui32Level == 0x80000000u)
            continue; // no device reports it; the announcement case covers it
        SCOPED_TRACE(roCase.m_ui32Level);
        setLevel(roCase.m_ui32Level);
        NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
        EXPECT_EQ(enabled(oMenu), roCase.m_oEnabled);
    }
}

TEST_F(AccessCtrlMenu, EnablingFollowsEveryAnnouncedLevel)
{
    setLevel(15);
    NAccessCtrl::CAccessCtrlMenuSkarn oMenu(QString(), m_oDevice);
    ASSERT_EQ(enabled(oMenu), AT_FULL_ACCESS);
    NAccessHandler::CAccessHandler* poHandler = NAccessHandler::CAccessHandler::instance();
    for (const SLevelCase& roCase : LEVEL_CASES)
    {
        SCOPED_TRACE(roCase.m_ui32Level);
        emit poHandler->pinLevelChanged(static_cast<NAccessHandler::EPinLevel>(roCase.m_ui32Level));
        EXPECT_EQ(enabled(oMenu), roCase.m_oEnabled);
        // Back to the opposite state, so that every row has to change it.
        emit poHandler->pinLevelChanged(roCase.m_oEnabled == AT_FULL_ACCESS ? NAccessHandler::E_PINLEVEL_NO_ACCESS
                                                                             : NAccessHandler::E_PINLEVEL_FULL_ACCESS);
    }
}

// A level that cannot be read counts as Read Only, not as whatever the
// device would have said.
TEST_F(AccessCtrlMenu, AnUnreadableLevelStartsTheMenuAsReadOnly)
{
    setLevel(15);
    pins().setFault(CSimPinDevice::TAG_GET_PIN_LEVEL, CSimPinDevice::FAULT_REFUSED_WRITE);
    {
        NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
        EXPECT_EQ(enabled(oMenu), AT_READ_ONLY);
        EXPECT_EQ(pins().writes(CSimPinDevice::TAG_GET_PIN_LEVEL), 1u);
    }
    pins().clearFaults();
    useDevice(CDeviceID::DEVICE_IGX8_852_24); // no bridge
    NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
    EXPECT_EQ(enabled(oMenu), AT_READ_ONLY);
    EXPECT_TRUE(tags().empty());
}

TEST_F(AccessCtrlMenu, FactoryMakesTheMenuOfTheBridgesFamily)
{
    using namespace NAccessCtrl;
    // An alias across triples shows that the identity is resolved first.
    static const CDeviceID s_oAliasOfNoxel(9, 1, 9, 0x77, "test alias of Noxel", &CDeviceID::DEVICE_NOXEL);
    const CDeviceID oAlias(9, 1, 9, 0x77, false);
    struct SCase
    {
        const CDeviceID& m_roId;
        bool (*m_pfIsExpected)(CAccessCtrlMenu*);
    };
    const CDeviceID oUnknownTriple(9, 9, 9, 0, false);
    const SCase aCases[] = {
        {CDeviceID::DEVICE_IGX3_3X1_06, &isA<CAccessCtrlMenuIgx3>},
        {CDeviceID::DEVICE_IGX3P_UNDETERMINED, &isA<CAccessCtrlMenuIgx3>},
        {CDeviceID::DEVICE_IGX4_4X2_16_HE, &isA<CAccessCtrlMenuIgx4>},
        {CDeviceID::DEVICE_IGX4_4X2_16_VENTRIA, &isA<CAccessCtrlMenuIgx4>},
        {CDeviceID::DEVICE_IGX4P_4X2_16, &isA<CAccessCtrlMenuIgx4>},
        {CDeviceID::DEVICE_IGX5_5X1_08_SE, &isA<CAccessCtrlMenuIgx5>},
        {CDeviceID::DEVICE_IGX5_KESTA_UNDETERMINED, &isA<CAccessCtrlMenuIgx5>},
        {CDeviceID::DEVICE_IGX6_6X2_24_MS, &isA<CAccessCtrlMenuIgx6>},
        {CDeviceID::DEVICE_IGX6_KESTA_UNDETERMINED, &isA<CAccessCtrlMenuIgx6>},
        {CDeviceID::DEVICE_NOXEL, &isA<CAccessCtrlMenuNoxa>},
        {CDeviceID::DEVICE_NOXA_UNDETERMINED, &isA<CAccessCtrlMenuNoxa>},
        {oAlias, &isA<CAccessCtrlMenuNoxa>},
        {CDeviceID::DEVICE_SKARN_DC_ESP, &isA<CAccessCtrlMenuSkarn>},
        {CDeviceID::DEVICE_SKARN_DC_COP_UNDETERMINED, &isA<CAccessCtrlMenuSkarn>},
        {CDeviceID::DEVICE_TRELIN, &isA<CAccessCtrlMenuSdx002>},
        {CDeviceID::DEVICE_TRELIN_UNDETERMINED, &isA<CAccessCtrlMenuSdx002>},
        {CDeviceID::DEVICE_TRELIN3_UNDETERMINED, &isA<CAccessCtrlMenuSdx003>},
        {CDeviceID::DEVICE_ROTAVO300, &isA<CAccessCtrlMenuRotavo>},
        {CDeviceID::DEVICE_ROTAVO_UNDETERMINED, &isA<CAccessCtrlMenuRotavo>},
        {CDeviceID::DEVICE_IGX8_852_24, &isNull},
        {CDeviceID::DEVICE_IGX8_UNDETERMINED, &isNull},
        {CDeviceID::DEVICE_IGX1_1X1_04, &isNull},
        {CDeviceID::DEVICE_UNKNOWN, &isNull},
        {oUnknownTriple, &isNull},
    };
    QWidget oHost;
    for (const SCase& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_roId.toString().toStdString());
        CTestDevice oDevice(roCase.m_roId);
        for (QWidget* poParent : {static_cast<QWidget*>(nullptr), &oHost})
        {
            std::unique_ptr<CAccessCtrlMenu> poMenu(
                NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlMenu(poParent, oDevice));
            EXPECT_TRUE(roCase.m_pfIsExpected(poMenu.get()));
            if (!poMenu)
                continue;
            EXPECT_TRUE(poMenu->title().isEmpty());
            EXPECT_EQ(poMenu->parentWidget(), poParent);
            EXPECT_EQ(poMenu->windowType(), Qt::Popup) << "still a drop-down menu";
            EXPECT_EQ(poMenu->actions().size(), 8);
        }
    }
}

// Reset all PINs needs Master: at Operator the access check asks for a
// login first, and a cancelled login ends the entry.
TEST_F(AccessCtrlMenu, ResetAtOperatorWithTheLoginCancelledSendsNoReset)
{
    setLevel(6);
    NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
    CLiveObjects oLive;
    m_oDriver.thenClick(QMessageBox::Ok).thenReject();
    choose(oMenu, "Reset all PINs");
    EXPECT_TRUE(m_oDriver.waitForScript(1000));

    const QList<NTestSupport::CDialogRecord>& roSeen = m_oDriver.records();
    ASSERT_EQ(roSeen.size(), 2);
    EXPECT_EQ(roSeen[0].m_oText, "Please login at least with Master level");
    EXPECT_EQ(roSeen[1].m_oClassName, "NAccessCtrl::CAccessCtrlLogin");
    EXPECT_EQ(pins().writes(CSimPinDevice::TAG_RESET_ALL_PINS), 0u);
    EXPECT_EQ(oLive.countOf<NAccessCtrl::CAccessCtrlInfoBase>(), 0);
}

TEST_F(AccessCtrlMenu, ResetAtOperatorAfterAMasterLoginOpensTheResetDialogWithTheRuleObjectGone)
{
    setLevel(6);
    NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
    CLiveObjects oLive;
    QMap<QString, int> oRuleObjectsWhenSeen;
    m_oDriver.setObserver([&](QWidget* a_poWidget) {
        oRuleObjectsWhenSeen[a_poWidget->metaObject()->className()] =
            oLive.countOf<NAccessCtrl::CAccessCtrlInfoBase>();
    });
    // The login is preset to Master but keeps Operator's PIN length until
    // the user picks a level; Master's PIN has six digits.
    m_oDriver.thenClick(QMessageBox::Ok)
        .then({CDialogDriver::selectIndex("m_oComboBoxPinLevel", 0),
               CDialogDriver::selectIndex("m_oComboBoxPinLevel", 2),
               CDialogDriver::type("m_oLineEditCurrentPassword", "020817"), CDialogDriver::accept()})
        .thenClick(QMessageBox::Ok)
        .thenReject();
    choose(oMenu, "Reset all PINs");
    EXPECT_TRUE(m_oDriver.waitForScript(1000));

    const QList<NTestSupport::CDialogRecord>& roSeen = m_oDriver.records();
    ASSERT_EQ(roSeen.size(), 4);
    EXPECT_EQ(roSeen[2].m_oText, "Login succeeded");
    EXPECT_EQ(roSeen[3].m_oClassName, "NAccessCtrl::CAccessCtrlResetAllPins");
    EXPECT_EQ(roSeen[3].m_oTitle, "Reset all PINs");
    EXPECT_EQ(oRuleObjectsWhenSeen.value("NAccessCtrl::CAccessCtrlLogin"), 1) << "the instrument sees it";
    EXPECT_EQ(oRuleObjectsWhenSeen.value("NAccessCtrl::CAccessCtrlResetAllPins"), 0);
    EXPECT_EQ(pins().currentLevel(), 13u);
    EXPECT_EQ(pins().writes(CSimPinDevice::TAG_RESET_ALL_PINS), 0u) << "cancelled";
}

// The key entries have no access check: at No Access they reach the
// device with their own commands only.
TEST_F(AccessCtrlMenu, KeyEntriesAtNoAccessSendNoLevelTraffic)
{
    setLevel(0);
    data().setValue(TAG_SERIAL_NUMBER, {'S', 'N', '1', 0});
    m_oDevice.setSerialNumberLength(4);
    pins().setRequestKey(CSimPinDevice::TKey {}, 1);
    NAccessCtrl::CAccessCtrlMenuRotavo oMenu(QString(), m_oDevice);
    data().clearFrames();

    m_oDriver.thenReject().thenReject();
    choose(oMenu, "Get reset all PINs request key");
    choose(oMenu, "Set reset all PINs authorization key");
    EXPECT_TRUE(m_oDriver.waitForScript(1000));

    ASSERT_EQ(m_oDriver.records().size(), 2);
    EXPECT_EQ(m_oDriver.records()[0].m_oTitle, "Get Reset All PINs Request Key");
    EXPECT_EQ(m_oDriver.records()[1].m_oTitle, "Set Reset All PINs Authorization Key");
    const std::vector<std::uint16_t> oTags = tags();
    EXPECT_EQ(std::set<std::uint16_t>(oTags.begin(), oTags.end()),
              (std::set<std::uint16_t> {TAG_SERIAL_NUMBER, CSimPinDevice::TAG_REQUEST_KEY}));
}

// Every dialog the menu opens, and the access check's box and login, has
// the menu's parent widget at that moment; without one they are top-level.
TEST_F(AccessCtrlMenu, EveryEntryOpensItsDialogWithTheMenusParent)
{
    // The access check's login loop ends only on Cancel; everything else is
    // closed with Escape, which runs no handler.
    struct SEntry
    {
        const char* m_pcText;
        std::uint32_t m_ui32Level;
        QStringList m_oClasses;
    };
    const QString oLogin = "NAccessCtrl::CAccessCtrlLogin";
    const SEntry aEntries[] = {
        {"Login", 2, {oLogin}},
        {"Logout", 6, {"NAccessCtrl::CAccessCtrlLogout"}},
        {"Change PIN", 6, {"NAccessCtrl::CAccessCtrlChangePin"}},
        {"Reset all PINs", 13, {"NAccessCtrl::CAccessCtrlResetAllPins"}},
        {"Reset all PINs", 6, {"QMessageBox", oLogin}},
        {"Disable access control", 13, {"NAccessCtrl::CAccessCtrlDisableAccessCtrl"}},
        {"Disable access control", 10, {"QMessageBox", oLogin}},
        {"Enable access control", 15, {"NAccessCtrl::CAccessCtrlEnableAccessCtrl"}},
        {"Get reset all PINs request key", 0, {"NAccessCtrl::CAccessCtrlRequestKey"}},
        {"Set reset all PINs authorization key", 0, {"NAccessCtrl::CAccessCtrlAuthKey"}},
    };
    data().setValue(TAG_SERIAL_NUMBER, {'S', 'N'});
    m_oDevice.setSerialNumberLength(2);
    pins().setRequestKey(CSimPinDevice::TKey {}, 1);

    QWidget oHost;
    for (QWidget* poParent : {&oHost, static_cast<QWidget*>(nullptr)})
    {
        std::unique_ptr<CAccessCtrlMenu> poMenu(
            NAccessHandler::CAccessHandlerFactory::instance()->createAccessCtrlMenu(poParent, m_oDevice));
        ASSERT_NE(poMenu, nullptr);
        for (const SEntry& roEntry : aEntries)
        {
            SCOPED_TRACE(std::string(roEntry.m_pcText) + " at " + std::to_string(roEntry.m_ui32Level)
                         + (poParent ? " with parent" : " without parent"));
            setLevel(roEntry.m_ui32Level);
            emit NAccessHandler::CAccessHandler::instance()->pinLevelChanged(
                static_cast<NAccessHandler::EPinLevel>(roEntry.m_ui32Level));
            CDialogDriver oDriver;
            QStringList oClasses;
            QList<QWidget*> oParents;
            int iLoginLevelIndex = -2;
            oDriver.setObserver([&](QWidget* a_poWidget) {
                oClasses << a_poWidget->metaObject()->className();
                oParents << a_poWidget->parentWidget();
                if (oClasses.last() == oLogin)
                    iLoginLevelIndex = a_poWidget->findChild<QComboBox*>("m_oComboBoxPinLevel")->currentIndex();
            });
            for (const QString& roClass : roEntry.m_oClasses)
            {
                if (roClass == oLogin && roEntry.m_oClasses.size() > 1)
                    oDriver.thenReject();
                else
                    oDriver.thenEscape();
            }
            oDriver.start();
            ASSERT_TRUE(action(*poMenu, roEntry.m_pcText)->isEnabled());
            choose(*poMenu, roEntry.m_pcText);
            EXPECT_TRUE(oDriver.waitForScript(1000));
            EXPECT_EQ(oClasses, roEntry.m_oClasses);
            for (QWidget* poSeenParent : oParents)
                EXPECT_EQ(poSeenParent, poParent);
            if (roEntry.m_oClasses == QStringList {oLogin})
            {
                EXPECT_EQ(iLoginLevelIndex, 0) << "preset to Operator";
            }
        }
    }
}

// The check goes through the rule object the factory makes for the
// device's identity, as it is: one of another family, or the permissive base
// object, grants Reset and Disable without asking the device. The dialog
// still wants the Master PIN, which the device judges.
TEST_F(AccessCtrlMenu, ARuleObjectOfAnotherFamilyGrantsWithoutAsking)
{
    setLevel(6);
    for (const CDeviceID* poId : {&CDeviceID::DEVICE_TRELIN_UNDETERMINED, &CDeviceID::DEVICE_NOXEL})
    {
        SCOPED_TRACE(poId->toString().toStdString());
        m_oDevice.setDeviceId(*poId);
        NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);
        CDialogDriver oDriver;
        oDriver.thenEscape().thenEscape();
        oDriver.start();
        data().clearFrames();
        choose(oMenu, "Reset all PINs");
        choose(oMenu, "Disable access control");
        EXPECT_TRUE(oDriver.waitForScript(1000));
        ASSERT_EQ(oDriver.records().size(), 2);
        EXPECT_EQ(oDriver.records()[0].m_oClassName, "NAccessCtrl::CAccessCtrlResetAllPins");
        EXPECT_EQ(oDriver.records()[1].m_oClassName, "NAccessCtrl::CAccessCtrlDisableAccessCtrl");
        EXPECT_EQ(pins().writes(CSimPinDevice::TAG_CHECK_PIN_LEVEL), 0u);
    }
}

// Each entry once, with the right input, as a user would go through them;
// the menu follows the levels the handler announces on the way.
TEST_F(AccessCtrlMenu, EveryEntryEndToEnd)
{
    data().setValue(TAG_SERIAL_NUMBER, {'S', 'N', '7', 0});
    m_oDevice.setSerialNumberLength(4);
    const CSimPinDevice::TKey oKey = {0x3C, 0x0D, 0xEA, 0x01};
    pins().setRequestKey(oKey, 1);
    pins().setAcceptedAuthKey(oKey);
    // The login keeps the PIN length of the level the device is at; this
    // device gives Read Only the length of Operator's PIN.
    pins().setPin(2, CPinDeviceLink::OPERATOR_LENGTH, 0);
    setLevel(2);
    NAccessCtrl::CAccessCtrlMenuIgx4 oMenu(QString(), m_oDevice);

    const auto typePin = [](const QString& a_roPin) {
        return CDialogDriver::type("m_oLineEditCurrentPassword", a_roPin);
    };
    struct SStep
    {
        const char* m_pcEntry;
        QList<CDialogDriver::TAction> m_oInput;
        QString m_oSuccess; // empty: the dialog shows no box
        TEnabled m_oAfter;
    };
    const QString oMaster = "020817";
    const SStep aSteps[] = {
        {"Login", {typePin("1234")}, "Login succeeded", LOGGED_IN},
        {"Change PIN",
         {typePin("1234"), CDialogDriver::type("m_oLineEditNewPassword_0", "5678"),
          CDialogDriver::type("m_oLineEditNewPassword_1", "5678")},
         "Change PIN succeeded", LOGGED_IN},
        {"Logout", {}, "Logout succeeded", AT_READ_ONLY},
        {"Disable access control", {typePin(oMaster)}, "Access control disable succeeded", AT_FULL_ACCESS},
        {"Enable access control", {typePin(oMaster)}, "Access control enable succeeded", LOGGED_IN},
        {"Reset all PINs", {typePin(oMaster)}, "Reset all PINs succeeded", LOGGED_IN},
        {"Get reset all PINs request key", {}, QString(), LOGGED_IN},
        {"Set reset all PINs authorization key", {CDialogDriver::type("m_oLineEditKey", "3C0DEA01" + QString(34, '0'))},
         "Reset all PINs succeeded", LOGGED_IN},
    };
    for (const SStep& roStep : aSteps)
    {
        SCOPED_TRACE(roStep.m_pcEntry);
        // Disable and reset need Master; the access check then asks nothing.
        if (QString(roStep.m_pcEntry) == "Disable access control")
            setLevel(13);
        CDialogDriver oDriver;
        oDriver.then(roStep.m_oInput + QList<CDialogDriver::TAction> {CDialogDriver::accept()});
        if (!roStep.m_oSuccess.isEmpty())
            oDriver.thenClick(QMessageBox::Ok);
        oDriver.start();
        choose(oMenu, roStep.m_pcEntry);
        EXPECT_TRUE(oDriver.waitForScript(1000));
        const QList<NTestSupport::CDialogRecord> oBoxes = oDriver.records("QMessageBox");
        EXPECT_EQ(oBoxes.size(), roStep.m_oSuccess.isEmpty() ? 0 : 1);
        if (!oBoxes.isEmpty())
        {
            EXPECT_EQ(oBoxes[0].m_oText, roStep.m_oSuccess);
        }
        EXPECT_EQ(enabled(oMenu), roStep.m_oAfter);
    }
    EXPECT_EQ(pins().writes(CSimPinDevice::TAG_RESET_ALL_PINS), 1u);
    EXPECT_EQ(pins().writes(CSimPinDevice::TAG_AUTH_KEY), 1u);
}

// The program's German translation reaches the menu, both key dialogs and
// their form: each text in the context of the class that holds it.
TEST_F(AccessCtrlMenu, GermanTextsFromTheProgramsTranslation)
{
    QTranslator oGerman;
    ASSERT_TRUE(oGerman.load(QDir(qEnvironmentVariable("QFT_RC_DIR")).filePath("pexo_de.qm")));
    QCoreApplication::installTranslator(&oGerman);
    {
        NAccessCtrl::CAccessCtrlMenuSdx003 oMenu(QString(), m_oDevice);
        EXPECT_EQ(oMenu.actions().first()->text(), QString("Anmelden"));
        EXPECT_EQ(oMenu.actions().last()->statusTip(), QString("Freigabeschlüssel zum Zurücksetzen aller PINs setzen"));
        NAccessCtrl::CAccessCtrlAuthKeySdx003 oAuthKey(nullptr, m_oDevice);
        EXPECT_EQ(oAuthKey.m_oLabelKey->text(), QString("Freigabeschlüssel zum Zurücksetzen aller PINs"));
        EXPECT_EQ(oAuthKey.m_oLabelSerialNumber->text(), QString("Seriennummer"));
    }
    QCoreApplication::removeTranslator(&oGerman);
}
