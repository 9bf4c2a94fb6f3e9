// The main window's header writer: a new header from the edit fields, with
// the current flash file's image, into a copy of the file or the named file.
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <limits>

#include "pexo/window/pexo_main_window.h"

namespace NPexo
{

namespace
{

const QString COPY_MARKER = QStringLiteral("_Quilmoran Flash Tool");
const QString COPY_SUFFIX = QStringLiteral(".fwf");

} // namespace

void CPexoMainWindow::onActionWriteHeader()
{
    const QString oFileName = lineEditFileName->text();
    if (!oFileName.isNull()) {
        // The check that follows could otherwise read an older copy and call
        // it valid, so a failed write is said.
        if (!writeHeader(oFileName))
            QMessageBox::critical(this, tr("Error"),
                                  tr("Could not write the header to %1.").arg(m_oFlashFileInfo.filePath()));
        showHeaderResult(setFlashFile(m_oFlashFileInfo.filePath()));
    }
    updateWidgetStates();
}

QString CPexoMainWindow::headerCopyPath(const QString& a_oFileName)
{
    const QFileInfo oInfo(a_oFileName);
    const QString oBase = oInfo.completeBaseName();
    const QString oPrefix = oInfo.path() + QDir::separator();
    const int iLast = oBase.lastIndexOf(COPY_MARKER);
    if (iLast < 0)
        return oPrefix + oBase + COPY_MARKER + COPY_SUFFIX;

    qDebug() << "last index is" << iLast;
    const QString oRight = oBase.mid(iLast);
    qDebug() << "right of last index is" << oRight;
    const QString oNumber = oRight.mid(COPY_MARKER.size());
    qDebug() << "right of Quilmoran Flash Tool is" << oNumber;
    // Not a number counts as 0, as nothing does; so does a number too long
    // for 64 bits, and with it the largest one, which cannot be counted on
    // from: the copy then starts again at 1 rather than overflow.
    qint64 iCopyNumber = oNumber.toLongLong();
    if (iCopyNumber == std::numeric_limits<qint64>::max())
        iCopyNumber = 0;
    qDebug() << "pexo no is" << iCopyNumber;
    for (qint64 iNext = iCopyNumber + 1;; iNext = iNext == std::numeric_limits<qint64>::max() ? 1 : iNext + 1) {
        const QString oCandidate = oPrefix + oBase.left(iLast) + COPY_MARKER + QString::number(iNext) + COPY_SUFFIX;
        if (!QFileInfo::exists(oCandidate))
            return oCandidate;
    }
}

bool CPexoMainWindow::writeHeader(const QString& a_oFileName)
{
    if (a_oFileName.isNull())
        return false;
    qDebug() << "complete base name is" << QFileInfo(a_oFileName).completeBaseName();

    // The current file itself is never written: naming it asks for a copy.
    QString oDestination = a_oFileName;
    if (QFileInfo(a_oFileName) == m_oFlashFileInfo) {
        oDestination = headerCopyPath(a_oFileName);
        // Does not replace an existing copy; the write below truncates it.
        QFile::copy(m_oFlashFileInfo.filePath(), oDestination);
    }

    // At least the header's size, whatever the current file is: a missing
    // file, a directory or a file shorter than the header counts as empty.
    m_oFlashFileInfo.refresh();
    const qint64 iSourceSize = m_oFlashFileInfo.isFile() ? m_oFlashFileInfo.size() : 0;
    QByteArray oBuffer(static_cast<int>(qMax<qint64>(iSourceSize, NFirmware::HEADER_SIZE)), '\0');
    QFile oSource(m_oFlashFileInfo.filePath());
    if (m_oFlashFileInfo.isFile() && oSource.open(QIODevice::ReadOnly)) {
        if (iSourceSize > NFirmware::HEADER_SIZE && oSource.seek(NFirmware::HEADER_SIZE))
            oSource.read(oBuffer.data() + NFirmware::HEADER_SIZE, iSourceSize - NFirmware::HEADER_SIZE);
        oSource.close();
    }

    // toUInt with base 16 takes the "0x" of the edits; a text that is no
    // number gives 0.
    NFirmware::CHeader oHeader(lineEditMagic->text().toUInt(nullptr, 16), lineEditFlash->text().toUInt(nullptr, 16),
                               lineEditBinary->text().toUInt(nullptr, 16), lineEditOffsetCRC->text().toUInt(nullptr, 16),
                               lineEditSize->text().toUInt(nullptr, 10), lineEditCRC->text().toUInt(nullptr, 16),
                               lineEditOffsetNextHeader->text().toUInt(nullptr, 16));

    // One version value parses both texts: parts the software text leaves
    // out keep what the hardware text gave.
    NFirmware::CVersion oVersion(0, 0, 0, 0);
    QByteArray oHardwareText = lineEditHW->text().toLatin1();
    if (oVersion.fromString(oHardwareText.data(), "."))
        oHeader.setHardwareVersionNumber(oVersion);
    else
        qDebug() << "error setting HW version number: " << lineEditHW->text();
    QByteArray oSoftwareText = lineEditSW->text().toLatin1();
    if (oVersion.fromString(oSoftwareText.data(), "."))
        oHeader.setSoftwareVersionNumber(oVersion);
    else
        qDebug() << "error setting SW version number: " << lineEditSW->text();

    CDeviceID oDeviceID(0, 0, 0);
    QByteArray oDeviceText = lineEditDevice->text().toLatin1();
    oDeviceID.fromString(oDeviceText.data(), ".");
    oHeader.setDeviceID(oDeviceID);

    oHeader.serialize(reinterpret_cast<quint8*>(oBuffer.data()), NFirmware::HEADER_SIZE);
    bool bWritten = false;
    QFile oTarget(oDestination);
    if (oTarget.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        bWritten = oTarget.write(oBuffer) == oBuffer.size();
        oTarget.close();
        bWritten = bWritten && oTarget.error() == QFileDevice::NoError;
    }

    m_oFlashFileInfo = QFileInfo(oDestination);
    lineEditFileName->setText(m_oFlashFileInfo.filePath());
    return bWritten;
}

} // namespace NPexo
