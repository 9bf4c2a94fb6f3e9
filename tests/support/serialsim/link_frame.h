#ifndef QFT_TESTS_SERIALSIM_LINK_FRAME_H
#define QFT_TESTS_SERIALSIM_LINK_FRAME_H

#include <array>
#include <cstddef>
#include <cstdint>

// The device's own view of link frames, written apart from the program's
// code so that the two check each other.
namespace NSerialSim
{

using TFrame = std::array<std::uint8_t, 16>;

constexpr std::uint8_t START_BYTE = 0xA7;

constexpr std::uint8_t CLASS_DATA = 0x40;
constexpr std::uint8_t CLASS_LDAT = 0x80;
constexpr std::uint8_t CLASS_CMD = 0xC0;

constexpr std::uint8_t ACK_NARQ = 0x00;
constexpr std::uint8_t ACK_ARQ = 0x10;
constexpr std::uint8_t ACK_ACK = 0x20;
constexpr std::uint8_t ACK_NACK = 0x30;

constexpr std::uint8_t COMMAND_CONN_REQUEST = 1;
constexpr std::uint8_t COMMAND_CONN_RESPONSE = 2;
constexpr std::uint8_t COMMAND_DISCONNECT = 3;
constexpr std::uint8_t COMMAND_HEARTBEAT = 4;

// CRC-16/ARC, bit by bit.
std::uint16_t linkCrc(const std::uint8_t* a_pui8Data, std::size_t a_uCount);

// A frame with the given header and 12 payload bytes, CRC filled in.
TFrame makeFrame(std::uint8_t a_ui8Header, const std::uint8_t* a_pui8Payload12);
// A link command (class CMD, no acknowledgement requested) with payload
// byte 0 = command, byte 1 = 1 and the given further bytes from byte 2 on.
TFrame makeCommand(std::uint8_t a_ui8Command, std::initializer_list<std::uint8_t> a_oFromByte2 = {});
TFrame makeAcknowledgement(std::uint8_t a_ui8Number);

bool frameCrcOk(const TFrame& a_roFrame);

// The rate of a one-bit code (0x01 9600 ... 0x40 460800); 0 otherwise.
std::uint32_t baudOfRateBit(std::uint8_t a_ui8Bit);
std::uint8_t highestRateBit(std::uint8_t a_ui8Mask);

} // namespace NSerialSim

#endif
