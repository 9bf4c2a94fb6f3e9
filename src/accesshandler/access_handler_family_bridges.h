/*
 * Binds each PIN operation of the bridge interface to one family's command tags. A call through a
 * CAccessHandlerIgxtBridge pointer lands in an override of the family template, which adds the tag
 * and passes on to the base's template of the same name; that runs the locked exchange on the data
 * channel. The value read from tag 0x180A bypasses this path. The concrete classes at the end give
 * each family a type of its own, which the factory recognises by dynamic_cast when it picks a
 * menu.
 */
#ifndef QFT_ACCESSHANDLER_ACCESS_HANDLER_FAMILY_BRIDGES_H
#define QFT_ACCESSHANDLER_ACCESS_HANDLER_FAMILY_BRIDGES_H

#include "accesshandler/access_handler_igxt_bridge.h"
#include "serial/device_tags.h"

namespace NAccessHandler
{

// The operations of a family bridge: each one the command exchange of the
// same name over the family's tag enumeration TTag, with the fixed command
// tag of that operation. The families speak the same command set, so the
// nine bridges below differ only in TTag.
template <typename TTag>
class CAccessHandlerIgxtFamilyBridge : public CAccessHandlerIgxtBridge
{
public:
    ~CAccessHandlerIgxtFamilyBridge() override = default;

    bool getPinLength(quint32 a_ui32PinLevel, quint8* a_pui8PinLength) override
    {
        // The qualified name is needed: this override hides the base's template of the same name.
        // Level 13 goes out as {13, 0}; an answer of {13, 0x106} gives length 6.
        return CAccessHandlerIgxtBridge::getPinLength(TTag::E_TAG_GET_PIN_LENGTH, a_ui32PinLevel, a_pui8PinLength);
    }
    // True says only that the exchange worked; the level is reached when the result is also 0. A
    // failed read leaves 0 there too, so look at the return value first.
    bool checkPinLevel(quint32 a_ui32LeadingWord, quint32 a_ui32PinLevel, quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::checkPinLevel(TTag::E_TAG_CHECK_PIN_LEVEL, a_ui32LeadingWord, a_ui32PinLevel,
                                                       a_pui32Result);
    }
    // A failed write or read stores 0, which is E_PINLEVEL_NO_ACCESS.
    bool getPinLevel(quint32 a_ui32LeadingWord, quint32* a_pui32PinLevel) override
    {
        return CAccessHandlerIgxtBridge::getPinLevel(TTag::E_TAG_GET_PIN_LEVEL, a_ui32LeadingWord, a_pui32PinLevel);
    }
    bool logout(quint32 a_ui32LeadingWord, quint32 a_ui32Value, quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::logout(TTag::E_TAG_LOGOUT, a_ui32LeadingWord, a_ui32Value, a_pui32Result);
    }
    // A four-digit PIN 1234 for level 10 arrives here as the word 0x4A0004D2.
    bool login(quint32 a_ui32LeadingWord, TPinWord a_ui32PinWord, quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::login(TTag::E_TAG_LOGIN, a_ui32LeadingWord, a_ui32PinWord, a_pui32Result);
    }
    bool changePin(quint32 a_ui32LeadingWord, TPinWord a_ui32CurrentPinWord, TPinWord a_ui32NewPinWord,
                   quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::changePin(TTag::E_TAG_CHANGE_PIN, a_ui32LeadingWord, a_ui32CurrentPinWord,
                                                   a_ui32NewPinWord, a_pui32Result);
    }
    bool resetAllPins(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::resetAllPins(TTag::E_TAG_RESET_ALL_PINS, a_ui32LeadingWord, a_ui32MasterPinWord,
                                                      a_pui32Result);
    }
    // Enable, disable and reset send the same three-word frame with the same failure value, so the
    // enumerator alone tells them apart; a swapped one would still compile.
    bool enableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord, quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::enableAccessControl(TTag::E_TAG_ENABLE_ACCESS_CONTROL, a_ui32LeadingWord, a_ui32MasterPinWord,
                                                             a_pui32Result);
    }
    bool disableAccessControl(quint32 a_ui32LeadingWord, TPinWord a_ui32MasterPinWord,
                              quint32* a_pui32Result) override
    {
        return CAccessHandlerIgxtBridge::disableAccessControl(TTag::E_TAG_DISABLE_ACCESS_CONTROL, a_ui32LeadingWord, a_ui32MasterPinWord,
                                                              a_pui32Result);
    }
    bool executeCommand1809(quint32 a_ui32LeadingWord, quint32 a_ui32Value, bool* a_pbFlag) override
    {
        return CAccessHandlerIgxtBridge::executeCommand1809(TTag::E_TAG_COMMAND_1809, a_ui32LeadingWord, a_ui32Value, a_pbFlag);
    }
    bool readValue180A(quint64* a_pui64Value) override;
    bool getResetAllPinsRequestKey(TResetAllPinsKey* a_poRequestKey, bool* a_pbFlag) override
    {
        return CAccessHandlerIgxtBridge::getResetAllPinsRequestKey(TTag::E_TAG_RESET_ALL_PINS_REQUEST_KEY, a_poRequestKey, a_pbFlag);
    }
    // Only the low byte of the leading word is sent: 0x12345678 goes out as 0x78. The echo check
    // covers that byte and the 21 key bytes, not the status.
    bool setResetAllPinsAuthKey(quint32 a_ui32LeadingWord, const TResetAllPinsKey& a_roAuthKey,
                                quint32* a_pui32Status) override
    {
        return CAccessHandlerIgxtBridge::setResetAllPinsAuthKey(TTag::E_TAG_RESET_ALL_PINS_AUTH_KEY, a_ui32LeadingWord, a_roAuthKey,
                                                                a_pui32Status);
    }
};

// Tag 0x180A read as one unsigned 64-bit value, without the bridge's lock.
bool readValue180AFromDevice(quint64* a_pui64Value);

// Defined after the free function because the call does not depend on TTag, so its name must
// already be declared here.
template <typename TTag>
bool CAccessHandlerIgxtFamilyBridge<TTag>::readValue180A(quint64* a_pui64Value)
{
    return readValue180AFromDevice(a_pui64Value);
}

class CAccessHandlerIgxtBridgeRotavo : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NROTAVO::ETag>
{
public:
    // Defined in the source file, as for the other families.
    ~CAccessHandlerIgxtBridgeRotavo() override;
};

// SKARN-DC: also the attach step of a SKARN-DC COP.
class CAccessHandlerIgxtBridgeSkarn : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NSKARN::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeSkarn() override;
    // Reads tag 0x4020 (its result not looked at; a failed read counts as
    // 0xFFFFFFFF); 0: true; otherwise writes 0 to it and returns whether
    // the write succeeded. Takes no lock.
    bool onDeviceAttached() override;
};

// Without an override of onDeviceAttached, this family and those below keep the base's, which
// returns true without device traffic.
class CAccessHandlerIgxtBridgeIgx3 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NIGX3::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeIgx3() override;
};

class CAccessHandlerIgxtBridgeIgx4 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NIGX4::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeIgx4() override;
};

class CAccessHandlerIgxtBridgeIgx5 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NIGX5::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeIgx5() override;
};

class CAccessHandlerIgxtBridgeIgx6 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NIGX6::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeIgx6() override;
};

class CAccessHandlerIgxtBridgeNoxa : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NNOXA::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeNoxa() override;
};

class CAccessHandlerIgxtBridgeSdx002 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NSDX002::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeSdx002() override;
};

// The family classes are siblings, so the order of the factory's type tests does not matter. A new
// family also needs a branch in createAccessCtrlMenu, which otherwise returns null for it.
class CAccessHandlerIgxtBridgeSdx003 : public CAccessHandlerIgxtFamilyBridge<NDataHandler::NSDX003::ETag>
{
public:
    ~CAccessHandlerIgxtBridgeSdx003() override;
};

} // namespace NAccessHandler

#endif
