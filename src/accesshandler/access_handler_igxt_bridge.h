#ifndef QFT_ACCESSHANDLER_ACCESS_HANDLER_IGXT_BRIDGE_H
#define QFT_ACCESSHANDLER_ACCESS_HANDLER_IGXT_BRIDGE_H

#include "accesshandler/pin_level.h"
#include "utilities/mutex.h"

#include <QVector>
#include <QtGlobal>

namespace NAccessHandler
{

// The command bridge of one device family: carries each PIN operation of
// the access handler to the connected device as one command exchange on
// the data channel. Created by CAccessHandlerFactory, owned and deleted by
// CAccessHandler.
//
// Every exchange blocks the calling thread until the data channel has the
// device's answer or gives up. The command exchanges hold m_oMutex from
// before the write until after the read back, so one bridge runs one
// command at a time; the lock is recursive. readValue180A and
// onDeviceAttached take no lock.
//
// Results: true only when the whole exchange succeeded (written, read
// back, inputs echoed). The out-parameters are written in every case: with
// the command's failure value after a failed write, 0 after a failed read,
// the device's own value after a wrong echo. A null out-parameter is not
// written.
class CAccessHandlerIgxtBridge
{
public:
    CAccessHandlerIgxtBridge() = default;
    CAccessHandlerIgxtBridge(const CAccessHandlerIgxtBridge&) = delete;
    CAccessHandlerIgxtBridge& operator=(const CAccessHandlerIgxtBridge&) = delete;
    virtual ~CAccessHandlerIgxtBridge() = default;

    // The operations of CAccessHandler, one tag each (0x1800 to 0x180C).
    virtual bool getPinLength(quint32 a_ui32PinLevel, quint8* a_pui8PinLength) = 0;
    virtual bool checkPinLevel(quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel, quint32* a_pui32Result) = 0;
    virtual bool getPinLevel(quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel) = 0;
    virtual bool logout(quint32 a_ui32LeadingWord, quint32 a_ui32Value, quint32* a_pui32Result) = 0;
    virtual bool login(quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord, quint32* a_pui32Result) = 0;
    virtual bool changePin(quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord, TPinWord a_ui32NewPinWord,
                           quint32* a_pui32Result) = 0;
    virtual bool resetAllPins(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result) = 0;
    virtual bool setResetAllPinsAuthKey(quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                                        quint32* a_pui32Status) = 0;
    virtual bool executeCommand1809(quint32 a_ui32LeadingWord, quint32 a_ui32Value, bool* a_pbFlag) = 0;
    virtual bool enableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                                     quint32* a_pui32Result) = 0;
    virtual bool disableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                                      quint32* a_pui32Result) = 0;
    // Tag 0x180A as one 64-bit value; a failed read leaves the value as it
    // was.
    virtual bool readValue180A(quint64* a_pui64Value) = 0;
    // Tag 0x180B: 21 key bytes and a flag byte. After a failed read the key
    // is 21 zero bytes and the flag is set.
    virtual bool getResetAllPinsRequestKey(TResetAllPinsKey* a_poRequestKey, bool* a_pbFlag) = 0;
    // Run once when the connected device becomes DEVICE_SKARN_DC_COP; the
    // base does nothing and returns true.
    virtual bool onDeviceAttached();

    // The command exchanges, one per operation, over the family's tag
    // enumeration. Each sends the given tag.

    // {PIN level, 0}; the length is the low 8 bits of the answer's word 1.
    // Failure value 0.
    template <typename TTag>
    bool getPinLength(TTag a_eTag, quint32 a_ui32PinLevel, quint8* a_pui8PinLength);
    // {leading word, level, 0}; result 0: the device's level reaches the
    // level. Failure value 3.
    template <typename TTag>
    bool checkPinLevel(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel, quint32* a_pui32Result);
    // {leading word, 0}; the level is word 1. Failure value 0.
    template <typename TTag>
    bool getPinLevel(TTag a_eTag, quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel);
    // {leading word, value, 0}. Failure value 0.
    template <typename TTag>
    bool logout(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32Value, quint32* a_pui32Result);
    // {leading word, PIN word, 0}; result 0: logged in. Failure value 3.
    template <typename TTag>
    bool login(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord, quint32* a_pui32Result);
    // {leading word, current word, new word, 0}. Failure value 1.
    template <typename TTag>
    bool changePin(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord, TPinWord a_ui32NewPinWord,
                   quint32* a_pui32Result);
    // {leading word, master word, 0}. Failure value 1.
    template <typename TTag>
    bool resetAllPins(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result);
    // 23 bytes: the leading word's low byte, the key, a status byte; the
    // status is the answer's byte 22. Failure value 1.
    template <typename TTag>
    bool setResetAllPinsAuthKey(TTag a_eTag, quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                                quint32* a_pui32Status);
    // 22 bytes read: the key and a flag byte.
    template <typename TTag>
    bool getResetAllPinsRequestKey(TTag a_eTag, TResetAllPinsKey* a_poRequestKey, bool* a_pbFlag);
    // {leading word, value, 0}; the flag is word 2 not 0. Failure value 0.
    template <typename TTag>
    bool executeCommand1809(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32Value, bool* a_pbFlag);
    // {leading word, master word, 0}; result 0: accepted. Failure value 1.
    template <typename TTag>
    bool enableAccessControl(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                             quint32* a_pui32Result);
    template <typename TTag>
    bool disableAccessControl(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                              quint32* a_pui32Result);

protected:
    // The vector command behind most exchanges: writes the inputs and a 0,
    // reads as many words back and compares the inputs. a_ui32Result
    // receives the last word read (0 after a failed read) or
    // a_ui32WriteFailure after a failed write.
    bool exchangeWords(quint16 a_ui16Tag, const QVector<quint32>& a_roInputs, quint32 a_ui32WriteFailure,
                       quint32& a_rui32Result);
    bool exchangeAuthKey(quint16 a_ui16Tag, quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                         quint32& a_rui32Status);
    bool fetchRequestKey(quint16 a_ui16Tag, TResetAllPinsKey& a_roRequestKey, bool& a_rbFlag);

    template <typename TOut, typename TValue>
    static void store(TOut* a_ptOut, TValue a_tValue)
    {
        if (a_ptOut != nullptr)
            *a_ptOut = static_cast<TOut>(a_tValue);
    }

    NUtilities::CMutexLong m_oMutex;
};

template <typename TTag>
bool CAccessHandlerIgxtBridge::getPinLength(TTag a_eTag, quint32 a_ui32PinLevel, quint8* a_pui8PinLength)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32PinLevel}, 0, ui32Word);
    store(a_pui8PinLength, ui32Word & 0xFFu);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::checkPinLevel(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel,
                                             quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32PinLevel}, 3, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::getPinLevel(TTag a_eTag, quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord}, 0, ui32Word);
    store(a_pui32PinLevel, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::logout(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32Value,
                                      quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32Value}, 0, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::login(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord,
                                     quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32PinWord}, 3, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::changePin(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord,
                                         TPinWord a_ui32NewPinWord, quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag),
                                   {a_ui32LeadingWord, a_ui32CurrentPinWord, a_ui32NewPinWord}, 1, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::resetAllPins(TTag a_eTag, quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                                            quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk =
        exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32MasterPinWord}, 1, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::setResetAllPinsAuthKey(TTag a_eTag, quint32 a_ui32LeadingWord,
                                                      const TResetAllPinsKey& a_roAuthKey, quint32* a_pui32Status)
{
    quint32 ui32Status = 0;
    const bool bOk = exchangeAuthKey(static_cast<quint16>(a_eTag), a_ui32LeadingWord, a_roAuthKey, ui32Status);
    store(a_pui32Status, ui32Status);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::getResetAllPinsRequestKey(TTag a_eTag, TResetAllPinsKey* a_poRequestKey,
                                                         bool* a_pbFlag)
{
    TResetAllPinsKey oKey {};
    bool bFlag = true;
    const bool bOk = fetchRequestKey(static_cast<quint16>(a_eTag), oKey, bFlag);
    if (a_poRequestKey != nullptr)
        *a_poRequestKey = oKey;
    store(a_pbFlag, bFlag);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::executeCommand1809(TTag a_eTag, quint32 a_ui32LeadingWord, quint32 a_ui32Value,
                                                  bool* a_pbFlag)
{
    quint32 ui32Word = 0;
    const bool bOk = exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32Value}, 0, ui32Word);
    store(a_pbFlag, ui32Word != 0);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::enableAccessControl(TTag a_eTag, quint32 a_ui32LeadingWord,
                                                   TPinWord a_ui32MasterPinWord, quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk =
        exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32MasterPinWord}, 1, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

template <typename TTag>
bool CAccessHandlerIgxtBridge::disableAccessControl(TTag a_eTag, quint32 a_ui32LeadingWord,
                                                    TPinWord a_ui32MasterPinWord, quint32* a_pui32Result)
{
    quint32 ui32Word = 0;
    const bool bOk =
        exchangeWords(static_cast<quint16>(a_eTag), {a_ui32LeadingWord, a_ui32MasterPinWord}, 1, ui32Word);
    store(a_pui32Result, ui32Word);
    return bOk;
}

} // namespace NAccessHandler

#endif
