/*
 * Answers Qt dialogs from a script and records what they showed, while the code under test may be
 * blocked in exec(). A timer drives poll, which hands visible progress dialogs and the active
 * modal widget to see. That method records a widget at first sight, then takes the first scripted
 * step of the matching kind once its condition holds, and posts the step's actions to the event
 * loop. The lists of steps, records and seen widgets are the shared state; a seen widget points to
 * its record by index.
 */
#include "dialogdriver/dialog_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace NTestSupport {

namespace {

// Drops the mnemonic marks, so "&Yes" compares equal to "Yes". Records and clickText both use it,
// so a script can name a button as a record shows it.
QString plainText(QString a_oText)
{
    return a_oText.remove(QLatin1Char('&'));
}

QStringList buttonTexts(QWidget* a_poWidget)
{
    QStringList oTexts;
    if (auto* poBox = qobject_cast<QMessageBox*>(a_poWidget)) {
        for (QAbstractButton* poButton : poBox->buttons())
            oTexts << plainText(poButton->text());
        return oTexts;
    }
    // Outside a message box only push buttons at any depth are listed; tool buttons and check
    // boxes are not.
    for (QPushButton* poButton : a_poWidget->findChildren<QPushButton*>())
        oTexts << plainText(poButton->text());
    return oTexts;
}

// The number is cast to either enum because QMessageBox and QDialogButtonBox share their values
// (Ok is 0x400 in both). With several button boxes the first that has the button wins; null means
// none has it.
QAbstractButton* standardButton(QWidget* a_poWidget, int a_iStandardButton)
{
    if (auto* poBox = qobject_cast<QMessageBox*>(a_poWidget))
        return poBox->button(static_cast<QMessageBox::StandardButton>(a_iStandardButton));
    for (QDialogButtonBox* poButtons : a_poWidget->findChildren<QDialogButtonBox*>()) {
        if (QAbstractButton* poButton =
                poButtons->button(static_cast<QDialogButtonBox::StandardButton>(a_iStandardButton)))
            return poButton;
    }
    return nullptr;
}

} // namespace

CDialogDriver::CDialogDriver(QObject* a_poParent)
    : QObject(a_poParent)
{
    connect(&m_oTimer, &QTimer::timeout, this, &CDialogDriver::poll);
}

CDialogDriver::~CDialogDriver() = default;

void CDialogDriver::start(int a_iIntervalMs)
{
    m_oTimer.start(a_iIntervalMs);
}

void CDialogDriver::stop()
{
    // Steps and records stay, and actions already posted still run.
    m_oTimer.stop();
}

CDialogDriver& CDialogDriver::then(QList<TAction> a_oActions, bool a_bProgress, TCondition a_oWhen)
{
    // Both kinds of step share this list, but see matches them by kind, so a waiting progress step
    // does not hold up the steps for other dialogs. An empty condition lets the step run at first
    // sight.
    m_oSteps.append(CStep{std::move(a_oActions), a_bProgress, std::move(a_oWhen)});
    return *this;
}

CDialogDriver& CDialogDriver::thenClick(int a_iStandardButton)
{
    return then({click(a_iStandardButton)});
}

CDialogDriver& CDialogDriver::thenClickText(const QString& a_oText)
{
    return then({clickText(a_oText)});
}

CDialogDriver& CDialogDriver::thenAccept()
{
    return then({accept()});
}

CDialogDriver& CDialogDriver::thenReject()
{
    return then({reject()});
}

CDialogDriver& CDialogDriver::thenEscape()
{
    return then({escape()});
}

CDialogDriver& CDialogDriver::thenCancelProgress(TCondition a_oWhen)
{
    return then({cancelProgress()}, true, std::move(a_oWhen));
}

CDialogDriver::TAction CDialogDriver::click(int a_iStandardButton)
{
    return [a_iStandardButton](QWidget* a_poWidget) {
        // The button is looked up when the step runs, not when the script is written. If it is
        // missing, the step is used up all the same and the dialog stays open.
        if (QAbstractButton* poButton = standardButton(a_poWidget, a_iStandardButton))
            poButton->click();
        else
            qWarning("CDialogDriver: no standard button %x", a_iStandardButton);
    };
}

CDialogDriver::TAction CDialogDriver::clickText(const QString& a_oText)
{
    return [a_oText](QWidget* a_poWidget) {
        for (QAbstractButton* poButton : a_poWidget->findChildren<QAbstractButton*>()) {
            if (plainText(poButton->text()) == a_oText) {
                poButton->click();
                // Leave at once: the click may have deleted the dialog, and with it the buttons
                // still in the list.
                return;
            }
        }
        qWarning("CDialogDriver: no button \"%s\"", qPrintable(a_oText));
    };
}

CDialogDriver::TAction CDialogDriver::type(const QString& a_oObjectName, const QString& a_oText)
{
    return [a_oObjectName, a_oText](QWidget* a_poWidget) {
        auto* poEdit = a_poWidget->findChild<QLineEdit*>(a_oObjectName);
        if (poEdit == nullptr) {
            qWarning("CDialogDriver: no line edit \"%s\"", qPrintable(a_oObjectName));
            return;
        }
        poEdit->setFocus();
        poEdit->clear();
        // Typed as key events, so the edit's validator and its textEdited signal take part as they
        // do for a user; the text is not simply set.
        QTest::keyClicks(poEdit, a_oText);
    };
}

CDialogDriver::TAction CDialogDriver::selectIndex(const QString& a_oObjectName, int a_iIndex)
{
    return [a_oObjectName, a_iIndex](QWidget* a_poWidget) {
        auto* poCombo = a_poWidget->findChild<QComboBox*>(a_oObjectName);
        if (poCombo == nullptr) {
            qWarning("CDialogDriver: no combo box \"%s\"", qPrintable(a_oObjectName));
            return;
        }
        // Emits currentIndexChanged if the index changes, but not activated, which Qt keeps for
        // the user's own choice.
        poCombo->setCurrentIndex(a_iIndex);
    };
}

CDialogDriver::TAction CDialogDriver::accept()
{
    return [](QWidget* a_poWidget) {
        // Ok is tried before Yes. A dialog with neither is accepted directly, and a widget that is
        // no QDialog is left alone.
        for (int iButton : {int(QDialogButtonBox::Ok), int(QDialogButtonBox::Yes)}) {
            if (QAbstractButton* poButton = standardButton(a_poWidget, iButton)) {
                poButton->click();
                return;
            }
        }
        if (auto* poDialog = qobject_cast<QDialog*>(a_poWidget))
            poDialog->accept();
    };
}

CDialogDriver::TAction CDialogDriver::reject()
{
    return [](QWidget* a_poWidget) {
        // Cancel comes before No, so a box with Yes, No and Cancel gets Cancel.
        for (int iButton : {int(QDialogButtonBox::Cancel), int(QDialogButtonBox::No)}) {
            if (QAbstractButton* poButton = standardButton(a_poWidget, iButton)) {
                poButton->click();
                return;
            }
        }
        if (auto* poDialog = qobject_cast<QDialog*>(a_poWidget))
            poDialog->reject();
    };
}

CDialogDriver::TAction CDialogDriver::escape()
{
    return [](QWidget* a_poWidget) { QTest::keyClick(a_poWidget, Qt::Key_Escape); };
}

CDialogDriver::TAction CDialogDriver::closeWindow()
{
    return [](QWidget* a_poWidget) {
        // The handle is null until the widget has a native window.
        QWindow* poWindow = a_poWidget->window()->windowHandle();
        if (poWindow == nullptr) {
            qWarning("CDialogDriver: no window to close");
            return;
        }
        QCloseEvent oEvent;
        // Goes to the QWindow, where a close request from the window system arrives too, whereas
        // close() calls the widget directly. Delivery is synchronous, so the event may live on the
        // stack.
        QCoreApplication::sendEvent(poWindow, &oEvent);
    };
}

CDialogDriver::TAction CDialogDriver::close()
{
    return [](QWidget* a_poWidget) { a_poWidget->close(); };
}

// Tries three ways of ending a dialog and notes the names of those that worked; an untouched list
// means the dialog withstood them all. The list must live until the posted action has run.
CDialogDriver::TAction CDialogDriver::tryToEnd(QStringList* a_poEndingWays)
{
    return [a_poEndingWays](QWidget* a_poWidget) {
        const QList<QPair<QString, TAction>> oWays = {
            {QStringLiteral("Escape"), escape()}, {QStringLiteral("window close"), closeWindow()},
            {QStringLiteral("close()"), close()}};
        // A way may delete the dialog; then there is nothing left to try the others on.
        QPointer<QWidget> poGuard(a_poWidget);
        for (const QPair<QString, TAction>& roWay : oWays) {
            roWay.second(a_poWidget);
            if (poGuard.isNull()) {
                *a_poEndingWays << roWay.first;
                return;
            }
            // The dialog still exists but was hidden or is no longer the active modal one, so this
            // way counts. It is shown again for the next: after Escape hides it, the window close
            // is still tried on a visible dialog.
            if (!a_poWidget->isVisible() || QApplication::activeModalWidget() != a_poWidget) {
                *a_poEndingWays << roWay.first;
                a_poWidget->show();
            }
        }
    };
}

CDialogDriver::TAction CDialogDriver::cancelProgress()
{
    return [](QWidget* a_poWidget) {
        auto* poProgress = qobject_cast<QProgressDialog*>(a_poWidget);
        if (poProgress == nullptr)
            return;
        // The user's road: the Cancel button, which emits canceled().
        const auto oButtons = poProgress->findChildren<QPushButton*>();
        if (!oButtons.isEmpty())
            oButtons.first()->click();
        else
            qWarning("CDialogDriver: progress dialog without a Cancel button");
    };
}

// Meant as a step's condition: it is asked again on later polls until the label contains the text,
// and is false for other widgets.
CDialogDriver::TCondition CDialogDriver::labelContains(const QString& a_oText)
{
    return [a_oText](QWidget* a_poWidget) {
        auto* poProgress = qobject_cast<QProgressDialog*>(a_poWidget);
        return poProgress != nullptr && poProgress->labelText().contains(a_oText);
    };
}

QList<CDialogRecord> CDialogDriver::records(const QString& a_oClassName) const
{
    QList<CDialogRecord> oResult;
    for (const CDialogRecord& oRecord : m_oRecords) {
        if (oRecord.m_oClassName == a_oClassName)
            oResult.append(oRecord);
    }
    return oResult;
}

QList<CDialogRecord> CDialogDriver::progressRecords() const
{
    QList<CDialogRecord> oResult;
    for (const CDialogRecord& oRecord : m_oRecords) {
        if (oRecord.m_bProgress)
            oResult.append(oRecord);
    }
    return oResult;
}

bool CDialogDriver::waitForRecords(int a_iCount, int a_iTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    // qWait runs the event loop, so the poll timer goes on firing during the wait.
    while (m_oRecords.size() < a_iCount && oClock.elapsed() < a_iTimeoutMs)
        QTest::qWait(5);
    return m_oRecords.size() >= a_iCount;
}

// An empty script means the steps were taken; the actions of the last one are posted and may still
// have to run.
bool CDialogDriver::waitForScript(int a_iTimeoutMs)
{
    QElapsedTimer oClock;
    oClock.start();
    while (!m_oSteps.isEmpty() && oClock.elapsed() < a_iTimeoutMs)
        QTest::qWait(5);
    return m_oSteps.isEmpty();
}

void CDialogDriver::poll()
{
    // Progress dialogs may be up without being the active modal widget (a
    // box on top, or shown non-modal for a moment): follow all of them.
    for (QWidget* poWidget : QApplication::topLevelWidgets()) {
        // A progress dialog stays hidden until its minimum duration has passed, so the visibility
        // check keeps it out of the records until then.
        if (qobject_cast<QProgressDialog*>(poWidget) != nullptr && poWidget->isVisible())
            see(poWidget);
    }
    // A modal progress dialog reaches see twice in one poll; the second time it is already known
    // and gets no second record.
    if (QWidget* poModal = QApplication::activeModalWidget())
        see(poModal);
}

CDialogDriver::CSeen* CDialogDriver::findSeen(QWidget* a_poWidget)
{
    // Entries of deleted widgets go first, from the back so that removal does not shift indexes
    // still to be visited.
    for (int i = m_oSeen.size() - 1; i >= 0; --i) {
        if (m_oSeen[i].m_poWidget.isNull())
            m_oSeen.removeAt(i);
    }
    for (CSeen& oSeen : m_oSeen) {
        // The pointer leads into the list and holds only until the list changes.
        if (oSeen.m_poWidget == a_poWidget)
            return &oSeen;
    }
    return nullptr;
}

void CDialogDriver::see(QWidget* a_poWidget)
{
    const bool bProgress = qobject_cast<QProgressDialog*>(a_poWidget) != nullptr;
    CSeen* poSeen = findSeen(a_poWidget);
    if (poSeen == nullptr) {
        m_oRecords.append(describe(a_poWidget));
        // The index of the record just appended: with three records before it, the new one is 3.
        m_oSeen.append(CSeen{a_poWidget, int(m_oRecords.size()) - 1, false});
        poSeen = &m_oSeen.last();
        if (m_oObserver)
            m_oObserver(a_poWidget);
        // The observer may have deleted the widget or changed the list, so the entry is looked up
        // afresh.
        poSeen = findSeen(a_poWidget);
        if (poSeen == nullptr)
            return;
    }
    // Done before the handled check, so a progress dialog is followed even after its step was
    // taken.
    if (bProgress)
        updateProgressRecord(*poSeen);
    if (poSeen->m_bHandled)
        return;

    int iStep = -1;
    for (int i = 0; i < m_oSteps.size(); ++i) {
        // Steps of the other kind are passed over: with a progress step first and a click second,
        // a message box takes the click and the progress step stays.
        if (m_oSteps[i].m_bProgress == bProgress) {
            iStep = i;
            break;
        }
    }
    if (iStep < 0)
        return;
    // Just the first step of the kind is asked; later ones wait behind it, and the next poll asks
    // again.
    if (m_oSteps[iStep].m_oWhen && !m_oSteps[iStep].m_oWhen(a_poWidget))
        return;

    // Take the step and mark the widget, then act from a posted call rather
    // than from this timer slot: an action may open the next dialog with
    // exec(), and Qt does not fire a timer again while its slot is running.
    const CStep oStep = m_oSteps.takeAt(iStep);
    // One widget gets one step for as long as it exists, even if it is hidden and shown again.
    poSeen->m_bHandled = true;
    QPointer<QWidget> poGuard(a_poWidget);
    QTimer::singleShot(0, this, [oStep, poGuard]() {
        for (const TAction& oAction : oStep.m_oActions) {
            // An earlier action may have deleted the dialog; the remaining ones are then dropped.
            if (poGuard.isNull())
                break;
            oAction(poGuard.data());
        }
    });
}

void CDialogDriver::updateProgressRecord(CSeen& a_oSeen)
{
    auto* poProgress = qobject_cast<QProgressDialog*>(a_oSeen.m_poWidget.data());
    if (poProgress == nullptr || a_oSeen.m_iRecord < 0 || a_oSeen.m_iRecord >= m_oRecords.size())
        return;
    CDialogRecord& oRecord = m_oRecords[a_oSeen.m_iRecord];
    const QString oLabel = poProgress->labelText();
    // Only changes are kept: polls that see A, A, B, A leave A, B, A. A label that comes and goes
    // between two polls is missed.
    if (oRecord.m_oLabels.isEmpty() || oRecord.m_oLabels.last() != oLabel)
        oRecord.m_oLabels.append(oLabel);
    // Range and value are overwritten, so the record ends with those of the last poll that saw the
    // dialog.
    oRecord.m_iMinimum = poProgress->minimum();
    oRecord.m_iMaximum = poProgress->maximum();
    oRecord.m_iValue = poProgress->value();
}

// A snapshot at first sight; later changes to a title, text or buttons do not reach it.
CDialogRecord CDialogDriver::describe(QWidget* a_poWidget)
{
    CDialogRecord oRecord;
    oRecord.m_oClassName = QString::fromLatin1(a_poWidget->metaObject()->className());
    oRecord.m_oObjectName = a_poWidget->objectName();
    oRecord.m_oTitle = a_poWidget->windowTitle();
    oRecord.m_oButtons = buttonTexts(a_poWidget);
    if (auto* poBox = qobject_cast<QMessageBox*>(a_poWidget)) {
        oRecord.m_oText = poBox->text();
        oRecord.m_oInformativeText = poBox->informativeText();
        oRecord.m_iIcon = int(poBox->icon());
    } else if (auto* poProgress = qobject_cast<QProgressDialog*>(a_poWidget)) {
        oRecord.m_bProgress = true;
        oRecord.m_oText = poProgress->labelText();
    } else if (auto* poInput = qobject_cast<QInputDialog*>(a_poWidget)) {
        oRecord.m_oText = poInput->labelText();
    }
    return oRecord;
}

} // namespace NTestSupport
