/*
 * Sets up the shared PIN dialog and keeps its level, PIN length and PIN in step. The constructor
 * reads the level first and then the length for that level, and from these fills the combo box and
 * limits the edits. When a derived dialog connects the combo box to onPinLevelChanged, a new
 * choice repeats the length and edit steps. Derived dialogs store the typed PIN in m_iPin and let
 * getPinWord pack the three values for the device, so a word is only as current as these fields.
 */
#include "accessctrl/access_ctrl_base.h"

#include "accessctrl/access_ctrl_pin_level.h"
#include "accesshandler/access_handler.h"

#include <QMessageBox>

namespace NAccessCtrl
{

namespace
{

// The levels the combo box offers, in index order.
constexpr NAccessHandler::EPinLevel OFFERED_LEVELS[] = {NAccessHandler::E_PINLEVEL_OPERATOR,
                                                        NAccessHandler::E_PINLEVEL_SERVICE,
                                                        NAccessHandler::E_PINLEVEL_MASTER};

// Also takes digits of other scripts, which the validator lets pass while typing; the full-length
// check accepts ASCII digits only.
bool isDecimalDigit(QChar a_oChar)
{
    const ushort uiCode = a_oChar.unicode();
    if (uiCode >= '0' && uiCode <= '9')
        return true;
    return uiCode > 127 && a_oChar.category() == QChar::Number_DecimalDigit;
}

// An empty text counts as no digits, since the loop alone would let it through.
bool isAsciiDigits(const QString& a_roText)
{
    if (a_roText.isEmpty())
        return false;
    for (QChar oChar : a_roText)
    {
        if (oChar.unicode() < '0' || oChar.unicode() > '9')
            return false;
    }
    return true;
}

} // namespace

CAccessCtrlBase::CPinLevel::CPinLevel()
    : m_oName(CAccessCtrlBase::tr("No Access"))
    , m_iLevel(NAccessHandler::E_PINLEVEL_NO_ACCESS)
{
}

CAccessCtrlBase::CPinLevel::CPinLevel(const QString& a_roName, int a_iLevel)
    : m_oName(a_roName)
    , m_iLevel(a_iLevel)
{
}

// The maximum length stays 0 until setupPinEdits sets the length read from the device.
CAccessCtrlBase::CPasswordValidator::CPasswordValidator(QObject* a_poParent)
    : QValidator(a_poParent)
    , m_iMaxLength(0)
{
}

// Judges by the cursor, not by the text length. With a maximum of 4, "123" and the cursor at 3 is
// Intermediate, "12a" at 3 is Invalid and "1234" at 4 is Acceptable. "1234" with the cursor moved
// back to 2 is only Intermediate. At full length toInt also refuses numbers above 2147483647.
QValidator::State CAccessCtrlBase::CPasswordValidator::validate(QString& a_roInput, int& a_riPos) const
{
    if (a_riPos == m_iMaxLength)
    {
        // Only plain digits make a complete PIN: toInt alone would also take
        // a sign or blanks, and "-123" would be masked into another PIN word.
        bool bOk = false;
        (void)a_roInput.toInt(&bOk, 10);
        return bOk && isAsciiDigits(a_roInput) ? Acceptable : Invalid;
    }
    if (a_riPos > m_iMaxLength)
        return Invalid;
    if (a_riPos <= 0)
        return Intermediate;
    // Only the character just before the cursor is looked at, the one typed last; the whole text
    // is checked at full length.
    const int iIndex = a_riPos - 1;
    if (iIndex >= a_roInput.size())
        return Invalid;
    return isDecimalDigit(a_roInput.at(iIndex)) ? Intermediate : Invalid;
}

CAccessCtrlBase::CAccessCtrlBase(QWidget* a_poParent)
    : QDialog(a_poParent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_poAccessHandler(NAccessHandler::CAccessHandler::instance())
    , m_ePinLevel(NAccessHandler::E_PINLEVEL_NO_ACCESS)
    , m_ui8PinLength(0)
    , m_iPin(0)
    , m_ui32LeadingWord(1)
    , m_poValidator(new CPasswordValidator(this))
{
    // Creates the widgets, so it has to come before the hide calls and everything else that
    // touches the form.
    setupUi(this);
    hidePinLevel();
    hideCurrentPin();
    hideNewPin();
    hideConfirmPin();

    // Without a device answer the dialog opens all the same, with an empty
    // combo box and the form's edits.
    if (readPinLevel() && m_poAccessHandler->getPinLength(m_ePinLevel, &m_ui8PinLength))
    {
        (void)initPinLevelComboBox();
        (void)setupPinEdits();
    }

    // After setupUi: the form's own connections close the dialog first.
    connect(m_oButtonBox, SIGNAL(accepted()), this, SLOT(onButtonBoxAccepted()));
    connect(m_oButtonBox, SIGNAL(rejected()), this, SLOT(onButtonBoxRejected()));
}

CAccessCtrlBase::~CAccessCtrlBase()
{
    disconnect(m_oButtonBox, SIGNAL(accepted()), this, SLOT(onButtonBoxAccepted()));
}

void CAccessCtrlBase::hidePinLevel()
{
    m_oLabelPinLevel->hide();
    m_oComboBoxPinLevel->hide();
}

void CAccessCtrlBase::showPinLevel()
{
    m_oLabelPinLevel->show();
    m_oComboBoxPinLevel->show();
}

void CAccessCtrlBase::hideCurrentPin()
{
    m_oLabelCurrentPassword->hide();
    m_oLineEditCurrentPassword->hide();
}

void CAccessCtrlBase::showCurrentPin()
{
    m_oLabelCurrentPassword->show();
    m_oLineEditCurrentPassword->show();
}

void CAccessCtrlBase::hideNewPin()
{
    m_oLabelNewPassword_0->hide();
    m_oLineEditNewPassword_0->hide();
}

void CAccessCtrlBase::showNewPin()
{
    m_oLabelNewPassword_0->show();
    m_oLineEditNewPassword_0->show();
}

void CAccessCtrlBase::hideConfirmPin()
{
    m_oLabelNewPassword_1->hide();
    m_oLineEditNewPassword_1->hide();
}

void CAccessCtrlBase::showConfirmPin()
{
    m_oLabelNewPassword_1->show();
    m_oLineEditNewPassword_1->show();
}

// Finds the entry by its level, because the combo box index is only a position in the list. If the
// index signal is already connected, setCurrentIndex runs the connected slot before m_ePinLevel is
// set here.
void CAccessCtrlBase::showPinLevelRequest(NAccessHandler::EPinLevel a_ePinLevel)
{
    for (auto oEntry = m_oPinLevelMap.constBegin(); oEntry != m_oPinLevelMap.constEnd(); ++oEntry)
    {
        if (oEntry->getLevel() != static_cast<int>(a_ePinLevel))
            continue;
        m_oComboBoxPinLevel->setCurrentIndex(oEntry.key());
        m_ePinLevel = a_ePinLevel;
        break;
    }
    showPinLevel();
}

// Length 4, a level with the value 2 and PIN 1234 (0x4D2) give 0x420004D2. The masks keep each
// field from spilling into the next; 24 bits hold a PIN up to 16777215.
NAccessHandler::TPinWord CAccessCtrlBase::getPinWord() const
{
    return (static_cast<quint32>(m_ui8PinLength & 0xFu) << 28) | ((static_cast<quint32>(m_ePinLevel) & 0xFu) << 24)
        | (static_cast<quint32>(m_iPin) & 0xFFFFFFu);
}

// For a second PIN of the same level and length, as the new PIN in a change; m_iPin stays
// untouched.
NAccessHandler::TPinWord CAccessCtrlBase::getPinWord(int a_iPin) const
{
    return (static_cast<quint32>(m_ui8PinLength & 0xFu) << 28) | ((static_cast<quint32>(m_ePinLevel) & 0xFu) << 24)
        | (static_cast<quint32>(a_iPin) & 0xFFFFFFu);
}

// For an operation that needs a fixed level whatever the dialog's own level is.
NAccessHandler::TPinWord CAccessCtrlBase::getPinWord(NAccessHandler::EPinLevel a_ePinLevel) const
{
    return (static_cast<quint32>(m_ui8PinLength & 0xFu) << 28) | ((static_cast<quint32>(a_ePinLevel) & 0xFu) << 24)
        | (static_cast<quint32>(m_iPin) & 0xFFFFFFu);
}

// Map keys and combo box positions are the same numbers, 0 to 2. onPinLevelChanged relies on this
// when it looks up the index it receives.
bool CAccessCtrlBase::initPinLevelComboBox()
{
    CAccessCtrlPinLevel* poNames = CAccessCtrlPinLevel::instance();
    int iIndex = 0;
    for (NAccessHandler::EPinLevel eLevel : OFFERED_LEVELS)
    {
        const int iLevel = static_cast<int>(eLevel);
        m_oPinLevelMap.insert(iIndex, CPinLevel(poNames->getPinLevel(iLevel), iLevel));
        ++iIndex;
    }
    for (auto oEntry = m_oPinLevelMap.constBegin(); oEntry != m_oPinLevelMap.constEnd(); ++oEntry)
        m_oComboBoxPinLevel->insertItem(oEntry.key(), oEntry->getName());
    // The first insert into the empty box selected it.
    m_oComboBoxPinLevel->setCurrentIndex(-1);

    // Without an answer the entries stay in the box and none is selected.
    if (!readPinLevel())
        return true;
    for (auto oEntry = m_oPinLevelMap.constBegin(); oEntry != m_oPinLevelMap.constEnd(); ++oEntry)
    {
        if (oEntry->getLevel() == static_cast<int>(m_ePinLevel))
        {
            m_oComboBoxPinLevel->setCurrentIndex(oEntry.key());
            break;
        }
    }
    return true;
}

// Empties the three edits and gives them the current length, so digits typed for one level are not
// carried over to another. They share one validator, whose maximum must match the edits' maximum
// for a full PIN to become Acceptable.
bool CAccessCtrlBase::setupPinEdits()
{
    m_poValidator->setMaxLength(m_ui8PinLength);
    for (QLineEdit* poEdit : {m_oLineEditCurrentPassword, m_oLineEditNewPassword_0, m_oLineEditNewPassword_1})
    {
        poEdit->clear();
        poEdit->setMaxLength(m_ui8PinLength);
        poEdit->setEchoMode(QLineEdit::Password);
        poEdit->setValidator(m_poValidator);
    }
    return true;
}

void CAccessCtrlBase::onPinLevelChanged(int a_iIndex)
{
    // An index without an entry, such as -1 for no selection, ends in the error box and leaves
    // level and length as they were.
    const auto oEntry = m_oPinLevelMap.constFind(a_iIndex);
    if (oEntry == m_oPinLevelMap.constEnd())
    {
        showPinLevelChangeFailed();
        return;
    }
    // Set before the length is read, because the length is asked for this level.
    m_ePinLevel = static_cast<NAccessHandler::EPinLevel>(oEntry->getLevel());
    if (!m_poAccessHandler->getPinLength(m_ePinLevel, &m_ui8PinLength))
    {
        showPinLevelChangeFailed();
        return;
    }
    (void)setupPinEdits();
}

bool CAccessCtrlBase::readPinLevel()
{
    // The handler writes a quint32, not the enum, so a local variable stands between. It starts
    // with the current level, which therefore remains if the call writes nothing.
    quint32 ui32Level = m_ePinLevel;
    const bool bOk = m_poAccessHandler->getPinLevel(m_ui32LeadingWord, &ui32Level);
    m_ePinLevel = static_cast<NAccessHandler::EPinLevel>(ui32Level);
    return bOk;
}

void CAccessCtrlBase::showPinLevelChangeFailed()
{
    (void)QMessageBox::information(this, tr("Error"), tr("Pin level change failed"), QMessageBox::Ok);
}

} // namespace NAccessCtrl
