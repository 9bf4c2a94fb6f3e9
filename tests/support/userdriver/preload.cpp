// Loaded into the real program with LD_PRELOAD: starts a user driver with the
// program's application object. QFT_USER_SCRIPT names the script file,
// QFT_USER_RECORD the record file. Without QFT_USER_SCRIPT it does nothing.
#include <QApplication>
#include <QFile>

#include "userdriver/user_driver.h"

namespace {

void startFromEnvironment()
{
    const QString oScriptPath = qEnvironmentVariable("QFT_USER_SCRIPT");
    if (oScriptPath.isEmpty() || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QFile oScript(oScriptPath);
    if (!oScript.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("user driver: cannot read %s", qPrintable(oScriptPath));
        return;
    }
    auto* poDriver = new NTestSupport::CUserDriver(QString::fromUtf8(oScript.readAll()),
                                                   qEnvironmentVariable("QFT_USER_RECORD"), qApp);
    poDriver->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startFromEnvironment)
