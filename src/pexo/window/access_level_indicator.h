#ifndef QFT_PEXO_WINDOW_ACCESS_LEVEL_INDICATOR_H
#define QFT_PEXO_WINDOW_ACCESS_LEVEL_INDICATOR_H

#include <QObject>

#include "pexo/base/access_level.h"

class QLabel;
class QStatusBar;

namespace NPexo
{

// A status-bar label that shows the display name of the current tool access
// level and follows its changes. The status bar owns the label; it stays
// there after the indicator is gone, no longer following the level.
class CAccessLevelIndicator : public QObject
{
    Q_OBJECT

public:
    CAccessLevelIndicator(QStatusBar* a_poStatusBar, QObject* parent);
    ~CAccessLevelIndicator() override;

    void updateLabel(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel);

private slots:
    void onAccessLevelChanged(NPexo::CAccessLevel::EAccessLevel a_eAccessLevel);

private:
    QLabel* m_poLabel;
};

} // namespace NPexo

#endif
