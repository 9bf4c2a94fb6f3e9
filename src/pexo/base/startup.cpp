#include "pexo/base/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

namespace NPexo
{

namespace
{

const char* const KEY_LANGUAGE = "Language";
constexpr int LANGUAGE_ENGLISH = QLocale::English;

// "../rc/<prefix><locale>" beside the program's directory. QTranslator::load
// falls back along "_" from there (pexo_de_DE finds pexo_de.qm).
QString translationPath(const QString& a_oPrefix, const QLocale& a_roLocale)
{
    const QDir oProgramDir(QCoreApplication::applicationDirPath());
    return QFileInfo(oProgramDir, QLatin1String("../rc/") + a_oPrefix + a_roLocale.name()).filePath();
}

// The number comes from the command line or a settings file that anyone can
// edit. Qt indexes its locale tables with it, so a number outside its
// enumeration reads past them (or crashes) before any file is looked for.
bool isQtLanguage(int a_iLanguage)
{
    return a_iLanguage >= int(QLocale::AnyLanguage) && a_iLanguage <= int(QLocale::LastLanguage);
}

// The box, English, and the setting back to English when it came from there.
void fallBackToEnglish(const SLanguageChoice& a_roChoice, const QString& a_oLocaleName)
{
    QMessageBox::critical(nullptr, QStringLiteral("Error"),
                          QStringLiteral("Could not load language data for ") + a_oLocaleName
                              + QStringLiteral(". Switching to english."),
                          QMessageBox::Ok, QMessageBox::NoButton);
    if (a_roChoice.m_bFromSettings)
        QSettings().setValue(QLatin1String(KEY_LANGUAGE), QVariant(LANGUAGE_ENGLISH));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyCountry));
}

} // namespace

int qtVersionValue(const QString& a_oVersion)
{
    const QChar cDot = QLatin1Char('.');
    return (a_oVersion.section(cDot, 0, 0).toInt(nullptr, 10) << 16)
        + (a_oVersion.section(cDot, 1, 1).toInt(nullptr, 10) << 8)
        + a_oVersion.section(cDot, 2, 2).toInt(nullptr, 10);
}

void requireQtVersion(int& a_riArgc, char** a_ppcArgv)
{
    requireQtVersion(a_riArgc, a_ppcArgv, QString::fromLatin1(qVersion()));
}

void requireQtVersion(int& a_riArgc, char** a_ppcArgv, const QString& a_oRuntimeVersion)
{
    const QString oRequired = QString::fromLatin1(REQUIRED_QT_VERSION);
    if (qtVersionValue(a_oRuntimeVersion) >= qtVersionValue(oRequired))
        return;
    if (QCoreApplication::instance() == nullptr)
        new QApplication(a_riArgc, a_ppcArgv); // the process ends below; nothing deletes it
    const QString oText = QApplication::tr("Executable '%1' requires Qt %2, found Qt %3.")
                              .arg(qAppName(), oRequired, a_oRuntimeVersion);
    QMessageBox::critical(nullptr, QApplication::tr("Incompatible Qt Library Error"), oText,
                          QMessageBox::Abort, QMessageBox::NoButton);
    qFatal("%s", oText.toLatin1().constData());
}

void setApplicationIdentity()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/PEXO-icon")));
    QCoreApplication::setOrganizationName(QStringLiteral("QUILMORAN"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quilmoran.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Quilmoran Flash Tool"));
}

SLanguageChoice chooseLanguage()
{
    SLanguageChoice oChoice;
    // Qt has already taken its own options (-platform, -style, ...) out.
    const QStringList oArguments = QCoreApplication::arguments();
    if (oArguments.size() < 2)
    {
        oChoice.m_iLanguage = QSettings().value(QLatin1String(KEY_LANGUAGE)).toInt();
        oChoice.m_bFromSettings = true;
        return oChoice;
    }
    oChoice.m_iLanguage = oArguments.at(1).toInt(nullptr, 10);
    oChoice.m_bFromSettings = false;
    QMessageBox::information(nullptr, QStringLiteral("Custom Locale"),
                             QStringLiteral("Due to command line arguments the locale is set to %1.")
                                 .arg(oChoice.m_iLanguage),
                             QMessageBox::Ok, QMessageBox::NoButton);
    return oChoice;
}

bool installTranslations(const SLanguageChoice& a_roChoice, QTranslator& a_roQtTranslator,
                         QTranslator& a_roProgramTranslator)
{
    if (!isQtLanguage(a_roChoice.m_iLanguage))
    {
        // As a language without files; its name is that of the C locale.
        fallBackToEnglish(a_roChoice, QLocale::c().name());
        return false;
    }
    const QLocale oLocale(QLocale::Language(a_roChoice.m_iLanguage), QLocale::AnyCountry);
    if (a_roChoice.m_iLanguage == LANGUAGE_ENGLISH)
    {
        QLocale::setDefault(oLocale);
        return true;
    }

    const bool bLoaded = a_roQtTranslator.load(translationPath(QStringLiteral("qt_"), oLocale))
        && a_roProgramTranslator.load(translationPath(QStringLiteral("pexo_"), oLocale));
    if (bLoaded)
    {
        QLocale::setDefault(oLocale);
        QCoreApplication::installTranslator(&a_roQtTranslator);
        QCoreApplication::installTranslator(&a_roProgramTranslator);
        return true;
    }

    fallBackToEnglish(a_roChoice, oLocale.name());
    return false;
}

} // namespace NPexo
