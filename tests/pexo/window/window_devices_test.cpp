// Port selection, device list view, compatibility result, progress, the
// timeout timer and the "Not responding devices" box of the real window; the
// connection thread's signals are emitted by the thread object itself, so
// each connection of the wiring shows by its effect.
#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "dialogdriver/dialog_driver.h"
#include "window_work_fixture.h"

namespace NWindowWork {
namespace {

// Plays the connection thread's part against the real window and checks the labels, the port box,
// the buttons and the requests that go back. A port list makes the window choose ports, reset its
// labels and ask for devices; the device list that answers it fills the device lines, the set of
// matching devices and the result text. Tests therefore build the window first, usually load a
// flash file, then send a port list and then a device list. The loaded file decides which devices
// match and which texts appear, so changing it changes the outcome for the same devices.
const QColor BLACK(Qt::black);
const QColor RED(Qt::red);
const NFirmware::CVersion HW(2, 1, 0, 0);
const CDeviceID IGX4(1, 5, 1);

// Expected rich text of one device line. Both values are filled in by a single arg() call, so a
// percent sign in the device text is not taken for a placeholder.
QString line(const QString& a_oColour, const QString& a_oText)
{
    return QString("<div align=left><font color='%1'>%2</font></align>").arg(a_oColour, a_oText);
}

// Follows the "not found" results, which leave flashing open to the user. It is a plain character
// pointer, so the text before it must be a QString for the plus to work.
const char* const FURTHER = "\n\tNevertheless, it could be possible to flash a device."
                            "\n\tJust press the \"Flash\" button and follow the instructions given by the pop-up windows.";

class WindowDevicesTest : public WindowWorkTest
{
protected:
    QComboBox* ports() { return child<QComboBox>("comboBoxPortSelection"); }
    // Writes the file and types its path into the window as a user would, so the header is checked
    // on the way. A second file in the same test takes a name of its own and leaves the first in
    // place.
    QString loadFile(const SFlashFile& a_roFile, const QString& a_oName = "file.fwf")
    {
        const QString oPath = writeFlashFile(a_oName, a_roFile);
        typePath(oPath);
        return oPath;
    }
    // Covers the button alone; the menu action of the same purpose is checked separately where it
    // matters.
    bool flashEnabled() { return child<QPushButton>("pushButtonFlash")->isEnabled(); }
};

TEST_F(WindowDevicesTest, StoredPortIsFoundIgnoringCaseAndScannedAlone)
{
    build();
    loadFile(SFlashFile());
    // As the constructor leaves the box for a stored port, before the first
    // port list.
    CGlobal::instance()->setPortSelection("ttyusb1");
    ports()->clear();
    ports()->addItem("ttyusb1");
    // The auto-detect text leads the list as the box's first entry. It is not a port, so the box
    // counts four entries while three ports are available.
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0", "ttyUSB1", "DFU_12"});
    EXPECT_EQ(ports()->count(), 4);
    EXPECT_EQ(ports()->currentText(), "ttyUSB1");
    // The extra parentheses keep the macro from splitting the braced list at its commas; a list
    // with one element does without them.
    EXPECT_EQ(TAccess::portListAvailable(m_poWindow), (TPortList{"ttyUSB0", "ttyUSB1", "DFU_12"}));
    ASSERT_EQ(m_poDeviceRequests->size(), 1);
    EXPECT_EQ(lastDeviceRequest(), TPortList{"ttyUSB1"});
    // The setting follows the item's own text (compared with case).
    EXPECT_EQ(CGlobal::instance()->portSelection(), "ttyUSB1");
    // The new request makes the old answers void: until a device list arrives, both labels say so
    // and the port box and Flash stay off.
    EXPECT_EQ(text("labelDeviceList"), "Device list not ready, yet.");
    EXPECT_EQ(text("labelResult"), "Result not ready, yet.");
    EXPECT_FALSE(TAccess::deviceListReady(m_poWindow));
    EXPECT_FALSE(ports()->isEnabled());
    EXPECT_FALSE(flashEnabled());

    // The port has gone: all ports, and the setting becomes empty, then
    // the auto-detect text with the next list.
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0", "DFU_12"});
    // Falling back to the first entry widens the request to both remaining ports. The setting
    // takes two lists to settle: empty after this one, the auto-detect text after the next.
    EXPECT_EQ(ports()->currentIndex(), 0);
    EXPECT_EQ(lastDeviceRequest(), (TPortList{"ttyUSB0", "DFU_12"}));
    EXPECT_EQ(CGlobal::instance()->portSelection(), "");
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0"});
    EXPECT_EQ(CGlobal::instance()->portSelection(), autoDetect());
    EXPECT_EQ(lastDeviceRequest(), TPortList{"ttyUSB0"});
}

TEST_F(WindowDevicesTest, ChoosingAndTypingAPort)
{
    build();
    loadFile(SFlashFile());
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0", "DFU_3"});
    // An empty device list still counts as an answer. It ends the scan and enables the box, which
    // the steps below need.
    thread().deviceListUpdateReady(TDeviceList());
    ASSERT_TRUE(ports()->isEnabled());
    const int iRequests = m_poDeviceRequests->size();

    // Chosen from the list.
    ports()->setCurrentIndex(2);
    // Changing the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it. Index 2 is DFU_3, after auto-detect and ttyUSB0.
    emit ports()->activated(2);
    EXPECT_EQ(m_poDeviceRequests->size(), iRequests + 1);
    EXPECT_EQ(lastDeviceRequest(), TPortList{"DFU_3"});
    EXPECT_EQ(CGlobal::instance()->portSelection(), "DFU_3");
    // Answers the request just made, so that the box accepts typing again.
    thread().deviceListUpdateReady(TDeviceList());

    // Typed and confirmed with Return: one request, for that port alone.
    ports()->lineEdit()->clear();
    QTest::keyClicks(ports()->lineEdit(), "/dev/pts/77");
    QTest::keyClick(ports()->lineEdit(), Qt::Key_Return);
    // Return in an editable box can reach the window by more than one signal; a second request for
    // the same port would make this three.
    EXPECT_EQ(m_poDeviceRequests->size(), iRequests + 2);
    EXPECT_EQ(lastDeviceRequest(), TPortList{"/dev/pts/77"});
    EXPECT_EQ(CGlobal::instance()->portSelection(), "/dev/pts/77");
}

TEST_F(WindowDevicesTest, NoPortEndsTheSearchAtOnce)
{
    build();
    // No file: the missing-header text.
    thread().portListUpdateReady(TPortList{autoDetect()});
    EXPECT_EQ(text("labelDeviceList"), "No port available.");
    EXPECT_EQ(colour("labelDeviceList"), RED);
    EXPECT_EQ(text("labelResult"), "No result due to missing flash file info and empty port list.");
    EXPECT_EQ(colour("labelResult"), RED);
    // With nothing to scan the window declares the list ready itself instead of waiting for an
    // answer that no request would bring.
    EXPECT_TRUE(TAccess::deviceListReady(m_poWindow));

    // A valid file for another device than the IGX1: Flash off, no request.
    loadFile(SFlashFile());
    thread().portListUpdateReady(TPortList{autoDetect()});
    EXPECT_EQ(text("labelResult"), "No result due to empty port list.");
    EXPECT_EQ(colour("labelResult"), RED);
    EXPECT_FALSE(flashEnabled());
    EXPECT_FALSE(action("&Flash device")->isEnabled());
    // Still empty after two port lists, so the count of one further down belongs to the IGX1 file
    // alone.
    EXPECT_TRUE(m_poDeviceRequests->isEmpty());

    // The IGX1 file (any manufacturer): an empty request, Flash stays.
    SFlashFile oIgx1;
    // The third number is 7 here and 1 in IGX4, which shows that it does not matter for this
    // exception. Device and flash start are set together, and the header check below must accept
    // the pair.
    oIgx1.m_oDevice = CDeviceID(1, 13, 7);
    oIgx1.m_ui32FlashStart = 0x08040000;
    loadFile(oIgx1, "igx1.fwf");
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);
    thread().portListUpdateReady(TPortList{autoDetect()});
    ASSERT_EQ(m_poDeviceRequests->size(), 1);
    EXPECT_EQ(lastDeviceRequest(), TPortList());
    EXPECT_TRUE(flashEnabled());
    thread().deviceListUpdateReady(TDeviceList());
    // The answer is an empty device list, yet the text still names the missing port and not a
    // missing device, because the port list was empty too.
    EXPECT_EQ(text("labelDeviceList"), "No port available.");
    EXPECT_EQ(colour("labelDeviceList"), RED);
    EXPECT_EQ(text("labelResult"), QString("No powered VENTRIA IGX 100 found.") + FURTHER);
    EXPECT_EQ(colour("labelResult"), BLACK);
    EXPECT_TRUE(flashEnabled());
}

TEST_F(WindowDevicesTest, DeviceLinesAndTheirColours)
{
    build();
    loadFile(SFlashFile());
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0"});
    // One device for each kind of line. The first matches in ID and hardware, the second differs
    // in the last hardware number, the third matches while in its bootloader, and the last two are
    // other devices.
    const TDeviceList oDevices = {
        device("ttyUSB0", NFirmware::MAGIC_QXFW, IGX4, HW, {3, 4, 17, 2301}),
        device("ttyUSB1", NFirmware::MAGIC_QXFW, IGX4, {2, 1, 0, 1}, {3, 4, 17, 2301}),
        device("ttyUSB2", NFirmware::MAGIC_QXBL, IGX4, HW, {9, 9, 9, 9}, {0, 20, 1, 11055}),
        device("DFU_12", NFirmware::MAGIC_BLUP, CDeviceID(2, 2, 3), {1, 0, 0, 0}, {}, {1, 2, 3, 4}),
        device("ttyUSB3", NFirmware::MAGIC_QXMF, CDeviceID(3, 1, 2), {4, 0, 0, 0}, {5, 6, 7, 8}),
    };
    thread().deviceListUpdateReady(oDevices);
    EXPECT_TRUE(TAccess::deviceListReady(m_poWindow));
    EXPECT_TRUE(flashEnabled());
    const QString oExpected =
        "Powered QUILMORAN devices found:" +
        line("Black", "ttyUSB0: QUILMORAN IGX 4  [HW 2.1.0.0] firmware 3.4.17.2301") +
        line("Grey", "ttyUSB1: QUILMORAN IGX 4  [HW 2.1.0.1] firmware 3.4.17.2301") +
        line("Black", "ttyUSB2: QUILMORAN IGX 4 [HW 2.1.0.0] update requested by bootloader 0.20.1.11055") +
        line("Grey", "DFU_12: KESTA Trelin 3  [HW 1.0.0.0] update requested by bootloader updater 1.2.3.4") +
        line("Grey", "ttyUSB3: Halvetor Rotavo 300  [HW 4.0.0.0] manufacturing 5.6.7.8") + "</p>";
    EXPECT_EQ(text("labelDeviceList"), oExpected);
    EXPECT_EQ(text("labelResult"), "Compatible QUILMORAN IGX 4 found.");
    const TDeviceList oMatching = TAccess::matching(m_poWindow);
    // The bootloader device counts as a match beside the one running firmware, in list order.
    // These are the two black lines above.
    ASSERT_EQ(oMatching.size(), 2);
    EXPECT_EQ(oMatching[0].m_oPort, "ttyUSB0");
    EXPECT_EQ(oMatching[1].m_oPort, "ttyUSB2");

    // One entry: the singular heading. Names go into rich text escaped.
    thread().deviceListUpdateReady(
        TDeviceList{device("<b>COM&1</b>", NFirmware::MAGIC_QXFW, CDeviceID(1, 5, 9), HW, {1, 0, 0, 0})});
    // An unlisted third number, 9, turns the maker's name into UNKNOWN but keeps the device name.
    // The line is grey because the ID differs from the file's.
    EXPECT_EQ(text("labelDeviceList"),
              "Powered QUILMORAN device found:" +
                  line("Grey", "&lt;b&gt;COM&amp;1&lt;/b&gt;: UNKNOWN IGX 4  [HW 2.1.0.0] firmware 1.0.0.0") + "</p>");
    EXPECT_EQ(text("labelResult"), QString("No compatible QUILMORAN IGX 4 found.") + FURTHER);

    // Without a usable header every line is black.
    typePath(m_oDir);
    // A directory instead of a file leaves no header to compare with. The second device, grey
    // before, is therefore black now.
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 32);
    thread().deviceListUpdateReady(oDevices.mid(0, 2));
    EXPECT_EQ(text("labelDeviceList"), "Powered QUILMORAN devices found:" +
                                           line("Black", "ttyUSB0: QUILMORAN IGX 4  [HW 2.1.0.0] firmware 3.4.17.2301") +
                                           line("Black", "ttyUSB1: QUILMORAN IGX 4  [HW 2.1.0.1] firmware 3.4.17.2301") +
                                           "</p>");
    EXPECT_EQ(text("labelResult"), "No result due to missing flash file info.");
    EXPECT_EQ(colour("labelResult"), RED);

    // A header with a fault (size) still colours by the match.
    loadFile(tweaked([](SFlashFile& f) { f.m_iSize = 5000; }), "short.fwf");
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 2);
    // No new device list was sent: loading the file alone repaints the lines from the last one.
    // The colours use the header although its size is wrong, while the result text treats it as
    // missing.
    EXPECT_TRUE(text("labelDeviceList").contains(line("Grey", "ttyUSB1: QUILMORAN IGX 4  [HW 2.1.0.1] firmware 3.4.17.2301")));
    EXPECT_EQ(text("labelResult"), "No result due to missing flash file info.");
}

TEST_F(WindowDevicesTest, ResultRulesInTheirOrder)
{
    build();
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0"});
    loadFile(SFlashFile());
    // Differs from the file's device in the middle number alone, so there is a powered device but
    // no match.
    const TDeviceList oOther = {device("ttyUSB0", NFirmware::MAGIC_QXFW, CDeviceID(1, 6, 1), HW, {})};
    thread().deviceListUpdateReady(oOther);
    EXPECT_EQ(text("labelResult"), QString("No compatible QUILMORAN IGX 4 found.") + FURTHER);

    // A flash in progress shows while nothing matches.
    TAccess::setFlashInProgress(m_poWindow, IGX4, 0);
    EXPECT_EQ(text("labelResult"), "QUILMORAN IGX 4 is getting flashed.");
    TAccess::setFlashInProgress(m_poWindow, CDeviceID(0, 0, 0), NFirmware::MAGIC_QXBL);
    EXPECT_EQ(text("labelResult"), "Connected to QUILMORAN IGX 4 bootloader.");
    TAccess::setFlashInProgress(m_poWindow, CDeviceID(0, 0, 0), NFirmware::MAGIC_BLUP);
    EXPECT_EQ(text("labelResult"), "Connected to QUILMORAN IGX 4 bootloader updater.");
    // Must be cleared first, or the progress text would still stand in for the results checked
    // below.
    TAccess::setFlashInProgress(m_poWindow, CDeviceID(0, 0, 0), 0);

    thread().deviceListUpdateReady(TDeviceList());
    EXPECT_EQ(text("labelDeviceList"), "No powered QUILMORAN device found.");
    EXPECT_EQ(text("labelResult"), QString("No powered QUILMORAN IGX 4 found.") + FURTHER);
    EXPECT_EQ(colour("labelResult"), BLACK);

    // The IGX8 file: red, from a line feed and a tab on.
    SFlashFile oIgx8;
    oIgx8.m_oDevice = CDeviceID(1, 1, 1);
    oIgx8.m_ui32FlashStart = 0x20000;
    loadFile(oIgx8, "igx8.fwf");
    // The same unmatched device gave "No compatible" before; for this file the notice takes its
    // place, so it ranks above the search result.
    thread().deviceListUpdateReady(oOther);
    EXPECT_EQ(text("labelResult"), "\n\tIGX8 is not supported by Quilmoran Flash Tool."
                                   "\n\tFirmware update/downgrade is possible by SD card, only!");
    EXPECT_EQ(colour("labelResult"), RED);
}

TEST_F(WindowDevicesTest, MatchComesFromTheEditsAndColoursFromTheHeader)
{
    // Set before the window is built, so the window comes up with this level.
    CAccessLevel::instance()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
    build();
    loadFile(SFlashFile());
    thread().portListUpdateReady(TPortList{autoDetect(), "ttyUSB0"});
    const TDeviceList oDevices = {device("ttyUSB0", NFirmware::MAGIC_QXFW, IGX4, HW, {1, 0, 0, 0}),
                                  device("ttyUSB1", NFirmware::MAGIC_QXFW, IGX4, {2, 1, 0, 7}, {1, 0, 0, 0})};
    child<QLineEdit>("lineEditHW")->setText("2.1.0.7");
    thread().deviceListUpdateReady(oDevices);
    const TDeviceList oMatching = TAccess::matching(m_poWindow);
    ASSERT_EQ(oMatching.size(), 1);
    EXPECT_EQ(oMatching[0].m_oPort, "ttyUSB1");
    EXPECT_TRUE(text("labelDeviceList").contains(line("Black", "ttyUSB0: QUILMORAN IGX 4  [HW 2.1.0.0] firmware 1.0.0.0")));
    EXPECT_TRUE(text("labelDeviceList").contains(line("Grey", "ttyUSB1: QUILMORAN IGX 4  [HW 2.1.0.7] firmware 1.0.0.0")));
    // An identity text out of range leaves 0.0.0: nothing matches.
    child<QLineEdit>("lineEditDevice")->setText("999.5.1");
    thread().deviceListUpdateReady(oDevices);
    EXPECT_TRUE(TAccess::matching(m_poWindow).isEmpty());
}

TEST_F(WindowDevicesTest, RescanProgressAndTimer)
{
    build();
    action("&Search devices")->trigger();
    EXPECT_EQ(m_poPortRequests->size(), 1);
    EXPECT_FALSE(TAccess::deviceListReady(m_poWindow));
    EXPECT_FALSE(action("&Open...")->isEnabled());
    EXPECT_EQ(m_poWindow->cursor().shape(), Qt::WaitCursor);

    // Emitted here, the progress reaches the slot at once; the worker's own
    // emissions queue up behind it.
    QProgressBar* poBar = m_poWindow->statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList");
    ASSERT_NE(poBar, nullptr);
    // The bar shows done times 100 over total: 3 of 6 is 50, 1 of 3 is 33. A total of zero counts
    // as complete, 100, and must not lead to a division.
    thread().updateProgress(3, 6, 0);
    EXPECT_EQ(poBar->value(), 50);
    thread().updateProgress(0, 0, 0);
    EXPECT_EQ(poBar->value(), 100);
    thread().updateProgress(1, 3, 0);
    EXPECT_EQ(poBar->value(), 33);
    // -66 lies outside the bar's range: it keeps its value.
    thread().updateProgress(-4, 6, 0);
    EXPECT_EQ(poBar->value(), 33);

    QSignalSpy oTicks(m_poWindow, SIGNAL(timeoutTimerEvent()));
    thread().startTimeoutTimer();
    const int iId = TAccess::timeoutTimerId(m_poWindow);
    // Zero stands for "no timer", so the ID must differ from it while one runs and return to it
    // after the kill.
    ASSERT_NE(iId, 0);
    const QList<QAbstractEventDispatcher::TimerInfo> oTimers =
        QAbstractEventDispatcher::instance()->registeredTimers(m_poWindow);
    // Asking the event dispatcher proves that the timer really exists with its 2000 ms, where the
    // stored ID alone would not.
    ASSERT_EQ(oTimers.size(), 1);
    EXPECT_EQ(oTimers[0].timerId, iId);
    EXPECT_EQ(oTimers[0].interval, 2000);
    EXPECT_EQ(oTimers[0].timerType, Qt::CoarseTimer);
    thread().killTimeoutTimer();
    EXPECT_EQ(TAccess::timeoutTimerId(m_poWindow), 0);
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(m_poWindow).isEmpty());
    // A second kill without a running timer must change nothing, since the thread may ask for it
    // again.
    thread().killTimeoutTimer();
    EXPECT_EQ(TAccess::timeoutTimerId(m_poWindow), 0);
    EXPECT_TRUE(oTicks.isEmpty());
}

TEST_F(WindowDevicesTest, NotRespondingDevicesBox)
{
    build();
    NTestSupport::CDialogDriver oDriver;
    // The answer is queued and the driver started before the signal goes out: the box is modal, so
    // the emitting call does not return until it is closed.
    oDriver.thenClick(QMessageBox::Ok);
    oDriver.start();
    thread().portListUpdate_DevicesWithErrorDetected(TPortList{"DFU_5: -1", "DFU_6: no device info"});
    ASSERT_EQ(oDriver.records().size(), 1);
    const NTestSupport::CDialogRecord& roBox = oDriver.records().first();
    EXPECT_EQ(roBox.m_oTitle, "Not responding devices");
    // Each entry is followed by a line feed, the last one included, and the entries keep the order
    // of the list.
    EXPECT_EQ(roBox.m_oText, "The following devices with errors were found:\nDFU_5: -1\nDFU_6: no device info\n");
    EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Warning));
    EXPECT_EQ(roBox.m_oButtons, QStringList{"OK"});
}

} // namespace
} // namespace NWindowWork
