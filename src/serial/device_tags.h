#ifndef QFT_SERIAL_DEVICE_TAGS_H
#define QFT_SERIAL_DEVICE_TAGS_H

#include <QtGlobal>

// The numbers that name device values and commands. A tag travels on the
// data channel as 16 bits; the tag and command enumerations are held as
// signed 32-bit numbers, the extended commands as unsigned 32-bit ones.
//
// Each kind of tag is a type of its own, so that code written for a family
// (its command exchanges, its access rules) is chosen by the type. The
// devices define the numbers; only those that the program itself sends or
// reads by name are named here, any other is used by its number.
namespace NDataHandler
{

// Tags that every device answers.
enum ETag : qint32
{
    E_TAG_FIRMWARE_VERSION = 0xFFF0,
    E_TAG_HARDWARE_VERSION = 0xFFF1,
    E_TAG_BOOTLOADER_VERSION = 0xFFF2,
    E_TAG_MAGIC_NUMBER = 0xFFF3,
    E_TAG_EXTENDED_DEVICE_ID = 0xFFFE,
    E_TAG_DEVICE_ID = 0xFFFF,
    E_TAG_USB_DEVICE_ADDRESS = 0xFFC0
};

// Command numbers common to all devices.
enum ECommandTag : qint32
{
};

// One namespace per device family, each with its own three kinds of tag:
// the access-control commands and the bootloader command are the same
// numbers in every family.
#define QFT_FAMILY_TAGS(Family)                                                                                        \
    namespace Family                                                                                                   \
    {                                                                                                                  \
    enum ETag : qint32                                                                                                 \
    {                                                                                                                  \
        E_TAG_BOOTLOADER_COMMAND = 0x10FE,                                                                             \
        E_TAG_GET_PIN_LENGTH = 0x1800,                                                                                 \
        E_TAG_CHECK_PIN_LEVEL = 0x1801,                                                                                \
        E_TAG_GET_PIN_LEVEL = 0x1802,                                                                                  \
        E_TAG_LOGOUT = 0x1803,                                                                                         \
        E_TAG_LOGIN = 0x1804,                                                                                          \
        E_TAG_CHANGE_PIN = 0x1805,                                                                                     \
        E_TAG_RESET_ALL_PINS = 0x1806,                                                                                 \
        E_TAG_ENABLE_ACCESS_CONTROL = 0x1807,                                                                          \
        E_TAG_DISABLE_ACCESS_CONTROL = 0x1808,                                                                         \
        E_TAG_COMMAND_1809 = 0x1809,                                                                                   \
        E_TAG_VALUE_180A = 0x180A,                                                                                     \
        E_TAG_RESET_ALL_PINS_REQUEST_KEY = 0x180B,                                                                     \
        E_TAG_RESET_ALL_PINS_AUTH_KEY = 0x180C,                                                                        \
        E_TAG_SERIAL_NUMBER = 0xFFF8                                                                                   \
    };                                                                                                                 \
    enum ECommandTag : qint32                                                                                          \
    {                                                                                                                  \
    };                                                                                                                 \
    enum EExtendedCommandTag : quint32                                                                                 \
    {                                                                                                                  \
        /* written to E_TAG_BOOTLOADER_COMMAND: restart into the boot program */                                       \
        E_EXTCMD_BOOTLOADER = 0xF0001000u                                                                              \
    };                                                                                                                 \
    }

QFT_FAMILY_TAGS(NIGX8)
QFT_FAMILY_TAGS(NIGX3)
QFT_FAMILY_TAGS(NIGX4)
QFT_FAMILY_TAGS(NIGX5)
QFT_FAMILY_TAGS(NIGX6)
QFT_FAMILY_TAGS(NSDX002)
QFT_FAMILY_TAGS(NSDX003)
QFT_FAMILY_TAGS(NROTAVO)
QFT_FAMILY_TAGS(NNOXA)
QFT_FAMILY_TAGS(NSKARN)

#undef QFT_FAMILY_TAGS

} // namespace NDataHandler

#endif
