#ifndef QFT_HELP_HELP_H
#define QFT_HELP_HELP_H

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class QEvent;
class QWidget;

namespace NHelp
{

class CHelpViewer;

// The help page shown where no topic matches: the general page of the
// program's help collection.
extern const QString START_PAGE;

// The process-wide context help. Registered widgets carry a help topic; the
// help key (QKeySequence::HelpContents) over one of them shows the page that
// the topic map (":/help/context_topic_links") links to the most specific
// known prefix of the widget's topic path, else START_PAGE, in the help viewer.
// GUI thread only.
class CHelp : public QObject
{
    Q_OBJECT

public:
    // The program's one object, built by the first call, which must come after
    // NPexo::CGlobal::initialize and after the default locale is set: it picks
    // the help collection for that locale.
    static CHelp* instance();

    // Picks the collection and reads the topic map. The program uses
    // instance(); other objects serve tests.
    CHelp();
    ~CHelp() override;

    // A widget already registered keeps its topic and base flag. An empty
    // topic removes the widget's own topic; a base widget ends topic paths.
    void registerWidget(QWidget* a_poWidget, const QString& a_oTopic, bool a_bIsBase);
    void unregisterWidget(QWidget* a_poWidget);
    QSet<QWidget*> registeredWidgets() const;

    // The dotted topic path of an object: the topics of the object and its
    // ancestors up to the nearest base, outermost first; untopiced objects add
    // nothing.
    static QString helpTopic(QObject* a_poObject);
    // Changes a widget's own topic and emits contextChanged for it and for its
    // registered descendants below it (not past a base).
    void setHelpTopic(QWidget* a_poWidget, const QString& a_oTopic);

    void showHelp(QObject* a_poObject);
    void showStartPage();
    void showPage(const QString& a_oUrl);
    void closeHelpViewer();

    // The help key over a registered widget: shows its help and is consumed.
    bool eventFilter(QObject* a_poWatched, QEvent* a_poEvent) override;

signals:
    void widgetRegistered(QWidget* a_poWidget);
    void widgetUnregistered(QWidget* a_poWidget);
    void contextChanged(QWidget* a_poWidget);

protected slots:
    void onObjectDestroyed(QObject* a_poObject);

private:
    void init();
    void loadTopicLinks();
    void removeWidget(QObject* a_poObject);

    CHelpViewer* m_poHelpViewer = nullptr;
    QSet<QWidget*> m_oRegisteredWidgets;
    QHash<QString, QString> m_oTopicLinks;
};

} // namespace NHelp

#endif
