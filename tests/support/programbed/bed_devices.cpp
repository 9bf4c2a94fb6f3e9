/*
 * Builds the devices that tests plug into the USB test bed, and the flash files they receive. On a
 * serial line the firmware, the boot program and the renewed firmware all work on the same pty
 * master, so they have to take turns. The constructor queues the boot program's phases, beginning
 * with a wait for the firmware's reset or for a listening tool, and only then starts it. A watcher
 * thread puts new firmware on the line after a finished flash and reports that through an atomic
 * flag. The DFU unit instead prepares a simulator completely before it registers its handler with
 * the bed.
 */
#include "programbed/bed_devices.h"

#include <QFile>

#include <sys/ioctl.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "bootsim/boot_phase.h"
#include "firmware/magic_numbers.h"
#include "utilities/crc32.h"

namespace NProgramBed
{

namespace
{

// The caller owns the result; both callers put it straight into a unique_ptr.
NSerialSim::CSimulatedDevice* newFirmware(int a_iMaster)
{
    return new NSerialSim::CSimulatedDevice(a_iMaster);
}

// The firmware version is a separate parameter because the same options describe the device before
// and after a flash: first the installed version is passed, later the one read from the file's
// header.
void identify(NSerialSim::CSimDataChannel& a_roData, const SSerialDeviceOptions& a_roOptions,
              const NFirmware::CVersion& a_roFirmware)
{
    using NSerialSim::CSimDataChannel;
    namespace NBytes = NSerialSim::NDataBytes;
    const CDeviceID& roId = a_roOptions.m_oDevice;
    const NFirmware::CVersion& roHardware = a_roOptions.m_oHardware;
    a_roData.setValue(CSimDataChannel::TAG_DEVICE_ID,
                      NBytes::deviceId(roId.getFamily(), roId.getNumber(), roId.getManufacturer()));
    a_roData.setValue(CSimDataChannel::TAG_MAGIC_NUMBER, NBytes::u32(NFirmware::MAGIC_QXFW));
    a_roData.setValue(CSimDataChannel::TAG_HARDWARE_VERSION,
                      NBytes::version(roHardware.getMajor(), roHardware.getMinor(), roHardware.getBuild(),
                                      roHardware.getRevision()));
    a_roData.setValue(CSimDataChannel::TAG_FIRMWARE_VERSION,
                      NBytes::version(a_roFirmware.getMajor(), a_roFirmware.getMinor(), a_roFirmware.getBuild(),
                                      a_roFirmware.getRevision()));
    a_roData.setValue(CSimDataChannel::TAG_BOOTLOADER_VERSION, NBytes::version(0, 30, 0, 0));
    a_roData.setValue(CSimDataChannel::TAG_USB_DEVICE_ADDRESS, NBytes::u8(a_roOptions.m_ui8UsbAddress));
    a_roData.setValue(CSimDataChannel::TAG_EXTENDED_DEVICE_ID, NBytes::u32(a_roOptions.m_ui32ExtendedId));
}

// Image size and checksum are fixed values here, not calculated from an image. The image address
// follows the 48 header bytes: 0x00030000 + 48 = 0x00030030.
NFirmware::CHeader bootHeader(const SSerialDeviceOptions& a_roOptions)
{
    NFirmware::CHeader oHeader(NFirmware::MAGIC_QXFW, FLASH_START, FLASH_START + 48, 48, 100000, 0x12345678, 0);
    oHeader.setDeviceID(a_roOptions.m_oDevice);
    oHeader.setHardwareVersionNumber(a_roOptions.m_oHardware);
    oHeader.setSoftwareVersionNumber(a_roOptions.m_oFirmware);
    return oHeader;
}

// The boot program of an adapter without firmware starts to ask once the
// tool listens (the line is set to 9600 Bd).
class CWaitForListener : public NBootSim::CBootPhase
{
public:
    NBootSim::EPhaseResult run(NBootSim::CBootLine& a_roLine, NBootSim::SBootSession& /*a_roSession*/,
                               std::mutex& /*a_roSessionMutex*/) override
    {
        while (!a_roLine.isStopped() && a_roLine.rate() != 9600)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The stop flag is asked again because the loop ends for either reason; a stop wins even
        // if the rate has been reached too.
        return a_roLine.isStopped() ? NBootSim::E_PHASE_END : NBootSim::E_PHASE_NEXT;
    }
};

// A pty whose slave cannot be opened (EIO, also for root) while it is
// locked; what is open stays open.
bool lockSlave(int a_iMaster, bool a_bLocked)
{
    // The ioctl reads the new state through a pointer to int: nonzero locks the slave, zero
    // unlocks it.
    int iLocked = a_bLocked ? 1 : 0;
    return ::ioctl(a_iMaster, TIOCSPTLCK, &iLocked) == 0;
}

// The port comes back once a_oBack holds, or after PORT_BACK_WAIT_MS.
class CPortBack : public NBootSim::CBootPhase
{
public:
    // The descriptor is only borrowed; the adapter's master must stay open while the phase can
    // run.
    CPortBack(int a_iMaster, std::function<bool()> a_oBack) : m_iMaster(a_iMaster), m_oBack(std::move(a_oBack)) {}

    NBootSim::EPhaseResult run(NBootSim::CBootLine& a_roLine, NBootSim::SBootSession& /*a_roSession*/,
                               std::mutex& /*a_roSessionMutex*/) override
    {
        // A steady clock keeps the deadline unaffected by changes of the system time.
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(PORT_BACK_WAIT_MS);
        while (!a_roLine.isStopped() && !m_oBack() && std::chrono::steady_clock::now() < oEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Reached on every way out of the loop, whether by condition, deadline or stop, so the
        // port is not left locked.
        lockSlave(m_iMaster, false);
        return a_roLine.isStopped() ? NBootSim::E_PHASE_END : NBootSim::E_PHASE_NEXT;
    }

private:
    int m_iMaster;
    std::function<bool()> m_oBack;
};

} // namespace

std::vector<std::uint8_t> serialized(const NFirmware::CHeader& a_roHeader)
{
    std::vector<std::uint8_t> oBytes(48, 0);
    a_roHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

// The image is filled first, then its checksum is taken, and the header that carries the checksum
// is written last into the 48 bytes kept free at the front. The default image of 20000 bytes
// therefore gives a file of 20048. Equal seeds and sizes give equal images, so a test can repeat
// its data.
SFlashFile makeFlashFile(const QString& a_oDirectory, const QString& a_oName, const SFileOptions& a_roOptions)
{
    SFlashFile oFile;
    oFile.m_oBytes.assign(48 + a_roOptions.m_ui32ImageSize, 0);
    std::uint32_t ui32State = a_roOptions.m_ui32Seed;
    for (std::size_t u = 48; u < oFile.m_oBytes.size(); ++u) {
        // The state wraps at 32 bits, and the byte comes from bits 16 to 23, as the low bits of
        // such a generator repeat quickly. Seed 1 gives the state 0x41C67EA6 and so the first byte
        // 0xC6.
        ui32State = ui32State * 1103515245u + 12345u;
        oFile.m_oBytes[u] = static_cast<std::uint8_t>(ui32State >> 16);
    }
    quint32 ui32Crc = NCRC::CCRC32::instance().calc(oFile.m_oBytes.data() + 48, a_roOptions.m_ui32ImageSize);
    // Flipping a single bit makes the stored checksum differ from the real one whatever the image
    // holds.
    if (a_roOptions.m_bBrokenChecksum)
        ui32Crc ^= 0x00010000;
    oFile.m_oHeader = NFirmware::CHeader(a_roOptions.m_ui32Magic, a_roOptions.m_ui32FlashStart,
                                         a_roOptions.m_ui32FlashStart + 48, 48, a_roOptions.m_ui32ImageSize, ui32Crc);
    oFile.m_oHeader.setSoftwareVersionNumber(a_roOptions.m_oSoftware);
    oFile.m_oHeader.setHardwareVersionNumber(a_roOptions.m_oHardware);
    oFile.m_oHeader.setDeviceID(a_roOptions.m_oDevice);
    oFile.m_oHeader.serialize(oFile.m_oBytes.data(), 48);

    oFile.m_oPath = a_oDirectory + QLatin1Char('/') + a_oName;
    QFile oDisk(oFile.m_oPath);
    if (oDisk.open(QIODevice::WriteOnly))
        oDisk.write(reinterpret_cast<const char*>(oFile.m_oBytes.data()), static_cast<qint64>(oFile.m_oBytes.size()));
    return oFile;
}

// Members are initialised in the order of their declaration, and this relies on it: the options
// come first because the adapter and flash lambdas read them, and the adapter comes before the
// boot program and the firmware, which both need its master. Reordering the fields in the class
// would break this.
CSerialLine::CSerialLine(NUsbMock::CUsbTestBed& a_roBed, std::uint8_t a_ui8Address, const std::string& a_roPortName,
                         SSerialDeviceOptions a_oOptions)
    : m_oOptions(std::move(a_oOptions)),
      m_oAdapter([&]() {
          NUsbMock::CSerialPortSettings oPort;
          oPort.m_strName = a_roPortName;
          oPort.m_ui16VendorId = m_oOptions.m_ui16AdapterVendorId;
          return NUsbMock::addSerialAdapter(a_roBed, 1, a_ui8Address, oPort);
      }()),
      m_oFlash([this]() {
          // Works on a copy, in which the line's own file replaces any file set in the flash
          // options. Transfer info given by the test is kept; only an empty one gets the default.
          NBootSim::SFlashOptions oFlash = m_oOptions.m_oFlash;
          oFlash.m_oFile = m_oOptions.m_oFile;
          if (oFlash.m_oTransferInfo.empty())
              oFlash.m_oTransferInfo = NBootSim::CFlashSession::transferInfo(8192, 0, 5);
          return oFlash;
      }()),
      m_poBoot(new NBootSim::CBootProgram(m_oAdapter.m_iMaster)),
      m_poDevice(newFirmware(m_oAdapter.m_iMaster)),
      m_poData(new NSerialSim::CSimDataChannel(*m_poDevice)),
      m_oPins(*m_poDevice, *m_poData),
      m_oRelay(*m_poDevice, m_oPins)
{
    identify(*m_poData, m_oOptions, m_oOptions.m_oFirmware);
    m_poData->setAnswerDelayMs(m_oOptions.m_oTimings.m_ui32AnswerDelayMs);
    m_oPins.setPin(PIN_MASTER, MASTER_PIN_LENGTH, MASTER_PIN);
    // The login dialog keeps the PIN length of the level the device is at.
    m_oPins.setPin(0, MASTER_PIN_LENGTH, 0);
    m_oPins.setCurrentLevel(m_oOptions.m_ui32Level);

    if (m_oOptions.m_bBootProgramOnly) {
        // The firmware object still exists, since the pins and the relay refer to it, but it
        // leaves the line to the boot program at once.
        m_poDevice->hangUp();
        m_poBoot->addPhase(std::make_unique<CWaitForListener>());
    }
    else {
        // The boot program reads nothing until the firmware has reset, then
        // the firmware leaves the line to it.
        m_poBoot->addPhase(NBootSim::CFlashSession::takeOverLine(
            [this]() { return m_oRelay.resetDone() || m_bRestartedByHand.load(); }, [this]() { m_poDevice->hangUp(); }));
        // The reset locks the port, and the phase queued after the takeover unlocks it again, so
        // the phases added below find the port back. The lambda copies the descriptor and does not
        // depend on this object.
        if (m_oOptions.m_oPortBackWhen) {
            const int iMaster = m_oAdapter.m_iMaster;
            m_oRelay.setOnReset([iMaster]() { lockSlave(iMaster, true); });
            m_poBoot->addPhase(std::make_unique<CPortBack>(iMaster, m_oOptions.m_oPortBackWhen));
        }
    }
    // Queued ahead of the standard phases, so that nothing is announced before the kills have been
    // counted.
    if (m_oOptions.m_uKillsBeforeAnnounce > 0)
        m_poBoot->addPhase(NBootSim::CFlashSession::waitForKills(m_oOptions.m_uKillsBeforeAnnounce));
    NBootSim::SAnnounceOptions oAnnounce;
    oAnnounce.m_ui32PeriodMs = m_oOptions.m_oTimings.m_ui32AnnouncePeriodMs;
    NBootSim::SHeaderOptions oHeader;
    // Header bytes given by the test are sent as they are, which also allows a header that does
    // not match the options.
    oHeader.m_oHeader = m_oOptions.m_oBootHeader.empty() ? serialized(bootHeader(m_oOptions)) : m_oOptions.m_oBootHeader;
    oHeader.m_uHeaderLength = m_oOptions.m_uHeaderLength;
    m_poBoot->addStandardPhases(oAnnounce, oHeader);
    if (!m_oOptions.m_oFile.empty())
        m_oFlash.addFlashPhases(*m_poBoot);
    // Started only when all phases are queued; the watcher follows, as it asks the boot program
    // and the flash session for their state.
    m_poBoot->start();
    if (m_oOptions.m_bRestartsAfterFlash)
        m_oWatcher = std::thread([this]() { watchForRestart(); });
}

// The watcher uses the boot program and may be creating the new firmware, so it is joined before
// anything is stopped or destroyed. It is not joinable when no restart was asked for. Destroying a
// thread that is still joinable would end the process.
CSerialLine::~CSerialLine()
{
    m_bStop.store(true);
    if (m_oWatcher.joinable())
        m_oWatcher.join();
    m_poBoot->stop();
}

// Polls every 5 ms until the flash is complete or the destructor sets the stop flag, and renews
// the firmware at most once.
void CSerialLine::watchForRestart()
{
    while (!m_bStop.load()) {
        // Both are needed: the boot program must have finished with the shared master, and the
        // record must show the flash as done.
        if (m_poBoot->isDone() && m_oFlash.record().m_bDone) {
            // The boot program starts the firmware it has just received.
            m_poNewDevice.reset(newFirmware(m_oAdapter.m_iMaster));
            m_poNewData.reset(new NSerialSim::CSimDataChannel(*m_poNewDevice));
            NFirmware::CHeader oHeader;
            oHeader.parse(m_oOptions.m_oFile.data(), 48);
            identify(*m_poNewData, m_oOptions, oHeader.getSoftwareVersionNumber());
            // Set last, so that whoever sees renewed() return true can rely on the new device
            // being identified already.
            m_bRenewed.store(true);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Returns at most five words: eight received words are cut to five, while three stay three.
std::vector<std::uint32_t> CSerialLine::commandWords() const
{
    std::vector<std::uint32_t> oWords = NSerialSim::NDataBytes::toU32Array(m_oRelay.commandBytes());
    // The frame pads the value to its end.
    if (oWords.size() > 5)
        oWords.resize(5);
    return oWords;
}

// The caller's change runs after the defaults and before the simulator is built, so it can
// override each of them. Flash contents and faults are in place before addDevice() shows the
// device to the bed.
CDfuUnit::CDfuUnit(NUsbMock::CUsbTestBed& a_roBed, NDfuSim::EMode a_eMode, std::uint8_t a_ui8Address,
                   const std::vector<std::uint8_t>& a_roInstalled, const SDeviceTimings& a_roTimings,
                   const std::function<void(NDfuSim::CDfuSimConfig&)>& a_roChange)
{
    NDfuSim::CDfuSimConfig oConfig;
    oConfig.m_ui16VendorId = NDfuSim::SIM_VENDOR_ID;
    oConfig.m_strSessionKey = NDfuSim::SIM_SESSION_KEY;
    oConfig.m_ui16ProductIdBoot = NDfuSim::SIM_PRODUCT_ID_1;
    oConfig.m_ui16ProductIdFirmware = NDfuSim::SIM_PRODUCT_ID_2;
    oConfig.m_iStartLingerMs = a_roTimings.m_iRestartDelayMs;
    // Calling an empty std::function would throw, and the parameter is empty by default.
    if (a_roChange)
        a_roChange(oConfig);
    m_poSim.reset(new NDfuSim::CDfuSimDevice(oConfig, a_eMode, a_ui8Address));
    m_poSim->installFlash(oConfig.m_ui32FirmwareHeaderAddress, a_roInstalled);
    for (const NDfuSim::CFault& roStall : a_roTimings.m_oStalls)
        m_poSim->addFault(roStall);
    m_poHandler = std::make_shared<NDfuSim::CDfuSimMockHandler>(*m_poSim);
    m_iBedId = a_roBed.addDevice(m_poHandler->settings(), m_poHandler);
}

bool CDfuUnit::restartInBootProgram(NUsbMock::CUsbTestBed& a_roBed, std::uint8_t a_ui8Address)
{
    // A restart of its own still on its way would come after this one.
    if (!a_roBed.waitForScheduled(3000))
        return false;
    // The simulator changes its mode first, because the descriptors handed to the bed on the next
    // line are read from it. The device keeps its bed id and only its address may change.
    m_poSim->plugIn(NDfuSim::E_MODE_BOOT, a_ui8Address);
    return a_roBed.replugDevice(m_iBedId, a_ui8Address, m_poSim->descriptors());
}

// Reads from the configured header address, which the caller's change may have moved, so the
// result begins with the header and the image follows from byte 48.
std::vector<std::uint8_t> CDfuUnit::flash(std::size_t a_uLength) const
{
    return m_poSim->flash(m_poSim->config().m_ui32FirmwareHeaderAddress, static_cast<std::uint32_t>(a_uLength));
}

} // namespace NProgramBed
