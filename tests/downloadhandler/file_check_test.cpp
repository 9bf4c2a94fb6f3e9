// The flash-file check against a device header and the boot program that
// answered, with no device: every rule, in its order.
#include "serial_flash_fixture.h"

#include "downloadhandler/download_handler.h"
#include "pexo/base/access_level.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QTranslator>

using NDownloadHandler::CDownloadHandler;
using NTestSupport::CDialogRecord;

namespace NDownloadHandlerTest
{

namespace
{
struct SCheckCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* pcName;
    // Handed to the check as it is, apart from the two headers; 0 stands for a boot program that
    // is not recognised.
    quint32 ui32BootMagic;
    quint32 ui32FileMagic;
    quint32 ui32DeviceMagic;
    NFirmware::CVersion oDeviceVersion;
    CDeviceID oFileId;
    NFirmware::CVersion oFileHardware;
    NPexo::CAccessLevel::EAccessLevel eLevel;
    // Also picks the branch of expectations: 3 is a refusal in an error box of the handler's own,
    // 0 a question prepared in the caller's box.
    int iResult;
    const char* pcText; // error text (3) or informative text (0)
    int iIcon;          // of the question (0) or the error box (3)
};

const NFirmware::CVersion V1000(1, 0, 0, 0);
const NFirmware::CVersion V1100(1, 1, 0, 0);
const NFirmware::CVersion HW(1, 0, 0, 0);
// The identity that deviceHeader and fileHeader also set. A row with IGX3 and HW passes the
// identity and hardware rules and so reaches the later ones.
const CDeviceID IGX3(1, 7, 1);
constexpr auto CUSTOMER = NPexo::CAccessLevel::E_ACCESSLEVEL_CUSTOMER;
constexpr int QUESTION = QMessageBox::Question;
constexpr int WARNING = QMessageBox::Warning;
constexpr int CRITICAL = QMessageBox::Critical;
using namespace NFirmware;

class CFileCheckTest : public CSerialFlashTest, public ::testing::WithParamInterface<SCheckCase>
{
};
} // namespace

// Runs one row through the check without a port or a file on disk: both headers are built in
// memory, and the handler is never connected.
TEST_P(CFileCheckTest, RefusesOrPreparesTheQuestion)
{
    const SCheckCase& roCase = GetParam();
    // The access level belongs to a shared instance and would carry over into later tests, so it
    // is set back right after the call, before an ASSERT can leave the test early.
    NPexo::CAccessLevel::instance()->setAccessLevel(roCase.eLevel);
    NFirmware::CHeader oDevice = deviceHeader(roCase.ui32DeviceMagic, roCase.oDeviceVersion);
    NFirmware::CHeader oFile = fileHeader(1000, roCase.ui32FileMagic);
    // Replaces the matching identity from fileHeader with the row's own; the next line does the
    // same for the hardware version.
    oFile.setDeviceID(roCase.oFileId);
    oFile.setHardwareVersionNumber(roCase.oFileHardware);
    // The click must be queued before the call, because the error box holds up
    // checkFileAgainstDevice until it is answered. For a question nothing is queued, as no box may
    // open.
    if (roCase.iResult == 3)
        m_oDriver.thenClick(QMessageBox::Ok);
    CDownloadHandler oHandler(0, 0, 0);
    QMessageBox oBox;
    // The check gets the device header through a non-const pointer; the copy proves that it left
    // the header unchanged.
    const NFirmware::CHeader oDeviceBefore = oDevice;
    const int iResult = oHandler.checkFileAgainstDevice(nullptr, "IGX3", &oDevice, &oFile, roCase.ui32BootMagic, &oBox);
    NPexo::CAccessLevel::instance()->setAccessLevel(CUSTOMER);

    EXPECT_EQ(iResult, roCase.iResult);
    EXPECT_TRUE(oDevice == oDeviceBefore);
    const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
    if (roCase.iResult == 3)
    {
        // An ASSERT, because the lines below read element 0 and must not run on an empty list.
        ASSERT_EQ(oBoxes.size(), 1);
        EXPECT_EQ(oBoxes[0].m_oTitle, "Error");
        EXPECT_EQ(oBoxes[0].m_oText.toStdString(), roCase.pcText);
        EXPECT_EQ(oBoxes[0].m_iIcon, CRITICAL);
        EXPECT_EQ(oBoxes[0].m_oButtons, QStringList {"OK"});
    }
    else
    {
        // The question is only filled in, not shown: the driver has seen no box, and text,
        // informative text and icon are read from oBox itself. The title stays empty.
        EXPECT_TRUE(oBoxes.isEmpty());
        EXPECT_EQ(oBox.text(), "IGX3 has been selected.");
        EXPECT_EQ(oBox.informativeText().toStdString(), roCase.pcText);
        EXPECT_EQ(int(oBox.icon()), roCase.iIcon);
        EXPECT_TRUE(oBox.windowTitle().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CFileCheckTest,
    ::testing::Values(
        // Identity first, even when the hardware differs too.
        SCheckCase {"OtherIdentity", MAGIC_QXBL, MAGIC_QXFW, MAGIC_QXFW, V1000, CDeviceID(1, 5, 1), CVersion(2, 0, 0, 0),
                    CUSTOMER, 3, "Wrong device!\nFile is QUILMORAN IGX 4\nConnected to QUILMORAN IGX 3", CRITICAL},
        SCheckCase {"OtherHardware", MAGIC_QXBL, MAGIC_QXFW, MAGIC_QXFW, V1000, IGX3, CVersion(1, 2, 3, 4), CUSTOMER, 3,
                    "Wrong hardware version!\nFile has 1.2.3.4\nConnected to 1.0.0.0", CRITICAL},
        SCheckCase {"UpdaterTakesBootloader", MAGIC_BLUP, MAGIC_QXBL, MAGIC_QXFW, V1000, IGX3, HW, CUSTOMER, 0,
                    "Do you really want to install bootloader version 1.1.0.0?", QUESTION},
        SCheckCase {"UpdaterRefusesFirmware", MAGIC_BLUP, MAGIC_QXFW, MAGIC_BLUP, V1000, IGX3, HW, CUSTOMER, 3,
                    "Selected file is not a bootloader! Currently installed QUILMORAN Bootloader Updater accepts "
                    "bootloader files, only!",
                    CRITICAL},
        SCheckCase {"UnknownBootProgram", 0, MAGIC_QXFW, MAGIC_QXFW, V1000, IGX3, HW, CUSTOMER, 3,
                    "Connected software unknown! Neither bootloader or QUILMORAN Bootloader Updater!", CRITICAL},
        SCheckCase {"UnknownFile", MAGIC_QXBL, 0x12345678, MAGIC_QXFW, V1000, IGX3, HW, CUSTOMER, 3,
                    "Format of the selected file unknown!", CRITICAL},
        SCheckCase {"BootloaderFile", MAGIC_QXBL, MAGIC_QXBL, MAGIC_QXFW, V1000, IGX3, HW, CUSTOMER, 3,
                    "Selected file is a bootloader! For a bootloader update, install QUILMORAN Bootloader Updater, "
                    "first!",
                    CRITICAL},
        SCheckCase {"ManufacturingAtCustomer", MAGIC_QXBL, MAGIC_QXMF, MAGIC_QXMF, V1000, IGX3, HW, CUSTOMER, 3,
                    "You don't have the required access level to flash this file.", CRITICAL},
        SCheckCase {"ManufacturingAtDevelopment", MAGIC_QXBL, MAGIC_QXMF, MAGIC_QXMF, V1000, IGX3, HW,
                    NPexo::CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT, 0,
                    "Do you really want to update QUILMORAN manufacturing from version 1.0.0.0 to 1.1.0.0?", QUESTION},
        SCheckCase {"ManufacturingAtFactory", MAGIC_QXBL, MAGIC_QXMF, MAGIC_QXFW, V1000, IGX3, HW,
                    NPexo::CAccessLevel::E_ACCESSLEVEL_FACTORY, 0,
                    "Do you really want to replace QUILMORAN firmware version 1.0.0.0 by QUILMORAN manufacturing "
                    "version 1.1.0.0?",
                    WARNING},
        SCheckCase {"UnknownDevice", MAGIC_QXBL, MAGIC_QXFW, 0x11111111, V1000, IGX3, HW, CUSTOMER, 0,
                    "Do you really want to install QUILMORAN firmware version 1.1.0.0?", QUESTION},
        SCheckCase {"Again", MAGIC_QXBL, MAGIC_QXFW, MAGIC_QXFW, V1100, IGX3, HW, CUSTOMER, 0,
                    "Do you really want to install QUILMORAN firmware version 1.1.0.0, again?", QUESTION},
        SCheckCase {"Downgrade", MAGIC_QXBL, MAGIC_QXFW, MAGIC_QXFW, CVersion(1, 1, 0, 1), IGX3, HW, CUSTOMER, 0,
                    "Do you really want to downgrade QUILMORAN firmware from version 1.1.0.1 to 1.1.0.0?", QUESTION},
        // Parts compare as numbers: 1.10 is newer than 1.2 (and 1.1).
        SCheckCase {"PartsAsNumbers", MAGIC_QXBL, MAGIC_QXFW, MAGIC_QXFW, CVersion(1, 10, 0, 0), IGX3, HW, CUSTOMER, 0,
                    "Do you really want to downgrade QUILMORAN firmware from version 1.10.0.0 to 1.1.0.0?", QUESTION},
        SCheckCase {"ReplaceUpdater", MAGIC_QXBL, MAGIC_QXFW, MAGIC_BLUP, V1000, IGX3, HW, CUSTOMER, 0,
                    "Do you really want to replace QUILMORAN bootloader updater version 1.0.0.0 by QUILMORAN firmware "
                    "version 1.1.0.0?",
                    WARNING}),
    [](const ::testing::TestParamInfo<SCheckCase>& a_roInfo) { return std::string(a_roInfo.param.pcName); });

} // namespace NDownloadHandlerTest

namespace NDownloadHandlerTest
{

// The program's German translation reaches the texts of the interface and
// of the serial handler alike: both are in the interface's context.
TEST_F(CSerialFlashTest, GermanTextsFromTheProgramsTranslation)
{
    QTranslator oGerman;
    // Needs QFT_RC_DIR to name the folder with pexo_de.qm. The ASSERT stands before the
    // installation, so a failed load leaves no translator behind.
    ASSERT_TRUE(oGerman.load(QDir(qEnvironmentVariable("QFT_RC_DIR")).filePath("pexo_de.qm")));
    QCoreApplication::installTranslator(&oGerman);
    {
        // The block destroys the handler and the box while the translator is still installed.
        CDownloadHandler oHandler(0, 0, 0);
        NFirmware::CHeader oDevice = deviceHeader();
        const NFirmware::CHeader oFile = fileHeader(100);
        QMessageBox oBox;
        EXPECT_EQ(oHandler.checkFileAgainstDevice(nullptr, "IGX3", &oDevice, &oFile, NFirmware::MAGIC_QXBL, &oBox), 0);
        EXPECT_EQ(oBox.text(), QString("IGX3 wurde ausgewählt."));
        m_oDriver.thenClick(QMessageBox::Ok);
        // Fails on purpose: the handler was never connected and the path is empty. That brings up
        // the error box whose German title and text are checked below.
        EXPECT_FALSE(oHandler.sendData(nullptr, &oFile, QString()));
        const QList<CDialogRecord> oBoxes = m_oDriver.records("QMessageBox");
        ASSERT_EQ(oBoxes.size(), 1);
        EXPECT_EQ(oBoxes[0].m_oTitle, QString("Fehler"));
        EXPECT_EQ(oBoxes[0].m_oText, QString("Das Gerät konnte nicht geflasht werden, da ein Fehler auftrat"));
    }
    // Without this the tests that run later in the same process could see German texts and fail on
    // their English ones.
    QCoreApplication::removeTranslator(&oGerman);
}

} // namespace NDownloadHandlerTest
