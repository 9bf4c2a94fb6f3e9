#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"

#include <QFile>

namespace NDownloadHandlerTest
{

namespace
{
// Settings land in a directory of the test run, before anything reads them.
class CSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("XDG_CONFIG_HOME", m_oDir.path().toUtf8());
        NDownloadHandler::CDownloadHandler::setGiveUpTimeDivisorForTest(GIVE_UP_DIVISOR);
    }

private:
    QTemporaryDir m_oDir;
};
const ::testing::Environment* const g_poEnvironment = ::testing::AddGlobalTestEnvironment(new CSettingsEnvironment);
} // namespace

NFirmware::CHeader deviceHeader(quint32 a_ui32Magic, const NFirmware::CVersion& a_roVersion)
{
    NFirmware::CHeader oHeader(a_ui32Magic, 0x08004000, 0, 48, 100000, 0x12345678, 0);
    oHeader.setDeviceID(CDeviceID(1, 7, 1));
    oHeader.setHardwareVersionNumber(NFirmware::CVersion(1, 0, 0, 0));
    oHeader.setSoftwareVersionNumber(a_roVersion);
    return oHeader;
}

NFirmware::CHeader fileHeader(quint32 a_ui32Size, quint32 a_ui32Magic)
{
    NFirmware::CHeader oHeader(a_ui32Magic, 0x08004000, 0, 48, a_ui32Size, 0xCAFEBABE, 0);
    oHeader.setDeviceID(CDeviceID(1, 7, 1));
    oHeader.setHardwareVersionNumber(NFirmware::CVersion(1, 0, 0, 0));
    oHeader.setSoftwareVersionNumber(NFirmware::CVersion(1, 1, 0, 0));
    return oHeader;
}

std::vector<std::uint8_t> serialized(const NFirmware::CHeader& a_roHeader)
{
    std::vector<std::uint8_t> oBytes(48, 0);
    a_roHeader.serialize(oBytes.data(), 48);
    return oBytes;
}

TDeviceInfo bootDevice(const QString& a_oPort, quint32 a_ui32Magic)
{
    TDeviceInfo oDevice;
    oDevice.m_oPort = a_oPort;
    oDevice.m_ui32MagicNumber = a_ui32Magic;
    oDevice.m_oDeviceID = CDeviceID(1, 7, 1);
    oDevice.m_oHardwareVersion = NFirmware::CVersion(1, 0, 0, 0);
    oDevice.m_oFirmwareVersion = NFirmware::CVersion(1, 0, 0, 0);
    oDevice.m_oBootloaderVersion = NFirmware::CVersion(0, 30, 0, 0);
    return oDevice;
}

void CSerialFlashTest::SetUp()
{
    ASSERT_TRUE(m_oDir.isValid());
    m_oDriver.start();
}

void CSerialFlashTest::TearDown()
{
    m_oDriver.stop();
}

QString CSerialFlashTest::writeFlashFile(const NFirmware::CHeader& a_roHeader, quint32 a_ui32Written)
{
    const QString oPath = m_oDir.filePath(QString("flash_%1.fwf").arg(a_ui32Written));
    QFile oFile(oPath);
    EXPECT_TRUE(oFile.open(QIODevice::WriteOnly));
    const std::vector<std::uint8_t> oHeader = serialized(a_roHeader);
    oFile.write(reinterpret_cast<const char*>(oHeader.data()), 48);
    QByteArray oImage(static_cast<int>(a_ui32Written), '\0');
    for (int i = 0; i < oImage.size(); ++i)
        oImage[i] = static_cast<char>((i * 131 + 7) ^ (i >> 8));
    oFile.write(oImage);
    return oPath;
}

NBootSim::CFlashBootProgram::SConfig CSerialFlashTest::flashConfig(const NFirmware::CHeader& /*a_roFileHeader*/,
                                                                  const QString& a_oFile)
{
    NBootSim::CFlashBootProgram::SConfig oConfig;
    oConfig.m_oDeviceHeader = serialized(deviceHeader());
    oConfig.m_oTransferInfo = NBootSim::CFlashBootProgram::transferInfo(8192, 0, 5);
    QFile oFile(a_oFile);
    if (oFile.open(QIODevice::ReadOnly))
    {
        const QByteArray oBytes = oFile.readAll();
        oConfig.m_oFile.assign(oBytes.begin(), oBytes.end());
    }
    return oConfig;
}

} // namespace NDownloadHandlerTest
