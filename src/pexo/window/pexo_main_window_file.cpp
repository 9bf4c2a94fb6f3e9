// The main window's flash-file check: choosing the file, reading and
// validating its header, the image checksum, the header view and the result
// line of the file.
#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <vector>

#include "pexo/base/access_level.h"
#include "pexo/base/pexo_global.h"
#include "pexo/window/pexo_main_window.h"
#include "utilities/crc32.h"
#include "utilities/crc32_zero_extension.h"

namespace NPexo
{

namespace
{

// Turns a path into one numeric result that decides whether the file may be flashed. Opening a
// file, refreshing the typed name and a change of access level all end in checkFlashFile, where
// readFileHeader fills m_oFileHeader and the view before checkFileChecksum runs. That order
// matters, because the checksum takes its range and expected value from the parsed header.
// showHeaderResult then stores the code in m_iHeaderResult, and onActionFlash goes ahead only when
// it is 0. Codes 2, 4 and 8 for size, flash start address and checksum add up, so 14 means all
// three failed.
const quint32 KIB = 1024;
const quint32 MIB = 1048576;
// The checksum reads the image in pieces of this size.
const qint64 CHECKSUM_BLOCK = 65536;

// Pads to eight lowercase digits, so 0xD0 becomes 0x000000d0.
QString hexText(quint32 a_ui32Value)
{
    return QStringLiteral("0x%1").arg(a_ui32Value, 8, 16, QLatin1Char('0'));
}

QString versionText(const NFirmware::CVersion& a_roVersion)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(a_roVersion.getMajor())
        .arg(a_roVersion.getMinor())
        .arg(a_roVersion.getBuild())
        .arg(a_roVersion.getRevision());
}

// Family 1, number 13 and manufacturer 4 give 1.13.4. The text lands in lineEditDevice, which is
// read back later, so the order of the parts must stay.
QString deviceIDText(const CDeviceID& a_roDeviceID)
{
    return QStringLiteral("%1.%2.%3")
        .arg(a_roDeviceID.getFamily())
        .arg(a_roDeviceID.getNumber())
        .arg(a_roDeviceID.getManufacturer());
}

// The division drops the remainder: 1536 bytes show as 1KB, and 1024 bytes still show as 1024Byte.
QString sizeText(quint32 a_ui32Size)
{
    // Strict thresholds: exactly 1 MiB still shows as 1024KB.
    if (a_ui32Size > MIB)
        return QStringLiteral("%1MB").arg(a_ui32Size / MIB);
    if (a_ui32Size > KIB)
        return QStringLiteral("%1KB").arg(a_ui32Size / KIB);
    return QStringLiteral("%1Byte").arg(a_ui32Size);
}

} // namespace

// Changes only the text role in a copy of the label's own palette, so its other colours stay as
// they are.
void CPexoMainWindow::setTextColour(QLabel* a_poLabel, const QColor& a_roColour)
{
    QPalette oPalette = a_poLabel->palette();
    oPalette.setColor(QPalette::WindowText, a_roColour);
    a_poLabel->setPalette(oPalette);
}

QString CPexoMainWindow::displayName(const CDeviceID& a_roDeviceID)
{
    // The size equal to the needed length leaves no room for the last blank.
    const quint8 ui8Length = a_roDeviceID.getDeviceIDStringLength();
    // The extra byte is not offered to getDeviceIDString and stays zero, so fromLatin1 finds an
    // end even when the name fills the whole length.
    std::vector<char> oBuffer(static_cast<size_t>(ui8Length) + 1, '\0');
    a_roDeviceID.getDeviceIDString(oBuffer.data(), ui8Length);
    return QString::fromLatin1(oBuffer.data());
}

void CPexoMainWindow::onActionOpen()
{
    qDebug() << "CPexoMainWindow::onActionOpen( void ) start";
    const QString oPath =
        QFileDialog::getOpenFileName(this, tr("Select flash file"), lineEditFileName->text(),
                                     tr("QUILMORAN Firmware File (*.fwf);;QUILMORAN Bootloader File (*.blf)"));
    // A cancelled dialog returns a null string; the current file and its result then stay as they
    // were.
    if (!oPath.isNull()) {
        m_oFlashFileInfo = QFileInfo(oPath);
        CGlobal::instance()->setFlashFileName(oPath);
        // Must come before showHeaderResult, which takes the name for its messages from this edit.
        lineEditFileName->setText(oPath);
        showHeaderResult(checkFlashFile());
    }
    updateWidgetStates();
}

void CPexoMainWindow::onActionRefresh()
{
    qDebug() << "CPexoMainWindow::onActionRefresh( void ) start";
    // setFlashFile updates the widget states itself, but before showHeaderResult has stored the
    // new result, hence the second update below.
    showHeaderResult(setFlashFile(lineEditFileName->text()));
    updateResult();
    updateWidgetStates();
}

// The parameter is not needed, since readFileHeader asks CAccessLevel for the current level. The
// whole check runs again because a manufacturing file can change between 0 and 128 with the level.
void CPexoMainWindow::onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel /*a_eAccessLevel*/)
{
    showHeaderResult(checkFlashFile());
    updateWidgetStates();
}

// Resolves the typed name to a file and returns the check's code without showing it; the caller
// passes it to showHeaderResult. The first candidate that exists wins, and if none does, the typed
// name is kept so that the check can report it.
int CPexoMainWindow::setFlashFile(const QString& a_oFileName)
{
    const QFileInfo oTyped(a_oFileName);
    qDebug() << "selected filepath: " << oTyped.filePath();
    // A bare name is also looked for beside the current file, with and
    // without its last extension.
    const QDir oCurrentDir = m_oFlashFileInfo.dir();
    const QFileInfo oBesideCurrent(oCurrentDir, oTyped.fileName());
    // completeBaseName cuts only the last extension: image.v2.fwf is looked for as image.v2.
    const QFileInfo oWithoutExtension(oCurrentDir, oTyped.completeBaseName());
    if (oTyped.exists())
        m_oFlashFileInfo = QFileInfo(oTyped.filePath());
    else if (oBesideCurrent.exists())
        m_oFlashFileInfo = oBesideCurrent;
    else if (oWithoutExtension.exists())
        m_oFlashFileInfo = oWithoutExtension;
    else
        m_oFlashFileInfo = QFileInfo(a_oFileName);

    CGlobal::instance()->setFlashFileName(m_oFlashFileInfo.filePath());
    // Code 16 stands for a null path only. An empty but non-null path goes on to checkFlashFile
    // and gets 32 there, as it has no file name.
    const int iResult = m_oFlashFileInfo.filePath().isNull() ? 16 : checkFlashFile();
    updateWidgetStates();
    return iResult;
}

// Returns the combined code of header and checksum. The checksum is tested even when size or flash
// start address already failed, so that one message can name all the faults.
int CPexoMainWindow::checkFlashFile()
{
    // The file may have changed since the last look: a reload must see the
    // disk, not the cached stat.
    m_oFlashFileInfo.refresh();
    int iResult = 32;
    if (!m_oFlashFileInfo.fileName().isEmpty()) {
        iResult = readFileHeader();
        // With these codes there is no usable header to test a checksum against, and
        // readFileHeader has already set the labels to n/a, so the view is not cleared.
        if (iResult == 1 || iResult == 256 || iResult == 512)
            return iResult;
        if (iResult != 32 && iResult != 64) {
            if (!checkFileChecksum())
                iResult += 8;
            return iResult;
        }
    }
    // Reached with 32 or 64, when there is no file to show: nothing of the previous file may
    // remain in the view.
    clearFileView();
    return iResult;
}

void CPexoMainWindow::clearFileView()
{
    const QList<QLabel*> oLabels = {labelDeviceExt, labelMagicExt,  labelHWExt,        labelSWExt,
                                    labelCRCExt,    labelFlashExt,  labelSizeExt,      labelBinaryExt,
                                    labelOffsetCRCExt, labelOffsetNextHeaderExt, labelDeviceList, labelResult};
    for (QLabel* poLabel : oLabels)
        poLabel->setText(QString());
    const QList<QLineEdit*> oEdits = {lineEditDevice, lineEditMagic, lineEditHW,     lineEditSW,
                                      lineEditCRC,    lineEditFlash, lineEditSize,   lineEditBinary,
                                      lineEditOffsetCRC, lineEditOffsetNextHeader};
    for (QLineEdit* poEdit : oEdits)
        poEdit->setText(QString());
    for (QLabel* poLabel : {labelMagicExt, labelCRCExt, labelSizeExt, labelFlashExt})
        setTextColour(poLabel, Qt::black);
}

// Changes labels only. With an unknown magic number the edits therefore still show the raw values
// of the header.
void CPexoMainWindow::showValuesNotAvailable()
{
    for (QLabel* poLabel :
         {labelDeviceExt, labelHWExt, labelSWExt, labelBinaryExt, labelOffsetCRCExt, labelOffsetNextHeaderExt})
        poLabel->setText(tr("n/a"));
    for (QLabel* poLabel : {labelMagicExt, labelCRCExt, labelSizeExt, labelFlashExt}) {
        setTextColour(poLabel, Qt::black);
        poLabel->setText(tr("n/a"));
    }
}

// Returns 0 or the code of what failed. The returns before parse leave the previous file's header
// in m_oFileHeader; their nonzero code is what keeps onActionFlash from using it.
int CPexoMainWindow::readFileHeader()
{
    QFile oFile(m_oFlashFileInfo.filePath());
    qDebug() << "File: " << oFile.fileName();
    quint8 aui8Header[NFirmware::HEADER_SIZE] = {};

    if (!oFile.exists())
        return 64;
    // The path exists but is not a regular file, for example a directory; it counts as no file
    // selected.
    if (!m_oFlashFileInfo.isFile())
        return 32;
    if (!oFile.open(QIODevice::ReadOnly)) {
        showValuesNotAvailable();
        return 256;
    }
    // A file shorter than the header is read as far as it goes; the rest of
    // the header stays zero and the size check reports it.
    if (oFile.read(reinterpret_cast<char*>(aui8Header), sizeof(aui8Header)) <= 0) {
        // Reached both on a read error, where read gives -1, and for an empty file, where it gives
        // 0.
        oFile.close();
        showValuesNotAvailable();
        return 512;
    }
    CGlobal::instance()->setFlashFileName(oFile.fileName());
    const quint64 ui64FileSize = static_cast<quint64>(oFile.size());
    oFile.close();

    m_oFileHeader.parse(aui8Header, sizeof(aui8Header));
    qDebug() << "Flash File:"
             << "Magic: 0x" + QString::number(m_oFileHeader.getMagicNumber(), 16);

    int iResult = 0;
    bool bKnownMagic = true;
    setTextColour(labelMagicExt, Qt::black);
    const NFirmware::CVersion& roSoftware = m_oFileHeader.getSoftwareVersionNumber();
    // One magic number covers three kinds of image, told apart by version and flash start address
    // together. At 0xD0, version 0.14.1.8906 shows as Bootloader but 0.14.1.8907 as Firmware. The
    // kind only sets the label, not the result.
    switch (m_oFileHeader.getMagicNumber()) {
    case NFirmware::MAGIC_QXFW:
        if (roSoftware.compare(NFirmware::CVersion(0, 14, 1, 8907)) < 0 && m_oFileHeader.getFlashStartAddress() == 0xD0)
            labelMagicExt->setText("Bootloader");
        else if (roSoftware.compare(NFirmware::CVersion(255, 255, 65535, 65535)) == 0 &&
                 m_oFileHeader.getFlashStartAddress() == 0x20000)
            labelMagicExt->setText("Bootloader Update");
        else
            labelMagicExt->setText("Firmware");
        break;
    case NFirmware::MAGIC_QXBL:
        labelMagicExt->setText("Bootloader");
        break;
    case NFirmware::MAGIC_BLUP:
        labelMagicExt->setText("Bootloader Updater");
        break;
    case NFirmware::MAGIC_QXMF: {
        labelMagicExt->setText("Manufacturing");
        // The file itself may be in order; 128 only says that the current level does not allow
        // flashing it. A later change of level repeats this test through onAccessLevelChanged.
        const CAccessLevel::EAccessLevel eLevel = CAccessLevel::instance()->accessLevel();
        if (eLevel != CAccessLevel::E_ACCESSLEVEL_FACTORY && eLevel != CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT)
            iResult = 128;
        break;
    }
    default:
        bKnownMagic = false;
        iResult = 1;
        break;
    }

    // The edits are read back by the device match and the header writer, so
    // they are filled whatever the magic, in fixed formats.
    lineEditMagic->setText(hexText(m_oFileHeader.getMagicNumber()));
    const QString oDeviceText = deviceIDText(m_oFileHeader.getDeviceID());
    qDebug() << "Flash File: DeviceID" << oDeviceText;
    lineEditDevice->setText(oDeviceText);
    const QString oHardwareText = versionText(m_oFileHeader.getHardwareVersionNumber());
    qDebug() << "Flash File: HWVersion" << oHardwareText;
    lineEditHW->setText(oHardwareText);
    const QString oSoftwareText = versionText(roSoftware);
    qDebug() << "Flash File: SWVersion" << oSoftwareText;
    lineEditSW->setText(oSoftwareText);
    lineEditCRC->setText(hexText(m_oFileHeader.getChecksum()));
    lineEditSize->setText(QString::number(m_oFileHeader.getSize()));
    lineEditFlash->setText(hexText(m_oFileHeader.getFlashStartAddress()));
    lineEditBinary->setText(hexText(m_oFileHeader.getBinaryStartAddress()));
    lineEditOffsetCRC->setText(hexText(m_oFileHeader.getOffset()));
    lineEditOffsetNextHeader->setText(hexText(m_oFileHeader.getOffsetNextHeader()));

    if (!bKnownMagic) {
        // Size and flash start address are not judged here, since without a known magic number
        // these fields need not mean anything.
        showValuesNotAvailable();
        return iResult;
    }

    labelDeviceExt->setText(displayName(m_oFileHeader.getDeviceID()));
    labelHWExt->setText(oHardwareText);
    labelSWExt->setText(oSoftwareText);

    // The code to return if the flash start address proves wrong as well. Starting from 0, it is 4
    // while the size is right and becomes 6 when the size has failed.
    int iFlashResult = iResult + 4;
    // In 64 bits: a size field near 0xFFFFFFFF must not wrap below the length.
    if (NFirmware::HEADER_SIZE + static_cast<quint64>(m_oFileHeader.getSize()) <= ui64FileSize) {
        setTextColour(labelSizeExt, Qt::black);
    } else {
        // A file cut off inside its header always ends here, even with a size field of 0, because
        // the sum is at least HEADER_SIZE.
        setTextColour(labelSizeExt, Qt::red);
        iResult = 2;
        iFlashResult = 6;
    }
    labelSizeExt->setText(sizeText(m_oFileHeader.getSize()));

    switch (m_oFileHeader.checkFlashStartAddress()) {
    case 1:
        setTextColour(labelFlashExt, Qt::black);
        labelFlashExt->setText(tr("OK"));
        break;
    case 0:
        setTextColour(labelFlashExt, Qt::red);
        labelFlashExt->setText(tr("WRONG"));
        iResult = iFlashResult;
        break;
    default:
        // An address that can be neither confirmed nor refused is only marked: iResult stays
        // unchanged, so it does not stop the flash.
        setTextColour(labelFlashExt, QColor("orange"));
        labelFlashExt->setText(tr("UNKNOWN"));
        break;
    }

    labelBinaryExt->setText(tr("OK"));
    labelOffsetCRCExt->setText(tr("OK"));
    if (m_oFileHeader.getOffsetNextHeader() == 0)
        labelOffsetNextHeaderExt->setText(tr("No further header"));
    else
        labelOffsetNextHeaderExt->setText(
            tr("Next header at: 0x%1").arg(m_oFileHeader.getOffsetNextHeader(), 8, 16, QLatin1Char('0')));
    return iResult;
}

// Computes the CRC over getSize bytes from getOffset, counting bytes past the file's end as zeros.
// With a size of 200000 and 150000 bytes left in the file, it reads 65536, 65536 and 18928 bytes,
// then extends by 50000 zeros. If the file can't be opened it returns false and leaves the label
// alone.
bool CPexoMainWindow::checkFileChecksum()
{
    if (m_oFlashFileInfo.filePath().isNull())
        return false;
    QFile oFile(m_oFlashFileInfo.filePath());
    if (!oFile.open(QIODevice::ReadOnly))
        return false;

    // The range comes from the file and may reach 4 GiB past its end: only
    // the part inside the file is read, in blocks; the zero tail is added by
    // the zero extension, neither read nor held in memory.
    NCRC::CCRC32& roCrc = NCRC::CCRC32::instance();
    const quint64 ui64Size = m_oFileHeader.getSize();
    const quint64 ui64Offset = m_oFileHeader.getOffset();
    quint32 ui32Register = 0xFFFFFFFFu;
    quint64 ui64Done = 0;
    // With an offset at or past the end nothing is read, ui64Done stays 0 and the whole range
    // counts as zeros.
    if (ui64Offset < static_cast<quint64>(oFile.size()) && oFile.seek(static_cast<qint64>(ui64Offset))) {
        std::vector<quint8> oBlock(CHECKSUM_BLOCK);
        while (ui64Done < ui64Size) {
            // Never more than what is left of the range, so bytes behind the image don't get into
            // the checksum.
            const qint64 iWanted = static_cast<qint64>(qMin<quint64>(CHECKSUM_BLOCK, ui64Size - ui64Done));
            const qint64 iRead = oFile.read(reinterpret_cast<char*>(oBlock.data()), iWanted);
            if (iRead <= 0)
                break;
            // The register goes from block to block without inversion; it is inverted once, after
            // the last byte. Inverting it per block would make the result depend on the block
            // size.
            ui32Register = roCrc.update(oBlock.data(), static_cast<quint32>(iRead), ui32Register);
            ui64Done += static_cast<quint64>(iRead);
        }
    }
    // The count is 0 when the whole range lay inside the file. After a read that stopped early, it
    // is the part not read.
    ui32Register = NCRC::extendByZeros(roCrc, ui32Register, ui64Size - ui64Done);
    oFile.close();
    // An empty range gives 0, as the CRC of no bytes.
    const quint32 ui32Crc = ~ui32Register;

    if (ui32Crc == m_oFileHeader.getChecksum()) {
        setTextColour(labelCRCExt, Qt::black);
        labelCRCExt->setText(tr("OK"));
        return true;
    }
    setTextColour(labelCRCExt, Qt::red);
    labelCRCExt->setText(tr("BROKEN"));
    return false;
}

void CPexoMainWindow::showHeaderResult(int a_iResult)
{
    qDebug() << "Flash File: result is: 0x" + QString::number(a_iResult, 16);
    // The name as it stands in the edit, which can differ from the path that setFlashFile
    // resolved.
    const QString oFileName = lineEditFileName->text();
    QString oMessage;
    switch (a_iResult) {
    case 0:
        oMessage = tr("File valid.");
        break;
    case 1:
        oMessage = tr("File is not a valid QUILMORAN file.");
        break;
    case 2:
        oMessage = tr("File size is not valid.");
        break;
    case 4:
        oMessage = tr("Flash start address is not valid.");
        break;
    case 6:
        oMessage = tr("File size and flash start address are not valid.");
        break;
    case 8:
        oMessage = tr("Checksum is not valid.");
        break;
    case 10:
        oMessage = tr("File size and checksum are not valid.");
        break;
    case 12:
        oMessage = tr("Flash start address and checksum are not valid.");
        break;
    case 14:
        oMessage = tr("File size, flash start address and checksum are not valid.");
        break;
    case 16:
        oMessage = tr("Flash file name is not valid.");
        break;
    case 32:
        oMessage = tr("No flash file selected.");
        break;
    case 64:
        oMessage = tr("%1 not found.").arg(oFileName);
        break;
    case 128:
        oMessage = tr("You don't have the required access level to flash this file.");
        break;
    case 256:
        oMessage = tr("Could not open file.");
        break;
    case 512:
        oMessage = tr("Could not read %1.").arg(oFileName);
        break;
    default:
        oMessage = tr("Unknown header result.");
        break;
    }
    setTextColour(labelHeaderResult, a_iResult == 0 ? Qt::black : Qt::red);
    labelHeaderResult->setText(oMessage);
    // Stored before updateDeviceListView runs, so that anything reading the member from there on
    // sees the result of this check.
    m_iHeaderResult = a_iResult;
    updateDeviceListView();
}

} // namespace NPexo
