#include "thread_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QThread>

#include <cstdio>

namespace NDeviceConnectionTest
{

namespace
{

// As the program's message handler does: debug traces are dropped.
void dropDebug(QtMsgType a_eType, const QMessageLogContext& a_roContext, const QString& a_roText)
{
    if (a_eType == QtDebugMsg || a_eType == QtInfoMsg)
        return;
    // The context's file can be null, and passing null to %s is undefined.
    fprintf(stderr, "%s (%s:%d)\n", qPrintable(a_roText), a_roContext.file ? a_roContext.file : "", a_roContext.line);
}

} // namespace

void registerMetaTypes()
{
    qInstallMessageHandler(dropDebug);
    // A queued signal carries copies of its arguments, found by type name, so these names must
    // match the ones written in the SIGNAL() signatures below. Registering again before each test
    // does no harm.
    qRegisterMetaType<TPortList>("TPortList");
    qRegisterMetaType<TDeviceList>("TDeviceList");
    qRegisterMetaType<NDeviceConnection::CDeviceConnectionThread::EState>(
        "NDeviceConnection::CDeviceConnectionThread::EState");
}

CMainWindowStandIn::CMainWindowStandIn()
{
    CDeviceConnectionThread* poThread = &CDeviceConnectionThread::instance();
    // By signature, as the main window does, so that the signatures are
    // what it relies on.
    bool bOk = true;
    // Connections by signature are checked only at run time: a mismatch gives an invalid
    // connection, not a compile error. The flag gathers the results, so one failed connect fails
    // the test.
    bOk &= bool(connect(poThread, SIGNAL(updateProgress(int, int, int)), this, SLOT(onUpdateProgress(int, int, int))));
    bOk &= bool(connect(poThread, SIGNAL(portListUpdateReady(TPortList)), this, SLOT(onPortListUpdateReady(TPortList))));
    bOk &= bool(
        connect(poThread, SIGNAL(deviceListUpdateReady(TDeviceList)), this, SLOT(onDeviceListUpdateReady(TDeviceList))));
    bOk &= bool(connect(poThread, SIGNAL(startTimeoutTimer()), this, SLOT(startTimeoutTimer())));
    bOk &= bool(connect(poThread, SIGNAL(killTimeoutTimer()), this, SLOT(killTimeoutTimer())));
    bOk &= bool(connect(this, SIGNAL(timeoutTimerEvent()), poThread, SLOT(timeoutTimerSlot())));
    bOk &= bool(connect(poThread, &CDeviceConnectionThread::portListUpdate_DevicesWithErrorDetected, this,
                        &CMainWindowStandIn::onPortListUpdateDevicesWithErrorDetected));
    bOk &= bool(connect(poThread, SIGNAL(portLinkConnectionReady(QString)), this,
                        SLOT(onPortLinkConnectionReady(QString))));
    bOk &= bool(connect(poThread, SIGNAL(portLinkDisconnectionReady()), this, SLOT(onPortLinkDisconnectionReady())));
    bOk &= bool(connect(poThread, SIGNAL(errorInState(NDeviceConnection::CDeviceConnectionThread::EState)), this,
                        SLOT(onErrorInState(NDeviceConnection::CDeviceConnectionThread::EState))));
    EXPECT_TRUE(bOk);
}

CMainWindowStandIn::~CMainWindowStandIn()
{
    // QObject's destructor would disconnect too, but only after the lists the slots write to are
    // gone.
    disconnect(&CDeviceConnectionThread::instance(), nullptr, this, nullptr);
}

bool CMainWindowStandIn::waitFor(const QString& a_roEvent, int a_iCount, int a_iTimeoutMs)
{
    QDeadlineTimer oDeadline(a_iTimeoutMs);
    while (count(a_roEvent) < a_iCount)
    {
        if (oDeadline.hasExpired())
            return false;
        // The slots below run inside this call. Sleeping without it would never let a queued
        // signal arrive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool CMainWindowStandIn::waitForFinishedProgress(int a_iTimeoutMs)
{
    const SProgress oFinished {100, 100, 0};
    QDeadlineTimer oDeadline(a_iTimeoutMs);
    // Only the last entry counts, and the list is not cleared: a finish from earlier work that is
    // still last ends the wait at once.
    while (m_oProgress.isEmpty() || !(m_oProgress.last() == oFinished))
    {
        if (oDeadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool CMainWindowStandIn::waitForNextProgressReport(int a_iTimeoutMs)
{
    // The counter is compared, not the list, because a report that repeats the last value leaves
    // the list as it is.
    const int iReports = m_iProgressReports;
    QDeadlineTimer oDeadline(a_iTimeoutMs);
    while (m_iProgressReports == iReports)
    {
        if (oDeadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void CMainWindowStandIn::onUpdateProgress(int a_iValue, int a_iMaximum, int a_iMinimum)
{
    ++m_iProgressReports;
    const SProgress oProgress {a_iValue, a_iMaximum, a_iMinimum};
    // Reports of 0/3, 0/3 and 1/3 leave two entries but raise the counter by three. A value that
    // returns after a different one is listed again.
    if (m_oProgress.isEmpty() || !(m_oProgress.last() == oProgress))
        m_oProgress.append(oProgress);
}

void CMainWindowStandIn::onPortListUpdateReady(TPortList a_oPortList)
{
    m_oEvents.append(QStringLiteral("portListUpdateReady"));
    m_oPortLists.append(a_oPortList);
}

void CMainWindowStandIn::onDeviceListUpdateReady(TDeviceList a_oDeviceList)
{
    m_oEvents.append(QStringLiteral("deviceListUpdateReady"));
    m_oDeviceLists.append(a_oDeviceList);
}

void CMainWindowStandIn::onPortListUpdateDevicesWithErrorDetected(TPortList a_oDevicesWithError)
{
    m_oEvents.append(QStringLiteral("portListUpdate_DevicesWithErrorDetected"));
    m_oErrorLists.append(a_oDevicesWithError);
}

void CMainWindowStandIn::onPortLinkConnectionReady(QString a_oPort)
{
    m_oEvents.append(QStringLiteral("portLinkConnectionReady"));
    m_oConnectedPorts.append(a_oPort);
}

void CMainWindowStandIn::onPortLinkDisconnectionReady()
{
    m_oEvents.append(QStringLiteral("portLinkDisconnectionReady"));
}

void CMainWindowStandIn::onErrorInState(NDeviceConnection::CDeviceConnectionThread::EState)
{
    m_oEvents.append(QStringLiteral("errorInState"));
}

void CMainWindowStandIn::startTimeoutTimer()
{
    m_oEvents.append(QStringLiteral("startTimeoutTimer"));
    ++m_iTimerStarts;
    // Starting a running timer begins the 2000 ms anew. It keeps ticking until it is killed.
    m_oTimer.start(2000, Qt::CoarseTimer, this);
    // An empty std::function throws when called, hence the check.
    if (m_oOnTimerStart)
        m_oOnTimerStart();
}

void CMainWindowStandIn::killTimeoutTimer()
{
    m_oEvents.append(QStringLiteral("killTimeoutTimer"));
    m_oTimer.stop();
}

void CMainWindowStandIn::timerEvent(QTimerEvent* a_poEvent)
{
    // A stopped QBasicTimer has ID 0, so a tick that comes after the kill matches nothing and is
    // not passed on.
    if (a_poEvent->timerId() == m_oTimer.timerId())
        emit timeoutTimerEvent();
}

void CConnectionThreadTest::SetUp()
{
    registerMetaTypes();
    m_poWindow = new CMainWindowStandIn;
    // The tests share one thread object, so a run left over from an earlier test would mix its
    // signals into this one.
    ASSERT_FALSE(thread().isRunning());
    thread().start();
    // The first cycle has run once its progress arrived.
    QDeadlineTimer oDeadline(10000);
    while (m_poWindow->m_oProgress.isEmpty() && !oDeadline.hasExpired())
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    // The loop also ends at the deadline; this tells the two cases apart.
    ASSERT_FALSE(m_poWindow->m_oProgress.isEmpty());
}

bool CConnectionThreadTest::quit()
{
    thread().stop();
    // Sent by hand, because wait() blocks this thread without running events, so the 2000 ms timer
    // could not tick during it.
    emit m_poWindow->timeoutTimerEvent();
    return thread().wait(10000);
}

void CConnectionThreadTest::TearDown()
{
    // A test may have called quit() itself.
    if (thread().isRunning())
    {
        EXPECT_TRUE(quit());
    }
    // The worker's last signals are still queued to the stand-in.
    QCoreApplication::processEvents();
    delete m_poWindow;
    m_poWindow = nullptr;
}

} // namespace NDeviceConnectionTest
