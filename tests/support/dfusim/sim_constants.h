#ifndef QFT_TESTS_DFUSIM_SIM_CONSTANTS_H
#define QFT_TESTS_DFUSIM_SIM_CONSTANTS_H

// Wire values of the simulated DFU device. They are written out here on
// purpose instead of being taken from the USB library: a test that compares
// the library against this device then catches a wrong constant on either
// side.

#include <cstdint>

namespace NDfuSim
{

// The simulator's own USB vendor id. The program's real value is a setting
// of the USB code; a test that needs both to agree configures one of them
// (CDfuSimConfig::m_ui16VendorId).
constexpr std::uint16_t SIM_VENDOR_ID = 0xF1A5;
// Product ids under which the vendor's devices are looked for.
constexpr std::uint16_t SIM_PRODUCT_ID_1 = 1;
constexpr std::uint16_t SIM_PRODUCT_ID_2 = 2;
constexpr std::uint16_t SIM_PRODUCT_ID_3 = 3;

// The simulator's default session key (10 characters, no terminator on the
// wire). Configurable: CDfuSimConfig::m_strSessionKey.
constexpr const char* SIM_SESSION_KEY = "SIMDFU-KEY";
constexpr std::uint32_t SESSION_KEY_LENGTH = 10;

// DFU interface class and subclass; bInterfaceProtocol tells the mode.
constexpr std::uint8_t DFU_INTERFACE_CLASS = 0xFE;
constexpr std::uint8_t DFU_INTERFACE_SUBCLASS = 0x01;
constexpr std::uint8_t DFU_PROTOCOL_RUNTIME = 1;
constexpr std::uint8_t DFU_PROTOCOL_DFU_MODE = 2;
constexpr std::uint8_t DFU_FUNCTIONAL_DESCRIPTOR_TYPE = 0x21;

// Functional descriptor bmAttributes bits.
constexpr std::uint8_t DFU_ATTR_CAN_DOWNLOAD = 0x01;
constexpr std::uint8_t DFU_ATTR_CAN_UPLOAD = 0x02;
constexpr std::uint8_t DFU_ATTR_MANIFESTATION_TOLERANT = 0x04;
constexpr std::uint8_t DFU_ATTR_WILL_DETACH = 0x08;

// Class requests (bmRequestType 0x21 host to device, 0xA1 device to host).
constexpr std::uint8_t DFU_REQUEST_TYPE_OUT = 0x21;
constexpr std::uint8_t DFU_REQUEST_TYPE_IN = 0xA1;
enum EDfuRequest : std::uint8_t
{
    E_DFU_DETACH = 0,
    E_DFU_DNLOAD = 1,
    E_DFU_UPLOAD = 2,
    E_DFU_GETSTATUS = 3,
    E_DFU_CLRSTATUS = 4,
    E_DFU_GETSTATE = 5,
    E_DFU_ABORT = 6
};

// Standard requests the device answers.
enum EStandardRequest : std::uint8_t
{
    E_STD_GET_STATUS = 0,
    E_STD_GET_DESCRIPTOR = 6,
    E_STD_SET_DESCRIPTOR = 7,
    E_STD_GET_CONFIGURATION = 8,
    E_STD_SET_CONFIGURATION = 9,
    E_STD_GET_INTERFACE = 10,
    E_STD_SET_INTERFACE = 11
};
constexpr std::uint8_t DESCRIPTOR_TYPE_DEVICE = 1;
constexpr std::uint8_t DESCRIPTOR_TYPE_CONFIGURATION = 2;
constexpr std::uint8_t DESCRIPTOR_TYPE_STRING = 3;
constexpr std::uint8_t DESCRIPTOR_TYPE_INTERFACE = 4;

// DFU 1.1 states.
enum EDfuState : std::uint8_t
{
    E_STATE_APP_IDLE = 0,
    E_STATE_APP_DETACH = 1,
    E_STATE_IDLE = 2,
    E_STATE_DNLOAD_SYNC = 3,
    E_STATE_DNBUSY = 4,
    E_STATE_DNLOAD_IDLE = 5,
    E_STATE_MANIFEST_SYNC = 6,
    E_STATE_MANIFEST = 7,
    E_STATE_MANIFEST_WAIT_RESET = 8,
    E_STATE_UPLOAD_IDLE = 9,
    E_STATE_ERROR = 10
};

// DFU 1.1 status codes.
enum EDfuStatus : std::uint8_t
{
    E_STATUS_OK = 0x00,
    E_STATUS_ERR_TARGET = 0x01,
    E_STATUS_ERR_FILE = 0x02,
    E_STATUS_ERR_WRITE = 0x03,
    E_STATUS_ERR_ERASE = 0x04,
    E_STATUS_ERR_CHECK_ERASED = 0x05,
    E_STATUS_ERR_PROG = 0x06,
    E_STATUS_ERR_VERIFY = 0x07,
    E_STATUS_ERR_ADDRESS = 0x08,
    E_STATUS_ERR_NOTDONE = 0x09,
    E_STATUS_ERR_FIRMWARE = 0x0A,
    E_STATUS_ERR_VENDOR = 0x0B,
    E_STATUS_ERR_USBR = 0x0C,
    E_STATUS_ERR_POR = 0x0D,
    E_STATUS_ERR_UNKNOWN = 0x0E,
    E_STATUS_ERR_STALLEDPKT = 0x0F
};

// DfuSe commands of DNLOAD block 0.
constexpr std::uint8_t DFUSE_CMD_GET = 0x00;
constexpr std::uint8_t DFUSE_CMD_SET_ADDRESS_POINTER = 0x21;
constexpr std::uint8_t DFUSE_CMD_ERASE = 0x41;

// Vendor registers of the "ZOV_CIC" memory, selected by the address pointer.
enum ECicRegister : std::uint8_t
{
    E_CIC_SESSION_KEY = 1,
    E_CIC_UNLOCK_DOWNLOAD = 3,
    E_CIC_BOOTLOADER_STATUS = 4,
    E_CIC_PROCESSING_STATUS = 5,
    E_CIC_FIRMWARE_HEADER = 6,
    E_CIC_DEVICE_ADDRESS = 8,
    E_CIC_UPGRADER_TYPE = 9,
    E_CIC_COMMAND = 10
};
constexpr std::uint8_t CIC_COMMAND_START_FIRMWARE = 1;

// Values of the bootloader status register.
enum EBootloaderStatus : std::uint16_t
{
    E_BOOTLOADER_OK = 0,
    E_BOOTLOADER_BOOTLOADER_CORRUPTED = 1,
    E_BOOTLOADER_FIRMWARE_CORRUPTED = 2,
    E_BOOTLOADER_OTHER_ERROR = 3,
    E_BOOTLOADER_UNKNOWN = 0xFFFF
};

// String descriptor indices.
constexpr std::uint8_t STRING_MANUFACTURER = 1;
constexpr std::uint8_t STRING_PRODUCT = 2;
constexpr std::uint8_t STRING_SERIAL_NUMBER = 3;
constexpr std::uint8_t STRING_FIRMWARE_MEMORY = 4;
constexpr std::uint8_t STRING_CIC_MEMORY = 5;
// Where the address stamp lives.
constexpr std::uint8_t STRING_ADDRESS_STAMP = 20;

constexpr std::uint16_t LANGUAGE_ENGLISH_US = 0x0409;
constexpr std::uint16_t LANGUAGE_GERMAN = 0x0407;

} // namespace NDfuSim

#endif
