#ifndef QFT_ACCESSCTRL_ACCESS_CTRL_PIN_LEVEL_H
#define QFT_ACCESSCTRL_ACCESS_CTRL_PIN_LEVEL_H

#include <QMap>
#include <QObject>
#include <QString>

namespace NAccessCtrl
{

// The display names of the device PIN levels, translated once in the
// context "NAccessCtrl::CAccessCtrlPinLevel" when the table is first used:
// install the translators before that. GUI thread only.
class CAccessCtrlPinLevel : public QObject
{
    Q_OBJECT
public:
    // One name.
    class CPinLevel
    {
    public:
        CPinLevel() = default;
        explicit CPinLevel(const QString& a_roName)
            : m_oName(a_roName)
        {
        }
        CPinLevel(const CPinLevel& a_roOther) = default;
        CPinLevel& operator=(const CPinLevel& a_roOther) = default;
        virtual ~CPinLevel() = default;

        const QString& getName() const { return m_oName; }

    private:
        QString m_oName;
    };

    static CAccessCtrlPinLevel* instance();

    ~CAccessCtrlPinLevel() override = default;

    // The name of exactly that level, else "Invalid". The reference stays
    // valid while the table lives (to process exit).
    const QString& getPinLevel(const int& a_riLevel) const;

private:
    CAccessCtrlPinLevel();

    QMap<int, CPinLevel> m_oNames;
    CPinLevel m_oDefault;
};

} // namespace NAccessCtrl

#endif
