#include "help/help_viewer.h"

#include <QByteArray>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace NHelp
{

CHelpViewer::CHelpViewer(const QString& a_oCollectionFile)
    : QObject(nullptr),
      m_oCollectionFile(a_oCollectionFile)
{
    connect(&m_oProcess, SIGNAL(started()), this, SLOT(onAssistantProcessStarted()));
    connect(&m_oProcess, SIGNAL(finished(int, QProcess::ExitStatus)), this, SLOT(onAssistantProcessFinished()));
    connect(&m_oProcess, SIGNAL(errorOccurred(QProcess::ProcessError)), this,
            SLOT(onAssistantProcessError(QProcess::ProcessError)));
}

// Closing is the owner's call: by the time static objects die there may be no
// event loop left to report the end.
CHelpViewer::~CHelpViewer()
{
    // Left running, QProcess would kill and wait for the child anyway; say so
    // plainly and keep its error signal from reaching a half-destroyed object.
    m_oProcess.disconnect(this);
}

void CHelpViewer::showPage(const QString& a_oUrl)
{
    if (m_oProcess.state() == QProcess::Running)
    {
        sendSetSource(a_oUrl);
        return;
    }
    if (!QFileInfo::exists(m_oCollectionFile))
    {
        QMessageBox::critical(nullptr, tr("Error"),
                              tr("No help available. The help collection file \"%1\" is missing.")
                                  .arg(m_oCollectionFile),
                              QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    // Set before start(): the start or its failure may be reported while
    // start() is still running.
    m_oPendingPage = a_oUrl;
    m_bStarted = true;
    // A second request while a start is under way only replaces the page.
    if (m_oProcess.state() == QProcess::Starting)
        return;
    m_oProcess.start(QStringLiteral("assistant"),
                     QStringList() << QStringLiteral("-enableRemoteControl") << QStringLiteral("-collectionFile")
                                   << m_oCollectionFile,
                     QIODevice::ReadWrite);
}

bool CHelpViewer::sendSetSource(const QString& a_oUrl)
{
    if (m_oProcess.state() != QProcess::Running)
        return false;
    return writeCommand(a_oUrl);
}

void CHelpViewer::close()
{
    if (m_oProcess.state() != QProcess::Running)
        return;
    // Cleared first: the termination reports a crash, which is no error here.
    m_bStarted = false;
    m_oProcess.terminate();
    m_oProcess.waitForFinished(5000);
}

void CHelpViewer::onAssistantProcessStarted()
{
    if (m_oPendingPage.isEmpty())
        return;
    if (m_oProcess.state() == QProcess::Running)
        writeCommand(m_oPendingPage);
    m_oPendingPage.clear();
}

void CHelpViewer::onAssistantProcessFinished()
{
}

void CHelpViewer::onAssistantProcessError(QProcess::ProcessError a_eError)
{
    if (!m_bStarted)
        return;
    QMessageBox::critical(nullptr, tr("Error"),
                          tr("Error %1 while running the help viewer (assistant).").arg(static_cast<int>(a_eError)),
                          QMessageBox::Ok, QMessageBox::NoButton);
}

bool CHelpViewer::writeCommand(const QString& a_oUrl)
{
    // Assistant reads one command per wake-up of its input and ends it at the
    // NUL: one write, no line feed.
    QByteArray oCommand = QByteArrayLiteral("setSource ") + a_oUrl.toLatin1();
    oCommand.append('\0');
    return m_oProcess.write(oCommand) == oCommand.size();
}

} // namespace NHelp
