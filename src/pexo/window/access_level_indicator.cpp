/*
 * Puts a label into the status bar, fills it with the current level's name and then rewrites it on
 * each change signal.
 */
#include "pexo/window/access_level_indicator.h"

#include <QLabel>
#include <QStatusBar>

namespace NPexo
{

CAccessLevelIndicator::CAccessLevelIndicator(QStatusBar* a_poStatusBar, QObject* parent)
    : QObject(parent),
      m_poLabel(new QLabel)
{
    m_poLabel->setMargin(2);
    // The status bar becomes the label's parent here and deletes it.
    a_poStatusBar->addPermanentWidget(m_poLabel, 0);
    CAccessLevel* poAccessLevel = CAccessLevel::instance();
    m_poLabel->setText(poAccessLevel->name(poAccessLevel->accessLevel()));
    // These strings are matched as text at run time, so the NPexo:: prefix must match the
    // declarations.
    connect(poAccessLevel, SIGNAL(accessLevelChanged(NPexo::CAccessLevel::EAccessLevel)), this,
            SLOT(onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel)));
}

CAccessLevelIndicator::~CAccessLevelIndicator() = default;

// Shows the name of the given level without changing the level itself.
void CAccessLevelIndicator::updateLabel(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel)
{
    m_poLabel->setText(CAccessLevel::instance()->name(a_eAccessLevel));
}

void CAccessLevelIndicator::onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel)
{
    m_poLabel->setText(CAccessLevel::instance()->name(a_eAccessLevel));
}

} // namespace NPexo
