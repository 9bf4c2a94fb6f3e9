/*
 * Gives a test control over which help viewer program the process can start. Each of the two
 * classes saves PATH when built, replaces it and puts it back when destroyed, so the object must
 * exist before the viewer is started. The fake program reports back through files in a temporary
 * directory, which the reading methods parse afresh on each call.
 */
#include "help_fixture.h"

#include "pexo/base/pexo_global.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace NHelpTest
{

namespace
{

QByteArray readFile(const QString& a_oPath)
{
    QFile oFile(a_oPath);
    // A log file that cannot be opened reads as empty, so a test can poll before the fake has
    // written anything.
    if (!oFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return oFile.readAll();
}

} // namespace

CFakeAssistant::CFakeAssistant()
    : m_oOldPath(qgetenv("PATH"))
{
    qputenv("FAKE_ASSISTANT_LOG", m_oLog.path().toLocal8Bit());
    qputenv("PATH", qgetenv("QFT_FAKE_ASSISTANT_DIR") + ":" + m_oOldPath);
}

CFakeAssistant::~CFakeAssistant()
{
    qputenv("PATH", m_oOldPath);
}

QList<QStringList> CFakeAssistant::starts() const
{
    QList<QStringList> oStarts;
    const QStringList oLines = QString::fromUtf8(readFile(m_oLog.filePath("args"))).split('\n');
    for (const QString& roLine : oLines)
    {
        if (roLine == "--start--")
            oStarts.append(QStringList());
        else if (!oStarts.isEmpty() && !roLine.isEmpty())
            oStarts.last().append(roLine);
    }
    return oStarts;
}

QByteArray CFakeAssistant::input() const
{
    return readFile(m_oLog.filePath("stdin"));
}

bool CFakeAssistant::waitForCommands(int a_iCount, int a_iTimeoutMs) const
{
    // qWaitFor keeps the event loop running between checks, which a QProcess in this same process
    // needs in order to make progress.
    return QTest::qWaitFor([&]() { return input().count('\0') >= a_iCount; }, a_iTimeoutMs);
}

QList<QByteArray> CFakeAssistant::commands() const
{
    QList<QByteArray> oCommands = input().split('\0');
    // "a\0b\0" splits into "a", "b" and an empty tail. Empty input still gives one empty element,
    // so there is something to remove.
    oCommands.removeLast(); // behind the last NUL
    return oCommands;
}

CNoAssistant::CNoAssistant()
    : m_oOldPath(qgetenv("PATH"))
{
    qputenv("PATH", m_oEmpty.path().toLocal8Bit());
}

CNoAssistant::~CNoAssistant()
{
    qputenv("PATH", m_oOldPath);
}

QString collectionFile(const QString& a_oLanguage)
{
    const NPexo::CGlobal* poGlobal = NPexo::CGlobal::instance();
    // With "en", "pexo_0_0_1_%2.qhc" becomes "pexo_0_0_1_en.qhc".
    return poGlobal->helpPath() + "/" + poGlobal->helpCollectionFileName().replace("%2", a_oLanguage);
}

} // namespace NHelpTest
