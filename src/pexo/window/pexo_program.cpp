#include "pexo/window/pexo_program.h"

#include <QApplication>
#include <QTranslator>

#include "pexo/base/message_handler.h"
#include "pexo/base/pexo_global.h"
#include "pexo/base/startup.h"
#include "pexo/window/images.h"
#include "pexo/window/meta_types.h"
#include "pexo/window/pexo_main_window.h"

namespace NPexo
{

int runPexo(int argc, char* argv[])
{
    // The identity step sets the window icon from these resources.
    ensureImageResources();
    requireQtVersion(argc, argv);
    qInstallMessageHandler(messageOutputHandler);
    QApplication oApplication(argc, argv);
    setApplicationIdentity();
    registerMetaTypes();

    const SLanguageChoice oLanguage = chooseLanguage();
    // Declared after the application object, so they end before it.
    QTranslator oQtTranslator;
    QTranslator oProgramTranslator;
    installTranslations(oLanguage, oQtTranslator, oProgramTranslator);

    CGlobal* poGlobal = CGlobal::instance();
    if (!poGlobal->initialize())
        return -1;

    CPexoMainWindow* poWindow = new CPexoMainWindow(nullptr);
    poWindow->show();
    const int iResult = oApplication.exec();
    delete poWindow;
    poGlobal->saveSettings();
    return iResult;
}

} // namespace NPexo
