#ifndef QFT_TESTS_DEVICECONNECTION_THREAD_FIXTURE_H
#define QFT_TESTS_DEVICECONNECTION_THREAD_FIXTURE_H

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimerEvent>

#include <functional>
#include <gtest/gtest.h>

#include "deviceconnection/device_connection_thread.h"

namespace NDeviceConnectionTest
{

using NDeviceConnection::CDeviceConnectionThread;

// Reads the thread's inside for the tests. Lists and flags are read only
// while the worker is between states (substate E_SUBSTATE_NONE, which the
// worker sets last): the atomic substate orders its writes before our
// reads.
class CThreadInspector
{
public:
    static CDeviceConnectionThread::EState state() { return thread().m_eState.load(); }
    static CDeviceConnectionThread::ESubState subState() { return thread().m_eSubState.load(); }
    // True once the worker rests in a_eState.
    static bool restsIn(CDeviceConnectionThread::EState a_eState)
    {
        return subState() == CDeviceConnectionThread::E_SUBSTATE_NONE && state() == a_eState;
    }
    // Each reads the substate first: the worker's stores to it come after
    // its work, so the load orders that work before the read (also after
    // the thread ended, which QThread::wait shows TSan no sign of).
    static TDeviceList deviceList() { return settled().m_oDeviceList; }
    static TPortList portListAvailable() { return settled().m_oPortListAvailable; }
    static bool hasPortTask() { return settled().m_poPortTask != nullptr; }
    static bool portLinkConnected() { return settled().m_bPortLinkConnected; }
    static bool timerActive() { return thread().m_bTimerActive.load(); }

private:
    static CDeviceConnectionThread& thread() { return CDeviceConnectionThread::instance(); }
    static CDeviceConnectionThread& settled()
    {
        (void)thread().m_eSubState.load();
        return thread();
    }
};

struct SProgress
{
    int m_iValue;
    int m_iMaximum;
    int m_iMinimum;
    bool operator==(const SProgress& a_roOther) const
    {
        return m_iValue == a_roOther.m_iValue && m_iMaximum == a_roOther.m_iMaximum &&
               m_iMinimum == a_roOther.m_iMinimum;
    }
};

// Plays the main window towards the thread: its timeout timer (a repeating
// coarse 2000 ms timer per startTimeoutTimer, killed by killTimeoutTimer,
// each expiry to timeoutTimerSlot) and the receivers of the thread's
// signals, connected by signature as the main window connects them. It
// records what arrives, in order.
class CMainWindowStandIn : public QObject
{
    Q_OBJECT

public:
    CMainWindowStandIn();
    ~CMainWindowStandIn() override;

    // Names of the signals in the order they arrived ("portListUpdateReady",
    // "deviceListUpdateReady", "portLinkConnectionReady",
    // "portLinkDisconnectionReady", "portListUpdate_DevicesWithErrorDetected",
    // "errorInState", "startTimeoutTimer", "killTimeoutTimer").
    QList<QString> m_oEvents;
    // Progress values, each change once.
    QList<SProgress> m_oProgress;
    QList<TPortList> m_oPortLists;
    QList<TPortList> m_oErrorLists;
    QList<TDeviceList> m_oDeviceLists;
    QList<QString> m_oConnectedPorts;
    int m_iTimerStarts = 0;
    // Progress reports received, also those that changed nothing.
    int m_iProgressReports = 0;
    // Called on each startTimeoutTimer, after the timer started.
    std::function<void()> m_oOnTimerStart;

    int count(const QString& a_roEvent) const { return m_oEvents.count(a_roEvent); }
    // Waits (events running) until a_roEvent arrived a_iCount times.
    bool waitFor(const QString& a_roEvent, int a_iCount = 1, int a_iTimeoutMs = 30000);
    // Waits (events running) until the last progress is (100, 100, 0): the
    // worker reports it after a finished state, once it has let go of its
    // lock, so it can arrive after the state's own signal and state change.
    bool waitForFinishedProgress(int a_iTimeoutMs = 5000);
    // Waits (events running) for a progress report that comes after those
    // received so far. The worker ends every cycle with one, after the
    // cycle's signals: once it arrived, so has every signal the worker
    // sent in the cycle whose first signal has arrived.
    bool waitForNextProgressReport(int a_iTimeoutMs = 5000);

signals:
    void timeoutTimerEvent();

public slots:
    void onUpdateProgress(int a_iValue, int a_iMaximum, int a_iMinimum);
    void onPortListUpdateReady(TPortList a_oPortList);
    void onDeviceListUpdateReady(TDeviceList a_oDeviceList);
    void onPortListUpdateDevicesWithErrorDetected(TPortList a_oDevicesWithError);
    void onPortLinkConnectionReady(QString a_oPort);
    void onPortLinkDisconnectionReady();
    void onErrorInState(NDeviceConnection::CDeviceConnectionThread::EState a_eState);
    void startTimeoutTimer();
    void killTimeoutTimer();

protected:
    void timerEvent(QTimerEvent* a_poEvent) override;

private:
    QBasicTimer m_oTimer;
};

// Registers the meta-types as main does.
void registerMetaTypes();

// Starts the thread with a stand-in connected, and tears down as the main
// window does at quit: stop, one timeout tick, wait up to 10 s.
class CConnectionThreadTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Stops the thread as the main window does; true when it ended in time.
    bool quit();

    CDeviceConnectionThread& thread() { return CDeviceConnectionThread::instance(); }

    CMainWindowStandIn* m_poWindow = nullptr;
};

} // namespace NDeviceConnectionTest

#endif
