#ifndef QFT_PEXO_WINDOW_FLASH_INPUT_LOCK_H
#define QFT_PEXO_WINDOW_FLASH_INPUT_LOCK_H

#include <QList>
#include <QObject>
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
// the window. No context menu opens in the window either, by mouse or by
// key, wherever it is asked for (disabled widgets pass the request on to the
// window, which would open its own). The window itself stays enabled: the
// flash's dialogs are its children and would be disabled with it, and their
// context menus are theirs. The window keeps repainting.
//
// The widget states that updateWidgetStates sets lie below the disabled
// containers and are left as they are, so a call of it during the flash
// cannot let input in, and the states it sets afterwards hold once the
// lock has ended. Ending re-enables only what it disabled and gives the
// keyboard focus back to the widget that had it when the lock began, where
// that widget can still take it; otherwise to the first widget of the
// window's focus chain that can. The window is not activated. GUI thread
// only.
class CFlashInputLock : public QObject
{
    Q_OBJECT

public:
    explicit CFlashInputLock(QMainWindow* a_poWindow);
    ~CFlashInputLock() override;
    CFlashInputLock(const CFlashInputLock&) = delete;
    CFlashInputLock& operator=(const CFlashInputLock&) = delete;

    // Gives a_poWidget of a_poWindow the keyboard focus where it can still
    // take it; otherwise, where the window has no focus widget, the first
    // widget of the window's focus chain that takes focus by tab, as
    // activating the window would. The window is not activated.
    static void giveFocus(QWidget* a_poWindow, QWidget* a_poWidget);

protected:
    bool eventFilter(QObject* a_poWatched, QEvent* a_poEvent) override;

private:
    // Enabled, shown and accepting focus in some way: setFocus would stick.
    static bool canTakeFocus(const QWidget* a_poWidget);

    QPointer<QMainWindow> m_poWindow;
    QList<QPointer<QWidget>> m_oDisabled;
    QPointer<QWidget> m_poFocus;
};

} // namespace NPexo

#endif
