/*
 * Tests the version check and the choice of language at start-up. Version numbers and versions
 * that pass are tried in this process; runs that abort or depend on arguments, locale and settings
 * happen in a child. For the language tests, a temporary tree holds a copy of this binary,
 * selected translation files and a settings file. A test prepares the tree, runs the child in it,
 * compares the lines it printed and then reads the settings file back.
 */
#include "startup_child.h"

#include "pexo/base/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using NStartupTest::CChildResult;

namespace
{

const QString BOX_ERROR_PREFIX = "Error|Could not load language data for ";

// A program tree <tmp>/bin/<this binary> + <tmp>/rc holding the chosen files
// of the build's rc tree, and a settings store of its own in <tmp>/config.
class CProgramTree
{
public:
    explicit CProgramTree(const QStringList& a_oRcFiles)
    {
        QDir oRoot(m_oDir.path());
        oRoot.mkpath("bin");
        oRoot.mkpath("rc");
        oRoot.mkpath("config");
        m_oProgram = oRoot.filePath("bin/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        // A real copy is needed: on Linux, Qt finds the program directory through /proc/self/exe,
        // and a symbolic link would lead back to the build tree. The bin directory must exist by
        // now, since copying creates none.
        QFile::copy(QCoreApplication::applicationFilePath(), m_oProgram);
        const QDir oBuildRc(qEnvironmentVariable("QFT_RC_DIR"));
        for (const QString& roFile : a_oRcFiles)
            QFile::copy(oBuildRc.filePath(roFile), oRoot.filePath("rc/" + roFile));
    }

    // This is where a default QSettings looks on Unix: organisation directory, then application
    // name, below XDG_CONFIG_HOME. It has to match the identity the child gives itself.
    QString settingsFile() const { return m_oDir.filePath("config/QUILMORAN/Quilmoran Flash Tool.conf"); }
    void setLanguage(const QVariant& a_oValue) const
    {
        // The value reaches the file at the latest when this object is destroyed, so a child
        // started after the call sees it.
        QSettings oSettings(settingsFile(), QSettings::IniFormat);
        oSettings.setValue("Language", a_oValue);
    }
    QString storedLanguage() const
    {
        QSettings oSettings(settingsFile(), QSettings::IniFormat);
        // "none" tells a missing key apart from any stored number.
        return oSettings.value("Language", "none").toString();
    }

    CChildResult run(const QStringList& a_oArguments, const QString& a_oLocale = "C") const
    {
        QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
        oEnvironment.insert("XDG_CONFIG_HOME", m_oDir.filePath("config"));
        // LC_ALL and LANG are both set, and LANGUAGE is removed below, because Qt consults all of
        // them for the system's language and the caller's values must not leak in.
        oEnvironment.insert("LC_ALL", a_oLocale);
        oEnvironment.insert("LANG", a_oLocale);
        oEnvironment.remove("LANGUAGE");
        return NStartupTest::runChildProcess(m_oProgram, "language", a_oArguments, oEnvironment);
    }

private:
    QTemporaryDir m_oDir;
    QString m_oProgram;
};

const QStringList ALL_FILES = {"qt_de.qm", "pexo_de.qm", "qt_en.qm", "pexo_en.qm"};

} // namespace

TEST(QtVersion, PartsCompareAsNumbers)
{
    EXPECT_EQ(NPexo::qtVersionValue("5.5.0"), 5 * 65536 + 5 * 256);
    // Each part has its own weight: 5.10.0 gives 327680 + 2560 = 330240 and 5.5.0 gives 327680 +
    // 1280 = 328960. Compared as text, "5.10.0" would come first.
    EXPECT_EQ(NPexo::qtVersionValue("5.10.0"), 5 * 65536 + 10 * 256);
    EXPECT_EQ(NPexo::qtVersionValue("5.15.8"), 5 * 65536 + 15 * 256 + 8);
    EXPECT_EQ(NPexo::qtVersionValue("5"), 5 * 65536);
    // A part that is no number counts as 0 but keeps its place, so the 3 still lands in the last
    // one.
    EXPECT_EQ(NPexo::qtVersionValue("5.x.3"), 5 * 65536 + 3);
    EXPECT_EQ(NPexo::qtVersionValue(""), 0);
    EXPECT_GT(NPexo::qtVersionValue("5.10.0"), NPexo::qtVersionValue("5.5.0"));
    EXPECT_LT(NPexo::qtVersionValue("5.4.2"), NPexo::qtVersionValue("5.5.0"));
}

TEST(QtVersion, ASufficientVersionPassesWithoutABox)
{
    int iArgc = 1;
    char acName[] = "pexo";
    char* apcArgv[] = {acName, nullptr};
    // 5.5.0 is the lowest version that passes, so the first call tests the exact limit.
    for (const char* pcVersion : {"5.5.0", "5.10.0", "6.0.0"})
        NPexo::requireQtVersion(iArgc, apcArgv, pcVersion);
    NPexo::requireQtVersion(iArgc, apcArgv);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), 0);
}

TEST(QtVersion, AnOlderVersionShowsTheBoxAndAborts)
{
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    // Leaves SIGABRT to its default action, so that the child really dies of the signal and its
    // number arrives as exit code.
    oEnvironment.insert("ASAN_OPTIONS", "handle_abort=0:detect_leaks=0");
    const CChildResult oResult = NStartupTest::runChildProcess(QCoreApplication::applicationFilePath(), "old-qt",
                                                               QStringList(), oEnvironment);
    ASSERT_TRUE(oResult.m_bFinished);
    EXPECT_TRUE(oResult.m_bCrashed);
    EXPECT_EQ(oResult.m_iExitCode, SIGABRT);
    // The text names the executable, so it only matches while the test binary keeps this file
    // name.
    const QString oText = "Executable 'test_pexo_startup' requires Qt 5.5.0, found Qt 5.4.2.";
    EXPECT_EQ(oResult.m_oValues.value("box"),
              QStringList("Incompatible Qt Library Error|" + oText + "|" + QString::number(QMessageBox::Critical) + "|"
                          + QString::number(QMessageBox::Abort, 16)));
    // The child prints this key after the check, so its absence shows that the check did not
    // return.
    EXPECT_FALSE(oResult.m_oValues.contains("returned"));
    EXPECT_TRUE(oResult.m_oError.contains(oText.toLatin1())) << oResult.m_oError.constData();
}

TEST(StartupLanguage, AnArgumentIsAnnouncedAndLeavesTheSettingAlone)
{
    CProgramTree oTree(ALL_FILES);
    // 31 is English and 42 German in Qt 5's QLocale::Language. The stored value differs from the
    // argument, so the result shows which one was used.
    oTree.setLanguage(31);
    // Qt takes its own options out of the argument list first.
    const CChildResult oResult = oTree.run({"-platform", "offscreen", "42"});
    ASSERT_TRUE(oResult.m_bFinished) << oResult.m_oError.constData();
    EXPECT_EQ(oResult.value("language"), QString("42"));
    EXPECT_EQ(oResult.value("fromSettings"), QString("0"));
    // Comparing the whole list also proves that no load error followed the announcement.
    EXPECT_EQ(oResult.m_oValues.value("box"),
              QStringList("Custom Locale|Due to command line arguments the locale is set to 42.|"
                          + QString::number(QMessageBox::Information) + "|" + QString::number(QMessageBox::Ok, 16)));
    EXPECT_EQ(oResult.value("inForce"), QString("1"));
    EXPECT_EQ(oResult.value("locale"), QString("de_DE"));
    // pexo_de_DE and qt_de_DE fall back to the _de files; both are installed.
    EXPECT_EQ(oResult.value("ours"), QString("KUNDE"));
    EXPECT_EQ(oResult.value("qt"), QString("&Ja"));
    EXPECT_EQ(oTree.storedLanguage(), QString("31"));
}

TEST(StartupLanguage, AFailedLoadFallsBackToEnglishWithoutAnyTranslator)
{
    const struct
    {
        const char* m_pcName;
        QStringList m_oFiles;
        QStringList m_oArguments;
        // An invalid value means that nothing is stored, as on a first start.
        QVariant m_oStored;
        QString m_oLocale;
        // The locale named in the error box, which is the one that was tried and not the English
        // one in force afterwards.
        QString m_oBoxLocale;
        // A failed language from the settings or a first start is replaced by 31. One from the
        // command line leaves the store as it was: 42 stays 42, and an absent key stays "none".
        QString m_oStoredAfter;
    } aCases[] = {
        // Only the program's file: the Qt file is missing, nothing loads.
        {"no Qt file", {"pexo_de.qm"}, {}, 42, "C", "de_DE", "31"},
        // The Qt file loads but the program's is missing: neither is installed.
        {"no program file", {"qt_de.qm", "qt_en.qm", "pexo_en.qm"}, {}, 42, "C", "de_DE", "31"},
        // A first start under the C locale: language 0 is the system's, "C".
        {"first start under C", ALL_FILES, {}, QVariant(), "C", "C", "31"},
        // A non-number on the command line reads as 0; the setting stays.
        {"argument not a number", ALL_FILES, {"abc"}, 42, "C", "C", "42"},
        // The last language Qt knows is still one: its own name, as ever.
        {"last language, no files", ALL_FILES, {}, 370, "C", "pcm_NG", "31"},
        // Numbers that are no language at all: no file is looked for, the
        // box names the C locale, and the setting is handled by its source.
        {"stored -1", ALL_FILES, {}, -1, "C", "C", "31"},
        {"argument past the last language", ALL_FILES, {"371"}, 42, "C", "C", "42"},
        {"stored 100000", ALL_FILES, {}, 100000, "C", "C", "31"},
        {"argument -1", ALL_FILES, {"-1"}, QVariant(), "C", "C", "none"},
    };
    for (const auto& roCase : aCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        // Each case gets a fresh tree, so no setting or file carries over from the one before.
        CProgramTree oTree(roCase.m_oFiles);
        if (roCase.m_oStored.isValid())
            oTree.setLanguage(roCase.m_oStored);
        const CChildResult oResult = oTree.run(roCase.m_oArguments, roCase.m_oLocale);
        ASSERT_TRUE(oResult.m_bFinished) << oResult.m_oError.constData();
        const QStringList oBoxes = oResult.m_oValues.value("box");
        ASSERT_FALSE(oBoxes.isEmpty());
        // Only the last box is compared, because a case with an argument can show an announcement
        // before the error.
        EXPECT_EQ(oBoxes.last(), BOX_ERROR_PREFIX + roCase.m_oBoxLocale + ". Switching to english.|"
                                     + QString::number(QMessageBox::Critical) + "|"
                                     + QString::number(QMessageBox::Ok, 16));
        EXPECT_EQ(oResult.value("inForce"), QString("0"));
        EXPECT_EQ(oResult.value("locale"), QString("en_US"));
        EXPECT_EQ(oResult.value("ours"), QString("CUSTOMER"));
        EXPECT_EQ(oResult.value("qt"), QString("&Yes"));
        EXPECT_EQ(oTree.storedLanguage(), roCase.m_oStoredAfter);
    }
}

TEST(StartupLanguage, EnglishLoadsNothingAndAnEnglishSystemFindsItsFiles)
{
    // The tree has no translation files and the system is German, so success without a box shows
    // that stored English needs no file and wins over the system's language.
    CProgramTree oStoredEnglish({});
    oStoredEnglish.setLanguage(31);
    CChildResult oResult = oStoredEnglish.run({}, "de_DE.UTF-8");
    ASSERT_TRUE(oResult.m_bFinished) << oResult.m_oError.constData();
    EXPECT_FALSE(oResult.m_oValues.contains("box"));
    EXPECT_EQ(oResult.value("fromSettings"), QString("1"));
    EXPECT_EQ(oResult.value("inForce"), QString("1"));
    EXPECT_EQ(oResult.value("locale"), QString("en_US"));

    CProgramTree oFirstStart(ALL_FILES);
    // Nothing is stored, so the system's language counts. There is no file for en_GB itself; the
    // lookup falls back to the _en files.
    oResult = oFirstStart.run({}, "en_GB.UTF-8");
    ASSERT_TRUE(oResult.m_bFinished) << oResult.m_oError.constData();
    EXPECT_EQ(oResult.value("language"), QString("0"));
    EXPECT_FALSE(oResult.m_oValues.contains("box")) << oResult.m_oOutput.constData();
    EXPECT_EQ(oResult.value("inForce"), QString("1"));
    EXPECT_EQ(oResult.value("locale"), QString("en_GB"));
    EXPECT_EQ(oResult.value("qt"), QString("&Yes"));
    // A successful first start writes no language, so the next start follows the system again.
    EXPECT_EQ(oFirstStart.storedLanguage(), QString("none"));
}
