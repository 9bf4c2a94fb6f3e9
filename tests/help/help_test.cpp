/*
 * Tests how widgets get help topics and how a topic leads to a page in the viewer. A widget's path
 * is built from the helpTopic properties of its ancestors, and the page lookup shortens that path
 * until it finds an entry. The fixture registers a small widget tree, and tests that open pages
 * place a CFakeAssistant in front and compare the commands it logged. That object has to be
 * created before the first page request, because the request starts the program.
 */
#include "help_fixture.h"

#include "help/help.h"

#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>


using NHelp::CHelp;
using NHelpTest::CFakeAssistant;

namespace
{

const QString NAMESPACE = "qthelp://example.quilmoran.pexo.general/doc/";

// Notes the key presses that reach it.
class CKeyWidget : public QWidget
{
public:
    using QWidget::QWidget;
    QList<int> m_oKeys;

protected:
    // The base class is not called, so the event stays accepted and a noted key does not travel on
    // to the parent widget.
    void keyPressEvent(QKeyEvent* a_poEvent) override { m_oKeys.append(a_poEvent->key()); }
};

// A small window laid out as the main window registers its widgets: the
// window "pexo" (base), a group "file" with the edit "file_name" inside an
// untopiced container, and a second base below.
class CHelpTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: m_oWindow deletes its child widgets while m_oHelp
    // still exists to be told about it.
    CHelp m_oHelp;
    QWidget m_oWindow;
    QWidget* m_poGroup = new QWidget(&m_oWindow);
    QWidget* m_poContainer = new QWidget(m_poGroup);
    CKeyWidget* m_poEdit = new CKeyWidget(m_poContainer);

    void SetUp() override
    {
        m_oHelp.registerWidget(&m_oWindow, "pexo", true);
        m_oHelp.registerWidget(m_poGroup, "file", false);
        m_oHelp.registerWidget(m_poEdit, "file_name", false);
    }
    void TearDown() override { m_oHelp.closeHelpViewer(); }
};

} // namespace

TEST_F(CHelpTest, TopicPathsJoinRegisteredAncestorsUpToTheBase)
{
    // The container has no topic of its own, so it leaves no gap in the path between "file" and
    // "file_name".
    EXPECT_EQ(CHelp::helpTopic(m_poEdit), QString("pexo.file.file_name"));
    EXPECT_EQ(CHelp::helpTopic(m_poContainer), QString("pexo.file")); // transparent
    EXPECT_EQ(CHelp::helpTopic(&m_oWindow), QString("pexo"));
    EXPECT_EQ(CHelp::helpTopic(nullptr), QString());

    // A base widget's path is its own topic, whatever lies above it.
    QWidget* poInnerBase = new QWidget(m_poEdit);
    m_oHelp.registerWidget(poInnerBase, "dialog", true);
    EXPECT_EQ(CHelp::helpTopic(poInnerBase), QString("dialog"));
    // An empty topic adds nothing.
    QWidget* poEmpty = new QWidget(m_poEdit);
    m_oHelp.registerWidget(poEmpty, "", false);
    EXPECT_EQ(CHelp::helpTopic(poEmpty), QString("pexo.file.file_name"));

    // Without any base the path goes up to the top.
    QWidget oTop;
    QWidget* poChild = new QWidget(&oTop);
    m_oHelp.registerWidget(&oTop, "top", false);
    m_oHelp.registerWidget(poChild, "child", false);
    EXPECT_EQ(CHelp::helpTopic(poChild), QString("top.child"));
}

TEST_F(CHelpTest, ASecondRegistrationChangesNothingAndAnEmptyTopicRemovesTheProperty)
{
    QSignalSpy oRegistered(&m_oHelp, SIGNAL(widgetRegistered(QWidget*)));
    // SetUp has already registered the group as "file" without the base flag. Neither the new
    // topic nor the new flag may replace that.
    m_oHelp.registerWidget(m_poGroup, "other", true);
    EXPECT_EQ(oRegistered.count(), 0);
    EXPECT_EQ(m_poGroup->property("helpTopic").toString(), QString("file"));
    EXPECT_FALSE(m_poGroup->property("helpTopicBase").isValid());

    QWidget oWidget;
    // Properties set beforehand show that registering with an empty topic clears them and does not
    // just skip setting them. The widget still joins the registered set.
    oWidget.setProperty("helpTopic", "stale");
    oWidget.setProperty("helpTopicBase", true);
    m_oHelp.registerWidget(&oWidget, "", false);
    EXPECT_EQ(oRegistered.count(), 1);
    EXPECT_FALSE(oWidget.property("helpTopic").isValid());
    EXPECT_FALSE(oWidget.property("helpTopicBase").isValid());
    EXPECT_TRUE(m_oHelp.registeredWidgets().contains(&oWidget));
    m_oHelp.unregisterWidget(&oWidget);
}

TEST_F(CHelpTest, ADestroyedWidgetLeavesTheSetOnce)
{
    QSignalSpy oUnregistered(&m_oHelp, SIGNAL(widgetUnregistered(QWidget*)));
    QWidget* poWidget = new QWidget(&m_oWindow);
    m_oHelp.registerWidget(poWidget, "gone", false);
    // Three widgets come from SetUp, the fourth is poWidget.
    ASSERT_EQ(m_oHelp.registeredWidgets().size(), 4);
    delete poWidget;
    EXPECT_EQ(oUnregistered.count(), 1);
    // poWidget no longer points to an object here; the check is for its address in the set.
    EXPECT_FALSE(m_oHelp.registeredWidgets().contains(poWidget));
    // The widget's destruction has already removed it, so this call must not emit a second signal.
    m_oHelp.unregisterWidget(poWidget);
    EXPECT_EQ(oUnregistered.count(), 1);

    // Unregistering keeps the properties and ends the help key for it.
    m_oHelp.unregisterWidget(m_poEdit);
    EXPECT_EQ(oUnregistered.count(), 2);
    EXPECT_EQ(m_poEdit->property("helpTopic").toString(), QString("file_name"));
}

TEST_F(CHelpTest, TheHelpKeyShowsTheTopicsPageAndIsConsumed)
{
    CFakeAssistant oFake;
    // An ordinary key must reach the widget untouched, which shows that the help handling does not
    // swallow everything.
    QTest::keyClick(m_poEdit, Qt::Key_A);
    EXPECT_EQ(m_poEdit->m_oKeys, QList<int>{Qt::Key_A});

    // HelpContents depends on the platform. If it were not F1 here, the key press below would test
    // nothing.
    ASSERT_EQ(QKeySequence(QKeySequence::HelpContents), QKeySequence(Qt::Key_F1));
    QTest::keyClick(m_poEdit, Qt::Key_F1);
    // The list still holds just the A from before, so F1 was taken before it reached
    // keyPressEvent.
    EXPECT_EQ(m_poEdit->m_oKeys, QList<int>{Qt::Key_A});
    ASSERT_TRUE(oFake.waitForCommands(1));
    EXPECT_EQ(oFake.commands(), QList<QByteArray>{"setSource " + (NAMESPACE + "file.htm#file_name").toLatin1()});
}

TEST_F(CHelpTest, TheLookupCutsWholePartsFromTheRight)
{
    CFakeAssistant oFake;
    QWidget oStray;
    // "pexox" begins with the known topic "pexo". A lookup that cut single characters instead of
    // whole parts would wrongly find that page.
    m_oHelp.registerWidget(&oStray, "pexox", false);
    // Each request waits for its command: before the viewer has started, a
    // further request would only replace the pending page.
    int iCommands = 0;
    // Call this exactly once after each request: every call raises the expected number of commands
    // by one. On a timeout it returns "(none)", which matches no expected command, so the
    // comparison fails.
    const auto lastCommand = [&]() {
        const bool bArrived = oFake.waitForCommands(++iCommands);
        return bArrived ? QString::fromLatin1(oFake.commands().last()) : QString("(none)");
    };
    const QString oStart = "setSource " + NHelp::START_PAGE;

    // Cutting ".more" and then ".detail" leaves pexo.file.file_name, which has a page.
    m_oHelp.setHelpTopic(m_poEdit, "file_name.detail.more"); // pexo.file.file_name.detail.more
    m_oHelp.showHelp(m_poEdit);
    EXPECT_EQ(lastCommand(), "setSource " + NAMESPACE + "file.htm#file_name");
    // The whole last part goes, leaving pexo.file and with it the anchor "file".
    m_oHelp.setHelpTopic(m_poEdit, "file_namex"); // pexo.file.file_namex never reduces to file_name
    m_oHelp.showHelp(m_poEdit);
    EXPECT_EQ(lastCommand(), "setSource " + NAMESPACE + "file.htm#file");
    m_oHelp.showHelp(&oStray); // no full stop, not in the map
    EXPECT_EQ(lastCommand(), oStart);
    m_oHelp.showHelp(nullptr); // empty path
    EXPECT_EQ(lastCommand(), oStart);
    m_oHelp.showStartPage();
    EXPECT_EQ(lastCommand(), oStart);
    m_oHelp.showPage("qthelp://x/doc/y.htm");
    EXPECT_EQ(lastCommand(), QString("setSource qthelp://x/doc/y.htm"));
    // All six requests above were served by one process.
    EXPECT_EQ(oFake.starts().size(), 1);
    m_oHelp.unregisterWidget(&oStray);
}

TEST_F(CHelpTest, ChangingATopicAnnouncesTheWidgetAndItsRegisteredDescendants)
{
    QWidget* poBase = new QWidget(m_poContainer);
    QWidget* poBelowBase = new QWidget(poBase);
    // A base starts its path afresh, so "inner" and "inner.below" do not depend on the group's
    // topic and must not be announced when it changes.
    m_oHelp.registerWidget(poBase, "inner", true);
    m_oHelp.registerWidget(poBelowBase, "below", false);
    QSignalSpy oChanged(&m_oHelp, SIGNAL(contextChanged(QWidget*)));

    // Setting the topic it already has changes no path and so emits nothing.
    m_oHelp.setHelpTopic(m_poGroup, "file");
    EXPECT_EQ(oChanged.count(), 0);

    m_oHelp.setHelpTopic(m_poGroup, "files");
    // The group comes first, then the edit. The container between them is not registered and is
    // passed over, but the search goes on below it.
    ASSERT_EQ(oChanged.count(), 2);
    EXPECT_EQ(oChanged[0][0].value<QWidget*>(), m_poGroup);
    EXPECT_EQ(oChanged[1][0].value<QWidget*>(), m_poEdit);
    EXPECT_EQ(CHelp::helpTopic(m_poEdit), QString("pexo.files.file_name"));

    m_oHelp.setHelpTopic(m_poGroup, "");
    EXPECT_FALSE(m_poGroup->property("helpTopic").isValid());
    EXPECT_EQ(CHelp::helpTopic(m_poEdit), QString("pexo.file_name"));
    // Removing the topic shortens the paths of the same two widgets, so two more signals make
    // four.
    EXPECT_EQ(oChanged.count(), 4);
    // The topic is already gone, so a second removal is no change.
    m_oHelp.setHelpTopic(m_poGroup, "");
    EXPECT_EQ(oChanged.count(), 4);
}

TEST(CHelpCollection, TheLocaleNameThenItsLanguageThenEnglish)
{
    // Austria finds the de_AT file copied below, Switzerland has no file of its own and falls back
    // to "de", and French has neither and ends at "en".
    const struct
    {
        QLocale m_oLocale;
        const char* m_pcLanguage;
    } aCases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "de"},
        {QLocale(QLocale::German, QLocale::Austria), "de_AT"},
        {QLocale(QLocale::German, QLocale::Switzerland), "de"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en"},
        {QLocale(QLocale::French, QLocale::France), "en"},
    };
    // A collection for the full locale name wins over the language's.
    const QString oAustrian = NHelpTest::collectionFile("de_AT");
    // The destructor removes the copy on every way out of the test, including the early return of
    // a failed ASSERT. Left behind, it would stay in the build's help directory.
    struct CRemoveAtEnd
    {
        QString m_oPath;
        ~CRemoveAtEnd() { QFile::remove(m_oPath); }
    } oRemove{oAustrian};
    ASSERT_TRUE(QFile::copy(NHelpTest::collectionFile("de"), oAustrian));

    // A default-constructed QLocale holds the current default, which is put back after the loop.
    const QLocale oDefault;
    for (const auto& roCase : aCases)
    {
        QLocale::setDefault(roCase.m_oLocale);
        // A fresh fake for each case has its own log directory, so start 0 belongs to this locale.
        CFakeAssistant oFake;
        CHelp oHelp;
        oHelp.showStartPage();
        ASSERT_TRUE(oFake.waitForCommands(1));
        // Argument 2 follows "-enableRemoteControl" and "-collectionFile". value() yields an empty
        // text if the start or argument is absent, so the test fails without an out-of-range
        // access.
        EXPECT_EQ(oFake.starts().value(0).value(2), NHelpTest::collectionFile(roCase.m_pcLanguage))
            << roCase.m_oLocale.name().toStdString();
        oHelp.closeHelpViewer();
    }
    QLocale::setDefault(oDefault);
}
