#ifndef QFT_PEXO_WINDOW_PEXO_MAIN_WINDOW_H
#define QFT_PEXO_WINDOW_PEXO_MAIN_WINDOW_H

#include <QFileInfo>
#include <QMainWindow>
#include <QString>

#include "deviceconnection/device_connection_thread.h"
#include "firmware/header.h"
#include "pexo/base/access_level.h"
#include "ui_pexo_main_window.h"

class QAction;
class QCloseEvent;
class QLabel;
class QMenu;
class QTimerEvent;
class QToolBar;

class CPexoMainWindowTestAccess;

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
    // Runs the quit sequence; the event stays accepted.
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
    // Runs the access level dialog like onActionChangeAccessLevel; nothing
    // calls it.
    void changeAccessLevel();

    void setHeaderEditMasks();
    void registerHelpTopics();
    void checkStoredFlashFile();
    void wireConnections();

    // Flash-file check and header view.
    void showHeaderResult(int a_iResult);
    int readFileHeader(const QString& a_oFileName, NFirmware::CHeader* a_poHeader);
    int checkFileChecksum(const QString& a_oFileName, const NFirmware::CHeader& a_roHeader);
    int checkFlashFile();
    void setFlashFile(const QString& a_oFileName);
    // Device list view and compatibility result.
    bool findDeviceInList(const TDeviceInfo& a_roDevice, const TDeviceList& a_roList);
    void updateResult();
    void updateDeviceListView();
    // Header writer.
    bool writeHeader();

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
    int m_iTimeoutTimerId = 0;
    quint32 m_ui32BootloaderMagic = 0;
    TPortList m_oPortListAvailable;
    TPortList m_oPortListUsed;
    TDeviceList m_oDeviceListAvailable;
    TDeviceList m_oDeviceListMatching;
};

} // namespace NPexo

#endif
