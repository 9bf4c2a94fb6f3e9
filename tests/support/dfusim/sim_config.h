#ifndef QFT_TESTS_DFUSIM_SIM_CONFIG_H
#define QFT_TESTS_DFUSIM_SIM_CONFIG_H

#include "dfusim/sim_constants.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace NFirmware
{
class CHeader;
}

namespace NDfuSim
{

// What runs on the device: its firmware (DFU run-time, protocol 1) or its
// boot program (DFU mode, protocol 2).
enum EMode
{
    E_MODE_FIRMWARE,
    E_MODE_BOOT
};

// How long one device operation takes: the bwPollTimeout it reports, and
// how long it really stays busy (a device may promise less than it needs).
// With m_ui32BusyReplies set the device is busy for that many status
// replies instead (the first one, which starts the operation, included),
// whatever the time: a count of polls that does not hang on the clock.
struct CBusyTiming
{
    std::uint32_t m_ui32PollTimeoutMs = 0;
    std::uint32_t m_ui32BusyMs = 0;
    std::uint32_t m_ui32BusyReplies = 0;

    static CBusyTiming of(std::uint32_t a_ui32Ms) { return {a_ui32Ms, a_ui32Ms, 0}; }
    static CBusyTiming replies(std::uint32_t a_ui32Replies, std::uint32_t a_ui32PollTimeoutMs)
    {
        return {a_ui32PollTimeoutMs, 0, a_ui32Replies};
    }
};

// What the device does with a request that comes while it is still busy
// (dfuDNBUSY or dfuMANIFEST before the poll time-out has passed).
enum EEarlyRequest
{
    // GETSTATUS says busy again (with the time still to wait), GETSTATE
    // gives the busy state; anything else stalls into dfuERROR.
    E_EARLY_REPLY_BUSY,
    // Strict DFU 1.1: every request stalls into dfuERROR.
    E_EARLY_STALL,
    // Like a device that NAKs until it is done: the request waits for the
    // operation (up to m_ui32TransferTimeoutMs, then LIBUSB_ERROR_TIMEOUT).
    E_EARLY_WAIT
};

// What the boot program does once it has taken the start command.
enum EAfterStart
{
    // Starts the firmware when its check passes (or m_iBootloaderStatus
    // says Ok), else stays.
    E_AFTER_START_AS_CHECKED,
    // Restarts into itself whatever its check: the new boot program then
    // gives its verdict.
    E_AFTER_START_BOOT,
    // Leaves the bus for good: a pulled cable, a device that died.
    E_AFTER_START_GONE
};

// One contiguous range of the firmware memory.
struct CFlashRegion
{
    std::uint32_t m_ui32Address = 0;
    std::uint16_t m_ui16SectorCount = 0;
    std::uint16_t m_ui16SectorSize = 0;
};

// Everything about the simulated device that a test may want to change.
// Change it before the device is used, or through CDfuSimDevice::configure.
struct CDfuSimConfig
{
    // Device descriptor.
    std::uint16_t m_ui16VendorId = SIM_VENDOR_ID;
    std::uint16_t m_ui16ProductIdFirmware = SIM_PRODUCT_ID_1; // while the firmware runs
    std::uint16_t m_ui16ProductIdBoot = SIM_PRODUCT_ID_1;     // while the boot program runs
    std::uint16_t m_ui16BcdDevice = 0x0100;
    std::string m_strManufacturer = "DFU simulator";
    std::string m_strProduct = "Simulated engine controller";
    std::string m_strSerialNumber = "SIM000001";
    std::vector<std::uint16_t> m_oLanguageIds = {LANGUAGE_ENGLISH_US, LANGUAGE_GERMAN};

    // The DFU interface and its two alternate settings.
    std::uint8_t m_ui8InterfaceNumber = 0;
    bool m_bCicFirst = false; // alternate setting 0 is the Cic memory
    std::string m_strFirmwareMemoryName = "ZOV_FIRMWARE";
    std::string m_strCicMemoryName = "ZOV_CIC";
    // Layout texts; empty: built from the names and the regions.
    std::string m_strFirmwareLayout;
    std::string m_strCicLayout;

    // DFU functional descriptor.
    std::uint8_t m_ui8Attributes =
        DFU_ATTR_CAN_DOWNLOAD | DFU_ATTR_CAN_UPLOAD | DFU_ATTR_MANIFESTATION_TOLERANT | DFU_ATTR_WILL_DETACH;
    std::uint16_t m_ui16DetachTimeOutMs = 1000;
    std::uint16_t m_ui16TransferSize = 1024;
    // What the descriptor announces as wTransferSize, when it is not what
    // the device takes (-1: m_ui16TransferSize).
    int m_iAnnouncedTransferSize = -1;
    std::uint16_t m_ui16DfuVersion = 0x011A;

    // Firmware memory, all erased (0xFF) at first.
    std::vector<CFlashRegion> m_oFlashRegions = {{0x00030000, 448, 1024}};
    // Where the header of the installed firmware lives (register 6 reads
    // it there, the firmware check starts there).
    std::uint32_t m_ui32FirmwareHeaderAddress = 0x00030000;
    // The Cic memory: selectors 0..m_ui16CicSize-1.
    std::uint16_t m_ui16CicSize = 16;

    // Times of the operations behind DNLOAD.
    CBusyTiming m_oSetAddressTiming;
    CBusyTiming m_oRegisterWriteTiming;
    CBusyTiming m_oPageEraseTiming = CBusyTiming::of(5);
    CBusyTiming m_oMassEraseTiming = CBusyTiming::of(20);
    CBusyTiming m_oWriteTiming = CBusyTiming::of(2);
    CBusyTiming m_oManifestTiming;
    EEarlyRequest m_eEarlyRequest = E_EARLY_REPLY_BUSY;
    std::uint32_t m_ui32TransferTimeoutMs = 1000;

    // Boot program.
    std::string m_strSessionKey = SIM_SESSION_KEY;
    // Registers that refuse access (dfuERROR errVENDOR) without a session.
    std::set<std::uint8_t> m_oSessionRegisters = {E_CIC_UNLOCK_DOWNLOAD};
    // Erase and write of the firmware memory need an accepted unlock header.
    bool m_bRequireUnlock = true;
    // Reading the firmware memory back needs it too.
    bool m_bUploadRequiresUnlock = false;
    // Decides whether an unlock header is accepted; empty: any header
    // whose magic is one of the four header magics.
    std::function<bool(const NFirmware::CHeader&)> m_oUnlockCheck;
    std::uint32_t m_ui32UpgraderType = 0x5158424C; // "QXBL"
    std::uint8_t m_ui8ProcessingStatus = 0;
    // How long after the boot program starts its status reads Unknown.
    std::uint32_t m_ui32FirmwareCheckMs = 0;
    // The firmware counts as intact only when its header and CRC-32 check;
    // false: always intact.
    bool m_bCheckFirmware = true;
    // Register 4 reads this value instead (-1: the outcome of the check);
    // a boot program whose check gives anything but Ok does not start the
    // firmware.
    int m_iBootloaderStatus = -1;
    // Register 4 reads Unknown on a connection once the start command has
    // been taken there: the boot program is busy handing over.
    bool m_bUnknownAfterStart = false;
    EAfterStart m_eAfterStart = E_AFTER_START_AS_CHECKED;

    // Restarts and re-enumeration.
    bool m_bResetStartsFirmware = false; // a USB reset in DFU mode starts the firmware
    bool m_bDetachStalls = false;        // DETACH is acted on but answered with a stall
    // From the cause to the disconnect: the end of the DETACH, of the reset,
    // or of the start command's operation (the GETSTATUS that reports it
    // done is still answered).
    std::uint32_t m_ui32DisconnectDelayMs = 0;
    // After the start command: how long the boot program keeps answering
    // before it leaves the bus (-1: m_ui32DisconnectDelayMs).
    int m_iStartLingerMs = -1;
    // The restart delay: from the disconnect to the new connection.
    std::uint32_t m_ui32AbsentMs = 0;
    // The same for the restart after the start command (-1: m_ui32AbsentMs).
    int m_iStartAbsentMs = -1;
    // For this long before the disconnect of a restart every request fails
    // with LIBUSB_ERROR_IO: a link that breaks down before the host sees the
    // device go.
    std::uint32_t m_ui32IoErrorsBeforeLeavingMs = 0;
    // For this long after the disconnect of a restart the host still lists
    // the device under its old address, and every request there fails with
    // LIBUSB_ERROR_NO_DEVICE: the kernel lets go of a device before its
    // listing is updated.
    std::uint32_t m_ui32ListedAfterLeavingMs = 0;
    // After the start command the boot program holds its restart back until
    // a request hits an E_FAULT_LEAVE fault; its linger counts from there.
    // Places the leave between two given requests of the tool.
    bool m_bStartLeavesOnCue = false;

    // Time source in milliseconds and sleep; empty: the steady clock and a
    // real sleep. A test may drive time by hand.
    std::function<std::uint64_t()> m_oClock;
    std::function<void(std::uint32_t)> m_oSleep;
};

} // namespace NDfuSim

#endif
