/*
 * Simulates a DFU/DfuSe device that answers USB control transfers, with a runtime mode and a boot
 * mode, flash, a register memory, restarts and injectable faults. There is no background thread:
 * each transfer, reset or update() first calls advance(), which applies whatever has fallen due
 * since the last call, and only then handles the request. A transfer then passes through fault
 * matching and dispatch to the standard, runtime or DFU handler, and is logged. Downloads are only
 * queued; a later GETSTATUS starts the busy time and settle() executes them once it is over. One
 * recursive mutex guards the state, and re-enumeration handlers run after it has been released.
 */
#include "dfusim/sim_device.h"

#include "dfusim/sim_descriptors.h"
#include "firmware/header.h"
#include "firmware/magic_numbers.h"
#include "utilities/crc32.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

namespace NDfuSim
{

namespace
{

// Exact size of a firmware header, both for an unlock write and for the copy read from flash.
constexpr std::uint8_t HEADER_BYTES = 48;

std::string modeName(EMode a_eMode)
{
    return a_eMode == E_MODE_FIRMWARE ? "firmware" : "boot";
}

// The default unlock test, used when the configuration supplies no check of its own.
bool isKnownHeaderMagic(std::uint32_t a_ui32Magic)
{
    return a_ui32Magic == NFirmware::MAGIC_QXFW || a_ui32Magic == NFirmware::MAGIC_QXBL ||
           a_ui32Magic == NFirmware::MAGIC_BLUP || a_ui32Magic == NFirmware::MAGIC_QXMF;
}

// Cuts the reply to the length the host asked for, which is normal USB behaviour: a 36-byte
// descriptor read with length 9 returns 9. With length 0 the buffer is not touched, so it may be
// null then.
int copyReply(const std::vector<std::uint8_t>& a_roReply, std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length)
{
    const std::size_t uiCount = std::min<std::size_t>(a_roReply.size(), a_ui16Length);
    if (uiCount > 0)
    {
        std::memcpy(a_pui8Data, a_roReply.data(), uiCount);
    }
    return static_cast<int>(uiCount);
}

} // namespace

// The flash is built from the member because the parameter has already been moved from. The first
// connection is logged as an event but creates no re-enumeration note.
CDfuSimDevice::CDfuSimDevice(CDfuSimConfig a_oConfig, EMode a_eMode, std::uint8_t a_ui8BusAddress)
    : m_oConfig(std::move(a_oConfig)), m_oFlash(m_oConfig.m_oFlashRegions)
{
    connect(a_eMode, a_ui8BusAddress, now());
}

CDfuSimDevice::~CDfuSimDevice() = default;

// ---- Time, presence and restarts ----

std::uint64_t CDfuSimDevice::now() const
{
    // A configured clock replaces the real one, so tests can move time by hand. Its values are
    // taken as milliseconds.
    if (m_oConfig.m_oClock)
    {
        return m_oConfig.m_oClock();
    }
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// Called with the mutex held, so other threads using this device wait as long as the sleep lasts.
void CDfuSimDevice::sleepMs(std::uint32_t a_ui32Ms) const
{
    if (m_oConfig.m_oSleep)
    {
        m_oConfig.m_oSleep(a_ui32Ms);
    }
    else
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(a_ui32Ms));
    }
}

// Brings the device up to the given time; the caller holds the mutex. Restarts come first, then
// the DFU state of a device that is present. Time that passes between calls has no effect until
// this runs.
void CDfuSimDevice::advance(std::uint64_t a_ui64Now)
{
    if (m_oRestart.m_bActive)
    {
        // Both steps are tested in the same call, so one large jump in time can disconnect and
        // reconnect the device at once.
        if (!m_oRestart.m_bDisconnected && a_ui64Now >= m_oRestart.m_ui64DisconnectAt)
        {
            m_oRestart.m_bDisconnected = true;
            // Only a present device starts waiting for its return. One already unplugged by a
            // fault stays unplugged, and the reconnect below then passes it by.
            if (m_eLink == E_LINK_PRESENT)
            {
                m_eLink = E_LINK_RESTARTING;
            }
            m_oEvents.push_back("disconnect " + std::to_string(m_ui8BusAddress));
            if (!m_oRestart.m_bComesBack)
            {
                // Clearing the plan also clears its active flag, so the reconnect test below
                // cannot fire.
                m_oRestart = CPendingRestart();
                m_eLink = E_LINK_UNPLUGGED;
            }
        }
        if (m_oRestart.m_bActive && m_oRestart.m_bDisconnected && a_ui64Now >= m_oRestart.m_ui64ConnectAt)
        {
            m_oRestart.m_bActive = false;
            if (m_eLink == E_LINK_RESTARTING)
            {
                // The time passed on is that of this call, not the planned one, so the firmware
                // check delay counts from the moment the return was noticed.
                connect(m_oRestart.m_eMode, m_oRestart.m_ui8Address, a_ui64Now,
                        m_oRestart.m_eCause == E_CAUSE_START_FIRMWARE);
            }
        }
    }
    // An absent device makes no progress; a queued operation is dropped when it connects again.
    if (m_eLink != E_LINK_PRESENT)
    {
        return;
    }
    if (m_eMode == E_MODE_FIRMWARE)
    {
        // Without a reset in time the firmware gives the detach up.
        if (m_ui8State == E_STATE_APP_DETACH && !m_oRestart.m_bActive && a_ui64Now >= m_ui64DetachDeadlineMs)
        {
            m_ui8State = E_STATE_APP_IDLE;
        }
        return;
    }
    // Boot mode only: finishes a download or manifestation whose busy time is over.
    settle(a_ui64Now);
}

// Starts a new connection and resets all that belongs to one: DFU state, queued operation, address
// pointers, session, unlock and a hang. Flash contents, stamp, faults, request log and events
// survive. The raised connection number is what makes transfers from an older handle fail.
void CDfuSimDevice::connect(EMode a_eMode, std::uint8_t a_ui8Address, std::uint64_t a_ui64Now, bool a_bBackFromStart)
{
    m_eLink = E_LINK_PRESENT;
    m_eMode = a_eMode;
    m_ui8BusAddress = a_ui8Address;
    ++m_ui32Connection;
    m_ui8Configuration = 1;
    m_ui8AlternateSetting = 0;
    m_ui8State = a_eMode == E_MODE_FIRMWARE ? E_STATE_APP_IDLE : E_STATE_IDLE;
    m_ui8Status = E_STATUS_OK;
    m_oOperation = COperation();
    m_ui64DueMs = 0;
    m_bManifested = false;
    m_ui64DetachDeadlineMs = 0;
    m_aui32AddressPointer[0] = 0;
    m_aui32AddressPointer[1] = 0;
    m_bSession = false;
    m_bUnlocked = false;
    m_oUnlockHeader.clear();
    m_bStartFirmwarePending = false;
    m_bStartCommandTaken = false;
    m_bStartRestartHeld = false;
    m_bBackFromStart = a_bBackFromStart;
    m_bHung = false;
    m_ui64BootStartMs = a_ui64Now;
    m_oEvents.push_back("connect " + modeName(a_eMode) + " " + std::to_string(a_ui8Address));
}

// A preset address is used once and then forgotten. Otherwise the next one is taken: 5 gives 6,
// and 127 wraps to 2. This happens when the restart is planned, not when the device returns.
std::uint8_t CDfuSimDevice::allocateAddress()
{
    if (m_ui8NextAddress != 0)
    {
        const std::uint8_t ui8Address = m_ui8NextAddress;
        m_ui8NextAddress = 0;
        return ui8Address;
    }
    // Address 1 is the root hub's on a Linux bus.
    return m_ui8BusAddress >= 127 ? 2 : static_cast<std::uint8_t>(m_ui8BusAddress + 1);
}

// Plans a disconnect and, if wanted, a return. With time 1000, a disconnect delay of 50 and an
// absence of 300, the device leaves at 1050 and is back at 1350.
void CDfuSimDevice::scheduleRestart(EReenumerationCause a_eCause, EMode a_eMode, std::uint64_t a_ui64Now,
                                    bool a_bComesBack)
{
    // The first plan wins. A second cause during a pending restart changes nothing, uses up no
    // address and creates no note.
    if (m_oRestart.m_bActive)
    {
        return;
    }
    CReenumeration oNote;
    oNote.m_eCause = a_eCause;
    oNote.m_ui32OldConnection = m_ui32Connection;
    // connect() raises the number by exactly one, so the coming connection can be named in
    // advance.
    oNote.m_ui32NewConnection = m_ui32Connection + 1;
    oNote.m_ui8OldAddress = m_ui8BusAddress;
    oNote.m_ui8NewAddress = allocateAddress();
    oNote.m_eOldMode = m_eMode;
    oNote.m_eNewMode = a_eMode;
    // A start command can have its own delay and absence. Negative means "use the general value",
    // so 0 is a real setting that leaves at once.
    oNote.m_ui32DisconnectDelayMs = a_eCause == E_CAUSE_START_FIRMWARE && m_oConfig.m_iStartLingerMs >= 0
                                        ? static_cast<std::uint32_t>(m_oConfig.m_iStartLingerMs)
                                        : m_oConfig.m_ui32DisconnectDelayMs;
    oNote.m_ui32ListedAfterMs = m_oConfig.m_ui32ListedAfterLeavingMs;
    oNote.m_ui32AbsentMs = a_eCause == E_CAUSE_START_FIRMWARE && m_oConfig.m_iStartAbsentMs >= 0
                               ? static_cast<std::uint32_t>(m_oConfig.m_iStartAbsentMs)
                               : m_oConfig.m_ui32AbsentMs;
    oNote.m_bComesBack = a_bComesBack;

    m_oRestart.m_bActive = true;
    m_oRestart.m_eCause = a_eCause;
    m_oRestart.m_bComesBack = a_bComesBack;
    m_oRestart.m_bDisconnected = false;
    m_oRestart.m_ui64DisconnectAt = a_ui64Now + oNote.m_ui32DisconnectDelayMs;
    m_oRestart.m_ui64ConnectAt = m_oRestart.m_ui64DisconnectAt + oNote.m_ui32AbsentMs;
    m_oRestart.m_eMode = a_eMode;
    m_oRestart.m_ui8Address = oNote.m_ui8NewAddress;

    // The same note goes to two consumers that empty their lists independently:
    // takeReenumerations() for polling and notify() for the handler.
    m_oUntaken.push_back(oNote);
    m_oToNotify.push_back(oNote);
}

// True in the last stretch before a planned disconnect, when transfers fail with I/O errors. With
// 20 ms configured and a disconnect at 1050 it holds from 1030 on. Adding on the left side avoids
// an unsigned underflow for small disconnect times.
bool CDfuSimDevice::isBreakingDown(std::uint64_t a_ui64Now) const
{
    const std::uint32_t ui32Before = m_oConfig.m_ui32IoErrorsBeforeLeavingMs;
    return ui32Before > 0 && m_oRestart.m_bActive && !m_oRestart.m_bDisconnected &&
           a_ui64Now + ui32Before >= m_oRestart.m_ui64DisconnectAt;
}

// Decides what follows a start command or a reset that should bring up the firmware. A start
// command may have its outcome fixed by the configuration; otherwise the firmware check decides.
void CDfuSimDevice::startFirmware(EReenumerationCause a_eCause, std::uint64_t a_ui64Now)
{
    if (a_eCause == E_CAUSE_START_FIRMWARE && m_oConfig.m_eAfterStart != E_AFTER_START_AS_CHECKED)
    {
        // The device leaves in either configured case, but returns, in boot mode, only with
        // E_AFTER_START_BOOT.
        scheduleRestart(a_eCause, E_MODE_BOOT, a_ui64Now, m_oConfig.m_eAfterStart == E_AFTER_START_BOOT);
        return;
    }
    // A boot program does not start a firmware that fails its check (or
    // that it reports as failed).
    const bool bStarts = m_oConfig.m_iBootloaderStatus >= 0 ? m_oConfig.m_iBootloaderStatus == E_BOOTLOADER_OK
                                                            : firmwareIntactLocked();
    // If the firmware fails the check, a reset still restarts the boot program, while a start
    // command has no effect and the connection simply goes on.
    if (bStarts)
    {
        scheduleRestart(a_eCause, E_MODE_FIRMWARE, a_ui64Now);
    }
    else if (a_eCause == E_CAUSE_RESET)
    {
        scheduleRestart(a_eCause, E_MODE_BOOT, a_ui64Now);
    }
}

// Delivers queued notes without holding the mutex, so a handler may wait for another thread that
// uses the device. It must therefore be called after the caller's own lock scope has ended.
void CDfuSimDevice::notify()
{
    std::vector<CReenumeration> oNotes;
    std::function<void(const CReenumeration&)> oHandler;
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        // The list is emptied even when no handler is set, so a handler installed later does not
        // receive old notes.
        oNotes.swap(m_oToNotify);
        oHandler = m_oReenumerationHandler;
    }
    if (oHandler)
    {
        for (const CReenumeration& oNote : oNotes)
        {
            oHandler(oNote);
        }
    }
}

// ---- Transport side ----

int CDfuSimDevice::controlTransfer(std::uint8_t a_ui8RequestType, std::uint8_t a_ui8Request, std::uint16_t a_ui16Value,
                                   std::uint16_t a_ui16Index, std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length,
                                   int a_iAlternateSetting)
{
    // Packs the plain arguments for the overload below; a negative alternate setting means the one
    // currently selected.
    CControlSetup oSetup;
    oSetup.m_ui8RequestType = a_ui8RequestType;
    oSetup.m_ui8Request = a_ui8Request;
    oSetup.m_ui16Value = a_ui16Value;
    oSetup.m_ui16Index = a_ui16Index;
    oSetup.m_ui16Length = a_ui16Length;
    CSelection oSelection;
    oSelection.m_iAlternateSetting = a_iAlternateSetting;
    return controlTransfer(oSetup, a_pui8Data, oSelection);
}

// Handles one transfer from start to log entry. The order of precedence is: invalid buffer, absent
// or outdated connection, breakdown before a disconnect, a hang, an injected fault, and last the
// normal answer.
int CDfuSimDevice::controlTransfer(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data,
                                   const CSelection& a_roSelection)
{
    // This result stands if no branch below applies, that is, for an absent device or an outdated
    // connection.
    int iResult = LIBUSB_ERROR_NO_DEVICE;
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        const std::uint64_t ui64Now = now();
        // Has to run before the record is filled, so that connection, mode and state are those the
        // request really meets.
        advance(ui64Now);

        // An alternate setting given with the transfer applies to this request alone; the selected
        // one stays as it is.
        const std::uint8_t ui8Alternate = a_roSelection.m_iAlternateSetting >= 0
                                              ? static_cast<std::uint8_t>(a_roSelection.m_iAlternateSetting)
                                              : m_ui8AlternateSetting;
        CRequestRecord oRecord;
        oRecord.m_ui64TimeMs = ui64Now;
        oRecord.m_ui32Connection = m_ui32Connection;
        oRecord.m_ui8BusAddress = m_ui8BusAddress;
        oRecord.m_eMode = m_eMode;
        oRecord.m_ui8AlternateSetting = ui8Alternate;
        oRecord.m_ui8RequestType = a_roSetup.m_ui8RequestType;
        oRecord.m_ui8Request = a_roSetup.m_ui8Request;
        oRecord.m_ui16Value = a_roSetup.m_ui16Value;
        oRecord.m_ui16Index = a_roSetup.m_ui16Index;
        oRecord.m_ui16Length = a_roSetup.m_ui16Length;
        oRecord.m_ui8StateBefore = m_ui8State;
        // The outgoing bytes are copied up front, so they are logged even if the request fails.
        if (!a_roSetup.isDeviceToHost() && a_pui8Data != nullptr)
        {
            oRecord.m_oOut.assign(a_pui8Data, a_pui8Data + a_roSetup.m_ui16Length);
        }
        // The handlers further down read and write the buffer without testing it; this check is
        // what allows that whenever the length is not zero.
        if (a_roSetup.m_ui16Length > 0 && a_pui8Data == nullptr)
        {
            iResult = LIBUSB_ERROR_INVALID_PARAM;
        }
        else if (m_eLink == E_LINK_PRESENT &&
                 (a_roSelection.m_ui32Connection == ANY_CONNECTION || a_roSelection.m_ui32Connection == m_ui32Connection))
        {
            // Tested before the faults, so transfers lost in this window do not use up their skip
            // and hit counts.
            if (isBreakingDown(ui64Now))
            {
                oRecord.m_bFault = true;
                iResult = LIBUSB_ERROR_IO;
            }
            else
            {
                // Bits 5 and 6 of the request type being 0x20 mark a class request. A hung device
                // lets those time out but still answers standard requests. The flag is read before
                // matchFault(), which can itself set it.
                const bool bHungBefore = m_bHung && (a_roSetup.m_ui8RequestType & 0x60) == 0x20;
                const CFault* poFault = bHungBefore ? nullptr : matchFault(ui64Now, a_roSetup, a_pui8Data, ui8Alternate);
                oRecord.m_bFault = bHungBefore || poFault != nullptr;
                iResult = bHungBefore ? LIBUSB_ERROR_TIMEOUT
                                      : dispatch(a_roSetup, a_pui8Data, ui8Alternate, ui64Now, poFault);
                // The request that carries the leave cue is answered normally first; only then is
                // the start that settle() held back set going.
                if (poFault != nullptr && poFault->m_eAction == E_FAULT_LEAVE && m_bStartRestartHeld)
                {
                    m_bStartRestartHeld = false;
                    startFirmware(E_CAUSE_START_FIRMWARE, ui64Now);
                }
            }
        }
        else if (a_roSelection.m_ui32Connection != ANY_CONNECTION)
        {
            // Still logged, under the connection the sender thought it had.
            oRecord.m_ui32Connection = a_roSelection.m_ui32Connection;
        }
        // Only the bytes actually delivered are logged, not the whole buffer the host offered.
        if (a_roSetup.isDeviceToHost() && iResult > 0)
        {
            oRecord.m_oIn.assign(a_pui8Data, a_pui8Data + iResult);
        }
        oRecord.m_iResult = iResult;
        oRecord.m_ui8StateAfter = m_ui8State;
        // Refused and failed transfers are logged too, so the log shows everything the host tried.
        m_oRequests.push_back(std::move(oRecord));
    }
    // Outside the lock scope above, as the handlers need it.
    notify();
    return iResult;
}

// Plays a port reset. A reset that restarts the device returns LIBUSB_ERROR_NOT_FOUND, which is
// how libusb tells the caller that the old handle is no longer valid and the device must be found
// again.
int CDfuSimDevice::usbReset(std::uint32_t a_ui32Connection)
{
    int iResult = LIBUSB_ERROR_NO_DEVICE;
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        const std::uint64_t ui64Now = now();
        advance(ui64Now);
        if (m_eLink == E_LINK_PRESENT && (a_ui32Connection == ANY_CONNECTION || a_ui32Connection == m_ui32Connection))
        {
            m_oEvents.push_back("reset " + std::to_string(m_ui8BusAddress));
            // An armed failure is used once and leaves the device as it was: no restart is
            // planned.
            if (m_iResetFailure != 0)
            {
                iResult = m_iResetFailure;
                m_iResetFailure = 0;
            }
            else
            {
                if (m_eMode == E_MODE_FIRMWARE)
                {
                    // A reset while the firmware waits for it after a detach
                    // brings up the boot program.
                    scheduleRestart(E_CAUSE_RESET, m_ui8State == E_STATE_APP_DETACH ? E_MODE_BOOT : E_MODE_FIRMWARE,
                                    ui64Now);
                }
                else if (m_ui8State == E_STATE_MANIFEST_WAIT_RESET || m_oConfig.m_bResetStartsFirmware)
                {
                    startFirmware(E_CAUSE_RESET, ui64Now);
                }
                else
                {
                    scheduleRestart(E_CAUSE_RESET, E_MODE_BOOT, ui64Now);
                }
                iResult = LIBUSB_ERROR_NOT_FOUND;
            }
        }
    }
    notify();
    return iResult;
}

// Sets the alternate setting directly, without a SET_INTERFACE request, so nothing is logged. Only
// settings 0 and 1 of the configured interface exist.
bool CDfuSimDevice::selectAlternateSetting(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    if (a_ui8Interface != m_oConfig.m_ui8InterfaceNumber || a_ui8AlternateSetting > 1)
    {
        return false;
    }
    m_ui8AlternateSetting = a_ui8AlternateSetting;
    return true;
}

std::uint8_t CDfuSimDevice::selectedAlternateSetting() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_ui8AlternateSetting;
}

// Lets time take effect when no transfers arrive, for instance while a host waits for the device
// to come back.
void CDfuSimDevice::update()
{
    {
        std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
        advance(now());
    }
    notify();
}

// Replaces the handler; notify() works on its own copy, so a delivery already running still uses
// the old one.
void CDfuSimDevice::setReenumerationHandler(std::function<void(const CReenumeration&)> a_oHandler)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    m_oReenumerationHandler = std::move(a_oHandler);
}

// Hands over the notes gathered since the last call and leaves the list empty.
std::vector<CReenumeration> CDfuSimDevice::takeReenumerations()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    std::vector<CReenumeration> oNotes;
    oNotes.swap(m_oUntaken);
    return oNotes;
}

// ---- Requests ----

EMemory CDfuSimDevice::memoryOf(std::uint8_t a_ui8AlternateSetting) const
{
    // With the register memory first, setting 0 is that memory and 1 the firmware; otherwise it is
    // the reverse. This must match the order in which buildConfigurationDescriptor() lists the
    // interfaces.
    const bool bFirst = a_ui8AlternateSetting == 0;
    return bFirst != m_oConfig.m_bCicFirst ? E_MEMORY_FIRMWARE : E_MEMORY_CIC;
}

// Finds the first fault, in the order they were added, that applies to this request, and counts
// the hit. Criteria below zero match anything. The returned pointer leads into m_oFaults, so it
// holds only while that list is unchanged.
const CFault* CDfuSimDevice::matchFault(std::uint64_t a_ui64Now, const CControlSetup& a_roSetup,
                                        const std::uint8_t* a_pui8Data,
                                        std::uint8_t a_ui8AlternateSetting)
{
    const bool bDfu = (a_roSetup.m_ui8RequestType & 0x60) == 0x20;
    const bool bData = bDfu && (a_roSetup.m_ui8Request == E_DFU_DNLOAD || a_roSetup.m_ui8Request == E_DFU_UPLOAD);
    int iRegister = -1;
    if (bData && a_roSetup.m_ui16Value >= 2 && memoryOf(a_ui8AlternateSetting) == E_MEMORY_CIC)
    {
        // The register is worked out as download() and upload() do it: block 2 is the address
        // pointer itself, and each further block adds one transfer size.
        iRegister = static_cast<int>(m_aui32AddressPointer[E_MEMORY_CIC] +
                                     static_cast<std::uint32_t>(a_roSetup.m_ui16Value - 2) * m_oConfig.m_ui16TransferSize);
    }
    int iCommand = -1;
    if (bData && a_roSetup.m_ui8Request == E_DFU_DNLOAD && a_roSetup.m_ui16Value == 0 && a_roSetup.m_ui16Length > 0)
    {
        // In DfuSe the first byte of a download to block 0 is the command. The length test before
        // it guarantees that there is a byte to read.
        iCommand = a_pui8Data[0];
    }

    for (CFaultSlot& roSlot : m_oFaults)
    {
        const CFault& roFault = roSlot.m_oFault;
        if ((roFault.m_iRequestType >= 0 && roFault.m_iRequestType != a_roSetup.m_ui8RequestType) ||
            (roFault.m_iRequest >= 0 && roFault.m_iRequest != a_roSetup.m_ui8Request) ||
            (roFault.m_iValue >= 0 && roFault.m_iValue != a_roSetup.m_ui16Value) ||
            (roFault.m_iAlternateSetting >= 0 && roFault.m_iAlternateSetting != a_ui8AlternateSetting) ||
            (roFault.m_iRegister >= 0 && roFault.m_iRegister != iRegister) ||
            (roFault.m_iCommand >= 0 && roFault.m_iCommand != iCommand))
        {
            continue;
        }
        // These conditions come before the counting below, so requests made too early do not use
        // up the skip count.
        if ((roFault.m_bAfterStartCommand && !m_bStartCommandTaken) || (roFault.m_bBackFromStart && !m_bBackFromStart))
        {
            continue;
        }
        // A fault that names no DFU request hits DFU class requests only,
        // so that descriptor reads of a transport do not use it up.
        if (roFault.m_iRequest < 0 && roFault.m_iRequestType < 0 && !bDfu)
        {
            continue;
        }
        // With a skip of 2 and a count of 1, the first two matching requests pass, the third is
        // hit and later ones pass again.
        ++roSlot.m_ui32Seen;
        if (roSlot.m_ui32Seen <= roFault.m_ui32Skip)
        {
            continue;
        }
        // A count of 0 means no limit. A used-up fault does not end the search, so a later entry
        // can still take the request.
        if (roFault.m_ui32Count != 0 && roSlot.m_ui32Hits >= roFault.m_ui32Count)
        {
            continue;
        }
        if (++roSlot.m_ui32Hits == 1)
        {
            roSlot.m_ui64FirstHitMs = a_ui64Now;
        }
        // The time runs from the first hit. Until it is over dispatch() answers with a stall,
        // afterwards the device hangs for good; with 0 ms it hangs at the first hit.
        if (roFault.m_eAction == E_FAULT_HANG && a_ui64Now >= roSlot.m_ui64FirstHitMs + roFault.m_ui32BusyMs)
        {
            m_bHung = true;
        }
        return &roFault;
    }
    return nullptr;
}

// Applies faults that replace the answer, then routes the request by type and mode. Faults that
// only alter the answer let the request through and take effect later.
int CDfuSimDevice::dispatch(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data,
                            std::uint8_t a_ui8AlternateSetting, std::uint64_t a_ui64Now, const CFault* a_poFault)
{
    if (a_poFault != nullptr)
    {
        switch (a_poFault->m_eAction)
        {
        case E_FAULT_STALL:
            return LIBUSB_ERROR_PIPE;
        case E_FAULT_NO_DEVICE:
            return LIBUSB_ERROR_NO_DEVICE;
        case E_FAULT_TIMEOUT:
            return LIBUSB_ERROR_TIMEOUT;
        case E_FAULT_HANG:
            return m_bHung ? LIBUSB_ERROR_TIMEOUT : LIBUSB_ERROR_PIPE;
        case E_FAULT_IO:
            return LIBUSB_ERROR_IO;
        case E_FAULT_UNPLUG:
            // A planned restart is not cancelled here, but advance() does not bring back a device
            // whose link is no longer waiting for it.
            m_eLink = E_LINK_UNPLUGGED;
            m_oEvents.push_back("unplug " + std::to_string(m_ui8BusAddress));
            return LIBUSB_ERROR_NO_DEVICE;
        case E_FAULT_DFU_ERROR:
            if (m_eMode == E_MODE_BOOT)
            {
                // The device really goes into dfuERROR, so the host has to clear it. A GETSTATUS
                // reports the error at once, other requests stall. In firmware mode there is only
                // the stall.
                enterError(a_poFault->m_ui8Status);
                if (a_roSetup.m_ui8RequestType == DFU_REQUEST_TYPE_IN && a_roSetup.m_ui8Request == E_DFU_GETSTATUS)
                {
                    return statusReply(a_pui8Data, a_roSetup.m_ui16Length, 0);
                }
            }
            return LIBUSB_ERROR_PIPE;
        // The remaining actions need the request to be processed: they act in download(), at the
        // end of this method or in controlTransfer().
        default:
            break;
        }
    }

    // A request that fits neither branch below stalls without changing the DFU state.
    int iResult = LIBUSB_ERROR_PIPE;
    const std::uint8_t ui8Type = a_roSetup.m_ui8RequestType & 0x60;
    const std::uint8_t ui8Recipient = a_roSetup.m_ui8RequestType & 0x1F;
    if (ui8Type == 0)
    {
        iResult = standardRequest(a_roSetup, a_pui8Data);
    }
    else if (ui8Type == 0x20 && ui8Recipient == 1 && (a_roSetup.m_ui16Index & 0xFF) == m_oConfig.m_ui8InterfaceNumber &&
             a_ui8AlternateSetting <= 1)
    {
        iResult = m_eMode == E_MODE_FIRMWARE
                      ? runtimeRequest(a_roSetup, a_pui8Data, a_ui64Now)
                      : dfuRequest(a_roSetup, a_pui8Data, a_ui8AlternateSetting, a_ui64Now, a_poFault);
    }

    // Only the reported count shrinks. The handler has already run, so an upload cut here has set
    // its next state from the full length.
    if (a_poFault != nullptr && a_poFault->m_eAction == E_FAULT_SHORT_REPLY && a_roSetup.isDeviceToHost() &&
        iResult > a_poFault->m_ui16Length)
    {
        iResult = a_poFault->m_ui16Length;
    }
    return iResult;
}

// Answers the chapter 9 requests. Each case that does not fit breaks out to the stall at the end,
// which leaves the DFU state alone.
int CDfuSimDevice::standardRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data)
{
    const std::uint8_t ui8DescriptorType = static_cast<std::uint8_t>(a_roSetup.m_ui16Value >> 8);
    const std::uint8_t ui8DescriptorIndex = static_cast<std::uint8_t>(a_roSetup.m_ui16Value & 0xFF);
    const bool bOurInterface = (a_roSetup.m_ui16Index & 0xFF) == m_oConfig.m_ui8InterfaceNumber;
    switch (a_roSetup.m_ui8Request)
    {
    case E_STD_GET_STATUS:
        if (a_roSetup.isDeviceToHost())
        {
            return copyReply({0, 0}, a_pui8Data, a_roSetup.m_ui16Length);
        }
        break;
    case E_STD_GET_DESCRIPTOR:
        if (a_roSetup.m_ui8RequestType == 0x80)
        {
            std::vector<std::uint8_t> oReply;
            // The descriptors follow the current mode, so product id and interface protocol change
            // with a restart.
            if (ui8DescriptorType == DESCRIPTOR_TYPE_DEVICE)
            {
                oReply = buildDeviceDescriptor(m_oConfig, m_eMode);
            }
            else if (ui8DescriptorType == DESCRIPTOR_TYPE_CONFIGURATION && ui8DescriptorIndex == 0)
            {
                oReply = buildConfigurationDescriptor(m_oConfig, m_eMode);
            }
            else if (ui8DescriptorType == DESCRIPTOR_TYPE_STRING)
            {
                oReply = stringDescriptorLocked(ui8DescriptorIndex, a_roSetup.m_ui16Index);
            }
            // An empty reply means an unknown descriptor, string index or language; it falls
            // through to a stall.
            if (!oReply.empty())
            {
                return copyReply(oReply, a_pui8Data, a_roSetup.m_ui16Length);
            }
        }
        else if (a_roSetup.m_ui8RequestType == 0x81 && ui8DescriptorType == DFU_FUNCTIONAL_DESCRIPTOR_TYPE &&
                 bOurInterface)
        {
            return copyReply(buildFunctionalDescriptor(m_oConfig), a_pui8Data, a_roSetup.m_ui16Length);
        }
        break;
    case E_STD_SET_DESCRIPTOR:
        if (a_roSetup.m_ui8RequestType == 0x00 && ui8DescriptorType == DESCRIPTOR_TYPE_STRING &&
            ui8DescriptorIndex == STRING_ADDRESS_STAMP)
        {
            return setStampDescriptor(a_roSetup, a_pui8Data);
        }
        break;
    case E_STD_GET_CONFIGURATION:
        if (a_roSetup.m_ui8RequestType == 0x80)
        {
            return copyReply({m_ui8Configuration}, a_pui8Data, a_roSetup.m_ui16Length);
        }
        break;
    case E_STD_SET_CONFIGURATION:
        // The number is stored for GET_CONFIGURATION only; even 0 does not stop the DFU interface
        // from answering.
        if (a_roSetup.m_ui8RequestType == 0x00 && a_roSetup.m_ui16Value <= 1)
        {
            m_ui8Configuration = static_cast<std::uint8_t>(a_roSetup.m_ui16Value);
            return 0;
        }
        break;
    case E_STD_GET_INTERFACE:
        if (a_roSetup.m_ui8RequestType == 0x81 && bOurInterface)
        {
            return copyReply({m_ui8AlternateSetting}, a_pui8Data, a_roSetup.m_ui16Length);
        }
        break;
    case E_STD_SET_INTERFACE:
        if (a_roSetup.m_ui8RequestType == 0x01 && bOurInterface && a_roSetup.m_ui16Value <= 1)
        {
            m_ui8AlternateSetting = static_cast<std::uint8_t>(a_roSetup.m_ui16Value);
            return 0;
        }
        break;
    default:
        break;
    }
    return LIBUSB_ERROR_PIPE;
}

// Takes a new stamp in the byte order described below. The six bytes 06 02 00 41 00 37 give the
// units 0x0041 and 0x0037, the text "A7".
int CDfuSimDevice::setStampDescriptor(const CControlSetup& a_roSetup, const std::uint8_t* a_pui8Data)
{
    // The vendor's form: bLength, 0x02, then per character 0x00 and the
    // character. Anything else is refused, so a host that sends the
    // standard form shows up in the test.
    const std::uint16_t ui16Length = a_roSetup.m_ui16Length;
    // The length is tested first so that the two header bytes can be read. As the first byte must
    // repeat the length, more than 254 bytes cannot pass.
    if (ui16Length < 2 || ui16Length % 2 != 0 || a_pui8Data[0] != ui16Length || a_pui8Data[1] != 0x02)
    {
        return LIBUSB_ERROR_PIPE;
    }
    std::vector<std::uint16_t> oUnits;
    for (std::uint16_t ui16Offset = 2; ui16Offset + 1 < ui16Length; ui16Offset += 2)
    {
        // High byte first here, whereas buildStringDescriptor() returns the same units low byte
        // first.
        oUnits.push_back(static_cast<std::uint16_t>((a_pui8Data[ui16Offset] << 8) | a_pui8Data[ui16Offset + 1]));
    }
    // Replaces the whole stamp; a descriptor of just the two header bytes leaves it empty.
    m_oStamp = std::move(oUnits);
    return ui16Length;
}

// Answers class requests while the firmware runs: detach, status and state. The rest stalls.
int CDfuSimDevice::runtimeRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data, std::uint64_t a_ui64Now)
{
    const std::uint8_t ui8Type = a_roSetup.m_ui8RequestType;
    if (ui8Type == DFU_REQUEST_TYPE_OUT && a_roSetup.m_ui8Request == E_DFU_DETACH && m_ui8State == E_STATE_APP_IDLE)
    {
        m_ui8State = E_STATE_APP_DETACH;
        // A device that detaches by itself plans its restart now. Otherwise it waits wValue
        // milliseconds for a reset; usbReset() then brings up the boot program, and without one
        // advance() returns it to appIDLE.
        if ((m_oConfig.m_ui8Attributes & DFU_ATTR_WILL_DETACH) != 0)
        {
            scheduleRestart(E_CAUSE_DETACH, E_MODE_BOOT, a_ui64Now);
        }
        else
        {
            m_ui64DetachDeadlineMs = a_ui64Now + a_roSetup.m_ui16Value;
        }
        // The detach has taken effect even when the answer is a stall, so a host must not read the
        // stall as a refusal.
        return m_oConfig.m_bDetachStalls ? LIBUSB_ERROR_PIPE : 0;
    }
    if (ui8Type == DFU_REQUEST_TYPE_IN && a_roSetup.m_ui8Request == E_DFU_GETSTATUS)
    {
        return statusReply(a_pui8Data, a_roSetup.m_ui16Length, 0);
    }
    if (ui8Type == DFU_REQUEST_TYPE_IN && a_roSetup.m_ui8Request == E_DFU_GETSTATE)
    {
        return copyReply({m_ui8State}, a_pui8Data, a_roSetup.m_ui16Length);
    }
    // Anything else ends a detach that is waiting for its reset.
    if (m_ui8State == E_STATE_APP_DETACH && !m_oRestart.m_bActive)
    {
        m_ui8State = E_STATE_APP_IDLE;
    }
    return LIBUSB_ERROR_PIPE;
}

// For protocol errors: the stall also puts the device into dfuERROR. Places that return
// LIBUSB_ERROR_PIPE directly refuse a request without changing the state.
int CDfuSimDevice::stall(std::uint8_t a_ui8Status)
{
    enterError(a_ui8Status);
    return LIBUSB_ERROR_PIPE;
}

// Drops the queued operation, so a block that was still waiting is not written, and forgets a
// pending firmware start.
void CDfuSimDevice::enterError(std::uint8_t a_ui8Status)
{
    m_ui8State = E_STATE_ERROR;
    m_ui8Status = a_ui8Status;
    m_oOperation = COperation();
    m_bManifested = false;
    m_bStartFirmwarePending = false;
}

// Builds the six-byte status. The state is read here, so callers must change it before the call.
// The poll time takes 24 bits, low byte first: 300 ms becomes 2C 01 00, and larger values are
// capped.
int CDfuSimDevice::statusReply(std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length,
                               std::uint32_t a_ui32PollTimeoutMs) const
{
    const std::uint32_t ui32Poll = std::min<std::uint32_t>(a_ui32PollTimeoutMs, 0xFFFFFF);
    return copyReply({m_ui8Status, static_cast<std::uint8_t>(ui32Poll & 0xFF),
                      static_cast<std::uint8_t>((ui32Poll >> 8) & 0xFF), static_cast<std::uint8_t>(ui32Poll >> 16),
                      m_ui8State, 0},
                     a_pui8Data, a_ui16Length);
}

// The DFU state machine of the boot program. Checks on the request come first, then the handling
// of a busy device, then the wait for a reset, and only after that the requests themselves.
int CDfuSimDevice::dfuRequest(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data,
                              std::uint8_t a_ui8AlternateSetting, std::uint64_t a_ui64Now, const CFault* a_poFault)
{
    const std::uint8_t ui8Request = a_roSetup.m_ui8Request;
    const bool bIn = ui8Request == E_DFU_UPLOAD || ui8Request == E_DFU_GETSTATUS || ui8Request == E_DFU_GETSTATE;
    if (ui8Request > E_DFU_ABORT)
    {
        return stall(E_STATUS_ERR_STALLEDPKT);
    }
    // A known request in the wrong direction stalls but does not lead to dfuERROR.
    if (a_roSetup.m_ui8RequestType != (bIn ? DFU_REQUEST_TYPE_IN : DFU_REQUEST_TYPE_OUT))
    {
        return LIBUSB_ERROR_PIPE;
    }

    // The device is still working: what it does with a request depends on
    // how it is built.
    if ((m_ui8State == E_STATE_DNBUSY || m_ui8State == E_STATE_MANIFEST) && a_ui64Now < m_ui64DueMs)
    {
        const std::uint64_t ui64Remaining = m_ui64DueMs - a_ui64Now;
        switch (m_oConfig.m_eEarlyRequest)
        {
        case E_EARLY_WAIT:
            // The work outlasts the host's timeout: that time passes, the device catches up with
            // the clock, and the request counts as unanswered.
            if (ui64Remaining > m_oConfig.m_ui32TransferTimeoutMs)
            {
                sleepMs(m_oConfig.m_ui32TransferTimeoutMs);
                advance(now());
                return LIBUSB_ERROR_TIMEOUT;
            }
            sleepMs(static_cast<std::uint32_t>(ui64Remaining));
            // The later of the two times is taken so that settle() finishes the work even if a
            // replaced sleep does not move the clock. The request then goes on in the new state.
            a_ui64Now = std::max(now(), m_ui64DueMs);
            settle(a_ui64Now);
            break;
        case E_EARLY_STALL:
            // This also ends the running operation, because entering the error state discards it.
            return stall(E_STATUS_ERR_STALLEDPKT);
        case E_EARLY_REPLY_BUSY:
        default:
            if (ui8Request == E_DFU_GETSTATUS)
            {
                // Used when the busy time is counted in replies. This reply still reports busy,
                // but the next advance() finds the work due.
                if (m_ui32BusyRepliesLeft > 0 && --m_ui32BusyRepliesLeft == 0)
                {
                    // The last busy reply: the next request finds it done.
                    m_ui64DueMs = a_ui64Now;
                }
                // At least 1 ms and no more than the time left: with 30 ms remaining and 100
                // configured, the host is told 30. When replies are counted the time left is huge,
                // so the configured value is used.
                const std::uint32_t ui32Poll = static_cast<std::uint32_t>(
                    std::max<std::uint64_t>(1, std::min<std::uint64_t>(ui64Remaining, m_oOperation.m_oTiming.m_ui32PollTimeoutMs)));
                return statusReply(a_pui8Data, a_roSetup.m_ui16Length, ui32Poll);
            }
            if (ui8Request == E_DFU_GETSTATE)
            {
                return copyReply({m_ui8State}, a_pui8Data, a_roSetup.m_ui16Length);
            }
            return stall(E_STATUS_ERR_STALLEDPKT);
        }
    }

    // Reached after a manifestation on a device that is not manifestation tolerant.
    if (m_ui8State == E_STATE_MANIFEST_WAIT_RESET)
    {
        // Waits for the reset; only status questions are answered.
        if (ui8Request == E_DFU_GETSTATUS)
        {
            return statusReply(a_pui8Data, a_roSetup.m_ui16Length, 0);
        }
        if (ui8Request == E_DFU_GETSTATE)
        {
            return copyReply({m_ui8State}, a_pui8Data, a_roSetup.m_ui16Length);
        }
        return LIBUSB_ERROR_PIPE;
    }

    switch (ui8Request)
    {
    case E_DFU_GETSTATUS:
        return getStatus(a_pui8Data, a_roSetup.m_ui16Length, a_ui64Now);
    case E_DFU_GETSTATE:
        return copyReply({m_ui8State}, a_pui8Data, a_roSetup.m_ui16Length);
    case E_DFU_CLRSTATUS:
        // Clearing is allowed only in dfuERROR; in any other state the request itself causes the
        // error.
        if (m_ui8State != E_STATE_ERROR)
        {
            return stall(E_STATUS_ERR_STALLEDPKT);
        }
        m_ui8State = E_STATE_IDLE;
        m_ui8Status = E_STATUS_OK;
        return 0;
    case E_DFU_ABORT:
        // An abort in dfuDNLOAD-SYNC discards a block that has been accepted but not yet executed.
        // Address pointers, session and unlock are kept.
        switch (m_ui8State)
        {
        case E_STATE_IDLE:
        case E_STATE_DNLOAD_SYNC:
        case E_STATE_DNLOAD_IDLE:
        case E_STATE_MANIFEST_SYNC:
        case E_STATE_UPLOAD_IDLE:
            m_ui8State = E_STATE_IDLE;
            m_oOperation = COperation();
            m_bManifested = false;
            return 0;
        default:
            // dfuERROR leaves only through CLRSTATUS.
            return LIBUSB_ERROR_PIPE;
        }
    case E_DFU_DNLOAD:
        return download(a_roSetup, a_pui8Data, a_ui8AlternateSetting, a_poFault);
    case E_DFU_UPLOAD:
        return upload(a_roSetup, a_pui8Data, a_ui8AlternateSetting);
    case E_DFU_DETACH:
    default:
        // A detach makes no sense once the boot program runs, so it is treated as a protocol
        // error.
        return stall(E_STATUS_ERR_STALLEDPKT);
    }
}

// Sets when the queued work is done, either by the clock or by the number of busy replies.
// m_oOperation must already hold the timing.
void CDfuSimDevice::startBusy(std::uint64_t a_ui64Now)
{
    const CBusyTiming& roTiming = m_oOperation.m_oTiming;
    if (roTiming.m_ui32BusyReplies == 0)
    {
        m_ui32BusyRepliesLeft = 0;
        m_ui64DueMs = a_ui64Now + roTiming.m_ui32BusyMs;
        return;
    }
    // This reply is the first busy one; the clock does not end the others.
    m_ui32BusyRepliesLeft = roTiming.m_ui32BusyReplies - 1;
    // With 3 replies configured, this one leaves two; the due time is out of reach until
    // dfuRequest() has given those. With 1 the work is due at once and the next request finds it
    // done.
    m_ui64DueMs = m_ui32BusyRepliesLeft == 0 ? a_ui64Now : std::numeric_limits<std::uint64_t>::max();
}

// In DFU a GETSTATUS is what sets work going, so this question changes the state. Outside the two
// sync states it only reports.
int CDfuSimDevice::getStatus(std::uint8_t* a_pui8Data, std::uint16_t a_ui16Length, std::uint64_t a_ui64Now)
{
    if (m_ui8State == E_STATE_DNLOAD_SYNC)
    {
        // The device starts on the block now, DfuSe fashion: busy until the
        // operation's time has passed.
        m_ui8State = E_STATE_DNBUSY;
        // Starts the clock only. settle() executes the operation later, so a failure shows up in a
        // following GETSTATUS, not in this one.
        startBusy(a_ui64Now);
        return statusReply(a_pui8Data, a_ui16Length, m_oOperation.m_oTiming.m_ui32PollTimeoutMs);
    }
    if (m_ui8State == E_STATE_MANIFEST_SYNC)
    {
        // Second visit to this state, after settle() has finished the manifestation of a tolerant
        // device: the cycle ends in dfuIDLE.
        if (m_bManifested)
        {
            m_ui8State = E_STATE_IDLE;
            m_bManifested = false;
            return statusReply(a_pui8Data, a_ui16Length, 0);
        }
        m_ui8State = E_STATE_MANIFEST;
        m_oOperation = COperation();
        m_oOperation.m_oTiming = m_oConfig.m_oManifestTiming;
        startBusy(a_ui64Now);
        return statusReply(a_pui8Data, a_ui16Length, m_oOperation.m_oTiming.m_ui32PollTimeoutMs);
    }
    return statusReply(a_pui8Data, a_ui16Length, 0);
}

// Checks a DNLOAD and queues it as an operation; no memory changes here. A return of the full
// length means "accepted", not "written": the host must poll with GETSTATUS for the result.
int CDfuSimDevice::download(const CControlSetup& a_roSetup, const std::uint8_t* a_pui8Data,
                            std::uint8_t a_ui8AlternateSetting, const CFault* a_poFault)
{
    if (m_ui8State != E_STATE_IDLE && m_ui8State != E_STATE_DNLOAD_IDLE)
    {
        return stall(E_STATUS_ERR_STALLEDPKT);
    }
    const std::uint16_t ui16Length = a_roSetup.m_ui16Length;
    if (ui16Length == 0)
    {
        // The end of a download; from dfuIDLE there is nothing to end.
        if (m_ui8State != E_STATE_DNLOAD_IDLE)
        {
            return stall(E_STATUS_ERR_STALLEDPKT);
        }
        // The manifestation itself starts with the next GETSTATUS.
        m_ui8State = E_STATE_MANIFEST_SYNC;
        m_bManifested = false;
        return 0;
    }
    // The limit is the size the device really uses, not the announced one, so a host that trusts a
    // larger announcement runs into this stall. Block 1 is not used in DfuSe.
    if ((m_oConfig.m_ui8Attributes & DFU_ATTR_CAN_DOWNLOAD) == 0 || ui16Length > m_oConfig.m_ui16TransferSize ||
        a_roSetup.m_ui16Value == 1)
    {
        return stall(E_STATUS_ERR_STALLEDPKT);
    }

    COperation oOperation;
    oOperation.m_eMemory = memoryOf(a_ui8AlternateSetting);
    if (a_roSetup.m_ui16Value == 0)
    {
        const std::uint8_t ui8Command = a_pui8Data[0];
        // Block 0 carries commands. An address of four bytes follows, low byte first: 00 40 00 08
        // is 0x08004000.
        if (ui16Length == 5 && (ui8Command == DFUSE_CMD_SET_ADDRESS_POINTER || ui8Command == DFUSE_CMD_ERASE))
        {
            oOperation.m_ui64Address = static_cast<std::uint32_t>(a_pui8Data[1]) |
                                       (static_cast<std::uint32_t>(a_pui8Data[2]) << 8) |
                                       (static_cast<std::uint32_t>(a_pui8Data[3]) << 16) |
                                       (static_cast<std::uint32_t>(a_pui8Data[4]) << 24);
            if (ui8Command == DFUSE_CMD_SET_ADDRESS_POINTER)
            {
                oOperation.m_eOperation = E_OP_SET_ADDRESS;
                oOperation.m_oTiming = m_oConfig.m_oSetAddressTiming;
            }
            else
            {
                oOperation.m_eOperation = E_OP_PAGE_ERASE;
                oOperation.m_oTiming = m_oConfig.m_oPageEraseTiming;
            }
        }
        else if (ui16Length == 1 && ui8Command == DFUSE_CMD_ERASE)
        {
            oOperation.m_eOperation = E_OP_MASS_ERASE;
            oOperation.m_oTiming = m_oConfig.m_oMassEraseTiming;
        }
        else
        {
            return stall(E_STATUS_ERR_STALLEDPKT);
        }
    }
    else
    {
        // Data blocks count from 2: with the pointer at 0x08004000 and a transfer size of 2048,
        // block 5 lands 3 * 2048 bytes further, at 0x08005800. The pointer itself does not move.
        // The 64-bit sum keeps an address beyond 4 GiB visible to execute() instead of wrapping.
        oOperation.m_ui64Address = m_aui32AddressPointer[oOperation.m_eMemory] +
                                   static_cast<std::uint64_t>(a_roSetup.m_ui16Value - 2) * m_oConfig.m_ui16TransferSize;
        // A copy is needed because the operation runs in a later request, when the caller's buffer
        // may be gone.
        oOperation.m_oData.assign(a_pui8Data, a_pui8Data + ui16Length);
        if (oOperation.m_eMemory == E_MEMORY_FIRMWARE)
        {
            oOperation.m_eOperation = E_OP_WRITE;
            oOperation.m_oTiming = m_oConfig.m_oWriteTiming;
        }
        else
        {
            oOperation.m_eOperation = E_OP_REGISTER_WRITE;
            oOperation.m_oTiming = m_oConfig.m_oRegisterWriteTiming;
        }
    }
    // The block is still accepted; execute() returns this status in place of doing the work.
    if (a_poFault != nullptr && a_poFault->m_eAction == E_FAULT_FAIL_OPERATION)
    {
        oOperation.m_ui8FailStatus = a_poFault->m_ui8Status;
    }
    // Replaces the times of this one operation. If the timing counts busy replies, startBusy()
    // ignores the new busy time but the poll time still counts.
    if (a_poFault != nullptr && a_poFault->m_eAction == E_FAULT_POLL_TIMEOUT)
    {
        oOperation.m_oTiming.m_ui32PollTimeoutMs = a_poFault->m_ui32PollTimeoutMs;
        oOperation.m_oTiming.m_ui32BusyMs = a_poFault->m_ui32BusyMs;
    }
    // Replaces the previous operation, which has been executed or dropped by the time these states
    // are reached.
    m_oOperation = std::move(oOperation);
    m_ui8State = E_STATE_DNLOAD_SYNC;
    return ui16Length;
}

// Reads are served at once, without a busy phase. A full frame leads to dfuUPLOAD-IDLE and a
// shorter one back to dfuIDLE: 100 bytes for a request of 2048 end the upload. A request of length
// 0 counts as full.
int CDfuSimDevice::upload(const CControlSetup& a_roSetup, std::uint8_t* a_pui8Data,
                          std::uint8_t a_ui8AlternateSetting)
{
    if ((m_ui8State != E_STATE_IDLE && m_ui8State != E_STATE_UPLOAD_IDLE) ||
        (m_oConfig.m_ui8Attributes & DFU_ATTR_CAN_UPLOAD) == 0 || a_roSetup.m_ui16Value == 1)
    {
        return stall(E_STATUS_ERR_STALLEDPKT);
    }
    const std::uint16_t ui16Length = a_roSetup.m_ui16Length;
    const EMemory eMemory = memoryOf(a_ui8AlternateSetting);
    int iCount = 0;
    if (a_roSetup.m_ui16Value == 0)
    {
        // DfuSe Get: the commands this device knows.
        iCount = copyReply({DFUSE_CMD_GET, DFUSE_CMD_SET_ADDRESS_POINTER, DFUSE_CMD_ERASE}, a_pui8Data, ui16Length);
    }
    else
    {
        // The same block arithmetic as in download(), again with 64 bits.
        const std::uint64_t ui64Address = m_aui32AddressPointer[eMemory] +
                                          static_cast<std::uint64_t>(a_roSetup.m_ui16Value - 2) * m_oConfig.m_ui16TransferSize;
        if (eMemory == E_MEMORY_FIRMWARE)
        {
            // Reading the firmware needs the unlock only if both this option and the general
            // unlock requirement are set.
            if (m_oConfig.m_bUploadRequiresUnlock && isLocked())
            {
                return stall(E_STATUS_ERR_TARGET);
            }
            // Near the end of the flash fewer bytes than asked may be available, which gives the
            // short frame that ends an upload. None at all is an address error, unless none were
            // asked for.
            const std::uint32_t ui32Count = ui64Address > 0xFFFFFFFFu
                                                ? 0
                                                : m_oFlash.available(static_cast<std::uint32_t>(ui64Address), ui16Length);
            if (ui32Count == 0 && ui16Length > 0)
            {
                return stall(E_STATUS_ERR_ADDRESS);
            }
            m_oFlash.read(static_cast<std::uint32_t>(ui64Address), a_pui8Data, ui32Count);
            iCount = static_cast<int>(ui32Count);
        }
        else
        {
            // Tested before the address is narrowed to one byte, as a cast alone would turn an
            // address past the end into a low register number.
            if (ui64Address >= m_oConfig.m_ui16CicSize)
            {
                return stall(E_STATUS_ERR_ADDRESS);
            }
            const std::uint8_t ui8Register = static_cast<std::uint8_t>(ui64Address);
            // Protected registers cannot be read before the session key has been accepted on this
            // connection.
            if (m_oConfig.m_oSessionRegisters.count(ui8Register) != 0 && !m_bSession)
            {
                return stall(E_STATUS_ERR_VENDOR);
            }
            std::vector<std::uint8_t> oValue;
            if (!readRegister(ui8Register, oValue))
            {
                return stall(E_STATUS_ERR_TARGET);
            }
            iCount = copyReply(oValue, a_pui8Data, ui16Length);
        }
    }
    // A short frame ends the upload (DFU 1.1).
    m_ui8State = iCount < ui16Length ? E_STATE_IDLE : E_STATE_UPLOAD_IDLE;
    return iCount;
}

// Completes work whose busy time is over; before that, or in any other state, it does nothing.
// Callers hold the mutex.
void CDfuSimDevice::settle(std::uint64_t a_ui64Now)
{
    if ((m_ui8State != E_STATE_DNBUSY && m_ui8State != E_STATE_MANIFEST) || a_ui64Now < m_ui64DueMs)
    {
        return;
    }
    if (m_ui8State == E_STATE_MANIFEST)
    {
        m_oOperation = COperation();
        // A tolerant device returns to manifest-sync with a flag, so that the next GETSTATUS leads
        // to dfuIDLE. Any other device stays put until it is reset.
        if ((m_oConfig.m_ui8Attributes & DFU_ATTR_MANIFESTATION_TOLERANT) != 0)
        {
            m_ui8State = E_STATE_MANIFEST_SYNC;
            m_bManifested = true;
        }
        else
        {
            m_ui8State = E_STATE_MANIFEST_WAIT_RESET;
        }
        return;
    }
    // The only place where a queued operation takes effect. It is cleared right after, so it
    // cannot run twice.
    const std::uint8_t ui8Status = execute(m_oOperation);
    m_oOperation = COperation();
    if (ui8Status != E_STATUS_OK)
    {
        enterError(ui8Status);
        return;
    }
    m_ui8State = E_STATE_DNLOAD_IDLE;
    // writeRegister() has only noted the start command; it is acted on after the operation has
    // ended well.
    if (m_bStartFirmwarePending)
    {
        m_bStartFirmwarePending = false;
        if (m_oConfig.m_bStartLeavesOnCue)
        {
            // Held back until a request matches an E_FAULT_LEAVE fault, which lets a test choose
            // the exact request after which the device goes.
            m_bStartRestartHeld = true;
        }
        else
        {
            // Counted from the time the command was due, not from the call that noticed it.
            // advance() checks restarts before it settles, so one that is already overdue takes
            // effect on the next call.
            startFirmware(E_CAUSE_START_FIRMWARE, m_ui64DueMs);
        }
    }
}

// Without the unlock requirement the memory counts as open from the start.
bool CDfuSimDevice::isLocked() const
{
    return m_oConfig.m_bRequireUnlock && !m_bUnlocked;
}

// Carries out one operation and returns a DFU status; settle() turns anything but OK into
// dfuERROR.
std::uint8_t CDfuSimDevice::execute(COperation& a_roOperation)
{
    // An injected failure comes before the work, so the memory stays unchanged.
    if (a_roOperation.m_ui8FailStatus != E_STATUS_OK)
    {
        return a_roOperation.m_ui8FailStatus;
    }
    const bool bFirmware = a_roOperation.m_eMemory == E_MEMORY_FIRMWARE;
    const std::uint64_t ui64Address = a_roOperation.m_ui64Address;
    switch (a_roOperation.m_eOperation)
    {
    case E_OP_SET_ADDRESS:
        // Firmware addresses must lie in a flash region, register addresses below the size of that
        // memory. A refused address leaves the old pointer in place.
        if (bFirmware ? !m_oFlash.contains(static_cast<std::uint32_t>(ui64Address), 1)
                      : ui64Address >= m_oConfig.m_ui16CicSize)
        {
            return E_STATUS_ERR_ADDRESS;
        }
        // Each memory has its own pointer, so switching the alternate setting does not disturb the
        // other one.
        m_aui32AddressPointer[a_roOperation.m_eMemory] = static_cast<std::uint32_t>(ui64Address);
        return E_STATUS_OK;
    case E_OP_MASS_ERASE:
        // The register memory cannot be erased.
        if (!bFirmware)
        {
            return E_STATUS_ERR_TARGET;
        }
        if (isLocked())
        {
            return E_STATUS_ERR_ERASE;
        }
        m_oFlash.eraseAll();
        return E_STATUS_OK;
    case E_OP_PAGE_ERASE:
        if (!bFirmware)
        {
            return E_STATUS_ERR_TARGET;
        }
        // The lock is tested before the address, so a locked device reports an erase error even
        // for an address outside the flash.
        if (isLocked())
        {
            return E_STATUS_ERR_ERASE;
        }
        return m_oFlash.eraseSector(static_cast<std::uint32_t>(ui64Address)) ? E_STATUS_OK : E_STATUS_ERR_ADDRESS;
    case E_OP_WRITE:
        if (isLocked())
        {
            return E_STATUS_ERR_WRITE;
        }
        // Has to precede the cast below, which would wrap a block beyond 4 GiB to a low address.
        if (ui64Address > 0xFFFFFFFFu)
        {
            return E_STATUS_ERR_ADDRESS;
        }
        switch (m_oFlash.program(static_cast<std::uint32_t>(ui64Address), a_roOperation.m_oData.data(),
                                 static_cast<std::uint32_t>(a_roOperation.m_oData.size())))
        {
        case CFlashMemory::E_WRITE_OK:
            return E_STATUS_OK;
        case CFlashMemory::E_WRITE_NOT_ERASED:
            // Writing to flash that has not been erased gets a status of its own, so a host that
            // skips the erase is told apart from one with a wrong address.
            return E_STATUS_ERR_CHECK_ERASED;
        default:
            return E_STATUS_ERR_ADDRESS;
        }
    case E_OP_REGISTER_WRITE:
        if (ui64Address >= m_oConfig.m_ui16CicSize)
        {
            return E_STATUS_ERR_ADDRESS;
        }
        return writeRegister(static_cast<std::uint8_t>(ui64Address), a_roOperation.m_oData);
    case E_OP_NONE:
    default:
        return E_STATUS_ERR_UNKNOWN;
    }
}

// Takes a write to one register and returns the DFU status. Registers not listed, read-only ones
// included, are refused.
std::uint8_t CDfuSimDevice::writeRegister(std::uint8_t a_ui8Register, const std::vector<std::uint8_t>& a_roData)
{
    if (m_oConfig.m_oSessionRegisters.count(a_ui8Register) != 0 && !m_bSession)
    {
        return E_STATUS_ERR_VENDOR;
    }
    switch (a_ui8Register)
    {
    case E_CIC_SESSION_KEY:
    {
        // A wrong key is taken without complaint; the session just stays
        // closed.
        const std::string& rstrKey = m_oConfig.m_strSessionKey;
        // The size is compared first because std::equal reads as many key characters as there are
        // data bytes. A wrong key also closes a session that was open.
        m_bSession = a_roData.size() == rstrKey.size() && std::equal(a_roData.begin(), a_roData.end(), rstrKey.begin(),
                                                                     [](std::uint8_t a_ui8Byte, char a_cChar) {
                                                                         return a_ui8Byte == static_cast<std::uint8_t>(a_cChar);
                                                                     });
        return E_STATUS_OK;
    }
    case E_CIC_UNLOCK_DOWNLOAD:
    {
        // Locks again before any check, so a failed attempt also takes away an earlier unlock.
        m_bUnlocked = false;
        if (a_roData.size() != HEADER_BYTES)
        {
            return E_STATUS_ERR_FILE;
        }
        NFirmware::CHeader oHeader;
        oHeader.parse(a_roData.data(), HEADER_BYTES);
        // A check from the configuration replaces the default test completely.
        const bool bAccepted = m_oConfig.m_oUnlockCheck ? m_oConfig.m_oUnlockCheck(oHeader)
                                                        : isKnownHeaderMagic(oHeader.getMagicNumber());
        if (!bAccepted)
        {
            return E_STATUS_ERR_FILE;
        }
        m_bUnlocked = true;
        m_oUnlockHeader = a_roData;
        return E_STATUS_OK;
    }
    case E_CIC_DEVICE_ADDRESS:
        if (a_roData.size() != 1)
        {
            return E_STATUS_ERR_TARGET;
        }
        // The register sets a stamp of exactly one unit and overwrites a longer one.
        m_oStamp.assign(1, a_roData[0]);
        return E_STATUS_OK;
    case E_CIC_COMMAND:
        if (a_roData.size() != 1 || a_roData[0] != CIC_COMMAND_START_FIRMWARE)
        {
            return E_STATUS_ERR_TARGET;
        }
        // The two flags live differently: the pending one is used up by settle(), while the other
        // stays until the next connection and affects the bootloader status and the fault
        // matching.
        m_bStartFirmwarePending = true;
        m_bStartCommandTaken = true;
        return E_STATUS_OK;
    default:
        return E_STATUS_ERR_TARGET;
    }
}

// Returns false for a register that cannot be read, which upload() turns into a target error. The
// length of the value is the register's own; the caller cuts it to the request.
bool CDfuSimDevice::readRegister(std::uint8_t a_ui8Register, std::vector<std::uint8_t>& a_roValue) const
{
    switch (a_ui8Register)
    {
    case E_CIC_SESSION_KEY:
        // Reading the key register tells whether the session is open, not the key.
        a_roValue = {static_cast<std::uint8_t>(m_bSession ? 1 : 0)};
        return true;
    case E_CIC_BOOTLOADER_STATUS:
    {
        const std::uint16_t ui16Status = bootloaderStatusAt(now());
        a_roValue = {static_cast<std::uint8_t>(ui16Status & 0xFF), static_cast<std::uint8_t>(ui16Status >> 8)};
        return true;
    }
    case E_CIC_PROCESSING_STATUS:
        a_roValue = {m_oConfig.m_ui8ProcessingStatus};
        return true;
    case E_CIC_FIRMWARE_HEADER:
        // Filled with zeros first, since the result of the read is not tested: bytes the flash
        // does not supply are reported as zero.
        a_roValue.assign(HEADER_BYTES, 0);
        m_oFlash.read(m_oConfig.m_ui32FirmwareHeaderAddress, a_roValue.data(), HEADER_BYTES);
        return true;
    case E_CIC_DEVICE_ADDRESS:
        // Only a stamp of one unit fits this register; an empty or longer one reads as 0.
        a_roValue = {static_cast<std::uint8_t>(m_oStamp.size() == 1 ? (m_oStamp[0] & 0xFF) : 0)};
        return true;
    case E_CIC_UPGRADER_TYPE:
    {
        const std::uint32_t ui32Type = m_oConfig.m_ui32UpgraderType;
        a_roValue = {static_cast<std::uint8_t>(ui32Type & 0xFF), static_cast<std::uint8_t>((ui32Type >> 8) & 0xFF),
                     static_cast<std::uint8_t>((ui32Type >> 16) & 0xFF), static_cast<std::uint8_t>(ui32Type >> 24)};
        return true;
    }
    default:
        return false;
    }
}

// Works out the status for a given time. A start command already taken comes first, if so
// configured, then a fixed status, then the check time, and last the real firmware check.
std::uint16_t CDfuSimDevice::bootloaderStatusAt(std::uint64_t a_ui64Now) const
{
    if (m_oConfig.m_bUnknownAfterStart && m_bStartCommandTaken)
    {
        return E_BOOTLOADER_UNKNOWN;
    }
    if (m_oConfig.m_iBootloaderStatus >= 0)
    {
        return static_cast<std::uint16_t>(m_oConfig.m_iBootloaderStatus);
    }
    // The check takes time after a connection: with a start at 1000 and 500 ms configured, the
    // answer is "unknown" up to 1499 and real from 1500.
    if (a_ui64Now < m_ui64BootStartMs + m_oConfig.m_ui32FirmwareCheckMs)
    {
        return E_BOOTLOADER_UNKNOWN;
    }
    return firmwareIntactLocked() ? E_BOOTLOADER_OK : E_BOOTLOADER_FIRMWARE_CORRUPTED;
}

// Verifies header, range and checksum of the firmware in flash on every call, so the result
// follows each write and erase. The caller must hold the mutex.
bool CDfuSimDevice::firmwareIntactLocked() const
{
    if (!m_oConfig.m_bCheckFirmware)
    {
        return true;
    }
    std::uint8_t aui8Header[HEADER_BYTES];
    if (!m_oFlash.read(m_oConfig.m_ui32FirmwareHeaderAddress, aui8Header, HEADER_BYTES))
    {
        return false;
    }
    NFirmware::CHeader oHeader;
    oHeader.parse(aui8Header, HEADER_BYTES);
    // Narrower than the default unlock test: the other two magic numbers are accepted for an
    // unlock but do not count as startable firmware.
    if (!oHeader.isMagic(NFirmware::MAGIC_QXFW) && !oHeader.isMagic(NFirmware::MAGIC_QXMF))
    {
        return false;
    }
    // The image offset counts from the address of the header. The sum is made in 64 bits so that a
    // damaged header cannot wrap it back into the flash.
    const std::uint64_t ui64Start = static_cast<std::uint64_t>(m_oConfig.m_ui32FirmwareHeaderAddress) + oHeader.getOffset();
    // Must come before the copy below, because offset and size are taken from flash and may be
    // anything.
    if (ui64Start > 0xFFFFFFFFu || !m_oFlash.contains(static_cast<std::uint32_t>(ui64Start), oHeader.getSize()))
    {
        return false;
    }
    const std::vector<std::uint8_t> oImage = m_oFlash.bytes(static_cast<std::uint32_t>(ui64Start), oHeader.getSize());
    return NCRC::CCRC32::instance().calc(oImage.data(), static_cast<quint32>(oImage.size())) == oHeader.getChecksum();
}

// Builds a string descriptor, or returns an empty vector if index or language is unknown. The
// caller must hold the mutex.
std::vector<std::uint8_t> CDfuSimDevice::stringDescriptorLocked(std::uint8_t a_ui8Index,
                                                                std::uint16_t a_ui16LanguageId) const
{
    // The list of languages is answered whatever language id was sent, since the host cannot know
    // a valid one yet.
    if (a_ui8Index == 0)
    {
        return buildLanguageIdsDescriptor(m_oConfig.m_oLanguageIds);
    }
    const std::vector<std::uint16_t>& roLanguages = m_oConfig.m_oLanguageIds;
    if (std::find(roLanguages.begin(), roLanguages.end(), a_ui16LanguageId) == roLanguages.end())
    {
        return {};
    }
    switch (a_ui8Index)
    {
    case STRING_MANUFACTURER:
        return buildStringDescriptor(m_oConfig.m_strManufacturer);
    case STRING_PRODUCT:
        return buildStringDescriptor(m_oConfig.m_strProduct);
    case STRING_SERIAL_NUMBER:
        return buildStringDescriptor(m_oConfig.m_strSerialNumber);
    case STRING_FIRMWARE_MEMORY:
        return buildStringDescriptor(firmwareLayoutText(m_oConfig));
    case STRING_CIC_MEMORY:
        return buildStringDescriptor(cicLayoutText(m_oConfig));
    case STRING_ADDRESS_STAMP:
        // The stamp is kept as 16-bit units, so it is returned without going through an 8-bit
        // text.
        return buildStringDescriptor(m_oStamp);
    default:
        return {};
    }
}

// ---- Descriptors ----

std::vector<std::uint8_t> CDfuSimDevice::descriptors() const
{
    // Like the other getters here it does not call advance(), so a restart that is already due
    // shows only after the next transfer or update().
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return buildDescriptors(m_oConfig, m_eMode);
}

std::vector<std::uint8_t> CDfuSimDevice::descriptors(EMode a_eMode) const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Builds the descriptors for a mode the device need not be in, for example the one it will
    // come back with.
    return buildDescriptors(m_oConfig, a_eMode);
}

std::vector<std::uint8_t> CDfuSimDevice::deviceDescriptor() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return buildDeviceDescriptor(m_oConfig, m_eMode);
}

std::vector<std::uint8_t> CDfuSimDevice::configurationDescriptor() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return buildConfigurationDescriptor(m_oConfig, m_eMode);
}

std::vector<std::uint8_t> CDfuSimDevice::stringDescriptor(std::uint8_t a_ui8Index, std::uint16_t a_ui16LanguageId) const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Goes straight to the builder, so it works on an unplugged device and is neither logged nor
    // hit by faults.
    return stringDescriptorLocked(a_ui8Index, a_ui16LanguageId);
}

// ---- Presence ----

bool CDfuSimDevice::isPresent() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // False both when unplugged and during the gap of a restart.
    return m_eLink == E_LINK_PRESENT;
}

EMode CDfuSimDevice::mode() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_eMode;
}

std::uint8_t CDfuSimDevice::busAddress() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_ui8BusAddress;
}

std::uint32_t CDfuSimDevice::connection() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // The number a transport should keep with its handle and pass along; once the device has
    // returned, the old number leads to "no device".
    return m_ui32Connection;
}

void CDfuSimDevice::plugIn(EMode a_eMode, std::uint8_t a_ui8BusAddress)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Drops a planned restart, which would otherwise disconnect the new connection later. Plugging
    // in a device that is still present simply begins another connection. No re-enumeration note
    // is made.
    m_oRestart = CPendingRestart();
    connect(a_eMode, a_ui8BusAddress, now());
}

void CDfuSimDevice::unplug()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // With the plan gone the device stays away until plugIn() is called.
    m_oRestart = CPendingRestart();
    m_eLink = E_LINK_UNPLUGGED;
    m_oEvents.push_back("unplug " + std::to_string(m_ui8BusAddress));
}

void CDfuSimDevice::setNextBusAddress(std::uint8_t a_ui8Address)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Used by the next planned restart only; 0 means no preset. plugIn() names its own address and
    // leaves this one waiting.
    m_ui8NextAddress = a_ui8Address;
}

// ---- Faults and records ----

void CDfuSimDevice::addFault(const CFault& a_roFault)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // A new slot starts with its own counters, so the same fault can be added several times.
    // Earlier entries are tried first.
    CFaultSlot oSlot;
    oSlot.m_oFault = a_roFault;
    m_oFaults.push_back(oSlot);
}

void CDfuSimDevice::clearFaults()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Removes the faults but not their consequences: a hung device stays hung until it connects
    // again.
    m_oFaults.clear();
}

void CDfuSimDevice::failNextReset(int a_iResult)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // The value is returned by the next reset that reaches the present connection; 0 takes the
    // order back.
    m_iResetFailure = a_iResult;
}

std::vector<CRequestRecord> CDfuSimDevice::requests() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_oRequests;
}

// Notes when the host stopped waiting for a timed-out request.
void CDfuSimDevice::noteGivenUp()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // The host waits for one request at a time: the latest one left
    // unanswered. (One still pending when its connection went is never
    // given up.)
    for (auto itRecord = m_oRequests.rbegin(); itRecord != m_oRequests.rend(); ++itRecord)
    {
        if (itRecord->m_iResult == LIBUSB_ERROR_TIMEOUT)
        {
            // The first time stays. If the latest timeout is already marked, the search ends here
            // and older ones are left alone.
            if (itRecord->m_ui64GivenUpMs == 0)
            {
                itRecord->m_ui64GivenUpMs = now();
            }
            return;
        }
    }
}

std::vector<std::string> CDfuSimDevice::requestLog() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    std::vector<std::string> oLog;
    oLog.reserve(m_oRequests.size());
    for (const CRequestRecord& roRecord : m_oRequests)
    {
        oLog.push_back(roRecord.describe());
    }
    return oLog;
}

void CDfuSimDevice::clearRequests()
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Empties only the request log; the events are kept.
    m_oRequests.clear();
}

std::vector<std::string> CDfuSimDevice::events() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_oEvents;
}

// ---- State for tests ----

void CDfuSimDevice::configure(const std::function<void(CDfuSimConfig&)>& a_roChange)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Copied before the callback runs, as the old regions are needed for the comparison
    // afterwards.
    const std::vector<CFlashRegion> oRegions = m_oConfig.m_oFlashRegions;
    a_roChange(m_oConfig);
    bool bSameLayout = oRegions.size() == m_oConfig.m_oFlashRegions.size();
    for (std::size_t uiIndex = 0; bSameLayout && uiIndex < oRegions.size(); ++uiIndex)
    {
        const CFlashRegion& roOld = oRegions[uiIndex];
        const CFlashRegion& roNew = m_oConfig.m_oFlashRegions[uiIndex];
        bSameLayout = roOld.m_ui32Address == roNew.m_ui32Address && roOld.m_ui16SectorCount == roNew.m_ui16SectorCount &&
                      roOld.m_ui16SectorSize == roNew.m_ui16SectorSize;
    }
    // The flash is rebuilt, and its contents replaced, only if a region has changed in address,
    // count or size. Any other change keeps the stored firmware.
    if (!bSameLayout)
    {
        m_oFlash = CFlashMemory(m_oConfig.m_oFlashRegions);
    }
}

CDfuSimConfig CDfuSimDevice::config() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Returns a copy; to change the device, use configure().
    return m_oConfig;
}

std::uint8_t CDfuSimDevice::dfuState() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // The state as of the last transfer or update(); a busy time that has since run out is not
    // reflected.
    return m_ui8State;
}

std::uint8_t CDfuSimDevice::dfuStatus() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_ui8Status;
}

std::uint32_t CDfuSimDevice::addressPointer(EMemory a_eMemory) const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_aui32AddressPointer[a_eMemory];
}

bool CDfuSimDevice::sessionOpen() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_bSession;
}

bool CDfuSimDevice::downloadUnlocked() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_bUnlocked;
}

// The header of the last accepted unlock, or a default one if this connection had none. A later
// refused attempt does not clear it, so ask downloadUnlocked() whether the unlock still holds.
NFirmware::CHeader CDfuSimDevice::unlockHeader() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    NFirmware::CHeader oHeader;
    if (m_oUnlockHeader.size() == HEADER_BYTES)
    {
        oHeader.parse(m_oUnlockHeader.data(), HEADER_BYTES);
    }
    return oHeader;
}

std::uint16_t CDfuSimDevice::bootloaderStatus() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Uses the current time, so the end of the firmware check shows here without an update().
    return bootloaderStatusAt(now());
}

bool CDfuSimDevice::firmwareIntact() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return firmwareIntactLocked();
}

std::vector<std::uint16_t> CDfuSimDevice::stamp() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_oStamp;
}

void CDfuSimDevice::setStamp(std::vector<std::uint16_t> a_oUnits)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Sets the stamp directly, without the wire format that SET_DESCRIPTOR demands.
    m_oStamp = std::move(a_oUnits);
}

std::vector<std::uint8_t> CDfuSimDevice::flash(std::uint32_t a_ui32Address, std::uint32_t a_ui32Length) const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_oFlash.bytes(a_ui32Address, a_ui32Length);
}

bool CDfuSimDevice::installFlash(std::uint32_t a_ui32Address, const std::vector<std::uint8_t>& a_oBytes)
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    // Bypasses DFU state, session and unlock, so a test can prepare the flash before any transfer.
    return m_oFlash.fill(a_ui32Address, a_oBytes.data(), static_cast<std::uint32_t>(a_oBytes.size()));
}

std::uint32_t CDfuSimDevice::eraseCount() const
{
    std::lock_guard<std::recursive_mutex> oLock(m_oMutex);
    return m_oFlash.eraseCount();
}

} // namespace NDfuSim
