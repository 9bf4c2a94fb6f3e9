// The access-rule objects: the check of the bootloader command with its
// login loop, and what needs no device at all.
#include "access_ctrl_fixture.h"
#include "accessctrl/access_ctrl_info_devices.h"
#include "accesshandler/access_handler_factory.h"
#include "platform/debug_output.h"

#include <QMessageBox>

#include <memory>
#include <mutex>

using NAccessCtrl::CAccessCtrlInfoBase;
using NAccessCtrlTest::CAccessCtrlTest;
using NAccessHandler::CAccessHandlerFactory;
using NIgxt::CDeviceID;
using NSerialSim::CSimPinDevice;
using NSerialTest::CPinDeviceLink;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;
namespace ND = NDataHandler;

namespace
{

// The enum type matters as well as the value, since it picks the checkAccess overload: an IGX4
// object grants an IGX3 tag without asking the device.
const ND::NIGX4::EExtendedCommandTag BOOTLOADER = ND::NIGX4::E_EXTCMD_BOOTLOADER;
const QString REQUEST = "Please login at least with Master level";

class RuleObject : public CAccessCtrlTest
{
protected:
    // The caller owns the result. Each test drops it before the fixture's m_oParent is destroyed,
    // so the widget handed to the factory outlives the rule object.
    std::unique_ptr<CAccessCtrlInfoBase> create(const CDeviceID& a_roDevice)
    {
        return std::unique_ptr<CAccessCtrlInfoBase>(
            CAccessHandlerFactory::instance()->createAccessCtrlInfo(&m_oParent, a_roDevice));
    }

    // Counts the level-check answers read from the simulated device. The tests use it to count
    // rounds of the login loop: 1 when the first check settles the matter, 2 when the loop comes
    // round again.
    std::size_t levelChecks() const { return m_oLink.pins().reads(CSimPinDevice::TAG_CHECK_PIN_LEVEL); }

    // Class names in the order the dialogs appeared, so a comparison covers both which dialogs
    // were shown and their sequence.
    QStringList classes() const
    {
        QStringList oClasses;
        for (const CDialogRecord& roRecord : m_oDriver.records())
            oClasses << roRecord.m_oClassName;
        return oClasses;
    }

    // The user logs in at Master with the device's Master PIN, typed with
    // the length the dialog offers.
    CDialogDriver::TAction typeMasterPin()
    {
        // A PIN held as a number has lost its leading zeros, so the length goes along with it.
        return CDialogDriver::type("m_oLineEditCurrentPassword",
                                   digits(CPinDeviceLink::MASTER_PIN, CPinDeviceLink::MASTER_LENGTH));
    }

    QWidget m_oParent;
};

// Everything written to the debug output and through Qt's message
// handler while it lives.
class CCapturedOutput
{
public:
    // One instance at a time: a second would take over s_poCurrent, and its end would leave the
    // first without Qt messages. The pointer is set before the handler is installed, so the first
    // message already finds its target.
    CCapturedOutput()
    {
        s_poCurrent = this;
        NPlatform::setDebugOutputSink([this](const std::string& a_rsText) { append(a_rsText); });
        // The previous handler is kept for the destructor and is not called meanwhile, so Qt
        // messages go to the capture instead of their usual place.
        m_pfPrevious = qInstallMessageHandler(&CCapturedOutput::handle);
    }
    // Both routes are cut before the pointer is cleared and the members are destroyed. The sink's
    // lambda holds this, so leaving it installed would make later debug output write into a dead
    // object.
    ~CCapturedOutput()
    {
        qInstallMessageHandler(m_pfPrevious);
        NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
        s_poCurrent = nullptr;
    }
    std::string text() const
    {
        // Qt may call a message handler from whichever thread logs, so reading takes the same lock
        // as append(). The caller gets a copy that stays valid after the capture ends.
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        return m_sText;
    }

private:
    // Qt takes a plain function pointer with no user data, so the handler has to be static and
    // find its instance through s_poCurrent.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& a_roMessage)
    {
        if (s_poCurrent != nullptr)
            s_poCurrent->append(a_roMessage.toStdString() + "\n");
    }
    void append(const std::string& a_rsText)
    {
        std::lock_guard<std::mutex> oGuard(m_oMutex);
        m_sText += a_rsText;
    }

    static CCapturedOutput* s_poCurrent;
    mutable std::mutex m_oMutex;
    std::string m_sText;
    QtMessageHandler m_pfPrevious = nullptr;
};

CCapturedOutput* CCapturedOutput::s_poCurrent = nullptr;

} // namespace

TEST_F(RuleObject, ADeviceAlreadyAtMasterPassesWithoutABox)
{
    m_oLink.pins().setCurrentLevel(13);
    EXPECT_TRUE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
    EXPECT_EQ(levelChecks(), 1u);
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

// Round one reads the level, shows the box and opens the login. Rejecting the login leaves the
// loop without another check, hence a single read.
TEST_F(RuleObject, CancelEndsTheLoopAfterOneBoxAndOneDialog)
{
    m_oDriver.thenClick(QMessageBox::Ok).thenReject();
    EXPECT_FALSE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
    EXPECT_EQ(classes(), (QStringList {"QMessageBox", "NAccessCtrl::CAccessCtrlLogin"}));
    const CDialogRecord oBox = m_oDriver.records()[0];
    EXPECT_EQ(oBox.m_oTitle, "Error");
    EXPECT_EQ(oBox.m_oText, REQUEST);
    EXPECT_EQ(oBox.m_iIcon, QMessageBox::Critical);
    EXPECT_EQ(oBox.m_oButtons, QStringList {"OK"});
    EXPECT_EQ(levelChecks(), 1u);
    // No scripted step is left over, so both dialogs really appeared and were answered.
    EXPECT_EQ(m_oDriver.pendingSteps(), 0);
}

TEST_F(RuleObject, AMasterLoginEndsTheLoop)
{
    // The dialog keeps the PIN length of the device's current level (0):
    // make it Master's, so that the typed Master PIN makes the right word.
    m_oLink.pins().setPin(0, CPinDeviceLink::MASTER_LENGTH, 0);
    m_oDriver.thenClick(QMessageBox::Ok)
        .then({typeMasterPin(), CDialogDriver::accept()})
        .thenClick(QMessageBox::Ok);
    EXPECT_TRUE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
    EXPECT_EQ(classes(), (QStringList {"QMessageBox", "NAccessCtrl::CAccessCtrlLogin", "QMessageBox"}));
    EXPECT_EQ(m_oDriver.records()[2].m_oText, "Login succeeded");
    EXPECT_EQ(m_oLink.pins().currentLevel(), 13u);
    // The first check finds the device below Master; the second, after the login, finds 13 and
    // lets checkAccess return true. The login's success alone is not taken as the answer.
    EXPECT_EQ(levelChecks(), 2u);
}

// Escape closes the login without the cancel handler running, so the loop checks the level again
// and shows box and dialog a second time. The final reject is what ends it.
TEST_F(RuleObject, EscapeDoesNotEndTheLoop)
{
    m_oDriver.thenClick(QMessageBox::Ok).thenEscape().thenClick(QMessageBox::Ok).thenReject();
    EXPECT_FALSE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
    EXPECT_EQ(classes(), (QStringList {"QMessageBox", "NAccessCtrl::CAccessCtrlLogin", "QMessageBox",
                                       "NAccessCtrl::CAccessCtrlLogin"}));
    EXPECT_EQ(levelChecks(), 2u);
}

TEST_F(RuleObject, AnUnansweredLevelCheckCountsAsBelowTheLevel)
{
    // The level check's write is refused: no answer is no level.
    m_oLink.pins().setCurrentLevel(13);
    // The device really is at 13, so without this fault the check would pass with no box. The
    // false result therefore comes from the missing answer alone.
    m_oLink.pins().setFault(CSimPinDevice::TAG_CHECK_PIN_LEVEL, CSimPinDevice::FAULT_REFUSED_WRITE);
    m_oDriver.thenClick(QMessageBox::Ok).thenReject();
    EXPECT_FALSE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
    EXPECT_EQ(m_oDriver.records().size(), 2);
}

TEST_F(RuleObject, ChecksThatNeedNoDevice)
{
    std::unique_ptr<CAccessCtrlInfoBase> poIgx3 = create(CDeviceID::DEVICE_IGX3_UNDETERMINED);
    // Level 0: true; not found: false; neither asks.
    EXPECT_TRUE(poIgx3->checkAccess(ND::NIGX3::ETag(0x1800)));
    EXPECT_FALSE(poIgx3->checkAccess(ND::NIGX3::ETag(0x4500)));
    EXPECT_FALSE(poIgx3->checkAccess(ND::NIGX3::EExtendedCommandTag(0xFFFFFFFFu)));
    EXPECT_TRUE(poIgx3->checkAccess(ND::ECommandTag(0x3)));
    // Another family's overload: true, without asking.
    std::unique_ptr<CAccessCtrlInfoBase> poIgx4 = create(CDeviceID::DEVICE_IGX4_4X2_16);
    EXPECT_TRUE(poIgx4->checkAccess(ND::NIGX3::EExtendedCommandTag(0xF0001000u)));
    EXPECT_TRUE(poIgx4->checkAccess(ND::NSKARN::ETag(0x1806)));
    // The base object of a device without access control passes everything.
    std::unique_ptr<CAccessCtrlInfoBase> poIgx8 = create(CDeviceID::DEVICE_IGX8_852_24);
    // typeid on the dereferenced pointer compares the exact dynamic type, so a class derived from
    // the base would fail here.
    EXPECT_EQ(typeid(*poIgx8), typeid(CAccessCtrlInfoBase));
    EXPECT_TRUE(poIgx8->checkAccess(ND::NIGX8::EExtendedCommandTag(0xF0001000u)));
    EXPECT_TRUE(poIgx8->checkAccess(ND::NIGX8::ETag(0x4500)));
    EXPECT_TRUE(poIgx8->checkAccess());
    // These three checks come last so that they cover every call above: no level read, no dialog
    // and no command frame sent.
    EXPECT_EQ(levelChecks(), 0u);
    EXPECT_TRUE(m_oDriver.records().isEmpty());
    EXPECT_TRUE(m_oLink.commandFrames().empty());
}

TEST_F(RuleObject, TheCancelSlotIsReachedThroughTheBaseMetaObject)
{
    std::unique_ptr<CAccessCtrlInfoBase> poInfo = create(CDeviceID::DEVICE_SKARN_DC_ESP);
    // Equality holds as long as the family class declares no Q_OBJECT of its own. Adding one would
    // give it a separate meta-object and fail here, although the slot would still be inherited.
    EXPECT_EQ(poInfo->metaObject(), &CAccessCtrlInfoBase::staticMetaObject);
    EXPECT_EQ(poInfo->metaObject()->indexOfSlot("onLoginCancelled()") >= 0, true);
    // Master through checkAccess() too, for a SKARN-DC.
    m_oLink.pins().setCurrentLevel(13);
    EXPECT_TRUE(poInfo->checkAccess());
    m_oLink.pins().setCurrentLevel(10);
    m_oDriver.thenClick(QMessageBox::Ok).thenReject();
    // Level 10 is below the 13 this tag needs, so the box and the login appear, and the cancelled
    // login turns into false.
    EXPECT_FALSE(poInfo->checkAccess(ND::NSKARN::ETag(0x1808)));
    EXPECT_EQ(m_oDriver.records().size(), 2);
}

TEST_F(RuleObject, NoPinOrPinWordInAnyTrace)
{
    const QString oPin = digits(CPinDeviceLink::MASTER_PIN, CPinDeviceLink::MASTER_LENGTH);
    const quint32 ui32Word = m_oLink.pins().pinWord(13);
    m_oLink.pins().setPin(0, CPinDeviceLink::MASTER_LENGTH, 0);
    // Declared outside the block so that the text outlives the capture and the searches run with
    // the normal message handling restored.
    std::string sOutput;
    {
        CCapturedOutput oCapture;
        // A known line to search for: with an empty capture, all the "not found" checks below
        // would pass without proving anything.
        qDebug("capture on");
        // A wrong PIN first, then the right one.
        m_oDriver.thenClick(QMessageBox::Ok)
            .then({CDialogDriver::type("m_oLineEditCurrentPassword", "314159"), CDialogDriver::accept()})
            .thenClick(QMessageBox::Ok)
            .thenClick(QMessageBox::Ok)
            .then({typeMasterPin(), CDialogDriver::accept()})
            .thenClick(QMessageBox::Ok);
        // The six scripted steps are the request box, the wrong PIN, the box after it, the request
        // box again, the right PIN and the success box. Failed and successful logins thus both
        // leave their traces in the capture.
        EXPECT_TRUE(create(CDeviceID::DEVICE_IGX4_4X2_16)->checkAccess(BOOTLOADER));
        quint32 ui32Result = 0;
        // Calls the handler directly with the Master word and its successor, so traces written on
        // the PIN change path are captured as well as those of the dialog.
        EXPECT_TRUE(NAccessHandler::CAccessHandler::instance()->changePin(1, ui32Word, ui32Word + 1, &ui32Result));
        EXPECT_EQ(ui32Result, 0u);
        sOutput = oCapture.text();
    }
    EXPECT_NE(sOutput.find("capture on"), std::string::npos) << "the capture saw nothing";
    // Shows that the login dialog's own trace was captured, so the searches below cover output
    // from the code that handles the typed PIN.
    EXPECT_NE(sOutput.find("CAccessCtrlLogin::CAccessCtrlLogin"), std::string::npos);
    // Each secret is searched for in the forms a trace could print: the PIN as typed and as a
    // plain number, the words in decimal and hexadecimal. The search is case-sensitive, which is
    // why the Master word's hexadecimal form appears in both cases.
    for (const QString& roSecret :
         {oPin, QString("314159"), QString::number(CPinDeviceLink::MASTER_PIN), QString::number(ui32Word),
          QString::number(ui32Word, 16), QString::number(ui32Word, 16).toUpper(), QString::number(ui32Word + 1),
          QString::number(ui32Word + 1, 16)})
    {
        EXPECT_EQ(sOutput.find(roSecret.toStdString()), std::string::npos) << roSecret.toStdString();
    }
}
