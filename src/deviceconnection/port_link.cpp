// The serial port link of the connection thread: opening it on m_oPort,
// identifying the device behind it over the data channel, closing it.

#include "deviceconnection/device_connection_thread.h"

#include <QByteArray>
#include <QDebug>

#include "serial/data_handler.h"
#include "serial/os_serial_protocol_task.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"
#include "utilities/os_wrapper.h"
#include "utilities/variant.h"

namespace NDeviceConnection
{

namespace
{

// Device value tags read for the identification.
constexpr quint16 TAG_DEVICE_ID = 0xFFFF;
constexpr quint16 TAG_MAGIC_NUMBER = 0xFFF3;
constexpr quint16 TAG_HARDWARE_VERSION = 0xFFF1;
constexpr quint16 TAG_FIRMWARE_VERSION = 0xFFF0;
constexpr quint16 TAG_BOOTLOADER_VERSION = 0xFFF2;
constexpr quint16 TAG_USB_DEVICE_ADDRESS = 0xFFC0;
constexpr quint16 TAG_EXTENDED_DEVICE_ID = 0xFFFE;

// What a device that does not tell is taken to run: its firmware.
constexpr quint32 MAGIC_FIRMWARE = 0x51584657; // "QXFW"

// identifyDevice's results. A stopped worker's identification is given up
// and, like one whose link was lost, not to be used.
constexpr quint32 IDENTIFY_COMPLETE = 0;
constexpr quint32 IDENTIFY_LINK_LOST = 1;
constexpr quint32 IDENTIFY_INCOMPLETE = 2;
constexpr quint32 IDENTIFY_ABANDONED = IDENTIFY_LINK_LOST;

QString versionText(const NFirmware::CVersion& a_roVersion)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(a_roVersion.getMajor())
        .arg(a_roVersion.getMinor())
        .arg(a_roVersion.getBuild())
        .arg(a_roVersion.getRevision());
}

// Holds the link lock for one scope; the thread that took it gives it back.
class CLinkLock
{
public:
    explicit CLinkLock(NUtilities::CMutexShort& a_roMutex)
        : m_roMutex(a_roMutex)
    {
        m_roMutex.lock();
    }
    ~CLinkLock() { m_roMutex.unlock(); }
    CLinkLock(const CLinkLock&) = delete;
    CLinkLock& operator=(const CLinkLock&) = delete;

private:
    NUtilities::CMutexShort& m_roMutex;
};

} // namespace

bool CDeviceConnectionThread::doConnect()
{
    CLinkLock oLock(m_oPortLinkMutex);
    qDebug() << "CDeviceConnectionThread::doConnect( void ) start";
    qDebug() << "CDeviceConnectionThread::doConnect( void ) connecting port" << m_oPort;

    const QByteArray oPortName = m_oPort.toUtf8();
    m_poPortTask = new NSerialStack::COSSerialProtocolTask(oPortName.constData());
    if (m_poPortTask->isOpenFailed())
    {
        qDebug() << "CDeviceConnectionThread::doConnect( void ) could not open the port";
        return false;
    }

    NSerialMux::CSerialMux& roMux = NSerialMux::CSerialMux::instance();
    roMux.clearConnectFailed();
    if (NSerialStack::CSerialProtocolStack::instance().establishConnection() != 0)
    {
        qDebug() << "CDeviceConnectionThread::doConnect( void ) executing establish connection command failed";
        return false;
    }

    qDebug() << "CDeviceConnectionThread::doConnect( void ) connecting";
    // No time-out here: the link protocol ends every attempt, one way or
    // the other, within its acknowledgement time.
    while (!roMux.isConnected() && !roMux.hasConnectFailed())
        NUtilities::sleep(1);
    if (!roMux.isConnected())
    {
        qDebug() << "CDeviceConnectionThread::doConnect( void ) connection not established";
        return false;
    }

    qDebug() << "CDeviceConnectionThread::doConnect( void ) connection established";
    TDeviceInfo oDeviceInfo;
    if (identifyDevice(oDeviceInfo) == IDENTIFY_LINK_LOST)
        return false;
    if (oDeviceInfo.m_ui32MagicNumber == 0)
    {
        qDebug() << "CDeviceConnectionThread::doConnect( void ) not identified";
        return false;
    }
    oDeviceInfo.m_oPort = QString::fromUtf8(oPortName);
    m_oDeviceList.append(oDeviceInfo);
    return true;
}

void CDeviceConnectionThread::doDisconnect()
{
    {
        CLinkLock oLock(m_oPortLinkMutex);
        // Only an established connection is closed: a link that never came
        // up gets no close request.
        while (NSerialMux::CSerialMux::instance().isConnected())
        {
            (void)NSerialStack::CSerialProtocolStack::instance().closeConnection();
            NUtilities::sleep(1);
        }
        if (m_poPortTask != nullptr)
        {
            m_poPortTask->stopThread();
            delete m_poPortTask;
            m_poPortTask = nullptr;
        }
    }
    qDebug() << "CDeviceConnectionThread::doDisconnect( void ) disconnected";
}

void CDeviceConnectionThread::disconnectPortLink()
{
    qDebug() << "CDeviceConnectionThread::disconnectPortLink( void ) ";
    doDisconnect();
    m_bPortLinkConnected = false;
}

bool CDeviceConnectionThread::connectPort()
{
    qDebug() << "CDeviceConnectionThread::connectPort( void ) ";
    if (doConnect())
    {
        m_bPortLinkConnected = true;
        return true;
    }
    doDisconnect();
    return false;
}

quint32 CDeviceConnectionThread::identifyDevice(TDeviceInfo& a_roDeviceInfo)
{
    static const char* const s_pcTrace = "CDeviceConnectionThread::identifyDevice( void ) ";
    a_roDeviceInfo = TDeviceInfo();
    quint32 ui32Result = IDENTIFY_COMPLETE;
    NDataHandler::CDataHandler& roData = *NDataHandler::CDataHandler::instance();
    // Each read of a device that answers nothing takes the data channel's
    // whole time-out; a stopped worker does not begin the next one.
    const auto stopped = [this]() {
        if (!isStopping())
            return false;
        qDebug() << "CDeviceConnectionThread::identifyDevice( void ) stopped: identification given up";
        return true;
    };

    CVariant oDeviceId(CVariant::E_TYPE_DEVICE_ID);
    if (roData.readValue(TAG_DEVICE_ID, oDeviceId))
    {
        a_roDeviceInfo.m_oDeviceID = oDeviceId.getDeviceId();
        qDebug().nospace() << s_pcTrace << "Device: Device ID:" << a_roDeviceInfo.m_oDeviceID.getFamily() << " "
                           << a_roDeviceInfo.m_oDeviceID.getNumber() << " "
                           << a_roDeviceInfo.m_oDeviceID.getManufacturer();
    }
    else
    {
        qDebug() << s_pcTrace << "Error getting device id.";
        ui32Result = IDENTIFY_INCOMPLETE;
    }

    if (stopped())
        return IDENTIFY_ABANDONED;
    CVariant oMagic(CVariant::E_TYPE_UI32);
    if (roData.readValue(TAG_MAGIC_NUMBER, oMagic))
    {
        a_roDeviceInfo.m_ui32MagicNumber = oMagic.getUI32();
        qDebug().nospace() << s_pcTrace << "Device: Magic Number: 0x"
                           << QString::number(a_roDeviceInfo.m_ui32MagicNumber, 16);
    }
    else
    {
        qDebug() << s_pcTrace << "Error getting magic number. Assuming QXFW.";
        a_roDeviceInfo.m_ui32MagicNumber = MAGIC_FIRMWARE;
    }

    // One value object for the three versions; a failed read leaves the
    // previous version in it, so each field is set from it only on success.
    struct CVersionRead
    {
        quint16 m_ui16Tag;
        NFirmware::CVersion TDeviceInfo::*m_poField;
        const char* m_pcName;
        const char* m_pcError;
    };
    static const CVersionRead s_aoVersions[] = {
        {TAG_HARDWARE_VERSION, &TDeviceInfo::m_oHardwareVersion, "Device: HW Version:",
         "Error getting hardware version number."},
        {TAG_FIRMWARE_VERSION, &TDeviceInfo::m_oFirmwareVersion, "Device: FW Version:",
         "Error getting firmware version number."},
        {TAG_BOOTLOADER_VERSION, &TDeviceInfo::m_oBootloaderVersion, "Device: BL Version:",
         "Error getting bootloader version number."},
    };
    CVariant oVersion;
    oVersion.setType(CVariant::E_TYPE_VERSION_NUMBER);
    for (const CVersionRead& roRead : s_aoVersions)
    {
        if (stopped())
            return IDENTIFY_ABANDONED;
        if (roData.readValue(roRead.m_ui16Tag, oVersion))
        {
            a_roDeviceInfo.*roRead.m_poField = oVersion.getVersionNumber();
            qDebug().noquote() << s_pcTrace << roRead.m_pcName << versionText(a_roDeviceInfo.*roRead.m_poField);
        }
        else
        {
            qDebug() << s_pcTrace << roRead.m_pcError;
            ui32Result = IDENTIFY_INCOMPLETE;
        }
    }

    // A link lost earlier fails this read too, so the link's state is
    // looked at here only.
    if (stopped())
        return IDENTIFY_ABANDONED;
    CVariant oAddress(CVariant::E_TYPE_UI8);
    if (roData.readValue(TAG_USB_DEVICE_ADDRESS, oAddress))
    {
        a_roDeviceInfo.m_ui8UsbDeviceAddress = oAddress.getUI8();
        qDebug().noquote() << s_pcTrace
                           << QStringLiteral("Device: usb device address: %1")
                                  .arg(a_roDeviceInfo.m_ui8UsbDeviceAddress, 8, 16, QLatin1Char('0'))
                                  .toUpper();
    }
    else
    {
        qDebug() << s_pcTrace << "Error getting usb device address. Assuming 0.";
        ui32Result = roData.isConnected() ? IDENTIFY_INCOMPLETE : IDENTIFY_LINK_LOST;
    }

    if (stopped())
        return IDENTIFY_ABANDONED;
    CVariant oExtendedId(CVariant::E_TYPE_UI32);
    if (roData.readValue(TAG_EXTENDED_DEVICE_ID, oExtendedId))
    {
        a_roDeviceInfo.m_ui32ExtendedDeviceID = oExtendedId.getUI32();
        qDebug().noquote() << s_pcTrace
                           << QStringLiteral("Device: Extended Device ID: %1")
                                  .arg(a_roDeviceInfo.m_ui32ExtendedDeviceID, 8, 16, QLatin1Char('0'))
                                  .toUpper();
    }
    else
    {
        qDebug() << s_pcTrace << "Error getting extended device id. Assuming 0.";
    }
    return ui32Result;
}

} // namespace NDeviceConnection
