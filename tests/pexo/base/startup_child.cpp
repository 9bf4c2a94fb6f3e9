/*
 * Holds both ends of the child-process tests. In the child, the mode word selects the language
 * start-up or the version check, a dialog driver answers the boxes, and what is seen goes to
 * standard output line by line. In the parent, runChildProcess starts the program with that mode,
 * waits for it and sorts the lines back into a map. The two ends share only the environment
 * variable and the line format.
 */
#include "startup_child.h"

#include "dialogdriver/dialog_driver.h"
#include "pexo/base/startup.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

namespace NStartupTest
{

namespace
{

// A key must hold no equals sign and a value no line feed, or the parent splits the line in the
// wrong place.
void print(const QString& a_oKey, const QString& a_oValue)
{
    const QByteArray oLine = (a_oKey + "=" + a_oValue + "\n").toUtf8();
    std::fwrite(oLine.constData(), 1, static_cast<size_t>(oLine.size()), stdout);
    // Flushed at once: abort() need not write out buffered output, and the box line printed before
    // it would be lost.
    std::fflush(stdout);
}

void printBox(QWidget* a_poWidget)
{
    const QMessageBox* poBox = qobject_cast<QMessageBox*>(a_poWidget);
    if (poBox == nullptr)
        return;
    QStringList oButtons;
    // Buttons are written in hexadecimal, the icon in decimal: a critical box with an Ok button
    // ends in "|3|400".
    for (QAbstractButton* poButton : poBox->buttons())
        oButtons << QString::number(poBox->standardButton(poButton), 16);
    print("box", poBox->windowTitle() + "|" + poBox->text() + "|" + QString::number(poBox->icon()) + "|"
                     + oButtons.join(","));
}

int runLanguageChild(int a_iArgc, char** a_ppcArgv)
{
    QApplication oApplication(a_iArgc, a_ppcArgv);
    // The default QSettings further down finds its file through the application's identity, so
    // this has to come first.
    NPexo::setApplicationIdentity();
    NTestSupport::CDialogDriver oDriver;
    oDriver.setObserver(printBox);
    // Enough for two boxes, since the announcement of an argument can be followed by a load error.
    // A run may show fewer.
    oDriver.thenClick(QMessageBox::Ok).thenClick(QMessageBox::Ok);
    oDriver.start();

    QTranslator oQtTranslator;
    QTranslator oProgramTranslator;
    const NPexo::SLanguageChoice oChoice = NPexo::chooseLanguage();
    const bool bInForce = NPexo::installTranslations(oChoice, oQtTranslator, oProgramTranslator);

    print("language", QString::number(oChoice.m_iLanguage));
    print("fromSettings", oChoice.m_bFromSettings ? "1" : "0");
    print("inForce", bInForce ? "1" : "0");
    print("locale", QLocale().name());
    // translate() returns the source text when no installed translator knows it, so "CUSTOMER" and
    // "&Yes" mean untranslated.
    print("ours", QCoreApplication::translate("NPexo::CAccessLevel", "CUSTOMER"));
    print("qt", QCoreApplication::translate("QPlatformTheme", "&Yes"));
    const QVariant oLanguage = QSettings().value("Language");
    print("setting", oLanguage.isValid() ? oLanguage.toString() : QString("none"));
    return 0;
}

// Answers the box of the version check. The check makes the application
// object itself, so the driver starts from Qt's start-up hook.
void startAbortingDriver()
{
    // Made on the heap because this hook returns before the box appears.
    auto* poDriver = new NTestSupport::CDialogDriver(QCoreApplication::instance());
    poDriver->setObserver(printBox);
    poDriver->thenClick(QMessageBox::Abort);
    poDriver->start();
}

int runOldQtChild(int a_iArgc, char** a_ppcArgv)
{
    // Must be registered before the application object exists, because its constructor runs the
    // hook.
    qAddPreRoutine(startAbortingDriver);
    NPexo::requireQtVersion(a_iArgc, a_ppcArgv, "5.4.2");
    print("returned", "1");
    return 0;
}

} // namespace

int runChild(const QByteArray& a_oMode, int a_iArgc, char** a_ppcArgv)
{
    if (a_oMode == "language")
        return runLanguageChild(a_iArgc, a_ppcArgv);
    if (a_oMode == "old-qt")
        return runOldQtChild(a_iArgc, a_ppcArgv);
    return 2;
}

CChildResult runChildProcess(const QString& a_oProgram, const QByteArray& a_oMode,
                             const QStringList& a_oArguments, const QProcessEnvironment& a_oEnvironment)
{
    QProcessEnvironment oEnvironment = a_oEnvironment;
    oEnvironment.insert("QFT_CHILD_MODE", QString::fromLatin1(a_oMode));
    oEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess oProcess;
    oProcess.setProcessEnvironment(oEnvironment);
    oProcess.start(a_oProgram, a_oArguments);
    CChildResult oResult;
    oResult.m_bFinished = oProcess.waitForFinished(30000);
    // A child that is killed here also counts as crashed, so callers must look at m_bFinished
    // first.
    if (!oResult.m_bFinished)
    {
        oProcess.kill();
        oProcess.waitForFinished(5000);
    }
    oResult.m_bCrashed = oProcess.exitStatus() == QProcess::CrashExit;
    oResult.m_iExitCode = oProcess.exitCode();
    oResult.m_oOutput = oProcess.readAllStandardOutput();
    oResult.m_oError = oProcess.readAllStandardError();
    for (const QString& roLine : QString::fromUtf8(oResult.m_oOutput).split('\n', Qt::SkipEmptyParts))
    {
        // Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c". Lines without
        // one, or with an empty key, are dropped. A repeated key, such as two boxes, collects its
        // values in order.
        const int iEqual = roLine.indexOf('=');
        if (iEqual > 0)
            oResult.m_oValues[roLine.left(iEqual)].append(roLine.mid(iEqual + 1));
    }
    return oResult;
}

} // namespace NStartupTest
