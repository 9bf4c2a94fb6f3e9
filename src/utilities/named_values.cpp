/*
 * Looks up names and values in one list by linear search, in the order of addition. addValue keeps
 * both sides unique, so a name or a value leads to at most one stored entry by the same
 * comparison. Failed lookups and refused additions are reported through qDebug and not to the
 * caller.
 */
#include "utilities/named_values.h"

#include <QDebug>

#include <cmath>

namespace NUtilities
{

namespace
{

// 1.0 and 1.0000005 match, 1.0 and 1.00001 do not. NaN matches nothing, not even itself.
bool valuesMatch(double a_dA, double a_dB)
{
    return std::fabs(a_dA - a_dB) < 1e-6;
}

// The first entry, in order of addition, with this name or a matching value.
const TNamedValue* findName(const QList<TNamedValue>& a_roValues, const QString& a_roName)
{
    for (const TNamedValue& roEntry : a_roValues)
    {
        if (roEntry.name == a_roName)
            return &roEntry;
    }
    return nullptr;
}

const TNamedValue* findValue(const QList<TNamedValue>& a_roValues, double a_dValue)
{
    for (const TNamedValue& roEntry : a_roValues)
    {
        if (valuesMatch(roEntry.value, a_dValue))
            return &roEntry;
    }
    return nullptr;
}

} // namespace

CNamedValues::CNamedValues() = default;

CNamedValues::~CNamedValues() = default;

void CNamedValues::addValue(const QString& a_roName, double a_dValue)
{
    // One match is enough to refuse the whole entry; the stored one stays as it was.
    if (containsName(a_roName) || containsValue(a_dValue))
    {
        qDebug() << "CNamedValues::addValue - value/name already in list" << a_dValue << a_roName;
        return;
    }
    m_values.append(TNamedValue {a_roName, a_dValue});
}

double CNamedValues::getValue(const QString& a_roName) const
{
    if (const TNamedValue* poEntry = findName(m_values, a_roName))
        return poEntry->value;
    qDebug() << "CNamedValues::getValue - name not in list" << a_roName;
    // A stored value may also be 0.0; containsName tells the two cases apart.
    return 0.0;
}

QString CNamedValues::getName(double a_dValue) const
{
    if (const TNamedValue* poEntry = findValue(m_values, a_dValue))
        return poEntry->name;
    qDebug() << "CNamedValues::getName - value not in list" << a_dValue;
    return QString();
}

bool CNamedValues::containsName(const QString& a_roName) const
{
    return findName(m_values, a_roName) != nullptr;
}

bool CNamedValues::containsValue(double a_dValue) const
{
    return findValue(m_values, a_dValue) != nullptr;
}

QStringList CNamedValues::getNames() const
{
    QStringList oNames;
    for (const TNamedValue& roEntry : m_values)
        oNames.append(roEntry.name);
    return oNames;
}

} // namespace NUtilities
