#ifndef QFT_PEXO_WINDOW_PEXO_MAIN_WINDOW_H
#define QFT_PEXO_WINDOW_PEXO_MAIN_WINDOW_H

#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "deviceconnection/device_connection_thread.h"
#include "firmware/header.h"
#include "pexo/base/access_level.h"
#include "ui_pexo_main_window.h"

class QAction;
class QCloseEvent;
class QColor;
class QLabel;
class QMenu;
class QTimerEvent;
class QToolBar;

class CPexoMainWindowTestAccess;

namespace NDownloadHandler
{
class CDownloadHandlerIf;
}

namespace NPexo
{

// The program's main window: the flash file with its header view, the port
// selection and the device list, the connection timings and the Flash
// button. It starts the device connection thread, sends it requests through
// its three signals and runs the thread's timeout timer on its behalf.
// GUI thread only. main creates it once, without a parent; the event loop
// ends through onActionQuit, which also runs when the window is closed.
class CPexoMainWindow : public QMainWindow, private Ui::CPexoMainWindow
{
    Q_OBJECT

public:
    // Builds the form, registers the widgets for context help, starts the
    // connection thread, checks the last used flash file, wires the window to
    // the thread and to the tool access level and starts a device search.
    explicit CPexoMainWindow(QWidget* parent);
    // The bare window: no form, no wiring, members at their initial values.
    // Nothing in the program uses it.
    explicit CPexoMainWindow(int a_iUnused);
    // Closes the help viewer. The connection thread has been stopped by the
    // quit sequence before.
    ~CPexoMainWindow() override;

    // How long the quit sequence waits for the connection thread to end, and
    // after terminating it, how long it waits again.
    static constexpr unsigned long THREAD_STOP_WAIT_MS = 10000;
    static constexpr unsigned long THREAD_TERMINATE_WAIT_MS = 3000;

signals:
    void portListUpdateNeeded();
    void deviceListUpdateNeeded(TPortList a_oPortListUsed);
    void timeoutTimerEvent();

public slots:
    void onPortListUpdateReady(TPortList a_oPortListAvailable);
    void onPortListUpdateDevicesWithErrorDetected(TPortList devicesWithError);
    void onDeviceListUpdateReady(TDeviceList a_oDeviceListAvailable);
    void startTimeoutTimer();
    void killTimeoutTimer();

protected:
    // Any timer of the window is the connection thread's timeout timer: it is
    // passed on as timeoutTimerEvent and not to QMainWindow.
    void timerEvent(QTimerEvent* a_poEvent) override;
    // Runs the quit sequence; the event stays accepted. During a flash the
    // event is ignored and the quit sequence runs once the flash has ended.
    void closeEvent(QCloseEvent* a_poEvent) override;

private slots:
    void onActionOpen();
    void onActionChangeAccessLevel();
    void onActionQuit();
    void onActionFlash();
    void onActionRefresh();
    void onActionRescan();
    void onActionExtendedConnectionDefaults();
    void onActionExtendedViewFileInformation();
    void onActionExtendedViewDeviceConnection();
    void onActionWriteHeader();
    void onActionLanguage();
    void onActionHelp();
    void onActionSupportedDevices();
    void onActionAbout();
    void onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel);
    void onPortSelectionChanged(int a_iPortSelection);
    void onUpdateProgress(int a_iValue, int a_iMaximum, int a_iMinimum);

private:
    friend class ::CPexoMainWindowTestAccess;

    void createActions();
    void createMenus();
    void createToolBars();
    void createStatusBar();
    // Applies the device-list flag and the tool access level to the widgets.
    void updateWidgetStates();
    // Shows or hides an extended view's group and sets the window's height
    // limits for it, from the height of the window's screen.
    void applyExtendedView(QWidget* a_poGroup, bool a_bShown);
    // Runs the access level dialog like onActionChangeAccessLevel; nothing
    // calls it.
    void changeAccessLevel();

    // The flash of the current file, from the Notice on, and the window's
    // rescan after it.
    void flashFile();
    // The flash's steps after the Notice, through disconnectBootloader, on
    // the file's header and name and its device's name as they were when
    // the flash began.
    void runFlashSteps(NDownloadHandler::CDownloadHandlerIf* a_poHandler, const NFirmware::CHeader& a_roFileHeader,
                       const QString& a_oFileName, const QString& a_oDeviceName);
    // At the end of a search: the focus a flash took from the window for the
    // search after it goes back, if no widget has been given it since.
    void giveFocusBackAfterSearch();

    void setHeaderEditMasks();
    void registerHelpTopics();
    void checkStoredFlashFile();
    void wireConnections();

    // Flash-file check and header view (pexo_main_window_file.cpp).
    // The result value of a check is a set of bits, 0 for a valid file: 1
    // unknown magic, 2 file shorter than header and image, 4 wrong flash
    // start address, 8 checksum mismatch, 128 manufacturing file below the
    // development and factory levels; 16 null path, 32 no flash file, 64 not
    // found, 256 cannot open and 512 nothing read each stand alone.
    // Shows the message of a result, stores it in m_iHeaderResult and redraws
    // the device list view.
    void showHeaderResult(int a_iResult);
    // Reads, parses and validates the header of m_oFlashFileInfo and fills
    // the view; the result without bit 8.
    int readFileHeader();
    // The CRC-32 of the header's image range against its checksum field;
    // shows "OK" or "BROKEN". Reads the file in blocks and counts the range
    // past its end as zeros without reading or allocating them, so a size
    // field up to 0xFFFFFFFF costs no more than the file.
    bool checkFileChecksum();
    // The whole check of m_oFlashFileInfo; does not store or show the result.
    int checkFlashFile();
    // Resolves a typed path to the current flash file, stores it in the
    // settings and checks it (16 for a null path, without a check).
    int setFlashFile(const QString& a_oFileName);
    // Empties the header view and the two status lines below the file line.
    void clearFileView();
    // "n/a" in every value label; the line edits keep their texts.
    void showValuesNotAvailable();
    // Device list view and compatibility result (pexo_main_window_devices.cpp).
    // Copies of the entries whose identity and hardware version equal the
    // given ones, in list order.
    TDeviceList findDeviceInList(TDeviceList a_oDeviceList, const CDeviceID& a_roDeviceID,
                                 const NFirmware::CVersion& a_roVersion);
    void updateResult();
    void updateDeviceListView();
    // One of the six results that leave no usable header.
    bool isMissingHeaderResult() const;
    // The text colour of a label, in every colour group of its own palette.
    static void setTextColour(QLabel* a_poLabel, const QColor& a_roColour);
    // The display name of a device identity: its names without a blank at
    // the end.
    static QString displayName(const CDeviceID& a_roDeviceID);
    // Header writer (pexo_main_window_header_writer.cpp). Writes the header
    // built from the ten edit fields and the image of the current flash file
    // into a_oFileName, or into a new numbered copy when a_oFileName names the
    // current flash file. True when the whole file was written; afterwards
    // m_oFlashFileInfo and lineEditFileName name the destination.
    bool writeHeader(const QString& a_oFileName);
    // The copy's path for a flash file of the given path: the marker and, for
    // a copy of a copy, the first free number after the last marker's.
    static QString headerCopyPath(const QString& a_oFileName);

    QMenu* m_poMenuFile = nullptr;
    QMenu* m_poMenuDevice = nullptr;
    QMenu* m_poMenuView = nullptr;
    QMenu* m_poMenuSettings = nullptr;
    QMenu* m_poMenuHelp = nullptr;
    QToolBar* m_poToolBarDevice = nullptr;
    QAction* m_poActionOpen = nullptr;
    QAction* m_poActionWriteHeader = nullptr;
    QAction* m_poActionChangeAccessLevel = nullptr;
    QAction* m_poActionQuit = nullptr;
    QAction* m_poActionRefresh = nullptr;
    QAction* m_poActionRescan = nullptr;
    QAction* m_poActionExtendedViewFileInformation = nullptr;
    QAction* m_poActionExtendedViewDeviceConnection = nullptr;
    QAction* m_poActionFlash = nullptr;
    QAction* m_poActionLanguage = nullptr;
    QAction* m_poActionHelp = nullptr;
    QAction* m_poActionAbout = nullptr;
    QLabel* m_poLabelHelp = nullptr;
    NFirmware::CHeader m_oFileHeader;
    NFirmware::CHeader m_oDeviceHeader;
    int m_iHeaderResult = 0;
    QFileInfo m_oFlashFileInfo;
    bool m_bDeviceListReady = false;
    bool m_bFlashRunning = false;
    bool m_bQuitAfterFlash = false;
    // The widget that had the focus when the flash ended, for the end of the
    // search after the flash; cleared at the end of every search.
    QPointer<QWidget> m_poFocusAfterSearch;
    int m_iTimeoutTimerId = 0;
    quint32 m_ui32BootloaderMagic = 0;
    TPortList m_oPortListAvailable;
    TPortList m_oPortListUsed;
    TDeviceList m_oDeviceListAvailable;
    TDeviceList m_oDeviceListMatching;
};

} // namespace NPexo

#endif
