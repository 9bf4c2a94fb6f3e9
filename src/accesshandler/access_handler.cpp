/*
 * Forwards PIN operations to the command bridge of the connected device and tells listeners when
 * the PIN level may have changed. setDeviceId swaps the bridge: the old one is deleted, the
 * factory makes one for the new identity, and the level is read through it. The forwarding methods
 * share m_poBridge and test it for null on each call, because a device may have no bridge. The
 * commands that can alter the level end in refreshPinLevel, which is also the last step of
 * announcing a new device.
 */
#include "accesshandler/access_handler.h"

#include "accesshandler/access_handler_factory.h"
#include "accesshandler/access_handler_igxt_bridge.h"

namespace NAccessHandler
{

CAccessHandler* CAccessHandler::instance()
{
    static CAccessHandler s_oHandler;
    return &s_oHandler;
}

CAccessHandler::CAccessHandler()
    : QObject(nullptr)
    , m_poBridge(nullptr)
    , m_oDeviceId(NIgxt::CDeviceID::DEVICE_UNKNOWN)
{
    // The signal is connected by its string signature, also across threads.
    qRegisterMetaType<NAccessHandler::EPinLevel>("NAccessHandler::EPinLevel");
    (void)ensureBridge();
}

CAccessHandler::~CAccessHandler()
{
    releaseBridge();
}

bool CAccessHandler::setDeviceId(const NIgxt::CDeviceID& a_roDeviceId)
{
    // Returning before the release keeps the bridge and sends no signal when the same device is
    // reported twice.
    if (a_roDeviceId == m_oDeviceId)
        return false;
    // Even within one family the old bridge is not reused.
    releaseBridge();
    // Sent while no bridge exists, so listeners drop the old device's rights first. A directly
    // connected slot that starts a PIN operation here gets false.
    emit pinLevelChanged(E_PINLEVEL_NO_ACCESS);
    // As passed: aliases are resolved only where a family is chosen.
    m_oDeviceId = a_roDeviceId;
    (void)ensureBridge();
    // If there is no bridge or the read fails, nothing more is emitted and listeners stay at the
    // No Access level sent above.
    refreshPinLevel(1);
    // Compares all four identity fields, so other variants that use the same bridge class skip the
    // attach step.
    if (a_roDeviceId == NIgxt::CDeviceID::DEVICE_SKARN_DC_COP && m_poBridge != nullptr)
        return m_poBridge->onDeviceAttached();
    return false;
}

bool CAccessHandler::ensureBridge()
{
    // The test and the creation share one lock, so two callers cannot both find null and each make
    // a bridge.
    m_oMutex.lock();
    if (m_poBridge == nullptr)
        m_poBridge = CAccessHandlerFactory::instance()->createBridge(m_oDeviceId);
    const bool bHasBridge = m_poBridge != nullptr;
    m_oMutex.unlock();
    return bHasBridge;
}

void CAccessHandler::releaseBridge()
{
    m_oMutex.lock();
    // Deleting null does nothing, so a release without a bridge, or a second one, is harmless.
    // Resetting the pointer is what makes the forwarding methods refuse and lets ensureBridge
    // create anew.
    delete m_poBridge;
    m_poBridge = nullptr;
    m_oMutex.unlock();
}

void CAccessHandler::refreshPinLevel(quint32 a_ui32LeadingWord)
{
    // Only a successful read is emitted. The initial 0 must not leak out after a failed one, since
    // listeners would take it for No Access.
    quint32 ui32Level = 0;
    if (m_poBridge != nullptr && m_poBridge->getPinLevel(a_ui32LeadingWord, &ui32Level))
        emit pinLevelChanged(static_cast<EPinLevel>(ui32Level));
}

bool CAccessHandler::getPinLength(quint32 a_ui32PinLevel, quint8* a_pui8PinLength)
{
    return m_poBridge != nullptr && m_poBridge->getPinLength(a_ui32PinLevel, a_pui8PinLength);
}

bool CAccessHandler::checkPinLevel(quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel, quint32* a_pui32Result)
{
    return m_poBridge != nullptr && m_poBridge->checkPinLevel(a_ui32LeadingWord, a_ui32PinLevel, a_pui32Result);
}

bool CAccessHandler::getPinLevel(quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel)
{
    return m_poBridge != nullptr && m_poBridge->getPinLevel(a_ui32LeadingWord, a_pui32PinLevel);
}

bool CAccessHandler::logout(quint32 a_ui32LeadingWord, quint32 a_ui32Value, quint32* a_pui32Result)
{
    if (m_poBridge == nullptr)
        return false;
    // Kept before the re-read so that the caller gets the command's own result. The signal is
    // emitted before this method returns, so directly connected slots run before the caller looks
    // at a_pui32Result.
    const bool bOk = m_poBridge->logout(a_ui32LeadingWord, a_ui32Value, a_pui32Result);
    // Whatever the command's outcome.
    refreshPinLevel(a_ui32LeadingWord);
    return bOk;
}

bool CAccessHandler::login(quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord, quint32* a_pui32Result)
{
    if (m_poBridge == nullptr)
        return false;
    // True alone does not mean logged in: the caller must also find 0 in a_pui32Result.
    const bool bOk = m_poBridge->login(a_ui32LeadingWord, a_ui32PinWord, a_pui32Result);
    // Whatever the command's outcome.
    refreshPinLevel(a_ui32LeadingWord);
    return bOk;
}

bool CAccessHandler::changePin(quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord, TPinWord a_ui32NewPinWord,
                               quint32* a_pui32Result)
{
    // No level is read back here or in resetAllPins, so neither emits pinLevelChanged.
    return m_poBridge != nullptr
        && m_poBridge->changePin(a_ui32LeadingWord, a_ui32CurrentPinWord, a_ui32NewPinWord, a_pui32Result);
}

bool CAccessHandler::resetAllPins(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result)
{
    return m_poBridge != nullptr && m_poBridge->resetAllPins(a_ui32LeadingWord, a_ui32MasterPinWord, a_pui32Result);
}

bool CAccessHandler::setResetAllPinsAuthKey(quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                                            quint32* a_pui32Status)
{
    return m_poBridge != nullptr && m_poBridge->setResetAllPinsAuthKey(a_ui32LeadingWord, a_roAuthKey, a_pui32Status);
}

bool CAccessHandler::getResetAllPinsRequestKey(TResetAllPinsKey* a_poRequestKey, bool* a_pbFlag)
{
    return m_poBridge != nullptr && m_poBridge->getResetAllPinsRequestKey(a_poRequestKey, a_pbFlag);
}

bool CAccessHandler::executeCommand1809(quint32 a_ui32LeadingWord, quint32 a_ui32Value, bool* a_pbFlag)
{
    return m_poBridge != nullptr && m_poBridge->executeCommand1809(a_ui32LeadingWord, a_ui32Value, a_pbFlag);
}

bool CAccessHandler::enableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                                         quint32* a_pui32Result)
{
    if (m_poBridge == nullptr)
        return false;
    const bool bOk = m_poBridge->enableAccessControl(a_ui32LeadingWord, a_ui32MasterPinWord, a_pui32Result);
    // Whatever the command's outcome.
    refreshPinLevel(a_ui32LeadingWord);
    return bOk;
}

bool CAccessHandler::disableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                                          quint32* a_pui32Result)
{
    if (m_poBridge == nullptr)
        return false;
    const bool bOk = m_poBridge->disableAccessControl(a_ui32LeadingWord, a_ui32MasterPinWord, a_pui32Result);
    // Whatever the command's outcome.
    refreshPinLevel(a_ui32LeadingWord);
    return bOk;
}

bool CAccessHandler::readValue180A(quint64* a_pui64Value)
{
    if (m_poBridge == nullptr)
    {
        // Gives a caller that ignores the return value a defined number. A null pointer is
        // accepted on this path.
        if (a_pui64Value != nullptr)
            *a_pui64Value = 0;
        return false;
    }
    return m_poBridge->readValue180A(a_pui64Value);
}

} // namespace NAccessHandler
