#ifndef QFT_TESTS_PROGRAMBED_ROAD_USER_H
#define QFT_TESTS_PROGRAMBED_ROAD_USER_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "dialogdriver/dialog_driver.h"

class QMainWindow;
class QWidget;

namespace NTestSupport
{
class CUserDriver;
}

namespace NProgramBed
{

// What a widget showed when the user looked at it.
struct SReading
{
    bool m_bFound = false;
    QString m_oText;
    bool m_bEnabled = false;
    bool m_bVisible = false;
};

// What one run of the program left for the test to check: every modal
// widget the user met (in order), the user driver's record lines, what the
// user read on the way, and the steps that could not be taken.
struct SRunRecord
{
    QList<NTestSupport::CDialogRecord> m_oDialogs;
    QStringList m_oLines;
    QMap<QString, SReading> m_oReadings;
    QStringList m_oNotes;
    bool m_bAllStepsTaken = false;

    // The message boxes only.
    QList<NTestSupport::CDialogRecord> boxes() const;
    // Every label a progress dialog showed, in order.
    QStringList progressLabels() const;
    SReading reading(const QString& a_oKey) const { return m_oReadings.value(a_oKey); }
};

// The user of one whole-program run: the user driver answers the modal
// widgets in order (the modal steps below) and records each one; between
// them, while no modal widget is up and no window step is still running,
// the next window step runs once its condition holds for the main window.
// A window step that opens modal widgets (Flash) runs until the flash is
// over, since the flash runs inside its call. When the deadline passes the
// run is ended: every dialog is rejected or canceled and the window closed.
//
// Build the road before the program starts, then install(): the user starts
// with the program's application object. All of it runs on the GUI thread.
class CRoadUser : public QObject
{
    Q_OBJECT

public:
    using TWindowCondition = std::function<bool(QMainWindow*)>;
    using TWindowAction = std::function<void(QMainWindow*)>;

    // The one road of this process (null before install()).
    static CRoadUser* current();

    explicit CRoadUser(int a_iDeadlineMs = 240000);
    ~CRoadUser() override;

    // Modal steps, in the order the widgets come.
    CRoadUser& modal(QList<NTestSupport::CDialogDriver::TAction> a_oActions);
    CRoadUser& modalWhen(NTestSupport::CDialogDriver::TCondition a_oWhen,
                         QList<NTestSupport::CDialogDriver::TAction> a_oActions);
    CRoadUser& cancelProgressWhen(NTestSupport::CDialogDriver::TCondition a_oWhen);
    // A step for the next progress dialog for which a_oWhen holds.
    CRoadUser& progressWhen(NTestSupport::CDialogDriver::TCondition a_oWhen,
                            QList<NTestSupport::CDialogDriver::TAction> a_oActions);
    // Critical message boxes (errors) are answered with Ok as they come, for
    // roads where their number is the handler's affair; the modal steps of
    // such a road must then all have conditions that no error box meets.
    CRoadUser& answerErrorBoxesWithOk();
    // A window step.
    CRoadUser& window(const QString& a_oName, TWindowCondition a_oWhen, TWindowAction a_oAction);

    // Starts this road with the next application object; the record is
    // complete once the program's event loop has ended.
    void install();
    const SRunRecord& record() const { return m_oRecord; }
    // Run by install()'s start-up routine, with the application object.
    void start();

    // Actions and conditions for the steps.
    // Reads a widget of the main window (found by object name among all its
    // descendants) into the record under a_oKey.
    static NTestSupport::CDialogDriver::TAction readWindow(const QString& a_oKey, const QString& a_oObjectName);
    void read(QMainWindow* a_poWindow, const QString& a_oKey, const QString& a_oObjectName);
    void note(const QString& a_oNote) { m_oRecord.m_oNotes << a_oNote; }
    static QString text(QMainWindow* a_poWindow, const QString& a_oObjectName);
    static bool isEnabled(QMainWindow* a_poWindow, const QString& a_oObjectName);
    // Every modal step taken, and the program's own search over.
    bool modalStepsTaken() const;
    static QMainWindow* mainWindow();

private:
    struct SWindowStep
    {
        QString m_oName;
        TWindowCondition m_oWhen;
        TWindowAction m_oAction;
    };

    void poll();
    void endRun();
    void keepRecord();

    QList<QList<NTestSupport::CDialogDriver::TAction>> m_oModalActions;
    QList<NTestSupport::CDialogDriver::TCondition> m_oModalConditions;
    QList<bool> m_oModalProgress;
    QList<SWindowStep> m_oWindowSteps;
    NTestSupport::CUserDriver* m_poDriver = nullptr;
    QTimer m_oTimer;
    int m_iDeadlineMs;
    bool m_bActing = false;
    bool m_bEnding = false;
    bool m_bAnswerErrorBoxes = false;
    QList<QPointer<QWidget>> m_oAnswered;
    QPointer<QWidget> m_poSeenBox;
    SRunRecord m_oRecord;
};

} // namespace NProgramBed

#endif
