#include "utilities/named_values.h"

#include <QDebug>

#include <cmath>

namespace NUtilities
{

namespace
{

bool valuesMatch(double a_dA, double a_dB)
{
    return std::fabs(a_dA - a_dB) < 1e-6;
}

} // namespace

CNamedValues::CNamedValues() = default;

CNamedValues::~CNamedValues() = default;

void CNamedValues::addValue(const QString& a_roName, double a_dValue)
{
    if (containsName(a_roName) || containsValue(a_dValue))
    {
        qDebug() << "CNamedValues::addValue - value/name already in list" << a_dValue << a_roName;
        return;
    }
    m_values.append(TNamedValue {a_roName, a_dValue});
}

double CNamedValues::getValue(const QString& a_roName) const
{
    for (const TNamedValue& roEntry : m_values)
    {
        if (roEntry.name == a_roName)
            return roEntry.value;
    }
    qDebug() << "CNamedValues::getValue - name not in list" << a_roName;
    return 0.0;
}

QString CNamedValues::getName(double a_dValue) const
{
    for (const TNamedValue& roEntry : m_values)
    {
        if (valuesMatch(roEntry.value, a_dValue))
            return roEntry.name;
    }
    qDebug() << "CNamedValues::getName - value not in list" << a_dValue;
    return QString();
}

bool CNamedValues::containsName(const QString& a_roName) const
{
    for (const TNamedValue& roEntry : m_values)
    {
        if (roEntry.name == a_roName)
            return true;
    }
    return false;
}

bool CNamedValues::containsValue(double a_dValue) const
{
    for (const TNamedValue& roEntry : m_values)
    {
        if (valuesMatch(roEntry.value, a_dValue))
            return true;
    }
    return false;
}

QStringList CNamedValues::getNames() const
{
    QStringList oNames;
    for (const TNamedValue& roEntry : m_values)
        oNames.append(roEntry.name);
    return oNames;
}

} // namespace NUtilities
