#ifndef QFT_UTILITIES_NAMED_VALUES_H
#define QFT_UTILITIES_NAMED_VALUES_H

#include <QList>
#include <QString>
#include <QStringList>

namespace NUtilities
{

struct TNamedValue
{
    QString name;
    double value = 0.0;
};

// Two-way table of unique names and unique values; values match within an
// absolute tolerance of 1e-6. Entries are never removed or changed.
class CNamedValues
{
public:
    CNamedValues();
    virtual ~CNamedValues();

    void addValue(const QString& a_roName, double a_dValue);
    double getValue(const QString& a_roName) const;
    QString getName(double a_dValue) const;
    bool containsName(const QString& a_roName) const;
    bool containsValue(double a_dValue) const;
    QStringList getNames() const;

private:
    QList<TNamedValue> m_values;
};

} // namespace NUtilities

#endif
