#ifndef QFT_TESTS_DFUSIM_SIM_DEVICE_H
#define QFT_TESTS_DFUSIM_SIM_DEVICE_H

// The device side of the vendor's USB boot program and of its firmware's
// DFU run-time interface, for tests: DFU 1.1 with the DfuSe commands, the
// vendor registers behind the "ZOV_CIC" memory, the address stamp in string
// descriptor 20, a flash memory, restarts under new bus addresses and
// injected faults. It knows no transport: a transport hands it one control
// transfer at a time (see controlTransfer) and acts on its re-enumerations.
//
// All public operations are thread-safe (one lock around the device); the
// re-enumeration handler is called after the lock is released, on the
// thread whose call caused it.

#include "dfusim/fault.h"
#include "dfusim/flash_memory.h"
#include "dfusim/request_record.h"
#include "dfusim/sim_config.h"
#include "dfusim/sim_constants.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace NFirmware
{
class CHeader;
}

namespace NDfuSim
{

// The setup stage of one control transfer.
struct CControlSetup
{
    std::uint8_t m_ui8RequestType = 0;
    std::uint8_t m_ui8Request = 0;
    std::uint16_t m_ui16Value = 0;
    std::uint16_t m_ui16Index = 0;
    std::uint16_t m_ui16Length = 0;

    bool isDeviceToHost() const { return (m_ui8RequestType & 0x80) != 0; }
};

// Every enumeration of the device has its own connection number; a handle
// that still belongs to an earlier one gets LIBUSB_ERROR_NO_DEVICE.
constexpr std::uint32_t ANY_CONNECTION = 0xFFFFFFFFu;

// Where a transfer comes from.
struct CSelection
{
    // The alternate setting the sender has selected; -1: the one last
    // selected through selectAlternateSetting or SET_INTERFACE.
    int m_iAlternateSetting = -1;
    std::uint32_t m_ui32Connection = ANY_CONNECTION;
};

// The two memories of the DFU interface.
enum EMemory
{
    E_MEMORY_FIRMWARE,
    E_MEMORY_CIC
};

enum EReenumerationCause
{
    E_CAUSE_DETACH,         // DFU_DETACH of the running firmware
    E_CAUSE_RESET,          // USB reset
    E_CAUSE_START_FIRMWARE  // the boot program's start command
};

// A restart of the device that a transport must show: the device leaves
// the bus m_ui32DisconnectDelayMs after the cause (the host lists it there
// m_ui32ListedAfterMs longer) and comes back m_ui32AbsentMs later under
// m_ui8NewAddress, running m_eNewMode (with the descriptors of
// descriptors(m_eNewMode)); without m_bComesBack it leaves for good.
struct CReenumeration
{
    EReenumerationCause m_eCause = E_CAUSE_RESET;
    std::uint32_t m_ui32OldConnection = 0;
    std::uint32_t m_ui32NewConnection = 0;
    std::uint8_t m_ui8OldAddress = 0;
    std::uint8_t m_ui8NewAddress = 0;
    EMode m_eOldMode = E_MODE_BOOT;
    EMode m_eNewMode = E_MODE_BOOT;
    std::uint32_t m_ui32DisconnectDelayMs = 0;
    std::uint32_t m_ui32ListedAfterMs = 0;
    std::uint32_t m_ui32AbsentMs = 0;
    bool m_bComesBack = true;
};

class CDfuSimDevice
{
public:
    explicit CDfuSimDevice(CDfuSimConfig a_oConfig = CDfuSimConfig(), EMode a_eMode = E_MODE_BOOT,
                           std::uint8_t a_ui8BusAddress = 2);
    CDfuSimDevice(const CDfuSimDevice&) = delete;
    CDfuSimDevice& operator=(const CDfuSimDevice&) = delete;
    ~CDfuSimDevice();

    // ---- Transport side ----

    // One control transfer. a_pui8Data holds m_ui16Length bytes: the data
    // stage to consume (host to device) or the buffer to fill (device to
    // host). Returns the number of bytes moved, or a negative libusb error
    // (LIBUSB_ERROR_PIPE for a stall, LIBUSB_ERROR_NO_DEVICE, ...).
    int controlTransfer(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data,
                        const CSelection& a_roSelection = CSelection());
    int controlTransfer(std::uint8_t a_ui8RequestType, std::uint8_t a_ui8Request, std::uint16_t a_ui16Value,
                        std::uint16_t a_ui16Index, std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length,
                        int a_iAlternateSetting = -1);
    // A USB reset: 0 when the device stays where it is, LIBUSB_ERROR_NOT_FOUND
    // when it restarts under a new address (the old handle is gone), or
    // LIBUSB_ERROR_NO_DEVICE.
    int usbReset(std::uint32_t a_ui32Connection = ANY_CONNECTION);
    // SET_INTERFACE of a transport that does not send it as a transfer;
    // false when the interface or the setting does not exist.
    bool selectAlternateSetting(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting);
    std::uint8_t selectedAlternateSetting() const;
    // Lets time pass: finishes due operations and restarts.
    void update();

    void setReenumerationHandler(std::function<void(const CReenumeration&)> a_oHandler);
    // Every re-enumeration since the last call, for transports that poll.
    std::vector<CReenumeration> takeReenumerations();

    // Descriptor bytes of the present mode, or of the given one.
    std::vector<std::uint8_t> descriptors() const;
    std::vector<std::uint8_t> descriptors(EMode a_eMode) const;
    std::vector<std::uint8_t> deviceDescriptor() const;
    std::vector<std::uint8_t> configurationDescriptor() const;
    // As GET_DESCRIPTOR(string) answers it; empty when the device stalls.
    std::vector<std::uint8_t> stringDescriptor(std::uint8_t a_ui8Index, std::uint16_t a_ui16LanguageId) const;

    // ---- Presence ----
    // The getters below show the device as the last call left it; update()
    // lets time pass first.

    bool isPresent() const;
    EMode mode() const;
    std::uint8_t busAddress() const;
    std::uint32_t connection() const;
    // Plugs the device in (again) running a_eMode: a new connection; the
    // stamp and the flash keep their content.
    void plugIn(EMode a_eMode, std::uint8_t a_ui8BusAddress);
    // Pulls the plug: every transfer fails with LIBUSB_ERROR_NO_DEVICE.
    void unplug();
    // The address of the next enumeration; 0: the present one + 1 (2..127).
    void setNextBusAddress(std::uint8_t a_ui8Address);

    // ---- Faults ----

    void addFault(const CFault& a_roFault);
    void clearFaults();
    // The next USB reset fails with this result and changes nothing.
    void failNextReset(int a_iResult);

    // ---- What the device saw ----

    std::vector<CRequestRecord> requests() const;
    // The host gave up on the request the device left unanswered last.
    void noteGivenUp();
    // CRequestRecord::describe of every request, in order.
    std::vector<std::string> requestLog() const;
    void clearRequests();
    // "connect boot 5", "disconnect 5", "reset 5", "unplug 5", in order.
    std::vector<std::string> events() const;

    // ---- State for tests ----

    void configure(const std::function<void(CDfuSimConfig&)>& a_roChange);
    CDfuSimConfig config() const;

    std::uint8_t dfuState() const;
    std::uint8_t dfuStatus() const;
    std::uint32_t addressPointer(EMemory a_eMemory) const;
    bool sessionOpen() const;
    bool downloadUnlocked() const;
    // The header the last accepted unlock carried (all zero without one).
    NFirmware::CHeader unlockHeader() const;
    // What register 4 reads now, and the check behind it.
    std::uint16_t bootloaderStatus() const;
    bool firmwareIntact() const;

    // The address stamp: the text of string descriptor 20 (16-bit units);
    // register 8 reads its one character.
    std::vector<std::uint16_t> stamp() const;
    void setStamp(std::vector<std::uint16_t> a_oUnits);

    // The firmware memory.
    std::vector<std::uint8_t> flash(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const;
    bool installFlash(std::uint32_t a_ui32Address, const std::vector<std::uint8_t>& a_oBytes);
    std::uint32_t eraseCount() const;

private:
    enum ELink
    {
        E_LINK_PRESENT,
        E_LINK_RESTARTING,
        E_LINK_UNPLUGGED
    };
    enum EOperation
    {
        E_OP_NONE,
        E_OP_SET_ADDRESS,
        E_OP_MASS_ERASE,
        E_OP_PAGE_ERASE,
        E_OP_WRITE,
        E_OP_REGISTER_WRITE
    };
    // The work a DNLOAD leaves for the device to do.
    struct COperation
    {
        EOperation m_eOperation = E_OP_NONE;
        EMemory m_eMemory = E_MEMORY_FIRMWARE;
        std::uint64_t m_ui64Address = 0;
        std::vector<std::uint8_t> m_oData;
        std::uint8_t m_ui8FailStatus = E_STATUS_OK;
        CBusyTiming m_oTiming;
    };
    struct CPendingRestart
    {
        bool m_bActive = false;
        EReenumerationCause m_eCause = E_CAUSE_RESET;
        bool m_bDisconnected = false;
        std::uint64_t m_ui64DisconnectAt = 0;
        std::uint64_t m_ui64ConnectAt = 0;
        EMode m_eMode = E_MODE_BOOT;
        std::uint8_t m_ui8Address = 0;
        bool m_bComesBack = true;
    };
    struct CFaultSlot
    {
        CFault m_oFault;
        std::uint32_t m_ui32Seen = 0;
        std::uint32_t m_ui32Hits = 0;
        std::uint64_t m_ui64FirstHitMs = 0;
    };

    std::uint64_t now() const;
    void sleepMs(std::uint32_t a_ui32Ms) const;
    void advance(std::uint64_t a_ui64Now);
    void connect(EMode a_eMode, std::uint8_t a_ui8Address, std::uint64_t a_ui64Now, bool a_bBackFromStart = false);
    void scheduleRestart(EReenumerationCause a_eCause, EMode a_eMode, std::uint64_t a_ui64Now,
                         bool a_bComesBack = true);
    // The link of a restart that is about to disconnect already fails.
    bool isBreakingDown(std::uint64_t a_ui64Now) const;
    void startFirmware(EReenumerationCause a_eCause, std::uint64_t a_ui64Now);
    std::uint8_t allocateAddress();
    void notify();

    EMemory memoryOf(std::uint8_t a_ui8AlternateSetting) const;
    const CFault* matchFault(std::uint64_t a_ui64Now, const CControlSetup& a_roSetup, const std::uint8_t* a_pui8Data,
                             std::uint8_t a_ui8AlternateSetting);

    int dispatch(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data, std::uint8_t a_ui8AlternateSetting,
                 std::uint64_t a_ui64Now, const CFault* a_poFault);
    int standardRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data);
    int runtimeRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data, std::uint64_t a_ui64Now);
    int dfuRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data, std::uint8_t a_ui8AlternateSetting,
                   std::uint64_t a_ui64Now, const CFault* a_poFault);
    int download(const CControlSetup& a_roSetup, const std::uint8_t* a_pui8Data, std::uint8_t a_ui8AlternateSetting,
                 const CFault* a_poFault);
    int upload(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data, std::uint8_t a_ui8AlternateSetting);
    int statusReply(std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length, std::uint32_t a_ui32PollTimeoutMs) const;
    // The operation in m_oOperation starts its busy time now.
    void startBusy(std::uint64_t a_ui64Now);
    int getStatus(std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length, std::uint64_t a_ui64Now);
    int stall(std::uint8_t a_ui8Status);
    void enterError(std::uint8_t a_ui8Status);
    void settle(std::uint64_t a_ui64Now);
    std::uint8_t execute(COperation& a_roOperation);
    std::uint8_t writeRegister(std::uint8_t a_ui8Register, const std::vector<std::uint8_t>& a_roData);
    bool readRegister(std::uint8_t a_ui8Register, std::vector<std::uint8_t>& a_roValue) const;
    bool isLocked() const;
    std::uint16_t bootloaderStatusAt(std::uint64_t a_ui64Now) const;
    bool firmwareIntactLocked() const;
    std::vector<std::uint8_t> stringDescriptorLocked(std::uint8_t a_ui8Index, std::uint16_t a_ui16LanguageId) const;
    int setStampDescriptor(const CControlSetup& a_roSetup, const std::uint8_t* a_pui8Data);

    mutable std::recursive_mutex m_oMutex;
    CDfuSimConfig m_oConfig;
    CFlashMemory m_oFlash;

    // Presence.
    ELink m_eLink = E_LINK_PRESENT;
    EMode m_eMode = E_MODE_BOOT;
    std::uint8_t m_ui8BusAddress = 0;
    std::uint32_t m_ui32Connection = 0;
    std::uint8_t m_ui8NextAddress = 0;
    CPendingRestart m_oRestart;
    int m_iResetFailure = 0;

    // USB state of the present connection.
    std::uint8_t m_ui8Configuration = 1;
    std::uint8_t m_ui8AlternateSetting = 0;

    // DFU state machine.
    std::uint8_t m_ui8State = E_STATE_IDLE;
    std::uint8_t m_ui8Status = E_STATUS_OK;
    COperation m_oOperation;
    std::uint64_t m_ui64DueMs = 0;
    // Busy status replies still to give (CBusyTiming::m_ui32BusyReplies).
    std::uint32_t m_ui32BusyRepliesLeft = 0;
    bool m_bManifested = false;
    std::uint64_t m_ui64DetachDeadlineMs = 0;
    std::uint32_t m_aui32AddressPointer[2] = {0, 0};

    // Boot program.
    bool m_bSession = false;
    bool m_bUnlocked = false;
    std::vector<std::uint8_t> m_oUnlockHeader;
    bool m_bStartFirmwarePending = false;
    // The start command was taken on this connection (arms the faults that
    // wait for it).
    bool m_bStartCommandTaken = false;
    // The restart after the start command waits for its cue
    // (m_bStartLeavesOnCue).
    bool m_bStartRestartHeld = false;
    // This connection began with the restart after a start command.
    bool m_bBackFromStart = false;
    // An E_FAULT_HANG has begun on this connection.
    bool m_bHung = false;
    std::uint64_t m_ui64BootStartMs = 0;
    std::vector<std::uint16_t> m_oStamp;

    // Faults and records.
    std::vector<CFaultSlot> m_oFaults;
    std::vector<CRequestRecord> m_oRequests;
    std::vector<std::string> m_oEvents;
    std::vector<CReenumeration> m_oUntaken;
    std::vector<CReenumeration> m_oToNotify;
    std::function<void(const CReenumeration&)> m_oReenumerationHandler;
};

} // namespace NDfuSim

#endif
