/*
 * Turns a recorded control transfer into one line of text that tests can compare. describe() sorts
 * by request type, then by request code, and hands DNLOAD block 0 to a helper that reads the DfuSe
 * command from the data stage. Whatever has no text of its own ends in a raw dump of the setup
 * fields.
 */
#include "dfusim/request_record.h"

#include "dfusim/sim_constants.h"

#include <cstdio>

namespace NDfuSim
{

namespace
{

std::string hex(unsigned a_uiValue, int a_iDigits)
{
    char acText[16];
    // The digit count is a minimum width padded with zeros; a larger value prints in full, and 0x
    // with eight digits still fits the buffer.
    std::snprintf(acText, sizeof(acText), "0x%0*X", a_iDigits, a_uiValue);
    return acText;
}

std::string length(std::uint16_t a_ui16Length)
{
    return "[" + std::to_string(a_ui16Length) + "]";
}

// Names a command only when its size fits too: five bytes for an address command, one for a mass
// erase. Other sizes fall through to the generic CMD text.
std::string describeDfuseCommand(const std::vector<std::uint8_t>& a_oOut)
{
    if (a_oOut.empty())
    {
        return "[0]";
    }
    const std::uint8_t ui8Command = a_oOut[0];
    if (a_oOut.size() == 5 && (ui8Command == DFUSE_CMD_SET_ADDRESS_POINTER || ui8Command == DFUSE_CMD_ERASE))
    {
        // The address follows the command byte, lowest byte first: 21 00 00 03 00 reads as
        // SETADDRESS 0x00030000.
        const unsigned uiAddress = static_cast<unsigned>(a_oOut[1]) | (static_cast<unsigned>(a_oOut[2]) << 8) |
                                   (static_cast<unsigned>(a_oOut[3]) << 16) | (static_cast<unsigned>(a_oOut[4]) << 24);
        return std::string(ui8Command == DFUSE_CMD_ERASE ? "ERASE " : "SETADDRESS ") + hex(uiAddress, 8);
    }
    if (a_oOut.size() == 1 && ui8Command == DFUSE_CMD_ERASE)
    {
        return "ERASE mass";
    }
    return "CMD " + hex(ui8Command, 2) + " " + length(static_cast<std::uint16_t>(a_oOut.size()));
}

} // namespace

std::string CRequestRecord::describe() const
{
    // Keeps only the type bits, dropping direction and recipient, so 0x21 and 0xA1 both give 0x20,
    // a class request.
    const std::uint8_t ui8Type = m_ui8RequestType & 0x60;
    if (ui8Type == 0x20)
    {
        switch (m_ui8Request)
        {
        case E_DFU_DETACH:
            return "DETACH " + std::to_string(m_ui16Value);
        case E_DFU_DNLOAD:
            // A zero-length DNLOAD carries no command, so with block 0 it reads "DNLOAD 0 [0]".
            if (m_ui16Value == 0 && m_ui16Length != 0)
            {
                return "DNLOAD 0 " + describeDfuseCommand(m_oOut);
            }
            return "DNLOAD " + std::to_string(m_ui16Value) + " " + length(m_ui16Length);
        case E_DFU_UPLOAD:
            return "UPLOAD " + std::to_string(m_ui16Value) + " " + length(m_ui16Length);
        case E_DFU_GETSTATUS:
            return "GETSTATUS";
        case E_DFU_CLRSTATUS:
            return "CLRSTATUS";
        case E_DFU_GETSTATE:
            return "GETSTATE";
        case E_DFU_ABORT:
            return "ABORT";
        default:
            break;
        }
    }
    else if (ui8Type == 0)
    {
        switch (m_ui8Request)
        {
        case E_STD_GET_DESCRIPTOR:
            return "GET_DESCRIPTOR " + hex(m_ui16Value, 4) + " " + hex(m_ui16Index, 4);
        case E_STD_SET_DESCRIPTOR:
            return "SET_DESCRIPTOR " + hex(m_ui16Value, 4) + " " + hex(m_ui16Index, 4) + " " + length(m_ui16Length);
        case E_STD_SET_CONFIGURATION:
            return "SET_CONFIGURATION " + std::to_string(m_ui16Value);
        case E_STD_SET_INTERFACE:
            // The interface (wIndex) comes first, then the alternate setting (wValue).
            return "SET_INTERFACE " + std::to_string(m_ui16Index) + " " + std::to_string(m_ui16Value);
        default:
            break;
        }
    }
    return "REQUEST " + hex(m_ui8RequestType, 2) + " " + hex(m_ui8Request, 2) + " " + hex(m_ui16Value, 4) + " " +
           hex(m_ui16Index, 4) + " " + length(m_ui16Length);
}

} // namespace NDfuSim
