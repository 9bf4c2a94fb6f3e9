/*
 * Provides the common form of the key dialogs, with a row for the serial number and one for the
 * key. Both rows start hidden, and a dialog built on it shows those it needs. initSerialNumber
 * fills the first from the device, and OK arrives in onButtonBoxAccepted.
 */
#include "accessctrl/access_ctrl_key_base.h"

#include "accesshandler/access_handler.h"
#include "serial/data_handler.h"
#include "utilities/bytes.h"

#include <QByteArray>

namespace NAccessCtrl
{

CAccessCtrlKeyBase::CAccessCtrlKeyBase(QWidget* a_poParent, NIgxt::CDeviceConstants& a_roDevice,
                                       quint16 a_ui16SerialNumberTag)
    : QDialog(a_poParent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
    , m_roDevice(a_roDevice)
    , m_poAccessHandler(NAccessHandler::CAccessHandler::instance())
    , m_ui16SerialNumberTag(a_ui16SerialNumberTag)
{
    // Has to run first: it creates the widgets that the hide calls and the connect below use.
    setupUi(this);
    hideSerialNumber();
    hideKey();
    // After setupUi: the form's own connection to accept() comes first, so
    // the dialog has closed before the handler shows its box.
    connect(m_oButtonBox, SIGNAL(accepted()), this, SLOT(onButtonBoxAccepted()));
}

CAccessCtrlKeyBase::~CAccessCtrlKeyBase()
{
    // The button box still exists here, as child widgets are deleted later, in the QWidget
    // destructor.
    disconnect(m_oButtonBox, SIGNAL(accepted()), this, SLOT(onButtonBoxAccepted()));
}

void CAccessCtrlKeyBase::hideSerialNumber()
{
    m_oLabelSerialNumber->hide();
    m_oLineEditSerialNumber->hide();
}

void CAccessCtrlKeyBase::hideKey()
{
    m_oLabelKey->hide();
    m_oLineEditKey->hide();
}

void CAccessCtrlKeyBase::showSerialNumber()
{
    m_oLabelSerialNumber->show();
    m_oLineEditSerialNumber->show();
}

void CAccessCtrlKeyBase::showKey()
{
    m_oLabelKey->show();
    m_oLineEditKey->show();
}

bool CAccessCtrlKeyBase::initSerialNumber()
{
    // Set before the read, so the field stays locked even when the read fails.
    m_oLineEditSerialNumber->setReadOnly(true);
    QByteArray oBytes;
    if (!NDataHandler::CDataHandler::read(m_ui16SerialNumberTag, m_roDevice.getSerialNumberLength(), &oBytes))
    {
        // Clears the field, so a failed read leaves no earlier number on display.
        m_oLineEditSerialNumber->setText(QString());
        return false;
    }
    m_oLineEditSerialNumber->setText(NUtilities::bytesToString(oBytes));
    return true;
}

} // namespace NAccessCtrl
