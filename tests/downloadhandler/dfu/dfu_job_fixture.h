#ifndef QFT_TESTS_DOWNLOADHANDLER_DFU_DFU_JOB_FIXTURE_H
#define QFT_TESTS_DOWNLOADHANDLER_DFU_DFU_JOB_FIXTURE_H

// One USB flash job as the main window runs it, against simulated DFU
// devices that the real libusb sees in a umockdev test bed. The main window
// is a stand-in: a QMainWindow whose status bar holds the label
// "StatusCodeDfuDevice"; the user is the modal-dialog driver.

#include "deviceconnection/device_info.h"
#include "dfusim/sim_device.h"
#include "dfusim/usbmock_adapter/sim_mock_handler.h"
#include "dialogdriver/dialog_driver.h"
#include "downloadhandler/download_handler_dfu.h"
#include "firmware/header.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usbmock/test_bed.h"

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NDfuJobTest
{

constexpr std::uint32_t FLASH_START = 0x00030000;
// The device the files are made for: an IGX4 with hardware 2.0.0.0.
const CDeviceID DEVICE_ID(1, 5, 1);
const NFirmware::CVersion HARDWARE_VERSION(2, 0, 0, 0);
const NFirmware::CVersion INSTALLED_VERSION(1, 0, 0, 1);
const NFirmware::CVersion NEW_VERSION(1, 0, 0, 2);
const QString DEVICE_NAME = QStringLiteral("QUILMORAN IGX4 test");

// A flash file on disk: the header, then the image its CRC-32 covers.
struct CFlashFile
{
    QString m_oPath;
    std::vector<std::uint8_t> m_oBytes;
    NFirmware::CHeader m_oHeader;
};

// The steps' results in the main window's order; -1: the step did not run.
struct CJobResult
{
    int m_iConnect = -1;
    quint32 m_ui32Magic = 0;
    int m_iHeader = -1;
    int m_iTransfer = -1;
    int m_iSent = -1; // sendData: 1 true, 0 false
};

// What the boot program saw of its registers and the firmware memory, one
// line per operation: "read 9", "write 3 [48]", "erase", "address
// 0x00030000", "block 2 [1024]", "detach", "clear".
std::vector<std::string> operationLog(const NDfuSim::CDfuSimDevice& a_roSim);
// The DfuSe block numbers of the data and closing blocks, in order.
std::vector<std::uint16_t> blockNumbers(const NDfuSim::CDfuSimDevice& a_roSim);

class CDfuJobTest : public ::testing::Test
{
protected:
    CDfuJobTest();
    ~CDfuJobTest() override;

    void SetUp() override;
    void TearDown() override;

    // The simulator as the settings of the test binary expect it: vendor id
    // and session key, the product id, firmware of the given version
    // installed.
    static NDfuSim::CDfuSimConfig deviceConfig();
    // Plugs a new simulated device in, running a_eMode under a_ui8Address,
    // with the installed firmware of INSTALLED_VERSION.
    NDfuSim::CDfuSimDevice& addDevice(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address,
                                      const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {});
    // The same in DFU mode, stamped with its address as the port listing
    // stamps it (register 8).
    NDfuSim::CDfuSimDevice& addListedDevice(std::uint8_t a_ui8Address,
                                            const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {});
    // The shortest restart the bed gives the devices added after this call
    // (CDfuSimMockHandler::MIN_ABSENT_MS until then).
    void setMinimumAbsence(std::uint32_t a_ui32Ms) { m_ui32MinAbsentMs = a_ui32Ms; }
    NDfuSim::CDfuSimDevice& sim(std::size_t a_uiIndex = 0) { return *m_oSims.at(a_uiIndex)->m_poSim; }
    int bedId(std::size_t a_uiIndex = 0) const { return m_oSims.at(a_uiIndex)->m_iBedId; }
    NUsbMock::CUsbTestBed& bed() { return m_oBed; }

    // A firmware file for DEVICE_ID: 48 header bytes and a_ui32PayloadSize
    // image bytes, written into the test's own folder.
    CFlashFile makeFlashFile(std::uint32_t a_ui32PayloadSize, std::uint32_t a_ui32Seed,
                             const NFirmware::CVersion& a_roVersion = NEW_VERSION,
                             const CDeviceID& a_roDeviceId = DEVICE_ID);
    // Writes a file's bytes as the installed firmware.
    void install(NDfuSim::CDfuSimDevice& a_roSim, const CFlashFile& a_roFile);

    // The connection thread's port listing and device search, as the main
    // window asks for them, with the main window's 2 s timeout timer; the
    // thread is started on first use. The search covers the listed ports and
    // a_oExtraPorts (pseudo-terminals are never listed); a_oBetween runs
    // after the listing, before the search.
    TDeviceList listDevices(const TPortList& a_oExtraPorts = TPortList(), const std::function<void()>& a_oBetween = {});
    // A listed USB device as the connection thread lists one.
    static TDeviceInfo dfuEntry(std::uint8_t a_ui8Address);

    // A new handler for one job (the previous one is deleted).
    NDownloadHandler::CDownloadHandlerDfu& newHandler(int a_iResetDelay = 0, int a_iTimeToWaitForPexo = 1000,
                                                      int a_iTimeToWaitBeforePexo = 0);
    NDownloadHandler::CDownloadHandlerDfu& handler() { return *m_poHandler; }
    // connectBootloader, exchangeHeader, exchangeTransferInfo and sendData
    // in the main window's order, each only after the one before gave 0,
    // then disconnectBootloader; on a new handler unless one was made.
    CJobResult runJob(const TDeviceList& a_roDevices, const CFlashFile& a_roFile);
    // connectBootloader on a new handler for the listed device of
    // a_ui8Address, then, when a_poFile is given, exchangeHeader (the script
    // must answer the question); true when both gave 0.
    bool connectAndExchange(std::uint8_t a_ui8Address, const CFlashFile* a_poFile);

    QMainWindow* window() { return m_poWindow.get(); }
    QLabel* statusLabel() { return m_poStatusLabel; }
    NTestSupport::CDialogDriver& driver() { return m_oDriver; }
    const NTestSupport::CDialogDriver& driver() const { return m_oDriver; }
    // Called for every widget the driver sees first. A message box that
    // comes when the script is used up is closed, so that a short script
    // fails the test instead of hanging it.
    void watch(NTestSupport::CDialogDriver::TAction a_oObserver) { m_oObserver = std::move(a_oObserver); }
    // How many times a scan read the firmware memory's name from the
    // simulator: one per search pass that met it.
    static int scansOf(const NDfuSim::CDfuSimDevice& a_roSim);
    // Texts of the message boxes the handler showed, in order.
    QStringList boxTexts() const;
    // The informative texts likewise.
    QStringList boxInformativeTexts() const;
    // Every label a progress dialog showed, in order of the dialogs.
    QStringList progressLabels() const;

private:
    struct CSimSlot
    {
        std::unique_ptr<NDfuSim::CDfuSimDevice> m_poSim;
        std::shared_ptr<NDfuSim::CDfuSimMockHandler> m_poMockHandler;
        int m_iBedId = -1;
    };

    // The simulators outlive the bed, whose device handlers talk to them.
    std::vector<std::unique_ptr<CSimSlot>> m_oSims;
    // Before anything of libusb, which must be gone before the bed is.
    NUsbMock::CUsbTestBed m_oBed;
    std::unique_ptr<QMainWindow> m_poWindow;
    QLabel* m_poStatusLabel = nullptr;
    NTestSupport::CDialogDriver m_oDriver;
    NTestSupport::CDialogDriver::TAction m_oObserver;
    QTemporaryDir m_oDir;
    int m_iFiles = 0;
    std::uint32_t m_ui32MinAbsentMs = NDfuSim::CDfuSimMockHandler::MIN_ABSENT_MS;
    // umockdev 0.17 ends the process when a uevent goes out while libusb
    // closes its monitor, which a context ended between two search passes
    // does while the device restarts: the test keeps the context alive.
    qx_usb::libusb::LibUsbContextRef m_oContext;
    std::unique_ptr<NDownloadHandler::CDownloadHandlerDfu> m_poHandler;
};

} // namespace NDfuJobTest

#endif
