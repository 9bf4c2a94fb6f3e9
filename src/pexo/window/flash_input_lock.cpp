#include "pexo/window/flash_input_lock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace NPexo
{

CFlashInputLock::CFlashInputLock(QMainWindow* a_poWindow)
    : m_poWindow(a_poWindow),
      m_poFocus(a_poWindow->focusWidget())
{
    QList<QWidget*> oContainers = {a_poWindow->centralWidget(), a_poWindow->menuBar()};
    // Only the window's own tool bars: a dialog's children are no business
    // of the lock.
    for (QToolBar* poToolBar : a_poWindow->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        oContainers << poToolBar;
    for (QWidget* poWidget : oContainers) {
        if (poWidget == nullptr || !poWidget->isEnabled())
            continue;
        poWidget->setEnabled(false);
        m_oDisabled << poWidget;
    }
    // On the application: a context-menu request goes to the widget under
    // the mouse or with the focus and climbs to the window from there, and
    // the status bar and its children are not disabled.
    qApp->installEventFilter(this);
}

CFlashInputLock::~CFlashInputLock()
{
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& roWidget : m_oDisabled) {
        if (!roWidget.isNull())
            roWidget->setEnabled(true);
    }
    giveFocusBack();
}

bool CFlashInputLock::canTakeFocus(const QWidget* a_poWidget)
{
    return a_poWidget != nullptr && a_poWidget->isEnabled() && a_poWidget->isVisible() &&
           a_poWidget->focusPolicy() != Qt::NoFocus;
}

bool CFlashInputLock::eventFilter(QObject* a_poWatched, QEvent* a_poEvent)
{
    if (a_poEvent->type() == QEvent::ContextMenu && a_poWatched->isWidgetType() && !m_poWindow.isNull() &&
        static_cast<QWidget*>(a_poWatched)->window() == m_poWindow) {
        // Accepted, so that it climbs no further.
        a_poEvent->accept();
        return true;
    }
    return QObject::eventFilter(a_poWatched, a_poEvent);
}

void CFlashInputLock::giveFocusBack()
{
    // Disabling the containers took the focus away, and nothing else gives
    // it back: a keyboard user would have to click into the window first.
    // setFocus does not activate the window; an inactive one gets the focus
    // widget for when it is activated again.
    if (m_poWindow.isNull())
        return;
    if (canTakeFocus(m_poFocus) && m_poFocus->window() == m_poWindow) {
        m_poFocus->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (m_poWindow->focusWidget() != nullptr)
        return;
    // As activating a window without a focus widget does: the first widget
    // of its focus chain that takes focus by tab.
    for (QWidget* poWidget = m_poWindow->nextInFocusChain(); poWidget != m_poWindow;
         poWidget = poWidget->nextInFocusChain()) {
        if (poWidget->window() == m_poWindow && canTakeFocus(poWidget) && (poWidget->focusPolicy() & Qt::TabFocus)) {
            poWidget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace NPexo
