#ifndef QFT_TESTS_DOWNLOADHANDLER_SERIAL_FLASH_FIXTURE_H
#define QFT_TESTS_DOWNLOADHANDLER_SERIAL_FLASH_FIXTURE_H

#include "bootsim/boot_program.h"
#include "bootsim/flash_phases.h"
#include "common/qstring_print.h"
#include "serialsim/pseudo_terminal.h"
#include "deviceconnection/device_info.h"
#include "dialogdriver/dialog_driver.h"
#include "firmware/header.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

namespace NDownloadHandler
{
class CDownloadHandler;
}

namespace NDownloadHandlerTest
{

// The device of the tests: an IGX3 (1.7.1), hardware 1.0.0.0.
NFirmware::CHeader deviceHeader(quint32 a_ui32Magic = NFirmware::MAGIC_QXFW, const NFirmware::CVersion& a_roVersion =
                                                                                NFirmware::CVersion(1, 0, 0, 0));
// A file header for that device: software 1.1.0.0, image of a_ui32Size bytes.
NFirmware::CHeader fileHeader(quint32 a_ui32Size, quint32 a_ui32Magic = NFirmware::MAGIC_QXFW);
std::vector<std::uint8_t> serialized(const NFirmware::CHeader& a_roHeader);

// A listed device on a_oPort whose boot program already runs.
TDeviceInfo bootDevice(const QString& a_oPort, quint32 a_ui32Magic = NFirmware::MAGIC_QXBL);

// Whether some holder (the handler) still keeps a_oPort open.
bool isOpenByAnyone(const QString& a_oPort);

// What the simulated boot program does in one test.
struct SBootOptions
{
    SBootOptions();
    NBootSim::SAnnounceOptions m_oAnnounce;  // greeting "QXBL" every 1000 ms
    std::size_t m_uKillsBeforeStart = 0;     // silent until the tool's n-th "KILL"
    std::vector<std::uint8_t> m_oDeviceHeader;
    std::size_t m_uHeaderLength = 48;        // fewer: a short header
    bool m_bFlashPhases = true;              // transfer information and transfer after the header
    NBootSim::SFlashOptions m_oFlash;
    // Given: the boot program shares the line with the running firmware and
    // takes it over once this holds (CFlashSession::takeOverLine).
    std::function<bool()> m_oTakeOverWhen;
    std::function<void()> m_oHandOver;
};

// The boot program of the tests on its own pty, whose master the test keeps.
class CBootDevice
{
public:
    explicit CBootDevice(const SBootOptions& a_roOptions);
    // On a pty master opened elsewhere (a umockdev tty node's), which the
    // tool reaches under a_oPort.
    CBootDevice(const SBootOptions& a_roOptions, int a_iGivenMaster, const QString& a_oPort);
    QString port() const { return m_oPort.isEmpty() ? QString::fromStdString(m_oPty.slavePath()) : m_oPort; }
    int master() const { return m_oPty.masterHandle(); }
    std::uint32_t rate() const { return m_oPty.baudRate(); }
    void start() { m_oBoot.start(); }
    void stop() { m_oBoot.stop(); }
    // The device end goes away: the tool's side of the line hangs up.
    void hangUp()
    {
        m_oBoot.stop();
        m_oPty.hangUp();
    }
    bool waitUntilDone(std::uint32_t a_ui32TimeoutMs) const { return m_oBoot.waitUntilDone(a_ui32TimeoutMs); }
    NBootSim::SBootSession session() const { return m_oBoot.session(); }
    NBootSim::SFlashRecord flash() const { return m_oFlash.record(); }
    // What the tool wrote before its "QXFT".
    std::vector<std::uint8_t> beforeAnswer() const;
    // When each "KILL" of the tool was complete on the line, in ms.
    std::vector<std::uint64_t> killTimesMs() const;
    // Waits until the tool's "QXFT" has been read.
    bool waitForAnswer() const;

private:
    void addPhases(const SBootOptions& a_roOptions);

    NSerialSim::CPseudoTerminal m_oPty;
    QString m_oPort;
    NBootSim::CFlashSession m_oFlash;
    NBootSim::CBootProgram m_oBoot; // last: stops its thread before the rest goes
};

struct SFlashOutcome
{
    int iConnect = -1;
    quint32 ui32Magic = 0;
    int iHeader = -1;
    int iTransferInfo = -1;
    bool bSent = false;
    quint32 ui32MagicAfterDisconnect = 1;
};

// The main window's order: each step after the one before gave 0, then
// always disconnectBootloader.
SFlashOutcome runFlash(NDownloadHandler::CDownloadHandler& a_roHandler, const TPortList& a_roPorts,
                       const TDeviceList& a_roDevices, const NFirmware::CHeader& a_roFileHeader, const QString& a_oFile);

// Settings in a directory of their own, short give-up times.
class CSerialFlashTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes header + image (a_ui32ImageBytes of them, or a_ui32Written when
    // given) into the temporary directory; returns the path.
    QString writeFlashFile(const NFirmware::CHeader& a_roHeader, quint32 a_ui32Written);
    // The boot program set up for a whole flash of that file.
    SBootOptions flashOptions(const QString& a_oFile);
    // The whole flash of a_oFile into the started boot program a_roSim on
    // its port, with a handler without delays, the user answering the
    // install question with Yes and the result with Ok.
    SFlashOutcome flashAnswered(CBootDevice& a_roSim, const NFirmware::CHeader& a_roFileHeader,
                                const QString& a_oFile);

    QTemporaryDir m_oDir;
    NTestSupport::CDialogDriver m_oDriver;
};

// Every give-up time of the handler is divided by this in the tests.
constexpr int GIVE_UP_DIVISOR = 20;

} // namespace NDownloadHandlerTest

#endif
