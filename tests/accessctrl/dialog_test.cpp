// The PIN dialog base and the login dialog against the simulated device,
// driven as a user would.
#include "access_ctrl_fixture.h"
#include "accessctrl/access_ctrl_base.h"
#include "accessctrl/access_ctrl_login.h"
#include "accessctrl/access_ctrl_pin_level.h"

#include <QMessageBox>
#include <QSignalSpy>

using NAccessCtrl::CAccessCtrlBase;
using NAccessCtrl::CAccessCtrlLogin;
using NAccessCtrlTest::CAccessCtrlTest;
using NSerialSim::CSimPinDevice;
using NSerialTest::CPinDeviceLink;
using NTestSupport::CDialogDriver;
using NTestSupport::CDialogRecord;

namespace
{

// The base with handlers that only count, and a window on its state.
class CProbeDialog : public CAccessCtrlBase
{
public:
    // The base is built before the connection below exists, so a selection made during its
    // construction never reaches the slot. With the default false, picking an entry afterwards
    // changes the combo box without reading a PIN length.
    explicit CProbeDialog(bool a_bFollowComboBox = false)
        : CAccessCtrlBase(nullptr)
    {
        // A string-based connect is looked up at run time through the meta-object, so a misspelt
        // signal or slot still compiles and only fails to connect.
        if (a_bFollowComboBox)
            connect(m_oComboBoxPinLevel, SIGNAL(currentIndexChanged(int)), this, SLOT(onPinLevelChanged(int)));
    }

    quint32 level() const { return m_ePinLevel; }
    // Returned as int because gtest prints a quint8 as a character, and because maxLength() is an
    // int as well.
    int length() const { return m_ui8PinLength; }
    int entries() const { return m_oPinLevelMap.size(); }
    // Writes the three parts of the PIN word straight into the members, past the combo box, the
    // edits and the device.
    void set(quint8 a_ui8Length, NAccessHandler::EPinLevel a_eLevel, qint32 a_iPin)
    {
        m_ui8PinLength = a_ui8Length;
        m_ePinLevel = a_eLevel;
        m_iPin = a_iPin;
    }
    // Calls the slot directly, so a test can pass an index that the combo box has no entry for and
    // could never emit.
    void changeLevel(int a_iIndex) { onPinLevelChanged(a_iIndex); }

    int m_iAccepted = 0;
    int m_iRejected = 0;
    // The two start values are ones a closed dialog cannot give: it is not visible, and its result
    // is 0 or 1. A handler that never ran therefore fails the checks.
    bool m_bVisibleInHandler = true;
    int m_iResultInHandler = -1;

protected:
    // Replaces the base's handler without calling it, and notes what the dialog looks like at the
    // moment the handler runs.
    void onButtonBoxAccepted() override
    {
        ++m_iAccepted;
        m_bVisibleInHandler = isVisible();
        m_iResultInHandler = result();
    }
    void onButtonBoxRejected() override
    {
        ++m_iRejected;
        m_bVisibleInHandler = isVisible();
        m_iResultInHandler = result();
    }
};

// Collects the texts in index order, so a comparison checks the order of the entries as well as
// their names.
QStringList comboTexts(const QComboBox* a_poComboBox)
{
    QStringList oTexts;
    for (int i = 0; i < a_poComboBox->count(); ++i)
        oTexts << a_poComboBox->itemText(i);
    return oTexts;
}

// The order matters: the tests select by index, with 0 for Operator (level 6), 1 for Service (10)
// and 2 for Master (13).
const QStringList OFFERED = {"Operator", "Service", "Master"};

class PinDialogBase : public CAccessCtrlTest
{
};

// Each run builds a fresh dialog, while the driver and its records last for the whole test.
// Records therefore add up over several runs, and later checks look at the last one.
class LoginDialog : public CAccessCtrlTest
{
protected:
    // Runs a login dialog preset to a_eLevel with the driver's script.
    void runLogin(NAccessHandler::EPinLevel a_eLevel)
    {
        CAccessCtrlLogin oLogin(nullptr, a_eLevel);
        // The spy has to be attached before exec(), since the signal comes while exec() is still
        // running.
        QSignalSpy oCancelled(&oLogin, SIGNAL(loginCancelled()));
        // exec() blocks until the dialog closes, so the test must have queued its script before
        // calling runLogin().
        m_iResult = oLogin.exec();
        m_iCancelled = oCancelled.size();
        EXPECT_TRUE(m_oDriver.waitForScript(5000));
    }

    // -1 is neither a QDialog result nor a possible signal count, so a value left over from a
    // missing run cannot pass.
    int m_iResult = -1;
    int m_iCancelled = -1;
};

} // namespace

TEST_F(PinDialogBase, ADeviceAtServiceWithFourDigitPins)
{
    // The level must be set before the dialog is built, because the constructor reads the device.
    m_oLink.pins().setCurrentLevel(10);
    CProbeDialog oDialog;
    EXPECT_EQ(oDialog.objectName(), "CAccessCtrlDialog");
    EXPECT_EQ(oDialog.windowTitle(), "Access Control");
    // The mask removes the window type bits and leaves the hints, so any further hint, such as the
    // context-help button, fails the comparison.
    EXPECT_EQ(oDialog.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    EXPECT_EQ(comboTexts(oDialog.m_oComboBoxPinLevel), OFFERED);
    EXPECT_EQ(oDialog.m_oComboBoxPinLevel->currentIndex(), 1);
    EXPECT_EQ(oDialog.level(), 10u);
    // All three edits get the length of the current level, here Service, and not one length each.
    for (QLineEdit* poEdit :
         {oDialog.m_oLineEditCurrentPassword, oDialog.m_oLineEditNewPassword_0, oDialog.m_oLineEditNewPassword_1})
    {
        EXPECT_EQ(poEdit->maxLength(), CPinDeviceLink::SERVICE_LENGTH);
        EXPECT_EQ(poEdit->echoMode(), QLineEdit::Password);
        EXPECT_NE(poEdit->validator(), nullptr);
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
        // every child here, because the dialog is never shown.
        EXPECT_TRUE(poEdit->isHidden());
    }
    EXPECT_TRUE(oDialog.m_oComboBoxPinLevel->isHidden());
    // Level, length of that level, level again.
    EXPECT_EQ(m_oLink.pins().reads(CSimPinDevice::TAG_GET_PIN_LEVEL), 1u + 2u); // one from the fixture
    // One length read serves the whole dialog: only the current level is asked for, not each entry
    // of the combo box.
    EXPECT_EQ(m_oLink.pins().reads(CSimPinDevice::TAG_GET_PIN_LENGTH), 1u);
}

TEST_F(PinDialogBase, ALevelTheComboBoxDoesNotOfferSelectsNothing)
{
    m_oLink.pins().setCurrentLevel(2);
    // Level 2 gets a 3-digit PIN, so the length checked below can only come from this level and
    // not from a default of 4.
    m_oLink.pins().setPin(2, 3, 0);
    CProbeDialog oDialog;
    EXPECT_EQ(comboTexts(oDialog.m_oComboBoxPinLevel), OFFERED);
    // The entries are filled in even though the current level is not among them; -1 is Qt's index
    // for no selection.
    EXPECT_EQ(oDialog.m_oComboBoxPinLevel->currentIndex(), -1);
    EXPECT_EQ(oDialog.length(), 3);
    EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->maxLength(), 3);

    // The preset of a level not offered shows the row and changes nothing.
    oDialog.showPinLevelRequest(NAccessHandler::E_PINLEVEL_FULL_ACCESS);
    // The base keeps the row hidden until showPinLevelRequest() is called, even when the requested
    // level cannot be selected.
    EXPECT_FALSE(oDialog.m_oComboBoxPinLevel->isHidden());
    EXPECT_EQ(oDialog.m_oComboBoxPinLevel->currentIndex(), -1);
    EXPECT_EQ(oDialog.level(), 2u);
    // An offered one selects it, without reading its PIN length.
    oDialog.showPinLevelRequest(NAccessHandler::E_PINLEVEL_MASTER);
    EXPECT_EQ(oDialog.m_oComboBoxPinLevel->currentIndex(), 2);
    EXPECT_EQ(oDialog.level(), 13u);
    // Level 13 now stands beside the length of level 2. Only onPinLevelChanged() reads a new
    // length, and this dialog was built without the connection to it.
    EXPECT_EQ(oDialog.length(), 3);
}

TEST_F(PinDialogBase, WithoutBridgeOrAnswerTheDialogOpensEmpty)
{
    // The bridge has to be gone before the dialog is built, as the constructor decides what to
    // fill in.
    dropBridge();
    {
        CProbeDialog oDialog;
        EXPECT_EQ(oDialog.m_oComboBoxPinLevel->count(), 0);
        EXPECT_EQ(oDialog.entries(), 0);
        // Without an answer the edit has a limit of 4 but no validator, so a validator is the sign
        // that a length was really read.
        EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->maxLength(), 4);
        EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->validator(), nullptr);
        EXPECT_EQ(oDialog.level(), 0u);
    }
    // A device that does not answer the length: the same.
    (void)NAccessHandler::CAccessHandler::instance()->setDeviceId(NIgxt::CDeviceID::DEVICE_IGX4_4X2_16);
    m_oLink.pins().setCurrentLevel(10);
    // Only the length request is refused. The level is still read, which is why the dialog reports
    // level 10 with an empty combo box.
    m_oLink.pins().setFault(CSimPinDevice::TAG_GET_PIN_LENGTH, CSimPinDevice::FAULT_REFUSED_WRITE);
    CProbeDialog oDialog;
    EXPECT_EQ(oDialog.m_oComboBoxPinLevel->count(), 0);
    EXPECT_EQ(oDialog.level(), 10u);
    EXPECT_EQ(oDialog.m_oLineEditNewPassword_1->validator(), nullptr);
    // The driver has been running since SetUp(), so a message box from either constructor would
    // have been recorded.
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

TEST_F(PinDialogBase, ChangingTheLevelReadsItsLengthAndClearsTheEdits)
{
    m_oLink.pins().setCurrentLevel(6);
    CProbeDialog oDialog(true);
    oDialog.m_oLineEditCurrentPassword->setText("12");
    // The slot runs inside setCurrentIndex(), so the new level, length and cleared edits can be
    // checked on the next line.
    oDialog.m_oComboBoxPinLevel->setCurrentIndex(2);
    EXPECT_EQ(oDialog.level(), 13u);
    EXPECT_EQ(oDialog.length(), CPinDeviceLink::MASTER_LENGTH);
    EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->text(), "");
    EXPECT_EQ(oDialog.m_oLineEditNewPassword_0->maxLength(), CPinDeviceLink::MASTER_LENGTH);

    // The device does not answer the length: the box, the edits as they were.
    m_oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    m_oLink.pins().setFault(CSimPinDevice::TAG_GET_PIN_LENGTH, CSimPinDevice::FAULT_REFUSED_WRITE);
    // Six digits fit because the edit still has the Master limit. The text must survive the
    // failing change that follows.
    oDialog.m_oLineEditCurrentPassword->setText("123456");
    oDialog.m_oComboBoxPinLevel->setCurrentIndex(0);
    // The level is changed even though its length could not be read. Level and edits then belong
    // to different levels: 6 for the one, Master for the other.
    EXPECT_EQ(oDialog.level(), 6u);
    EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->text(), "123456");
    EXPECT_EQ(oDialog.m_oLineEditCurrentPassword->maxLength(), CPinDeviceLink::MASTER_LENGTH);
    // An index without an entry: the same box, nothing asked.
    const std::size_t uReads = m_oLink.pins().reads(CSimPinDevice::TAG_GET_PIN_LENGTH);
    oDialog.changeLevel(5);
    EXPECT_EQ(m_oLink.pins().reads(CSimPinDevice::TAG_GET_PIN_LENGTH), uReads);

    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    ASSERT_EQ(oBoxes.size(), 2);
    for (const CDialogRecord& roBox : oBoxes)
    {
        EXPECT_EQ(roBox.m_oTitle, "Error");
        EXPECT_EQ(roBox.m_oText, "Pin level change failed");
        EXPECT_EQ(roBox.m_iIcon, QMessageBox::Information);
        EXPECT_EQ(roBox.m_oButtons, QStringList {"OK"});
    }
}

TEST_F(PinDialogBase, OkAndCancelCloseTheDialogBeforeTheirHandlersRun)
{
    for (bool bOk : {true, false})
    {
        // A new dialog for each round, so that the counters and the recorded state start from
        // their initial values.
        CProbeDialog oDialog;
        if (bOk)
            m_oDriver.thenAccept();
        else
            m_oDriver.thenReject();
        const int iResult = oDialog.exec();
        EXPECT_EQ(iResult, bOk ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(oDialog.m_iAccepted, bOk ? 1 : 0);
        EXPECT_EQ(oDialog.m_iRejected, bOk ? 0 : 1);
        // By the time a handler runs the dialog is hidden and its result is set, so a box opened
        // there does not appear over the open dialog.
        EXPECT_FALSE(oDialog.m_bVisibleInHandler);
        EXPECT_EQ(oDialog.m_iResultInHandler, iResult);
    }
}

// The word holds the length in bits 28 to 31, the level in bits 24 to 27 and the PIN in the lower
// 24 bits. Length 4, level 13 and PIN 1234 (0x4D2) give 0x4D0004D2. Each part is cut to its own
// width, so a large PIN cannot spill into the level. No device is needed, as set() supplies all
// three parts.
TEST(PinWord, Layout)
{
    struct SCase
    {
        quint8 m_ui8Length;
        NAccessHandler::EPinLevel m_eLevel;
        qint32 m_iPin;
        quint32 m_ui32Word;
    };
    const SCase aoCases[] = {
        {4, NAccessHandler::E_PINLEVEL_MASTER, 1234, 0x4D0004D2u},
        {4, NAccessHandler::E_PINLEVEL_MASTER, 12, 0x4D00000Cu}, // "0012": the zeros only in the length
        {2, NAccessHandler::E_PINLEVEL_MASTER, 12, 0x2D00000Cu},
        {6, NAccessHandler::E_PINLEVEL_OPERATOR, 999999, 0x660F423Fu},
        {8, NAccessHandler::E_PINLEVEL_SERVICE, 16777215, 0x8AFFFFFFu},
        {8, NAccessHandler::E_PINLEVEL_SERVICE, 16777216, 0x8A000000u}, // cut to 24 bits
        {0x13, static_cast<NAccessHandler::EPinLevel>(0x1F), 1, 0x3F000001u}, // 4 bits each
        {4, NAccessHandler::E_PINLEVEL_NO_ACCESS, -1, 0x40FFFFFFu},
    };
    CProbeDialog oDialog;
    for (const SCase& roCase : aoCases)
    {
        // The PIN alone does not name the row, as 12 occurs twice with different lengths.
        SCOPED_TRACE(roCase.m_iPin);
        oDialog.set(roCase.m_ui8Length, roCase.m_eLevel, roCase.m_iPin);
        EXPECT_EQ(oDialog.getPinWord(), roCase.m_ui32Word);
        // The other two builders replace one part.
        oDialog.set(roCase.m_ui8Length, roCase.m_eLevel, 777);
        // The member holds 777, a PIN that no row uses, so the word is right only if the argument
        // replaces it.
        EXPECT_EQ(oDialog.getPinWord(roCase.m_iPin), roCase.m_ui32Word);
        oDialog.set(roCase.m_ui8Length, NAccessHandler::E_PINLEVEL_READ_ONLY, roCase.m_iPin);
        // The overload is chosen by type: an EPinLevel replaces the level, a qint32 the PIN. A
        // level passed as a plain int would be taken for a PIN.
        EXPECT_EQ(oDialog.getPinWord(roCase.m_eLevel), roCase.m_ui32Word);
    }
}

TEST(PasswordValidator, States)
{
    struct SCase
    {
        const char* m_pcInput;
        int m_iPos;
        int m_iMax;
        QValidator::State m_eState;
    };
    const QValidator::State I = QValidator::Invalid;
    const QValidator::State M = QValidator::Intermediate;
    const QValidator::State A = QValidator::Acceptable;
    // A text is acceptable only at full length with the cursor at its end, so "1234" is Acceptable
    // at 4 but Intermediate at 0 and 2. A text that is too long, a cursor past the end ("12" at 5)
    // and a maximum length of 0 are Invalid. An empty text is Intermediate, so an edit can be
    // cleared.
    const SCase aoCases[] = {
        {"1234", 4, 4, A},  {"0000", 4, 4, A},  {"123", 3, 4, M},   {"1", 1, 4, M},     {"", 0, 4, M},
        {"12a", 3, 4, I},   {"a", 1, 4, I},     {"1234", 0, 4, M},  {"12345", 5, 4, I}, {"1234", 2, 4, M},
        {"12", 5, 4, I},    {"", 0, 0, I},      {"1", 1, 0, I},
        // At full length only ASCII digits make a PIN: no sign, no blanks.
        {"-123", 4, 4, I},  {"+123", 4, 4, I},  {" 123", 4, 4, I},  {"123 ", 4, 4, I},
        // Before full length only the character before the cursor counts.
        {"-12", 3, 4, M},   {"1-", 2, 4, I},
    };
    CAccessCtrlBase::CPasswordValidator oValidator(nullptr);
    for (const SCase& roCase : aoCases)
    {
        SCOPED_TRACE(std::string(roCase.m_pcInput) + " at " + std::to_string(roCase.m_iPos));
        // One validator serves all rows, so the maximum length must be set again before each call.
        oValidator.setMaxLength(roCase.m_iMax);
        // validate() takes text and cursor by non-const reference, so both need variables of their
        // own.
        QString oInput = roCase.m_pcInput;
        int iPos = roCase.m_iPos;
        EXPECT_EQ(oValidator.validate(oInput, iPos), roCase.m_eState);
    }
    // A decimal digit of another script counts before full length, not at it.
    oValidator.setMaxLength(2);
    // U+0663 is the Arabic-Indic digit three, which Unicode counts as a decimal digit. One of two
    // characters gives Intermediate; with U+0664 added the text is at full length, where the ASCII
    // rule makes it Invalid.
    QString oArabic = QString(QChar(0x0663));
    int iPos = 1;
    EXPECT_EQ(oValidator.validate(oArabic, iPos), QValidator::Intermediate);
    oArabic += QChar(0x0664);
    iPos = 2;
    EXPECT_EQ(oValidator.validate(oArabic, iPos), QValidator::Invalid);
}

TEST_F(PinDialogBase, TypedInputFollowsTheValidator)
{
    m_oLink.pins().setCurrentLevel(10);
    CProbeDialog oDialog;
    oDialog.show();
    QLineEdit* poEdit = oDialog.m_oLineEditCurrentPassword;
    // The base hides its edits, and showing the dialog does not bring back a child that was hidden
    // explicitly.
    poEdit->show();
    // type() returns a callable step, run here directly on the dialog and not through the driver's
    // script. The letters are refused by the validator, and the 5 finds the edit already full with
    // four digits.
    CDialogDriver::type("m_oLineEditCurrentPassword", "1a2b3c4d5")(&oDialog);
    EXPECT_EQ(poEdit->text(), "1234");
    EXPECT_TRUE(poEdit->hasAcceptableInput());
    // hasAcceptableInput() hands the current cursor to the validator, so the same complete text
    // stops being acceptable once the cursor leaves its end.
    poEdit->setCursorPosition(0);
    QString oText = poEdit->text();
    int iPos = poEdit->cursorPosition();
    EXPECT_EQ(poEdit->validator()->validate(oText, iPos), QValidator::Intermediate);
    // A pasted signed number is no PIN.
    poEdit->clear();
    // insert() offers all four characters in one change, as a paste does, so the full-length rule
    // sees the sign. Typed one by one, the minus would already be refused as the first character.
    poEdit->insert("-123");
    EXPECT_FALSE(poEdit->hasAcceptableInput());
}

TEST_F(LoginDialog, AMasterLoginAccepted)
{
    // A device at Operator, asked for Master: Master preset, the PIN length
    // still the Operator one, and the word carries level 13 with it.
    m_oLink.pins().setCurrentLevel(6);
    // Master's PIN gets the Operator length on purpose. The preset does not read a new length, so
    // the word will carry 4 and the device must expect that.
    m_oLink.pins().setPin(13, CPinDeviceLink::OPERATOR_LENGTH, 5678);
    m_oDriver
        .then({[](QWidget* a_poDialog) {
                   auto* poCombo = a_poDialog->findChild<QComboBox*>("m_oComboBoxPinLevel");
                   EXPECT_EQ(poCombo->currentIndex(), 2);
                   EXPECT_FALSE(poCombo->isHidden());
                   // Still the Operator limit of 4, although Master is selected.
                   EXPECT_EQ(a_poDialog->findChild<QLineEdit*>("m_oLineEditCurrentPassword")->maxLength(), 4);
                   EXPECT_TRUE(a_poDialog->findChild<QLineEdit*>("m_oLineEditNewPassword_0")->isHidden());
               },
               CDialogDriver::type("m_oLineEditCurrentPassword", "5678"), CDialogDriver::accept()})
        .thenClick(QMessageBox::Ok);
    runLogin(NAccessHandler::E_PINLEVEL_MASTER);
    EXPECT_EQ(m_iResult, QDialog::Accepted);
    EXPECT_EQ(m_iCancelled, 0);
    // One record for the login dialog and one for the message box; asserted because both are
    // indexed below.
    ASSERT_EQ(m_oDriver.records().size(), 2);
    EXPECT_EQ(m_oDriver.records()[0].m_oClassName, "NAccessCtrl::CAccessCtrlLogin");
    EXPECT_EQ(m_oDriver.records()[0].m_oTitle, "Login");
    EXPECT_EQ(m_oDriver.records()[1].m_oTitle, "Success");
    EXPECT_EQ(m_oDriver.records()[1].m_oText, "Login succeeded");
    EXPECT_EQ(m_oLink.pins().currentLevel(), 13u);
    const std::vector<NSerialSim::SDataFrame> oFrames = m_oLink.commandFrames();
    // The type is checked along with the tag, so a read of the same tag cannot be mistaken for the
    // login.
    const auto oLogin = std::find_if(oFrames.begin(), oFrames.end(), [](const NSerialSim::SDataFrame& a_roFrame) {
        return a_roFrame.tag() == CSimPinDevice::TAG_LOGIN && a_roFrame.type() == NSerialSim::DATA_WRITE;
    });
    ASSERT_NE(oLogin, oFrames.end());
    // Length 4, level 0xD (13) and PIN 5678 (0x162E) make 0x4D00162E.
    EXPECT_EQ(NSerialSim::NDataBytes::toU32(oLogin->value(), 4), 0x4D00162Eu);
}

TEST_F(LoginDialog, RefusedAndEmptyLoginsFail)
{
    m_oLink.pins().setCurrentLevel(6);
    // A wrong PIN: the device refuses.
    m_oDriver.then({CDialogDriver::type("m_oLineEditCurrentPassword", "9999"), CDialogDriver::accept()})
        .thenClick(QMessageBox::Ok);
    runLogin(NAccessHandler::E_PINLEVEL_OPERATOR);
    ASSERT_EQ(m_oDriver.records().size(), 2);
    EXPECT_EQ(m_oDriver.records()[1].m_oTitle, "Error");
    EXPECT_EQ(m_oDriver.records()[1].m_oText, "Login failed");
    // Exactly one write: the refused PIN was complete, so it went to the device, and it was not
    // sent a second time.
    EXPECT_EQ(m_oLink.pins().writes(CSimPinDevice::TAG_LOGIN), 1u);

    // An empty or short PIN never reaches the device.
    for (const char* pcTyped : {"", "12"})
    {
        m_oDriver.then({CDialogDriver::type("m_oLineEditCurrentPassword", pcTyped), CDialogDriver::accept()})
            .thenClick(QMessageBox::Ok);
        runLogin(NAccessHandler::E_PINLEVEL_OPERATOR);
        // Records from the earlier runs are still in the list, so only the last one belongs to
        // this round.
        EXPECT_EQ(m_oDriver.records().last().m_oText, "Login failed");
    }
    EXPECT_EQ(m_oLink.pins().writes(CSimPinDevice::TAG_LOGIN), 1u);
    EXPECT_EQ(m_oLink.pins().currentLevel(), 6u);
}

TEST_F(LoginDialog, PickingAnotherLevelUsesItsLengthAndLevel)
{
    // Asked for Master, the user picks Operator: Operator's length and
    // level go into the word.
    m_oLink.pins().setCurrentLevel(0);
    // The level must be picked before the PIN is typed, because a level change clears the edits
    // and sets their length. The digits are padded with zeros, since a shorter text is not a
    // complete PIN.
    m_oDriver
        .then({CDialogDriver::selectIndex("m_oComboBoxPinLevel", 0),
               CDialogDriver::type("m_oLineEditCurrentPassword", digits(CPinDeviceLink::OPERATOR_PIN, 4)),
               CDialogDriver::accept()})
        .thenClick(QMessageBox::Ok);
    runLogin(NAccessHandler::E_PINLEVEL_MASTER);
    EXPECT_EQ(m_oDriver.records().last().m_oText, "Login succeeded");
    EXPECT_EQ(m_oLink.pins().currentLevel(), 6u);
}

// Both ways out return Rejected, so a caller can tell Cancel from Escape only by loginCancelled().
TEST_F(LoginDialog, CancelSignalsOnceEscapeNever)
{
    m_oDriver.thenReject();
    runLogin(NAccessHandler::E_PINLEVEL_MASTER);
    EXPECT_EQ(m_iResult, QDialog::Rejected);
    EXPECT_EQ(m_iCancelled, 1);

    m_oDriver.thenEscape();
    runLogin(NAccessHandler::E_PINLEVEL_MASTER);
    EXPECT_EQ(m_iResult, QDialog::Rejected);
    // runLogin() makes a new spy for each dialog, so this count does not include the Cancel above.
    EXPECT_EQ(m_iCancelled, 0);
    // No box after either.
    EXPECT_EQ(m_oDriver.records("QMessageBox").size(), 0);
    EXPECT_EQ(m_oLink.pins().writes(CSimPinDevice::TAG_LOGIN), 0u);
}

TEST(PinLevelNames, EnglishAndTheFallback)
{
    NAccessCtrl::CAccessCtrlPinLevel* poNames = NAccessCtrl::CAccessCtrlPinLevel::instance();
    EXPECT_EQ(poNames, NAccessCtrl::CAccessCtrlPinLevel::instance());
    EXPECT_EQ(poNames->metaObject()->className(), QString("NAccessCtrl::CAccessCtrlPinLevel"));
    // Only the six defined levels have names. Values between them, such as 1 and 3, and negative
    // ones fall back to "Invalid".
    const std::pair<int, const char*> aoNames[] = {{0, "No Access"}, {2, "Read Only"},   {6, "Operator"},
                                                   {10, "Service"},  {13, "Master"},     {15, "Full Access"},
                                                   {1, "Invalid"},   {3, "Invalid"},     {-1, "Invalid"}};
    for (const auto& roName : aoNames)
        EXPECT_EQ(poNames->getPinLevel(roName.first), roName.second) << roName.first;
    // The combo-box entry's default.
    const CAccessCtrlBase::CPinLevel oEntry;
    // An entry built without arguments stands for level 0, not for an invalid one.
    EXPECT_EQ(oEntry.getName(), "No Access");
    EXPECT_EQ(oEntry.getLevel(), 0);
}
