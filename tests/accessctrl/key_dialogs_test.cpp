// The reset-all-PINs key dialogs against a device with PIN access control on
// a real pseudo-terminal: the serial number and request key they show, the
// authorization key they send, and every way that fails.
#include "menu_test_support.h"

#include "accessctrl/access_ctrl_family_key_dialogs.h"
#include "serial/data_handler.h"

#include <QMessageBox>

#include <gtest/gtest.h>

using namespace NAccessMenuTest;
using NSerialSim::CSimPinDevice;
using NTestSupport::CDialogDriver;

namespace
{

// Bytes below 0x10 and bytes with the digits A to F.
const CSimPinDevice::TKey KEY = {0x00, 0x01, 0x0A, 0x0F, 0x10, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70,
                                 0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0xFF, 0x09};
// The same 21 bytes as two digits each, 42 in all. The leading 00 and 01 would show a conversion
// that drops zeros.
const char* const KEY_HEX = "00010A0F102B3C4D5E6F708192A3B4C5D6E7F8FF09";

// The serial number's value: text, a zero byte, then bytes that must not
// show.
const TBytes SERIAL_NUMBER = {'Q', 'X', '-', '0', '7', '1', '1', 0, 'J', 'U', 'N', 'K', 0, 0, 0, 0};

// Puts a blank between the pairs, so "0A0F" becomes "0A 0F". The 42 digits of the key become 62
// characters, which still fit the edit's limit of 63.
QString spaced(const QString& a_roHex)
{
    QStringList oPairs;
    for (int i = 0; i < a_roHex.size(); i += 2)
        oPairs << a_roHex.mid(i, 2);
    return oPairs.join(' ');
}

class KeyDialogs : public CPinDeviceTest
{
protected:
    void SetUp() override
    {
        // The base's SetUp() has to come first, as the lines below change the device it prepares.
        CPinDeviceTest::SetUp();
        data().setValue(TAG_SERIAL_NUMBER, SERIAL_NUMBER);
        m_oDevice.setSerialNumberLength(static_cast<quint32>(SERIAL_NUMBER.size()));
        // The 1 is the flag that goes with the key; with 0 the dialog reports a failure instead of
        // showing the key.
        pins().setRequestKey(KEY, 1);
        pins().setAcceptedAuthKey(KEY);
    }

    // Types a_roText as the authorization key, presses OK and closes the box.
    QList<NTestSupport::CDialogRecord> sendAuthKey(const QString& a_roText)
    {
        // A driver of its own for each call, so the returned boxes belong to this dialog alone.
        CDialogDriver oDriver;
        oDriver.then({CDialogDriver::type("m_oLineEditKey", a_roText), CDialogDriver::accept()})
            .thenClick(QMessageBox::Ok);
        oDriver.start();
        // Cleared before the dialog is built, so that a serial number read in its constructor
        // would be noticed too. The write counts in the callers also rely on starting from nothing
        // here.
        data().clearFrames();
        NAccessCtrl::CAccessCtrlAuthKeyIgx4 oDialog(nullptr, m_oDevice);
        // 63 characters leave room for 21 pairs with a blank after each.
        EXPECT_EQ(oDialog.m_oLineEditKey->maxLength(), 63);
        EXPECT_FALSE(oDialog.m_oLineEditKey->isReadOnly());
        EXPECT_TRUE(oDialog.m_oLineEditSerialNumber->isHidden());
        oDialog.exec();
        EXPECT_TRUE(oDriver.waitForScript(1000));
        EXPECT_EQ(framesOf(TAG_SERIAL_NUMBER).size(), 0u) << "the serial number is never read";
        return oDriver.records("QMessageBox");
    }

    // The key bytes of each 0x180C write: leading value, 21 bytes, a zero.
    std::vector<TBytes> sentKeys() const
    {
        std::vector<TBytes> oKeys;
        for (const TBytes& roBytes : writtenBytes(CSimPinDevice::TAG_AUTH_KEY))
        {
            EXPECT_GE(roBytes.size(), 23u);
            // A gtest ASSERT cannot be used in a function that returns a value, so a short write
            // is reported above and skipped here, before its bytes are indexed.
            if (roBytes.size() < 23)
                continue;
            EXPECT_EQ(roBytes[0], 1);
            EXPECT_EQ(roBytes[22], 0);
            // Takes bytes 1 to 21, leaving out the leading value at 0 and the zero at 22.
            oKeys.emplace_back(roBytes.begin() + 1, roBytes.begin() + 22);
        }
        return oKeys;
    }
};

} // namespace

TEST_F(KeyDialogs, RequestKeyShowsTheSerialNumberUpToItsZeroByteAndTheKeyAsUpperCaseHex)
{
    CDialogDriver oDriver;
    oDriver.thenAccept();
    oDriver.start();
    // The constructor already reads the serial number and the key, so the fields can be checked
    // before exec().
    NAccessCtrl::CAccessCtrlRequestKeySkarn oDialog(nullptr, m_oDevice);
    EXPECT_EQ(oDriver.records().size(), 0) << "no box";
    EXPECT_EQ(oDialog.windowTitle(), "Get Reset All PINs Request Key");
    EXPECT_EQ(oDialog.windowFlags(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
        << "no context-help button";
    EXPECT_EQ(oDialog.m_oLabelKey->text(), "Reset all PINs request key");
    // The text ends at the zero byte, so the "JUNK" stored behind it does not appear.
    EXPECT_EQ(oDialog.m_oLineEditSerialNumber->text(), "QX-0711");
    EXPECT_FALSE(oDialog.m_oLineEditSerialNumber->isHidden());
    EXPECT_TRUE(oDialog.m_oLineEditSerialNumber->isReadOnly());
    EXPECT_EQ(oDialog.m_oLineEditKey->text(), KEY_HEX);
    EXPECT_EQ(oDialog.m_oLineEditKey->maxLength(), 42);
    EXPECT_TRUE(oDialog.m_oLineEditKey->isReadOnly());
    EXPECT_EQ(pins().reads(CSimPinDevice::TAG_REQUEST_KEY), 1u);

    // OK sends nothing.
    data().clearFrames();
    // The driver was told to accept beforehand, since exec() returns only when the dialog closes.
    // Frames from building the dialog are cleared above, so any frame found afterwards would come
    // from OK.
    oDialog.exec();
    EXPECT_TRUE(oDriver.waitForScript(1000));
    EXPECT_EQ(oDriver.records().size(), 1);
    EXPECT_TRUE(tags().empty());
}

// Every failure shows one box while the dialog is being built, and leaves
// the key row empty.
TEST_F(KeyDialogs, RequestKeyFailuresShowTheBoxBeforeTheDialog)
{
    struct SCase
    {
        const char* m_pcName;
        std::function<void()> m_oSetUp;
        bool m_bSerialNumberShown;
        std::size_t m_uKeyReads;
    };
    // The serial number is read before the key: when it is refused, its row stays hidden and the
    // key is never asked for. A silent key read is repeated READ_ATTEMPTS times. Without a bridge
    // the serial number still shows, but no key read is made.
    const SCase aCases[] = {
        {"unreadable serial number", [this] { data().setRefused(TAG_SERIAL_NUMBER, true); }, false, 0},
        {"flag 0", [this] { pins().setRequestKey(KEY, 0); }, true, 1},
        // After a failed read the flag reads as set and the key as zeros.
        {"unanswered key read",
         [this] { pins().setFault(CSimPinDevice::TAG_REQUEST_KEY, CSimPinDevice::FAULT_SILENT_READ); }, true,
         NDataHandler::CDataHandler::READ_ATTEMPTS},
        {"no bridge", [this] { useDevice(NIgxt::CDeviceID::DEVICE_IGX8_852_24); }, true, 0},
    };
    for (const SCase& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        // Puts device, faults and flag back first, so that no case inherits the failure of the one
        // before it.
        useDevice(defaultDevice());
        data().setRefused(TAG_SERIAL_NUMBER, false);
        pins().clearFaults();
        pins().setRequestKey(KEY, 1);
        roCase.m_oSetUp();
        // The read counter runs on through all cases, so each case is judged by the difference.
        const std::size_t uKeyReadsBefore = pins().reads(CSimPinDevice::TAG_REQUEST_KEY);

        CDialogDriver oDriver;
        QWidget* poBoxParent = nullptr;
        // The parent is noted while the box is open, because the box is gone by the time the
        // constructor returns.
        oDriver.setObserver([&poBoxParent](QWidget* a_poWidget) {
            if (qobject_cast<QMessageBox*>(a_poWidget) != nullptr)
                poBoxParent = a_poWidget->parentWidget();
        });
        oDriver.thenClick(QMessageBox::Ok).thenReject();
        // The driver must be running before the dialog is built: the box blocks inside the
        // constructor and needs someone to press OK.
        oDriver.start();
        NAccessCtrl::CAccessCtrlRequestKeyIgx5 oDialog(nullptr, m_oDevice);
        // Only the box is recorded so far; the dialog itself does not appear until exec().
        ASSERT_EQ(oDriver.records().size(), 1) << "the box came before exec";
        EXPECT_EQ(oDriver.records()[0].m_oTitle, "Error");
        EXPECT_EQ(oDriver.records()[0].m_oText, "Get request key failed");
        EXPECT_EQ(poBoxParent, &oDialog);
        EXPECT_EQ(pins().reads(CSimPinDevice::TAG_REQUEST_KEY) - uKeyReadsBefore, roCase.m_uKeyReads);
        EXPECT_EQ(oDialog.m_oLineEditSerialNumber->isHidden(), !roCase.m_bSerialNumberShown);
        if (roCase.m_bSerialNumberShown)
        {
            EXPECT_EQ(oDialog.m_oLineEditSerialNumber->text(), "QX-0711");
        }
        EXPECT_FALSE(oDialog.m_oLineEditKey->isHidden());
        EXPECT_TRUE(oDialog.m_oLineEditKey->text().isEmpty());
        EXPECT_TRUE(oDialog.m_oLineEditKey->isReadOnly());
        oDialog.exec();
        EXPECT_TRUE(oDriver.waitForScript(1000));
    }
    data().setRefused(TAG_SERIAL_NUMBER, false);
    pins().clearFaults();
}

// Case and blanks between the pairs do not matter; past 21 bytes nothing
// counts.
TEST_F(KeyDialogs, AuthKeyTextsThatGiveTheSame21Bytes)
{
    const QString oUpper = KEY_HEX;
    // Upper and lower case, with and without blanks, then one text with two extra bytes (46
    // characters) and one with a single extra byte after a blank (45).
    const QString aTexts[] = {oUpper, oUpper.toLower(), spaced(oUpper.toLower()), spaced(oUpper),
                              oUpper + "EEDD", oUpper.toLower() + " 77"};
    for (const QString& roText : aTexts)
    {
        SCOPED_TRACE(roText.toStdString());
        // A longer text would be cut by the edit itself, and the dialog's own handling of extra
        // bytes would not be tested.
        ASSERT_LE(roText.size(), 63);
        const QList<NTestSupport::CDialogRecord> oBoxes = sendAuthKey(roText);
        ASSERT_EQ(oBoxes.size(), 1);
        EXPECT_EQ(oBoxes[0].m_oTitle, "Success");
        EXPECT_EQ(oBoxes[0].m_oText, "Reset all PINs succeeded");
        // Compares the whole list, so a second write would fail as well as a wrong byte.
        EXPECT_EQ(sentKeys(), std::vector<TBytes> {TBytes(KEY.begin(), KEY.end())});
    }
}

TEST_F(KeyDialogs, AuthKeyFailures)
{
    struct SCase
    {
        const char* m_pcName;
        QString m_oText;
        std::function<void()> m_oSetUp;
        std::size_t m_uWrites;
    };
    const QString oKey = KEY_HEX;
    // Forty digits are 20 bytes, one too few, so nothing is written. With "00" added there are 21
    // bytes, but the last is 0x00 where the device expects 0x09, so one write goes out and is
    // refused. A write that the device does not take still counts as one.
    const SCase aCases[] = {
        // Nothing that nobody typed is sent: no padding.
        {"20 bytes", oKey.left(40), [] {}, 0},
        {"one byte", "0A", [] {}, 0},
        {"nothing typed", "", [] {}, 0},
        {"refused by the device", oKey.left(40) + "00", [] {}, 1},
        // The result a failed read leaves is 0, which alone would mean success.
        {"unanswered read", oKey,
         [this] { pins().setFault(CSimPinDevice::TAG_AUTH_KEY, CSimPinDevice::FAULT_SILENT_READ); }, 1},
        {"write refused", oKey,
         [this] { pins().setFault(CSimPinDevice::TAG_AUTH_KEY, CSimPinDevice::FAULT_REFUSED_WRITE); }, 1},
        {"no bridge", oKey, [this] { useDevice(NIgxt::CDeviceID::DEVICE_IGX8_852_24); }, 0},
    };
    for (const SCase& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        useDevice(defaultDevice());
        pins().clearFaults();
        roCase.m_oSetUp();
        const QList<NTestSupport::CDialogRecord> oBoxes = sendAuthKey(roCase.m_oText);
        ASSERT_EQ(oBoxes.size(), 1);
        EXPECT_EQ(oBoxes[0].m_oTitle, "Error");
        EXPECT_EQ(oBoxes[0].m_oText, "Reset all PINs failed");
        // sendAuthKey() clears the frames at its start, so this counts the writes of the current
        // case only.
        EXPECT_EQ(writtenBytes(CSimPinDevice::TAG_AUTH_KEY).size(), roCase.m_uWrites);
    }
    pins().clearFaults();
}

TEST_F(KeyDialogs, AuthKeyCancelSendsNothing)
{
    CDialogDriver oDriver;
    // A complete and correct key is typed, so only the cancel can be what keeps it from being
    // sent.
    oDriver.then({CDialogDriver::type("m_oLineEditKey", KEY_HEX), CDialogDriver::reject()});
    oDriver.start();
    data().clearFrames();
    NAccessCtrl::CAccessCtrlAuthKeyNoxa oDialog(nullptr, m_oDevice);
    EXPECT_EQ(oDialog.windowTitle(), "Set Reset All PINs Authorization Key");
    EXPECT_EQ(oDialog.m_oLabelKey->text(), "Reset all PINs authorization key");
    oDialog.exec();
    EXPECT_TRUE(oDriver.waitForScript(1000));
    // The dialog is the only record: cancelling shows no message box.
    EXPECT_EQ(oDriver.records().size(), 1);
    EXPECT_TRUE(tags().empty());
}

// The request key shows only in its own edit; neither key goes into a trace.
TEST_F(KeyDialogs, NoKeyInAnyOutput)
{
    // Capturing starts before the first dialog is built, because the request key is read in the
    // constructor.
    CCapturedOutput oOutput;
    {
        CDialogDriver oDriver;
        oDriver.thenAccept();
        oDriver.start();
        NAccessCtrl::CAccessCtrlRequestKeyRotavo oDialog(nullptr, m_oDevice);
        oDialog.exec();
        EXPECT_TRUE(oDriver.waitForScript(1000));
    }
    sendAuthKey(spaced(KEY_HEX));
    const std::string sOutput = oOutput.text();
    const QString oKey = KEY_HEX;
    // Looks for the key in each form it is shown or typed in, and for 12 digits from its middle
    // (2B3C4D5E6F70), which would also find a key printed only in part.
    for (const QString& roSecret : {oKey, oKey.toLower(), spaced(oKey), spaced(oKey.toLower()), oKey.mid(10, 12)})
        EXPECT_EQ(sOutput.find(roSecret.toStdString()), std::string::npos) << roSecret.toStdString();
}
