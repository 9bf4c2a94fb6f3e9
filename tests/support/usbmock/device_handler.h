#ifndef QFT_TESTS_USBMOCK_DEVICE_HANDLER_H
#define QFT_TESTS_USBMOCK_DEVICE_HANDLER_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace NUsbMock
{

class CBedState;

// The 8 setup bytes of a control transfer, decoded.
struct CSetupPacket
{
    std::uint8_t m_ui8RequestType = 0;
    std::uint8_t m_ui8Request = 0;
    std::uint16_t m_ui16Value = 0;
    std::uint16_t m_ui16Index = 0;
    std::uint16_t m_ui16Length = 0;

    bool isDeviceToHost() const { return (m_ui8RequestType & 0x80) != 0; }
    std::uint8_t type() const { return m_ui8RequestType & 0x60; }      // 0 standard, 0x20 class, 0x40 vendor
    std::uint8_t recipient() const { return m_ui8RequestType & 0x1F; } // 0 device, 1 interface, 2 endpoint
};

// How a simulated device ends one transfer.
enum EStatus
{
    E_STATUS_OK,        // done; m_ui32Length bytes of data stage
    E_STATUS_STALL,     // the device stalls: LIBUSB_ERROR_PIPE
    E_STATUS_NO_DEVICE, // the device went away during it: LIBUSB_ERROR_NO_DEVICE
    E_STATUS_TIMEOUT,   // never answered: ends when the host gives up (LIBUSB_ERROR_TIMEOUT)
    E_STATUS_IO_ERROR   // protocol error on the wire: LIBUSB_ERROR_IO
};

struct CTransferResult
{
    EStatus m_eStatus = E_STATUS_STALL;
    std::uint32_t m_ui32Length = 0;

    static CTransferResult ok(std::uint32_t a_ui32Length) { return {E_STATUS_OK, a_ui32Length}; }
    static CTransferResult stall() { return {E_STATUS_STALL, 0}; }
    static CTransferResult noDevice() { return {E_STATUS_NO_DEVICE, 0}; }
    static CTransferResult timeout() { return {E_STATUS_TIMEOUT, 0}; }
    static CTransferResult ioError() { return {E_STATUS_IO_ERROR, 0}; }
};

// The simulated device behind one mocked USB device node. The test bed
// calls it from umockdev's worker thread, one call at a time per device,
// while it holds that device's lock: a test that reads state the handler
// writes must guard that state itself (or use atomics).
//
// The on... notifications return 0 to accept the request, or a positive
// errno value the ioctl then fails with (as the kernel would report it),
// e.g. EINVAL, EBUSY or EPIPE. They are called only for requests the
// device's descriptors allow (an alternate setting that exists, ...).
class CDeviceHandler
{
public:
    CDeviceHandler() = default;
    CDeviceHandler(const CDeviceHandler&) = delete;
    CDeviceHandler& operator=(const CDeviceHandler&) = delete;
    virtual ~CDeviceHandler();

    // One control transfer on endpoint 0. a_pui8Data holds
    // a_oSetup.m_ui16Length bytes: the host's data for an OUT transfer;
    // zeros for an IN transfer, to be filled by the device (a longer
    // length in the result is cut to wLength). An OUT data stage that ends
    // E_STATUS_OK counts as taken whole, whatever length the result names.
    virtual CTransferResult controlTransfer(const CSetupPacket& a_oSetup, std::uint8_t* a_pui8Data) = 0;

    // A bulk or interrupt transfer; a_ui8Endpoint bit 7 tells the direction.
    // Devices without such endpoints keep the stalling default.
    virtual CTransferResult dataTransfer(std::uint8_t a_ui8Endpoint, std::uint8_t* a_pui8Data,
                                         std::uint32_t a_ui32Length);

    virtual int onClaimInterface(std::uint8_t a_ui8Interface);
    virtual void onReleaseInterface(std::uint8_t a_ui8Interface);
    virtual int onSetInterface(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting);
    // 0 means unconfigured.
    virtual int onSetConfiguration(std::uint8_t a_ui8Configuration);
    virtual int onReset();
    virtual void onKernelDriverDetached(std::uint8_t a_ui8Interface);
    virtual void onKernelDriverAttached(std::uint8_t a_ui8Interface);
    virtual int onClearHalt(std::uint8_t a_ui8Endpoint);
    // The device is being plugged in (the first time too): the requests
    // that follow come from its new node. Called before that node appears.
    virtual void onPlugged();
    // The host gave up on a transfer that the device left unanswered
    // (E_STATUS_TIMEOUT) and discarded it: for a device that wants to know
    // how long the host waited.
    virtual void onTransferGivenUp();

protected:
    // Re-enumeration as a real device does it on its own (after a DFU
    // detach, a reset or a manifestation): after a_ui32DelayMs the device
    // is unplugged, and a_ui32AbsentMs later it comes back under
    // a_ui8NewAddress, with a_oNewDescriptors when they are not empty.
    // Safe to call from inside any callback; runs on the test bed's own
    // thread. False when the handler belongs to no test bed.
    bool requestReplug(std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs = 0,
                       std::uint32_t a_ui32AbsentMs = 0, std::vector<std::uint8_t> a_oNewDescriptors = {});
    // The device goes away for good after a_ui32DelayMs.
    bool requestUnplug(std::uint32_t a_ui32DelayMs = 0);

private:
    friend class CUsbTestBed;
    friend class CBedState;

    std::mutex m_oLinkMutex;
    std::weak_ptr<CBedState> m_poBed;
    int m_iDevice = -1;
};

} // namespace NUsbMock

#endif
