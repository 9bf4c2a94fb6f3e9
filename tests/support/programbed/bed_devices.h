#ifndef QFT_TESTS_PROGRAMBED_BED_DEVICES_H
#define QFT_TESTS_PROGRAMBED_BED_DEVICES_H

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bootsim/boot_program.h"
#include "bootsim/flash_phases.h"
#include "bootsim/reset_relay.h"
#include "dfusim/fault.h"
#include "dfusim/sim_device.h"
#include "dfusim/usbmock_adapter/sim_mock_handler.h"
#include "firmware/device_id.h"
#include "firmware/header.h"
#include "firmware/version.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/sim_pin_device.h"
#include "serialsim/simulated_device.h"
#include "usbmock/serial_adapter.h"
#include "usbmock/test_bed.h"

namespace NProgramBed
{

constexpr std::uint32_t FLASH_START = 0x00030000;
// The device of the roads: a QUILMORAN IGX 4 (an IGX4 4x2.16), hardware
// 2.0.0.0, firmware 1.0.0.1; the files carry 1.1.0.0.
const CDeviceID IGX4(1, 5, 1);
constexpr std::uint32_t IGX4_EXTENDED_ID = 0xC801;
const NFirmware::CVersion HARDWARE(2, 0, 0, 0);
const NFirmware::CVersion INSTALLED(1, 0, 0, 1);
const NFirmware::CVersion NEW_VERSION(1, 1, 0, 0);
constexpr std::uint32_t PIN_MASTER = NSerialSim::CSimPinDevice::LEVEL_MASTER;
constexpr std::uint32_t MASTER_PIN = 20817;
constexpr std::uint8_t MASTER_PIN_LENGTH = 6;

// A flash file on disk: the 48-byte header, then the image its checksum
// covers.
struct SFlashFile
{
    QString m_oPath;
    std::vector<std::uint8_t> m_oBytes;
    NFirmware::CHeader m_oHeader;
};

struct SFileOptions
{
    CDeviceID m_oDevice = IGX4;
    NFirmware::CVersion m_oHardware = HARDWARE;
    NFirmware::CVersion m_oSoftware = NEW_VERSION;
    quint32 m_ui32Magic = 0x51584657; // "QXFW"
    quint32 m_ui32FlashStart = FLASH_START;
    std::uint32_t m_ui32ImageSize = 20000;
    std::uint32_t m_ui32Seed = 1;
    bool m_bBrokenChecksum = false;
};

// Writes the file into a_oDirectory under a_oName.
SFlashFile makeFlashFile(const QString& a_oDirectory, const QString& a_oName, const SFileOptions& a_roOptions);
std::vector<std::uint8_t> serialized(const NFirmware::CHeader& a_roHeader);

// How late the simulated devices are: the running firmware's answers, the
// boot program's requests, the DFU boot program's restart and the requests
// it stalls. Every device of the bed takes its own.
struct SDeviceTimings
{
    // Every answer of the running firmware's data channel goes out this
    // late.
    std::uint32_t m_ui32AnswerDelayMs = 0;
    // The serial boot program's requests; far enough apart that the tool
    // has answered one request before the next comes.
    std::uint32_t m_ui32AnnouncePeriodMs = 1000;
    // After the start command: how long the DFU boot program keeps
    // answering before it restarts (-1: the simulator's disconnect delay).
    int m_iRestartDelayMs = -1;
    // Requests the DFU device stalls (or otherwise spoils).
    std::vector<NDfuSim::CFault> m_oStalls;
};

// What the device on an adapter's line is and does.
struct SSerialDeviceOptions
{
    // The adapter: its vendor as the port list shows it.
    std::uint16_t m_ui16AdapterVendorId = 0x0403;
    // No firmware runs: the boot program has the line from the start and
    // asks for an update, once the tool listens at 9600 Bd (a pty keeps
    // what was written while nobody listened, and a request heard from long
    // ago is no request).
    bool m_bBootProgramOnly = false;
    // The header the boot program sends; empty: one made of the device,
    // hardware and firmware versions below.
    std::vector<std::uint8_t> m_oBootHeader;
    SDeviceTimings m_oTimings;
    CDeviceID m_oDevice = IGX4;
    std::uint32_t m_ui32ExtendedId = IGX4_EXTENDED_ID;
    NFirmware::CVersion m_oHardware = HARDWARE;
    NFirmware::CVersion m_oFirmware = INSTALLED;
    std::uint8_t m_ui8UsbAddress = 0;
    // The device's PIN level at the start (Master: no login needed).
    std::uint32_t m_ui32Level = PIN_MASTER;
    // The file the boot program expects; its flash phases check the
    // packets against it. Empty: the boot program only announces and
    // exchanges the header.
    std::vector<std::uint8_t> m_oFile;
    NBootSim::SFlashOptions m_oFlash;
    // Bytes of the device header the boot program sends (48: all).
    std::size_t m_uHeaderLength = 48;
    // After a whole flash the new firmware runs (with the file's version).
    bool m_bRestartsAfterFlash = true;
    // The boot program stays silent until the tool has written "KILL" this
    // often (a boot program that starts late).
    std::size_t m_uKillsBeforeAnnounce = 0;
    // From the firmware's reset on the port cannot be opened, as a device's
    // own USB serial port while it restarts, until this holds (at most
    // PORT_BACK_WAIT_MS); empty: it can be opened throughout. The boot
    // program starts once the port is back.
    std::function<bool()> m_oPortBackWhen;
};

constexpr std::uint32_t PORT_BACK_WAIT_MS = 5000;

// One USB serial adapter on the test bed and the device on its line: the
// running firmware (link protocol, data channel with the identification
// tags, PIN commands, the reset into the boot program), then the boot
// program that takes the line over at the reset, then, after a whole
// flash, the new firmware.
class CSerialLine
{
public:
    CSerialLine(NUsbMock::CUsbTestBed& a_roBed, std::uint8_t a_ui8Address, const std::string& a_roPortName,
                SSerialDeviceOptions a_oOptions);
    ~CSerialLine();
    CSerialLine(const CSerialLine&) = delete;
    CSerialLine& operator=(const CSerialLine&) = delete;

    bool isValid() const { return m_oAdapter.m_iMaster >= 0; }
    QString port() const { return QString::fromStdString(m_oAdapter.m_strPortName); }

    NSerialSim::CSimPinDevice& pins() { return m_oPins; }
    NBootSim::CResetRelay& relay() { return m_oRelay; }
    NBootSim::SBootSession session() const { return m_poBoot->session(); }
    NBootSim::SFlashRecord flash() const { return m_oFlash.record(); }
    // The bootloader command's five words as the device received them.
    std::vector<std::uint32_t> commandWords() const;
    bool renewed() const { return m_bRenewed.load(); }
    // Frames the running firmware received over its link.
    std::size_t linkFrames() const { return m_poDevice->frames().size(); }
    // Link faults of the running firmware.
    NSerialSim::CSimulatedDevice& firmware() { return *m_poDevice; }
    // The user switches the device off and on: the firmware leaves the line
    // and the boot program starts.
    void restartByHand() { m_bRestartedByHand.store(true); }

private:
    void watchForRestart();

    SSerialDeviceOptions m_oOptions;
    NUsbMock::CSerialAdapter m_oAdapter;
    NBootSim::CFlashSession m_oFlash;
    std::unique_ptr<NBootSim::CBootProgram> m_poBoot;
    std::unique_ptr<NSerialSim::CSimulatedDevice> m_poDevice;
    std::unique_ptr<NSerialSim::CSimDataChannel> m_poData;
    NSerialSim::CSimPinDevice m_oPins;
    NBootSim::CResetRelay m_oRelay;
    // The new firmware after a whole flash.
    std::unique_ptr<NSerialSim::CSimulatedDevice> m_poNewDevice;
    std::unique_ptr<NSerialSim::CSimDataChannel> m_poNewData;
    std::atomic<bool> m_bRenewed {false};
    std::atomic<bool> m_bRestartedByHand {false};
    std::atomic<bool> m_bStop {false};
    std::thread m_oWatcher;
};

// A simulated DFU device plugged into the test bed, with a_roInstalled (a
// firmware file, or a header alone) where the firmware header lives (the
// flash start of the files).
class CDfuUnit
{
public:
    CDfuUnit(NUsbMock::CUsbTestBed& a_roBed, NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address,
             const std::vector<std::uint8_t>& a_roInstalled, const SDeviceTimings& a_roTimings,
             const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange = {});
    NDfuSim::CDfuSimDevice& sim() { return *m_poSim; }
    int bedId() const { return m_iBedId; }
    std::vector<std::uint8_t> flash(std::size_t a_uLength) const;
    // The user restarts the device into its boot program (as after a power
    // cycle with the boot program held), under a_ui8Address; false when the
    // bed refused.
    bool restartInBootProgram(NUsbMock::CUsbTestBed& a_roBed, std::uint8_t a_ui8Address);

private:
    std::unique_ptr<NDfuSim::CDfuSimDevice> m_poSim;
    std::shared_ptr<NDfuSim::CDfuSimMockHandler> m_poHandler;
    int m_iBedId = -1;
};

} // namespace NProgramBed

#endif
