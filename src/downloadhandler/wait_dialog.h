#pragma once

#include <QString>

class QProgressDialog;
class QWidget;

namespace NDownloadHandler
{

// Shows a_roDialog the way every wait of a flash step shows its dialog:
// titled "Wait...", labelled a_oLabel, without a range (a busy bar),
// application modal, appearing after 2000 ms; and the wait cursor on
// a_poParent when there is one. GUI thread only.
void showWaitDialog(QProgressDialog& a_roDialog, QWidget* a_poParent, const QString& a_oLabel);

} // namespace NDownloadHandler
