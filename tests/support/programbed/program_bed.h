#ifndef QFT_TESTS_PROGRAMBED_PROGRAM_BED_H
#define QFT_TESTS_PROGRAMBED_PROGRAM_BED_H

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "common/qstring_print.h"
#include "programbed/bed_devices.h"
#include "programbed/road_user.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usbmock/test_bed.h"

class QMainWindow;

namespace NProgramBed
{

// The boxes' texts as the program writes them.
extern const QString SUCCESS_TEXT;
extern const QString NOTICE_TEXT;

// Serial port names of this process: the adapters' ttys exist only in this
// process, but the lock files of serial ports are the machine's, so a fixed
// name would collide with a bed of another process (another test, or the
// same test of another build beside it).
QString portName(int a_iIndex = 0);

// The window's state that no widget shows.
quint32 bootloaderMagic(QMainWindow* a_poWindow);
// Puts a_roHeader in the window's file header as opening a file would, with
// nothing shown; false when a_poWindow is not the program's main window.
bool setFileHeader(QMainWindow* a_poWindow, const NFirmware::CHeader& a_roHeader);

// Common steps of the user.
// The port box lists the port, the search is over and Flash can be pressed.
CRoadUser::TWindowCondition searchShows(const QString& a_oText);
CRoadUser::TWindowCondition always();
// Shows the extended connection settings and types 1000 into each timing.
void setTimingsTo1000(QMainWindow* a_poWindow);
// Chooses a_oPort in the port box by typing its name and Return.
void choosePort(QMainWindow* a_poWindow, const QString& a_oPort);
// Types a path into the file name field and presses Return.
void typeFileName(QMainWindow* a_poWindow, const QString& a_oPath);
// Gives the Flash button the focus, as a click does, and clicks it.
void pressFlash(QMainWindow* a_poWindow);
// Notes the object name of the window's focus widget ("none" if none) as
// "<a_oWhen> focus <name>".
void noteFocus(QMainWindow* a_poWindow, const QString& a_oWhen);
// The user's click on the middle of what the window shows of its widget of
// that name (nothing if it shows none of it), and a key of the user's, both
// through the window as the platform delivers them: the click to the widget
// under the mouse, the key to the window's focus widget, or to the window
// itself if it has none.
void clickOn(QMainWindow* a_poWindow, const QString& a_oObjectName);
void pressKey(QMainWindow* a_poWindow, Qt::Key a_eKey, Qt::KeyboardModifiers a_eModifiers = Qt::NoModifier);
// Triggers the window's action of that text ("&Open...", "&Search devices").
void triggerAction(QMainWindow* a_poWindow, const QString& a_oText);
// The login dialog's answer: the Master PIN, then OK.
QList<NTestSupport::CDialogDriver::TAction> masterLogin();
QList<NTestSupport::CDialogDriver::TAction> click(int a_iButton);
// The "Notice" box, read as the user sees it ("notice.progress"), answered
// a_iButton.
QList<NTestSupport::CDialogDriver::TAction> notice(int a_iButton);
// Conditions for modal steps of roads whose error boxes are answered as
// they come.
NTestSupport::CDialogDriver::TCondition titled(const QString& a_oTitle);
NTestSupport::CDialogDriver::TCondition asksYesOrNo();

// The usual start of a road: once the search lists a_oShown, the timings
// go to 1000 ms; then what the window shows ("before.devices",
// "before.result"), a_oBefore, and Flash pressed; once the press has
// returned, the flash over and the search after it begun, a_oDuringSearch.
void pressFlashWhenListed(CRoadUser& a_roUser, const QString& a_oShown, std::function<void()> a_oBefore = {},
                          CRoadUser::TWindowAction a_oDuringSearch = {});
// Once the flash is over and a search lists a_oShown: what the window shows
// then ("after.devices", "after.result", "after.progress", "after.status",
// the notes "magic <n>" and "after focus <name>"), and the window closed.
void closeWhenListed(CRoadUser& a_roUser, const QString& a_oShown);

// What a run left, read.
// "Title: text" of every message box.
QStringList boxTitlesAndTexts(const SRunRecord& a_roRun);
// The class of every modal widget but the progress dialogs.
QStringList dialogClasses(const SRunRecord& a_roRun);
// The texts of the boxes titled "Error".
QStringList errorTexts(const SRunRecord& a_roRun);
int countTitled(const SRunRecord& a_roRun, const QString& a_oTitle);
int countSuccesses(const SRunRecord& a_roRun);
// Everything the user met, for a failure message.
std::string describe(const SRunRecord& a_roRun);

// One whole program per test (and per process) on its bed: its own
// settings and home, the umockdev test bed the program's USB and serial
// ports are in, the simulated devices on it (serial adapters played by the
// simulated firmware and its boot program, DFU devices answered by the DFU
// simulator), each with its own timings, and the program's entry function
// run with a user.
class CProgramBed : public ::testing::Test
{
protected:
    CProgramBed();
    ~CProgramBed() override;
    void SetUp() override;
    void TearDown() override;

    // Settings the program reads at its start.
    void storeSetting(const QString& a_oKey, const QVariant& a_oValue);
    QVariant storedSetting(const QString& a_oKey) const;
    // The stored flash file the program checks at its start (empty: none).
    void storeFlashFile(const QString& a_oPath);

    SFlashFile makeFile(const QString& a_oName, const SFileOptions& a_roOptions = SFileOptions());
    // "installed.fwf": the software a device holds before its flash, unlike
    // makeFile's default image.
    SFlashFile makeInstalledFile();
    // A USB serial adapter with the device on its line; a_oPort: portName().
    CSerialLine& addSerialLine(std::uint8_t a_ui8Address, const QString& a_oPort,
                               const SSerialDeviceOptions& a_roOptions = SSerialDeviceOptions());
    CDfuUnit& addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, const SFlashFile& a_roInstalled,
                     const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {});
    CDfuUnit& addDfu(NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address, const std::vector<std::uint8_t>& a_roInstalled,
                     const SDeviceTimings& a_roTimings,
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
    // The serial devices leave the line before the bed goes.
    std::list<std::unique_ptr<CSerialLine>> m_oLines;
    // umockdev ends the process when a uevent goes out while libusb closes
    // its monitor; a context held for the whole run keeps the monitor open
    // across the restarts of a DFU device.
    qx_usb::libusb::LibUsbContextRef m_oContext;
};

} // namespace NProgramBed

#endif
