/*
 * Simulates USB devices and serial adapters on a umockdev test bed, answering usbfs requests in
 * place of the kernel. CUsbTestBed calls take the bed's lock and work through CBedState, which
 * describes a device to umockdev and hooks an ioctl handler to its node. Requests on that node
 * then pass through runIoctl and handleIoctlLocked to the device's CDeviceHandler. CDeviceCore is
 * the state both sides share, and locks nest in the order bed, files, device. A plug or unplug
 * starts a new generation, which tells late requests from current ones. Timed unplugs and replugs
 * run on a job thread through the same locked methods.
 */
#include "usbmock/test_bed.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "usbmock/bed_state.h"
#include "usbmock/descriptors.h"
#include "usbmock/fd_table_lock.h"

#if defined(__SANITIZE_THREAD__)
// GCC announces ThreadSanitizer by a macro, Clang through __has_feature. The latter is tested in a
// nested #if because a preprocessor that lacks it could not parse the call inside a shared
// condition.
#define QFT_USBMOCK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QFT_USBMOCK_TSAN 1
#endif
#endif

#ifdef QFT_USBMOCK_TSAN
// Declared by hand with C linkage; the sanitizer's runtime defines them. Begin and end must pair
// up on the same thread, which holds as long as a CUncheckedByTsan is a local variable.
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace NUsbMock
{

namespace
{

// A new test bed starts umockdev's worker thread and hands it its state
// under GLib locks and atomics that ThreadSanitizer cannot see (GLib is not
// instrumented): it would report races inside umockdev. Our own accesses
// happen elsewhere, so the calling thread's accesses are left unchecked
// for the duration of that call only.
class CUncheckedByTsan
{
public:
#ifdef QFT_USBMOCK_TSAN
    CUncheckedByTsan() { __tsan_ignore_thread_begin(); }
    ~CUncheckedByTsan() { __tsan_ignore_thread_end(); }
#else
    // Written out rather than defaulted, which keeps the type non-trivial: a guard that is
    // declared and not used again then draws no unused-variable warning.
    CUncheckedByTsan() {}
    ~CUncheckedByTsan() {}
#endif
    // A copy would end the ignored stretch twice for one begin.
    CUncheckedByTsan(const CUncheckedByTsan&) = delete;
    CUncheckedByTsan& operator=(const CUncheckedByTsan&) = delete;
};

// Only one umockdev test bed can own the process (it sets UMOCKDEV_DIR).
std::mutex g_oLiveMutex;
// Both flags are guarded by g_oLiveMutex and describe the bed that owns the process. The second
// means something only while the first is true.
bool g_bBedAlive = false;
bool g_bLiveMocked = false;

// A submitted transfer on its way to being reaped. Copies share the one reference, so an entry
// changes lists by being copied and removed, and the reference is given back once: on reaping or
// in dropUrbs.
struct CUrb
{
    UMockdevIoctlData* m_poData = nullptr; // the submitted usbdevfs_urb; we hold one reference
    // A negative errno, as usbdevfs_urb::status carries it. For a pending transfer it is only a
    // placeholder until a discard or an unplug sets it.
    int m_iStatus = 0;
    std::uint32_t m_ui32ActualLength = 0;
};

// One open file descriptor of a device node.
struct CClientState
{
    std::deque<CUrb> m_oDone;     // complete, waiting to be reaped
    std::vector<CUrb> m_oPending; // unanswered until discarded or unplugged
    // Interfaces claimed through this descriptor. At most one client of a device holds a given
    // interface, because claimLocked asks claimOwner before it adds one.
    std::set<std::uint8_t> m_oClaimed;
};

// Gives back the references without reporting the transfers to anyone. The lists are cleared at
// the end so that a second call on the same client does not give a reference back twice.
void dropUrbs(CClientState& a_oClient)
{
    for (CUrb& oUrb : a_oClient.m_oDone)
        umockdev_ioctl_data_unref(oUrb.m_poData);
    for (CUrb& oUrb : a_oClient.m_oPending)
        umockdev_ioctl_data_unref(oUrb.m_poData);
    a_oClient.m_oDone.clear();
    a_oClient.m_oPending.clear();
}

// Bus 1, address 5 gives bus/usb/001/005, the zero-padded form that libusb and udev expect. The
// longest result, with two three-digit numbers, has 15 characters and fits the buffer.
std::string busPath(std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address)
{
    char acBuffer[32];
    std::snprintf(acBuffer, sizeof acBuffer, "bus/usb/%03u/%03u", a_ui8Bus, a_ui8Address);
    return acBuffer;
}

// The text of the sysfs speed attribute, in Mbit/s. A value outside the enumeration is taken for
// high speed.
const char* speedText(ESpeed a_eSpeed)
{
    switch (a_eSpeed)
    {
    case E_SPEED_LOW:
        return "1.5";
    case E_SPEED_FULL:
        return "12";
    case E_SPEED_HIGH:
        return "480";
    case E_SPEED_SUPER:
        return "5000";
    case E_SPEED_SUPER_PLUS:
        return "10000";
    }
    return "480";
}

// Two lower-case digits a byte, high half first: the bytes 0x12 0x01 give 1201. This is the form
// umockdev takes for a binary attribute.
std::string hexText(const std::vector<std::uint8_t>& a_oBytes)
{
    static const char s_acDigits[] = "0123456789abcdef";
    std::string strOut;
    strOut.reserve(a_oBytes.size() * 2);
    for (std::uint8_t ui8Byte : a_oBytes)
    {
        strOut += s_acDigits[ui8Byte >> 4];
        strOut += s_acDigits[ui8Byte & 0x0F];
    }
    return strOut;
}

// Maps a handler's result to the negative errno of a finished transfer. A timeout also yields
// -EPROTO, but no client sees that value: submitUrbLocked keeps such a transfer pending, and
// whatever ends it later sets the status anew.
int statusCode(EStatus a_eStatus)
{
    switch (a_eStatus)
    {
    case E_STATUS_OK:
        return 0;
    case E_STATUS_STALL:
        return -EPIPE;
    case E_STATUS_NO_DEVICE:
        return -ESHUTDOWN;
    case E_STATUS_IO_ERROR:
        return -EPROTO;
    case E_STATUS_TIMEOUT:
        break;
    }
    return -EPROTO;
}

// Takes ownership of the error and frees it, so the caller must not use the pointer afterwards. A
// null error is printed as "failed".
void logError(const char* a_pcWhat, GError* a_poError)
{
    std::fprintf(stderr, "usbmock: %s: %s\n", a_pcWhat, a_poError ? a_poError->message : "failed");
    if (a_poError)
        g_error_free(a_poError);
}

} // namespace

// State of one simulated device, shared with umockdev's worker thread.
class CDeviceCore
{
public:
    // Guards everything below; held while the handler runs.
    std::mutex m_oMutex;
    // The index of this record in CBedState::m_oDevices and at the same time the id a test uses
    // for the device. It stays the same across unplug and replug.
    int m_iId = -1;
    // Empty once the bed is gone; called only for the current plug.
    std::shared_ptr<CDeviceHandler> m_poHandler;
    CMockDeviceSettings m_oSettings; // address and descriptors of the current (or last) plug
    // The parsed form of the descriptors in m_oSettings. plugLocked replaces both together, and
    // checks of interfaces and configurations go by this one.
    CDescriptorLayout m_oLayout;
    bool m_bPlugged = false;
    // Counts plugs and unplugs; a node's clients belong to the generation
    // it was plugged in under and get ENODEV once it is over.
    unsigned m_uiGeneration = 0;
    // 0 means unconfigured. Interfaces are looked up within this configuration, so changing it
    // changes which interfaces exist for a client.
    std::uint8_t m_ui8Configuration = 0;
    // An interface is in this map or in m_oDetached, not in both: detaching and attaching move the
    // driver's name from one to the other.
    std::map<std::uint8_t, std::string> m_oDrivers;  // bound kernel drivers besides usbfs
    std::map<std::uint8_t, std::string> m_oDetached; // detached ones, for re-attach
    // Keyed by address without holding a reference. A reference here would keep the client object
    // alive, and onClientGone, which removes the entry, would not run.
    std::map<UMockdevIoctlClient*, CClientState> m_oClients;
    // Begins with /sys. Unlike m_strNode it is left in place by an unplug.
    std::string m_strSysPath;
    std::string m_strNode; // /dev/bus/usb/BBB/DDD
    // Touched under the bed's lock only.
    UMockdevIoctlBase* m_poIoctl = nullptr;
    // Weak because the bed owns the device records; a shared pointer would make a cycle. A failed
    // lock() tells runIoctl that the bed is gone.
    std::weak_ptr<CBedState> m_poBed;

    // A first plug makes generation 1, its unplug 2, a replug 3. A node opened under 1 fails here
    // after the unplug because m_bPlugged is false, and after the replug because 1 is not 3.
    bool isCurrent(unsigned a_uiGeneration) const { return m_bPlugged && a_uiGeneration == m_uiGeneration; }

    // Finds the client that claimed the interface through usbfs, or nullptr. Kernel drivers do not
    // count here; callers look them up in m_oDrivers.
    UMockdevIoctlClient* claimOwner(std::uint8_t a_ui8Interface) const
    {
        for (const auto& oClient : m_oClients)
        {
            if (oClient.second.m_oClaimed.count(a_ui8Interface) != 0)
                return oClient.first;
        }
        return nullptr;
    }

    // Ends every unanswered transfer and claim as the kernel does on
    // disconnect.
    void disconnectClients()
    {
        for (auto& oClient : m_oClients)
        {
            // The clients stay in the map until their descriptors are closed. Claims left with
            // them would block a node that is opened after a replug.
            oClient.second.m_oClaimed.clear();
            // Moved to the done list rather than dropped: a client may still reap after the
            // unplug, and reapUrbLocked answers ENODEV only once that list is empty. Transfers
            // that had completed earlier keep their place in front and their own status.
            for (CUrb& oUrb : oClient.second.m_oPending)
            {
                oUrb.m_iStatus = -ESHUTDOWN;
                oUrb.m_ui32ActualLength = 0;
                oClient.second.m_oDone.push_back(oUrb);
            }
            oClient.second.m_oPending.clear();
        }
    }
};

namespace
{

// User data of the signal handlers and of the weak reference on a client. The shared pointer keeps
// the device record alive for callbacks that come after the bed has gone, and the generation fixes
// the plug the node belongs to.
struct CClosureData
{
    std::shared_ptr<CDeviceCore> m_poCore;
    unsigned m_uiGeneration = 0;
};

// GLib calls this when a signal connection's closure goes away. Each connection therefore needs a
// CClosureData of its own; sharing one would free it twice.
void freeClosureData(gpointer a_pvData, GClosure*)
{
    delete static_cast<CClosureData*>(a_pvData);
}

// What is left to do once the device's lock is given back.
struct CAfterIoctl
{
    // The defaults stand for success, so a handler that returns {} answers the ioctl with 0.
    long m_lResult = 0;
    int m_iErrno = 0;
    // EBUSY because another open node holds the interface; that node may
    // just have been closed without umockdev having noticed yet.
    bool m_bBusyElsewhere = false;
    // The sysfs file cannot be written on the spot: setAttribute takes the files lock before the
    // device's lock, and the device's lock is held while the request is decided.
    bool m_bWriteConfiguration = false;
    std::string m_strConfiguration;
};

// Takes a positive errno, unlike the negative codes of statusCode, and answers as a failing system
// call does: result -1 with errno set.
CAfterIoctl fail(int a_iErrno)
{
    CAfterIoctl oAfter;
    oAfter.m_lResult = -1;
    oAfter.m_iErrno = a_iErrno;
    return oAfter;
}

// For conflicts with another client only, because runIoctl tries these again. The caller's own
// claim or a bound kernel driver would not go away by waiting and gets a plain fail(EBUSY).
CAfterIoctl busyElsewhere()
{
    CAfterIoctl oAfter = fail(EBUSY);
    oAfter.m_bBusyElsewhere = true;
    return oAfter;
}

// Reads an ioctl argument struct of the client; nullptr when it cannot.
UMockdevIoctlData* resolveArg(UMockdevIoctlData* a_poArg, std::size_t a_uiSize)
{
    // Follows the pointer at offset 0 of the argument. The result carries a reference that the
    // caller has to give back.
    return umockdev_ioctl_data_resolve(a_poArg, 0, a_uiSize, nullptr);
}

// For requests whose argument is only read: it copies the value out and gives the data back at
// once. On failure a_oValue is left as it was. Requests that write an answer into the argument
// resolve it themselves.
template <typename T>
bool readArg(UMockdevIoctlData* a_poArg, T& a_oValue)
{
    UMockdevIoctlData* poData = resolveArg(a_poArg, sizeof(T));
    if (!poData)
        return false;
    const bool bOk = poData->data_len >= static_cast<int>(sizeof(T));
    if (bOk)
        std::memcpy(&a_oValue, poData->data, sizeof(T));
    umockdev_ioctl_data_unref(poData);
    return bOk;
}

// The device's lock must be held, as for the other functions whose names end in Locked and that
// take a CDeviceCore. A repeated claim by the same client succeeds without asking the handler
// again. A claim by another client is worth a retry, while a kernel driver must be detached first.
CAfterIoctl claimLocked(CDeviceCore& a_oCore, UMockdevIoctlClient* a_poClient, std::uint8_t a_ui8Interface)
{
    if (!a_oCore.m_oLayout.hasInterface(a_oCore.m_ui8Configuration, a_ui8Interface))
        return fail(ENOENT);
    const UMockdevIoctlClient* poOwner = a_oCore.claimOwner(a_ui8Interface);
    if (poOwner == a_poClient)
        return {};
    if (poOwner != nullptr)
        return busyElsewhere();
    if (a_oCore.m_oDrivers.count(a_ui8Interface) != 0)
        return fail(EBUSY);
    const int iError = a_oCore.m_poHandler->onClaimInterface(a_ui8Interface);
    if (iError != 0)
        return fail(iError);
    // Recorded only after the handler has agreed, so a refusal leaves no claim behind.
    a_oCore.m_oClients[a_poClient].m_oClaimed.insert(a_ui8Interface);
    return {};
}

// Runs the whole transfer inside the submit and leaves just its outcome to be reaped. A transfer
// that fails is therefore still a successful ioctl, with the error in the status. The reference to
// the urb passes to the list entry at the end, so each earlier return has to give it back, along
// with that of the buffer if there is one.
CAfterIoctl submitUrbLocked(CDeviceCore& a_oCore, CClientState& a_oClient, UMockdevIoctlData* a_poArg)
{
    UMockdevIoctlData* poUrbData = resolveArg(a_poArg, sizeof(usbdevfs_urb));
    if (!poUrbData)
        return fail(EFAULT);
    usbdevfs_urb* poUrb = reinterpret_cast<usbdevfs_urb*>(poUrbData->data);
    // Isochronous transfers are not simulated and end here. A negative length must be refused
    // before the cast below, which would turn it into a huge unsigned size.
    if (poUrb->buffer_length < 0 ||
        (poUrb->type != USBDEVFS_URB_TYPE_CONTROL && poUrb->type != USBDEVFS_URB_TYPE_BULK &&
         poUrb->type != USBDEVFS_URB_TYPE_INTERRUPT))
    {
        umockdev_ioctl_data_unref(poUrbData);
        return fail(EINVAL);
    }
    const std::uint32_t ui32BufferLength = static_cast<std::uint32_t>(poUrb->buffer_length);
    UMockdevIoctlData* poBuffer = nullptr;
    if (ui32BufferLength > 0)
    {
        // The pointer to follow lies inside the urb, hence the offset. For a length of 0 nothing
        // is resolved and poBuffer stays null, which the code below has to allow for.
        poBuffer = umockdev_ioctl_data_resolve(poUrbData, offsetof(usbdevfs_urb, buffer), ui32BufferLength, nullptr);
        if (!poBuffer || poBuffer->data_len < static_cast<int>(ui32BufferLength))
        {
            if (poBuffer)
                umockdev_ioctl_data_unref(poBuffer);
            umockdev_ioctl_data_unref(poUrbData);
            return fail(EFAULT);
        }
    }

    CTransferResult oResult;
    std::uint32_t ui32Actual = 0;
    if (poUrb->type == USBDEVFS_URB_TYPE_CONTROL)
    {
        const std::uint8_t* pui8Setup = poBuffer ? poBuffer->data : nullptr;
        CSetupPacket oSetup;
        if (pui8Setup)
        {
            oSetup.m_ui8RequestType = pui8Setup[0];
            oSetup.m_ui8Request = pui8Setup[1];
            // Setup fields are little-endian: 00 at offset 2 and 01 at offset 3 give 0x0100.
            oSetup.m_ui16Value = static_cast<std::uint16_t>(pui8Setup[2] | (pui8Setup[3] << 8));
            oSetup.m_ui16Index = static_cast<std::uint16_t>(pui8Setup[4] | (pui8Setup[5] << 8));
            oSetup.m_ui16Length = static_cast<std::uint16_t>(pui8Setup[6] | (pui8Setup[7] << 8));
        }
        // The data stage has to fit behind the 8 setup bytes: a length field of 18 needs a buffer
        // of at least 26. The test against 8 comes first because the unsigned subtraction would
        // wrap round below it.
        if (ui32BufferLength < 8 || oSetup.m_ui16Length > ui32BufferLength - 8)
        {
            if (poBuffer)
                umockdev_ioctl_data_unref(poBuffer);
            umockdev_ioctl_data_unref(poUrbData);
            return fail(EINVAL);
        }
        // The handler works on a copy, so the client's buffer receives just the bytes the result
        // vouches for. With a length of 0 the vector is empty, and the handler must not
        // dereference the pointer it is given.
        std::vector<std::uint8_t> oData(oSetup.m_ui16Length, 0);
        if (!oSetup.isDeviceToHost() && !oData.empty())
            std::memcpy(oData.data(), poBuffer->data + 8, oData.size());
        oResult = a_oCore.m_poHandler->controlTransfer(oSetup, oData.data());
        // With any other status the actual length stays 0 and the client's buffer is left alone.
        // For a read, the handler's count is capped by the request: 64 reported for a length field
        // of 18 counts as 18.
        if (oResult.m_eStatus == E_STATUS_OK)
        {
            // A device takes a control OUT data stage whole or stalls it.
            ui32Actual = oSetup.isDeviceToHost() ? std::min<std::uint32_t>(oResult.m_ui32Length, oSetup.m_ui16Length)
                                                 : oSetup.m_ui16Length;
            if (oSetup.isDeviceToHost() && ui32Actual > 0)
                std::memcpy(poBuffer->data + 8, oData.data(), ui32Actual);
        }
    }
    else
    {
        // Bit 7 of an endpoint address is the direction: 0x81 is IN, 0x01 is OUT.
        const bool bIn = (poUrb->endpoint & 0x80) != 0;
        std::vector<std::uint8_t> oData(ui32BufferLength, 0);
        if (!bIn && !oData.empty())
            std::memcpy(oData.data(), poBuffer->data, oData.size());
        // Bulk and interrupt transfers share this call, which passes no transfer type; the
        // endpoint address is what the handler has to go by.
        oResult = a_oCore.m_poHandler->dataTransfer(poUrb->endpoint, oData.data(), ui32BufferLength);
        if (oResult.m_eStatus == E_STATUS_OK)
        {
            ui32Actual = std::min(oResult.m_ui32Length, ui32BufferLength);
            if (bIn && ui32Actual > 0)
                std::memcpy(poBuffer->data, oData.data(), ui32Actual);
        }
    }
    if (poBuffer)
        umockdev_ioctl_data_unref(poBuffer);

    CUrb oUrb;
    oUrb.m_poData = poUrbData;
    oUrb.m_iStatus = statusCode(oResult.m_eStatus);
    oUrb.m_ui32ActualLength = ui32Actual;
    // A timeout stands for a device that does not answer. Nothing here runs a clock for it: the
    // transfer stays pending until the client discards it or the device is unplugged.
    if (oResult.m_eStatus == E_STATUS_TIMEOUT)
        a_oClient.m_oPending.push_back(oUrb);
    else
        a_oClient.m_oDone.push_back(oUrb);
    return {};
}

// Serves both reap requests, and neither waits here: an empty list is EAGAIN on a live node and
// ENODEV on one whose plug is over. Results from before an unplug are handed out first.
CAfterIoctl reapUrbLocked(CClientState& a_oClient, UMockdevIoctlData* a_poArg, bool a_bCurrent)
{
    if (a_oClient.m_oDone.empty())
        return fail(a_bCurrent ? EAGAIN : ENODEV);

    // The argument is the address of a pointer to fill in. It is resolved before the transfer
    // leaves the list, so that an EFAULT does not lose a completion.
    UMockdevIoctlData* poPointer = resolveArg(a_poArg, sizeof(void*));
    if (!poPointer)
        return fail(EFAULT);
    CUrb oUrb = a_oClient.m_oDone.front();
    a_oClient.m_oDone.pop_front();
    usbdevfs_urb* poUrb = reinterpret_cast<usbdevfs_urb*>(oUrb.m_poData->data);
    // The outcome reaches the client's urb only now, at the reap; until then it is kept in the
    // list entry.
    poUrb->status = oUrb.m_iStatus;
    poUrb->actual_length = static_cast<int>(oUrb.m_ui32ActualLength);
    // Stores the address at which the client knows its urb, not the address of the copy held here.
    // libusb finds its transfer again by that pointer.
    umockdev_ioctl_data_set_ptr(poPointer, 0, oUrb.m_poData);
    umockdev_ioctl_data_unref(poPointer);
    umockdev_ioctl_data_unref(oUrb.m_poData);
    return {};
}

CAfterIoctl discardUrbLocked(CDeviceCore& a_oCore, CClientState& a_oClient, UMockdevIoctlData* a_poArg)
{
    // The argument is itself the address of the urb to discard, so its value is read directly and
    // not followed as a pointer.
    gulong ulAddress = 0;
    if (a_poArg->data_len < static_cast<int>(sizeof ulAddress))
        return fail(EINVAL);
    std::memcpy(&ulAddress, a_poArg->data, sizeof ulAddress);
    for (auto oIt = a_oClient.m_oPending.begin(); oIt != a_oClient.m_oPending.end(); ++oIt)
    {
        if (oIt->m_poData->client_addr == ulAddress)
        {
            CUrb oUrb = *oIt;
            a_oClient.m_oPending.erase(oIt);
            // A discard only ends the transfer; the client still has to reap it, and then finds
            // the status of a killed URB. The entry was copied before erase(), which makes the
            // iterator invalid.
            oUrb.m_iStatus = -ENOENT;
            oUrb.m_ui32ActualLength = 0;
            a_oClient.m_oDone.push_back(oUrb);
            if (a_oCore.m_poHandler)
                a_oCore.m_poHandler->onTransferGivenUp();
            return {};
        }
    }
    // Already complete: the kernel says so with EINVAL.
    return fail(EINVAL);
}

// Unwraps a request addressed to one interface. Only detaching and attaching a kernel driver are
// answered, which is what libusb uses it for; another code gets ENOTTY.
CAfterIoctl usbIoctlLocked(CDeviceCore& a_oCore, UMockdevIoctlClient* a_poClient, UMockdevIoctlData* a_poArg)
{
    usbdevfs_ioctl oCommand;
    if (!readArg(a_poArg, oCommand))
        return fail(EFAULT);
    // Without a configuration there are no interfaces a driver could be bound to.
    if (a_oCore.m_ui8Configuration == 0)
        return fail(EHOSTUNREACH);
    if (oCommand.ifno < 0 || oCommand.ifno > 255 ||
        !a_oCore.m_oLayout.hasInterface(a_oCore.m_ui8Configuration, static_cast<std::uint8_t>(oCommand.ifno)))
        return fail(EINVAL);
    const std::uint8_t ui8Interface = static_cast<std::uint8_t>(oCommand.ifno);
    if (oCommand.ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT))
    {
        const auto oDriver = a_oCore.m_oDrivers.find(ui8Interface);
        if (oDriver == a_oCore.m_oDrivers.end())
            return fail(ENODATA);
        // The name is kept so that a later USBDEVFS_CONNECT can bind the same driver again.
        a_oCore.m_oDetached[ui8Interface] = oDriver->second;
        a_oCore.m_oDrivers.erase(oDriver);
        a_oCore.m_poHandler->onKernelDriverDetached(ui8Interface);
        return {};
    }
    if (oCommand.ioctl_code == static_cast<int>(USBDEVFS_CONNECT))
    {
        if (a_oCore.m_oDrivers.count(ui8Interface) != 0)
            return fail(EBUSY);
        // A kernel driver cannot be bound while a client claims the interface. The caller's own
        // claim is a final refusal, whereas another client's may belong to a node that is just
        // being closed.
        if (a_oCore.claimOwner(ui8Interface) != nullptr)
            return a_oCore.claimOwner(ui8Interface) == a_poClient ? fail(EBUSY) : busyElsewhere();
        const auto oDetached = a_oCore.m_oDetached.find(ui8Interface);
        CAfterIoctl oAfter;
        // With nothing to re-attach the request still succeeds, but answers 0 for no driver bound.
        if (oDetached != a_oCore.m_oDetached.end())
        {
            a_oCore.m_oDrivers[ui8Interface] = oDetached->second;
            a_oCore.m_oDetached.erase(oDetached);
            a_oCore.m_poHandler->onKernelDriverAttached(ui8Interface);
            oAfter.m_lResult = 1; // a driver was bound
        }
        return oAfter;
    }
    return fail(ENOTTY);
}

// Decides one request with the device's lock held. It neither completes the client nor takes the
// bed's or the files lock; what needs those is passed back to runIoctl in CAfterIoctl.
CAfterIoctl handleIoctlLocked(CDeviceCore& a_oCore, unsigned a_uiGeneration, UMockdevIoctlClient* a_poClient)
{
    const gulong ulRequest = umockdev_ioctl_client_get_request(a_poClient);
    UMockdevIoctlData* poArg = umockdev_ioctl_client_get_arg(a_poClient);
    const bool bCurrent = a_oCore.isCurrent(a_uiGeneration);
    CClientState& oClient = a_oCore.m_oClients[a_poClient];

    // Requests that still make sense on a node whose device is gone.
    if (ulRequest == USBDEVFS_REAPURB || ulRequest == USBDEVFS_REAPURBNDELAY)
        return reapUrbLocked(oClient, poArg, bCurrent);
    if (ulRequest == USBDEVFS_DISCARDURB)
        return discardUrbLocked(a_oCore, oClient, poArg);
    if (!bCurrent)
        return fail(ENODEV);

    // From here on the device is plugged in and m_poHandler is set: the bed's destructor clears
    // m_bPlugged and takes the handler away in one hold of the lock that is held here.
    switch (ulRequest)
    {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData* poData = resolveArg(poArg, sizeof(std::uint32_t));
        if (!poData)
            return fail(EFAULT);
        // The promise to allow reaping after a disconnect is kept by reapUrbLocked and
        // disconnectClients, and has to change together with them.
        const std::uint32_t ui32Caps = USBDEVFS_CAP_ZERO_PACKET | USBDEVFS_CAP_BULK_CONTINUATION |
                                       USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_BULK_SCATTER_GATHER |
                                       USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        std::memcpy(poData->data, &ui32Caps, sizeof ui32Caps);
        umockdev_ioctl_data_unref(poData);
        return {};
    }
    case USBDEVFS_SUBMITURB:
        return submitUrbLocked(a_oCore, oClient, poArg);
    case USBDEVFS_CLAIMINTERFACE: {
        unsigned int uiInterface = 0;
        if (!readArg(poArg, uiInterface))
            return fail(EFAULT);
        // Checked before the value is narrowed to eight bits, where 256 would turn into interface
        // 0.
        if (uiInterface > 255)
            return fail(ENOENT);
        return claimLocked(a_oCore, a_poClient, static_cast<std::uint8_t>(uiInterface));
    }
    case USBDEVFS_RELEASEINTERFACE: {
        unsigned int uiInterface = 0;
        if (!readArg(poArg, uiInterface))
            return fail(EFAULT);
        // The erase is test and action in one: it returns 0 when this client did not hold the
        // interface, which includes an interface claimed by somebody else.
        if (uiInterface > 255 || oClient.m_oClaimed.erase(static_cast<std::uint8_t>(uiInterface)) == 0)
            return fail(EINVAL);
        a_oCore.m_poHandler->onReleaseInterface(static_cast<std::uint8_t>(uiInterface));
        return {};
    }
    case USBDEVFS_SETINTERFACE: {
        usbdevfs_setinterface oSet;
        if (!readArg(poArg, oSet))
            return fail(EFAULT);
        if (oSet.interface > 255)
            return fail(ENOENT);
        const std::uint8_t ui8Interface = static_cast<std::uint8_t>(oSet.interface);
        // usbfs claims the interface for the caller when it has not yet.
        CAfterIoctl oClaim = claimLocked(a_oCore, a_poClient, ui8Interface);
        // A claim made here stays with the client even when the alternate setting is refused
        // further down.
        if (oClaim.m_lResult < 0)
            return oClaim;
        if (oSet.altsetting > 255 ||
            !a_oCore.m_oLayout.hasAlternateSetting(a_oCore.m_ui8Configuration, ui8Interface,
                                                   static_cast<std::uint8_t>(oSet.altsetting)))
            return fail(EINVAL);
        const int iError =
            a_oCore.m_poHandler->onSetInterface(ui8Interface, static_cast<std::uint8_t>(oSet.altsetting));
        return iError != 0 ? fail(iError) : CAfterIoctl();
    }
    case USBDEVFS_SETCONFIGURATION: {
        int iConfiguration = 0;
        if (!readArg(poArg, iConfiguration))
            return fail(EFAULT);
        // libusb passes -1 to ask for the unconfigured state, which is stored as 0.
        if (iConfiguration < 0)
            iConfiguration = 0;
        if (iConfiguration > 255 ||
            (iConfiguration != 0 && !a_oCore.m_oLayout.hasConfiguration(static_cast<std::uint8_t>(iConfiguration))))
            return fail(EINVAL);
        // The caller's own claims are looked at first because they are a final EBUSY. In the loop
        // that follows, the caller's set is known to be empty, so whatever is found belongs to
        // another client and is worth a retry.
        if (!oClient.m_oClaimed.empty())
            return fail(EBUSY);
        for (const auto& oOther : a_oCore.m_oClients)
        {
            if (!oOther.second.m_oClaimed.empty())
                return busyElsewhere();
        }
        if (!a_oCore.m_oDrivers.empty())
            return fail(EBUSY);
        const int iError = a_oCore.m_poHandler->onSetConfiguration(static_cast<std::uint8_t>(iConfiguration));
        if (iError != 0)
            return fail(iError);
        a_oCore.m_ui8Configuration = static_cast<std::uint8_t>(iConfiguration);
        CAfterIoctl oAfter;
        oAfter.m_bWriteConfiguration = true;
        // Configuration 2 is written as "2" and a newline; the unconfigured state is an empty
        // attribute.
        oAfter.m_strConfiguration = iConfiguration == 0 ? std::string() : std::to_string(iConfiguration) + "\n";
        return oAfter;
    }
    case USBDEVFS_GETDRIVER: {
        // The struct is both question and answer, so the data is resolved here and kept until the
        // driver's name has been written back.
        UMockdevIoctlData* poData = resolveArg(poArg, sizeof(usbdevfs_getdriver));
        if (!poData)
            return fail(EFAULT);
        usbdevfs_getdriver oGet;
        std::memcpy(&oGet, poData->data, sizeof oGet);
        std::string strDriver;
        if (oGet.interface <= 255)
        {
            const std::uint8_t ui8Interface = static_cast<std::uint8_t>(oGet.interface);
            if (a_oCore.claimOwner(ui8Interface) != nullptr)
                strDriver = "usbfs";
            else if (a_oCore.m_oDrivers.count(ui8Interface) != 0)
                strDriver = a_oCore.m_oDrivers[ui8Interface];
        }
        if (strDriver.empty())
        {
            umockdev_ioctl_data_unref(poData);
            return fail(ENODATA);
        }
        // The name field is one byte longer than USBDEVFS_MAXDRIVERNAME. Clearing it first
        // therefore leaves a terminating zero even when strncpy cuts a long name.
        std::memset(oGet.driver, 0, sizeof oGet.driver);
        std::strncpy(oGet.driver, strDriver.c_str(), USBDEVFS_MAXDRIVERNAME);
        std::memcpy(poData->data, &oGet, sizeof oGet);
        umockdev_ioctl_data_unref(poData);
        return {};
    }
    case USBDEVFS_IOCTL:
        return usbIoctlLocked(a_oCore, a_poClient, poArg);
    case USBDEVFS_DISCONNECT_CLAIM: {
        usbdevfs_disconnect_claim oClaim;
        if (!readArg(poArg, oClaim))
            return fail(EFAULT);
        if (oClaim.interface > 255 ||
            !a_oCore.m_oLayout.hasInterface(a_oCore.m_ui8Configuration, static_cast<std::uint8_t>(oClaim.interface)))
            return fail(EINVAL);
        const std::uint8_t ui8Interface = static_cast<std::uint8_t>(oClaim.interface);
        // The name comes from the client and need not be terminated, while the comparison below
        // reads it as a C string.
        oClaim.driver[USBDEVFS_MAXDRIVERNAME] = '\0';
        std::string strBound;
        const UMockdevIoctlClient* poOwner = a_oCore.claimOwner(ui8Interface);
        if (poOwner != nullptr)
            strBound = "usbfs";
        else if (a_oCore.m_oDrivers.count(ui8Interface) != 0)
            strBound = a_oCore.m_oDrivers[ui8Interface];
        if (!strBound.empty())
        {
            // With cdc_acm bound, IF_DRIVER naming usbfs is refused because the names differ, and
            // EXCEPT_DRIVER naming usbfs goes on and detaches cdc_acm. With no flag set, the name
            // does not matter.
            const bool bSame = strBound == oClaim.driver;
            if ((oClaim.flags & USBDEVFS_DISCONNECT_CLAIM_IF_DRIVER) && !bSame)
                return fail(EBUSY);
            if ((oClaim.flags & USBDEVFS_DISCONNECT_CLAIM_EXCEPT_DRIVER) && bSame)
                return poOwner != nullptr && poOwner != a_poClient ? busyElsewhere() : fail(EBUSY);
            // This request does not break a usbfs claim, whoever holds it. Past this line strBound
            // is the name of a kernel driver, so "usbfs" does not end up in m_oDetached.
            if (poOwner != nullptr)
                return poOwner == a_poClient ? fail(EBUSY) : busyElsewhere();
            a_oCore.m_oDetached[ui8Interface] = strBound;
            a_oCore.m_oDrivers.erase(ui8Interface);
            a_oCore.m_poHandler->onKernelDriverDetached(ui8Interface);
        }
        // If this fails, for instance because the handler refuses, the kernel driver stays
        // detached.
        return claimLocked(a_oCore, a_poClient, ui8Interface);
    }
    case USBDEVFS_RESET: {
        // Only the handler hears of a reset. Claims, bound drivers and the active configuration
        // stay as they are.
        const int iError = a_oCore.m_poHandler->onReset();
        return iError != 0 ? fail(iError) : CAfterIoctl();
    }
    case USBDEVFS_CLEAR_HALT: {
        unsigned int uiEndpoint = 0;
        if (!readArg(poArg, uiEndpoint))
            return fail(EFAULT);
        const int iError = a_oCore.m_poHandler->onClearHalt(static_cast<std::uint8_t>(uiEndpoint));
        return iError != 0 ? fail(iError) : CAfterIoctl();
    }
    // Accepted without telling the handler.
    case USBDEVFS_RESETEP:
        return {};
    default:
        return fail(ENOTTY);
    }
}

void runIoctl(const CClosureData& a_oData, UMockdevIoctlClient* a_poClient, int a_iAttempt);

// A request put off for another attempt. It holds its own copy of the closure data because the
// node's handler may be detached, and its closures freed, before the timer fires.
struct CRetry
{
    CClosureData m_oData;
    UMockdevIoctlClient* m_poClient = nullptr; // one reference
    int m_iAttempt = 0;
};

// Runs once per source. If the request has to wait again, runIoctl makes a new source with a new
// CRetry.
gboolean retryIoctl(gpointer a_pvRetry)
{
    const CRetry* poRetry = static_cast<const CRetry*>(a_pvRetry);
    runIoctl(poRetry->m_oData, poRetry->m_poClient, poRetry->m_iAttempt);
    return G_SOURCE_REMOVE;
}

// The source's destroy notification. It runs after the callback and also when the source is
// destroyed without having fired, so the client's reference is given back either way.
void freeRetry(gpointer a_pvRetry)
{
    CRetry* poRetry = static_cast<CRetry*>(a_pvRetry);
    g_object_unref(poRetry->m_poClient);
    delete poRetry;
}

// Decides the request under the device's lock and acts on the outcome without it. A call either
// completes the client once or hands the request to a timer and returns; doing both would answer
// it twice.
void runIoctl(const CClosureData& a_oData, UMockdevIoctlClient* a_poClient, int a_iAttempt)
{
    // How long a request waits for a claim of a node that may already be
    // closed: umockdev learns of a close only in its own time.
    const int RETRY_INTERVAL_MS = 2;
    // Attempts 0 to 50 make 51 tries, so a client sees EBUSY after 100 ms at the earliest.
    const int RETRY_ATTEMPTS = 50;

    CDeviceCore& oCore = *a_oData.m_poCore;
    CAfterIoctl oAfter;
    {
        std::lock_guard<std::mutex> oLock(oCore.m_oMutex);
        oAfter = handleIoctlLocked(oCore, a_oData.m_uiGeneration, a_poClient);
    }
    // Waiting in place would block the thread that has to notice the close. A timer lets its main
    // loop go on, and onClientGone can free the interface in the meantime. The next attempt
    // decides the whole request afresh.
    if (oAfter.m_bBusyElsewhere && a_iAttempt < RETRY_ATTEMPTS)
    {
        CRetry* poRetry = new CRetry{a_oData, a_poClient, a_iAttempt + 1};
        g_object_ref(a_poClient);
        GSource* poSource = g_timeout_source_new(RETRY_INTERVAL_MS);
        g_source_set_callback(poSource, retryIoctl, poRetry, freeRetry);
        // The context of the thread this runs on, so the retry is served by the loop that
        // delivered the request and not by a main loop of the test.
        GMainContext* poContext = g_main_context_ref_thread_default();
        g_source_attach(poSource, poContext);
        g_source_unref(poSource);
        g_main_context_unref(poContext);
        return;
    }
    if (oAfter.m_bWriteConfiguration)
    {
        // When the bed has gone there is no sysfs tree left to update, but the request is
        // completed all the same.
        if (std::shared_ptr<CBedState> poBed = oCore.m_poBed.lock())
            poBed->setAttribute(a_oData.m_poCore, a_oData.m_uiGeneration, "bConfigurationValue",
                                oAfter.m_strConfiguration);
    }
    // Comes after the attribute has been written, so a client that returns from setting the
    // configuration already reads the new value in sysfs.
    umockdev_ioctl_client_complete(a_poClient, oAfter.m_lResult, oAfter.m_iErrno);
}

// TRUE tells umockdev that the request is taken care of, even if its completion is left to a later
// retry.
gboolean onHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* a_poClient, gpointer a_pvData)
{
    runIoctl(*static_cast<CClosureData*>(a_pvData), a_poClient, 0);
    return TRUE;
}

// umockdev tells of no closed client; the client object goes when its
// socket has closed, which is when the file descriptor was closed.
void onClientGone(gpointer a_pvData, GObject* a_poObject)
{
    std::unique_ptr<CClosureData> poData(static_cast<CClosureData*>(a_pvData));
    // The object is already being disposed of, so the pointer serves as a map key and nothing is
    // called on it.
    UMockdevIoctlClient* poClient = reinterpret_cast<UMockdevIoctlClient*>(a_poObject);
    CDeviceCore& oCore = *poData->m_poCore;
    std::lock_guard<std::mutex> oLock(oCore.m_oMutex);
    const auto oClient = oCore.m_oClients.find(poClient);
    if (oClient == oCore.m_oClients.end())
        return;
    // Closing the node gives its interfaces back, as the kernel does.
    if (oCore.isCurrent(poData->m_uiGeneration))
    {
        // Only the current plug's handler is told. After an unplug disconnectClients has already
        // ended the claims, and after the end of the bed there is no handler to call.
        for (std::uint8_t ui8Interface : oClient->second.m_oClaimed)
            oCore.m_poHandler->onReleaseInterface(ui8Interface);
    }
    dropUrbs(oClient->second);
    oCore.m_oClients.erase(oClient);
}

void onClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* a_poClient, gpointer a_pvData)
{
    CClosureData* poData = static_cast<CClosureData*>(a_pvData);
    {
        CDeviceCore& oCore = *poData->m_poCore;
        std::lock_guard<std::mutex> oLock(oCore.m_oMutex);
        // A new client may reuse the address of one that is gone.
        CClientState& oClient = oCore.m_oClients[a_poClient];
        dropUrbs(oClient);
        oClient.m_oClaimed.clear();
    }
    // A weak reference does not keep the client alive. It gets its own copy of the closure data,
    // which onClientGone frees, because the signal's closure may be gone before the client closes.
    g_object_weak_ref(G_OBJECT(a_poClient), onClientGone, new CClosureData(*poData));
}

// A serial adapter's tty is a real pty behind the preload: every ioctl
// goes to the pty itself.
gboolean onPassThroughIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* a_poClient, gpointer)
{
    int iErrno = 0;
    GError* poError = nullptr;
    const int iResult = umockdev_ioctl_client_execute(a_poClient, &iErrno, &poError);
    // A set error means that the ioctl could not be carried out at all, reported as EIO. An ioctl
    // that ran and failed takes the other path, with its own result and errno.
    if (poError)
    {
        g_error_free(poError);
        umockdev_ioctl_client_complete(a_poClient, -1, EIO);
        return TRUE;
    }
    umockdev_ioctl_client_complete(a_poClient, iResult, iErrno);
    return TRUE;
}

// udev writes blanks in ID_VENDOR and ID_MODEL as underscores: "My Device" becomes "My_Device".
std::string udevText(const std::string& a_strText)
{
    std::string strOut = a_strText;
    for (char& rcCharacter : strOut)
    {
        if (rcCharacter == ' ')
            rcCharacter = '_';
    }
    return strOut;
}

} // namespace

// Destroying a std::thread that is still joinable ends the process. After CUsbTestBed's destructor
// this second call finds nothing left to join.
CBedState::~CBedState()
{
    stopJobs();
}

// The caller holds m_oMutex. An unplugged device keeps its record, so its id still resolves;
// nullptr means that the id was not given out by this bed.
std::shared_ptr<CDeviceCore> CBedState::deviceLocked(int a_iDevice) const
{
    if (a_iDevice < 0 || static_cast<std::size_t>(a_iDevice) >= m_oDevices.size())
        return nullptr;
    return m_oDevices[static_cast<std::size_t>(a_iDevice)];
}

void CBedState::setAttribute(const std::shared_ptr<CDeviceCore>& a_poCore, unsigned a_uiGeneration,
                             const char* a_pcName, const std::string& a_strValue)
{
    // Not m_oMutex: an unplug holds that while it waits for this thread.
    std::lock_guard<std::mutex> oLock(m_oFilesMutex);
    std::string strSysPath;
    {
        std::lock_guard<std::mutex> oCoreLock(a_poCore->m_oMutex);
        // The files lock is held from this check to the end of the write, and takeNodeAway ends
        // the plug and removes the files under the same lock. A device that is current here
        // therefore keeps its directory until the write is done, without the device's lock being
        // held for it.
        if (!a_poCore->isCurrent(a_uiGeneration))
            return;
        strSysPath = a_poCore->m_strSysPath;
    }
    // umockdev's attribute write uses nothing of the test bed but its
    // directory name: it may run beside the other thread's test bed calls.
    if (m_poTestbed)
    {
        CUncheckedByTsan oUnchecked;
        umockdev_testbed_set_attribute(m_poTestbed, strSysPath.c_str(), a_pcName, a_strValue.c_str());
    }
}

// umockdev 0.17 leaves a removed device's node file in place, and
// detaching a node's ioctl handler closes the node's socket: an open of the
// node after that reaches umockdev's default handler (ENOTTY for every
// request), and a connection made to the socket that the worker had not
// yet accepted is reset under its program, whose next request then ends
// the process ("libumockdev-preload: Error communicating with ioctl
// socket, errno: 104"). A node opened as its device leaves, on a loaded
// machine, meets one or the other. So the bed removes the node as the
// kernel does, and detaches only once every connection has been accepted;
// an accepted one keeps its handler after the detach and is answered ENODEV.
//
// The preload connects right after its open; under the fd table lock no
// open is half done, so opening the node once more and removing it under
// the lock makes that connection the last one the node ever gets.
int CBedState::takeNodeAway(CDeviceCore& a_roCore, const std::string& a_strSysPath, const std::string& a_strNode)
{
    // Held from the extra open to the unlink below. The returned value has to be handed back to
    // qftFdTableLockRelease.
    const int bHeld = qftFdTableLockHold();
    const int iLastClient = ::open(a_strNode.c_str(), O_RDWR | O_CLOEXEC);
    if (iLastClient < 0)
        std::fprintf(stderr, "usbmock: opening %s to take it away: %s\n", a_strNode.c_str(), std::strerror(errno));
    {
        std::lock_guard<std::mutex> oFilesLock(m_oFilesMutex);
        {
            std::lock_guard<std::mutex> oLock(a_roCore.m_oMutex);
            // The plug ends before its files go. From here on the node's requests get ENODEV,
            // except for reaping and discarding, and pending transfers can be reaped.
            a_roCore.m_bPlugged = false;
            ++a_roCore.m_uiGeneration;
            a_roCore.disconnectClients();
            a_roCore.m_strNode.clear();
        }
        CUncheckedByTsan oUnchecked;
        // Still under the files lock, so that no attribute is written while the directory is being
        // removed.
        umockdev_testbed_remove_device(m_poTestbed, a_strSysPath.c_str());
    }
    const std::string strNodeFile = m_strRootDir + a_strNode;
    if (::unlink(strNodeFile.c_str()) != 0)
        std::fprintf(stderr, "usbmock: removing %s: %s\n", strNodeFile.c_str(), std::strerror(errno));
    qftFdTableLockRelease(bHeld);
    // The descriptor now belongs to the caller, who passes it to detachWhenAllAccepted to be
    // closed. It is negative when the open failed.
    return iLastClient;
}

// Waits for umockdev's worker, so neither the device's lock nor the files lock may be held by the
// caller: the worker may need either of them before it gets to this connection.
void CBedState::detachWhenAllAccepted(const std::string& a_strNode, int a_iLastClient)
{
    if (a_iLastClient >= 0)
    {
        // Answered (ENODEV) once the worker has accepted this connection,
        // and the worker accepts in the order of the connects.
        std::uint32_t ui32Capabilities = 0;
        ::ioctl(a_iLastClient, USBDEVFS_GET_CAPABILITIES, &ui32Capabilities);
        ::close(a_iLastClient);
    }
    CUncheckedByTsan oUnchecked;
    GError* poError = nullptr;
    if (!umockdev_testbed_detach_ioctl(m_poTestbed, a_strNode.c_str(), &poError))
        logError("detaching the ioctl handler", poError);
}

// Announces the removal, takes the node away and then detaches its handler, in that order. The
// caller holds m_oMutex. An unknown id or a device that is already unplugged changes nothing and
// gives false.
bool CBedState::unplugLocked(int a_iDevice)
{
    std::shared_ptr<CDeviceCore> poCore = deviceLocked(a_iDevice);
    if (!poCore || !m_poTestbed)
        return false;
    std::string strSysPath;
    std::string strNode;
    {
        std::lock_guard<std::mutex> oLock(poCore->m_oMutex);
        if (!poCore->m_bPlugged)
            return false;
        // Copied because takeNodeAway empties m_strNode, while the detach afterwards still needs
        // the path.
        strSysPath = poCore->m_strSysPath;
        strNode = poCore->m_strNode;
    }
    // umockdev_testbed_remove_device() sends no uevent, and the "remove"
    // must go out while the device's properties can still be read. It also
    // goes out before pending transfers end: umockdev 0.17 exits the process
    // when a libusb context that a test ends on such a transfer closes its
    // monitor in the middle of a uevent.
    {
        CUncheckedByTsan oUnchecked;
        umockdev_testbed_uevent(m_poTestbed, strSysPath.c_str(), "remove");
    }
    const int iLastClient = takeNodeAway(*poCore, strSysPath, strNode);
    detachWhenAllAccepted(strNode, iLastClient);
    if (poCore->m_poIoctl)
    {
        CUncheckedByTsan oUnchecked;
        g_object_unref(poCore->m_poIoctl);
        poCore->m_poIoctl = nullptr;
    }
    return true;
}

// Plugs a known record in, for the first time or again; the caller holds m_oMutex. The checks come
// first and leave the record as it was. After that the state is set, the ioctl handler attached
// and the device added, and a failure on the way ends the new generation again. Empty descriptors
// mean those of the record's settings.
bool CBedState::plugLocked(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors)
{
    std::shared_ptr<CDeviceCore> poCore = deviceLocked(a_iDevice);
    // USB device addresses run from 1 to 127; 0 belongs to a device that has not been given one
    // yet.
    if (!poCore || !m_poTestbed || a_ui8NewAddress == 0 || a_ui8NewAddress > 127)
        return false;
    CDescriptorLayout oLayout;
    if (!a_oNewDescriptors.empty() && !parseDescriptors(a_oNewDescriptors, oLayout))
        return false;

    CMockDeviceSettings oSettings;
    {
        std::lock_guard<std::mutex> oLock(poCore->m_oMutex);
        if (poCore->m_bPlugged)
            return false;
        oSettings = poCore->m_oSettings;
    }
    // Bus and address name the node, so two plugged devices must not share them. An unplugged one
    // keeps its last address but does not stand in the way. The devices' locks are taken one at a
    // time, so there is no order among them to keep.
    for (const std::shared_ptr<CDeviceCore>& poOther : m_oDevices)
    {
        if (poOther == poCore)
            continue;
        std::lock_guard<std::mutex> oLock(poOther->m_oMutex);
        if (poOther->m_bPlugged && poOther->m_oSettings.m_ui8Bus == oSettings.m_ui8Bus &&
            poOther->m_oSettings.m_ui8Address == a_ui8NewAddress)
            return false;
    }
    oSettings.m_ui8Address = a_ui8NewAddress;
    // New descriptors were already parsed into oLayout above and may be moved from. Otherwise the
    // ones of the record's settings are parsed here.
    if (!a_oNewDescriptors.empty())
        oSettings.m_oDescriptors = std::move(a_oNewDescriptors);
    else if (!parseDescriptors(oSettings.m_oDescriptors, oLayout))
        return false;

    std::uint8_t ui8Configuration = 0;
    // A negative setting picks the first configuration, 0 leaves the device unconfigured, and a
    // positive one must exist in the descriptors. Byte 5 of a configuration descriptor is its
    // bConfigurationValue.
    if (oSettings.m_iActiveConfiguration < 0)
    {
        if (!oLayout.m_oConfigurationBlobs.empty())
            ui8Configuration = oLayout.m_oConfigurationBlobs.front()[5];
    }
    else if (oSettings.m_iActiveConfiguration > 0)
    {
        if (oSettings.m_iActiveConfiguration > 255 ||
            !oLayout.hasConfiguration(static_cast<std::uint8_t>(oSettings.m_iActiveConfiguration)))
            return false;
        ui8Configuration = static_cast<std::uint8_t>(oSettings.m_iActiveConfiguration);
    }

    char acSysPath[96];
    // Bus 1, port 2 ends in usb1/1-2. The path is made from the port and not from the address, so
    // it stays the same when the device comes back under a new address.
    std::snprintf(acSysPath, sizeof acSysPath, "/sys/devices/pci0000:00/0000:00:14.0/usb%u/%u-%u",
                  oSettings.m_ui8Bus, oSettings.m_ui8Bus, oSettings.m_ui8Port);
    const std::string strBusPath = busPath(oSettings.m_ui8Bus, a_ui8NewAddress);
    const std::string strNode = "/dev/" + strBusPath;

    unsigned uiGeneration = 0;
    {
        std::lock_guard<std::mutex> oLock(poCore->m_oMutex);
        poCore->m_oSettings = oSettings;
        poCore->m_oLayout = oLayout;
        poCore->m_ui8Configuration = ui8Configuration;
        // A fresh plug binds the configured drivers again, whatever a client had detached before.
        poCore->m_oDrivers = oSettings.m_oKernelDrivers;
        poCore->m_oDetached.clear();
        poCore->m_strSysPath = acSysPath;
        poCore->m_strNode = strNode;
        poCore->m_bPlugged = true;
        uiGeneration = ++poCore->m_uiGeneration;
        // Called under the device's lock and before the node is created, so the handler hears of
        // the plug ahead of the requests that come with it.
        poCore->m_poHandler->onPlugged();
    }

    // The handler must be in place before the node exists: libusb may open
    // it as soon as it hears of the device.
    UMockdevIoctlBase* poIoctl = nullptr;
    GError* poError = nullptr;
    bool bOk = false;
    {
        CUncheckedByTsan oUnchecked;
        poIoctl = umockdev_ioctl_base_new();
        g_signal_connect_data(poIoctl, "handle-ioctl", G_CALLBACK(onHandleIoctl),
                              new CClosureData{poCore, uiGeneration}, freeClosureData, GConnectFlags(0));
        g_signal_connect_data(poIoctl, "client-connected", G_CALLBACK(onClientConnected),
                              new CClosureData{poCore, uiGeneration}, freeClosureData, GConnectFlags(0));
        bOk = umockdev_testbed_attach_ioctl(m_poTestbed, strNode.c_str(), poIoctl, &poError);
    }
    if (!bOk)
        logError("attaching the ioctl handler", poError);

    if (bOk)
    {
        char acBus[8];
        char acAddress[8];
        std::snprintf(acBus, sizeof acBus, "%03u", oSettings.m_ui8Bus);
        std::snprintf(acAddress, sizeof acAddress, "%03u", a_ui8NewAddress);
        const std::vector<std::uint8_t>& oBlob = oSettings.m_oDescriptors;
        char acIds[64];
        // The device descriptor holds the vendor id at bytes 8 and 9 and the product id at 10 and
        // 11, low byte first: 34 12 gives 1234.
        std::snprintf(acIds, sizeof acIds, "%04x", oBlob[8] | (oBlob[9] << 8));
        const std::string strVendor = acIds;
        std::snprintf(acIds, sizeof acIds, "%04x", oBlob[10] | (oBlob[11] << 8));
        const std::string strProduct = acIds;

        std::string strText;
        // Skips the leading "/sys", which umockdev's device paths leave out.
        strText += "P: " + std::string(acSysPath + 4) + "\n";
        strText += "N: " + strBusPath + "\n";
        strText += "E: SUBSYSTEM=usb\n";
        strText += "E: DEVTYPE=usb_device\n";
        strText += "E: DRIVER=usb\n";
        strText += "E: DEVNAME=" + strNode + "\n";
        strText += std::string("E: BUSNUM=") + acBus + "\n";
        strText += std::string("E: DEVNUM=") + acAddress + "\n";
        // The escaped backslash and n stay in the text, and umockdev turns them into the newline
        // at the end of the attribute's value. The real newline after them ends the line of the
        // description.
        strText += "A: busnum=" + std::to_string(oSettings.m_ui8Bus) + "\\n\n";
        strText += "A: devnum=" + std::to_string(a_ui8NewAddress) + "\\n\n";
        strText += std::string("A: speed=") + speedText(oSettings.m_eSpeed) + "\\n\n";
        strText += "A: idVendor=" + strVendor + "\\n\n";
        strText += "A: idProduct=" + strProduct + "\\n\n";
        strText += "A: bNumConfigurations=" + std::to_string(oLayout.m_ui8NumConfigurations) + "\\n\n";
        strText += "A: bConfigurationValue=" +
                   (ui8Configuration == 0 ? std::string() : std::to_string(ui8Configuration) + "\\n") + "\n";
        strText += "H: descriptors=" + hexText(oBlob) + "\n";

        // add_from_string, not add_device: only the former creates the node.
        CUncheckedByTsan oUnchecked;
        bOk = umockdev_testbed_add_from_string(m_poTestbed, strText.c_str(), &poError);
        if (!bOk)
        {
            logError("adding the device", poError);
            GError* poDetachError = nullptr;
            // The handler was attached before the device was added, so it has to come off again.
            // When the attach itself failed there is nothing to detach, and this block is not
            // reached.
            if (!umockdev_testbed_detach_ioctl(m_poTestbed, strNode.c_str(), &poDetachError))
                logError("detaching the ioctl handler", poDetachError);
        }
    }

    if (!bOk)
    {
        {
            CUncheckedByTsan oUnchecked;
            g_object_unref(poIoctl);
        }
        // Counting on once more makes a client that connected during the failed attempt outdated,
        // and the closures made for it with it.
        std::lock_guard<std::mutex> oLock(poCore->m_oMutex);
        poCore->m_bPlugged = false;
        ++poCore->m_uiGeneration;
        poCore->m_strNode.clear();
        return false;
    }
    poCore->m_poIoctl = poIoctl;
    return true;
}

// Only queues the work: true means that the jobs were accepted, not that the device exists or that
// plugging it will succeed. With a delay of 100 and an absence of 50, the unplug is due 100 ms and
// the plug 150 ms from now. The absence counts from when the unplug is due, not from when it is
// done.
bool CBedState::schedule(int a_iDevice, bool a_bReplug, std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs,
                         std::uint32_t a_ui32AbsentMs, std::vector<std::uint8_t> a_oNewDescriptors)
{
    std::lock_guard<std::mutex> oLock(m_oJobMutex);
    // Keeps a thread from being started once the bed is on its way down.
    if (m_bStopJobs)
        return false;
    const TClock::time_point oUnplugAt = TClock::now() + std::chrono::milliseconds(a_ui32DelayMs);
    CJob oUnplug;
    oUnplug.m_iDevice = a_iDevice;
    m_oJobs.emplace(oUnplugAt, std::move(oUnplug));
    if (a_bReplug)
    {
        CJob oPlug;
        oPlug.m_iDevice = a_iDevice;
        oPlug.m_bPlug = true;
        oPlug.m_ui8Address = a_ui8NewAddress;
        oPlug.m_oDescriptors = std::move(a_oNewDescriptors);
        m_oJobs.emplace(oUnplugAt + std::chrono::milliseconds(a_ui32AbsentMs), std::move(oPlug));
    }
    // The thread starts with the first job and then serves later ones until stopJobs.
    if (!m_oJobThread.joinable())
        m_oJobThread = std::thread([this] { runJobs(); });
    m_oJobCondition.notify_all();
    return true;
}

// True as soon as the queue is empty and no job is under way, which is at once when nothing was
// scheduled; false when the time runs out first. Whether the jobs succeeded is not reported.
bool CBedState::waitForScheduled(std::uint32_t a_ui32TimeoutMs)
{
    std::unique_lock<std::mutex> oLock(m_oJobMutex);
    return m_oJobCondition.wait_for(oLock, std::chrono::milliseconds(a_ui32TimeoutMs),
                                    [this] { return m_oJobs.empty() && !m_bJobRunning; });
}

// Drops the jobs still queued and waits for one that is running. That job may need m_oMutex, so
// the caller must not hold it.
void CBedState::stopJobs()
{
    {
        std::lock_guard<std::mutex> oLock(m_oJobMutex);
        m_bStopJobs = true;
        m_oJobs.clear();
        m_oJobCondition.notify_all();
    }
    // Joined outside the lock, because runJobs takes m_oJobMutex again before it can leave its
    // loop.
    if (m_oJobThread.joinable())
        m_oJobThread.join();
}

// m_oJobMutex is given up while a job runs, so others can schedule and wait meanwhile, and this
// thread does not hold it together with the bed's lock. After each wait the loop starts over and
// looks at the stop flag and the queue again.
void CBedState::runJobs()
{
    std::unique_lock<std::mutex> oLock(m_oJobMutex);
    while (!m_bStopJobs)
    {
        if (m_oJobs.empty())
        {
            m_oJobCondition.wait(oLock);
            continue;
        }
        const auto oFirst = m_oJobs.begin();
        if (oFirst->first > TClock::now())
        {
            // An earlier job may be queued during the wait, so the first entry is looked up again
            // afterwards.
            m_oJobCondition.wait_until(oLock, oFirst->first);
            continue;
        }
        // Moved out before the erase, which destroys the entry.
        CJob oJob = std::move(oFirst->second);
        m_oJobs.erase(oFirst);
        // Set in the same hold of the lock that removes the job. Otherwise waitForScheduled could
        // find the queue empty and return while the job has yet to run.
        m_bJobRunning = true;
        oLock.unlock();
        {
            // What the calls return is dropped: a job for a device that is meanwhile in the wanted
            // state simply does nothing.
            std::lock_guard<std::mutex> oBedLock(m_oMutex);
            if (oJob.m_bPlug)
                plugLocked(oJob.m_iDevice, oJob.m_ui8Address, std::move(oJob.m_oDescriptors));
            else
                unplugLocked(oJob.m_iDevice);
        }
        oLock.lock();
        m_bJobRunning = false;
        m_oJobCondition.notify_all();
    }
}

CUsbTestBed::CUsbTestBed()
    : m_poState(std::make_shared<CBedState>())
{
    // Held to the end of the constructor, so that two threads cannot both find no bed alive and
    // create one each.
    std::lock_guard<std::mutex> oLive(g_oLiveMutex);
    if (g_bBedAlive)
    {
        std::fprintf(stderr, "usbmock: a second test bed while one lives is not mocked\n");
        return;
    }
    {
        CUncheckedByTsan oUnchecked;
        m_poState->m_poTestbed = umockdev_testbed_new();
        // Asked only now: umockdev caches the answer, and it is true only
        // while a test bed redirects /sys.
        m_poState->m_bMocked = m_poState->m_poTestbed && umockdev_in_mock_environment();
        if (m_poState->m_poTestbed)
        {
            gchar* pcRootDir = umockdev_testbed_get_root_dir(m_poState->m_poTestbed);
            m_poState->m_strRootDir = pcRootDir;
            g_free(pcRootDir);
        }
    }
    g_bBedAlive = m_poState->m_poTestbed != nullptr;
    g_bLiveMocked = m_poState->m_bMocked;
}

// The job thread stops first, so that it plugs nothing in behind the loops below. Then the serial
// nodes and the devices are detached, and the test bed itself goes last.
CUsbTestBed::~CUsbTestBed()
{
    m_poState->stopJobs();
    UMockdevTestbed* poTestbed = nullptr;
    {
        std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
        for (const auto& oNode : m_poState->m_oSerialNodes)
        {
            CUncheckedByTsan oUnchecked;
            GError* poError = nullptr;
            if (m_poState->m_poTestbed &&
                !umockdev_testbed_detach_ioctl(m_poState->m_poTestbed, oNode.first.c_str(), &poError))
                logError("detaching the ioctl handler", poError);
            g_object_unref(oNode.second);
        }
        m_poState->m_oSerialNodes.clear();
        for (const std::shared_ptr<CDeviceCore>& poCore : m_poState->m_oDevices)
        {
            std::shared_ptr<CDeviceHandler> poHandler;
            std::string strNode;
            {
                std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
                // Ends the plug as an unplug does, but sends no uevent and does not take the node
                // away first.
                poCore->m_bPlugged = false;
                ++poCore->m_uiGeneration;
                poCore->disconnectClients();
                // umockdev's worker may hold the device record well past the
                // bed (for as long as a node stays open, and on a loaded
                // machine until it gets round to a close): the handler must
                // not go with it, on that thread, after whatever the test
                // made it answer for.
                poHandler = std::move(poCore->m_poHandler);
                strNode = poCore->m_strNode;
            }
            {
                // Cutting the link frees the handler for use with another bed, since addDevice
                // refuses one whose bed is still alive. The device's lock has been given back by
                // now, so it is not held together with the link lock.
                std::lock_guard<std::mutex> oLinkLock(poHandler->m_oLinkMutex);
                poHandler->m_poBed.reset();
                poHandler->m_iDevice = -1;
            }
            if (poCore->m_poIoctl)
            {
                CUncheckedByTsan oUnchecked;
                GError* poError = nullptr;
                if (m_poState->m_poTestbed &&
                    !umockdev_testbed_detach_ioctl(m_poState->m_poTestbed, strNode.c_str(), &poError))
                    logError("detaching the ioctl handler", poError);
                g_object_unref(poCore->m_poIoctl);
                poCore->m_poIoctl = nullptr;
            }
        }
        // Waits for an attribute write in progress. A later setAttribute finds a null test bed and
        // writes nothing.
        std::lock_guard<std::mutex> oFilesLock(m_poState->m_oFilesMutex);
        poTestbed = m_poState->m_poTestbed;
        m_poState->m_poTestbed = nullptr;
    }
    // Outside the lock: a late request of umockdev's worker may still wait
    // for it while the test bed winds its worker down.
    if (poTestbed)
    {
        {
            CUncheckedByTsan oUnchecked;
            g_object_unref(poTestbed);
        }
        // Cleared only after the test bed is released, so a new one cannot start beside the old. A
        // second bed that never had a test bed does not get here and leaves the flag of the live
        // one alone.
        std::lock_guard<std::mutex> oLive(g_oLiveMutex);
        g_bBedAlive = false;
    }
}

bool CUsbTestBed::isMocked() const
{
    return m_poState->m_bMocked;
}

bool CUsbTestBed::isPreloadActive()
{
    {
        std::lock_guard<std::mutex> oLive(g_oLiveMutex);
        if (g_bBedAlive)
            return g_bLiveMocked;
    }
    // With no bed alive, a temporary one finds out. The lock must be free by now because the
    // constructor takes it itself. While a bed lives its answer is used instead, as a second bed
    // would not be mocked.
    CUsbTestBed oProbe;
    return oProbe.isMocked();
}

int CUsbTestBed::addDevice(const CMockDeviceSettings& a_oSettings, std::shared_ptr<CDeviceHandler> a_poHandler)
{
    CDescriptorLayout oLayout;
    if (!a_poHandler || !m_poState->m_bMocked || a_oSettings.m_ui8Bus == 0 ||
        !parseDescriptors(a_oSettings.m_oDescriptors, oLayout))
        return -1;
    {
        std::lock_guard<std::mutex> oLinkLock(a_poHandler->m_oLinkMutex);
        if (!a_poHandler->m_poBed.expired())
            return -1; // one handler plays one device
    }

    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    CMockDeviceSettings oSettings = a_oSettings;
    std::set<std::uint8_t> oPortsTaken;
    // Unplugged devices count too. They keep their port for a replug, and with it their sysfs
    // path.
    for (const std::shared_ptr<CDeviceCore>& poOther : m_poState->m_oDevices)
    {
        std::lock_guard<std::mutex> oCoreLock(poOther->m_oMutex);
        if (poOther->m_oSettings.m_ui8Bus == oSettings.m_ui8Bus)
            oPortsTaken.insert(poOther->m_oSettings.m_ui8Port);
    }
    // Port 0 asks for the lowest free one: with 1 and 2 taken it becomes 3. The search stops at
    // 255, and the check below then refuses the device if that port is taken as well.
    if (oSettings.m_ui8Port == 0)
    {
        oSettings.m_ui8Port = 1;
        while (oPortsTaken.count(oSettings.m_ui8Port) != 0 && oSettings.m_ui8Port < 255)
            ++oSettings.m_ui8Port;
    }
    if (oPortsTaken.count(oSettings.m_ui8Port) != 0)
        return -1;

    auto poCore = std::make_shared<CDeviceCore>();
    poCore->m_iId = static_cast<int>(m_poState->m_oDevices.size());
    poCore->m_poHandler = a_poHandler;
    poCore->m_oSettings = oSettings;
    poCore->m_poBed = m_poState;
    m_poState->m_oDevices.push_back(poCore);
    // The record has to be in the list because plugLocked looks it up by id. The bed's lock is
    // held throughout, so it is still the last entry if it must be removed again.
    if (!m_poState->plugLocked(poCore->m_iId, oSettings.m_ui8Address, {}))
    {
        m_poState->m_oDevices.pop_back();
        return -1;
    }
    // Linked only after the plug succeeded, so a failed call leaves the handler free for another
    // attempt.
    std::lock_guard<std::mutex> oLinkLock(a_poHandler->m_oLinkMutex);
    a_poHandler->m_poBed = m_poState;
    a_poHandler->m_iDevice = poCore->m_iId;
    return poCore->m_iId;
}

// Settings that have no parameter here, such as port and kernel drivers, keep the defaults of
// CMockDeviceSettings.
int CUsbTestBed::addDevice(std::uint8_t a_ui8Bus, std::uint8_t a_ui8Address, std::vector<std::uint8_t> a_oDescriptors,
                           ESpeed a_eSpeed, std::shared_ptr<CDeviceHandler> a_poHandler)
{
    CMockDeviceSettings oSettings;
    oSettings.m_ui8Bus = a_ui8Bus;
    oSettings.m_ui8Address = a_ui8Address;
    oSettings.m_eSpeed = a_eSpeed;
    oSettings.m_oDescriptors = std::move(a_oDescriptors);
    return addDevice(oSettings, std::move(a_poHandler));
}

// Returns after the node has gone and umockdev's worker has caught up with its connections. It
// must not be called from a handler's transfer or claim callback: that runs under the device's
// lock, which the unplug needs as well.
bool CUsbTestBed::unplugDevice(int a_iDevice)
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    return m_poState->unplugLocked(a_iDevice);
}

bool CUsbTestBed::plugDevice(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors)
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    return m_poState->plugLocked(a_iDevice, a_ui8NewAddress, std::move(a_oNewDescriptors));
}

// Both steps happen in one hold of the bed's lock, so no other call of the bed gets in between. If
// the plug fails, the device stays unplugged.
bool CUsbTestBed::replugDevice(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors)
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    return m_poState->unplugLocked(a_iDevice) &&
           m_poState->plugLocked(a_iDevice, a_ui8NewAddress, std::move(a_oNewDescriptors));
}

bool CUsbTestBed::scheduleReplug(int a_iDevice, std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs,
                                 std::uint32_t a_ui32AbsentMs, std::vector<std::uint8_t> a_oNewDescriptors)
{
    return m_poState->schedule(a_iDevice, true, a_ui8NewAddress, a_ui32DelayMs, a_ui32AbsentMs,
                               std::move(a_oNewDescriptors));
}

bool CUsbTestBed::scheduleUnplug(int a_iDevice, std::uint32_t a_ui32DelayMs)
{
    // The address, the absence and the descriptors belong to the replug and go unused without one.
    return m_poState->schedule(a_iDevice, false, 0, a_ui32DelayMs, 0, {});
}

bool CUsbTestBed::waitForScheduled(std::uint32_t a_ui32TimeoutMs)
{
    return m_poState->waitForScheduled(a_ui32TimeoutMs);
}

// Puts a tty below a plugged USB device and returns the descriptor on which the test plays the
// other end, or -1. The USB device's own state is only read, not changed.
int CUsbTestBed::addSerialPort(int a_iDevice, const CSerialPortSettings& a_oPort)
{
    // The name becomes one component of the /dev and sysfs paths, so it must not be empty or
    // contain a slash.
    if (a_oPort.m_strName.empty() || a_oPort.m_strName.find('/') != std::string::npos)
        return -1;
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore || !m_poState->m_poTestbed)
        return -1;
    std::string strDeviceSysPath;
    std::uint8_t ui8Port = 0;
    std::uint8_t ui8Bus = 0;
    {
        std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
        if (!poCore->m_bPlugged)
            return -1;
        strDeviceSysPath = poCore->m_strSysPath;
        ui8Bus = poCore->m_oSettings.m_ui8Bus;
        ui8Port = poCore->m_oSettings.m_ui8Port;
    }
    const std::string strNode = "/dev/" + a_oPort.m_strName;
    // Serial nodes are not removed before the bed ends, not even when their USB device is
    // unplugged, so a name can be used once per bed.
    for (const auto& oNode : m_poState->m_oSerialNodes)
    {
        if (oNode.first == strNode)
            return -1;
    }

    char acIds[16];
    std::snprintf(acIds, sizeof acIds, "%04x", a_oPort.m_ui16VendorId);
    const std::string strVendor = acIds;
    std::snprintf(acIds, sizeof acIds, "%04x", a_oPort.m_ui16ProductId);
    const std::string strProduct = acIds;
    // Named as the kernel names an interface: 1-2:1.0 is bus 1, port 2, configuration 1, interface
    // 0.
    const std::string strInterface =
        std::to_string(ui8Bus) + "-" + std::to_string(ui8Port) + ":1.0";
    // Below the USB device, as the kernel's usb-serial drivers place it;
    // strip the leading "/sys".
    const std::string strSysPath = strDeviceSysPath.substr(4) + "/" + strInterface + "/" + a_oPort.m_strName +
                                   "/tty/" + a_oPort.m_strName;
    // Major 4: the preload's isatty() answers true only for that.
    const unsigned uiMinor = 64 + static_cast<unsigned>(m_poState->m_oSerialNodes.size());
    std::string strText;
    strText += "P: " + strSysPath + "\n";
    strText += "N: " + a_oPort.m_strName + "\n";
    strText += "E: DEVNAME=" + strNode + "\n";
    strText += "E: SUBSYSTEM=tty\n";
    strText += "E: MAJOR=4\n";
    // The first tty gets 64, the next 65. Numbers do not repeat because the list they are counted
    // from does not shrink while the bed lives.
    strText += "E: MINOR=" + std::to_string(uiMinor) + "\n";
    strText += "E: ID_BUS=usb\n";
    strText += "E: ID_VENDOR=" + udevText(a_oPort.m_strManufacturer) + "\n";
    strText += "E: ID_VENDOR_ID=" + strVendor + "\n";
    strText += "E: ID_MODEL=" + udevText(a_oPort.m_strModel) + "\n";
    strText += "E: ID_MODEL_ID=" + strProduct + "\n";
    strText += "A: dev=4:" + std::to_string(uiMinor) + "\\n\n";

    CUncheckedByTsan oUnchecked;
    UMockdevIoctlBase* poIoctl = umockdev_ioctl_base_new();
    g_signal_connect(poIoctl, "handle-ioctl", G_CALLBACK(onPassThroughIoctl), nullptr);
    GError* poError = nullptr;
    // Before the node exists, as for the USB nodes.
    if (!umockdev_testbed_attach_ioctl(m_poState->m_poTestbed, strNode.c_str(), poIoctl, &poError))
    {
        logError("attaching the tty's ioctl handler", poError);
        g_object_unref(poIoctl);
        return -1;
    }
    if (!umockdev_testbed_add_from_string(m_poState->m_poTestbed, strText.c_str(), &poError))
    {
        logError("adding the tty", poError);
        GError* poDetachError = nullptr;
        if (!umockdev_testbed_detach_ioctl(m_poState->m_poTestbed, strNode.c_str(), &poDetachError))
            logError("detaching the tty's ioctl handler", poDetachError);
        g_object_unref(poIoctl);
        return -1;
    }
    // The entry keeps the reference to the ioctl handler, which the bed's destructor gives back
    // after detaching it.
    m_poState->m_oSerialNodes.emplace_back(strNode, poIoctl);
    return umockdev_testbed_get_dev_fd(m_poState->m_poTestbed, strNode.c_str());
}

bool CUsbTestBed::isPlugged(int a_iDevice) const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore)
        return false;
    std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
    return poCore->m_bPlugged;
}

// After an unplug this is still the last address the device had. 0 means that the id is unknown.
std::uint8_t CUsbTestBed::deviceAddress(int a_iDevice) const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore)
        return 0;
    std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
    return poCore->m_oSettings.m_ui8Address;
}

// 0 stands for an unknown id as well as for an unconfigured device. An unplug leaves the last
// value in place.
std::uint8_t CUsbTestBed::activeConfiguration(int a_iDevice) const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore)
        return 0;
    std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
    return poCore->m_ui8Configuration;
}

// Answers as the USBDEVFS_GETDRIVER request does: a client's claim shows as usbfs, then comes the
// bound kernel driver. The text is empty when there is neither or the id is unknown.
std::string CUsbTestBed::kernelDriver(int a_iDevice, std::uint8_t a_ui8Interface) const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore)
        return std::string();
    std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
    if (poCore->claimOwner(a_ui8Interface) != nullptr)
        return "usbfs";
    const auto oDriver = poCore->m_oDrivers.find(a_ui8Interface);
    return oDriver == poCore->m_oDrivers.end() ? std::string() : oDriver->second;
}

// Empty for an unknown id and after an unplug; a replug under another address gives another path.
std::string CUsbTestBed::deviceNode(int a_iDevice) const
{
    std::lock_guard<std::mutex> oLock(m_poState->m_oMutex);
    std::shared_ptr<CDeviceCore> poCore = m_poState->deviceLocked(a_iDevice);
    if (!poCore)
        return std::string();
    std::lock_guard<std::mutex> oCoreLock(poCore->m_oMutex);
    return poCore->m_strNode;
}

} // namespace NUsbMock
