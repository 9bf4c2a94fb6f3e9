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
    // Disabling the containers took the focus away, and nothing else gives
    // it back: a keyboard user would have to click into the window first.
    if (!m_poWindow.isNull())
        giveFocus(m_poWindow, m_poFocus);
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

void CFlashInputLock::giveFocus(QWidget* a_poWindow, QWidget* a_poWidget)
{
    // setFocus does not activate the window; an inactive one gets the focus
    // widget for when it is activated again.
    if (canTakeFocus(a_poWidget) && a_poWidget->window() == a_poWindow) {
        a_poWidget->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (a_poWindow->focusWidget() != nullptr)
        return;
    for (QWidget* poWidget = a_poWindow->nextInFocusChain(); poWidget != a_poWindow;
         poWidget = poWidget->nextInFocusChain()) {
        if (poWidget->window() == a_poWindow && canTakeFocus(poWidget) && (poWidget->focusPolicy() & Qt::TabFocus)) {
            poWidget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace NPexo
