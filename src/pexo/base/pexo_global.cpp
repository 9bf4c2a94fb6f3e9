/*
 * Keeps the program-wide state: version, paths, user settings and two display texts. The
 * constructor sets only provisional values; initialize then derives the version from the revision
 * keyword, loads the settings and checks the install directory, so it has to run before version()
 * or helpCollectionFileName() is used. Setters change memory alone, and saveSettings writes the
 * values back to the store. The setters for file name, port and extended views also signal a
 * change, while those for timings and texts do not.
 */
#include "pexo/base/pexo_global.h"

#include "pexo/base/build_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QPrinter>
#include <QRegExp>
#include <QSettings>
#include <QVariant>

namespace NPexo
{

namespace
{

const char* const HELP_DIRECTORY = "rc/help";
const char* const HELP_COLLECTION_PATTERN = "pexo_%1_%2.qhc";
const char* const DEBUG_HELP_VERSION = "0.0.1";

// Shared by loadSettings and saveSettings. Renaming a key makes values stored under the old name
// unreachable, and the defaults apply.
const char* const KEY_FLASH_FILE_NAME = "FlashFileName";
const char* const KEY_PORT_SELECTION = "PortSelection";
const char* const KEY_EXTENDED_VIEW_FILE_INFORMATION = "ExtendedViewFileInformation";
const char* const KEY_EXTENDED_VIEW_DEVICE_CONNECTION = "ExtendedViewDeviceConnection";
const char* const KEY_RESET_DELAY = "ResetDelay";
const char* const KEY_TIME_TO_WAIT_FOR_PEXO = "TimeToWaitForPexo";
const char* const KEY_TIME_TO_WAIT_BEFORE_PEXO = "TimeToWaitBeforePexo";

// Both limits are valid values. A value outside them is replaced by the default, not moved to the
// nearest limit.
int timingOrDefault(int a_iMilliseconds, int a_iDefault)
{
    if (a_iMilliseconds < CGlobal::MIN_TIMING || a_iMilliseconds > CGlobal::MAX_TIMING)
        return a_iDefault;
    return a_iMilliseconds;
}

} // namespace

CGlobal* CGlobal::instance()
{
    static CGlobal s_oInstance;
    return &s_oInstance;
}

// A null argument selects the build constant, while an empty but non-null string is kept as given.
// The help path needs an existing QCoreApplication and lies below the program directory until
// initialize moves it: with the program in /opt/qft/bin it goes from /opt/qft/bin/rc/help to
// /opt/qft/rc/help.
CGlobal::CGlobal(const QString& a_oRevision, const QString& a_oRevisionKeyword)
    : QObject(nullptr),
      m_oRevision(a_oRevision.isNull() ? QString::fromLatin1(BUILD_REVISION) : a_oRevision),
      m_oRevisionKeyword(a_oRevisionKeyword.isNull() ? QString::fromLatin1(BUILD_REVISION_KEYWORD)
                                                     : a_oRevisionKeyword),
      m_oHelpPath(QDir(QCoreApplication::applicationDirPath() + QDir::separator()
                       + QLatin1String(HELP_DIRECTORY))
                      .absolutePath()),
      m_oFallbackText(QLatin1String("")),
      m_oPreferredText(QLatin1String("")),
      m_oFlashFileName(QLatin1String("")),
      m_oPortSelection(QLatin1String(""))
{
}

CGlobal::~CGlobal() = default;

bool CGlobal::initialize()
{
    // The tag name is the path part after "/tags/": "x/tags/1.2.3/src" gives version "1.2.3". The
    // closing slash is required, so a keyword ending in "/tags/1.2.3" counts as a debug build.
    QRegExp oTagPattern(QLatin1String("/tags/([^/]+)/"));
    if (oTagPattern.indexIn(m_oRevisionKeyword, 0) < 0)
    {
        // Translated here and stored as text, so the translators must be installed before
        // initialize runs.
        m_oVersion = tr("Debug Build %1").arg(m_oRevision);
        m_bDebugBuild = true;
    }
    else
    {
        m_oVersion = oTagPattern.cap(1);
        m_bDebugBuild = false;
    }

    // Runs before the directory check, so the settings are loaded even when initialize returns
    // false.
    loadSettings();

    const QString oProgramDir = QCoreApplication::applicationDirPath();
    // absolutePath() resolves the "..", so the error box below shows a plain path: /opt/qft for a
    // program in /opt/qft/bin.
    m_oInstallPath = QDir(oProgramDir + QLatin1String("/..")).absolutePath();

    const QDir oInstallDir(oProgramDir + QLatin1String("/.."));
    if (oInstallDir.exists() && oInstallDir.isReadable())
    {
        m_oHelpPath = QDir(m_oInstallPath + QLatin1Char('/') + QLatin1String(HELP_DIRECTORY)).absolutePath();
        m_bValid = true;
        return true;
    }

    // On this path the install path is already set, but the help path and the valid flag keep
    // their earlier values. The box waits for the user and needs a running QApplication.
    QMessageBox::critical(nullptr, tr("Error"),
                          tr("The Quilmoran Flash Tool install path \"%1\" does not exist or is not "
                             "readable. Please reinstall the application.")
                              .arg(m_oInstallPath),
                          QMessageBox::Ok, QMessageBox::NoButton);
    return false;
}

// Assigns the members directly and emits no change signals, so objects connected earlier have to
// read the values themselves.
void CGlobal::loadSettings()
{
    QSettings oSettings;
    m_oFlashFileName = oSettings.value(QLatin1String(KEY_FLASH_FILE_NAME)).toString();
    m_oPortSelection = oSettings.value(QLatin1String(KEY_PORT_SELECTION)).toString();
    m_bExtendedViewFileInformation =
        oSettings.value(QLatin1String(KEY_EXTENDED_VIEW_FILE_INFORMATION), false).toBool();
    m_bExtendedViewDeviceConnection =
        oSettings.value(QLatin1String(KEY_EXTENDED_VIEW_DEVICE_CONNECTION), false).toBool();
    m_iResetDelay = oSettings.value(QLatin1String(KEY_RESET_DELAY), DEFAULT_RESET_DELAY).toInt();
    m_iTimeToWaitForPexo =
        oSettings.value(QLatin1String(KEY_TIME_TO_WAIT_FOR_PEXO), DEFAULT_TIME_TO_WAIT_FOR_PEXO).toInt();
    m_iTimeToWaitBeforePexo =
        oSettings.value(QLatin1String(KEY_TIME_TO_WAIT_BEFORE_PEXO), DEFAULT_TIME_TO_WAIT_BEFORE_PEXO).toInt();
}

// Has to be called explicitly for changes to outlast the run, since no setter here writes to the
// store.
void CGlobal::saveSettings()
{
    QSettings oSettings;
    oSettings.setValue(QLatin1String(KEY_FLASH_FILE_NAME), QVariant(m_oFlashFileName));
    oSettings.setValue(QLatin1String(KEY_PORT_SELECTION), QVariant(m_oPortSelection));
    oSettings.setValue(QLatin1String(KEY_EXTENDED_VIEW_FILE_INFORMATION), QVariant(m_bExtendedViewFileInformation));
    oSettings.setValue(QLatin1String(KEY_EXTENDED_VIEW_DEVICE_CONNECTION), QVariant(m_bExtendedViewDeviceConnection));
    oSettings.setValue(QLatin1String(KEY_RESET_DELAY), QVariant(m_iResetDelay));
    oSettings.setValue(QLatin1String(KEY_TIME_TO_WAIT_FOR_PEXO), QVariant(m_iTimeToWaitForPexo));
    oSettings.setValue(QLatin1String(KEY_TIME_TO_WAIT_BEFORE_PEXO), QVariant(m_iTimeToWaitBeforePexo));
}

bool CGlobal::isValid() const
{
    return m_bValid;
}

QString CGlobal::version() const
{
    return m_oVersion;
}

QString CGlobal::revision() const
{
    return m_oRevision;
}

QString CGlobal::helpPath() const
{
    return m_oHelpPath;
}

QString CGlobal::helpCollectionFileName() const
{
    // A debug build's version text, such as "Debug Build 57", names no help collection, so a fixed
    // version takes its place. Version "1.2.3" gives "pexo_1_2_3_%2.qhc" and a debug build
    // "pexo_0_0_1_%2.qhc"; CHelp::init fills in the "%2".
    QString oVersion = m_bDebugBuild ? QString::fromLatin1(DEBUG_HELP_VERSION) : m_oVersion;
    oVersion.replace(QLatin1Char('.'), QLatin1Char('_'));
    // arg() fills only the lowest place marker: "%2" stays for the locale.
    return QString::fromLatin1(HELP_COLLECTION_PATTERN).arg(oVersion);
}

// Built at the first call, when a QApplication must exist, and shared by later callers, so print
// settings carry over between them. The object stays owned here: callers must not delete it.
QPrinter* CGlobal::printer()
{
    static QPrinter s_oPrinter(QPrinter::HighResolution);
    return &s_oPrinter;
}

QString CGlobal::flashFileName() const
{
    return m_oFlashFileName;
}

void CGlobal::setFlashFileName(const QString& a_oFlashFileName)
{
    // Ends the loop that would arise when a slot of fileNameChanged writes the same name back. A
    // null and an empty QString compare equal, so going from one to the other emits nothing.
    if (a_oFlashFileName == m_oFlashFileName)
        return;
    m_oFlashFileName = a_oFlashFileName;
    emit fileNameChanged();
}

QString CGlobal::portSelection() const
{
    return m_oPortSelection;
}

void CGlobal::setPortSelection(const QString& a_oPortSelection)
{
    if (a_oPortSelection == m_oPortSelection)
        return;
    // The signal carries no value, so the member must be set first for slots that call
    // portSelection().
    m_oPortSelection = a_oPortSelection;
    emit portSelectionChanged();
}

bool CGlobal::extendedViewFileInformation() const
{
    return m_bExtendedViewFileInformation;
}

void CGlobal::setExtendedViewFileInformation(bool a_bOn)
{
    if (a_bOn == m_bExtendedViewFileInformation)
        return;
    m_bExtendedViewFileInformation = a_bOn;
    emit extendedViewChangedFileInformation();
}

bool CGlobal::extendedViewDeviceConnection() const
{
    return m_bExtendedViewDeviceConnection;
}

void CGlobal::setExtendedViewDeviceConnection(bool a_bOn)
{
    if (a_bOn == m_bExtendedViewDeviceConnection)
        return;
    m_bExtendedViewDeviceConnection = a_bOn;
    emit extendedViewChangedDeviceConnection();
}

int CGlobal::resetDelay() const
{
    return m_iResetDelay;
}

void CGlobal::setResetDelay(int a_iMilliseconds)
{
    // An out-of-range argument also discards the previous delay, because the default replaces it.
    // The other two timing setters work the same way with their own defaults.
    m_iResetDelay = timingOrDefault(a_iMilliseconds, DEFAULT_RESET_DELAY);
}

int CGlobal::timeToWaitForPexo() const
{
    return m_iTimeToWaitForPexo;
}

void CGlobal::setTimeToWaitForPexo(int a_iMilliseconds)
{
    m_iTimeToWaitForPexo = timingOrDefault(a_iMilliseconds, DEFAULT_TIME_TO_WAIT_FOR_PEXO);
}

int CGlobal::timeToWaitBeforePexo() const
{
    return m_iTimeToWaitBeforePexo;
}

void CGlobal::setTimeToWaitBeforePexo(int a_iMilliseconds)
{
    m_iTimeToWaitBeforePexo = timingOrDefault(a_iMilliseconds, DEFAULT_TIME_TO_WAIT_BEFORE_PEXO);
}

QString CGlobal::fallbackText() const
{
    return m_oFallbackText;
}

void CGlobal::setFallbackText(const QString& a_oText)
{
    m_oFallbackText = a_oText;
}

void CGlobal::setPreferredText(const QString& a_oText)
{
    m_oPreferredText = a_oText;
}

// Chosen at the call, so the two texts may be set in either order, and setting an empty preferred
// text brings the fallback back.
QString CGlobal::effectiveText() const
{
    return m_oPreferredText.isEmpty() ? m_oFallbackText : m_oPreferredText;
}

} // namespace NPexo
