/*
 * Feeds the main window flash files, typed paths and port or device lists, and reads back what it
 * shows and holds. A test class derives from WindowWorkTest, stores any settings it needs, calls
 * build() and then works through the helpers, with TAccess for state behind the widgets.
 * SFlashFile turns a set of fields into file bytes, which serve as input and as the expected
 * result. The access level, the settings object and the connection thread are singletons, so SetUp
 * sets the level anew and TearDown quits before the window is deleted.
 */
#pragma once

// The main window at work, one window per process (CTest runs each test case
// in a process of its own), with the real connection thread. Once the first
// search has ended (no port in this machine), the window's two requests are
// taken off the thread, so that port and device lists given to the window
// are not followed by real scans; the requests are counted instead.

#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

#include "common/qstring_print.h"
#include "firmware/header.h"
#include "pexo/base/access_level.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/pexo_main_window.h"
#include "window_test_env.h"

// Reaches the window's state where no widget shows it.
class CPexoMainWindowTestAccess
{
public:
    using CWindow = NPexo::CPexoMainWindow;
    static int headerResult(CWindow* a_poWindow) { return a_poWindow->m_iHeaderResult; }
    static bool deviceListReady(CWindow* a_poWindow) { return a_poWindow->m_bDeviceListReady; }
    static int timeoutTimerId(CWindow* a_poWindow) { return a_poWindow->m_iTimeoutTimerId; }
    // The lists and the file header come back as copies; call again after the window has changed.
    static TDeviceList matching(CWindow* a_poWindow) { return a_poWindow->m_oDeviceListMatching; }
    static TPortList portListUsed(CWindow* a_poWindow) { return a_poWindow->m_oPortListUsed; }
    static TPortList portListAvailable(CWindow* a_poWindow) { return a_poWindow->m_oPortListAvailable; }
    static NFirmware::CHeader fileHeader(CWindow* a_poWindow) { return a_poWindow->m_oFileHeader; }
    static QString flashFilePath(CWindow* a_poWindow) { return a_poWindow->m_oFlashFileInfo.filePath(); }
    // Starts no flashing: it only sets the two values. The view is refreshed last, so that it sees
    // both.
    static void setFlashInProgress(CWindow* a_poWindow, const CDeviceID& a_roDevice, quint32 a_ui32Magic)
    {
        a_poWindow->m_oDeviceHeader.setDeviceID(a_roDevice);
        a_poWindow->m_ui32BootloaderMagic = a_ui32Magic;
        a_poWindow->updateDeviceListView();
    }
    static bool writeHeader(CWindow* a_poWindow, const QString& a_oName) { return a_poWindow->writeHeader(a_oName); }
    static QString headerCopyPath(const QString& a_oName) { return CWindow::headerCopyPath(a_oName); }
    static int setFlashFile(CWindow* a_poWindow, const QString& a_oName) { return a_poWindow->setFlashFile(a_oName); }
};

namespace NWindowWork {

using NPexo::CAccessLevel;
using NPexo::CGlobal;
using NPexo::CPexoMainWindow;
using TAccess = CPexoMainWindowTestAccess;

inline NDeviceConnection::CDeviceConnectionThread& thread()
{
    return NDeviceConnection::CDeviceConnectionThread::instance();
}

inline QString autoDetect()
{
    return thread().autoDetectText();
}

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& a_roCondition, int a_iTimeoutMs = 10000)
{
    QDeadlineTimer oDeadline(a_iTimeoutMs);
    // The condition is tested before the deadline, so one that came true during the last round
    // still counts, and one that holds at the start succeeds even with a timeout of 0.
    while (!a_roCondition()) {
        if (oDeadline.hasExpired())
            return false;
        // Signals queued by the worker thread reach the window here; the short sleep afterwards
        // keeps the loop from taking a whole core.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// The CRC-32 bit by bit, independent of the program's table.
inline quint32 plainCrc32(const QByteArray& a_roBytes)
{
    // Starting from all ones and inverting at the end gives 0 for empty input.
    quint32 ui32Crc = 0xFFFFFFFFu;
    for (char cByte : a_roBytes) {
        // Where char is signed, the byte 0x80 would widen to 0xFFFFFF80 without the cast and
        // disturb the upper 24 bits.
        ui32Crc ^= static_cast<quint8>(cByte);
        for (int iBit = 0; iBit < 8; ++iBit)
            ui32Crc = (ui32Crc & 1u) ? (ui32Crc >> 1) ^ 0xEDB88320u : ui32Crc >> 1;
    }
    return ~ui32Crc;
}

inline void appendU32(QByteArray* a_poBytes, quint32 a_ui32Value)
{
    // Most significant byte first: 0x30000 becomes 00 03 00 00.
    for (int iShift = 24; iShift >= 0; iShift -= 8)
        a_poBytes->append(static_cast<char>((a_ui32Value >> iShift) & 0xFFu));
}

inline void appendVersion(QByteArray* a_poBytes, const NFirmware::CVersion& a_roVersion)
{
    // Eight bytes: major, minor, two of build, four of revision. Major 3, minor 5, build 0,
    // revision 100 give 03 05 00 00 00 00 00 64.
    a_poBytes->append(static_cast<char>(a_roVersion.getMajor()));
    a_poBytes->append(static_cast<char>(a_roVersion.getMinor()));
    a_poBytes->append(static_cast<char>(a_roVersion.getBuild() >> 8));
    a_poBytes->append(static_cast<char>(a_roVersion.getBuild() & 0xFFu));
    appendU32(a_poBytes, a_roVersion.getRevision());
}

// A flash file, written byte by byte: the 48-byte big-endian header, then
// the image. By default size and checksum fit the image, and the header
// names the device the simulated serial device reports (1.5.1, hardware
// 2.1.0.0), whose flash start address is 0x30000.
struct SFlashFile
{
    quint32 m_ui32Magic = NFirmware::MAGIC_QXFW;
    quint32 m_ui32FlashStart = 0x30000;
    quint32 m_ui32BinaryStart = 0x08030000;
    // Counted from the start of the file, so 48 is the first byte of the image.
    quint32 m_ui32Offset = 48;
    // Wider than the 32-bit header field, so that -1 stays apart from each value the field can
    // hold; 0 is a real size, and a real checksum below.
    qint64 m_iSize = -1;     // -1: the image's length
    qint64 m_iChecksum = -1; // -1: the CRC-32 of the checksummed range
    NFirmware::CVersion m_oSoftware{3, 5, 0, 100};
    NFirmware::CVersion m_oHardware{2, 1, 0, 0};
    CDeviceID m_oDevice{1, 5, 1};
    quint32 m_ui32OffsetNextHeader = 0;
    QByteArray m_oImage = imagePattern(100);

    static QByteArray imagePattern(int a_iLength)
    {
        QByteArray oImage;
        // The values wrap at 256: 3, 10, 17 and so on, 255 at index 36, then 6. Since 7 is odd, no
        // value repeats within 256 bytes, so a range shifted by a few bytes differs.
        for (int i = 0; i < a_iLength; ++i)
            oImage.append(static_cast<char>(i * 7 + 3));
        return oImage;
    }

    // The size the header claims, which need not be the number of image bytes written.
    quint32 size() const { return m_iSize >= 0 ? static_cast<quint32>(m_iSize) : static_cast<quint32>(m_oImage.size()); }

    QByteArray bytes() const
    {
        QByteArray oHeaderless = m_oImage;
        quint32 ui32Checksum = static_cast<quint32>(m_iChecksum);
        if (m_iChecksum < 0) {
            // The range as the file holds it, zeros past its end.
            QByteArray oWhole(48, '\0');
            // The checksum is itself part of the header, so 48 zeros stand in for the header here.
            // An offset of 40 with size 12 sums eight zeros and the first four image bytes.
            oWhole += m_oImage;
            QByteArray oRange = oWhole.mid(static_cast<int>(m_ui32Offset), static_cast<int>(size()));
            // With the 100-byte image at offset 48 and a claimed size of 120, the slice has 100
            // bytes and 20 zeros are added.
            oRange.append(QByteArray(static_cast<int>(size()) - oRange.size(), '\0'));
            ui32Checksum = plainCrc32(oRange);
        }
        QByteArray oBytes;
        // The order of these calls is the file layout: six 32-bit words fill bytes 0 to 23, the
        // software version starts at 24, the hardware version at 32, the device at 40 and the
        // next-header offset at 44.
        appendU32(&oBytes, m_ui32Magic);
        appendU32(&oBytes, m_ui32FlashStart);
        appendU32(&oBytes, m_ui32BinaryStart);
        appendU32(&oBytes, m_ui32Offset);
        appendU32(&oBytes, size());
        appendU32(&oBytes, ui32Checksum);
        appendVersion(&oBytes, m_oSoftware);
        appendVersion(&oBytes, m_oHardware);
        // Family, two bytes of number, manufacturer: 2.300.4 becomes 02 01 2C 04.
        oBytes.append(static_cast<char>(m_oDevice.getFamily()));
        oBytes.append(static_cast<char>(m_oDevice.getNumber() >> 8));
        oBytes.append(static_cast<char>(m_oDevice.getNumber() & 0xFFu));
        oBytes.append(static_cast<char>(m_oDevice.getManufacturer()));
        appendU32(&oBytes, m_ui32OffsetNextHeader);
        // The image is appended whole whatever size is claimed, so a test can make the header and
        // the contents disagree.
        return oBytes + oHeaderless;
    }
};

inline SFlashFile withMagic(quint32 a_ui32Magic, quint32 a_ui32FlashStart = 0x30000)
{
    SFlashFile oFile;
    oFile.m_ui32Magic = a_ui32Magic;
    oFile.m_ui32FlashStart = a_ui32FlashStart;
    return oFile;
}

// The base file is taken by value, so the caller's own stays unchanged. The checksum is worked out
// in bytes(), so it still fits after a_roChange replaces the image, unless m_iChecksum was set.
inline SFlashFile tweaked(const std::function<void(SFlashFile&)>& a_roChange, SFlashFile a_oFile = SFlashFile())
{
    a_roChange(a_oFile);
    return a_oFile;
}

inline bool writeFile(const QString& a_oPath, const QByteArray& a_roBytes)
{
    QFile oFile(a_oPath);
    // A short write counts as failure too. The directory must exist already.
    return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(a_roBytes) == a_roBytes.size();
}

inline QByteArray readFile(const QString& a_oPath)
{
    QFile oFile(a_oPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

inline QColor textColour(const QLabel* a_poLabel)
{
    return a_poLabel->palette().color(QPalette::WindowText);
}

class WindowWorkTest : public ::testing::Test
{
protected:
    // A derived SetUp calls this first and raises the level afterwards, before build(); the other
    // way round the level would fall back to CUSTOMER.
    void SetUp() override
    {
        CAccessLevel::instance()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
        m_oDir = NPexoTest::tempPath() + "/files";
        QDir().mkpath(m_oDir);
    }

    void TearDown() override
    {
        if (m_poWindow != nullptr) {
            // Invoked directly, the quit slot has finished before the window is deleted. A test
            // that never called build() has no window to quit.
            QMetaObject::invokeMethod(m_poWindow, "onActionQuit", Qt::DirectConnection);
            delete m_poWindow;
        }
    }

    // Values meant for the window have to be stored before build(), which loads the settings.
    static void store(const QString& a_oKey, const QVariant& a_oValue) { QSettings().setValue(a_oKey, a_oValue); }

    // Builds the window and waits for the end of its first search.
    CPexoMainWindow* build()
    {
        CGlobal::instance()->loadSettings();
        m_poWindow = new CPexoMainWindow(nullptr);
        // No port here, so the search ends with the first port list.
        EXPECT_TRUE(waitUntil([this] { return TAccess::deviceListReady(m_poWindow); }));
        // Cut only after the wait above, so that the first search runs undisturbed. The thread's
        // own signals to the window are not touched here.
        QObject::disconnect(m_poWindow, SIGNAL(portListUpdateNeeded()), &thread(), SLOT(doPortListUpdate()));
        QObject::disconnect(m_poWindow, SIGNAL(deviceListUpdateNeeded(TPortList)), &thread(),
                            SLOT(doDeviceListUpdate(TPortList)));
        // Made after the first search, so the counts start at zero and hold only what the test
        // itself causes.
        m_poPortRequests.reset(new QSignalSpy(m_poWindow, SIGNAL(portListUpdateNeeded())));
        m_poDeviceRequests.reset(new QSignalSpy(m_poWindow, SIGNAL(deviceListUpdateNeeded(TPortList))));
        return m_poWindow;
    }

    template <typename T> T* child(const char* a_pcName)
    {
        T* poChild = m_poWindow->findChild<T*>(a_pcName);
        // Does not stop the test: the caller gets null after the failure is noted.
        EXPECT_NE(poChild, nullptr) << a_pcName;
        return poChild;
    }
    QLabel* label(const char* a_pcName) { return child<QLabel>(a_pcName); }
    QString text(const char* a_pcName) { return label(a_pcName)->text(); }
    QColor colour(const char* a_pcName) { return textColour(label(a_pcName)); }
    QString edit(const char* a_pcName) { return child<QLineEdit>(a_pcName)->text(); }

    QAction* action(const QString& a_oText) { return NPexoTest::findAction(m_poWindow, a_oText); }

    // Types a path into the file-name edit and presses Return.
    void typePath(const QString& a_oPath)
    {
        QLineEdit* poEdit = child<QLineEdit>("lineEditFileName");
        // Key clicks insert at the cursor, so old text would otherwise remain around the new path.
        poEdit->clear();
        QTest::keyClicks(poEdit, a_oPath);
        QTest::keyClick(poEdit, Qt::Key_Return);
    }

    QString path(const QString& a_oName) const { return m_oDir + "/" + a_oName; }

    QString writeFlashFile(const QString& a_oName, const SFlashFile& a_roFile)
    {
        const QString oPath = path(a_oName);
        // The path is returned even when the write failed; the failure is only recorded.
        EXPECT_TRUE(writeFile(oPath, a_roFile.bytes())) << qPrintable(oPath);
        return oPath;
    }

    // A port list from the thread, and the devices found on it.
    void givePorts(const TPortList& a_roPorts)
    {
        // The slot is called by name and directly, so the window has handled the list when this
        // returns.
        QMetaObject::invokeMethod(m_poWindow, "onPortListUpdateReady", Qt::DirectConnection,
                                  Q_ARG(TPortList, a_roPorts));
    }
    void giveDevices(const TDeviceList& a_roDevices)
    {
        QMetaObject::invokeMethod(m_poWindow, "onDeviceListUpdateReady", Qt::DirectConnection,
                                  Q_ARG(TDeviceList, a_roDevices));
    }
    TPortList lastDeviceRequest() const
    {
        // Needs build() first, which makes the spy. An empty result means no request or a request
        // with an empty list; the spy's count tells them apart.
        return m_poDeviceRequests->isEmpty() ? TPortList() : m_poDeviceRequests->last().at(0).value<TPortList>();
    }

    // Owned by the fixture: made in build(), deleted in TearDown.
    CPexoMainWindow* m_poWindow = nullptr;
    QString m_oDir;
    std::unique_ptr<QSignalSpy> m_poPortRequests;
    std::unique_ptr<QSignalSpy> m_poDeviceRequests;
};

// The three versions share one type, so swapped arguments still compile: hardware comes first,
// then firmware, then bootloader.
inline TDeviceInfo device(const QString& a_oPort, quint32 a_ui32Magic, const CDeviceID& a_roId,
                          const NFirmware::CVersion& a_roHardware, const NFirmware::CVersion& a_roFirmware,
                          const NFirmware::CVersion& a_roBootloader = NFirmware::CVersion())
{
    TDeviceInfo oInfo;
    oInfo.m_oPort = a_oPort;
    oInfo.m_ui32MagicNumber = a_ui32Magic;
    oInfo.m_oDeviceID = a_roId;
    oInfo.m_oHardwareVersion = a_roHardware;
    oInfo.m_oFirmwareVersion = a_roFirmware;
    oInfo.m_oBootloaderVersion = a_roBootloader;
    return oInfo;
}

} // namespace NWindowWork
