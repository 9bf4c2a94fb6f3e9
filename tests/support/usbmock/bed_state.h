#ifndef QFT_TESTS_USBMOCK_BED_STATE_H
#define QFT_TESTS_USBMOCK_BED_STATE_H

// Inside of CUsbTestBed, shared with CDeviceHandler; not for tests.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <umockdev.h>

#include "usbmock/test_bed.h"

namespace NUsbMock
{

class CDeviceCore;

class CBedState : public std::enable_shared_from_this<CBedState>
{
public:
    CBedState() = default;
    CBedState(const CBedState&) = delete;
    CBedState& operator=(const CBedState&) = delete;
    ~CBedState();

    // Queues an unplug (and for a replug the plug after it) for the job
    // thread; callable from any thread, also from inside a device callback.
    bool schedule(int a_iDevice, bool a_bReplug, std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs,
                  std::uint32_t a_ui32AbsentMs, std::vector<std::uint8_t> a_oNewDescriptors);
    bool waitForScheduled(std::uint32_t a_ui32TimeoutMs);
    void stopJobs();

    // The caller holds m_oMutex. An unplug waits for umockdev's worker (see
    // takeNodeAway in test_bed.cpp).
    bool unplugLocked(int a_iDevice);
    bool plugLocked(int a_iDevice, std::uint8_t a_ui8NewAddress, std::vector<std::uint8_t> a_oNewDescriptors);
    std::shared_ptr<CDeviceCore> deviceLocked(int a_iDevice) const;
    // Writes a sysfs attribute of a device while it is still plugged in
    // under a_uiGeneration; takes m_oFilesMutex itself. Called on
    // umockdev's worker.
    void setAttribute(const std::shared_ptr<CDeviceCore>& a_poCore, unsigned a_uiGeneration, const char* a_pcName,
                      const std::string& a_strValue);

    // Serialises every test bed call and guards m_oDevices. Its holder may
    // wait for umockdev's worker, which never takes it.
    mutable std::mutex m_oMutex;
    // Held while a device's files go (its generation ends with them) and
    // while the worker writes an attribute, so that it never writes into a
    // directory that is being removed; never held while waiting for the
    // worker. Taken after m_oMutex, before a device's lock.
    std::mutex m_oFilesMutex;
    // Set and cleared under m_oMutex and m_oFilesMutex both.
    UMockdevTestbed* m_poTestbed = nullptr;
    // The test bed's directory: a node /dev/X is the file m_strRootDir + "/dev/X".
    std::string m_strRootDir;
    bool m_bMocked = false;
    std::vector<std::shared_ptr<CDeviceCore>> m_oDevices;
    // tty nodes of serial adapters and their pass-through ioctl handlers.
    std::vector<std::pair<std::string, UMockdevIoctlBase*>> m_oSerialNodes;

private:
    struct CJob
    {
        int m_iDevice = -1;
        bool m_bPlug = false;
        std::uint8_t m_ui8Address = 0;
        std::vector<std::uint8_t> m_oDescriptors;
    };
    using TClock = std::chrono::steady_clock;

    void runJobs();
    // Ends the device's generation and takes its node and sysfs directory
    // away; returns a descriptor of the node opened just before, or -1.
    int takeNodeAway(CDeviceCore& a_roCore, const std::string& a_strSysPath, const std::string& a_strNode);
    // Detaches the node's ioctl handler once umockdev has accepted every
    // connection made to it, the one of a_iLastClient last.
    void detachWhenAllAccepted(const std::string& a_strNode, int a_iLastClient);

    std::mutex m_oJobMutex;
    std::condition_variable m_oJobCondition;
    // Ordered by due time, then by the order they were asked for.
    std::multimap<TClock::time_point, CJob> m_oJobs;
    bool m_bJobRunning = false;
    bool m_bStopJobs = false;
    std::thread m_oJobThread;
};

} // namespace NUsbMock

#endif
