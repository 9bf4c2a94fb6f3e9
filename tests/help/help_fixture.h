#ifndef QFT_TESTS_HELP_HELP_FIXTURE_H
#define QFT_TESTS_HELP_HELP_FIXTURE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace NHelpTest
{

// Puts the fake "assistant" first in PATH for one test and reads what it
// logged: each start's arguments and every byte written to its input.
class CFakeAssistant
{
public:
    CFakeAssistant();
    ~CFakeAssistant();

    QList<QStringList> starts() const; // arguments of each start
    QByteArray input() const;
    // Waits (bounded) until the input holds a_iCount NUL-terminated commands.
    bool waitForCommands(int a_iCount, int a_iTimeoutMs = 5000) const;
    QList<QByteArray> commands() const;

private:
    QTemporaryDir m_oLog;
    QByteArray m_oOldPath;
};

// A PATH in which no "assistant" can be found.
class CNoAssistant
{
public:
    CNoAssistant();
    ~CNoAssistant();

private:
    QTemporaryDir m_oEmpty;
    QByteArray m_oOldPath;
};

// The build's collection for a language, and the one CHelp picks.
QString collectionFile(const QString& a_oLanguage);

} // namespace NHelpTest

#endif
