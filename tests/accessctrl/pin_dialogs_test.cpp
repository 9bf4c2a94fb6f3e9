// The five PIN operation dialogs against a device with PIN access control on
// a real pseudo-terminal: what each sends, what it shows, and what the
// access handler announces afterwards.
#include "menu_test_support.h"

#include "accessctrl/access_ctrl_change_pin.h"
#include "accessctrl/access_ctrl_disable_access_ctrl.h"
#include "accessctrl/access_ctrl_enable_access_ctrl.h"
#include "accessctrl/access_ctrl_logout.h"
#include "accessctrl/access_ctrl_reset_all_pins.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace NAccessMenuTest;
using NIgxt::CDeviceID;
using NSerialSim::CSimPinDevice;
using NSerialTest::CPinDeviceLink;
using NTestSupport::CDialogDriver;

namespace
{

// A PIN word as the device's table has it, built here on its own.
std::uint32_t word(std::uint32_t a_ui32Length, std::uint32_t a_ui32Level, std::uint32_t a_ui32Pin)
{
    // Nothing is masked, so a level above 15 would run into the length and a PIN above 0xFFFFFF
    // into the level. Six digits fit, as 999999 is 0xF423F. For example, word(4, 6, 5678) is
    // 0x4600162E.
    return (a_ui32Length << 28) | (a_ui32Level << 24) | a_ui32Pin;
}

const std::uint32_t OPERATOR_WORD = word(4, 6, CPinDeviceLink::OPERATOR_PIN);
const std::uint32_t MASTER_WORD = word(6, 13, CPinDeviceLink::MASTER_PIN);
const char* const OPERATOR_TEXT = "1234";
// The leading zero is lost in the number: 020817 becomes 20817, or 0x5151. The length field of 6
// keeps the two apart, and with level 13 the word is 0x6D005151.
const char* const MASTER_TEXT = "020817";

enum EDialog
{
    LOGOUT,
    CHANGE_PIN,
    DISABLE,
    ENABLE,
    RESET_ALL_PINS
};

// exec() returns only once the dialog is closed, so a driver with its script must already be
// started or the test hangs here. Each run builds a new dialog, which therefore does its opening
// reads again.
template <typename TDialog>
void runDialog()
{
    TDialog oDialog(nullptr);
    oDialog.exec();
}

void run(EDialog a_eDialog)
{
    switch (a_eDialog)
    {
    case LOGOUT:
        runDialog<NAccessCtrl::CAccessCtrlLogout>();
        break;
    case CHANGE_PIN:
        runDialog<NAccessCtrl::CAccessCtrlChangePin>();
        break;
    case DISABLE:
        runDialog<NAccessCtrl::CAccessCtrlDisableAccessCtrl>();
        break;
    case ENABLE:
        runDialog<NAccessCtrl::CAccessCtrlEnableAccessCtrl>();
        break;
    case RESET_ALL_PINS:
        runDialog<NAccessCtrl::CAccessCtrlResetAllPins>();
        break;
    }
}

QList<CDialogDriver::TAction> typeMasterPin()
{
    return {CDialogDriver::type("m_oLineEditCurrentPassword", MASTER_TEXT)};
}

QList<CDialogDriver::TAction> typeChange(const QString& a_roCurrent, const QString& a_roNew,
                                         const QString& a_roConfirm)
{
    return {CDialogDriver::type("m_oLineEditCurrentPassword", a_roCurrent),
            CDialogDriver::type("m_oLineEditNewPassword_0", a_roNew),
            CDialogDriver::type("m_oLineEditNewPassword_1", a_roConfirm)};
}

// One dialog as the device sees it when everything is right.
struct SDialogCase
{
    const char* m_pcName;
    EDialog m_eDialog;
    std::uint32_t m_ui32Level; // the device's level when the dialog opens
    QList<CDialogDriver::TAction> m_oInput;
    std::uint16_t m_ui16Tag;
    // Compared word for word with the write, and its size is also the count to which the write is
    // brought before comparing.
    TWords m_oWords; // what the command writes
    std::uint32_t m_ui32Refusal; // a result by which the device refuses
    QString m_oTitle;
    QString m_oSuccess;
    QString m_oFailure;
    bool m_bAnnounces; // the handler re-reads and announces the level
};

const QList<SDialogCase>& dialogCases()
{
    // Built on the first call, from a test body, when the PIN words above have their values. Later
    // calls return the same list, so references to its cases stay valid.
    static const QList<SDialogCase> s_oCases = {
        {"logout", LOGOUT, 6, {}, CSimPinDevice::TAG_LOGOUT, {1, 2, 0}, 6, "Logout", "Logout succeeded",
         "Logout failed", true},
        {"change PIN", CHANGE_PIN, 6, typeChange(OPERATOR_TEXT, "5678", "5678"), CSimPinDevice::TAG_CHANGE_PIN,
         {1, OPERATOR_WORD, word(4, 6, 5678), 0}, 1, "Change PIN", "Change PIN succeeded", "Change PIN failed",
         false},
        {"disable", DISABLE, 13, typeMasterPin(), CSimPinDevice::TAG_DISABLE, {1, MASTER_WORD, 0}, 1,
         "Disable Access Control", "Access control disable succeeded", "Access control disable failed", true},
        {"enable", ENABLE, 15, typeMasterPin(), CSimPinDevice::TAG_ENABLE, {1, MASTER_WORD, 0}, 1,
         "Enable Access Control", "Access control enable succeeded", "Access control enable failed", true},
        {"reset all PINs", RESET_ALL_PINS, 13, typeMasterPin(), CSimPinDevice::TAG_RESET_ALL_PINS,
         {1, MASTER_WORD, 0}, 1, "Reset all PINs", "Reset all PINs succeeded", "Reset all PINs failed", false},
    };
    return s_oCases;
}

enum EOutcome
{
    ACCEPTED,
    REFUSED_BY_DEVICE,
    WRITE_REFUSED,
    NO_BRIDGE
};

// Indexed by EOutcome, so both must keep the same order.
const char* const OUTCOME_NAMES[] = {"accepted", "refused by the device", "write refused", "no bridge"};

class PinDialogs : public CPinDeviceTest
{
protected:
    struct SSeen
    {
        QList<NTestSupport::CDialogRecord> m_oBoxes;
        bool m_bDialogVisibleUnderBox = false;
        int m_iAnnouncements = 0;
    };

    // Runs the dialog with the input typed, OK pressed and the box closed.
    SSeen runWith(EDialog a_eDialog, const QList<CDialogDriver::TAction>& a_roInput)
    {
        SSeen oSeen;
        CDialogDriver oDriver;
        // Looks at the parent each time the driver shows it a message box. The flag is only ever
        // set, so one sighting of a visible dialog under a box is enough to keep it true.
        oDriver.setObserver([&oSeen](QWidget* a_poWidget) {
            if (qobject_cast<QMessageBox*>(a_poWidget) != nullptr && a_poWidget->parentWidget() != nullptr)
                oSeen.m_bDialogVisibleUnderBox |= a_poWidget->parentWidget()->isVisible();
        });
        // Has to exist before the dialog runs, as a spy counts only signals emitted after it was
        // connected. The string form of SIGNAL needs the argument type spelled as in the signal's
        // declaration.
        QSignalSpy oSpy(NAccessHandler::CAccessHandler::instance(),
                        SIGNAL(pinLevelChanged(NAccessHandler::EPinLevel)));
        // The script has two stages: the input and OK go to the dialog, then the click goes to the
        // box that follows. With empty input the first stage is just OK.
        oDriver.then(a_roInput + QList<CDialogDriver::TAction> {CDialogDriver::accept()}).thenClick(QMessageBox::Ok);
        oDriver.start();
        // Cleared last before the dialog opens, so the frames seen afterwards come from this run
        // and include its opening reads.
        data().clearFrames();
        run(a_eDialog);
        // An expectation and not an assertion, so a script that did not finish is reported and the
        // records gathered so far are still returned.
        EXPECT_TRUE(oDriver.waitForScript(1000));
        // Keeps the message boxes alone; the driver also records the dialog itself.
        oSeen.m_oBoxes = oDriver.records("QMessageBox");
        oSeen.m_iAnnouncements = oSpy.count();
        return oSeen;
    }

    void prepare(const SDialogCase& a_roCase)
    {
        setLevel(a_roCase.m_ui32Level);
        // A device at Full Access has its access control off.
        pins().setAccessControl(a_roCase.m_ui32Level != 15);
    }
};

::testing::AssertionResult showsOneBox(const QList<NTestSupport::CDialogRecord>& a_roBoxes, const QString& a_roTitle,
                                       const QString& a_roText)
{
    // Must come before the other checks, which index the first box.
    if (a_roBoxes.size() != 1)
        return ::testing::AssertionFailure() << a_roBoxes.size() << " boxes";
    if (a_roBoxes[0].m_oTitle != a_roTitle || a_roBoxes[0].m_oText != a_roText)
        return ::testing::AssertionFailure() << "box \"" << a_roBoxes[0].m_oTitle.toStdString() << "\" / \""
                                             << a_roBoxes[0].m_oText.toStdString() << "\"";
    if (a_roBoxes[0].m_iIcon != QMessageBox::Information || a_roBoxes[0].m_oButtons != QStringList {"OK"})
        return ::testing::AssertionFailure() << "not an information box with one OK button";
    return ::testing::AssertionSuccess();
}

// The level and length requests the dialog makes as it opens, and nothing
// else.
void expectOnlyTheOpeningReads(const std::vector<std::uint16_t>& a_roTags)
{
    // Without this an empty log would pass the loop, and a dialog that never reached the device
    // would look correct.
    EXPECT_FALSE(a_roTags.empty());
    for (std::uint16_t ui16Tag : a_roTags)
    {
        EXPECT_TRUE(ui16Tag == CSimPinDevice::TAG_GET_PIN_LEVEL || ui16Tag == CSimPinDevice::TAG_GET_PIN_LENGTH)
            << std::hex << ui16Tag;
    }
}

} // namespace

TEST_F(PinDialogs, EveryDialogAcceptedRefusedWriteRefusedAndWithoutBridge)
{
    for (const SDialogCase& roCase : dialogCases())
    {
        for (EOutcome eOutcome : {ACCEPTED, REFUSED_BY_DEVICE, WRITE_REFUSED, NO_BRIDGE})
        {
            SCOPED_TRACE(std::string(roCase.m_pcName) + ", " + OUTCOME_NAMES[eOutcome]);
            // The device without a bridge is chosen anew in each round, so the next case starts
            // again with the default device.
            useDevice(eOutcome == NO_BRIDGE ? CDeviceID::DEVICE_IGX8_852_24 : defaultDevice());
            // All twenty rounds, five dialogs by four outcomes, share one simulated device, so a
            // fault or forced result left from the round before would spoil this one.
            pins().clearFaults();
            pins().clearResult(roCase.m_ui16Tag);
            prepare(roCase);
            if (eOutcome == REFUSED_BY_DEVICE)
                pins().setResult(roCase.m_ui16Tag, roCase.m_ui32Refusal);
            if (eOutcome == WRITE_REFUSED)
                pins().setFault(roCase.m_ui16Tag, CSimPinDevice::FAULT_REFUSED_WRITE);
            // The count runs on across rounds, so only its value before and after this dialog can
            // be compared.
            const std::size_t uReadsBefore = pins().reads(roCase.m_ui16Tag);

            const SSeen oSeen = runWith(roCase.m_eDialog, roCase.m_oInput);

            const bool bAccepted = eOutcome == ACCEPTED;
            // The three ways to fail share one text per dialog, so the box does not tell which of
            // them happened; the checks below do.
            EXPECT_TRUE(showsOneBox(oSeen.m_oBoxes, bAccepted ? "Success" : "Error",
                                    bAccepted ? roCase.m_oSuccess : roCase.m_oFailure));
            EXPECT_FALSE(oSeen.m_bDialogVisibleUnderBox) << "the dialog has closed before its box";
            if (eOutcome == NO_BRIDGE)
            {
                // Not even the opening reads get out without a bridge. The checks after this block
                // expect a write, so the round ends here.
                EXPECT_TRUE(tags().empty());
                EXPECT_EQ(oSeen.m_iAnnouncements, 0);
                continue;
            }
            // Asks for exactly one write with these words, also when the device refuses it: the
            // refused frame is still in the log.
            EXPECT_EQ(writtenWords(roCase.m_ui16Tag, roCase.m_oWords.size()), std::vector<TWords> {roCase.m_oWords});
            if (eOutcome == WRITE_REFUSED)
            {
                EXPECT_EQ(pins().reads(roCase.m_ui16Tag), uReadsBefore) << "no read after a refused write";
            }
            // The handler re-reads the level whatever the command's outcome.
            EXPECT_EQ(oSeen.m_iAnnouncements, roCase.m_bAnnounces ? 1 : 0);
        }
    }
    pins().clearFaults();
}

TEST_F(PinDialogs, WordsCarryTheLevelAndLengthTheDialogWorksWith)
{
    struct SCase
    {
        const char* m_pcName;
        EDialog m_eDialog;
        std::uint32_t m_ui32Level;
        QList<CDialogDriver::TAction> m_oInput;
        std::uint16_t m_ui16Tag;
        TWords m_oWords;
        bool m_bSuccess;
    };
    // The typed PINs show how the fields come from different places. For "2081" at level 10 the
    // word is word(4, 10, 2081), 0x4A000821. For "0042" at level 6, reset and enable put level 13
    // beside the four-digit length, giving word(4, 13, 42), 0x4D00002A. Those three are expected
    // to end in an error box, yet their write must still go out.
    const SCase aCases[] = {
        // A level picked in the combo box brings its own PIN length.
        {"change PIN after picking Master",
         CHANGE_PIN,
         6,
         QList<CDialogDriver::TAction> {CDialogDriver::selectIndex("m_oComboBoxPinLevel", 2)}
             + typeChange(MASTER_TEXT, "654321", "654321"),
         CSimPinDevice::TAG_CHANGE_PIN,
         {1, MASTER_WORD, word(6, 13, 654321), 0},
         true},
        // Disable sends the level read when the dialog opened.
        {"disable at Service", DISABLE, 10, {CDialogDriver::type("m_oLineEditCurrentPassword", "2081")},
         CSimPinDevice::TAG_DISABLE, {1, word(4, 10, 2081), 0}, false},
        // Reset and enable send Master whatever the level, with its length.
        {"reset all PINs at Operator", RESET_ALL_PINS, 6, {CDialogDriver::type("m_oLineEditCurrentPassword", "0042")},
         CSimPinDevice::TAG_RESET_ALL_PINS, {1, word(4, 13, 42), 0}, false},
        {"enable at Operator", ENABLE, 6, {CDialogDriver::type("m_oLineEditCurrentPassword", "0042")},
         CSimPinDevice::TAG_ENABLE, {1, word(4, 13, 42), 0}, false},
    };
    for (const SCase& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        setLevel(roCase.m_ui32Level);
        const SSeen oSeen = runWith(roCase.m_eDialog, roCase.m_oInput);
        const std::vector<TWords> oWrites = writtenWords(roCase.m_ui16Tag, roCase.m_oWords.size());
        // Stops the test if there is no write or more than one, since the lines below read the
        // first.
        ASSERT_EQ(oWrites.size(), 1u);
        EXPECT_EQ(oWrites[0], roCase.m_oWords);
        // The whole words were compared above; comparing level and length on their own shows in a
        // failure which field is off.
        EXPECT_EQ(pinLevelOf(oWrites[0][1]), pinLevelOf(roCase.m_oWords[1]));
        EXPECT_EQ(pinLengthOf(oWrites[0][1]), pinLengthOf(roCase.m_oWords[1]));
        ASSERT_EQ(oSeen.m_oBoxes.size(), 1);
        EXPECT_EQ(oSeen.m_oBoxes[0].m_oTitle, roCase.m_bSuccess ? "Success" : "Error");
    }
}

// A check before the call that fails sends nothing at all.
TEST_F(PinDialogs, InputThatFailsTheChecksSendsNothing)
{
    struct SCase
    {
        const char* m_pcName;
        EDialog m_eDialog;
        std::uint32_t m_ui32Level;
        QList<CDialogDriver::TAction> m_oInput;
        const char* m_pcFailure;
    };
    // Each input breaks one rule where it can. At level 6 the PIN has four digits, so "123" and
    // "567" are one short, while 5678 and 5679 have the right length and merely differ. "2081" is
    // too short at level 15, where SetUp gave the device the Master PIN's length. "abcdef" has six
    // characters, so only its letters can stop it.
    const SCase aCases[] = {
        {"new PINs differ", CHANGE_PIN, 6, typeChange(OPERATOR_TEXT, "5678", "5679"), "Change PIN failed"},
        {"current PIN too short", CHANGE_PIN, 6, typeChange("123", "5678", "5678"), "Change PIN failed"},
        {"new PIN too short", CHANGE_PIN, 6, typeChange(OPERATOR_TEXT, "567", "567"), "Change PIN failed"},
        {"nothing typed", CHANGE_PIN, 6, {}, "Change PIN failed"},
        {"enable with too few digits", ENABLE, 15, {CDialogDriver::type("m_oLineEditCurrentPassword", "2081")},
         "Access control enable failed"},
        {"disable with nothing typed", DISABLE, 13, {}, "Access control disable failed"},
        {"reset with letters", RESET_ALL_PINS, 13, {CDialogDriver::type("m_oLineEditCurrentPassword", "abcdef")},
         "Reset all PINs failed"},
    };
    for (const SCase& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        setLevel(roCase.m_ui32Level);
        // Keeps the device consistent with its level, 15 meaning that access control is off, so
        // that the input alone causes the failure.
        pins().setAccessControl(roCase.m_ui32Level != 15);
        const SSeen oSeen = runWith(roCase.m_eDialog, roCase.m_oInput);
        EXPECT_TRUE(showsOneBox(oSeen.m_oBoxes, "Error", roCase.m_pcFailure));
        // The dialog reads level and length before anything is typed, so the log is not empty; the
        // command's own tag must be missing from it.
        expectOnlyTheOpeningReads(tags());
    }
}

TEST_F(PinDialogs, CancelSendsNothingAndShowsNothing)
{
    for (const SDialogCase& roCase : dialogCases())
    {
        SCOPED_TRACE(roCase.m_pcName);
        prepare(roCase);
        CDialogDriver oDriver;
        // Types the same valid input as the accepted case, so only the cancel keeps the command
        // from being sent. runWith() does not fit here because it presses OK and then waits for a
        // box.
        oDriver.then(roCase.m_oInput + QList<CDialogDriver::TAction> {CDialogDriver::reject()});
        oDriver.start();
        data().clearFrames();
        run(roCase.m_eDialog);
        EXPECT_TRUE(oDriver.waitForScript(1000));
        // The single record is the dialog itself, as its title below confirms; a box after the
        // cancel would be a second one.
        ASSERT_EQ(oDriver.records().size(), 1);
        EXPECT_EQ(oDriver.records()[0].m_oTitle, roCase.m_oTitle);
        expectOnlyTheOpeningReads(tags());
    }
}

// Typed PINs and the PIN words built from them go into no trace.
TEST_F(PinDialogs, NoPinOrPinWordInAnyOutput)
{
    // Must be in place before the first dialog runs, since output written earlier is not caught.
    CCapturedOutput oOutput;
    setLevel(6);
    runWith(CHANGE_PIN, typeChange(OPERATOR_TEXT, "5678", "5678"));
    setLevel(13);
    runWith(DISABLE, typeMasterPin());
    const std::string sOutput = oOutput.text();
    // The words are searched for in decimal and in hex, as a trace could print either. This is a
    // plain substring search, so an unrelated number in the output that happens to contain 1234 or
    // 5678 fails the test too.
    for (const std::string& rsSecret :
         {std::string(OPERATOR_TEXT), std::string("5678"), std::string(MASTER_TEXT), std::to_string(OPERATOR_WORD),
          std::to_string(MASTER_WORD), QString::number(OPERATOR_WORD, 16).toStdString(),
          QString::number(MASTER_WORD, 16).toStdString(), QString::number(MASTER_WORD, 16).toUpper().toStdString()})
    {
        EXPECT_EQ(sOutput.find(rsSecret), std::string::npos) << rsSecret;
    }
}
