#include "accesshandler/access_handler_family_bridges.h"

#include "serial/data_handler.h"

namespace NAccessHandler
{

namespace
{

// The SKARN-DC COP's attach value.
constexpr quint16 TAG_SKARN_ATTACH = 0x4020;

} // namespace

bool readValue180AFromDevice(quint64* a_pui64Value)
{
    return NDataHandler::CDataHandler::read(0x180A, a_pui64Value);
}

CAccessHandlerIgxtBridgeRotavo::~CAccessHandlerIgxtBridgeRotavo() = default;
CAccessHandlerIgxtBridgeSkarn::~CAccessHandlerIgxtBridgeSkarn() = default;
CAccessHandlerIgxtBridgeIgx3::~CAccessHandlerIgxtBridgeIgx3() = default;
CAccessHandlerIgxtBridgeIgx4::~CAccessHandlerIgxtBridgeIgx4() = default;
CAccessHandlerIgxtBridgeIgx5::~CAccessHandlerIgxtBridgeIgx5() = default;
CAccessHandlerIgxtBridgeIgx6::~CAccessHandlerIgxtBridgeIgx6() = default;
CAccessHandlerIgxtBridgeNoxa::~CAccessHandlerIgxtBridgeNoxa() = default;
CAccessHandlerIgxtBridgeSdx002::~CAccessHandlerIgxtBridgeSdx002() = default;
CAccessHandlerIgxtBridgeSdx003::~CAccessHandlerIgxtBridgeSdx003() = default;

bool CAccessHandlerIgxtBridgeSkarn::onDeviceAttached()
{
    quint32 ui32Value = 0xFFFFFFFFu;
    // An unanswered read leaves the preset, so the value is then written 0
    // as for any value other than 0.
    (void)NDataHandler::CDataHandler::read(TAG_SKARN_ATTACH, &ui32Value);
    if (ui32Value == 0)
        return true;
    return NDataHandler::CDataHandler::write(TAG_SKARN_ATTACH, quint32(0));
}

} // namespace NAccessHandler
