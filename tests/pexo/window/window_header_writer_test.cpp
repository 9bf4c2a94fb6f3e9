// The header writer of the real window at the development level: the copy
// names, the bytes of the copy, writing into a named file, and the cases
// where the current file is no source at all.
#include <QMessageBox>

#include "dialogdriver/dialog_driver.h"
#include "window_work_fixture.h"

namespace NWindowWork {
namespace {

class HeaderWriterTest : public WindowWorkTest
{
protected:
    void SetUp() override
    {
        WindowWorkTest::SetUp();
        CAccessLevel::instance()->setAccessLevel(CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT);
        build();
    }
    void setEdit(const char* a_pcName, const QString& a_oText) { child<QLineEdit>(a_pcName)->setText(a_oText); }
    void writeHeader() { action("&Write Header")->trigger(); }
    QString copyName(const QString& a_oBase, const QString& a_oNumber = QString()) const
    {
        return path(a_oBase + "_Quilmoran Flash Tool" + a_oNumber + ".fwf");
    }
};

TEST_F(HeaderWriterTest, CopyNames)
{
    const QString oMarker = "_Quilmoran Flash Tool";
    EXPECT_EQ(TAccess::headerCopyPath(path("fw.fwf")), copyName("fw"));
    // The suffix is always .fwf; only the last extension goes.
    EXPECT_EQ(TAccess::headerCopyPath(path("b.blf")), copyName("b"));
    EXPECT_EQ(TAccess::headerCopyPath(path("v1.2.fwf")), copyName("v1.2"));
    // A copy of a copy: the number after the last marker, plus one.
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x")), copyName("x", "1"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x", "7")), copyName("x", "8"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x", "abc")), copyName("x", "1"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x" + oMarker + "5", "3")), copyName("x" + oMarker + "5", "4"));
    // Taken numbers are skipped.
    ASSERT_TRUE(writeFile(copyName("y", "1"), "taken"));
    ASSERT_TRUE(writeFile(copyName("y", "2"), "taken"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("y")), copyName("y", "3"));
}

TEST_F(HeaderWriterTest, CopyNumbersAtTheEndOfTheRange)
{
    const QString oLargest = "9223372036854775807";
    const QString oBelow = "9223372036854775806";
    // Just below the largest number: the largest is the next copy.
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x", oBelow)), copyName("x", oLargest));
    // The largest cannot be counted on from: it counts as no number, as a
    // number too long for 64 bits does.
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x", oLargest)), copyName("x", "1"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("x", "9223372036854775808")), copyName("x", "1"));
    // Counting from below the largest when it is taken starts again at 1,
    // still skipping taken numbers.
    ASSERT_TRUE(writeFile(copyName("z", oLargest), "taken"));
    ASSERT_TRUE(writeFile(copyName("z", "1"), "taken"));
    EXPECT_EQ(TAccess::headerCopyPath(copyName("z", oBelow)), copyName("z", "2"));

    // Through the action: the copy is written and becomes the current file.
    SFlashFile oFile;
    const QString oPath = writeFlashFile("x_Quilmoran Flash Tool" + oLargest + ".fwf", oFile);
    typePath(oPath);
    writeHeader();
    EXPECT_EQ(edit("lineEditFileName"), copyName("x", "1"));
    EXPECT_EQ(readFile(copyName("x", "1")), oFile.bytes());
    EXPECT_EQ(text("labelHeaderResult"), "File valid.");
}

TEST_F(HeaderWriterTest, CopiesOfCopiesHoldTheEditedHeaderAndTheImage)
{
    SFlashFile oFile;
    const QString oPath = writeFlashFile("x.fwf", oFile);
    const QByteArray oOriginal = readFile(oPath);
    typePath(oPath);
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);

    // New software version and next-header offset; size and checksum stay.
    setEdit("lineEditSW", "4.0.7.9");
    setEdit("lineEditOffsetNextHeader", "0x00000abc");
    writeHeader();
    SFlashFile oExpected = oFile;
    oExpected.m_oSoftware = {4, 0, 7, 9};
    oExpected.m_ui32OffsetNextHeader = 0xABC;
    EXPECT_EQ(readFile(copyName("x")), oExpected.bytes());
    EXPECT_EQ(readFile(oPath), oOriginal);
    EXPECT_EQ(edit("lineEditFileName"), copyName("x"));
    EXPECT_EQ(TAccess::flashFilePath(m_poWindow), copyName("x"));
    EXPECT_EQ(CGlobal::instance()->flashFileName(), copyName("x"));
    EXPECT_EQ(text("labelHeaderResult"), "File valid.");
    EXPECT_EQ(text("labelSWExt"), "4.0.7.9");

    // From the copy: a numbered copy; taken numbers are skipped.
    ASSERT_TRUE(writeFile(copyName("x", "1"), "taken"));
    setEdit("lineEditCRC", "0x00000000");
    writeHeader();
    EXPECT_EQ(edit("lineEditFileName"), copyName("x", "2"));
    oExpected.m_iChecksum = 0;
    EXPECT_EQ(readFile(copyName("x", "2")), oExpected.bytes());
    EXPECT_EQ(text("labelHeaderResult"), "Checksum is not valid.");
    EXPECT_EQ(readFile(copyName("x", "1")), "taken");

    // Writing from x.fwf again overwrites the unnumbered copy.
    typePath(oPath);
    setEdit("lineEditMagic", "0x51584d46");
    writeHeader();
    EXPECT_EQ(edit("lineEditFileName"), copyName("x"));
    EXPECT_EQ(readFile(copyName("x")).left(4), "QXMF");
    EXPECT_EQ(readFile(oPath), oOriginal);
}

TEST_F(HeaderWriterTest, FieldTextsAsTheWriterReadsThem)
{
    const QString oPath = writeFlashFile("fields.fwf", SFlashFile());
    typePath(oPath);
    const QString oTarget = path("target.bin");
    // Only major and minor of the software version: the rest comes from the
    // hardware text. An empty minor in the hardware text moves the later
    // parts forward. An empty size field is 0.
    setEdit("lineEditHW", "2..3.4");
    setEdit("lineEditSW", "7.8..");
    setEdit("lineEditSize", "");
    setEdit("lineEditDevice", "2.300.4");
    ASSERT_TRUE(TAccess::writeHeader(m_poWindow, oTarget));
    const QByteArray oBytes = readFile(oTarget);
    ASSERT_EQ(oBytes.size(), 148);
    SFlashFile oExpected;
    oExpected.m_iSize = 0;
    oExpected.m_iChecksum = plainCrc32(SFlashFile().m_oImage);
    oExpected.m_oHardware = {2, 3, 4, 0};
    oExpected.m_oSoftware = {7, 8, 4, 0};
    oExpected.m_oDevice = CDeviceID(2, 300, 4);
    EXPECT_EQ(oBytes, oExpected.bytes());
    // Another path than the current file is written itself.
    EXPECT_EQ(TAccess::flashFilePath(m_poWindow), oTarget);

    // A version part out of range clears that version; the software text
    // then parses on top of zeros.
    typePath(oPath);
    setEdit("lineEditHW", "300.1.0.0");
    setEdit("lineEditSW", "1.2");
    ASSERT_TRUE(TAccess::writeHeader(m_poWindow, oTarget));
    const QByteArray oCleared = readFile(oTarget);
    EXPECT_EQ(oCleared.mid(24, 8), QByteArray::fromHex("0102000000000000"));
    EXPECT_EQ(oCleared.mid(32, 8), QByteArray(8, '\0'));
}

TEST_F(HeaderWriterTest, ACurrentFileThatIsNoSourceGivesAHeaderOnly)
{
    // Shorter than the header, a directory, a missing file: the buffer is
    // never shorter than the header, and the image counts as empty.
    const QString oShort = path("short.fwf");
    ASSERT_TRUE(writeFile(oShort, "QXFW"));
    const QStringList oSources = {oShort, m_oDir, path("missing.fwf")};
    int iIndex = 0;
    for (const QString& roSource : oSources) {
        SCOPED_TRACE(qPrintable(roSource));
        TAccess::setFlashFile(m_poWindow, roSource);
        setEdit("lineEditMagic", "0x51584657");
        setEdit("lineEditDevice", "1.5.1");
        const QString oTarget = path(QString("header%1.fwf").arg(iIndex++));
        ASSERT_TRUE(TAccess::writeHeader(m_poWindow, oTarget));
        // Two missing paths are equal files: a missing current file gets
        // its copy, whatever the name.
        const QString oWritten = TAccess::flashFilePath(m_poWindow);
        EXPECT_EQ(oWritten, roSource.endsWith("missing.fwf") ? copyName(QFileInfo(oTarget).completeBaseName()) : oTarget);
        const QByteArray oBytes = readFile(oWritten);
        ASSERT_EQ(oBytes.size(), 48);
        EXPECT_EQ(oBytes.left(4), "QXFW");
        EXPECT_EQ(oBytes.mid(40, 4), QByteArray::fromHex("01000501"));
    }
}

TEST_F(HeaderWriterTest, AFailedWriteIsReported)
{
    typePath(writeFlashFile("source.fwf", SFlashFile()));
    NTestSupport::CDialogDriver oDriver;
    oDriver.thenClick(QMessageBox::Ok);
    oDriver.start();
    const QString oTarget = path("no/such/dir/out.fwf");
    child<QLineEdit>("lineEditFileName")->setText(oTarget);
    writeHeader();
    ASSERT_EQ(oDriver.records().size(), 1);
    const NTestSupport::CDialogRecord& roBox = oDriver.records().first();
    EXPECT_EQ(roBox.m_oTitle, "Error");
    EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Critical));
    EXPECT_EQ(roBox.m_oText, QString("Could not write the header to %1.").arg(oTarget));
    // The check that follows reports the destination.
    EXPECT_EQ(TAccess::headerResult(m_poWindow), 64);
    EXPECT_EQ(text("labelHeaderResult"), QString("%1 not found.").arg(oTarget));
}

} // namespace
} // namespace NWindowWork
