#ifndef QFT_TESTS_UTILITIES_TEST_HELPERS_H
#define QFT_TESTS_UTILITIES_TEST_HELPERS_H

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <QtGlobal>

#include <ostream>
#include <vector>

#include "common/qstring_print.h"

// Sets the default locale for one scope, so the machine's own locale never
// decides an outcome.
class CLocaleScope
{
public:
    explicit CLocaleScope(const QLocale& a_roLocale)
        : m_oPrevious(QLocale())
    {
        QLocale::setDefault(a_roLocale);
    }
    ~CLocaleScope()
    {
        QLocale::setDefault(m_oPrevious);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

    static QLocale english()
    {
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    static QLocale german()
    {
        return QLocale(QLocale::German, QLocale::Germany);
    }

private:
    QLocale m_oPrevious;
};

// A translator that answers every lookup of one context with a marked text
// and remembers what it was asked, to show which texts are translatable.
class CRecordingTranslator : public QTranslator
{
public:
    struct TLookup
    {
        QString oContext;
        QString oSource;
        QString oDisambiguation;
    };

    explicit CRecordingTranslator(const QString& a_roContext)
        : m_oContext(a_roContext)
    {
    }

    bool isEmpty() const override
    {
        return false;
    }

    QString translate(const char* a_pcContext, const char* a_pcSource, const char* a_pcDisambiguation,
        int /*a_iN*/) const override
    {
        m_oLookups.push_back({QString(a_pcContext), QString(a_pcSource), QString(a_pcDisambiguation)});
        if (QString(a_pcContext) != m_oContext)
            return QString();
        const QString oSource(a_pcSource);
        if (oSource.contains('%'))
            return oSource; // keep format markers usable
        return QString("[") + oSource + QString("]");
    }

    mutable std::vector<TLookup> m_oLookups;

private:
    QString m_oContext;
};

#endif
