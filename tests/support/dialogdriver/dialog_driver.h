#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace NTestSupport {

// What one modal widget showed when the driver first saw it. For a progress
// dialog, m_oLabels collects every distinct label text seen while it was up.
struct CDialogRecord
{
    QString m_oClassName;       // meta-object class name, e.g. "QMessageBox"
    QString m_oObjectName;
    QString m_oTitle;
    QString m_oText;            // QMessageBox text, QProgressDialog label
    QString m_oInformativeText; // QMessageBox only
    int m_iIcon = 0;            // QMessageBox::Icon; 0 (NoIcon) elsewhere
    QStringList m_oButtons;     // button texts, mnemonics ("&") removed
    bool m_bProgress = false;   // a QProgressDialog
    QStringList m_oLabels;      // progress dialogs: label history
    int m_iMinimum = 0;         // progress dialogs: range and last value seen
    int m_iMaximum = 0;
    int m_iValue = 0;
};

// A user at the keyboard, for tests. Every ~10 ms (on the GUI thread, so it
// also runs inside exec() and processEvents() loops) it looks at
// QApplication::activeModalWidget() and at visible QProgressDialogs. Each
// modal widget it has not seen before is recorded once and handed the next
// step of the script; a step applies its actions in order, from a posted
// call right after the widget was seen.
//
// Progress dialogs are shown, not exec'ed: they are recorded and then left
// alone, unless the next step is a progress step (then(..., true)).
// When the script is used up, further widgets are only recorded (the test
// then usually times out, which shows the script was short).
class CDialogDriver : public QObject
{
    Q_OBJECT
public:
    using TAction = std::function<void(QWidget*)>;
    using TCondition = std::function<bool(QWidget*)>;

    explicit CDialogDriver(QObject* a_poParent = nullptr);
    ~CDialogDriver() override;

    void start(int a_iIntervalMs = 10);
    void stop();

    // Appends one step. a_bProgress: the step is for the next progress
    // dialog instead of the next other modal widget. a_oWhen: the step waits
    // (polling) until the condition holds for that widget.
    CDialogDriver& then(QList<TAction> a_oActions, bool a_bProgress = false,
                        TCondition a_oWhen = TCondition());

    // Shorthands for one-action steps.
    CDialogDriver& thenClick(int a_iStandardButton);
    CDialogDriver& thenClickText(const QString& a_oText);
    CDialogDriver& thenAccept();
    CDialogDriver& thenReject();
    CDialogDriver& thenEscape();
    // Presses the Cancel button of the next progress dialog, once a_oWhen
    // holds (for example, a label text has been reached).
    CDialogDriver& thenCancelProgress(TCondition a_oWhen = TCondition());

    // Actions.
    // A QMessageBox::StandardButton or QDialogButtonBox::StandardButton (the
    // values agree): the widget's own button, else its button box's.
    static TAction click(int a_iStandardButton);
    // The first QAbstractButton child whose text without "&" equals a_oText.
    static TAction clickText(const QString& a_oText);
    // Clears a QLineEdit child found by object name, then types key by key,
    // so that validators and input masks apply.
    static TAction type(const QString& a_oObjectName, const QString& a_oText);
    // Sets the current index of a QComboBox child found by object name.
    static TAction selectIndex(const QString& a_oObjectName, int a_iIndex);
    // The button box's Ok (else Yes), or QDialog::accept(); Cancel likewise.
    static TAction accept();
    static TAction reject();
    static TAction escape();
    // The window's close button or a window manager's close: the close
    // event the window system delivers to the widget's window.
    static TAction closeWindow();
    // close(), as code would call it.
    static TAction close();
    static TAction cancelProgress();
    // Tries the user's ways to end a dialog without its buttons in turn:
    // Escape, closeWindow() and close(). A way after which the widget is
    // no longer visible and the active modal widget is appended to
    // *a_poEndingWays ("Escape", "window close", "close()"), and the widget
    // is shown again, so that the next way meets it up.
    static TAction tryToEnd(QStringList* a_poEndingWays);

    // Conditions.
    static TCondition labelContains(const QString& a_oText);

    const QList<CDialogRecord>& records() const { return m_oRecords; }
    // Records whose class name is a_oClassName ("QMessageBox", ...).
    QList<CDialogRecord> records(const QString& a_oClassName) const;
    QList<CDialogRecord> progressRecords() const;
    int pendingSteps() const { return m_oSteps.size(); }

    // Runs the event loop until a_iCount records exist or the time is up.
    bool waitForRecords(int a_iCount, int a_iTimeoutMs = 5000);
    // Runs the event loop until every step has been taken (its actions run
    // from the event loop right after) or the time is up.
    bool waitForScript(int a_iTimeoutMs = 5000);

    // Called for every newly seen widget before its step runs.
    void setObserver(TAction a_oObserver) { m_oObserver = std::move(a_oObserver); }

private:
    struct CStep
    {
        QList<TAction> m_oActions;
        bool m_bProgress = false;
        TCondition m_oWhen;
    };
    struct CSeen
    {
        QPointer<QWidget> m_poWidget;
        int m_iRecord = -1;
        bool m_bHandled = false;
    };

    void poll();
    void see(QWidget* a_poWidget);
    CSeen* findSeen(QWidget* a_poWidget);
    void updateProgressRecord(CSeen& a_oSeen);
    static CDialogRecord describe(QWidget* a_poWidget);

    QTimer m_oTimer;
    QList<CStep> m_oSteps;
    QList<CDialogRecord> m_oRecords;
    QList<CSeen> m_oSeen;
    TAction m_oObserver;
    bool m_bBusy = false;
};

} // namespace NTestSupport
