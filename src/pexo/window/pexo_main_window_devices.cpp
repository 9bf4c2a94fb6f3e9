// The main window's share of device discovery: the port box, the requests to
// the connection thread, the device list view, the compatibility result, the
// search progress and the thread's timeout timer.
#include <QColor>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "pexo/base/pexo_global.h"
#include "pexo/window/pexo_main_window.h"

namespace NPexo
{

namespace
{

// Interval of the repeating timer. A coarse timer keeps to about 5 percent, so it fires after
// roughly 1.9 to 2.1 seconds.
const int TIMEOUT_TIMER_MS = 2000;

// The text is an entry of the port box and its marker at the same time: onPortSelectionChanged
// compares the selection with it to tell a search of all ports from that of a single one.
QString autoDetectText()
{
    return NDeviceConnection::CDeviceConnectionThread::instance().autoDetectText();
}

// Family and number decide; unlike in isIgx8, the manufacturer is not compared.
bool isIgx1(const CDeviceID& a_roDeviceID)
{
    return a_roDeviceID.getFamily() == 1 && a_roDeviceID.getNumber() == 13;
}

bool isIgx8(const CDeviceID& a_roDeviceID)
{
    return a_roDeviceID.getFamily() == 1 && a_roDeviceID.getNumber() == 1 && a_roDeviceID.getManufacturer() == 1;
}

} // namespace

// Compares whole values, not bits: 1 counts, but 5, an unknown magic together with a wrong flash
// start address, does not.
bool CPexoMainWindow::isMissingHeaderResult() const
{
    for (int iResult : {1, 16, 32, 64, 256, 512}) {
        if (m_iHeaderResult == iResult)
            return true;
    }
    return false;
}

// First step of a search. The thread answers with the port list, and onPortListUpdateReady then
// leads on to the request for the devices. The state changes before the signal goes out, because a
// directly connected answer could arrive before emit returns and would then be overwritten.
void CPexoMainWindow::onActionRescan()
{
    qDebug() << "CPexoMainWindow::onActionRescan( void ) start";
    m_bDeviceListReady = false;
    updateWidgetStates();
    emit portListUpdateNeeded();
}

// Refills the port box, keeps the earlier choice where it still exists, and continues the search
// through onPortSelectionChanged.
void CPexoMainWindow::onPortListUpdateReady(TPortList a_oPortListAvailable)
{
    qDebug() << "CPexoMainWindow::onPortListUpdateReady( TPortList const a_oPortListAvailable ) start";
    QString oPrevious = autoDetectText();
    if (comboBoxPortSelection->count() > 0) {
        // Has to be read before clear(), which empties the current text too.
        oPrevious = comboBoxPortSelection->currentText();
        comboBoxPortSelection->clear();
    }
    for (const QString& roPort : a_oPortListAvailable)
        comboBoxPortSelection->addItem(roPort);

    // The auto-detect entry belongs in the box but not in this list. An empty m_oPortListAvailable
    // has to mean that there is no real port, because the messages in the views and the choice of
    // ports below depend on it.
    m_oPortListAvailable = a_oPortListAvailable;
    m_oPortListAvailable.removeAll(autoDetectText());

    // Whole text, letter case ignored: a port stored as com4 finds COM4.
    const int iIndex = comboBoxPortSelection->findText(oPrevious, Qt::MatchFixedString);
    // If the earlier port is gone, findText gives -1. The box then falls back to its first entry,
    // while onPortSelectionChanged receives the -1 and passes an empty selection to CGlobal.
    comboBoxPortSelection->setCurrentIndex(iIndex >= 0 ? iIndex : 0);
    onPortSelectionChanged(iIndex);
}

// Also called directly by onPortListUpdateReady, with -1 for a port that was not found. The box is
// still locked during that call, but its sender is not the box, so the check below lets it
// through.
void CPexoMainWindow::onPortSelectionChanged(int a_iPortSelection)
{
    // Return in the editable box emits activated twice; the first one has
    // started the search and locked the box, which a user cannot activate,
    // so the second asks for nothing.
    if (sender() == comboBoxPortSelection && !comboBoxPortSelection->isEnabled())
        return;
    qDebug() << "CPexoMainWindow::onPortSelectionChanged( int const a_iPortSelection ) start";

    CGlobal* poGlobal = CGlobal::instance();
    const QString oSelected = a_iPortSelection >= 0 ? comboBoxPortSelection->itemText(a_iPortSelection) : QString();
    if (oSelected != poGlobal->portSelection())
        poGlobal->setPortSelection(oSelected);

    // Taken from the current text and not from the index, so that with -1 the entry shown in the
    // box is still searched.
    m_oPortListUsed = TPortList{comboBoxPortSelection->currentText()};
    if (m_oPortListUsed.first() == autoDetectText())
        m_oPortListUsed = m_oPortListAvailable;
    m_oDeviceListMatching.clear();

    // Only auto-detect without a port gets here, since any other selection makes a list of one
    // entry.
    if (m_oPortListUsed.isEmpty()) {
        setTextColour(labelDeviceList, Qt::red);
        labelDeviceList->setText(tr("No port available."));
        setTextColour(labelResult, Qt::red);
        labelResult->setText(isMissingHeaderResult() ? tr("No result due to missing flash file info and empty port list.")
                                                     : tr("No result due to empty port list."));
        // Set although no search has run: without an answer from the thread, nothing else would
        // unlock the port box and Search again.
        m_bDeviceListReady = true;
        updateWidgetStates();
        // An IGX1 is flashed over USB without a port: its file keeps Flash.
        if (isIgx1(m_oFileHeader.getDeviceID())) {
            emit deviceListUpdateNeeded(m_oPortListUsed);
        } else {
            // Has to follow updateWidgetStates, which may just have enabled Flash because the
            // ready flag is set.
            pushButtonFlash->setEnabled(false);
            m_poActionFlash->setEnabled(false);
            giveFocusBackAfterSearch();
        }
        return;
    }

    setTextColour(labelDeviceList, Qt::black);
    labelDeviceList->setText(tr("Device list not ready, yet."));
    setTextColour(labelResult, Qt::black);
    labelResult->setText(tr("Result not ready, yet."));
    // The controls stay locked until onDeviceListUpdateReady sets the flag again.
    m_bDeviceListReady = false;
    updateWidgetStates();
    emit deviceListUpdateNeeded(m_oPortListUsed);
}

// Last step of a search that asked the thread for devices; it stores the list before the two
// labels are drawn from it.
void CPexoMainWindow::onDeviceListUpdateReady(TDeviceList a_oDeviceListAvailable)
{
    qDebug() << "CPexoMainWindow::onDeviceListUpdateReady( TPortList const a_oDeviceListAvailable ) start";
    m_oDeviceListAvailable = a_oDeviceListAvailable;
    updateDeviceListView();
    m_bDeviceListReady = true;
    updateWidgetStates();
    // Comes after updateWidgetStates, because a widget that is still disabled cannot take the
    // focus.
    giveFocusBackAfterSearch();
}

void CPexoMainWindow::onPortListUpdateDevicesWithErrorDetected(TPortList devicesWithError)
{
    QString oMessage = tr("The following devices with errors were found:\n");
    for (const QString& roDevice : devicesWithError)
        oMessage += roDevice + QLatin1Char('\n');
    // The box is modal, but its own event loop lets a device list that arrives meanwhile still be
    // handled.
    QMessageBox::warning(this, tr("Not responding devices"), oMessage, QMessageBox::Ok, QMessageBox::NoButton);
}

// Turns the thread's count into percent for a bar with the default range of 0 to 100: 3 of 8 gives
// 300 / 8 = 37, rounded down. Equal limits count as complete, which also avoids a division by
// zero. Note the order of the parameters, with the maximum before the minimum.
void CPexoMainWindow::onUpdateProgress(int a_iValue, int a_iMaximum, int a_iMinimum)
{
    // The thread sends a minimum of 0, so it is not taken from the value.
    const int iPercent = a_iMaximum == a_iMinimum ? 100 : a_iValue * 100 / (a_iMaximum - a_iMinimum);
    QProgressBar* poBar = statusBar()->findChild<QProgressBar*>("ProgressBarDeviceList");
    if (poBar != nullptr)
        poBar->setValue(iPercent);
}

// Only one timer id is kept, so a running timer has to be killed before the next start.
void CPexoMainWindow::startTimeoutTimer()
{
    m_iTimeoutTimerId = startTimer(TIMEOUT_TIMER_MS, Qt::CoarseTimer);
    qDebug() << "CPexoMainWindow::startTimeoutTimer( .. ) timeout timer started 0x" +
                    QString::number(m_iTimeoutTimerId, 16);
}

void CPexoMainWindow::killTimeoutTimer()
{
    // A running timer has an id other than 0, so 0 stands for no timer, and a repeated kill does
    // nothing.
    if (m_iTimeoutTimerId == 0)
        return;
    qDebug() << "CPexoMainWindow::killTimeoutTimer( .. ) timeout timer kill 0x" + QString::number(m_iTimeoutTimerId, 16);
    killTimer(m_iTimeoutTimerId);
    m_iTimeoutTimerId = 0;
}

// There is no nearest match: an entry is taken only if both comparisons give 0. updateResult
// searches the whole list with it, updateDeviceListView a list of one device to get a yes or no.
TDeviceList CPexoMainWindow::findDeviceInList(TDeviceList a_oDeviceList, const CDeviceID& a_roDeviceID,
                                              const NFirmware::CVersion& a_roVersion)
{
    qDebug() << "CPexoMainWindow::findDeviceInList( .. ) deviceID:" << a_roDeviceID.getFamily()
             << a_roDeviceID.getNumber() << a_roDeviceID.getManufacturer();
    qDebug() << "CPexoMainWindow::findDeviceInList( .. ) HW Version:" << a_roVersion.getMajor()
             << a_roVersion.getMinor() << a_roVersion.getBuild() << a_roVersion.getRevision();
    qDebug() << "CPexoMainWindow::findDeviceInList( .. ) list length:" << a_oDeviceList.size();
    TDeviceList oFound;
    for (const TDeviceInfo& roDevice : a_oDeviceList) {
        qDebug() << "CPexoMainWindow::findDeviceInList( .. ) Device List number at port" << roDevice.m_oPort
                 << "deviceID" << roDevice.m_oDeviceID.getFamily() << roDevice.m_oDeviceID.getNumber()
                 << roDevice.m_oDeviceID.getManufacturer();
        qDebug() << "CPexoMainWindow::findDeviceInList( .. ) Device List number at port" << roDevice.m_oPort
                 << "HWVersion" << roDevice.m_oHardwareVersion.getMajor() << roDevice.m_oHardwareVersion.getMinor()
                 << roDevice.m_oHardwareVersion.getBuild() << roDevice.m_oHardwareVersion.getRevision();
        if (roDevice.m_oDeviceID.compare(a_roDeviceID) == 0 && roDevice.m_oHardwareVersion.compare(a_roVersion) == 0)
            oFound.append(roDevice);
    }
    qDebug() << "CPexoMainWindow::findDeviceInList( .. ) end, found " << oFound.size();
    return oFound;
}

// Writes one line for each device found. Both ways out go through updateResult, so the device list
// and the result label are renewed together.
void CPexoMainWindow::updateDeviceListView()
{
    setTextColour(labelDeviceList, Qt::black);
    labelDeviceList->setText(QString());

    if (m_oDeviceListAvailable.isEmpty()) {
        if (m_oPortListAvailable.isEmpty()) {
            setTextColour(labelDeviceList, Qt::red);
            labelDeviceList->setText(tr("No port available."));
        } else {
            labelDeviceList->setText(tr("No powered QUILMORAN device found."));
        }
        updateResult();
        return;
    }

    const QString oHeading = m_oDeviceListAvailable.size() == 1 ? tr("Powered QUILMORAN device found:")
                                                                : tr("Powered QUILMORAN devices found:");
    QString oFragments;
    for (const TDeviceInfo& roDevice : m_oDeviceListAvailable) {
        QString oFormat;
        // The firmware version fills %3 to %6 unless the magic number belongs to a bootloader or
        // its updater; those cases switch to the bootloader version.
        const NFirmware::CVersion* poVersion = &roDevice.m_oFirmwareVersion;
        switch (roDevice.m_ui32MagicNumber) {
        case NFirmware::MAGIC_QXBL:
            oFormat = tr("%1: %2 [HW %7.%8.%9.%10] update requested by bootloader %3.%4.%5.%6");
            poVersion = &roDevice.m_oBootloaderVersion;
            break;
        case NFirmware::MAGIC_BLUP:
            oFormat = tr("%1: %2  [HW %7.%8.%9.%10] update requested by bootloader updater %3.%4.%5.%6");
            poVersion = &roDevice.m_oBootloaderVersion;
            break;
        case NFirmware::MAGIC_QXMF:
            oFormat = tr("%1: %2  [HW %7.%8.%9.%10] manufacturing %3.%4.%5.%6");
            break;
        default:
            oFormat = tr("%1: %2  [HW %7.%8.%9.%10] firmware %3.%4.%5.%6");
            break;
        }
        // The port and the names go into rich text: escaped. One pass for
        // %1 to %9, so a '%' in a name is never taken for a place holder;
        // %10 is the only two-digit one and goes first.
        const NFirmware::CVersion& roHardware = roDevice.m_oHardwareVersion;
        oFormat.replace(QLatin1String("%10"), QString::number(roHardware.getRevision()));
        const QString oLine = oFormat.arg(roDevice.m_oPort.toHtmlEscaped(), displayName(roDevice.m_oDeviceID).toHtmlEscaped(),
                                          QString::number(poVersion->getMajor()), QString::number(poVersion->getMinor()),
                                          QString::number(poVersion->getBuild()), QString::number(poVersion->getRevision()),
                                          QString::number(roHardware.getMajor()), QString::number(roHardware.getMinor()),
                                          QString::number(roHardware.getBuild()));

        const bool bFits = !findDeviceInList(TDeviceList{roDevice}, m_oFileHeader.getDeviceID(),
                                             m_oFileHeader.getHardwareVersionNumber())
                                .isEmpty();
        // Grey marks a device that the file does not fit. Without a usable header there is nothing
        // to compare with, so the lines stay black.
        const QString oColour = (bFits || isMissingHeaderResult()) ? QStringLiteral("Black") : QStringLiteral("Grey");
        oFragments += tr("<div align=left><font color='%1'>%2</font></align>").arg(oColour, oLine);
    }
    labelDeviceList->setText(oHeading + oFragments + QStringLiteral("</p>"));
    updateResult();
}

void CPexoMainWindow::updateResult()
{
    // The match comes from the edits, which differ from m_oFileHeader once
    // they are edited at the development level.
    CDeviceID oDeviceID(0, 0, 0);
    // data() gives a writable buffer. It belongs to this local copy, so the parsing cannot change
    // the text in the edit.
    QByteArray oDeviceText = lineEditDevice->text().toLatin1();
    oDeviceID.fromString(oDeviceText.data(), ".");
    NFirmware::CVersion oHardware(0, 0, 0, 0);
    QByteArray oHardwareText = lineEditHW->text().toLatin1();
    oHardware.fromString(oHardwareText.data(), ".");
    m_oDeviceListMatching = findDeviceInList(m_oDeviceListAvailable, oDeviceID, oHardware);

    const CDeviceID& roFileDevice = m_oFileHeader.getDeviceID();
    const QString oName = displayName(roFileDevice);
    const QString oSeparator = QStringLiteral("\n\t");
    // Further sentences are appended to what the label holds.
    const auto append = [this, &oSeparator](const QString& a_roSentence) {
        // Reads the label back, so a call of show has to come first; otherwise the sentence would
        // be added to the previous result.
        labelResult->setText(labelResult->text() + oSeparator + a_roSentence);
    };
    const auto show = [this](const QColor& a_roColour, const QString& a_roText) {
        setTextColour(labelResult, a_roColour);
        labelResult->setText(a_roText);
    };

    // The first condition that holds decides, so the order matters. Any non-zero result, a
    // checksum mismatch as well as a missing file, hides a matching device, and a match in turn
    // hides the flashing and bootloader messages.
    if (m_iHeaderResult != 0 && m_oPortListAvailable.isEmpty()) {
        show(Qt::red, tr("No result due to missing flash file info and empty port list."));
    } else if (m_iHeaderResult != 0) {
        show(Qt::red, tr("No result due to missing flash file info."));
    } else if (!m_oDeviceListMatching.isEmpty()) {
        show(Qt::black, tr("Compatible %1 found.").arg(oName));
    } else if (m_oDeviceHeader.getDeviceID().compare(CDeviceID(0, 0, 0)) != 0) {
        // m_oDeviceHeader starts out with the identity 0.0.0; any other identity is taken as a
        // flash in progress.
        show(Qt::black, tr("%1 is getting flashed.").arg(oName));
    } else if (m_ui32BootloaderMagic == NFirmware::MAGIC_QXBL) {
        show(Qt::black, tr("Connected to %1 bootloader.").arg(oName));
    } else if (m_ui32BootloaderMagic == NFirmware::MAGIC_BLUP) {
        show(Qt::black, tr("Connected to %1 bootloader updater.").arg(oName));
    } else if (m_oPortListAvailable.isEmpty() && !isIgx1(roFileDevice)) {
        // An IGX1 file skips this branch, since the device needs no port, and ends in the general
        // message at the bottom.
        show(Qt::red, tr("No result due to empty port list."));
    } else if (isIgx8(roFileDevice)) {
        show(Qt::red, oSeparator + tr("IGX8 is not supported by Quilmoran Flash Tool."));
        append(tr("Firmware update/downgrade is possible by SD card, only!"));
    } else {
        // Devices can be present here without fitting the file, hence the two wordings.
        show(Qt::black, m_oDeviceListAvailable.isEmpty() ? tr("No powered %1 found.").arg(oName)
                                                         : tr("No compatible %1 found.").arg(oName));
        append(tr("Nevertheless, it could be possible to flash a device."));
        append(tr("Just press the \"Flash\" button and follow the instructions given by the pop-up windows."));
    }
}

} // namespace NPexo
