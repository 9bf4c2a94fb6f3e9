#ifndef QFT_TESTS_PEXO_FLASH_FLASH_ROAD_FIXTURE_H
#define QFT_TESTS_PEXO_FLASH_FLASH_ROAD_FIXTURE_H

#include <QString>
#include <QTemporaryDir>

#include <list>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "road_devices.h"
#include "road_user.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usbmock/test_bed.h"

class QMainWindow;

// Readable texts in failure messages.
inline void PrintTo(const QString& a_roText, std::ostream* a_poStream)
{
    *a_poStream << '"' << a_roText.toStdString() << '"';
}

namespace NFlashRoadTest
{

// The window's state that no widget shows.
quint32 bootloaderMagic(QMainWindow* a_poWindow);

// Common steps of the user.
// The port box lists the port, the search is over and Flash can be pressed.
CRoadUser::TWindowCondition searchShows(const QString& a_oText);
// Shows the extended connection settings and types 1000 into each timing.
void setTimingsTo1000(QMainWindow* a_poWindow);
// Chooses a_oPort in the port box by typing its name and Return.
void choosePort(QMainWindow* a_poWindow, const QString& a_oPort);
// Types a path into the file name field and presses Return.
void typeFileName(QMainWindow* a_poWindow, const QString& a_oPath);
void pressFlash(QMainWindow* a_poWindow);
// The login dialog's answer: the Master PIN, then OK.
QList<NTestSupport::CDialogDriver::TAction> masterLogin();

// One whole-program run per test (and per process): its own settings and
// home, the umockdev test bed the program's USB and serial ports are in,
// the simulated devices, and the program's entry function.
class CFlashRoadTest : public ::testing::Test
{
protected:
    CFlashRoadTest();
    ~CFlashRoadTest() override;
    void SetUp() override;
    void TearDown() override;

    // The stored flash file the program checks at its start (empty: none).
    void storeFlashFile(const QString& a_oPath);
    SFlashFile makeFile(const QString& a_oName, const SFileOptions& a_roOptions = SFileOptions());
    CDfuUnit& addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, const SFlashFile& a_roInstalled,
                     const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {});
    // Runs the program with a_roUser; the program's exit code.
    int runProgram(CRoadUser& a_roUser);

    QString dir() const { return m_oDir.path(); }
    NUsbMock::CUsbTestBed& bed() { return *m_poBed; }

private:
    QTemporaryDir m_oDir;
    // The simulators outlive the bed, whose handlers talk to them.
    std::list<std::unique_ptr<CDfuUnit>> m_oDfu;
    std::unique_ptr<NUsbMock::CUsbTestBed> m_poBed;
    // umockdev ends the process when a uevent goes out while libusb closes
    // its monitor; a context held for the whole run keeps the monitor open
    // across the restarts of a DFU device.
    qx_usb::libusb::LibUsbContextRef m_oContext;
};

} // namespace NFlashRoadTest

#endif
