#include "downloadhandler/busy_dialog.h"

#include <QCloseEvent>

namespace NDownloadHandler
{

CBusyDialog::CBusyDialog(QWidget* a_poParent, Qt::WindowFlags a_oFlags) : QProgressDialog(a_poParent, a_oFlags)
{
    // Without a Cancel button there is no Escape shortcut that would cancel
    // and hide the dialog.
    setCancelButton(nullptr);
    setAutoReset(false);
    setAutoClose(false);
}

void CBusyDialog::reject()
{
    // The step runs on whatever the user presses; a hidden dialog would only
    // leave the window open to input in the middle of it.
}

void CBusyDialog::closeEvent(QCloseEvent* a_poEvent)
{
    // QProgressDialog would cancel and hide itself; nothing reads a cancel
    // of a dialog without a Cancel button.
    a_poEvent->ignore();
}

} // namespace NDownloadHandler
