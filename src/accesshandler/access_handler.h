#ifndef QFT_ACCESSHANDLER_ACCESS_HANDLER_H
#define QFT_ACCESSHANDLER_ACCESS_HANDLER_H

#include "accesshandler/pin_level.h"
#include "firmware/device_variant.h"
#include "utilities/mutex.h"

#include <QObject>

namespace NAccessHandler
{

class CAccessHandlerIgxtBridge;

// The one process-wide object through which the program reaches the PIN
// access control of the connected device. It keeps that device's variant
// identity, owns the command bridge of its family and forwards every PIN
// operation to it. A device of no known family, or one without PIN access
// control, leaves the handler without a bridge.
//
// PIN operations: the bridge's result, passed on (CAccessHandlerIgxtBridge
// states what the out-parameters then hold). Without a bridge each returns
// false at once, sends nothing and leaves its out-parameters untouched;
// only readValue180A then sets its value to 0. The leading word is the
// first input word of the device command; every caller passes 1.
//
// logout, login, enableAccessControl and disableAccessControl re-read the
// level afterwards, whatever their own result: pinLevelChanged carries the
// level when that read succeeds. They return the result of the command, not
// of the re-read.
//
// GUI thread only. The calls block until the data channel has the device's
// answer or gives up.
class CAccessHandler : public QObject
{
    Q_OBJECT
public:
    static CAccessHandler* instance();

    ~CAccessHandler() override;

    // Makes a_roDeviceId the connected device. An identity equal in all four
    // fields to the current one: false, and nothing happens. Otherwise the
    // old bridge goes, pinLevelChanged(0) is emitted, the identity is stored
    // as passed, the new family's bridge is made and the device's level is
    // read and emitted when that read succeeds. Returns the attach step's
    // result for exactly DEVICE_SKARN_DC_COP, else false.
    bool setDeviceId(const NIgxt::CDeviceID& a_roDeviceId);

    // Makes a bridge for the current identity when there is none; whether
    // one exists afterwards.
    bool ensureBridge();
    // Deletes the bridge; no signal.
    void releaseBridge();
    // Reads the level and emits it when the read succeeds.
    void refreshPinLevel(quint32 a_ui32LeadingWord);

    bool getPinLength(quint32 a_ui32PinLevel, quint8* a_pui8PinLength);
    // Result 0: the device's current level reaches a_ui32PinLevel.
    bool checkPinLevel(quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel, quint32* a_pui32Result);
    bool getPinLevel(quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel);
    bool logout(quint32 a_ui32LeadingWord, quint32 a_ui32Value, quint32* a_pui32Result);
    // Result 0: logged in.
    bool login(quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord, quint32* a_pui32Result);
    bool changePin(quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord, TPinWord a_ui32NewPinWord,
                   quint32* a_pui32Result);
    bool resetAllPins(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result);
    // The leading word's low byte goes on the wire.
    bool setResetAllPinsAuthKey(quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                                quint32* a_pui32Status);
    bool getResetAllPinsRequestKey(TResetAllPinsKey* a_poRequestKey, bool* a_pbFlag);
    bool executeCommand1809(quint32 a_ui32LeadingWord, quint32 a_ui32Value, bool* a_pbFlag);
    bool enableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result);
    bool disableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result);
    bool readValue180A(quint64* a_pui64Value);

signals:
    // The device's PIN level: 0 when the device changes, then the level read
    // from the new device; the level read back after a logout, login, enable
    // or disable.
    void pinLevelChanged(NAccessHandler::EPinLevel a_ePinLevel);

private:
    CAccessHandler();

    NUtilities::CMutexLong m_oMutex; // guards replacing m_poBridge only
    CAccessHandlerIgxtBridge* m_poBridge;
    NIgxt::CDeviceID m_oDeviceId;
};

} // namespace NAccessHandler

#endif
