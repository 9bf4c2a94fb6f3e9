/*
 * Plays a text script against the widgets of a running Qt program and notes what it sees. The
 * constructor parses the script into two queues: modal steps go to the dialog driver, window steps
 * stay here together with the number of modal steps written before them. After start() two timers
 * work side by side, and poll() releases a window step once enough modal steps are taken, no modal
 * widget is up and a main window is visible. Reads, modal widgets and errors all pass through
 * record() into the list and the optional file.
 */
#include "userdriver/user_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPixmap>
#include <QPointer>
#include <QSpinBox>
#include <QTextStream>

namespace NTestSupport {

namespace {

// Start-up routines take no arguments, so installAtStartup() leaves the script and the record path
// here for startInstalledDriver() to pick up.
QString g_oStartupScript;
QString g_oStartupRecordPath;
// The application object owns the driver and deletes it; the QPointer then turns null, so
// installed() does not hand out a dangling pointer.
QPointer<CUserDriver> g_poInstalled;

void startInstalledDriver()
{
    g_poInstalled = new CUserDriver(g_oStartupScript, g_oStartupRecordPath, qApp);
    g_poInstalled->start();
}

// "&Ask" becomes "Ask". Every ampersand goes, and trigger strips both sides, so a script may write
// the text with or without them.
QString withoutMnemonic(QString a_oText)
{
    return a_oText.remove(QLatin1Char('&'));
}

// The first word, and the rest after one blank.
QPair<QString, QString> split(const QString& a_oText)
{
    // "set lineEditName Ada" gives "set" and "lineEditName Ada". A second split of the rest gives
    // the name and the text, so the text may hold blanks itself.
    const int iBlank = a_oText.indexOf(QLatin1Char(' '));
    if (iBlank < 0)
        return {a_oText, QString()};
    return {a_oText.left(iBlank), a_oText.mid(iBlank + 1)};
}

// Hidden main windows do not count, so poll() keeps waiting until the program has shown one. With
// several visible, the first one in Qt's list is taken.
QMainWindow* mainWindow()
{
    for (QWidget* poWidget : QApplication::topLevelWidgets()) {
        auto* poWindow = qobject_cast<QMainWindow*>(poWidget);
        if (poWindow != nullptr && poWindow->isVisible())
            return poWindow;
    }
    return nullptr;
}

} // namespace

CUserDriver::CUserDriver(const QString& a_oScript, const QString& a_oRecordPath, QObject* a_poParent)
    : QObject(a_poParent)
{
    if (!a_oRecordPath.isEmpty()) {
        m_oRecordFile.setFileName(a_oRecordPath);
        // A file that cannot be opened costs only a warning: record() tests isOpen() and still
        // fills the list in memory.
        if (!m_oRecordFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            qWarning("CUserDriver: cannot write %s", qPrintable(a_oRecordPath));
    }
    m_oDialogs.setObserver([this](QWidget* a_poWidget) { recordModal(a_poWidget); });
    connect(&m_oTimer, &QTimer::timeout, this, &CUserDriver::poll);
    // Last, because parsing may already record errors, and those need the record file to be open.
    parse(a_oScript);
}

CUserDriver::~CUserDriver() = default;

void CUserDriver::start(int a_iIntervalMs)
{
    m_oDialogs.start(a_iIntervalMs);
    m_oTimer.start(a_iIntervalMs);
}

bool CUserDriver::finished() const
{
    // Steps count as taken, not as done: poll() removes a window step before its posted actions
    // run, so this can be true while the last actions are still to come.
    return m_oWindowSteps.isEmpty() && m_oDialogs.pendingSteps() == 0;
}

void CUserDriver::installAtStartup(const QString& a_oScript, const QString& a_oRecordPath)
{
    g_oStartupScript = a_oScript;
    g_oStartupRecordPath = a_oRecordPath;
    // The strings must be set before this call: when an application object already exists, Qt runs
    // the routine at once.
    qAddPreRoutine(startInstalledDriver);
}

CUserDriver* CUserDriver::installed()
{
    return g_poInstalled.data();
}

QString CUserDriver::field(const QString& a_oText)
{
    QString oText = a_oText;
    // Backslashes go first. Done last, this would double the backslashes that the two lines below
    // put in, and a tab would come out as two backslashes and a t.
    oText.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    oText.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    oText.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return oText;
}

// Bad lines are recorded and skipped, so one mistake does not stop the script. For the steps
// modal, window, modal, window, the two window steps store the counts 1 and 2.
void CUserDriver::parse(const QString& a_oScript)
{
    for (const QString& roRawLine : a_oScript.split(QLatin1Char('\n'))) {
        const QString oLine = roRawLine.trimmed();
        if (oLine.isEmpty() || oLine.startsWith(QLatin1Char('#')))
            continue;
        const auto oStep = split(oLine);
        QStringList oActions;
        // Only a semicolon with a blank on both sides separates actions, so "a;b" can stand in a
        // text. A step word with nothing after it yields one empty action, which is later recorded
        // as an error.
        for (const QString& roAction : oStep.second.split(QLatin1String(" ; ")))
            oActions << roAction.trimmed();
        if (oStep.first == QLatin1String("modal")) {
            QList<CDialogDriver::TAction> oModalActions;
            for (const QString& roAction : oActions) {
                bool bKnown = false;
                // An unknown action still adds a function that does nothing, so the step stays in
                // the queue and uses up its modal widget; the steps after it keep their places.
                oModalActions << modalAction(roAction, &bKnown);
                if (!bKnown)
                    record(QStringLiteral("error\t") + field(oLine));
            }
            m_oDialogs.then(oModalActions);
            // Counts up in step with the queue in m_oDialogs; poll() subtracts the pending steps
            // from this total.
            ++m_iModalSteps;
        } else if (oStep.first == QLatin1String("window")) {
            m_oWindowSteps.append(CWindowStep{oActions, m_iModalSteps});
        } else {
            record(QStringLiteral("error\t") + field(oLine));
        }
    }
}

// Turns one action into a function that the dialog driver runs later on the modal widget. An
// unknown verb or button name falls through to the end, which clears the flag and returns a
// function that does nothing, so the result can be called either way.
CDialogDriver::TAction CUserDriver::modalAction(const QString& a_oAction, bool* a_pbKnown)
{
    *a_pbKnown = true;
    const auto oParts = split(a_oAction);
    const QString& roVerb = oParts.first;
    const QString& roArgument = oParts.second;
    if (roVerb == QLatin1String("click")) {
        const QMetaObject& roMeta = QMessageBox::staticMetaObject;
        const QMetaEnum oEnum = roMeta.enumerator(roMeta.indexOfEnumerator("StandardButtons"));
        bool bOk = false;
        // Looks the name up in Qt's own enum data: "Ok" gives the value of QMessageBox::Ok. The
        // argument has to be the enumerator's name, not the text on the button.
        const int iButton = oEnum.keyToValue(roArgument.toLatin1().constData(), &bOk);
        if (bOk)
            return CDialogDriver::click(iButton);
    } else if (roVerb == QLatin1String("text")) {
        return CDialogDriver::clickText(roArgument);
    } else if (roVerb == QLatin1String("type")) {
        const auto oTarget = split(roArgument);
        return CDialogDriver::type(oTarget.first, oTarget.second);
    } else if (roVerb == QLatin1String("set")) {
        const auto oTarget = split(roArgument);
        // Captures by value, since the function runs long after the locals of this call are gone.
        // A dialog without such an edit is passed over.
        return [oTarget](QWidget* a_poWidget) {
            if (auto* poEdit = a_poWidget->findChild<QLineEdit*>(oTarget.first))
                poEdit->setText(oTarget.second);
        };
    } else if (roVerb == QLatin1String("press")) {
        return [roArgument](QWidget* a_poWidget) {
            if (auto* poButton = qobject_cast<QAbstractButton*>(findWidget(a_poWidget, roArgument)))
                poButton->click();
        };
    } else if (roVerb == QLatin1String("read")) {
        return [this, roArgument](QWidget* a_poWidget) { recordRead(a_poWidget, roArgument); };
    } else if (roVerb == QLatin1String("escape")) {
        return CDialogDriver::escape();
    } else if (roVerb == QLatin1String("accept")) {
        return CDialogDriver::accept();
    } else if (roVerb == QLatin1String("reject")) {
        return CDialogDriver::reject();
    }
    *a_pbKnown = false;
    return [](QWidget*) {};
}

void CUserDriver::record(const QString& a_oLine)
{
    m_oRecords << a_oLine;
    if (m_oRecordFile.isOpen()) {
        m_oRecordFile.write(a_oLine.toUtf8() + '\n');
        m_oRecordFile.flush();
    }
}

void CUserDriver::recordModal(QWidget* /*a_poWidget*/)
{
    // The dialog driver has just described the widget.
    const CDialogRecord& roSeen = m_oDialogs.records().last();
    // Each field is escaped before the join, so a tab or line feed in a title or text cannot shift
    // the columns or break the line.
    record(QStringList{QStringLiteral("modal"), field(roSeen.m_oClassName), field(roSeen.m_oObjectName),
                       field(roSeen.m_oTitle), field(roSeen.m_oText), field(roSeen.m_oInformativeText),
                       QString::number(roSeen.m_iIcon), field(roSeen.m_oButtons.join(QLatin1Char('|')))}
               .join(QLatin1Char('\t')));
}

void CUserDriver::recordRead(QWidget* a_poRoot, const QString& a_oObjectName)
{
    QWidget* poWidget = findWidget(a_poRoot, a_oObjectName);
    // A missing widget gives a short line of three fields and does not end the run, so a script
    // can also show that something is absent.
    if (poWidget == nullptr) {
        record(QStringLiteral("read\t") + field(a_oObjectName) + QStringLiteral("\t(none)"));
        return;
    }
    record(QStringList{QStringLiteral("read"), field(a_oObjectName), QString::fromLatin1(poWidget->metaObject()->className()),
                       field(widgetText(poWidget)), poWidget->isEnabled() ? QStringLiteral("1") : QStringLiteral("0"),
                       poWidget->isVisible() ? QStringLiteral("1") : QStringLiteral("0")}
               .join(QLatin1Char('\t')));
}

void CUserDriver::poll()
{
    if (m_oWindowSteps.isEmpty() || QApplication::activeModalWidget() != nullptr)
        return;
    // With 3 modal steps parsed and 2 pending, 1 is taken: a window step that stores 1 may go, one
    // that stores 2 waits for a later poll.
    const int iModalTaken = m_iModalSteps - m_oDialogs.pendingSteps();
    if (iModalTaken < m_oWindowSteps.first().m_iModalStepsBefore)
        return;
    QMainWindow* poWindow = mainWindow();
    if (poWindow == nullptr)
        return;
    // Copied and removed before its actions run, because an action may fail and clear the queue,
    // or open a dialog during which poll() fires again.
    const CWindowStep oStep = m_oWindowSteps.takeFirst();
    // Posted, like the dialog driver's actions: an action may open a modal
    // dialog, and this timer does not fire again while its slot runs.
    QPointer<QMainWindow> poGuard(poWindow);
    QTimer::singleShot(0, this, [this, oStep, poGuard]() {
        for (const QString& roAction : oStep.m_oActions) {
            // Tested before each action, since the one before may have destroyed the window. If
            // that action opened a modal dialog, the loop gets here only after the dialog has
            // closed.
            if (poGuard.isNull())
                break;
            runWindowAction(poGuard.data(), roAction);
        }
    });
}

void CUserDriver::runWindowAction(QWidget* a_poWindow, const QString& a_oAction)
{
    const auto oParts = split(a_oAction);
    if (oParts.first == QLatin1String("read")) {
        recordRead(a_poWindow, oParts.second);
    } else if (oParts.first == QLatin1String("press")) {
        if (auto* poButton = qobject_cast<QAbstractButton*>(findWidget(a_poWindow, oParts.second)))
            poButton->click();
        else
            recordError(a_poWindow, a_oAction);
    } else if (oParts.first == QLatin1String("trigger")) {
        for (QAction* poAction : a_poWindow->findChildren<QAction*>()) {
            // The first action with this text wins, and the return keeps a second one with the
            // same text from being triggered too.
            if (withoutMnemonic(poAction->text()) == withoutMnemonic(oParts.second)) {
                poAction->trigger();
                return;
            }
        }
        recordError(a_poWindow, a_oAction);
    } else if (oParts.first == QLatin1String("grab")) {
        if (!a_poWindow->grab().save(oParts.second, "PNG"))
            record(QStringLiteral("error\t") + field(a_oAction));
    } else if (oParts.first == QLatin1String("close")) {
        a_poWindow->close();
    } else {
        recordError(a_poWindow, a_oAction);
    }
}

void CUserDriver::recordError(QWidget* a_poWindow, const QString& a_oAction)
{
    record(QStringLiteral("error\t") + field(a_oAction));
    // End the run instead of leaving the program waiting for a user.
    m_oWindowSteps.clear();
    a_poWindow->close();
}

QWidget* findWidget(QWidget* a_poRoot, const QString& a_oObjectName)
{
    // The root is compared first because findChild() searches only below it; without this, a
    // dialog or window could not be read by its own name.
    if (a_poRoot == nullptr || a_poRoot->objectName() == a_oObjectName)
        return a_poRoot;
    return a_poRoot->findChild<QWidget*>(a_oObjectName);
}

QString widgetText(QWidget* a_poWidget)
{
    if (auto* poLabel = qobject_cast<QLabel*>(a_poWidget))
        return poLabel->text();
    if (auto* poEdit = qobject_cast<QLineEdit*>(a_poWidget))
        return poEdit->text();
    if (auto* poButton = qobject_cast<QAbstractButton*>(a_poWidget))
        return poButton->text();
    if (auto* poCombo = qobject_cast<QComboBox*>(a_poWidget))
        return poCombo->currentText();
    // value() gives the bare number, without the prefix and suffix that the box may show around
    // it.
    if (auto* poSpin = qobject_cast<QSpinBox*>(a_poWidget))
        return QString::number(poSpin->value());
    return a_poWidget->windowTitle();
}

} // namespace NTestSupport
