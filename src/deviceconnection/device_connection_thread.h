#ifndef QFT_DEVICECONNECTION_DEVICE_CONNECTION_THREAD_H
#define QFT_DEVICECONNECTION_DEVICE_CONNECTION_THREAD_H

#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>

#include "deviceconnection/device_info.h"
#include "utilities/mutex.h"

namespace NSerialStack
{
class COSSerialProtocolTask;
}

namespace qx_usb
{
namespace dfu
{
class DfuDevice;
}
} // namespace qx_usb

namespace NDeviceConnectionTest
{
class CThreadInspector;
}

namespace NDeviceConnection
{

// The one background thread of the application layer: it lists the ports
// at which devices can be reached (serial ports and USB DFU devices as
// "DFU_<bus address>" pseudo ports), searches listed or selected ports for
// devices, and opens or closes the serial port link to one device.
//
// The object lives in the GUI thread (it is never moved); only run() works
// in the thread of its own. The worker has no event loop: requests arrive
// as slots on the caller's thread and hand the work over through the state
// and substate (nextState); results leave the worker as signals, queued to
// their receivers. The only exception is portLinkDisconnectionReady from a
// slot that closes an open link: it is emitted on the caller's thread,
// before the slot returns.
//
// The main window constructs it through instance(), starts it, and at quit
// calls stop(), emits its timeout-timer signal once (timeoutTimerSlot) and
// waits for the thread. A stop() that comes after start() but before the
// worker runs still ends that start. Once stop() was called, the worker
// gives up the probe it is in (listening, or reading a device's values) as
// soon as the link attempt or the data-channel read in progress has ended.
class CDeviceConnectionThread : public QThread
{
    Q_OBJECT

public:
    enum EState
    {
        E_STATE_IDLE = 0x10,                 // nothing to do, no port link
        E_STATE_PORT_LINK_CONNECTED = 0x20,  // nothing to do, the port link is open
        E_STATE_UPDATE_PORT_LIST = 0x100,    // list the ports
        E_STATE_UPDATE_DEVICE_LIST = 0x1000, // search the scan list for devices
        E_STATE_CONNECT_PORT_LINK = 0x10000  // open the port link to the requested port
    };
    Q_ENUM(EState)

    enum ESubState
    {
        E_SUBSTATE_NONE = 0,  // the worker is not working on the state; a new one may be set
        E_SUBSTATE_ENTRY = 1, // just set; the worker has not begun it
        E_SUBSTATE_LOOP = 2,  // the worker repeats the state's step
        E_SUBSTATE_EXIT = 4   // the state's work is done; the worker ends it
    };

    // The process-wide object, constructed on the first call (on the GUI
    // thread) and destroyed at process exit; never null. It must be stopped
    // and waited for before the process exits.
    static CDeviceConnectionThread& instance();

    ~CDeviceConnectionThread() override;

    // Hides QThread::start (not virtual; the program starts the thread
    // through this class): a new run begins with no stop request left over
    // from the previous one. Does nothing while the thread runs.
    void start(Priority a_ePriority = InheritPriority);

    // Ends the worker after the cycle it is in; returns at once.
    void stop();

    // The translated "auto detect": first entry of every port list, and in
    // a selection the marker for all ports.
    QString autoDetectText() const;

signals:
    // Declared, never emitted.
    void errorInState(NDeviceConnection::CDeviceConnectionThread::EState a_eState);
    // End of each port listing, with the new list.
    void portListUpdateReady(TPortList a_oPortListAvailable);
    // End of each device search, with the devices found.
    void deviceListUpdateReady(TDeviceList a_oDeviceList);
    // The port link requested by doPortLinkConnection is up.
    void portLinkConnectionReady(QString a_oPort);
    // A state change closed an open port link, or the attempts to open it
    // were given up.
    void portLinkDisconnectionReady();
    // After portListUpdateReady, only when the listing met USB devices with
    // errors: one "DFU_<n>: <fault>" text per device.
    void portListUpdate_DevicesWithErrorDetected(TPortList devicesWithError);
    // Every cycle of the worker.
    void updateProgress(int a_iValue, int a_iMaximum, int a_iMinimum = 0);
    // The update-request listener begins a time window: start the 2000 ms
    // timer, whose ticks come back through timeoutTimerSlot.
    void startTimeoutTimer();
    // The listener stopped waiting: kill that timer.
    void killTimeoutTimer();

public slots:
    // All slots run on the caller's thread and return once the request is
    // handed over: they wait, processing events, until the worker has ended
    // the state it is in, or until the thread has ended. A request for the
    // state the worker is in is dropped; the worker ends a state before it
    // sends the state's result, so a request made on the result is carried
    // out.
    void doPortListUpdate();
    // Scans a_oPortListSelected, or every listed port when it is empty or
    // holds autoDetectText().
    void doDeviceListUpdate(TPortList a_oPortListSelected);
    void doPortLinkConnection(QString a_oPort);
    // Closes an open link (portLinkDisconnectionReady before returning).
    void doPortLinkDisconnection();
    // Ends the listener's current time window, unless the tick belongs to
    // an earlier window (see m_ui32TimerWindowsOpened).
    void timeoutTimerSlot();

protected:
    void run() override;

private slots:
    // Counts a startTimeoutTimer as the GUI thread receives it.
    void onTimeoutTimerStarted();

private:
    friend class NDeviceConnectionTest::CThreadInspector;

    CDeviceConnectionThread();
    CDeviceConnectionThread(const CDeviceConnectionThread&) = delete;
    CDeviceConnectionThread& operator=(const CDeviceConnectionThread&) = delete;

    // State hand-over (device_connection_thread.cpp).
    enum EHandOver
    {
        E_HANDOVER_NONE,
        E_HANDOVER_SCAN_LIST,
        E_HANDOVER_PORT
    };
    void nextState(EState a_eState, EHandOver a_eHandOver = E_HANDOVER_NONE, const TPortList& a_roScanList = TPortList(),
                   const QString& a_roPort = QString());
    // True while a request has to wait before it is handed over: the
    // worker is working on a state, or has been stopped and not yet ended.
    bool isWorkerBusy() const;
    // stop() was called: the worker gives up what it is doing.
    bool isStopping() const;
    // The worker's change to idle when it stops, under the state lock.
    void enterIdleOnStop();
    // Ends a working state from the worker, under the state lock.
    void endState(EState a_eState, int& a_riProgressValue, int& a_riProgressMaximum);
    void endDeviceListState(TDeviceList a_oDeviceList, int& a_riProgressValue, int& a_riProgressMaximum);
    void endConnectPortLinkState(int& a_riProgressValue, int& a_riProgressMaximum);
    void runCycle(int& a_riProgressValue, int& a_riProgressMaximum);
    void runDeviceListState(ESubState a_eSubState, int& a_riProgressValue, int& a_riProgressMaximum);
    void runConnectPortLinkState(ESubState a_eSubState, int& a_riProgressValue, int& a_riProgressMaximum);
    bool updateDeviceList();
    // A listening window: opened by the worker, it stays open until a tick
    // meant for it arrives (or the worker stops listening).
    void openTimerWindow();
    bool isTimerActive() const;

    // Serial port link and identification (port_link.cpp).
    bool doConnect();
    void doDisconnect();
    void disconnectPortLink();
    bool connectPort();
    quint32 identifyDevice(TDeviceInfo& a_roDeviceInfo);

    // Port listing (port_listing.cpp).
    void updatePortList(TPortList& devicesWithError);
    void updatePortListDfu(TPortList& devicesWithError);

    // Update-request listening (update_request_listener.cpp).
    quint32 checkForUpdateRequest();

    // DFU identification (dfu_identification.cpp).
    int identifyDfuDevice(TDeviceInfo& a_roDeviceInfo, qx_usb::dfu::DfuDevice& a_roDevice);
    quint32 checkDfuDevice(const QString& a_roPort);

    std::atomic<bool> m_bRunning;
    TPortList m_oPortListAvailable;
    TPortList m_oPortListScan;
    TPortList::const_iterator m_itPortScan;
    TDeviceList m_oDeviceList;
    QString m_oAutoDetect;
    QString m_oPort;
    bool m_bPortLinkConnected;
    NUtilities::CMutexShort m_oPortLinkMutex;
    quint32 m_ui32ConnectRetries;
    NSerialStack::COSSerialProtocolTask* m_poPortTask;
    std::atomic<EState> m_eState;
    std::atomic<ESubState> m_eSubState;
    NUtilities::CMutexShort m_oStateMutex;
    std::atomic<bool> m_bTimerActive;
    // The main window's timer runs one window after the other, and a tick
    // of an earlier window can reach timeoutTimerSlot late (queued while
    // the GUI thread was busy), after the worker opened the next one. The
    // worker counts the windows it opens; the GUI thread counts the
    // startTimeoutTimer signals it has received, through a queued
    // connection made before the main window's. A tick ends the open window
    // only when both counts agree: a tick cannot come from a timer started
    // for a window whose start the GUI thread has not yet received. Both
    // counts and the clearing of m_bTimerActive are under m_oTimerMutex.
    NUtilities::CMutexShort m_oTimerMutex;
    quint32 m_ui32TimerWindowsOpened;
    quint32 m_ui32TimerWindowsSeen;
    // A stop() while the thread runs (from start() on) sets it, and run()
    // reads it after setting m_bRunning: a stop that comes before the
    // worker's first instruction is not lost. start() clears it when it
    // begins a new run.
    std::atomic<bool> m_bStopRequested;
};

} // namespace NDeviceConnection

#endif
