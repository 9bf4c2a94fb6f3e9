#include "deviceconnection/device_connection_thread.h"

#include <QCoreApplication>
#include <QDebug>

#include "serial/data_handler.h"
#include "serial/os_serial_protocol_task.h"
#include "serial/serial_mux.h"
#include "utilities/os_wrapper.h"

namespace NDeviceConnection
{

namespace
{

QString hex8(quint32 a_ui32Value)
{
    return QStringLiteral("%1").arg(a_ui32Value, 8, 16, QLatin1Char('0'));
}

// A search probes a port at most this often: one probe and two repetitions.
constexpr quint32 SEARCH_REPETITIONS = 2;
constexpr int PROBES_PER_PORT = 3;
// A link connection makes this many attempts.
constexpr quint32 LINK_ATTEMPTS = 6;
constexpr int PROGRESS_DONE = 100;

} // namespace

CDeviceConnectionThread& CDeviceConnectionThread::instance()
{
    static CDeviceConnectionThread s_oInstance;
    return s_oInstance;
}

CDeviceConnectionThread::CDeviceConnectionThread()
    : QThread(nullptr)
    , m_bRunning(false)
    , m_oAutoDetect(tr("auto detect"))
    , m_bPortLinkConnected(false)
    , m_ui32ConnectRetries(0)
    , m_poPortTask(nullptr)
    , m_eState(E_STATE_IDLE)
    , m_eSubState(E_SUBSTATE_NONE)
    , m_bTimerActive(false)
    , m_ui32TimerWindowsOpened(0)
    , m_ui32TimerWindowsSeen(0)
    , m_bStopRequested(false)
{
    m_itPortScan = m_oPortListScan.constBegin();
    // Made before any receiver of the main window can connect, so that each
    // start reaches this count before it reaches the window's timer.
    connect(this, &CDeviceConnectionThread::startTimeoutTimer, this, &CDeviceConnectionThread::onTimeoutTimerStarted,
            Qt::QueuedConnection);
    // The results say nothing that could be acted on: each only reports
    // that the singleton exists.
    (void)NSerialMux::CSerialMux::instance().init();
    (void)NDataHandler::CDataHandler::instance()->init();
    (void)NSerialMux::CSerialMux::instance().attachToStack();
    (void)NDataHandler::CDataHandler::instance()->attach();
}

CDeviceConnectionThread::~CDeviceConnectionThread()
{
    // Stopped (and its link closed) before; a task left by a terminated
    // worker is still ours to release. QThread::wait orders the worker's
    // end before this, but where it finds the thread already done it says
    // so on Qt's own futex, which the thread checker does not see; reading
    // the worker's last store says the same in a way it does. (No lock: a
    // terminated worker may have died holding one.)
    (void)m_bRunning.load(std::memory_order_acquire);
    if (m_poPortTask != nullptr)
    {
        m_poPortTask->stopThread();
        delete m_poPortTask;
        m_poPortTask = nullptr;
    }
}

QString CDeviceConnectionThread::autoDetectText() const
{
    return m_oAutoDetect;
}

void CDeviceConnectionThread::start(Priority a_ePriority)
{
    // Cleared here, not where a run ends: a stop() that lands between the
    // end of the previous run's loop and the end of its thread must not end
    // this run.
    if (!isRunning())
        m_bStopRequested.store(false);
    QThread::start(a_ePriority);
}

void CDeviceConnectionThread::stop()
{
    // Only a stop of a started thread counts for the worker that has not
    // reached its loop yet; a stop while no thread runs must not end the
    // next start.
    if (isRunning())
        m_bStopRequested.store(true);
    m_bRunning.store(false);
    qDebug() << "CDeviceConnectionThread::stop( void ) requested";
}

void CDeviceConnectionThread::doPortListUpdate()
{
    qDebug() << "CDeviceConnectionThread::doPortListUpdate( void ) started";
    nextState(E_STATE_UPDATE_PORT_LIST);
}

void CDeviceConnectionThread::doDeviceListUpdate(TPortList a_oPortListSelected)
{
    qDebug() << "CDeviceConnectionThread::doDeviceListUpdate( TPortList const a_oPortListSelected ) started";
    nextState(E_STATE_UPDATE_DEVICE_LIST, E_HANDOVER_SCAN_LIST, a_oPortListSelected);
}

void CDeviceConnectionThread::doPortLinkConnection(QString a_oPort)
{
    qDebug() << "CDeviceConnectionThread::doPortLinkConnection( QString const a_oPort ) requested to port" << a_oPort;
    nextState(E_STATE_CONNECT_PORT_LINK, E_HANDOVER_PORT, TPortList(), a_oPort);
}

void CDeviceConnectionThread::doPortLinkDisconnection()
{
    qDebug() << "CDeviceConnectionThread::doPortLinkDisconnection( void ) requested";
    nextState(E_STATE_IDLE, E_HANDOVER_PORT, TPortList(), QString());
}

void CDeviceConnectionThread::timeoutTimerSlot()
{
    qDebug() << "CDeviceConnectionThread::timeoutTimerSlot(.. ) timer inactive";
    m_oTimerMutex.lock();
    if (m_ui32TimerWindowsSeen == m_ui32TimerWindowsOpened)
        m_bTimerActive.store(false);
    m_oTimerMutex.unlock();
}

void CDeviceConnectionThread::onTimeoutTimerStarted()
{
    m_oTimerMutex.lock();
    ++m_ui32TimerWindowsSeen;
    m_oTimerMutex.unlock();
}

void CDeviceConnectionThread::openTimerWindow()
{
    m_oTimerMutex.lock();
    ++m_ui32TimerWindowsOpened;
    m_bTimerActive.store(true);
    m_oTimerMutex.unlock();
    emit startTimeoutTimer();
}

bool CDeviceConnectionThread::isTimerActive() const
{
    return m_bTimerActive.load();
}

bool CDeviceConnectionThread::isStopping() const
{
    return !m_bRunning.load();
}

bool CDeviceConnectionThread::isWorkerBusy() const
{
    // The substate is read first, on every pass: its load orders the
    // worker's last writes before the hand-over that follows.
    const bool bBetweenStates = m_eSubState.load() == E_SUBSTATE_NONE;
    // No worker left to wait for (never started, ended, or terminated).
    if (!isRunning())
        return false;
    // A stopped worker may still finish its cycle and then changes to idle
    // itself; a request is handed over only after that.
    return !bBetweenStates || isStopping();
}

void CDeviceConnectionThread::nextState(EState a_eState, EHandOver a_eHandOver, const TPortList& a_roScanList,
                                        const QString& a_roPort)
{
    if (m_eState.load() == a_eState)
        return;
    qDebug().noquote() << QStringLiteral("CDeviceConnectionThread::nextState( EState const a_eState ) from 0x%1 to 0x%2")
                              .arg(hex8(static_cast<quint32>(m_eState.load())), hex8(static_cast<quint32>(a_eState)));

    // Waiting with the events running keeps the GUI, and the timer a
    // listening worker depends on, alive. A request made by a handler of
    // these events waits in here the same way and is carried out first.
    // A wait that began while the worker ran ends when its thread ends too
    // (a quit handled inside the event processing below): no worker would
    // set E_SUBSTATE_NONE any more.
    while (isWorkerBusy())
    {
        QCoreApplication::processEvents();
        qDebug().noquote()
            << QStringLiteral("CDeviceConnectionThread::nextState( EState const a_eState ) waiting in substate %1 for "
                              "E_SUBSTATE_NONE")
                   .arg(hex8(static_cast<quint32>(m_eSubState.load())));
        NUtilities::sleep(1);
    }

    // The worker does not touch the hand-over data while the substate is
    // E_SUBSTATE_NONE.
    switch (a_eHandOver)
    {
    case E_HANDOVER_NONE:
        break;
    case E_HANDOVER_SCAN_LIST:
        if (a_roScanList.isEmpty() || a_roScanList.contains(m_oAutoDetect))
            m_oPortListScan = m_oPortListAvailable;
        else
            m_oPortListScan = a_roScanList;
        m_oPortListScan.removeAll(m_oAutoDetect);
        m_itPortScan = m_oPortListScan.constBegin();
        break;
    case E_HANDOVER_PORT:
        m_oPort = a_roPort;
        break;
    }

    if (a_eState != E_STATE_PORT_LINK_CONNECTED && m_bPortLinkConnected)
    {
        disconnectPortLink();
        emit portLinkDisconnectionReady();
    }

    m_oStateMutex.lock();
    m_eSubState.store(E_SUBSTATE_ENTRY);
    m_eState.store(a_eState);
    m_oStateMutex.unlock();
}

void CDeviceConnectionThread::run()
{
    qDebug() << "CDeviceConnectionThread::run( void ) device connection thread start" << this;
    m_bRunning.store(true);
    // A stop() between start() and this point has cleared m_bRunning before
    // it was set above; its request flag keeps it from being lost.
    if (m_bStopRequested.load())
        m_bRunning.store(false);

    int iProgressValue = 0;
    int iProgressMaximum = PROGRESS_DONE;
    while (m_bRunning.load())
    {
        m_oStateMutex.lock();
        runCycle(iProgressValue, iProgressMaximum);
        // Never held across the signal and the sleep: nextState on the GUI
        // thread needs it to hand a request over.
        m_oStateMutex.unlock();
        if (iProgressValue != iProgressMaximum)
            qDebug() << "CDeviceConnectionThread::run( void ) Progress value:" << iProgressValue << "of maximum"
                     << iProgressMaximum;
        emit updateProgress(iProgressValue, iProgressMaximum, 0);
        NUtilities::sleep(1);
    }

    qDebug() << "CDeviceConnectionThread::run( void ) call to idle (implicit disconnect)";
    enterIdleOnStop();
    qDebug() << "CDeviceConnectionThread::run( void ) device connection thread stopped";
    quit();
    // The loop ended on false; storing it again is the worker's last word,
    // which the destructor reads (see there).
    m_bRunning.store(false, std::memory_order_release);
}

void CDeviceConnectionThread::enterIdleOnStop()
{
    // The change to idle as nextState makes it, without its wait (the
    // worker waits for nobody) and leaving E_SUBSTATE_NONE behind, so that
    // a request waiting in nextState is released; the substate is set
    // last, after the link is closed. Requests wait while the worker is
    // stopping, so none is handed over meanwhile.
    m_oStateMutex.lock();
    if (m_eState.load() != E_STATE_IDLE)
        qDebug().noquote()
            << QStringLiteral("CDeviceConnectionThread::nextState( EState const a_eState ) from 0x%1 to 0x%2")
                   .arg(hex8(static_cast<quint32>(m_eState.load())), hex8(static_cast<quint32>(E_STATE_IDLE)));
    if (m_bPortLinkConnected)
    {
        disconnectPortLink();
        emit portLinkDisconnectionReady();
    }
    m_eState.store(E_STATE_IDLE);
    m_eSubState.store(E_SUBSTATE_NONE);
    m_oStateMutex.unlock();
}

void CDeviceConnectionThread::endState(EState a_eState, int& a_riProgressValue, int& a_riProgressMaximum)
{
    qDebug().noquote() << QStringLiteral("CDeviceConnectionThread::nextState( EState const a_eState ) from 0x%1 to 0x%2")
                              .arg(hex8(static_cast<quint32>(m_eState.load())), hex8(static_cast<quint32>(a_eState)));
    m_eSubState.store(E_SUBSTATE_NONE);
    m_eState.store(a_eState);
    a_riProgressValue = PROGRESS_DONE;
    a_riProgressMaximum = PROGRESS_DONE;
}

// The state is ended before its result is sent, in the same locked cycle: a
// receiver that asks for the same state again at once (the user chooses a
// port as soon as the list has enabled the box) finds it ended, and its
// request is carried out. What the signal carries is copied first; after
// the end a request may hand over new data (the list is taken by value).
void CDeviceConnectionThread::endDeviceListState(TDeviceList a_oDeviceList, int& a_riProgressValue,
                                                 int& a_riProgressMaximum)
{
    qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_UPDATE_DEVICE_LIST EXIT";
    endState(E_STATE_IDLE, a_riProgressValue, a_riProgressMaximum);
    emit deviceListUpdateReady(a_oDeviceList);
}

void CDeviceConnectionThread::endConnectPortLinkState(int& a_riProgressValue, int& a_riProgressMaximum)
{
    qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_CONNECT_PORT_LINK EXIT";
    endState(m_bPortLinkConnected ? E_STATE_PORT_LINK_CONNECTED : E_STATE_IDLE, a_riProgressValue,
             a_riProgressMaximum);
}

void CDeviceConnectionThread::runCycle(int& a_riProgressValue, int& a_riProgressMaximum)
{
    const EState eState = m_eState.load();
    const ESubState eSubState = m_eSubState.load();
    switch (eState)
    {
    case E_STATE_UPDATE_PORT_LIST:
    {
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_UPDATE_PORT_LIST";
        TPortList oDevicesWithError;
        updatePortList(oDevicesWithError);
        // Ended before the lists are sent, as a device search is.
        const TPortList oPortListAvailable = m_oPortListAvailable;
        endState(E_STATE_IDLE, a_riProgressValue, a_riProgressMaximum);
        emit portListUpdateReady(oPortListAvailable);
        if (!oDevicesWithError.isEmpty())
            emit portListUpdate_DevicesWithErrorDetected(oDevicesWithError);
        break;
    }
    case E_STATE_UPDATE_DEVICE_LIST:
        runDeviceListState(eSubState, a_riProgressValue, a_riProgressMaximum);
        break;
    case E_STATE_CONNECT_PORT_LINK:
        runConnectPortLinkState(eSubState, a_riProgressValue, a_riProgressMaximum);
        break;
    case E_STATE_IDLE:
    case E_STATE_PORT_LINK_CONNECTED:
        m_eSubState.store(E_SUBSTATE_NONE);
        break;
    }
}

void CDeviceConnectionThread::runDeviceListState(ESubState a_eSubState, int& a_riProgressValue,
                                                 int& a_riProgressMaximum)
{
    switch (a_eSubState)
    {
    case E_SUBSTATE_NONE:
        break;
    case E_SUBSTATE_ENTRY:
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_UPDATE_DEVICE_LIST ENTRY";
        m_oDeviceList.clear();
        if (m_oPortListScan.isEmpty())
        {
            endDeviceListState(TDeviceList(), a_riProgressValue, a_riProgressMaximum);
            break;
        }
        m_ui32ConnectRetries = SEARCH_REPETITIONS;
        m_itPortScan = m_oPortListScan.constBegin();
        a_riProgressValue = 0;
        a_riProgressMaximum = PROBES_PER_PORT * m_oPortListScan.size();
        m_eSubState.store(E_SUBSTATE_LOOP);
        break;
    case E_SUBSTATE_LOOP:
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_UPDATE_DEVICE_LIST LOOP";
        if (updateDeviceList())
        {
            // The progress value stays: endState sets 100 of 100.
            endDeviceListState(m_oDeviceList, a_riProgressValue, a_riProgressMaximum);
            break;
        }
        a_riProgressValue = PROBES_PER_PORT * static_cast<int>(m_itPortScan - m_oPortListScan.constBegin()) +
                            (static_cast<int>(SEARCH_REPETITIONS) - static_cast<int>(m_ui32ConnectRetries));
        break;
    case E_SUBSTATE_EXIT:
        // The states above end at once; a state left here ends like them.
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_UPDATE_DEVICE_LIST EXIT";
        endState(E_STATE_IDLE, a_riProgressValue, a_riProgressMaximum);
        break;
    }
}

void CDeviceConnectionThread::runConnectPortLinkState(ESubState a_eSubState, int& a_riProgressValue,
                                                      int& a_riProgressMaximum)
{
    switch (a_eSubState)
    {
    case E_SUBSTATE_NONE:
        break;
    case E_SUBSTATE_ENTRY:
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_CONNECT_PORT_LINK ENTRY";
        m_oDeviceList.clear();
        m_ui32ConnectRetries = LINK_ATTEMPTS;
        a_riProgressValue = 0;
        a_riProgressMaximum = static_cast<int>(LINK_ATTEMPTS);
        m_eSubState.store(E_SUBSTATE_LOOP);
        break;
    case E_SUBSTATE_LOOP:
        qDebug() << "CDeviceConnectionThread::run( void ) E_STATE_CONNECT_PORT_LINK LOOP: m_ui32ConnectRetries"
                 << m_ui32ConnectRetries;
        // Ended before the notice is sent, as a device search is.
        if (m_ui32ConnectRetries == 0)
        {
            endConnectPortLinkState(a_riProgressValue, a_riProgressMaximum);
            emit portLinkDisconnectionReady();
            break;
        }
        if (connectPort())
        {
            const QString oPort = m_oPort;
            endConnectPortLinkState(a_riProgressValue, a_riProgressMaximum);
            emit portLinkConnectionReady(oPort);
            break;
        }
        a_riProgressValue = static_cast<int>(LINK_ATTEMPTS) - static_cast<int>(m_ui32ConnectRetries);
        --m_ui32ConnectRetries;
        break;
    case E_SUBSTATE_EXIT:
        endConnectPortLinkState(a_riProgressValue, a_riProgressMaximum);
        break;
    }
}

bool CDeviceConnectionThread::updateDeviceList()
{
    qDebug() << "CDeviceConnectionThread::updateDeviceList( void ) ";
    if (m_oPortListScan.isEmpty())
        return true;
    const QString oPort = *m_itPortScan;

    bool bFound = oPort.startsWith(QLatin1String("DFU")) && checkDfuDevice(oPort) == 0;
    if (!bFound && !isStopping())
        bFound = checkForUpdateRequest() != 0;
    if (!bFound && !isStopping())
    {
        m_oPort = oPort;
        bFound = doConnect();
        // A search's link is closed again at once, whatever came of it.
        doDisconnect();
    }
    // A stopped worker abandons the search: no method more, no next port.
    if (isStopping())
        return false;
    if (!bFound && m_ui32ConnectRetries != 0)
    {
        --m_ui32ConnectRetries;
        return false;
    }

    ++m_itPortScan;
    m_ui32ConnectRetries = SEARCH_REPETITIONS;
    return m_itPortScan == m_oPortListScan.constEnd();
}

} // namespace NDeviceConnection
