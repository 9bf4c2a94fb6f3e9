/*
 * Tests the program-wide object that holds the settings, the version and the help location.
 * Settings are read and written by explicit loadSettings and saveSettings calls, with the setters
 * changing the object in between. Version, installation and help directories are settled by
 * initialize(), from the revision keyword and the program's directory. The fixture empties the
 * settings store before each test, since all tests of the process share it.
 */
#include "pexo/base/pexo_global.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using NPexo::CGlobal;

namespace
{

// Expanded Subversion URL keywords. The part behind "tags/" is taken as the version; a trunk path
// has no such part.
const char* const TRUNK_KEYWORD = "$URL: https://scm.quilmoran.example/pexo/trunk/src/pexo/base/pexo_global.cpp $";
const char* const TAG_KEYWORD = "$URL: https://scm.quilmoran.example/pexo/tags/0.26.1/src/pexo/base/pexo_global.cpp $";

class CGlobalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSettings oSettings;
        oSettings.clear();
        // Writes the cleared state to the file at once, not at some later turn of the event loop.
        oSettings.sync();
    }
};

} // namespace

TEST_F(CGlobalTest, SettingsLiveInTheProgramsIniFile)
{
    CGlobal oGlobal;
    oGlobal.loadSettings();
    oGlobal.saveSettings();
    // QSettings may hold back changes, so the file is written before its existence is checked.
    QSettings().sync();
    const QString oFile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/QUILMORAN/Quilmoran Flash Tool.conf";
    EXPECT_TRUE(QFile::exists(oFile)) << oFile.toStdString();
    EXPECT_EQ(QSettings().fileName(), oFile);
}

TEST_F(CGlobalTest, AnEmptyStoreGivesTheDefaultsAndSavingWritesAllSevenKeys)
{
    CGlobal oGlobal;
    oGlobal.loadSettings();
    EXPECT_EQ(oGlobal.flashFileName(), QString(""));
    EXPECT_EQ(oGlobal.portSelection(), QString(""));
    EXPECT_FALSE(oGlobal.extendedViewFileInformation());
    EXPECT_FALSE(oGlobal.extendedViewDeviceConnection());
    EXPECT_EQ(oGlobal.resetDelay(), 5000);
    EXPECT_EQ(oGlobal.timeToWaitForPexo(), 3000);
    EXPECT_EQ(oGlobal.timeToWaitBeforePexo(), 3000);

    oGlobal.saveSettings();
    QSettings oSettings;
    // Values still at their defaults are written too. The count holds because SetUp emptied the
    // store, as saving does not remove foreign keys.
    EXPECT_EQ(oSettings.allKeys().size(), 7);
    EXPECT_EQ(oSettings.value("ResetDelay").toInt(), 5000);
    EXPECT_EQ(oSettings.value("ExtendedViewFileInformation").toString(), QString("false"));
}

TEST_F(CGlobalTest, LoadingChecksNoRangeAndSavingKeepsOtherKeys)
{
    {
        // The block ends the life of this QSettings, which flushes its values before the object
        // under test loads them.
        QSettings oSettings;
        oSettings.setValue("ResetDelay", 200);
        oSettings.setValue("TimeToWaitForPexo", "soon");
        oSettings.setValue("TimeToWaitBeforePexo", 400000);
        oSettings.setValue("FlashFileName", "/tmp/a b.fwf");
        oSettings.setValue("ExtendedViewDeviceConnection", true);
        // This key and the next are not among the seven that CGlobal saves, so they must come
        // through a save unchanged.
        oSettings.setValue("Language", 42);
        oSettings.setValue("DfuSessionKey", "kept");
    }
    CGlobal oGlobal;
    QSignalSpy oSpy(&oGlobal, SIGNAL(fileNameChanged()));
    oGlobal.loadSettings();
    // Loading is silent although the file name went from empty to a real one; listeners connected
    // earlier are not told.
    EXPECT_EQ(oSpy.count(), 0);
    EXPECT_EQ(oGlobal.resetDelay(), 200);
    // The key exists, so the default of 3000 does not apply, and a text that is no number converts
    // to 0.
    EXPECT_EQ(oGlobal.timeToWaitForPexo(), 0);
    EXPECT_EQ(oGlobal.timeToWaitBeforePexo(), 400000);
    EXPECT_EQ(oGlobal.flashFileName(), QString("/tmp/a b.fwf"));
    EXPECT_TRUE(oGlobal.extendedViewDeviceConnection());

    oGlobal.setPortSelection("COM3");
    oGlobal.saveSettings();
    QSettings oSettings;
    // Saving writes 200 back as loaded. The range check sits in the setters and not in loading or
    // saving.
    EXPECT_EQ(oSettings.value("ResetDelay").toInt(), 200);
    EXPECT_EQ(oSettings.value("PortSelection").toString(), QString("COM3"));
    EXPECT_EQ(oSettings.value("Language").toInt(), 42);
    EXPECT_EQ(oSettings.value("DfuSessionKey").toString(), QString("kept"));
}

TEST_F(CGlobalTest, TimingSettersStoreTheDefaultOutsideTheRange)
{
    // The range is 1000 to 300000 with both ends included. 999 and 300001 lie just outside and
    // give 5000 for the reset delay and 3000 for the two waits.
    const struct
    {
        int m_iValue;
        int m_iResetDelay;
        int m_iWait;
    } aCases[] = {
        {999, 5000, 3000}, {1000, 1000, 1000}, {300000, 300000, 300000},
        {300001, 5000, 3000}, {-1, 5000, 3000}, {0, 5000, 3000}, {4711, 4711, 4711},
    };
    // One object serves all cases, which shows that a bad value brings the default and does not
    // keep the old one: 300001 comes after 300000 and still gives 5000.
    CGlobal oGlobal;
    for (const auto& roCase : aCases)
    {
        oGlobal.setResetDelay(roCase.m_iValue);
        oGlobal.setTimeToWaitForPexo(roCase.m_iValue);
        oGlobal.setTimeToWaitBeforePexo(roCase.m_iValue);
        EXPECT_EQ(oGlobal.resetDelay(), roCase.m_iResetDelay) << roCase.m_iValue;
        EXPECT_EQ(oGlobal.timeToWaitForPexo(), roCase.m_iWait) << roCase.m_iValue;
        EXPECT_EQ(oGlobal.timeToWaitBeforePexo(), roCase.m_iWait) << roCase.m_iValue;
    }
}

TEST_F(CGlobalTest, SettersEmitOnlyOnAChange)
{
    CGlobal oGlobal;
    QSignalSpy oFile(&oGlobal, SIGNAL(fileNameChanged()));
    QSignalSpy oPort(&oGlobal, SIGNAL(portSelectionChanged()));
    QSignalSpy oFileView(&oGlobal, SIGNAL(extendedViewChangedFileInformation()));
    QSignalSpy oConnectionView(&oGlobal, SIGNAL(extendedViewChangedDeviceConnection()));

    oGlobal.setFlashFileName(QString());   // null equals the empty start value
    oGlobal.setPortSelection(QString(""));
    EXPECT_EQ(oFile.count(), 0);
    EXPECT_EQ(oPort.count(), 0);

    oGlobal.setFlashFileName("a.fwf");
    oGlobal.setFlashFileName("a.fwf");
    oGlobal.setPortSelection("auto detect");
    EXPECT_EQ(oFile.count(), 1);
    EXPECT_EQ(oPort.count(), 1);

    // The flag starts as false, so this call emits nothing and the later repeat of true adds
    // nothing either.
    oGlobal.setExtendedViewFileInformation(false);
    oGlobal.setExtendedViewFileInformation(true);
    oGlobal.setExtendedViewFileInformation(true);
    oGlobal.setExtendedViewDeviceConnection(true);
    oGlobal.setExtendedViewDeviceConnection(false);
    EXPECT_EQ(oFileView.count(), 1);
    // True and back to false are two real changes.
    EXPECT_EQ(oConnectionView.count(), 2);
}

TEST_F(CGlobalTest, TheVersionComesFromTheRevisionKeyword)
{
    CGlobal oTagged("57242", TAG_KEYWORD);
    ASSERT_TRUE(oTagged.initialize());
    EXPECT_EQ(oTagged.version(), QString("0.26.1"));
    EXPECT_EQ(oTagged.revision(), QString("57242"));
    // The dots of 0.26.1 become underscores, while "%2" stays in the name for the caller to
    // replace with a language.
    EXPECT_EQ(oTagged.helpCollectionFileName(), QString("pexo_0_26_1_%2.qhc"));

    CGlobal oTrunk("57242", TRUNK_KEYWORD);
    ASSERT_TRUE(oTrunk.initialize());
    EXPECT_EQ(oTrunk.version(), QString("Debug Build 57242"));
    // Without a tag there is no version number to use, so the name falls back to 0_0_1 although
    // version() shows the revision.
    EXPECT_EQ(oTrunk.helpCollectionFileName(), QString("pexo_0_0_1_%2.qhc"));
}

TEST_F(CGlobalTest, TheBuildsOwnKeywordNamesNoTagOutsideARelease)
{
    CGlobal oGlobal;
    ASSERT_TRUE(oGlobal.initialize());
    bool bNumber = false;
    // toInt reports through the flag whether the whole text was a number; the value itself does
    // not matter.
    oGlobal.revision().toInt(&bNumber);
    EXPECT_TRUE(bNumber) << oGlobal.revision().toStdString();
    // The test tree is built from a branch, never from a release tag.
    EXPECT_EQ(oGlobal.version(), "Debug Build " + oGlobal.revision());
    EXPECT_EQ(oGlobal.helpCollectionFileName(), QString("pexo_0_0_1_%2.qhc"));
}

TEST_F(CGlobalTest, InitializeFindsTheInstallationAndHelpDirectories)
{
    CGlobal oGlobal("1", TRUNK_KEYWORD);
    const QString oProgramDir = QCoreApplication::applicationDirPath();
    // Until initialize() has run, the help path is taken below the program's own directory: for
    // /x/bin that is /x/bin/rc/help, and afterwards /x/rc/help.
    EXPECT_EQ(oGlobal.helpPath(), QDir(oProgramDir + QDir::separator() + "rc/help").absolutePath());
    EXPECT_FALSE(oGlobal.isValid());

    ASSERT_TRUE(oGlobal.initialize());
    // absolutePath resolves the "..", so the result can be compared as plain text.
    const QString oInstall = QDir(oProgramDir + "/..").absolutePath();
    EXPECT_TRUE(oGlobal.isValid());
    EXPECT_EQ(oGlobal.helpPath(), oInstall + "/rc/help");
}

TEST_F(CGlobalTest, TheUnusedTextsPreferTheNonEmptyText)
{
    CGlobal oGlobal;
    EXPECT_EQ(oGlobal.effectiveText(), QString(""));
    oGlobal.setFallbackText("fallback");
    EXPECT_EQ(oGlobal.effectiveText(), QString("fallback"));
    // The preferred text wins while it is not empty, and setting it leaves the fallback as it was.
    oGlobal.setPreferredText("preferred");
    EXPECT_EQ(oGlobal.effectiveText(), QString("preferred"));
    EXPECT_EQ(oGlobal.fallbackText(), QString("fallback"));
}

TEST(CGlobalInstance, IsOneObjectWithAPrinter)
{
    EXPECT_EQ(CGlobal::instance(), CGlobal::instance());
    // Checked first, because two null pointers would pass the comparison below.
    ASSERT_NE(CGlobal::printer(), nullptr);
    EXPECT_EQ(CGlobal::printer(), CGlobal::printer());
}
