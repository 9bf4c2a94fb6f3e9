/*
 * Sets up a progress dialog as the busy window of a wait and leaves it showing; closing it and
 * restoring the parent's cursor are up to the caller.
 */
#include "downloadhandler/wait_dialog.h"

#include "downloadhandler/download_handler_if.h"

#include <QProgressDialog>
#include <QWidget>

namespace NDownloadHandler
{

void showWaitDialog(QProgressDialog& a_roDialog, QWidget* a_poParent, const QString& a_oLabel)
{
    a_roDialog.setWindowTitle(CDownloadHandlerIf::tr("Wait..."));
    a_roDialog.setLabelText(a_oLabel);
    a_roDialog.setMinimumDuration(2000);
    a_roDialog.setWindowModality(Qt::ApplicationModal);
    a_roDialog.setRange(0, 0);
    a_roDialog.show();
    if (a_poParent != nullptr)
    {
        a_poParent->setCursor(Qt::WaitCursor);
    }
}

} // namespace NDownloadHandler
