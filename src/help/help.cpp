/*
 * Ties help topics to widgets as dynamic properties and turns a press of the help key into a page
 * in the viewer. Construction registers the topic map resource, picks a collection file for the
 * locale and reads the map into m_oTopicLinks. A key press then runs from eventFilter to showHelp,
 * which builds the dotted path with helpTopic, shortens it until the map knows it and hands the
 * link to CHelpViewer. Registration decides which widgets get the event filter, while topics are
 * read from the whole parent chain, registered or not.
 */
#include "help/help.h"

#include "help/help_viewer.h"
#include "pexo/base/pexo_global.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QTextStream>
#include <QVariant>
#include <QWidget>

// The topic map lives in this static library; its resource must be
// registered by hand (outside any namespace, as Q_INIT_RESOURCE requires).
static void initHelpTopicResource()
{
    Q_INIT_RESOURCE(help_topics);
}

namespace NHelp
{

const QString START_PAGE = QStringLiteral("qthelp://example.quilmoran.pexo.general/doc/pexo_general.htm");

namespace
{

// Both are dynamic properties of the widget itself, so they stay on it after unregisterWidget.
// Setting one to an invalid QVariant removes it, which is how "no topic" is stored.
const char* const PROPERTY_TOPIC = "helpTopic";
const char* const PROPERTY_BASE = "helpTopicBase";
const char* const TOPIC_MAP = ":/help/context_topic_links";

} // namespace

CHelp* CHelp::instance()
{
    static CHelp s_oInstance;
    return &s_oInstance;
}

CHelp::CHelp()
    : QObject(nullptr)
{
    // Must come before loadTopicLinks, which opens the map under the ":/" path that this call
    // makes available.
    initHelpTopicResource();
    init();
    loadTopicLinks();
}

CHelp::~CHelp()
{
    delete m_poHelpViewer;
}

void CHelp::registerWidget(QWidget* a_poWidget, const QString& a_oTopic, bool a_bIsBase)
{
    if (a_poWidget == nullptr || m_oRegisteredWidgets.contains(a_poWidget))
        return;
    a_poWidget->setProperty(PROPERTY_TOPIC, a_oTopic.isEmpty() ? QVariant() : QVariant(a_oTopic));
    if (a_bIsBase)
        a_poWidget->setProperty(PROPERTY_BASE, true);
    else if (a_poWidget->property(PROPERTY_BASE).isValid())
        a_poWidget->setProperty(PROPERTY_BASE, QVariant());
    a_poWidget->installEventFilter(this);
    connect(a_poWidget, SIGNAL(destroyed(QObject*)), this, SLOT(onObjectDestroyed(QObject*)));
    // Inserted before the signal, so that a slot calling registeredWidgets() already finds the
    // widget.
    m_oRegisteredWidgets.insert(a_poWidget);
    emit widgetRegistered(a_poWidget);
}

void CHelp::unregisterWidget(QWidget* a_poWidget)
{
    removeWidget(a_poWidget);
}

QSet<QWidget*> CHelp::registeredWidgets() const
{
    return m_oRegisteredWidgets;
}

// Recurses up the parent chain and joins the parts on the way back. With a base of topic "flash",
// a group without a topic and a button "start", the button gives "flash.start" and the group
// "flash". A base returns its own topic even when that is empty, and its parents are not asked.
QString CHelp::helpTopic(QObject* a_poObject)
{
    if (a_poObject == nullptr)
        return QString();
    QString oOwn = a_poObject->property(PROPERTY_TOPIC).toString();
    const QVariant oBase = a_poObject->property(PROPERTY_BASE);
    if (oBase.isValid() && oBase.toBool())
        return oOwn;
    if (a_poObject->parent() != nullptr)
    {
        const QString oParentPath = helpTopic(a_poObject->parent());
        if (!oParentPath.isEmpty())
            oOwn = oOwn.isEmpty() ? oParentPath : oParentPath + QLatin1Char('.') + oOwn;
    }
    return oOwn;
}

void CHelp::setHelpTopic(QWidget* a_poWidget, const QString& a_oTopic)
{
    if (a_poWidget == nullptr)
        return;
    const QVariant oCurrent = a_poWidget->property(PROPERTY_TOPIC);
    if (oCurrent.isValid())
    {
        if (oCurrent.toString() == a_oTopic)
            return;
        a_poWidget->setProperty(PROPERTY_TOPIC, a_oTopic.isEmpty() ? QVariant() : QVariant(a_oTopic));
    }
    else
    {
        if (a_oTopic.isEmpty())
            return;
        a_poWidget->setProperty(PROPERTY_TOPIC, a_oTopic);
    }
    emit contextChanged(a_poWidget);

    // Depth first, last child first; a base below starts paths of its own.
    QObjectList oWork = a_poWidget->children();
    while (!oWork.isEmpty())
    {
        QObject* poObject = oWork.takeLast();
        QWidget* poWidget = qobject_cast<QWidget*>(poObject);
        if (poWidget == nullptr)
            continue;
        // Neither the base nor anything below it is visited, since their paths do not include the
        // changed topic. An unregistered widget gets no signal, but its children are still
        // searched.
        if (poWidget->property(PROPERTY_BASE).toBool())
            continue;
        if (m_oRegisteredWidgets.contains(poWidget))
            emit contextChanged(poWidget);
        oWork.append(poWidget->children());
    }
}

void CHelp::showHelp(QObject* a_poObject)
{
    QString oTopic = helpTopic(a_poObject);
    // Drops the last part until the map knows the rest: "flash.port.baud" is tried first, then
    // "flash.port", then "flash". An unknown topic without a dot ends the loop.
    while (!m_oTopicLinks.contains(oTopic))
    {
        const int iDot = oTopic.lastIndexOf(QLatin1Char('.'));
        if (iDot < 0)
            break;
        oTopic.truncate(iDot);
    }
    // The empty test is needed as well as the lookup: a blank topic line in the map would be
    // stored under the empty key and match objects without a topic.
    if (oTopic.isEmpty() || !m_oTopicLinks.contains(oTopic))
    {
        m_poHelpViewer->showPage(START_PAGE);
        return;
    }
    m_poHelpViewer->showPage(QLatin1String("qthelp://") + m_oTopicLinks.value(oTopic));
}

void CHelp::showStartPage()
{
    m_poHelpViewer->showPage(START_PAGE);
}

void CHelp::showPage(const QString& a_oUrl)
{
    m_poHelpViewer->showPage(a_oUrl);
}

void CHelp::closeHelpViewer()
{
    m_poHelpViewer->close();
}

bool CHelp::eventFilter(QObject* a_poWatched, QEvent* a_poEvent)
{
    if (a_poEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(a_poEvent)->matches(QKeySequence::HelpContents))
    {
        // A filter set on something other than a widget uses the focus widget instead. That may be
        // null, in which case helpTopic gives an empty path and the start page appears.
        QObject* poTarget = a_poWatched->isWidgetType() ? a_poWatched : QApplication::focusWidget();
        showHelp(poTarget);
        return true;
    }
    return QObject::eventFilter(a_poWatched, a_poEvent);
}

void CHelp::onObjectDestroyed(QObject* a_poObject)
{
    removeWidget(a_poObject);
}

void CHelp::removeWidget(QObject* a_poObject)
{
    // The object may be half destroyed: it serves only as a key, compared as
    // a QObject (a cast down to QWidget would be undefined by now).
    if (a_poObject == nullptr || m_oRegisteredWidgets.isEmpty())
        return;
    QWidget* poFound = nullptr;
    // The set is searched by address instead of by key because a_poObject is a QObject pointer and
    // the keys are QWidget pointers. unregisterWidget and the destroyed signal both end here; a
    // second call for the same widget finds nothing and emits nothing.
    for (QWidget* poWidget : qAsConst(m_oRegisteredWidgets))
    {
        if (static_cast<QObject*>(poWidget) == a_poObject)
        {
            poFound = poWidget;
            break;
        }
    }
    if (poFound == nullptr)
        return;
    m_oRegisteredWidgets.remove(poFound);
    disconnect(a_poObject, SIGNAL(destroyed(QObject*)), this, SLOT(onObjectDestroyed(QObject*)));
    a_poObject->removeEventFilter(this);
    emit widgetUnregistered(poFound);
}

void CHelp::init()
{
    const NPexo::CGlobal* poGlobal = NPexo::CGlobal::instance();
    const QString oDirectory = poGlobal->helpPath() + QLatin1Char('/');
    const QString oFileName = poGlobal->helpCollectionFileName();
    const QString oLocaleName = QLocale().name();
    // replace(), not arg(), and only in the file name: the directory may hold
    // place markers of its own.
    const QString oPlaceHolder = QStringLiteral("%2");
    // Tries the full locale, then its first two letters, then English: for "de_DE" and version
    // 1.2.3 that is pexo_1_2_3_de_DE.qhc, pexo_1_2_3_de.qhc, pexo_1_2_3_en.qhc. Each try works on
    // a copy because replace() changes its string in place. The English name is not checked here;
    // CHelpViewer::showPage reports a missing file.
    QString oCandidate = oDirectory + QString(oFileName).replace(oPlaceHolder, oLocaleName);
    if (!QFileInfo::exists(oCandidate))
    {
        oCandidate = oDirectory + QString(oFileName).replace(oPlaceHolder, oLocaleName.left(2));
        if (!QFileInfo::exists(oCandidate))
            oCandidate = oDirectory + QString(oFileName).replace(oPlaceHolder, QStringLiteral("en"));
    }
    m_poHelpViewer = new CHelpViewer(oCandidate);
}

void CHelp::loadTopicLinks()
{
    QFile oFile(QString::fromLatin1(TOPIC_MAP));
    // A file that does not open reads as empty: every lookup then falls back
    // to the start page, which is all a missing map can mean.
    oFile.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream oStream(&oFile);
    while (!oStream.atEnd())
    {
        const QString oTopic = oStream.readLine();
        const QString oLink = oStream.readLine();
        m_oTopicLinks.insert(oTopic, oLink);
    }
}

} // namespace NHelp
