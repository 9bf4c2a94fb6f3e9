#ifndef QFT_FIRMWARE_MAGIC_NUMBERS_H
#define QFT_FIRMWARE_MAGIC_NUMBERS_H

#include <QtGlobal>

namespace NFirmware
{

// A four-letter magic as the 32-bit value whose big-endian bytes are the
// letters: the first letter travels first.
constexpr quint32 makeMagic(char a_cFirst, char a_cSecond, char a_cThird, char a_cFourth)
{
    return (static_cast<quint32>(static_cast<quint8>(a_cFirst)) << 24) |
           (static_cast<quint32>(static_cast<quint8>(a_cSecond)) << 16) |
           (static_cast<quint32>(static_cast<quint8>(a_cThird)) << 8) |
           static_cast<quint32>(static_cast<quint8>(a_cFourth));
}

// Header magics: the kind of flash file.
constexpr quint32 MAGIC_QXFW = makeMagic('Q', 'X', 'F', 'W'); // firmware
constexpr quint32 MAGIC_QXBL = makeMagic('Q', 'X', 'B', 'L'); // bootloader; also a boot program's greeting
constexpr quint32 MAGIC_BLUP = makeMagic('B', 'L', 'U', 'P'); // bootloader updater; also a greeting
constexpr quint32 MAGIC_QXMF = makeMagic('Q', 'X', 'M', 'F'); // manufacturing

// Serial bootloader transfer.
constexpr quint32 MAGIC_QXFP = makeMagic('Q', 'X', 'F', 'P'); // firmware data packet
constexpr quint32 MAGIC_QXFR = makeMagic('Q', 'X', 'F', 'R'); // firmware packet response
constexpr quint32 MAGIC_QXTI = makeMagic('Q', 'X', 'T', 'I'); // transfer-info record
constexpr quint32 MAGIC_QXFT = makeMagic('Q', 'X', 'F', 'T'); // the tool's answer to the greeting
// Sent while waiting for the greeting, and as the first four bytes of the
// header that declines an update.
constexpr quint32 MAGIC_KILL = makeMagic('K', 'I', 'L', 'L');

constexpr quint32 HEADER_SIZE = 48;
constexpr quint32 TRANSFER_INFO_SIZE = 8;

} // namespace NFirmware

#endif
