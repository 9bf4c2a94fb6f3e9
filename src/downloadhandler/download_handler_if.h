#ifndef QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_IF_H
#define QFT_DOWNLOADHANDLER_DOWNLOAD_HANDLER_IF_H

#include "deviceconnection/device_info.h"
#include "firmware/header.h"

#include <QObject>
#include <QString>

class QMessageBox;
class QWidget;

namespace NDownloadHandler
{

// One flash of one device. The main window creates a handler for the job,
// calls connectBootloader, exchangeHeader, exchangeTransferInfo and sendData
// in this order, each only after the one before returned E_RESULT_OK, then
// always disconnectBootloader, and deletes the handler. A handler is never
// used for a second job.
//
// Everything runs in the GUI thread. A step that waits shows a modal progress
// dialog and processes events meanwhile, so the handler's own slots (port-link
// notices, give-up timers) run inside its steps.
//
// The class name is the translation context of every text of both handlers;
// the handlers declare no meta-object of their own.
class CDownloadHandlerIf : public QObject
{
    Q_OBJECT

public:
    // Results of connectBootloader, exchangeHeader and exchangeTransferInfo.
    enum EResult : qint32
    {
        E_RESULT_OK = 0,          // done: the caller runs the next step
        E_RESULT_FAILED = 1,      // failed: the caller shows its own box
        E_RESULT_CANCELED = 2,    // canceled or declined by the user
        E_RESULT_ERROR_SHOWN = 3  // failed; the handler told the user where there was anything to tell
    };

    ~CDownloadHandlerIf() override;

    // Brings one device into its boot program and holds the connection.
    // a_oDeviceName is used in the texts; a_oPortList are the ports to watch
    // when the device must be restarted by hand; a_oDeviceList the listed
    // devices that fit the flash file, possibly none. Returns an EResult.
    virtual int connectBootloader(QWidget* a_poParent, QString a_oDeviceName, TPortList a_oPortList,
                                  TDeviceList a_oDeviceList) = 0;
    // Ends the connection and releases what connectBootloader took. Called
    // once at the end of every job, also after a failed connectBootloader.
    virtual void disconnectBootloader(QWidget* a_poParent) = 0;
    // The magic of the boot program that answered ("QXBL", "BLUP"), 0 when
    // none has.
    virtual quint32 getBootloaderMagic() = 0;
    // Reads the device's header into a_poDeviceHeader, checks the file's
    // header against it, asks the user and hands the file's header over.
    // Returns an EResult.
    virtual int exchangeHeader(QWidget* a_poParent, QString a_oDeviceName, NFirmware::CHeader* a_poDeviceHeader,
                               const NFirmware::CHeader* a_poFileHeader, quint32 a_ui32BootloaderMagic) = 0;
    // Agrees the transfer parameters with the boot program. Returns an
    // EResult.
    virtual int exchangeTransferInfo(QWidget* a_poParent) = 0;
    // Transfers the file and tells the user the outcome; true when the
    // device was flashed.
    virtual bool sendData(QWidget* a_poParent, const NFirmware::CHeader* a_poFileHeader, QString a_oFileName) = 0;

    // Shared by both handlers; they use no state of the handler object.

    // Lets the user choose one of a_oDeviceList (at least one entry) and
    // stores its index in *a_piIndex. One device: index 0, nothing shown.
    // E_RESULT_OK, or E_RESULT_ERROR_SHOWN when the user canceled the choice
    // (after an error box; the index is then meaningless).
    int selectDevice(QWidget* a_poParent, const TDeviceList& a_oDeviceList, int* a_piIndex);
    // Has the connection thread open its port link to a_oPort and waits in a
    // progress dialog for its report. *a_piResult (0 on entry) is 0 when the
    // link is up, 2 when the user pressed Cancel (also in the pass in which
    // the link-up report arrived), else 1 (the thread could not open the
    // link). *a_piPortLinkState is the handler's variable
    // that its port-link slots set: -1 while pending, 1 up, 0 down.
    void connectPortLink(QWidget* a_poParent, const QString& a_oDeviceName, const QString& a_oPort, int* a_piResult,
                         int* a_piPortLinkState);
    // Compares the file's header with the device's and with the boot program
    // that answered (a_ui32BootloaderMagic). E_RESULT_OK: a_poMessageBox
    // holds the question the caller must ask (text, informative text and
    // icon set). E_RESULT_ERROR_SHOWN: the file was refused and an error box
    // shown; the caller discards a_poMessageBox unshown. Never talks to the
    // device and changes neither header.
    int checkFileAgainstDevice(QWidget* a_poParent, const QString& a_oDeviceName,
                               NFirmware::CHeader* a_poDeviceHeader, const NFirmware::CHeader* a_poFileHeader,
                               quint32 a_ui32BootloaderMagic, QMessageBox* a_poMessageBox);

protected:
    CDownloadHandlerIf() = default;
};

} // namespace NDownloadHandler

#endif
