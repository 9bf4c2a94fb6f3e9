#ifndef QFT_TESTS_DOWNLOADHANDLER_SERIAL_FLASH_FIXTURE_H
#define QFT_TESTS_DOWNLOADHANDLER_SERIAL_FLASH_FIXTURE_H

#include "bootsim/flash_boot_program.h"
#include "deviceconnection/device_info.h"
#include "dialogdriver/dialog_driver.h"
#include "firmware/header.h"

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

// Readable texts in failure messages.
inline void PrintTo(const QString& a_roText, std::ostream* a_poStream)
{
    *a_poStream << '"' << a_roText.toStdString() << '"';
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
    NBootSim::CFlashBootProgram::SConfig flashConfig(const NFirmware::CHeader& a_roFileHeader,
                                                     const QString& a_oFile);

    QTemporaryDir m_oDir;
    NTestSupport::CDialogDriver m_oDriver;
};

// Every give-up time of the handler is divided by this in the tests.
constexpr int GIVE_UP_DIVISOR = 20;

} // namespace NDownloadHandlerTest

#endif
