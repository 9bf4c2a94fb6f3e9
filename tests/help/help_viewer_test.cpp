/*
 * Tests the viewer object that runs Assistant as a child process and steers it through its
 * standard input. A page requested before the process is up is held back and sent once it has
 * started; later pages are written directly. Most cases use the fake program and read its log, one
 * runs without any program and one with the real one. A dialog driver records and answers message
 * boxes, so a test can also show that none appeared.
 */
#include "help_fixture.h"

#include "dialogdriver/dialog_driver.h"
#include "help/help.h"
#include "help/help_viewer.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using NHelp::CHelpViewer;
using NHelpTest::CFakeAssistant;
using NTestSupport::CDialogDriver;

namespace
{

const QString PAGE_A = "qthelp://example.quilmoran.pexo.general/doc/file.htm#file_name";
const QString PAGE_B = "qthelp://example.quilmoran.pexo.general/doc/connection.htm";

class CHelpViewerTest : public ::testing::Test
{
protected:
    QString m_oCollection = NHelpTest::collectionFile("en");
    CDialogDriver m_oDriver;

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing collection is
        // reported here and not as a puzzling viewer error.
        ASSERT_TRUE(QFileInfo::exists(m_oCollection)) << m_oCollection.toStdString();
        m_oDriver.start();
    }
};

} // namespace

TEST_F(CHelpViewerTest, TheFirstRequestStartsAssistantAndSendsOneCommandOnceStarted)
{
    CFakeAssistant oFake;
    CHelpViewer oViewer(m_oCollection);
    EXPECT_FALSE(oViewer.sendSetSource(PAGE_A)); // nothing runs yet
    oViewer.showPage(PAGE_A);
    ASSERT_TRUE(oFake.waitForCommands(1));
    EXPECT_EQ(oFake.starts(), (QList<QStringList>{{"-enableRemoteControl", "-collectionFile", m_oCollection}}));
    // Compares the raw bytes, since commands() would hide what stands behind the last NUL.
    EXPECT_EQ(oFake.input(), "setSource " + PAGE_A.toLatin1() + '\0');

    // A running viewer gets the next command at once, and no second process.
    oViewer.showPage(PAGE_B);
    ASSERT_TRUE(oFake.waitForCommands(2));
    EXPECT_EQ(oFake.commands(), (QList<QByteArray>{"setSource " + PAGE_A.toLatin1(), "setSource " + PAGE_B.toLatin1()}));
    EXPECT_EQ(oFake.starts().size(), 1);

    oViewer.close();
    // After close() there is no process to write to, so sending must report failure, just as it
    // did before the first request.
    EXPECT_FALSE(oViewer.sendSetSource(PAGE_A));
    QTest::qWait(50); // time for a stray error box to show
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

TEST_F(CHelpViewerTest, ASecondRequestBeforeTheStartReplacesThePage)
{
    CFakeAssistant oFake;
    CHelpViewer oViewer(m_oCollection);
    // The test runs no event loop between the two calls, so the second finds the start still
    // pending. Its page takes the place of the first, and PAGE_A is not sent at all.
    oViewer.showPage(PAGE_A);
    oViewer.showPage(PAGE_B);
    ASSERT_TRUE(oFake.waitForCommands(1));
    QTest::qWait(100); // a second command would have arrived by now
    EXPECT_EQ(oFake.commands(), (QList<QByteArray>{"setSource " + PAGE_B.toLatin1()}));
    EXPECT_EQ(oFake.starts().size(), 1);
    oViewer.close();
}

TEST_F(CHelpViewerTest, TheCommandIsLatin1WithOneNulAndNoLineFeed)
{
    CFakeAssistant oFake;
    CHelpViewer oViewer(m_oCollection);
    const QString oAddress = QString::fromUtf8("qthelp://a/doc/\xc3\xa4.htm"); // 20 characters, "ä" one byte
    ASSERT_EQ(oAddress.size(), 20);
    oViewer.showPage(oAddress);
    ASSERT_TRUE(oFake.waitForCommands(1));
    const QByteArray oInput = oFake.input();
    // "setSource " has 10 bytes, the address 20 and the closing NUL 1, together 31. In UTF-8 the
    // umlaut would take two bytes and give 32.
    EXPECT_EQ(oInput.size(), 31);
    EXPECT_EQ(oInput, QByteArray("setSource qthelp://a/doc/\xe4.htm", 30) + '\0');
    // The check mark has no Latin-1 code, so the conversion puts "?" in its place and the command
    // is still sent.
    EXPECT_TRUE(oViewer.sendSetSource(QString::fromUtf8("\xe2\x9c\x93")));
    ASSERT_TRUE(oFake.waitForCommands(2));
    EXPECT_EQ(oFake.commands().last(), QByteArray("setSource ?"));
    oViewer.close();
}

TEST_F(CHelpViewerTest, AMissingCollectionFileGivesABoxAndStartsNothing)
{
    CFakeAssistant oFake;
    QTemporaryDir oDir;
    const QString oMissing = oDir.filePath("pexo_0_0_1_en.qhc");
    // Both answers are queued beforehand because the boxes open inside showPage, which cannot
    // return until its box is closed.
    m_oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    CHelpViewer oViewer(oMissing);
    oViewer.showPage(PAGE_A);
    oViewer.showPage(PAGE_A);
    // Checked without waiting: each request must have shown its own box by the time it returned.
    ASSERT_EQ(m_oDriver.records().size(), 2);
    const NTestSupport::CDialogRecord& roBox = m_oDriver.records().first();
    EXPECT_EQ(roBox.m_oTitle, QString("Error"));
    EXPECT_EQ(roBox.m_oText, "No help available. The help collection file \"" + oMissing + "\" is missing.");
    EXPECT_EQ(roBox.m_iIcon, int(QMessageBox::Critical));
    EXPECT_EQ(roBox.m_oButtons, QStringList("OK"));
    // Gives a process started by mistake the time to log itself.
    QTest::qWait(50);
    EXPECT_TRUE(oFake.starts().isEmpty());
}

TEST_F(CHelpViewerTest, AMissingProgramReportsErrorZeroAfterTheStartCall)
{
    // Declared before oViewer, so PATH is restored after the viewer has been destroyed.
    NHelpTest::CNoAssistant oNoAssistant;
    m_oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    CHelpViewer oViewer(m_oCollection);
    oViewer.showPage(PAGE_A);
    EXPECT_TRUE(m_oDriver.records().isEmpty()); // reported later, from the event loop
    ASSERT_TRUE(m_oDriver.waitForRecords(1));
    EXPECT_EQ(m_oDriver.records()[0].m_oTitle, QString("Error"));
    // 0 is QProcess::FailedToStart, the error for a program that cannot be found or run.
    EXPECT_EQ(m_oDriver.records()[0].m_oText, QString("Error 0 while running the help viewer (assistant)."));
    EXPECT_EQ(m_oDriver.records()[0].m_iIcon, int(QMessageBox::Critical));

    // The next request tries again.
    oViewer.showPage(PAGE_A);
    ASSERT_TRUE(m_oDriver.waitForRecords(2));
    EXPECT_EQ(m_oDriver.records()[1].m_oText, QString("Error 0 while running the help viewer (assistant)."));
}

TEST_F(CHelpViewerTest, ClosingWithoutAViewerDoesNothing)
{
    CFakeAssistant oFake;
    CHelpViewer oViewer(m_oCollection);
    oViewer.close();
    QTest::qWait(20);
    EXPECT_TRUE(oFake.starts().isEmpty());
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}

TEST_F(CHelpViewerTest, TheRealAssistantTakesACommandAndEndsOnClose)
{
    // No CFakeAssistant here, so PATH stays as the environment set it and must lead to an
    // installed Assistant.
    CHelpViewer oViewer(m_oCollection);
    oViewer.showPage(NHelp::START_PAGE);
    // sendSetSource succeeds once the process runs; the start page went first.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return oViewer.sendSetSource(PAGE_A); }, 10000));
    // Long enough for a process that ends after its first commands to be gone before the next one
    // is sent.
    QTest::qWait(500);
    EXPECT_TRUE(oViewer.sendSetSource(PAGE_B)) << "assistant ended after its commands";
    oViewer.close();
    EXPECT_FALSE(oViewer.sendSetSource(PAGE_A));
    QTest::qWait(50);
    // Ending the process through close() must not be reported to the user as a viewer error.
    EXPECT_TRUE(m_oDriver.records().isEmpty());
}
