/*
 * Plays a scripted user against a program that blocks in its own event loop. The steps are queued
 * before the run; install() makes this the current user, and Qt calls start() when the application
 * object is made. start() hands the modal steps to the user driver and starts the timer behind
 * poll(), which takes the window steps strictly in order. A road that gets stuck is ended by the
 * deadline through endRun(), and keepRecord() copies what was met into m_oRecord when the
 * application quits.
 */
#include "programbed/road_user.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QSpinBox>

#include <cstdio>

#include "userdriver/user_driver.h"

namespace NProgramBed
{

namespace
{

// One user at a time. It is global because a Qt pre-routine takes no argument, and because actions
// made beforehand look up their user only when they run.
CRoadUser* g_poCurrent = nullptr;

// QFT_ROAD_TRACE=1 shows the program's debug traces on stderr, which its
// own message handler drops.
void traceAll(QtMsgType /*a_eType*/, const QMessageLogContext& /*a_roContext*/, const QString& a_oMessage)
{
    std::fprintf(stderr, "%s\n", qPrintable(a_oMessage));
}

void startCurrent()
{
    // Qt keeps the routine registered and calls it for each new application object, even after the
    // user is gone, hence the test.
    if (g_poCurrent != nullptr)
        g_poCurrent->start();
}


} // namespace

QList<NTestSupport::CDialogRecord> SRunRecord::boxes() const
{
    QList<NTestSupport::CDialogRecord> oBoxes;
    for (const NTestSupport::CDialogRecord& roRecord : m_oDialogs) {
        // Compares the recorded class name exactly, so a dialog recorded under another name is not
        // counted as a box.
        if (roRecord.m_oClassName == QLatin1String("QMessageBox"))
            oBoxes << roRecord;
    }
    return oBoxes;
}

QStringList SRunRecord::progressLabels() const
{
    QStringList oLabels;
    for (const NTestSupport::CDialogRecord& roRecord : m_oDialogs) {
        if (roRecord.m_bProgress)
            oLabels << roRecord.m_oText << roRecord.m_oLabels;
    }
    return oLabels;
}

CRoadUser* CRoadUser::current()
{
    return g_poCurrent;
}

CRoadUser::CRoadUser(int a_iDeadlineMs)
    : m_iDeadlineMs(a_iDeadlineMs)
{
    connect(&m_oTimer, &QTimer::timeout, this, &CRoadUser::poll);
}

CRoadUser::~CRoadUser()
{
    // Only if still current: a user installed later must not be cut off when an earlier one is
    // destroyed.
    if (g_poCurrent == this)
        g_poCurrent = nullptr;
}

CRoadUser& CRoadUser::modal(QList<NTestSupport::CDialogDriver::TAction> a_oActions)
{
    return modalWhen(NTestSupport::CDialogDriver::TCondition(), std::move(a_oActions));
}

CRoadUser& CRoadUser::modalWhen(NTestSupport::CDialogDriver::TCondition a_oWhen,
                                QList<NTestSupport::CDialogDriver::TAction> a_oActions)
{
    // The three lists run in parallel and start() reads them by one index, so whatever adds a
    // modal step has to append to all three. The flag is true for steps meant for progress
    // dialogs.
    m_oModalActions << a_oActions;
    m_oModalConditions << a_oWhen;
    m_oModalProgress << false;
    return *this;
}

CRoadUser& CRoadUser::cancelProgressWhen(NTestSupport::CDialogDriver::TCondition a_oWhen)
{
    m_oModalActions << QList<NTestSupport::CDialogDriver::TAction>{NTestSupport::CDialogDriver::cancelProgress()};
    m_oModalConditions << a_oWhen;
    m_oModalProgress << true;
    return *this;
}

CRoadUser& CRoadUser::progressWhen(NTestSupport::CDialogDriver::TCondition a_oWhen,
                                   QList<NTestSupport::CDialogDriver::TAction> a_oActions)
{
    m_oModalActions << a_oActions;
    m_oModalConditions << a_oWhen;
    m_oModalProgress << true;
    return *this;
}

CRoadUser& CRoadUser::answerErrorBoxesWithOk()
{
    m_bAnswerErrorBoxes = true;
    return *this;
}

CRoadUser& CRoadUser::window(const QString& a_oName, TWindowCondition a_oWhen, TWindowAction a_oAction)
{
    // First in, first out: a step whose condition does not come true holds up the ones behind it
    // until the deadline.
    m_oWindowSteps << SWindowStep{a_oName, std::move(a_oWhen), std::move(a_oAction)};
    return *this;
}

void CRoadUser::install()
{
    g_poCurrent = this;
    qAddPreRoutine(startCurrent);
}

void CRoadUser::start()
{
    // The user driver goes with the application object; this object stays
    // for the test, so the record is copied before the loop ends.
    if (qEnvironmentVariableIsSet("QFT_ROAD_TRACE"))
        qInstallMessageHandler(traceAll);
    if (qEnvironmentVariableIsSet("QFT_ROAD_DEADLINE_MS"))
        m_iDeadlineMs = qEnvironmentVariableIntValue("QFT_ROAD_DEADLINE_MS");
    m_poDriver = new NTestSupport::CUserDriver(QString(), QString(), qApp);
    for (int i = 0; i < m_oModalActions.size(); ++i)
        m_poDriver->dialogDriver().then(m_oModalActions[i], m_oModalProgress[i], m_oModalConditions[i]);
    m_poDriver->start();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CRoadUser::keepRecord);
    m_oTimer.start(10);
    QTimer::singleShot(m_iDeadlineMs, this, [this]() {
        // Names the first step not yet taken. An action that hangs has already left the list, so
        // with "flash" stuck the note names the step after it.
        if (!m_oWindowSteps.isEmpty())
            note(QStringLiteral("deadline passed before step: ") + m_oWindowSteps.first().m_oName);
        else
            note(QStringLiteral("deadline passed"));
        if (QMainWindow* poWindow = mainWindow()) {
            for (const char* pcName : {"labelHeaderResult", "comboBoxPortSelection", "labelDeviceList", "labelResult"})
                note(QString::fromLatin1(pcName) + QStringLiteral(": ") + text(poWindow, pcName));
        }
        endRun();
    });
}

void CRoadUser::poll()
{
    // endRun() refuses one modal widget per call, so it is repeated on each tick until the window
    // has closed.
    if (m_bEnding) {
        endRun();
        return;
    }
    if (m_bAnswerErrorBoxes) {
        auto* poBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (poBox != nullptr && poBox->icon() != QMessageBox::Critical)
            poBox = nullptr;
        // Answered on the second look, so that the user driver, which
        // looks as often, has recorded it.
        if (poBox != nullptr && !m_oAnswered.contains(poBox)) {
            // With the 10 ms timer, the first tick that sees a box only remembers it and the next
            // one answers it. m_oAnswered then keeps a box that is still up from being clicked
            // twice.
            if (m_poSeenBox != poBox) {
                m_poSeenBox = poBox;
                return;
            }
            m_oAnswered << poBox;
            // The click is posted, and the box may be gone by the time it runs; the guard is null
            // then.
            QPointer<QMessageBox> poGuard(poBox);
            QTimer::singleShot(0, this, [poGuard]() {
                if (poGuard.isNull())
                    return;
                if (QAbstractButton* poOk = poGuard->button(QMessageBox::Ok))
                    poOk->click();
                else
                    poGuard->reject();
            });
            return;
        }
    }
    // The timer goes on ticking inside an action's nested event loops. Without m_bActing the next
    // step could start in the middle of a flash.
    if (m_bActing || m_oWindowSteps.isEmpty() || QApplication::activeModalWidget() != nullptr)
        return;
    QMainWindow* poWindow = mainWindow();
    if (poWindow == nullptr || !m_oWindowSteps.first().m_oWhen(poWindow))
        return;
    // Copied out before it runs, since endRun() may clear the list during the action.
    const SWindowStep oStep = m_oWindowSteps.takeFirst();
    m_bActing = true;
    // Posted: the action may run a whole flash with its own event loops,
    // and this timer's slot must not be the one that waits for it.
    QTimer::singleShot(0, this, [this, oStep]() {
        // Looked up again, because the window may have closed since the step was posted.
        if (QMainWindow* poNow = mainWindow())
            oStep.m_oAction(poNow);
        m_bActing = false;
    });
}

void CRoadUser::endRun()
{
    m_bEnding = true;
    m_oWindowSteps.clear();
    // Whatever is still up is refused, until the window can close.
    for (QWidget* poWidget : QApplication::topLevelWidgets()) {
        if (auto* poProgress = qobject_cast<QProgressDialog*>(poWidget)) {
            if (poProgress->isVisible())
                poProgress->cancel();
        }
    }
    if (QWidget* poModal = QApplication::activeModalWidget()) {
        if (auto* poDialog = qobject_cast<QDialog*>(poModal))
            poDialog->reject();
        else
            poModal->close();
        // One modal widget per call: the code that opened it has to go on first, and may open
        // another.
        return;
    }
    if (QMainWindow* poWindow = mainWindow())
        poWindow->close();
}

void CRoadUser::keepRecord()
{
    m_oTimer.stop();
    // endRun() empties the step list, so without the test of m_bEnding a run that was cut off
    // would count as complete.
    m_oRecord.m_bAllStepsTaken = !m_bEnding && m_oWindowSteps.isEmpty() && m_poDriver != nullptr &&
                                 m_poDriver->dialogDriver().pendingSteps() == 0;
    if (m_poDriver != nullptr) {
        m_oRecord.m_oDialogs = m_poDriver->dialogDriver().records();
        m_oRecord.m_oLines = m_poDriver->records();
    }
}

NTestSupport::CDialogDriver::TAction CRoadUser::readWindow(const QString& a_oKey, const QString& a_oObjectName)
{
    return [a_oKey, a_oObjectName](QWidget*) {
        // Ignores the dialog it is called with and reads the main window; the user is looked up at
        // this moment, not when the action was made.
        if (CRoadUser* poUser = current())
            poUser->read(mainWindow(), a_oKey, a_oObjectName);
    };
}

void CRoadUser::read(QMainWindow* a_poWindow, const QString& a_oKey, const QString& a_oObjectName)
{
    SReading oReading;
    if (QWidget* poWidget = NTestSupport::findWidget(a_poWindow, a_oObjectName)) {
        oReading.m_bFound = true;
        oReading.m_oText = NTestSupport::widgetText(poWidget);
        oReading.m_bEnabled = poWidget->isEnabled();
        oReading.m_bVisible = poWidget->isVisible();
    }
    // Inserted even when the widget was not found, so the test can tell a missing widget from a
    // reading that was not taken.
    m_oRecord.m_oReadings.insert(a_oKey, oReading);
}

QString CRoadUser::text(QMainWindow* a_poWindow, const QString& a_oObjectName)
{
    QWidget* poWidget = NTestSupport::findWidget(a_poWindow, a_oObjectName);
    // A missing widget reads as an empty text, so a condition that looks for words in it just
    // stays false.
    return poWidget != nullptr ? NTestSupport::widgetText(poWidget) : QString();
}

bool CRoadUser::isEnabled(QMainWindow* a_poWindow, const QString& a_oObjectName)
{
    QWidget* poWidget = NTestSupport::findWidget(a_poWindow, a_oObjectName);
    return poWidget != nullptr && poWidget->isEnabled();
}

bool CRoadUser::modalStepsTaken() const
{
    return m_poDriver != nullptr && m_poDriver->dialogDriver().pendingSteps() == 0;
}

QMainWindow* CRoadUser::mainWindow()
{
    for (QWidget* poWidget : QApplication::topLevelWidgets()) {
        auto* poWindow = qobject_cast<QMainWindow*>(poWidget);
        // Hidden windows do not count, so no window step runs before the program has shown its
        // window or after it has closed it.
        if (poWindow != nullptr && poWindow->isVisible())
            return poWindow;
    }
    return nullptr;
}

} // namespace NProgramBed
