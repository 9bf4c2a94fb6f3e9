#ifndef QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_DFU_H
#define QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_DFU_H

#include "downloadhandler/download_handler_if.h"
#include "usb/dfu/dfu_device.h"
#include "usb/dfu/progress_callback.h"
#include "usb/interfaces/usb_interface_fab.h"
#include "usb/usb_filter.h"

#include <QString>

#include <list>
#include <memory>

class QFile;
class QMainWindow;
class QProgressDialog;
class QWidget;

namespace NIgxt
{
class CDeviceID;
}

namespace NDownloadHandler
{

// The flash job over USB: the device's boot program speaks DFU with the
// DfuSe commands and the vendor's register requests. A device listed on a
// "DFU_" pseudo port is used as it is; one listed on a serial port gets the
// bootloader command over the connection thread's link first and is then
// detached into DFU mode; with no listed device the user restarts the one
// device on USB and the handler takes the first DFU device that appears.
//
// GUI thread only; the waits run modal progress dialogs that process events.
// No meta-object of its own: texts are translated in the interface's
// context and the slots are connected by member pointer.
class CDownloadHandlerDfu : public CDownloadHandlerIf
{
public:
    // Where a search learns the address it compares with the expected one.
    enum EAddressSource
    {
        E_ADDRESS_REGISTER = 0,  // the boot program's device-address register (DFU mode only)
        E_ADDRESS_BUS = 1,       // the present USB bus address
        E_ADDRESS_DESCRIPTOR = 2 // the stamp in string descriptor 20 (any other value too)
    };

    // The three timings in milliseconds, as they travel in the bootloader
    // command. Builds the search filter (the vendor id setting with product
    // 1, 2 or 3) and connects the connection thread's port-link notices.
    // Shows nothing and cannot fail.
    CDownloadHandlerDfu(int a_iResetDelay, int a_iTimeToWaitForPexo, int a_iTimeToWaitBeforePexo);
    // Releases the USB devices of the last search and the filter's host.
    ~CDownloadHandlerDfu() override;

    // E_RESULT_OK only with a device in DFU mode, its session open, dfuIDLE
    // and the upgrader type "QXBL"; E_RESULT_CANCELED, without a box, when
    // the user canceled a wait (a device search among them).
    // a_oPortList is not used over USB.
    int connectBootloader(QWidget* a_poParent, QString a_oDeviceName, TPortList a_oPortList,
                          TDeviceList a_oDeviceList) override;
    // Traces only: the device stays as it is; the USB objects go with the
    // handler.
    void disconnectBootloader(QWidget* a_poParent) override;
    // The upgrader type read when the session opened (also a refused one),
    // 0 before.
    quint32 getBootloaderMagic() override;
    // E_RESULT_FAILED when the device's header cannot be read (nothing else
    // happens then) or the boot program refuses the file's header; the
    // header goes to the boot program before the user is asked.
    int exchangeHeader(QWidget* a_poParent, QString a_oDeviceName, NFirmware::CHeader* a_poDeviceHeader,
                       const NFirmware::CHeader* a_poFileHeader, quint32 a_ui32BootloaderMagic) override;
    // Nothing to agree over USB: E_RESULT_OK when there is a device whose
    // transfer size is not 0, else E_RESULT_FAILED.
    int exchangeTransferInfo(QWidget* a_poParent) override;
    // Erase, download, reset, reconnect and firmware check, in one progress
    // dialog without Cancel; tells the user the outcome. True when flashed.
    bool sendData(QWidget* a_poParent, const NFirmware::CHeader* a_poFileHeader, QString a_oFileName) override;

    // Slots (connected by member pointer).
    void onPortLinkConnectionReady(QString a_oPort);
    void onPortLinkDisconnectionReady();

    // Looks for the expected device among the DFU devices on the bus, pass
    // by pass, each pass with a fresh USB host, in a progress dialog with
    // Cancel; 0 when found (m_poDfuDevice set, m_oDeviceInfo the expected
    // device, completed when its port ends with "_SCAN"), -1 when not.
    // a_piStopFlag is the caller's result: Cancel sets it to 2 after a pass
    // without a find, and a non-zero flag ends the search after the pass in
    // which it is seen. a_ui16Passes 0 and 1 both make one pass (1 followed
    // by the pause); a "_SCAN" port searches until found or canceled. A
    // device-address register that cannot be read ends the search at once.
    // Leaves the wait cursor on a_poParent.
    int findDfuDevice(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo, quint8 a_ui8InterfaceProtocol,
                      const QString& a_oLabel, int* a_piStopFlag, int a_iAddressSource, quint16 a_ui16Passes,
                      quint16 a_ui16PauseMs);
    // The same for a device whose firmware runs (protocol 1): no state
    // correction, and address source 0 reads as address 0.
    int findDfuDeviceSimple(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo, const QString& a_oLabel,
                            int* a_piStopFlag, int a_iAddressSource, quint16 a_ui16Passes, quint16 a_ui16PauseMs);
    // Finds the running device by its bus address, detaches it and waits for
    // it in DFU mode, found by its device-address register. 0 with
    // m_poDfuDevice in DFU mode; 1 after an error box; 2 when the user
    // canceled either search (no box).
    int activateDfuMode(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo);
    // Checks the device family's access rule for the bootloader command
    // (the login dialog may be shown) and writes the command over the data
    // channel. *a_pui32Tag receives the tag written. 0 when written; 3 when
    // refused (nothing shown here) or not sent (an error box).
    int sendResetCommand(QWidget* a_poParent, quint32* a_pui32Tag, const NIgxt::CDeviceID& a_roDeviceId);
    // A critical box above the modal progress dialog, which stays visible.
    void showError(QProgressDialog* a_poProgressDialog, const QString& a_oMessage);
    // True when the device's last status showed dfuERROR; then, if the main
    // window's status bar holds the label "StatusCodeDfuDevice", the error
    // is cleared and the label shows the bootloader status (3 when clearing
    // failed).
    bool resetDfuErrorState(QMainWindow* a_poMainWindow);

    // Tests only: the device being flashed, null when none.
    qx_usb::dfu::DfuDevice* dfuDeviceForTest() const { return m_poDfuDevice; }
    // Tests only: the device as found (port and address completed by a scan).
    const TDeviceInfo& deviceInfoForTest() const { return m_oDeviceInfo; }

private:
    // How a search or one of its passes ended.
    enum ESearchResult
    {
        E_SEARCH_FOUND,
        E_SEARCH_NOT_FOUND,
        E_SEARCH_ABORTED,  // a device-address register could not be read
        E_SEARCH_UNDECIDED // a pass only: a device still on the bus did not tell its address
    };
    // What a search does with a device whose address register cannot be
    // read.
    enum EUnreadAddress
    {
        E_UNREAD_ABORTS,  // the search ends at once
        // A device that has left the bus is absent; one still there is asked
        // again in the next pass, and only a search whose passes are used up,
        // or whose request budget is spent (its span plus one time-out, once
        // a request has timed out), so ends aborted.
        E_UNREAD_ASKED_AGAIN
    };
    // The search of findDfuDevice and findDfuDeviceSimple.
    ESearchResult searchDevices(QWidget* a_poParent, const TDeviceInfo& a_roDeviceInfo, quint8 a_ui8InterfaceProtocol,
                                bool a_bCorrectState, const QString& a_oLabel, int* a_piStopFlag, int a_iAddressSource,
                                quint16 a_ui16Passes, quint16 a_ui16PauseMs,
                                EUnreadAddress a_eUnreadAddress = E_UNREAD_ABORTS);
    ESearchResult searchPass(const TDeviceInfo& a_roDeviceInfo, quint8 a_ui8InterfaceProtocol, bool a_bCorrectState,
                             int a_iAddressSource, EUnreadAddress a_eUnreadAddress);
    // Whether a device whose request just failed has left the bus: that
    // request or a status request after it got "no device", or a fresh
    // listing no longer holds it at its address. A request that timed out
    // is followed by no status request, only by the listing. Any other
    // error of a device that is still listed (or whose bus cannot be
    // listed) is passing trouble.
    static bool hasLeftTheBus(qx_usb::dfu::DfuDevice& a_roDevice);
    // The steps of connectBootloader for a device listed on a serial port.
    int commandRunningDevice(QWidget* a_poParent, const QString& a_oDeviceName, const TDeviceInfo& a_roDevice);
    // The countdown of the reset delay; 0, or 2 when canceled.
    int countDownResetDelay(QWidget* a_poParent, const QString& a_oDeviceName);
    // The parts of sendData.
    // Opens the flash file and checks that it holds the bytes its header
    // promises; false after the box.
    bool openFlashFile(QProgressDialog* a_poProgress, QFile& a_roFile, const NFirmware::CHeader* a_poFileHeader);
    // The download address, the blocks from the open file and the wait for
    // dfuIDLE; false after the failure's box.
    bool downloadImage(QProgressDialog* a_poProgress, const NFirmware::CHeader* a_poFileHeader, QFile& a_roFile,
                       int a_iBase);
    bool waitForIdleAfterDownload();
    // Reset, reconnect and firmware check; *a_piError set on failure (after
    // the boxes), also by a Cancel of a search.
    void reconnectAndCheck(QWidget* a_poParent, QProgressDialog* a_poProgress, int* a_piError);
    // After the start command: waits, at most as long as the search for the
    // boot program would, until the device stops answering.
    void waitForDeparture();
    // Whether the boot program still runs after the start command, and its
    // verdict on the new firmware; *a_piError set on failure (after the
    // boxes). Flashed only with the verdict 0 or with the device seen
    // running its firmware after it left during the check.
    void verifyFirmware(QWidget* a_poParent, QProgressDialog* a_poProgress, const TDeviceInfo& a_roDevice,
                        int* a_piError);
    enum ECheckResult
    {
        E_CHECK_OK,
        E_CHECK_FAILED,    // the boot program's verdict was shown, or no session
        E_CHECK_DEVICE_GONE // the device left the bus during the check
    };
    // Session and bootloader status of the boot program in m_poDfuDevice.
    // Failing requests of a device that has not left the bus are asked
    // again until the deadline; a bootloader status once read is the
    // verdict.
    ECheckResult checkFirmware(QProgressDialog* a_poProgress);
    enum ESighting
    {
        E_SEEN_RUNNING,         // in run-time mode, by its stamp in string descriptor 20
        E_SEEN_IN_BOOT_PROGRAM, // in DFU mode, by its device-address register (m_poDfuDevice)
        E_NOT_SEEN              // nowhere within the window, or canceled
    };
    // Looks for a device that left during the check, pass after pass, in a
    // wait dialog with Cancel, until it is seen or the window has passed.
    // A Cancel sets *a_piError to E_RESULT_CANCELED.
    ESighting awaitSighting(QWidget* a_poParent, const TDeviceInfo& a_roDevice, int* a_piError);

    quint32 m_ui32UpgraderType;
    int m_iPortLinkState;
    int m_iResetDelay;
    int m_iTimeToWaitForPexo;
    int m_iTimeToWaitBeforePexo;
    qx_usb::UsbFilter m_oUsbFilter;
    std::list<qx_usb::dfu::DfuDevice> m_oDfuDeviceList;
    qx_usb::dfu::DfuDevice* m_poDfuDevice;
    TDeviceInfo m_oDeviceInfo;
    // The factories of the latest pass's host; the host and its devices
    // keep a pointer to it, so it is replaced only after them.
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> m_poUsbFabSet;
};

// The erase's progress in the sendData dialog: every report plus the offset,
// kept below the dialog's maximum (the download takes the rest).
class ProgressBarCallBack : public qx_usb::dfu::ProgressCallBackIf
{
public:
    ProgressBarCallBack(QProgressDialog* a_poProgressDialog, int a_iValueOffset);
    ~ProgressBarCallBack() override;

    // Sets the dialog's value and processes pending events.
    void onProgress(int a_iValue) override;

private:
    QProgressDialog* m_poProgressDialog;
    int m_iValueOffset;
};

} // namespace NDownloadHandler

#endif
