#ifndef QFT_PEXO_WINDOW_FLASH_INPUT_LOCK_H
#define QFT_PEXO_WINDOW_FLASH_INPUT_LOCK_H

#include <QList>
#include <QPointer>
#include <QWidget>

class QMainWindow;

namespace NPexo
{

// Holds a main window's input for the whole of a flash: while it lives, the
// window's central widget, menu bar and tool bars are disabled, so that no
// button, box, edit, menu or tool button takes input and no shortcut of the
// window's actions fires (an action's shortcut needs an enabled widget that
// shows it), also between the flash's dialogs, when no modal dialog blocks
// the window. The window itself stays enabled: the flash's dialogs are its
// children and would be disabled with it. The window keeps repainting.
//
// The widget states that updateWidgetStates sets lie below the disabled
// containers and are left as they are, so a call of it during the flash
// cannot let input in, and the states it sets afterwards hold once the
// lock has ended. Ending re-enables only what it disabled. GUI thread only.
class CFlashInputLock
{
public:
    explicit CFlashInputLock(QMainWindow* a_poWindow);
    ~CFlashInputLock();
    CFlashInputLock(const CFlashInputLock&) = delete;
    CFlashInputLock& operator=(const CFlashInputLock&) = delete;

private:
    QList<QPointer<QWidget>> m_oDisabled;
};

} // namespace NPexo

#endif
