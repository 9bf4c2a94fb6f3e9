#pragma once

#include <QProgressDialog>

class QCloseEvent;

namespace NDownloadHandler
{

// The progress dialog of a step that cannot be stopped half-way: it has no
// Cancel button, and the user can neither end nor hide it. Escape, the
// window's close button, a window manager's close and close() all leave it
// up, and it never resets or hides itself at its maximum: only its step
// ends it, with hide() or by destroying it. Add no Cancel button to it.
// GUI thread only.
class CBusyDialog : public QProgressDialog
{
public:
    explicit CBusyDialog(QWidget* a_poParent, Qt::WindowFlags a_oFlags = Qt::WindowFlags());

    // Escape ends up here: the dialog stays.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* a_poEvent) override;
};

} // namespace NDownloadHandler
