// The main window's command layer: actions, menus, toolbar, status bar, the
// widget states and the slots behind the View, Settings and Help menus.
#include <QAction>
#include <QDebug>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "help/help.h"
#include "pexo/base/access_level.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/about_dialog.h"
#include "pexo/window/change_access_level_dialog.h"
#include "pexo/window/pexo_main_window.h"
#include "pexo/window/select_language_dialog.h"
#include "pexo/window/supported_devices_dialog.h"

namespace NPexo
{

namespace
{

// Minimum window heights in pixels. applyExtendedView lowers them to the height of a smaller
// screen.
const int VIEW_HEIGHT_EXTENDED = 850;
const int VIEW_HEIGHT_SHORT = 550;
// This is Qt's QWIDGETSIZE_MAX, 2 to the power of 24 less 1, which as a maximum height means no
// limit.
const int NO_HEIGHT_LIMIT = 16777215;

} // namespace

// Runs once, before the menus, the toolbar and updateWidgetStates use the actions. The window is
// the parent of each action and deletes it.
void CPexoMainWindow::createActions()
{
    // a_pcSlot has to come from the SLOT macro. connect checks that text at run time, so a
    // mistyped slot name compiles but leaves the action without effect. A null icon path gives an
    // action with text only.
    const auto makeAction = [this](const QString& a_roText, const QString& a_roStatusTip, const char* a_pcIcon,
                                   const char* a_pcSlot) {
        QAction* poAction = a_pcIcon != nullptr ? new QAction(QIcon(a_pcIcon), a_roText, this) : new QAction(a_roText, this);
        poAction->setStatusTip(a_roStatusTip);
        connect(poAction, SIGNAL(triggered()), this, a_pcSlot);
        return poAction;
    };

    m_poActionOpen = makeAction(tr("&Open..."), tr("Open flash file"), ":/images/open", SLOT(onActionOpen()));
    m_poActionOpen->setShortcut(QKeySequence::Open);
    m_poActionWriteHeader = makeAction(tr("&Write Header"), tr("Write header to flash file"), ":/images/writeHeader",
                                       SLOT(onActionWriteHeader()));
    m_poActionChangeAccessLevel =
        makeAction(tr("&Change Access Level"), tr("Change access level to flash device."),
                   ":/images/change_access_level", SLOT(onActionChangeAccessLevel()));
    m_poActionQuit = makeAction(tr("&Quit"), tr("Quit Quilmoran Flash Tool"), nullptr, SLOT(onActionQuit()));
    // Built from the translated text, so a translation may move the shortcut.
    m_poActionQuit->setShortcut(QKeySequence(tr("Ctrl+Q"), QKeySequence::NativeText));

    CGlobal* poGlobal = CGlobal::instance();
    m_poActionExtendedViewFileInformation = makeAction(
        tr("&Extended file information view"),
        tr("Check to show extended QUILMORAN file information; uncheck to display only short view."), nullptr,
        SLOT(onActionExtendedViewFileInformation()));
    m_poActionExtendedViewFileInformation->setCheckable(true);
    // setChecked does not emit triggered, so restoring the stored state runs no slot here. The
    // constructor calls the two view slots itself once the rest of the window is set up.
    m_poActionExtendedViewFileInformation->setChecked(poGlobal->extendedViewFileInformation());
    m_poActionExtendedViewDeviceConnection =
        makeAction(tr("&Extended connection settings"),
                   tr("Check to show extended connection settings; uncheck to display only short view."), nullptr,
                   SLOT(onActionExtendedViewDeviceConnection()));
    m_poActionExtendedViewDeviceConnection->setCheckable(true);
    m_poActionExtendedViewDeviceConnection->setChecked(poGlobal->extendedViewDeviceConnection());

    m_poActionRefresh =
        makeAction(tr("&Reload file"), tr("Reload file information"), ":/images/refresh", SLOT(onActionRefresh()));
    m_poActionRefresh->setShortcut(QKeySequence(tr("F5"), QKeySequence::NativeText));
    m_poActionFlash =
        makeAction(tr("&Flash device"), tr("Flash device with selected file"), ":/images/flash", SLOT(onActionFlash()));
    m_poActionRescan = makeAction(tr("&Search devices"), tr("Search devices"), ":/images/rescan", SLOT(onActionRescan()));
    m_poActionLanguage = makeAction(tr("&Language"), tr("Change the language used by Quilmoran Flash Tool"),
                                    ":/images/language", SLOT(onActionLanguage()));
    // F1 is the context help's key, not a shortcut of this action.
    m_poActionHelp =
        makeAction(tr("&Help"), tr("Show help for Quilmoran Flash Tool"), ":/images/help", SLOT(onActionHelp()));
    m_poActionAbout = makeAction(tr("&About Quilmoran Flash Tool"), tr("Show information about Quilmoran Flash Tool"),
                                 nullptr, SLOT(onActionAbout()));
}

// The menus refer to the actions and do not copy them. An action that is in a menu and on the
// toolbar is one object, so when updateWidgetStates disables or hides it, both places change
// together.
void CPexoMainWindow::createMenus()
{
    m_poMenuFile = menuBar()->addMenu(tr("&File"));
    m_poMenuFile->addAction(m_poActionOpen);
    m_poMenuFile->addAction(m_poActionWriteHeader);
    m_poMenuFile->addAction(m_poActionQuit);

    m_poMenuView = menuBar()->addMenu(tr("&View"));
    m_poMenuView->addAction(m_poActionExtendedViewFileInformation);
    m_poMenuView->addAction(m_poActionExtendedViewDeviceConnection);
    m_poMenuView->addAction(m_poActionRefresh);

    m_poMenuDevice = menuBar()->addMenu(tr("&Device"));
    m_poMenuDevice->addAction(m_poActionRescan);
    m_poMenuDevice->addAction(m_poActionFlash);

    m_poMenuSettings = menuBar()->addMenu(tr("&Settings"));
    m_poMenuSettings->addAction(m_poActionLanguage);

    m_poMenuHelp = menuBar()->addMenu(tr("&Help"));
    m_poMenuHelp->addAction(m_poActionHelp);
    m_poMenuHelp->addAction(m_poActionAbout);
}

// Needs the actions from createActions. Each button gets its own help topic in addition to the one
// for the whole bar.
void CPexoMainWindow::createToolBars()
{
    NHelp::CHelp* poHelp = NHelp::CHelp::instance();
    m_poToolBarDevice = addToolBar(tr("Device"));
    m_poToolBarDevice->setIconSize(QSize(32, 32));
    poHelp->registerWidget(m_poToolBarDevice, "toolbar", false);
    const QList<QPair<QAction*, const char*>> oButtons = {
        {m_poActionOpen, "open"},
        {m_poActionWriteHeader, "save"},
        {m_poActionRefresh, "refresh"},
        {m_poActionRescan, "rescan"},
        {m_poActionFlash, "flash"},
    };
    for (const auto& roButton : oButtons) {
        m_poToolBarDevice->addAction(roButton.first);
        // The button exists only after addAction has created it; asked earlier, widgetForAction
        // would return null.
        poHelp->registerWidget(m_poToolBarDevice->widgetForAction(roButton.first), roButton.second, false);
    }
}

void CPexoMainWindow::createStatusBar()
{
    NHelp::CHelp* poHelp = NHelp::CHelp::instance();
    QStatusBar* poStatusBar = statusBar();

    m_poLabelHelp = new QLabel;
    m_poLabelHelp->setAutoFillBackground(true);
    m_poLabelHelp->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // Stretch 1 gives this label the spare width. Like the other widgets added with addWidget, it
    // can be covered by a temporary message such as an action's status tip; the permanent version
    // label stays visible.
    poStatusBar->addWidget(m_poLabelHelp, 1);
    poHelp->registerWidget(m_poLabelHelp, "help", false);

    QLabel* poVersion = new QLabel(tr("Version: %1").arg(CGlobal::instance()->version()));
    poVersion->setMargin(2);
    poStatusBar->addPermanentWidget(poVersion, 0);
    poHelp->registerWidget(poVersion, "version", false);

    // Found by these names by the device search and the flash sequence.
    QProgressBar* poProgress = new QProgressBar;
    // onUpdateProgress looks the bar up by this name on each call and skips the update when it
    // finds none, so a change of the name here alone would stop the progress display without any
    // error.
    poProgress->setObjectName("ProgressBarDeviceList");
    poStatusBar->addWidget(poProgress, 0);

    QLabel* poStatusCode = new QLabel(tr("Status Code: %1").arg(0));
    poStatusCode->setMargin(2);
    poStatusCode->setObjectName("StatusCodeDfuDevice");
    poStatusBar->addWidget(poStatusCode, 0);
    // Takes no room in the status bar until something shows it explicitly.
    poStatusCode->hide();
}

// Works out the states from m_bDeviceListReady and the access level alone, so it can be repeated
// after a change of either. A caller that needs a different state, such as onPortSelectionChanged
// for an empty port list, has to set it after this call, or it is overwritten.
void CPexoMainWindow::updateWidgetStates()
{
    // While a search runs the flag is false: the wait cursor shows, and the port box, Search,
    // Reload and Open are locked, so none of them can interfere with the search.
    setCursor(m_bDeviceListReady ? Qt::ArrowCursor : Qt::WaitCursor);
    comboBoxPortSelection->setEnabled(m_bDeviceListReady);
    m_poActionRescan->setEnabled(m_bDeviceListReady);
    m_poActionRefresh->setEnabled(m_bDeviceListReady);
    m_poActionOpen->setEnabled(m_bDeviceListReady);

    const QList<QLineEdit*> oHeaderEdits = {lineEditDevice, lineEditMagic, lineEditHW,     lineEditSW,
                                            lineEditCRC,    lineEditFlash, lineEditSize,   lineEditBinary,
                                            lineEditOffsetCRC, lineEditOffsetNextHeader};
    const QList<QSpinBox*> oSpinBoxes = {spinBoxResetDelay, spinBoxTimeToWaitForPexo, spinBoxTimeToWaitBeforePexo};
    // Editable spin boxes are enabled and not read-only; both properties change together, so
    // neither can be left behind from an earlier access level.
    const auto setSpinBoxes = [&oSpinBoxes](bool a_bEditable) {
        for (QSpinBox* poSpinBox : oSpinBoxes) {
            poSpinBox->setEnabled(a_bEditable);
            poSpinBox->setReadOnly(!a_bEditable);
        }
    };
    const auto setFlash = [this](bool a_bEnabled) {
        pushButtonFlash->setEnabled(a_bEnabled);
        m_poActionFlash->setEnabled(a_bEnabled);
    };

    // There is no default branch. A level without a case would leave these widgets as the previous
    // level set them, so a new level needs a case of its own.
    switch (CAccessLevel::instance()->accessLevel()) {
    // Flash stays off here even after a search has finished, and the connection timings can be
    // seen but not changed.
    case CAccessLevel::E_ACCESSLEVEL_READ_ONLY:
        setFlash(false);
        for (QLineEdit* poEdit : oHeaderEdits)
            poEdit->hide();
        setSpinBoxes(false);
        m_poActionWriteHeader->setVisible(false);
        break;
    // These four levels share one set of states. The header edits are hidden but keep their texts,
    // which updateResult still reads to find matching devices.
    case CAccessLevel::E_ACCESSLEVEL_CUSTOMER:
    case CAccessLevel::E_ACCESSLEVEL_SERVICE:
    case CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE:
    case CAccessLevel::E_ACCESSLEVEL_FACTORY:
        setFlash(m_bDeviceListReady);
        for (QLineEdit* poEdit : oHeaderEdits)
            poEdit->hide();
        setSpinBoxes(true);
        m_poActionWriteHeader->setVisible(false);
        break;
    // The only level at which the header edits and Write Header are visible.
    case CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT:
        setFlash(m_bDeviceListReady);
        for (QLineEdit* poEdit : oHeaderEdits) {
            poEdit->setEnabled(true);
            poEdit->setReadOnly(false);
            poEdit->show();
        }
        setSpinBoxes(true);
        m_poActionWriteHeader->setVisible(true);
        break;
    }
}

// Serves as the menu entry's slot and as a plain call from the constructor. It reads the check
// mark from the action instead of receiving it, so both uses give the same result.
void CPexoMainWindow::onActionExtendedViewFileInformation()
{
    const bool bChecked = m_poActionExtendedViewFileInformation->isChecked();
    CGlobal::instance()->setExtendedViewFileInformation(bChecked);
    applyExtendedView(groupBoxExtendedFileView, bChecked);
}

// Has its own stored flag but shares the window height with the other view. The constructor calls
// this slot second, so at the start the height follows the connection settings.
void CPexoMainWindow::onActionExtendedViewDeviceConnection()
{
    const bool bChecked = m_poActionExtendedViewDeviceConnection->isChecked();
    CGlobal::instance()->setExtendedViewDeviceConnection(bChecked);
    applyExtendedView(groupBoxExtendedConnectionSettings, bChecked);
}

void CPexoMainWindow::applyExtendedView(QWidget* a_poGroup, bool a_bShown)
{
    a_poGroup->setVisible(a_bShown);
    // Only this view counts, even when the other one is shown too. The
    // layout's next activation sets the limits from its own totals again.
    const int iScreenHeight = screen()->geometry().height();
    // For a shown group, a screen 1080 pixels high gives 850 and one 768 pixels high gives 768;
    // for a hidden group both give 550. Without qMin the window could be forced to be taller than
    // the screen.
    setMinimumHeight(qMin(iScreenHeight, a_bShown ? VIEW_HEIGHT_EXTENDED : VIEW_HEIGHT_SHORT));
    // Lifts the maximum set by the layout's size constraint, so the window can grow when a group
    // appears.
    setMaximumHeight(NO_HEIGHT_LIMIT);
    updateWidgetStates();
}

void CPexoMainWindow::onActionExtendedConnectionDefaults()
{
    qDebug() << "CPexoMainWindow::onActionExtendedConnectionDefaults( void ) start";
    CGlobal* poGlobal = CGlobal::instance();
    // -1 is outside the range, so each setter stores its default.
    poGlobal->setResetDelay(-1);
    // The value is read back from the store, so the box shows the default that was really set and
    // no second copy of it is needed here.
    spinBoxResetDelay->setValue(poGlobal->resetDelay());
    poGlobal->setTimeToWaitForPexo(-1);
    spinBoxTimeToWaitForPexo->setValue(poGlobal->timeToWaitForPexo());
    poGlobal->setTimeToWaitBeforePexo(-1);
    spinBoxTimeToWaitBeforePexo->setValue(poGlobal->timeToWaitBeforePexo());
}

void CPexoMainWindow::onActionHelp()
{
    NHelp::CHelp::instance()->showStartPage();
}

// The dialog's return value is not used. A new level reaches the window through the
// accessLevelChanged connection made in wireConnections.
void CPexoMainWindow::onActionChangeAccessLevel()
{
    CChangeAccessLevelDialog oDialog(this);
    oDialog.exec();
}

void CPexoMainWindow::changeAccessLevel()
{
    CChangeAccessLevelDialog oDialog(this);
    oDialog.exec();
}

void CPexoMainWindow::onActionLanguage()
{
    // exec returns when the dialog is closed but runs an event loop of its own, so the connection
    // thread's signals and the timeout timer are still served meanwhile.
    CSelectLanguageDialog oDialog(this);
    oDialog.exec();
}

void CPexoMainWindow::onActionSupportedDevices()
{
    CSupportedDevicesDialog oDialog(this);
    oDialog.exec();
}

void CPexoMainWindow::onActionAbout()
{
    // The dialog lives on the stack and is gone when the slot returns, so the window given as its
    // parent does not delete it as well.
    CAboutDialog oDialog(this);
    oDialog.exec();
}

} // namespace NPexo
