#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_KEY_BASE_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_KEY_BASE_H

#include "firmware/device_constants.h"
#include "ui_access_ctrl_key_dialog.h"

#include <QDialog>
#include <QWidget>
#include <QtGlobal>

namespace NAccessHandler
{
class CAccessHandler;
}

namespace NAccessCtrl
{

// The modal dialog behind the two reset-all-PINs key dialogs: a key row and
// a serial-number row, both hidden until a derived dialog shows them.
// Created on the caller's stack and run with exec(); its result carries no
// outcome, the dialog reports that itself in a message box.
//
// OK first closes the dialog through the form's own connection and then
// runs onButtonBoxAccepted(), so any box it shows appears after the dialog
// has closed. GUI thread only; every device request blocks until the data
// channel has the answer or gives up.
class CAccessCtrlKeyBase : public QDialog, public Ui::CAccessCtrlKeyDialog
{
    Q_OBJECT

public:
    // a_roDevice is not owned and must outlive the dialog.
    // a_ui16SerialNumberTag: the device tag that holds the serial number.
    CAccessCtrlKeyBase(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice, quint16 a_ui16SerialNumberTag);
    ~CAccessCtrlKeyBase() override;

protected slots:
    virtual void onButtonBoxAccepted() = 0;
    void hideSerialNumber();
    void hideKey();
    void showSerialNumber();
    void showKey();
    // Reads getSerialNumberLength() bytes of the serial-number tag into the
    // (read-only) serial-number edit, as text up to the first zero byte.
    // False, with the edit emptied, when the read fails.
    bool initSerialNumber();

protected:
    NIgxt::CDeviceConstants& m_roDevice;
    NAccessHandler::CAccessHandler* m_poAccessHandler;
    quint16 m_ui16SerialNumberTag;
};

} // namespace NAccessCtrl

#endif
