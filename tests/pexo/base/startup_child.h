#ifndef QFT_TESTS_PEXO_BASE_STARTUP_CHILD_H
#define QFT_TESTS_PEXO_BASE_STARTUP_CHILD_H

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The start-up steps run in a child process: they read the process's own
// arguments, program directory, locale and settings store, and a failed
// version check aborts. The child is this test binary, started with
// QFT_CHILD_MODE set; it answers every box with its only button and prints
// what it saw as "key=value" lines.
namespace NStartupTest
{

int runChild(const QByteArray& a_oMode, int a_iArgc, char** a_ppcArgv);

struct CChildResult
{
    bool m_bFinished = false;
    bool m_bCrashed = false;
    int m_iExitCode = -1;
    QMap<QString, QStringList> m_oValues; // key -> values in output order
    QByteArray m_oOutput;
    QByteArray m_oError;

    QString value(const QString& a_oKey) const { return m_oValues.value(a_oKey).value(0); }
};

// Runs a_oProgram (a copy of this binary or the binary itself) as child.
CChildResult runChildProcess(const QString& a_oProgram, const QByteArray& a_oMode,
                             const QStringList& a_oArguments, const QProcessEnvironment& a_oEnvironment);

} // namespace NStartupTest

#endif
