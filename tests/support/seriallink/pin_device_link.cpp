/*
 * Connects the program's data handler to a simulated device that asks for PINs. The constructor
 * gives the device its PINs and level. open() then brings up the link before attaching the
 * handler, and commandFrames() filters what the device received.
 */
#include "pin_device_link.h"

#include "serial/data_handler.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"

namespace NSerialTest
{

CPinDeviceLink::CPinDeviceLink()
{
    m_oPins.setPin(6, OPERATOR_LENGTH, OPERATOR_PIN);
    m_oPins.setPin(10, SERVICE_LENGTH, SERVICE_PIN);
    m_oPins.setPin(13, MASTER_LENGTH, MASTER_PIN);
    m_oPins.setCurrentLevel(0);
}

CPinDeviceLink::~CPinDeviceLink()
{
    close();
}

bool CPinDeviceLink::open()
{
    if (!m_oDevice.isValid())
        return false;
    NDataHandler::CDataHandler* poHandler = NDataHandler::CDataHandler::instance();
    (void)poHandler->init();
    NSerialStack::CSerialProtocolStack::instance().setBaudrateMask(0x01);
    if (!m_oRunner.open(m_oDevice.portPath()))
        return false;
    (void)poHandler->attach();
    // Success is judged by the handler's own state, since the result of attach() is discarded.
    return poHandler->isConnected();
}

void CPinDeviceLink::close()
{
    m_oRunner.close();
}

std::vector<NSerialSim::SDataFrame> CPinDeviceLink::commandFrames() const
{
    std::vector<NSerialSim::SDataFrame> oFrames;
    for (const NSerialSim::SDataFrame& roFrame : m_oData.frames())
    {
        if (roFrame.type() == NSerialSim::DATA_STATUS_REQUEST)
            continue;
        oFrames.push_back(roFrame);
    }
    return oFrames;
}

} // namespace NSerialTest
