#ifndef QFT_HELP_HELP_VIEWER_H
#define QFT_HELP_HELP_VIEWER_H

#include <QObject>
#include <QProcess>
#include <QString>

namespace NHelp
{

// Shows help pages in Qt Assistant ("assistant", found through PATH), started
// on one collection file and driven through its standard input. At most one
// viewer process. GUI thread only; the process signals arrive through its
// event loop. Call close() before deleting the object: the destructor does not.
class CHelpViewer : public QObject
{
    Q_OBJECT

public:
    explicit CHelpViewer(const QString& a_oCollectionFile);
    ~CHelpViewer() override;

    // Sends the page to a running viewer, or starts one and sends the page once
    // it has started (a later call before that replaces the page). A missing
    // collection file gives an "Error" box and starts nothing.
    void showPage(const QString& a_oUrl);
    // Writes "setSource <url>" and one NUL in one write to a running viewer.
    // False when none runs or the write fell short.
    bool sendSetSource(const QString& a_oUrl);
    // Ends a running viewer (waits up to 5000 ms) without an error box.
    void close();

private slots:
    void onAssistantProcessStarted();
    void onAssistantProcessFinished();
    void onAssistantProcessError(QProcess::ProcessError a_eError);

private:
    bool writeCommand(const QString& a_oUrl);

    QString m_oCollectionFile;
    QProcess m_oProcess;
    QString m_oPendingPage;
    bool m_bStarted = false;
};

} // namespace NHelp

#endif
