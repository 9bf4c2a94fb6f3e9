#ifndef QFT_PEXO_BASE_STARTUP_H
#define QFT_PEXO_BASE_STARTUP_H

#include <QString>

class QTranslator;

// The start-up steps that main calls, in this order:
//   requireQtVersion, qInstallMessageHandler(messageOutputHandler), the
//   QApplication, setApplicationIdentity, the meta-types, chooseLanguage,
//   installTranslations (with main's two translators), CGlobal::initialize.
// GUI thread only.
namespace NPexo
{

constexpr const char* REQUIRED_QT_VERSION = "5.5.0";

// "major.minor.patch" as major * 65536 + minor * 256 + patch; a missing or
// non-numeric part counts as 0.
int qtVersionValue(const QString& a_oVersion);

// Refuses to run on a Qt older than REQUIRED_QT_VERSION: creates an
// application object if there is none, shows "Incompatible Qt Library Error"
// and ends with qFatal (the process aborts). Returns when the version is
// sufficient. The overload with a_oRuntimeVersion stands in for qVersion().
void requireQtVersion(int& a_riArgc, char** a_ppcArgv);
void requireQtVersion(int& a_riArgc, char** a_ppcArgv, const QString& a_oRuntimeVersion);

// Organisation "QUILMORAN", its domain, application name "Quilmoran Flash
// Tool" and the window icon ":/PEXO-icon". Default-constructed QSettings
// open the program's store from here on.
void setApplicationIdentity();

// The language number (a QLocale::Language value; 31 English, 42 German) and
// where it came from.
struct SLanguageChoice
{
    int m_iLanguage = 0;
    bool m_bFromSettings = true;
};

// The first command-line argument when there is one (announced in a
// "Custom Locale" box; a non-number reads as 0), else the setting "Language"
// (0 when missing).
SLanguageChoice chooseLanguage();

// Loads the Qt and the program translations for the chosen language from
// "../rc/" beside the program's directory and installs both, or, for English,
// none. When a file does not load: an "Error" box, English, no translator
// installed, and "Language" set to 31 if the language came from the settings.
// A number that is no QLocale::Language value is handled the same way,
// without looking for files; the box names it "C".
// The translators stay owned by the caller and must outlive their use.
// Returns true when the chosen language is in force.
bool installTranslations(const SLanguageChoice& a_roChoice, QTranslator& a_roQtTranslator,
                         QTranslator& a_roProgramTranslator);

} // namespace NPexo

#endif
