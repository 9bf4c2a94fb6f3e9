#include "pexo/window/flash_input_lock.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace NPexo
{

CFlashInputLock::CFlashInputLock(QMainWindow* a_poWindow)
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
}

CFlashInputLock::~CFlashInputLock()
{
    for (const QPointer<QWidget>& roWidget : m_oDisabled) {
        if (!roWidget.isNull())
            roWidget->setEnabled(true);
    }
}

} // namespace NPexo
