// The flash-file check and header view of the real window, on real files
// built byte by byte, chosen by typing a path and Return, through the Open
// dialog, or by the tool access level changing.
#include <QFileDialog>
#include <QTemporaryDir>

#include <unistd.h>

#include "dialogdriver/dialog_driver.h"
#include "window_work_fixture.h"

namespace NWindowWork {
namespace {

// Expected label colours: black marks a value that passed, red one that failed, and orange a flash
// start for which the device has no rule.
const QColor BLACK(Qt::black);
const QColor RED(Qt::red);
const QColor ORANGE("orange");

// One row of the table below: a file to write and what the window must show after reading it.
struct SCheckCase
{
    const char* m_pcName;
    SFlashFile m_oFile;
    // Sum of failure bits, 0 for a valid file. In this table 2 stands for size, 4 for flash start,
    // 8 for checksum and 128 for a missing access level.
    int m_iResult;
    const char* m_pcMessage;
    const char* m_pcType;
    // Empty: not looked at.
    const char* m_pcFlash;
    // An empty string skips both the text and the colour check of the checksum label, as in the
    // "size flash" row.
    const char* m_pcChecksum;
};

// Runs the rows through one window, so a label left over from the previous row would show up as a
// mismatch in the next one.
TEST_F(WindowWorkTest, ResultBitsMessagesAndValueLabels)
{
    build();
    // The size field claims one byte more than the file holds: 101 for the default image of 100
    // bytes.
    const auto shortBy = [](SFlashFile& a_roFile) { a_roFile.m_iSize = a_roFile.m_oImage.size() + 1; };
    const auto brokenCrc = [](SFlashFile& a_roFile) { a_roFile.m_iChecksum = 0x12345678; };
    // The right flash start depends on the device. 0x20000 is wrong for the default device 1.5.1,
    // which wants 0x30000, but right for device 1.1.2 in the last two rows.
    const auto wrongFlash = [](SFlashFile& a_roFile) { a_roFile.m_ui32FlashStart = 0x20000; };
    // The result adds up the bits, so "manufacturing both" gives 128 + 4 + 8 = 140. The messages
    // cover combinations of 2, 4 and 8; 128 has a text of its own when it stands alone, and 132,
    // 136 and 140 fall back to "Unknown header result." The two 0.14.1 rows differ by one
    // revision, 8906 against 8907, which is where the type changes from bootloader to firmware.
    const SCheckCase aoCases[] = {
        {"firmware", SFlashFile(), 0, "File valid.", "Firmware", "OK", "OK"},
        {"bootloader", withMagic(NFirmware::MAGIC_QXBL, 0xD0), 0, "File valid.", "Bootloader", "OK", "OK"},
        {"updater", withMagic(NFirmware::MAGIC_BLUP, 0x1234), 0, "File valid.", "Bootloader Updater", "OK", "OK"},
        {"manufacturing", withMagic(NFirmware::MAGIC_QXMF), 128,
         "You don't have the required access level to flash this file.", "Manufacturing", "OK", "OK"},
        {"manufacturing crc", tweaked(brokenCrc, withMagic(NFirmware::MAGIC_QXMF)), 136, "Unknown header result.",
         "Manufacturing", "OK", "BROKEN"},
        {"manufacturing flash", tweaked(wrongFlash, withMagic(NFirmware::MAGIC_QXMF)), 132, "Unknown header result.",
         "Manufacturing", "WRONG", "OK"},
        {"manufacturing both", tweaked([&](SFlashFile& f) { wrongFlash(f); brokenCrc(f); }, withMagic(NFirmware::MAGIC_QXMF)),
         140, "Unknown header result.", "Manufacturing", "WRONG", "BROKEN"},
        // A size failure replaces the 128.
        {"manufacturing size", tweaked(shortBy, withMagic(NFirmware::MAGIC_QXMF)), 2, "File size is not valid.",
         "Manufacturing", "OK", ""},
        {"size", tweaked(shortBy), 2, "File size is not valid.", "Firmware", "OK", "OK"},
        {"flash", tweaked(wrongFlash), 4, "Flash start address is not valid.", "Firmware", "WRONG", "OK"},
        {"size flash", tweaked([&](SFlashFile& f) { shortBy(f); wrongFlash(f); }), 6,
         "File size and flash start address are not valid.", "Firmware", "WRONG", ""},
        {"crc", tweaked(brokenCrc), 8, "Checksum is not valid.", "Firmware", "OK", "BROKEN"},
        {"size crc", tweaked([&](SFlashFile& f) { shortBy(f); brokenCrc(f); }), 10,
         "File size and checksum are not valid.", "Firmware", "OK", "BROKEN"},
        {"flash crc", tweaked([&](SFlashFile& f) { wrongFlash(f); brokenCrc(f); }), 12,
         "Flash start address and checksum are not valid.", "Firmware", "WRONG", "BROKEN"},
        {"all three", tweaked([&](SFlashFile& f) { shortBy(f); wrongFlash(f); brokenCrc(f); }), 14,
         "File size, flash start address and checksum are not valid.", "Firmware", "WRONG", "BROKEN"},
        // Device 0.0.0 has no flash-start rule: orange, and no bit.
        {"unknown device", tweaked([](SFlashFile& f) { f.m_oDevice = CDeviceID(0, 0, 0); }), 0, "File valid.",
         "Firmware", "UNKNOWN", "OK"},
        {"old bootloader", tweaked([](SFlashFile& f) { f.m_oSoftware = {0, 14, 1, 8906}; f.m_ui32FlashStart = 0xD0; }),
         4, "Flash start address is not valid.", "Bootloader", "WRONG", "OK"},
        {"new firmware at 0xD0", tweaked([](SFlashFile& f) { f.m_oSoftware = {0, 14, 1, 8907}; f.m_ui32FlashStart = 0xD0; }),
         4, "Flash start address is not valid.", "Firmware", "WRONG", "OK"},
        {"bootloader update", tweaked([](SFlashFile& f) {
             // This version is the marker that turns a file with the firmware magic into a
             // "Bootloader Update".
             f.m_oSoftware = {255, 255, 65535, 65535};
             f.m_ui32FlashStart = 0x20000;
             f.m_oDevice = CDeviceID(1, 1, 2);
         }),
         0, "File valid.", "Bootloader Update", "OK", "OK"},
        // Revision 65535 only: the highest 32-bit revision is not the marker.
        {"highest revision", tweaked([](SFlashFile& f) {
             // 4294967295 is 0xFFFFFFFF, whose low 16 bits are 65535. A comparison cut down to 16
             // bits would take it for the marker and show the wrong type.
             f.m_oSoftware = {255, 255, 65535, 4294967295u};
             f.m_ui32FlashStart = 0x20000;
             f.m_oDevice = CDeviceID(1, 1, 2);
         }),
         0, "File valid.", "Firmware", "OK", "OK"},
    };
    // Gives each row a file name of its own, case0.fwf, case1.fwf and so on, so the stored path at
    // the end of the loop can't be one left by an earlier row.
    int iIndex = 0;
    for (const SCheckCase& roCase : aoCases) {
        SCOPED_TRACE(roCase.m_pcName);
        const QString oPath = writeFlashFile(QString("case%1.fwf").arg(iIndex++), roCase.m_oFile);
        typePath(oPath);
        EXPECT_EQ(TAccess::headerResult(m_poWindow), roCase.m_iResult);
        EXPECT_EQ(text("labelHeaderResult"), roCase.m_pcMessage);
        EXPECT_EQ(colour("labelHeaderResult"), roCase.m_iResult == 0 ? BLACK : RED);
        EXPECT_EQ(text("labelMagicExt"), roCase.m_pcType);
        if (*roCase.m_pcFlash != '\0') {
            EXPECT_EQ(text("labelFlashExt"), roCase.m_pcFlash);
            const QString oFlash = roCase.m_pcFlash;
            // Three states here, unlike the checksum label with its two: "UNKNOWN" is orange
            // because nothing was found wrong, there was just no rule to check against.
            EXPECT_EQ(colour("labelFlashExt"), oFlash == "OK" ? BLACK : oFlash == "WRONG" ? RED : ORANGE);
        }
        if (*roCase.m_pcChecksum != '\0') {
            EXPECT_EQ(text("labelCRCExt"), roCase.m_pcChecksum);
            EXPECT_EQ(colour("labelCRCExt"), QString(roCase.m_pcChecksum) == "OK" ? BLACK : RED);
        }
        // Tests the size bit by itself. Result 6 (2 + 4) makes the size red, while 140 (128 + 8 +
        // 4) leaves it black.
        EXPECT_EQ(colour("labelSizeExt"), (roCase.m_iResult & 2) ? RED : BLACK);
        // The path is stored after every read, before the validation.
        EXPECT_EQ(CGlobal::instance()->flashFileName(), oPath);
    }
}

// Labels show judged or readable values, the line edits the header fields themselves. One file
// with large and unusual numbers checks both.
TEST_F(WindowWorkTest, ValueLabelsAndLineEditsInTheirFormats)
{
    build();
    SFlashFile oFile;
    // The top bit is set and the hex digits include letters, so a signed conversion or upper-case
    // output would show in the line edit. The value doesn't affect the result, which stays 0.
    oFile.m_ui32BinaryStart = 0xABCDEF01;
    oFile.m_ui32OffsetNextHeader = 0x1F00;
    // The revision is above 2147483647, the largest signed 32-bit number, so it must stay unsigned
    // all the way to the text.
    oFile.m_oSoftware = {3, 5, 1200, 4000000000u};
    const QString oPath = writeFlashFile("formats.fwf", oFile);
    typePath(oPath);
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);
    EXPECT_EQ(text("labelDeviceExt"), "QUILMORAN IGX 4");
    EXPECT_EQ(text("labelHWExt"), "2.1.0.0");
    EXPECT_EQ(text("labelSWExt"), "3.5.1200.4000000000");
    EXPECT_EQ(text("labelSizeExt"), "100Byte");
    EXPECT_EQ(text("labelBinaryExt"), "OK");
    EXPECT_EQ(text("labelOffsetCRCExt"), "OK");
    EXPECT_EQ(text("labelOffsetNextHeaderExt"), "Next header at: 0x00001f00");

    const quint32 ui32Crc = plainCrc32(oFile.m_oImage);
    // Magic, checksum, addresses and offsets are shown as 0x and eight lower-case hex digits,
    // padded with zeros; the size is decimal. 0x51584657 is "QXFW" in ASCII, and the checksum
    // offset 0x30 is 48.
    const QList<QPair<const char*, QString>> oEdits = {
        {"lineEditMagic", "0x51584657"},
        {"lineEditDevice", "1.5.1"},
        {"lineEditHW", "2.1.0.0"},
        {"lineEditSW", "3.5.1200.4000000000"},
        {"lineEditCRC", QString("0x%1").arg(ui32Crc, 8, 16, QLatin1Char('0'))},
        {"lineEditSize", "100"},
        {"lineEditFlash", "0x00030000"},
        {"lineEditBinary", "0xabcdef01"},
        {"lineEditOffsetCRC", "0x00000030"},
        {"lineEditOffsetNextHeader", "0x00001f00"},
    };
    for (const auto& roEdit : oEdits)
        EXPECT_EQ(edit(roEdit.first), roEdit.second) << roEdit.first;

    // Zero means that no header follows, so the label changes to a sentence instead of showing
    // address 0.
    oFile.m_ui32OffsetNextHeader = 0;
    typePath(writeFlashFile("formats2.fwf", oFile));
    EXPECT_EQ(text("labelOffsetNextHeaderExt"), "No further header");
}

// A unit is used only above its threshold, and the division drops the remainder: 1048576 is not
// above 1 MiB and shows as 1024KB, 1048577 shows as 1MB, and 0xFFFFFFFF, just under 4096 MiB,
// shows as 4095MB.
TEST_F(WindowWorkTest, SizeTextsUseStrictThresholds)
{
    build();
    // Only the size field changes; the file is short, which the result says.
    const QList<QPair<quint32, const char*>> oSizes = {
        {1048577, "1MB"}, {1048576, "1024KB"}, {1025, "1KB"}, {1024, "1024Byte"}, {0, "0Byte"}, {0xFFFFFFFFu, "4095MB"}};
    for (const auto& roSize : oSizes) {
        SFlashFile oFile;
        // With no image the label can follow nothing but the size field.
        oFile.m_oImage.clear();
        oFile.m_iSize = roSize.first;
        oFile.m_iChecksum = 0;
        typePath(writeFlashFile(QString("size%1.fwf").arg(roSize.first), oFile));
        EXPECT_EQ(text("labelSizeExt"), roSize.second) << roSize.first;
    }
}

TEST_F(WindowWorkTest, FilesThatFitExactlyOrAreOneByteShort)
{
    build();
    SFlashFile oFile;
    // The image ends in a zero byte, so the checksum holds with and without it.
    oFile.m_oImage.append('\0');
    typePath(writeFlashFile("exact.fwf", oFile));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 0);
    EXPECT_EQ(text("labelSizeExt"), "101Byte");

    // Size and checksum are fixed for all 101 bytes before the last one is chopped off. In the
    // other order the fields would match the shorter image and the size bit would not be set.
    oFile.m_iSize = oFile.m_oImage.size();
    oFile.m_iChecksum = plainCrc32(oFile.m_oImage);
    oFile.m_oImage.chop(1);
    typePath(writeFlashFile("short.fwf", oFile));
    // Only the size bit: the missing byte counts as zero in the checksum, and zero is what was cut
    // off.
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 2);
    EXPECT_EQ(text("labelCRCExt"), "OK");

    // An offset past the end: the range is all zeros.
    SFlashFile oZeros;
    // The file is far shorter than 5000 bytes, so the 64 bytes to be summed lie wholly beyond its
    // end. The result of 0 below shows that such an offset does not set the size bit.
    oZeros.m_ui32Offset = 5000;
    oZeros.m_iSize = 64;
    oZeros.m_iChecksum = plainCrc32(QByteArray(64, '\0'));
    typePath(writeFlashFile("zeros.fwf", oZeros));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 0);
    EXPECT_EQ(text("labelCRCExt"), "OK");
}

TEST_F(WindowWorkTest, ChecksumOverATailOfMegabytesBeyondTheFile)
{
    build();
    // 3 MiB past a 100-byte image, summed plainly here.
    SFlashFile oFile;
    // 3145735 bytes, a little over 3 MiB and no round number, so summing the tail in blocks must
    // also get the odd remainder right. The label drops the remainder and shows 3MB.
    oFile.m_iSize = 3 * 1048576 + 7;
    QByteArray oRange = oFile.m_oImage;
    // Pads the 100 image bytes with 3145635 zeros, the same range the window has to sum although
    // the file ends after the image.
    oRange.append(QByteArray(static_cast<int>(oFile.m_iSize) - oRange.size(), '\0'));
    oFile.m_iChecksum = plainCrc32(oRange);
    typePath(writeFlashFile("tail.fwf", oFile));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 2);
    EXPECT_EQ(text("labelCRCExt"), "OK");
    EXPECT_EQ(text("labelSizeExt"), "3MB");

    // The largest size field: the size bit, and a checksum that does not fit.
    oFile.m_iSize = 0xFFFFFFFFu;
    // The checksum is still the one for 3145735 bytes, so it cannot match the new size: 2 + 8 =
    // 10.
    typePath(writeFlashFile("huge.fwf", oFile));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 10);
}

// Walks through the ways a read can fail, from an empty file to a missing one. The order matters,
// since several checks look at what the previous file left in the view.
TEST_F(WindowWorkTest, FilesWithoutAUsableHeader)
{
    build();
    // A valid file first, so that what the failures leave shows.
    typePath(writeFlashFile("valid.fwf", SFlashFile()));
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);

    const QString oEmpty = path("empty.fwf");
    ASSERT_TRUE(writeFile(oEmpty, QByteArray()));
    typePath(oEmpty);
    // 512 means that the file opened but gave no data, as opposed to 256 for a file that could not
    // be opened.
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 512);
    EXPECT_EQ(text("labelHeaderResult"), QString("Could not read %1.").arg(oEmpty));
    for (const char* pcLabel : {"labelDeviceExt", "labelMagicExt", "labelHWExt", "labelSWExt", "labelCRCExt",
                                "labelFlashExt", "labelSizeExt", "labelBinaryExt", "labelOffsetCRCExt",
                                "labelOffsetNextHeaderExt"})
        EXPECT_EQ(text(pcLabel), "n/a") << pcLabel;
    // The edits keep the previous file's values.
    EXPECT_EQ(edit("lineEditDevice"), "1.5.1");

    // Four bytes: the rest of the header reads as zeros.
    const QString oFour = path("four.fwf");
    ASSERT_TRUE(writeFile(oFour, "QXFW"));
    typePath(oFour);
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 2);
    EXPECT_EQ(text("labelMagicExt"), "Firmware");
    // The device reads as 0.0.0 from the zeros, and that device has no flash-start rule.
    EXPECT_EQ(text("labelFlashExt"), "UNKNOWN");
    EXPECT_EQ(colour("labelFlashExt"), ORANGE);
    // The size field reads as 0, and the CRC-32 of no bytes is 0, which equals the checksum field
    // that was also read as zero.
    EXPECT_EQ(text("labelCRCExt"), "OK");

    // An unknown magic: the raw header in the edits, "n/a" in the labels.
    SFlashFile oUnknown = withMagic(0x41424344);
    // An easily recognised value that must reach the line edit unchanged, even though the checksum
    // is not judged for this file.
    oUnknown.m_iChecksum = 0x11223344;
    typePath(writeFlashFile("unknown.fwf", oUnknown));
    // The unknown magic stands alone in the result: no checksum bit is added.
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 1);
    EXPECT_EQ(text("labelHeaderResult"), "File is not a valid QUILMORAN file.");
    EXPECT_EQ(edit("lineEditMagic"), "0x41424344");
    EXPECT_EQ(edit("lineEditCRC"), "0x11223344");
    EXPECT_EQ(text("labelCRCExt"), "n/a");
    EXPECT_EQ(text("labelDeviceExt"), "n/a");

    // A directory, then a missing file: the view is emptied.
    typePath(m_oDir);
    // A directory counts as no selection, 32, not as a file that could not be opened. The labels
    // become empty here instead of "n/a", and the line edits are cleared too.
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 32);
    EXPECT_EQ(text("labelHeaderResult"), "No flash file selected.");
    EXPECT_EQ(text("labelMagicExt"), "");
    EXPECT_EQ(edit("lineEditSize"), "");
    EXPECT_EQ(text("labelResult"), "No result due to missing flash file info and empty port list.");

    const QString oMissing = path("nowhere/missing.fwf");
    typePath(oMissing);
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 64);
    EXPECT_EQ(text("labelHeaderResult"), QString("%1 not found.").arg(oMissing));
    // Stored all the same.
    EXPECT_EQ(CGlobal::instance()->flashFileName(), oMissing);
}

TEST_F(WindowWorkTest, TypedNamesAreLookedForBesideTheCurrentFile)
{
    build();
    QDir().mkpath(path("sub"));
    typePath(writeFlashFile("sub/first.fwf", SFlashFile()));
    // The wrong checksum tells the two files apart: result 8 means second.fwf was read, 0 means
    // first.fwf.
    writeFlashFile("sub/second.fwf", tweaked([](SFlashFile& f) { f.m_iChecksum = 1; }));

    // Neither name exists in the working directory.
    ASSERT_FALSE(QFileInfo::exists("second.fwf"));
    typePath("second.fwf");
    EXPECT_EQ(TAccess::flashFilePath(m_poWindow), path("sub/second.fwf"));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 8);
    // The edit keeps what was typed.
    EXPECT_EQ(edit("lineEditFileName"), "second.fwf");

    // No file of this name was written. The lookup still ends at first.fwf, and the result going
    // back from 8 to 0 proves that it was read.
    typePath("first.fwf.bak");
    EXPECT_EQ(TAccess::flashFilePath(m_poWindow), path("sub/first.fwf"));
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 0);
}

TEST_F(WindowWorkTest, ReloadSeesTheDiskAgain)
{
    build();
    const QString oPath = writeFlashFile("reload.fwf", SFlashFile());
    typePath(oPath);
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);
    // Same path, new content. The longer image alone would be fine; it is the checksum of 5 that
    // gives result 8 after the reload.
    writeFlashFile("reload.fwf", tweaked([](SFlashFile& f) { f.m_oImage.append("more bytes"); f.m_iChecksum = 5; }));
    action("&Reload file")->trigger();
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 8);
    QFile::remove(oPath);
    // The path is kept after the file is gone, so the reload looks for it again and reports it as
    // not found.
    action("&Reload file")->trigger();
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 64);
}

TEST_F(WindowWorkTest, OpenDialogChoosesTheFile)
{
    build();
    const QString oPath = writeFlashFile("opened.fwf", SFlashFile());
    NTestSupport::CDialogDriver oDriver;
    // Qt's own dialog under offscreen. selectFile leaves the name edit alone
    // while that has the focus, so the name is also typed there.
    oDriver.then({[&oPath](QWidget* a_poWidget) {
                      auto* poDialog = qobject_cast<QFileDialog*>(a_poWidget);
                      // A fatal assertion leaves just this lambda, which is enough to keep
                      // selectFile from being called on a null pointer.
                      ASSERT_NE(poDialog, nullptr);
                      poDialog->selectFile(oPath);
                  },
                  NTestSupport::CDialogDriver::type("fileNameEdit", oPath), NTestSupport::CDialogDriver::accept()})
        .thenReject();
    // The driver has to be running before the action is triggered, because the modal dialog holds
    // up the test until something answers it.
    oDriver.start();
    action("&Open...")->trigger();
    // Fatal, since first() on an empty list below would be invalid.
    ASSERT_GE(oDriver.records().size(), 1);
    EXPECT_EQ(oDriver.records().first().m_oTitle, "Select flash file");
    EXPECT_EQ(edit("lineEditFileName"), oPath);
    EXPECT_EQ(CGlobal::instance()->flashFileName(), oPath);
    EXPECT_EQ(text("labelHeaderResult"), "File valid.");

    // Cancel changes nothing.
    writeFile(oPath, "junk");
    action("&Open...")->trigger();
    EXPECT_EQ(oDriver.records().size(), 2);
    EXPECT_EQ(text("labelHeaderResult"), "File valid.");
}

// The path is typed once; after that, changing the level alone must make the window judge the
// loaded file again.
TEST_F(WindowWorkTest, AccessLevelTurnsAManufacturingFileValidAndBack)
{
    build();
    typePath(writeFlashFile("mf.fwf", withMagic(NFirmware::MAGIC_QXMF)));
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 128);
    QAction* poWrite = action("&Write Header");
    EXPECT_FALSE(poWrite->isVisible());
    CAccessLevel* poLevel = CAccessLevel::instance();
    poLevel->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
    EXPECT_EQ(text("labelHeaderResult"), "File valid.");
    EXPECT_TRUE(poWrite->isVisible());
    EXPECT_FALSE(child<QLineEdit>("lineEditMagic")->isReadOnly());
    // The factory level may still flash a manufacturing file, but the header writer disappears, so
    // the two rights are separate.
    poLevel->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_FACTORY);
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 0);
    EXPECT_FALSE(poWrite->isVisible());
    poLevel->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_READ_ONLY);
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 128);
    EXPECT_FALSE(child<QWidget>("pushButtonFlash")->isEnabled());
    poLevel->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_CUSTOMER);
    EXPECT_EQ(text("labelHeaderResult"), "You don't have the required access level to flash this file.");
}

// Root opens anything: this case runs as an unprivileged user (CTest gives
// it one through setpriv) and is skipped as root.
TEST_F(WindowWorkTest, UnreadableFileCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens every file";
    build();
    typePath(writeFlashFile("valid.fwf", SFlashFile()));
    const QString oPath = writeFlashFile("locked.fwf", SFlashFile());
    // Leaves write permission only. The file can still be found, so the result is 256 and not 64.
    ASSERT_TRUE(QFile::setPermissions(oPath, QFileDevice::WriteOwner));
    typePath(oPath);
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 256);
    EXPECT_EQ(text("labelHeaderResult"), "Could not open file.");
    EXPECT_EQ(text("labelSizeExt"), "n/a");
    // As with an empty file, the labels go to "n/a" while the line edits keep the values of
    // valid.fwf.
    EXPECT_EQ(edit("lineEditDevice"), "1.5.1");
}

} // namespace
} // namespace NWindowWork
