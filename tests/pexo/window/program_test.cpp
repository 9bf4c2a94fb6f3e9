// The real executable, copied into a temporary installation tree (bin/ + rc/
// with chosen files) and started offscreen with its own configuration and
// home directories. A user driver, preloaded, answers its boxes and acts on
// its window from a script, and records what it saw.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include "common/qstring_print.h"

namespace {

// Runs the built program from start to exit and checks its exit status, the boxes and widget
// states it showed, and the settings file it left. Each test gets a fresh tree, chooses
// translation files and stored settings where it needs them, then hands a script to the run
// helper, which blocks until the process ends. The records that come back are compared with lines
// built by two free functions that use the same field order. Files must be in place before the
// run, because nothing is added to the tree while the program is up.
const QString BUILD_DIR = QStringLiteral(QFT_BUILD_DIR);
const QString SETTINGS = QStringLiteral("config/QUILMORAN/Quilmoran Flash Tool.conf");

// Exit code and status belong together: after a crash the code holds the signal number, so a bare
// number does not tell an ordinary exit from an abort.
struct SRun
{
    int m_iExitCode = -1;
    QProcess::ExitStatus m_eStatus = QProcess::NormalExit;
    QStringList m_oRecords;
    QByteArray m_oStderr;
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oTemp.isValid());
        m_oRoot = m_oTemp.path();
        QDir oRoot(m_oRoot);
        for (const char* pcDir : {"inst/bin", "inst/rc", "config/QUILMORAN", "home", "path", "lib"})
            ASSERT_TRUE(oRoot.mkpath(pcDir));
        // Copied, not linked: the program finds rc/ from its own directory.
        copy(BUILD_DIR + "/bin/pexo", "inst/bin/pexo");
        copy(BUILD_DIR + "/lib/libqft_userdriver_preload.so", "lib/libqft_userdriver_preload.so");
        copy(QStringLiteral(QFT_QT_VERSION_SHIM), "lib/libqt_version_shim.so");
        copy(QStringLiteral(QFT_FAKE_ASSISTANT), "path/assistant");
        // Makes the build's help directory if it is missing, so the listing below works on an
        // existing directory and at worst yields no files.
        QDir(BUILD_DIR + "/rc/help").mkpath(".");
        ASSERT_TRUE(oRoot.mkpath("inst/rc/help"));
        for (const QFileInfo& roHelp : QDir(BUILD_DIR + "/rc/help").entryInfoList(QDir::Files))
            copy(roHelp.filePath(), "inst/rc/help/" + roHelp.fileName());
    }

    // Takes a target relative to the temporary root, whose directory must already exist because
    // QFile::copy does not create it.
    void copy(const QString& a_oFrom, const QString& a_oTo)
    {
        const QString oTo = m_oRoot + "/" + a_oTo;
        // QFile::copy refuses to overwrite, so an earlier copy under the same name has to go
        // first.
        QFile::remove(oTo);
        ASSERT_TRUE(QFile::copy(a_oFrom, oTo)) << qPrintable(a_oFrom);
        // Keeps the source's mode, including the execute bits the program needs, and adds read
        // access for group and others. The test that runs the program as another user depends on
        // that.
        QFile::setPermissions(oTo, QFileInfo(a_oFrom).permissions() | QFile::ReadOther | QFile::ReadGroup);
    }

    // The translation files of the build that the tree gets.
    void install(const QStringList& a_oFiles)
    {
        for (const QString& roFile : a_oFiles)
            copy(BUILD_DIR + "/rc/" + roFile, "inst/rc/" + roFile);
    }

    void writeSettings(const QByteArray& a_oText)
    {
        QFile oFile(m_oRoot + "/" + SETTINGS);
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(a_oText);
    }

    // The port selection becomes the auto-detect text once the first port
    // list has arrived, which may or may not happen before a short run
    // quits: it is left out of the comparison.
    QByteArray settings()
    {
        QFile oFile(m_oRoot + "/" + SETTINGS);
        // A missing file gives a marker text instead of an empty one, so a program that wrote no
        // settings cannot be mistaken for one that wrote an empty file.
        if (!oFile.open(QIODevice::ReadOnly))
            return QByteArray("(none)");
        // The whole value up to the line end is dropped while the key stays:
        // "PortSelection=/dev/ttyS9" becomes "PortSelection=". A file without the key therefore
        // still differs from one that has it.
        return QString::fromUtf8(oFile.readAll()).replace(QRegularExpression("PortSelection=[^\n]*\n"), "PortSelection=\n").toUtf8();
    }

    // Writes the script, starts the program with a changed environment, waits for its end and
    // collects exit state, error output and records. It returns a value, so it can use non-fatal
    // checks only: gtest's fatal assertions need a void function. A caller thus gets a result even
    // after a failure in here.
    SRun run(const QString& a_oScript, const QStringList& a_oArguments = {}, bool a_bOldQt = false,
             const QStringList& a_oCommandPrefix = {})
    {
        QFile oScript(m_oRoot + "/script.txt");
        EXPECT_TRUE(oScript.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oScript.write(a_oScript.toUtf8());
        oScript.close();
        // Others need read access because the program may run under a different user than the one
        // that wrote the script.
        QFile::setPermissions(oScript.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

        QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
        oEnvironment.insert("XDG_CONFIG_HOME", m_oRoot + "/config");
        oEnvironment.insert("HOME", m_oRoot + "/home");
        oEnvironment.insert("XDG_RUNTIME_DIR", m_oRoot + "/home");
        // The tree's own directory comes first, so a lookup of "assistant" finds the fake one
        // before any installed on the machine.
        oEnvironment.insert("PATH", m_oRoot + "/path:" + oEnvironment.value("PATH"));
        oEnvironment.insert("FAKE_ASSISTANT_LOG", m_oRoot + "/home/assistant");
        oEnvironment.insert("QFT_USER_SCRIPT", oScript.fileName());
        oEnvironment.insert("QFT_USER_RECORD", m_oRoot + "/home/record.txt");
        oEnvironment.remove("QT_QPA_PLATFORM");
        oEnvironment.insert("LANG", "C");
        QString oPreload = m_oRoot + "/lib/libqft_userdriver_preload.so";
        // The loader searches preloaded libraries before the ones the program links, so the shim's
        // qVersion answers in place of Qt's. Without the flag the program sees the real version.
        if (a_bOldQt)
            oPreload += ":" + m_oRoot + "/lib/libqt_version_shim.so";
        oEnvironment.insert("LD_PRELOAD", oPreload);

        QProcess oProcess;
        oProcess.setProcessEnvironment(oEnvironment);
        oProcess.setWorkingDirectory(m_oRoot);
        QStringList oCommand = a_oCommandPrefix;
        oCommand << m_oRoot + "/inst/bin/pexo" << "-platform" << "offscreen" << a_oArguments;
        // The first element is the program to start: pexo itself, or the prefix command, which
        // then receives pexo's path among its arguments. The list is passed by reference, so
        // start() sees it already shortened, whichever argument is evaluated first.
        oProcess.start(oCommand.takeFirst(), oCommand);
        SRun oRun;
        // Thirty seconds without an end usually mean a box or window the script did not answer.
        // The process is killed and given five more seconds, so that it does not outlive the
        // temporary tree.
        if (!oProcess.waitForFinished(30000)) {
            ADD_FAILURE() << "the program did not end";
            oProcess.kill();
            oProcess.waitForFinished(5000);
        }
        oRun.m_iExitCode = oProcess.exitCode();
        oRun.m_eStatus = oProcess.exitStatus();
        oRun.m_oStderr = oProcess.readAllStandardError();
        QFile oRecord(m_oRoot + "/home/record.txt");
        // No record file means no records, which is what a run without boxes or reads expects.
        if (oRecord.open(QIODevice::ReadOnly))
            oRun.m_oRecords = QString::fromUtf8(oRecord.readAll()).split('\n', Qt::SkipEmptyParts);
        return oRun;
    }

    // The settings file a quit writes, with the given lines for the keys that
    // differ from the defaults.
    static QByteArray settingsText(const QByteArray& a_oLanguage, const QByteArray& a_oFlashFileName = "",
                                   const QByteArray& a_oTimings = "ResetDelay=5000\nTimeToWaitBeforePexo=3000\n"
                                                                  "TimeToWaitForPexo=3000\n")
    {
        // The keys stand in alphabetical order, as QSettings writes them, and the comparison is by
        // bytes, so a new key must go in at its sorted place. The language argument is a whole
        // line with its own line end, for example "Language=31\n".
        return "[General]\nExtendedViewDeviceConnection=false\nExtendedViewFileInformation=false\nFlashFileName=" +
               a_oFlashFileName + "\n" + a_oLanguage + "PortSelection=\n" + a_oTimings;
    }

    QTemporaryDir m_oTemp;
    QString m_oRoot;
};

// Builds the record of one answered box or dialog. The empty sixth field has to stay, or icon and
// buttons would shift by one. Icons are QMessageBox numbers: 1 is information, 3 is critical, 0 is
// none.
QString modal(const QString& a_oClass, const QString& a_oTitle, const QString& a_oText, int a_iIcon,
              const QString& a_oButtons, const QString& a_oObjectName = QString())
{
    return QStringList{"modal", a_oClass, a_oObjectName, a_oTitle, a_oText, QString(), QString::number(a_iIcon),
                       a_oButtons}
        .join('\t');
}

// Builds the record of one widget read. Enabled and visible are separate flags, since a script can
// also read widgets that are hidden.
QString read(const QString& a_oName, const QString& a_oClass, const QString& a_oText, bool a_bEnabled = true,
             bool a_bVisible = true)
{
    return QStringList{"read", a_oName, a_oClass, a_oText, a_bEnabled ? "1" : "0", a_bVisible ? "1" : "0"}.join('\t');
}

TEST_F(ProgramTest, StartAndQuitByTheAction)
{
    // Two timings lie outside the accepted range on purpose: 500 should come back as 1000 and
    // 400000 as 300000, while 2000 passes unchanged.
    writeSettings("[General]\nLanguage=31\nPortSelection=/dev/ttyS9\nExtendedViewFileInformation=true\n"
                  "ResetDelay=500\nTimeToWaitForPexo=400000\nTimeToWaitBeforePexo=2000\n");
    const SRun oRun = run("window read label_5 ; read StatusCodeDfuDevice ; read pushButtonFlash ; read "
                          "spinBoxResetDelay\nwindow trigger &Quit\n");
    EXPECT_EQ(oRun.m_eStatus, QProcess::NormalExit);
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    // The spin box already shows 1000, so the limit is applied on loading and not just when the
    // file is written.
    EXPECT_EQ(oRun.m_oRecords,
              QStringList({read("label_5", "QLabel", "Path"), read("StatusCodeDfuDevice", "QLabel", "Status Code: 0", true, false),
                           read("pushButtonFlash", "QPushButton", "Flash", false),
                           read("spinBoxResetDelay", "QSpinBox", "1000", true, false)}));
    // Clamped timings and the views as stored, "Language" untouched (the port
    // is left out: see settings()).
    QByteArray oExpected = settingsText("Language=31\n", "", "ResetDelay=1000\nTimeToWaitBeforePexo=2000\n"
                                                              "TimeToWaitForPexo=300000\n");
    oExpected.replace("ExtendedViewFileInformation=false", "ExtendedViewFileInformation=true");
    EXPECT_EQ(settings(), oExpected);
}

TEST_F(ProgramTest, QuitByClosingTheWindow)
{
    writeSettings("[General]\nLanguage=31\nExtendedViewDeviceConnection=true\n");
    const SRun oRun = run("window close\n");
    EXPECT_EQ(oRun.m_eStatus, QProcess::NormalExit);
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    EXPECT_TRUE(oRun.m_oRecords.isEmpty()) << qPrintable(oRun.m_oRecords.join('\n'));
    // Just two keys were stored, yet the full set is expected: quitting fills in the defaults for
    // the rest.
    QByteArray oExpected = settingsText("Language=31\n");
    oExpected.replace("ExtendedViewDeviceConnection=false", "ExtendedViewDeviceConnection=true");
    EXPECT_EQ(settings(), oExpected);
}

TEST_F(ProgramTest, GermanFromTheArgument)
{
    install({"qt_de.qm", "pexo_de.qm"});
    writeSettings("[General]\nLanguage=31\n");
    // Each line answers the next event in turn. Triggering the language entry opens a modal
    // dialog, so the reject that closes it must follow directly, before the window can be told to
    // quit.
    const SRun oRun = run("modal click Ok\n"
                          "window read label_5 ; read pushButtonExtendedConnectionDefaults ; trigger &Sprache\n"
                          "modal reject\n"
                          "window trigger &Beenden\n",
                          {"42"});
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    // A fatal check, because the lines below index into the list.
    ASSERT_EQ(oRun.m_oRecords.size(), 4) << qPrintable(oRun.m_oRecords.join('\n'));
    // The box comes before the translators, and is not translated anyway.
    EXPECT_EQ(oRun.m_oRecords[0], modal("QMessageBox", "Custom Locale",
                                        "Due to command line arguments the locale is set to 42.", 1, "OK"));
    EXPECT_EQ(oRun.m_oRecords[1], read("label_5", "QLabel", "Pfad"));
    EXPECT_EQ(oRun.m_oRecords[2],
              read("pushButtonExtendedConnectionDefaults", "QPushButton", "Auf Standardwerte setzen", true, false));
    // German form texts and Qt's own German button text.
    EXPECT_EQ(oRun.m_oRecords[3], modal("NPexo::CSelectLanguageDialog", "Sprache wählen", "", 0,
                                        "Deutsch|Englisch|Abbrechen", "CSelectLanguageDialog"));
    // The argument counts for this run alone: the stored 31 survives a session in German.
    EXPECT_EQ(settings(), settingsText("Language=31\n"));
}

TEST_F(ProgramTest, MissingLanguageFilesFromTheSettingSwitchItToEnglish)
{
    // English files are installed and German ones are not, so the stored 42 fails while the
    // fallback can load.
    install({"qt_en.qm", "pexo_en.qm"});
    writeSettings("[General]\nLanguage=42\n");
    const SRun oRun = run("modal click Ok\nwindow read label_5 ; close\n");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    EXPECT_EQ(oRun.m_oRecords,
              QStringList({modal("QMessageBox", "Error", "Could not load language data for de_DE. Switching to english.",
                                 3, "OK"),
                           read("label_5", "QLabel", "Path")}));
    EXPECT_EQ(settings(), settingsText("Language=31\n"));
}

TEST_F(ProgramTest, MissingLanguageFilesFromTheArgumentLeaveTheSetting)
{
    // No translation files at all here. The argument brings its own box first and the error box
    // second, hence two clicks.
    writeSettings("[General]\nLanguage=42\n");
    const SRun oRun = run("modal click Ok\nmodal click Ok\nwindow close\n", {"42"});
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    ASSERT_EQ(oRun.m_oRecords.size(), 2);
    EXPECT_EQ(oRun.m_oRecords[1], modal("QMessageBox", "Error",
                                        "Could not load language data for de_DE. Switching to english.", 3, "OK"));
    // Unlike a failure that comes from the setting, this one does not overwrite the stored number.
    EXPECT_EQ(settings(), settingsText("Language=42\n"));
}

TEST_F(ProgramTest, NoStoredLanguageLooksForTheSystemLocale)
{
    // Under LANG=C the number 0 names the "C" locale, which has no files.
    const SRun oRun = run("modal click Ok\nwindow close\n");
    EXPECT_EQ(oRun.m_iExitCode, 0) << oRun.m_oStderr.constData();
    EXPECT_EQ(oRun.m_oRecords, QStringList{modal("QMessageBox", "Error",
                                                 "Could not load language data for C. Switching to english.", 3, "OK")});
    EXPECT_EQ(settings(), settingsText("Language=31\n"));
}

TEST_F(ProgramTest, AnOldQtLibraryEndsTheProgram)
{
    writeSettings("[General]\nLanguage=31\n");
    // The stored text holds a single key, so a rewrite by the program would add the defaults and
    // show up in the comparison at the end.
    const QByteArray oBefore = settings();
    const SRun oRun = run("modal click Abort\n", {}, true);
    EXPECT_EQ(oRun.m_eStatus, QProcess::CrashExit);
    EXPECT_EQ(oRun.m_iExitCode, SIGABRT);
    EXPECT_EQ(oRun.m_oRecords, QStringList{modal("QMessageBox", "Incompatible Qt Library Error",
                                                 "Executable 'pexo' requires Qt 5.5.0, found Qt 5.4.2.", 3, "Abort")});
    // Qt's own handler reports the fatal message: ours is not installed yet.
    EXPECT_TRUE(oRun.m_oStderr.contains("Executable 'pexo' requires Qt 5.5.0, found Qt 5.4.2."))
        << oRun.m_oStderr.constData();
    EXPECT_EQ(settings(), oBefore);
}

TEST_F(ProgramTest, AnUnreadableInstallationDirectoryEndsWithoutAWindow)
{
    // Root passes every permission check: then the program runs as nobody.
    const bool bRoot = ::geteuid() == 0;
    const uid_t NOBODY = 65534;
    writeSettings("[General]\nLanguage=31\nResetDelay=4000\n");
    const QByteArray oBefore = settings();
    // A temporary directory is open to its owner alone. Search permission for others lets the
    // other user reach known paths below it without listing it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_oRoot).constData(), 0711), 0);
    QStringList oPrefix;
    if (bRoot) {
        // The other user must be able to read the configuration and to write the record file in
        // home, so these change owner before the start.
        for (const QString& roPath : {QString("config"), QString("config/QUILMORAN"), QString("home"), SETTINGS}) {
            const QByteArray oPath = QFile::encodeName(m_oRoot + "/" + roPath);
            ASSERT_EQ(::chown(oPath.constData(), NOBODY, NOBODY), 0);
        }
        oPrefix << "setpriv" << "--reuid=65534" << "--regid=65534" << "--clear-groups";
    }
    // Search without read: bin/pexo can still be reached and started, but inst itself cannot be
    // listed, which is the condition under test. The mode is put back after the run so that the
    // tree can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(m_oRoot + "/inst").constData(), 0311), 0);
    const SRun oRun = run("modal click Ok\n", {}, false, oPrefix);
    ::chmod(QFile::encodeName(m_oRoot + "/inst").constData(), 0755);
    EXPECT_EQ(oRun.m_eStatus, QProcess::NormalExit);
    EXPECT_EQ(oRun.m_iExitCode, 255) << oRun.m_oStderr.constData();
    EXPECT_EQ(oRun.m_oRecords,
              QStringList{modal("QMessageBox", "Error",
                                "The Quilmoran Flash Tool install path \"" + m_oRoot +
                                    "/inst\" does not exist or is not readable. Please reinstall the application.",
                                3, "OK")});
    EXPECT_EQ(settings(), oBefore);
}

} // namespace
