// The check of a flash file against the device's header and the boot
// program that answered, shared by both handlers.
#include "downloadhandler/download_handler_if.h"

#include "firmware/magic_numbers.h"
#include "pexo/base/access_level.h"

#include <QByteArray>
#include <QMessageBox>
#include <QString>

#include <cstring>

namespace NDownloadHandler
{

namespace
{
// "manufacturer family model" as the identity names itself.
QString deviceIdText(const CDeviceID& a_roDeviceId)
{
    // The length also serves as the size limit passed below, so text and limit stay in step.
    const quint8 ui8Length = a_roDeviceId.getDeviceIDStringLength();
    // One byte more than the size passed, so the text is always terminated.
    QByteArray oBuffer(ui8Length + 1, '\0');
    a_roDeviceId.getDeviceIDString(oBuffer.data(), ui8Length);
    // Reading stops at the first zero byte, so unused room at the end of the buffer never reaches
    // the text.
    return QString::fromLatin1(oBuffer.constData());
}

// Each arg() call replaces the lowest-numbered marker still in the text, so one call of this
// function uses up the four lowest. Nested calls therefore fill a text in order: with
// "%1.%2.%3.%4" and "%5.%6.%7.%8", the inner call fills the first group and the outer call the
// second. Higher markers such as %9 are left for the caller's own arg().
QString withVersion(QString a_oText, const NFirmware::CVersion& a_roVersion)
{
    return a_oText.arg(a_roVersion.getMajor())
        .arg(a_roVersion.getMinor())
        .arg(a_roVersion.getBuild())
        .arg(a_roVersion.getRevision());
}

// A temporary header is built from the magic just to obtain its type word; it lives until the
// comparison is done. Magic 0 yields the word that the check below treats as an unknown type.
bool isType(const NFirmware::CHeader* a_poHeader, quint32 a_ui32Magic)
{
    // Equal magics give the same type word; the word is what the check
    // compares.
    return std::strcmp(a_poHeader->getTypeString(), NFirmware::CHeader(a_ui32Magic).getTypeString()) == 0;
}
} // namespace

// Refusals come first, from identity and hardware to the answering boot program and the file's
// type, and the question is worded last. E_RESULT_ERROR_SHOWN means the user has already seen the
// reason, so a caller need not show another box. E_RESULT_OK means only that a_poMessageBox holds
// the question: it is not shown here, and asking it is left to the caller. Both headers and the
// box are used without a null check and must exist.
int CDownloadHandlerIf::checkFileAgainstDevice(QWidget* a_poParent, const QString& a_oDeviceName,
                                               NFirmware::CHeader* a_poDeviceHeader,
                                               const NFirmware::CHeader* a_poFileHeader,
                                               quint32 a_ui32BootloaderMagic, QMessageBox* a_poMessageBox)
{
    // The box blocks until the user closes it; the result is then returned, so each failing check
    // can end with a single return.
    auto refuse = [a_poParent](const QString& a_oText) {
        QMessageBox::critical(a_poParent, tr("Error"), a_oText, QMessageBox::Ok, QMessageBox::NoButton);
        return static_cast<int>(E_RESULT_ERROR_SHOWN);
    };

    if (a_poDeviceHeader->getDeviceID().compare(a_poFileHeader->getDeviceID()) != 0)
    {
        // Both names go in through one arg() call, which replaces its markers in a single pass: a
        // percent sign in the first name cannot be taken for a marker.
        return refuse(tr("Wrong device!\nFile is %1\nConnected to %2")
                          .arg(deviceIdText(a_poFileHeader->getDeviceID()), deviceIdText(a_poDeviceHeader->getDeviceID())));
    }
    const NFirmware::CVersion& roFileHardware = a_poFileHeader->getHardwareVersionNumber();
    const NFirmware::CVersion& roDeviceHardware = a_poDeviceHeader->getHardwareVersionNumber();
    // Any difference refuses the file, whether the device's hardware is newer or older.
    if (roDeviceHardware.compare(roFileHardware) != 0)
    {
        // The inner call fills %1 to %4 with the file's version, the outer one %5 to %8 with the
        // device's. Swapping them would swap the two versions in the message.
        return refuse(withVersion(withVersion(tr("Wrong hardware version!\nFile has %1.%2.%3.%4\nConnected to "
                                                 "%5.%6.%7.%8"),
                                              roFileHardware),
                                  roDeviceHardware));
    }

    // Later refusals return with this text and icon already set, so the box is meaningful only
    // with E_RESULT_OK.
    a_poMessageBox->setText(tr("%1 has been selected.").arg(a_oDeviceName));
    a_poMessageBox->setIcon(QMessageBox::Question);

    const NFirmware::CVersion& roFileVersion = a_poFileHeader->getSoftwareVersionNumber();
    if (a_ui32BootloaderMagic == NFirmware::MAGIC_BLUP)
    {
        // The bootloader updater takes bootloaders only, whatever the device
        // holds.
        if (!a_poFileHeader->isMagic(NFirmware::MAGIC_QXBL))
        {
            return refuse(tr("Selected file is not a bootloader! Currently installed QUILMORAN Bootloader Updater "
                             "accepts bootloader files, only!"));
        }
        a_poMessageBox->setInformativeText(
            withVersion(tr("Do you really want to install bootloader version %1.%2.%3.%4?"), roFileVersion));
        return E_RESULT_OK;
    }
    // The updater's case has returned above, so whatever passes this test is talking to the
    // bootloader itself.
    if (a_ui32BootloaderMagic != NFirmware::MAGIC_QXBL)
    {
        return refuse(tr("Connected software unknown! Neither bootloader or QUILMORAN Bootloader Updater!"));
    }

    if (isType(a_poFileHeader, 0))
    {
        return refuse(tr("Format of the selected file unknown!"));
    }
    if (isType(a_poFileHeader, NFirmware::MAGIC_QXBL))
    {
        return refuse(tr("Selected file is a bootloader! For a bootloader update, install QUILMORAN Bootloader "
                         "Updater, first!"));
    }
    // Files of this type pass only at the development or factory access level, which is read at
    // the moment of the check.
    if (isType(a_poFileHeader, NFirmware::MAGIC_QXMF))
    {
        const NPexo::CAccessLevel::EAccessLevel eLevel = NPexo::CAccessLevel::instance()->accessLevel();
        if (eLevel != NPexo::CAccessLevel::E_ACCESSLEVEL_DEVELOPMENT &&
            eLevel != NPexo::CAccessLevel::E_ACCESSLEVEL_FACTORY)
        {
            return refuse(tr("You don't have the required access level to flash this file."));
        }
    }

    // Type words are the file format's own names and stay untranslated.
    const QString oFileType = QString::fromLatin1(a_poFileHeader->getTypeString());
    const QString oDeviceType = QString::fromLatin1(a_poDeviceHeader->getTypeString());
    const NFirmware::CVersion& roDeviceVersion = a_poDeviceHeader->getSoftwareVersionNumber();
    // Without a known type on the device there is no installed version to compare with, so the
    // question names the file's version alone. Once withVersion() has used %1 to %4, %5 is the
    // lowest marker left and takes the type word.
    if (isType(a_poDeviceHeader, 0))
    {
        a_poMessageBox->setInformativeText(
            withVersion(tr("Do you really want to install QUILMORAN %5 version %1.%2.%3.%4?"), roFileVersion)
                .arg(oFileType));
    }
    else if (oDeviceType == oFileType)
    {
        const int iOrder = roDeviceVersion.compare(roFileVersion);
        if (iOrder == 0)
        {
            a_poMessageBox->setInformativeText(
                withVersion(tr("Do you really want to install QUILMORAN %5 version %1.%2.%3.%4, again?"),
                            roDeviceVersion)
                    .arg(oFileType));
        }
        else
        {
            const QString oQuestion =
                iOrder < 0 ? tr("Do you really want to update QUILMORAN %9 from version %1.%2.%3.%4 to %5.%6.%7.%8?")
                           : tr("Do you really want to downgrade QUILMORAN %9 from version %1.%2.%3.%4 to "
                                "%5.%6.%7.%8?");
            a_poMessageBox->setInformativeText(
                withVersion(withVersion(oQuestion, roDeviceVersion), roFileVersion).arg(oFileType));
        }
    }
    else
    {
        // Replacing one type of software by another is more than a version change, so the question
        // icon set above gives way to a warning.
        a_poMessageBox->setIcon(QMessageBox::Warning);
        // After the two versions only %9 and %10 remain; the device's type goes into the lower one
        // and the file's into the higher.
        a_poMessageBox->setInformativeText(
            withVersion(withVersion(tr("Do you really want to replace QUILMORAN %9 version %1.%2.%3.%4 by QUILMORAN "
                                       "%10 version %5.%6.%7.%8?"),
                                    roDeviceVersion),
                        roFileVersion)
                .arg(oDeviceType, oFileType));
    }
    return E_RESULT_OK;
}

} // namespace NDownloadHandler
