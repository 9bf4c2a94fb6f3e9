#pragma once

#include <QString>
#include <QTemporaryDir>

class QAction;
class QWidget;

// The process-wide set-up of the window tests, made once in main before any
// settings store is opened: its own configuration and home directories, the
// program's identity and meta-types, a fake help viewer first in PATH, a
// known CUSTOMER password, and the settings object initialised.
namespace NPexoTest {

// The password the tests' settings store holds for CUSTOMER.
extern const char* const CUSTOMER_TEST_PASSWORD;

// The temporary directory of this process.
QString tempPath();
// The file the fake help viewer writes to: <log>.args, .stdin, .pid.
QString assistantLog();
// Reads the settings file of the program's store ("" when none).
QByteArray settingsFile();

// The window's own action with the menu text a_oText; a test failure and
// null when it has none.
QAction* findAction(QWidget* a_poWindow, const QString& a_oText);

// Called by main with the application object in place.
void setUpProcess();

} // namespace NPexoTest
