/*
 * Builds the private surroundings the window tests run in and hands out paths into them.
 * setUpProcess makes one temporary directory, held by g_poTemp until the process ends, and points
 * the environment at it. The path and settings functions dereference g_poTemp, so setUpProcess has
 * to run before them.
 */
#include "window_test_env.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "pexo/base/access_level.h"
#include "pexo/base/password_hash.h"
#include "pexo/base/pexo_global.h"
#include "pexo/base/startup.h"
#include "pexo/window/meta_types.h"

#include <memory>

namespace NPexoTest {

const char* const CUSTOMER_TEST_PASSWORD = "testwords";

namespace {

std::unique_ptr<QTemporaryDir> g_poTemp;

} // namespace

QString tempPath()
{
    return g_poTemp->path();
}

QString assistantLog()
{
    return g_poTemp->path() + "/assistant";
}

QByteArray settingsFile()
{
    QFile oFile(g_poTemp->path() + "/config/QUILMORAN/Quilmoran Flash Tool.conf");
    // A missing file and an empty one both give an empty array.
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

void setUpProcess()
{
    g_poTemp = std::make_unique<QTemporaryDir>();
    const QString oTemp = g_poTemp->path();
    QDir(oTemp).mkpath("config");
    QDir(oTemp).mkpath("home");
    QDir(oTemp).mkpath("path");
    // Set before the first QSettings object below, so that its file lies in this directory and not
    // among the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(oTemp + "/config"));
    qputenv("HOME", QFile::encodeName(oTemp + "/home"));
    QFile::copy(QStringLiteral(QFT_FAKE_ASSISTANT), oTemp + "/path/assistant");
    QFile::setPermissions(oTemp + "/path/assistant", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther);
    qputenv("PATH", QFile::encodeName(oTemp + "/path") + ":" + qgetenv("PATH"));
    qputenv("FAKE_ASSISTANT_LOG", QFile::encodeName(assistantLog()));

    // QSettings() finds its file by the application's identity, so this has to precede the
    // password entry.
    NPexo::setApplicationIdentity();
    NPexo::registerMetaTypes();
    // For signal spies on the access level's signal.
    qRegisterMetaType<NPexo::CAccessLevel::EAccessLevel>("NPexo::CAccessLevel::EAccessLevel");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::AnyCountry));
    // Only a hash is stored; the tests know the word behind it.
    QSettings().setValue(NPexo::CAccessLevel::passwordSettingsKey(NPexo::CAccessLevel::E_ACCESSLEVEL_CUSTOMER),
                         NPexo::NPasswordHash::hash(CUSTOMER_TEST_PASSWORD));
    NPexo::CGlobal::instance()->initialize();
}

QAction* findAction(QWidget* a_poWindow, const QString& a_oText)
{
    // The whole text is compared, ampersand included: "&Quit" matches, "Quit" does not. Actions
    // owned by a submenu are not searched.
    for (QAction* poAction : a_poWindow->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (poAction->text() == a_oText)
            return poAction;
    }
    ADD_FAILURE() << "no action " << qPrintable(a_oText);
    return nullptr;
}

} // namespace NPexoTest
