/*
 * Builds the main window and ends the program again. The constructor sets up the form, starts the
 * connection thread, checks the flash file remembered from the last run, and only then connects
 * the signals and starts the first device search. From there window and thread work through
 * signals: requests go out, and port lists, device lists and progress come back. The timings in
 * the spin boxes are loaded from CGlobal at the start and handed back on quitting, which also
 * stops the thread before it ends the event loop.
 */
#include "pexo/window/pexo_main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QIcon>
#include <QLayout>
#include <QRegExp>
#include <QRegExpValidator>
#include <QTimerEvent>

#include "help/help.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/images.h"
#include "pexo/window/thread_stop.h"

namespace NPexo
{

namespace
{

// Eight hexadecimal digits with an optional 0x or 0X in front: 0x0800C000 matches, 0x800C000 with
// its seven digits does not.
const char* const HEX_PATTERN = "(0(x|X))?(\\d|[a-f]|[A-F]){8,8}";
// In a Qt input mask, 0 and x are place holders themselves, so both are escaped here to stand as
// fixed text before eight required hexadecimal digits.
const char* const HEX_MASK = "\\0\\xHHHHHHHH";
// A 0 in the mask permits a digit without requiring it, so the four parts take up to 3, 3, 5 and
// 10 digits.
const char* const VERSION_MASK = "000.000.00000.0000000000";

NDeviceConnection::CDeviceConnectionThread* connectionThread()
{
    return &NDeviceConnection::CDeviceConnectionThread::instance();
}

} // namespace

CPexoMainWindow::CPexoMainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags()),
      m_oFileHeader(0, 0, 0, 0, 0, 0, 0),
      m_oDeviceHeader(0, 0, 0, 0, 0, 0, 0)
{
    // Has to come before setWindowIcon and createActions, whose icon paths lead into these
    // resources.
    ensureImageResources();
    qRegisterMetaType<NFirmware::CHeader>("NFirmware::CHeader");
    setupUi(this);
    layout()->setSizeConstraint(QLayout::SetMinAndMaxSize);
    registerHelpTopics();
    setWindowIcon(QIcon(":/PEXO-icon"));
    // The worker runs from here on; it gets no request before the wiring
    // below, so nothing it emits until then is missed.
    connectionThread()->start(QThread::InheritPriority);
    setHeaderEditMasks();
    labelDeviceList->setWordWrap(false);
    labelResult->setWordWrap(true);
    // The actions come first: the menus and the toolbar take them over, and checkStoredFlashFile
    // puts m_poActionOpen into the file name edit.
    createActions();
    createMenus();
    createToolBars();
    createStatusBar();
    checkStoredFlashFile();

    CGlobal* poGlobal = CGlobal::instance();
    const QString oPortSelection = poGlobal->portSelection();
    // This single entry gives the box a current text before the first port list arrives.
    // onPortListUpdateReady reads that text to select the same port again.
    comboBoxPortSelection->addItem(oPortSelection.isEmpty() ? connectionThread()->autoDetectText() : oPortSelection);
    // The range comes first, so that a stored value outside it is clamped.
    for (QSpinBox* poSpinBox : {spinBoxResetDelay, spinBoxTimeToWaitForPexo, spinBoxTimeToWaitBeforePexo})
        poSpinBox->setRange(CGlobal::MIN_TIMING, CGlobal::MAX_TIMING);
    spinBoxResetDelay->setValue(poGlobal->resetDelay());
    spinBoxTimeToWaitForPexo->setValue(poGlobal->timeToWaitForPexo());
    spinBoxTimeToWaitBeforePexo->setValue(poGlobal->timeToWaitBeforePexo());

    // Has to precede the rescan below, whose request would otherwise reach nobody.
    wireConnections();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // Brings both groups and the window height in line with the stored check marks.
    onActionExtendedViewFileInformation();
    onActionExtendedViewDeviceConnection();
    onActionRescan();
}

CPexoMainWindow::CPexoMainWindow(int /*a_iUnused*/)
    : QMainWindow(nullptr, Qt::WindowFlags()),
      m_oFileHeader(0, 0, 0, 0, 0, 0, 0),
      m_oDeviceHeader(0, 0, 0, 0, 0, 0, 0)
{
}

CPexoMainWindow::~CPexoMainWindow()
{
    NHelp::CHelp::instance()->closeHelpViewer();
}

void CPexoMainWindow::registerHelpTopics()
{
    NHelp::CHelp* poHelp = NHelp::CHelp::instance();
    poHelp->registerWidget(this, "pexo", true);
    // statusBar() and menuBar() create their bar on first use, so both can be registered before
    // they have any content. The toolbar, its buttons and the status bar's labels are registered
    // where they are made.
    const QList<QPair<QWidget*, const char*>> oTopics = {
        {statusBar(), "status_bar"},
        {menuBar(), "menu_bar"},
        {groupBoxFile, "file"},
        {lineEditFileName, "file_name"},
        {groupBoxInfo, "file_information"},
        {labelDeviceExt, "device_id"},
        {labelMagicExt, "magic_number"},
        {labelHWExt, "hardware_version_number"},
        {labelSWExt, "software_version_number"},
        {labelCRCExt, "checksum"},
        {labelFlashExt, "flash_start_address"},
        {groupBoxExtendedFileView, "extended_file_information"},
        {labelSizeExt, "size"},
        {labelBinaryExt, "binary_start_address"},
        {labelOffsetCRCExt, "offset"},
        {labelOffsetNextHeaderExt, "offset_next_header"},
        {groupBoxConnection, "connection"},
        {comboBoxPortSelection, "port_selection"},
        {groupBoxExtendedConnectionSettings, "extended_connection_settings"},
        {spinBoxResetDelay, "reset_delay"},
        {spinBoxTimeToWaitForPexo, "time_to_wait_for_pexo"},
        {spinBoxTimeToWaitBeforePexo, "time_to_wait_befor_pexo"},
        {pushButtonExtendedConnectionDefaults, "extended_connection_defaults"},
    };
    for (const auto& roTopic : oTopics)
        poHelp->registerWidget(roTopic.first, roTopic.second, false);
}

void CPexoMainWindow::setHeaderEditMasks()
{
    // Each hexadecimal edit owns its validator, so it goes with the edit.
    const auto setHex = [](QLineEdit* a_poEdit) {
        // The mask keeps the 0x in place while typing; the validator accepts the text only with
        // all eight digits, so a half-filled edit does not count as acceptable input.
        a_poEdit->setInputMask(HEX_MASK);
        a_poEdit->setValidator(new QRegExpValidator(QRegExp(HEX_PATTERN, Qt::CaseSensitive, QRegExp::RegExp), a_poEdit));
    };
    setHex(lineEditMagic);
    // Three parts of up to 3, 5 and 3 digits. updateResult parses this text again with the dot as
    // separator.
    lineEditDevice->setInputMask("000.00000.000");
    lineEditHW->setInputMask(VERSION_MASK);
    lineEditSW->setInputMask(VERSION_MASK);
    setHex(lineEditCRC);
    // Decimal, and ten digits because the largest 32-bit size is 4294967295.
    lineEditSize->setInputMask("0000000000");
    setHex(lineEditFlash);
    setHex(lineEditBinary);
    setHex(lineEditOffsetCRC);
    setHex(lineEditOffsetNextHeader);
}

// Puts the stored file name back into the settings only if the check allows it; otherwise the view
// falls back to the file's folder. Needs the form, the edit masks and m_poActionOpen.
void CPexoMainWindow::checkStoredFlashFile()
{
    CGlobal* poGlobal = CGlobal::instance();
    m_oFlashFileInfo = QFileInfo(poGlobal->flashFileName());
    // Until the check has passed, the store holds no flash file: a file that
    // breaks the program at start is not tried again at the next start.
    poGlobal->setFlashFileName(QString());
    poGlobal->saveSettings();

    int iResult = checkFlashFile();
    qDebug() << "Flash File: result is: 0x" + QString::number(iResult, 16);
    // Whole values are compared, not bits. A valid file, no file, a file not found and a
    // manufacturing file alone keep the name; a combination such as 0x88, manufacturing with a
    // checksum mismatch, drops it.
    if (iResult == 0 || iResult == 0x20 || iResult == 0x40 || iResult == 0x80) {
        qDebug() << "save file info" << m_oFlashFileInfo.filePath();
        poGlobal->setFlashFileName(m_oFlashFileInfo.filePath());
        poGlobal->saveSettings();
    } else {
        // The trailing slash makes the path name a folder: /data/fw/a.bin becomes /data/fw/. The
        // second check then supplies the result that is shown.
        m_oFlashFileInfo = QFileInfo(m_oFlashFileInfo.absolutePath() + QLatin1Char('/'));
        iResult = checkFlashFile();
    }
    lineEditFileName->setText(m_oFlashFileInfo.filePath());
    lineEditFileName->addAction(m_poActionOpen, QLineEdit::LeadingPosition);
    showHeaderResult(iResult);
}

void CPexoMainWindow::wireConnections()
{
    NDeviceConnection::CDeviceConnectionThread* poThread = connectionThread();
    // activated is emitted for a choice by the user only, so refilling the box in
    // onPortListUpdateReady does not start a search through this connection.
    connect(comboBoxPortSelection, SIGNAL(activated(int)), this, SLOT(onPortSelectionChanged(int)));
    connect(lineEditFileName, SIGNAL(returnPressed()), this, SLOT(onActionRefresh()));
    connect(pushButtonExtendedConnectionDefaults, SIGNAL(clicked()), this, SLOT(onActionExtendedConnectionDefaults()));
    connect(pushButtonFlash, SIGNAL(clicked()), this, SLOT(onActionFlash()));
    // String connections are matched by type spelling at run time, so the enum is written fully
    // qualified as in the slot's declaration. A mismatch would still compile but leave the slot
    // unconnected.
    connect(CAccessLevel::instance(), SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)), this,
            SLOT(onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
    connect(poThread, SIGNAL(updateProgress(int, int, int)), this, SLOT(onUpdateProgress(int, int, int)));
    connect(poThread, SIGNAL(portListUpdateReady(TPortList)), this, SLOT(onPortListUpdateReady(TPortList)));
    connect(poThread, SIGNAL(deviceListUpdateReady(TDeviceList)), this, SLOT(onDeviceListUpdateReady(TDeviceList)));
    connect(poThread, &NDeviceConnection::CDeviceConnectionThread::portListUpdate_DevicesWithErrorDetected, this,
            &CPexoMainWindow::onPortListUpdateDevicesWithErrorDetected);
    // The timeout makes a round trip: the thread asks for the timer, timerEvent turns each expiry
    // into timeoutTimerEvent, and that signal leads back to the thread.
    connect(poThread, SIGNAL(startTimeoutTimer()), this, SLOT(startTimeoutTimer()));
    connect(poThread, SIGNAL(killTimeoutTimer()), this, SLOT(killTimeoutTimer()));
    connect(this, SIGNAL(portListUpdateNeeded()), poThread, SLOT(doPortListUpdate()));
    connect(this, SIGNAL(deviceListUpdateNeeded(TPortList)), poThread, SLOT(doDeviceListUpdate(TPortList)));
    connect(this, SIGNAL(timeoutTimerEvent()), poThread, SLOT(timeoutTimerSlot()));
}

void CPexoMainWindow::timerEvent(QTimerEvent* /*a_poEvent*/)
{
    qDebug() << "CPexoMainWindow::timeoutTimerEvent( .. ) timeout emitted";
    // The timer repeats, so this goes out at every interval until killTimeoutTimer runs.
    emit timeoutTimerEvent();
}

void CPexoMainWindow::closeEvent(QCloseEvent* a_poEvent)
{
    // The quit sequence ends every event loop, the flash's own among them:
    // a flash in progress would lose its steps and boxes. It runs once the
    // flash has ended.
    if (m_bFlashRunning) {
        m_bQuitAfterFlash = true;
        a_poEvent->ignore();
        return;
    }
    onActionQuit();
}

void CPexoMainWindow::onActionQuit()
{
    qDebug() << "pexo main window: on Action Quit";
    CGlobal* poGlobal = CGlobal::instance();
    poGlobal->setResetDelay(spinBoxResetDelay->value());
    poGlobal->setTimeToWaitForPexo(spinBoxTimeToWaitForPexo->value());
    poGlobal->setTimeToWaitBeforePexo(spinBoxTimeToWaitBeforePexo->value());

    NDeviceConnection::CDeviceConnectionThread* poThread = connectionThread();
    poThread->stop();
    // Raises the timeout by hand, through the same signal as a timer expiry, instead of waiting
    // for the timer. It follows stop(), so the request to end has been made before the thread's
    // slot runs.
    emit timeoutTimerEvent();
    if (!waitForThreadEnd(poThread, THREAD_STOP_WAIT_MS, THREAD_TERMINATE_WAIT_MS))
        qDebug() << "pexo main window: device connection thread did not return, terminated";
    // Comes last: once the event loop has returned, the window that receives the thread's signals
    // can be destroyed.
    QCoreApplication::quit();
}

} // namespace NPexo
