/*
 * Checks the built translation files in the directory that QFT_RC_DIR names. They must load, and
 * the German ones must reach Qt's standard buttons and the program's access level names. One test
 * installs its translators in the application; the others only load them or query one directly.
 */
#include "pexo/base/access_level.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace
{

QString rcFile(const QString& a_oName)
{
    return QDir(qEnvironmentVariable("QFT_RC_DIR")).filePath(a_oName);
}

} // namespace

TEST(Translations, EveryInstalledFileLoads)
{
    for (const char* pcName : {"qt_de.qm", "qt_en.qm", "pexo_de.qm", "pexo_en.qm"})
    {
        QTranslator oTranslator;
        EXPECT_TRUE(oTranslator.load(rcFile(pcName))) << pcName;
    }
}

TEST(Translations, GermanCoversQtsButtonsAndOurTexts)
{
    QTranslator oQt;
    QTranslator oProgram;
    ASSERT_TRUE(oQt.load(rcFile("qt_de.qm")));
    ASSERT_TRUE(oProgram.load(rcFile("pexo_de.qm")));
    QCoreApplication::installTranslator(&oQt);
    QCoreApplication::installTranslator(&oProgram);

    // The button box fetches its texts when it creates the buttons, so the translators have to be
    // installed before this.
    QDialogButtonBox oButtons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    EXPECT_EQ(oButtons.button(QDialogButtonBox::Yes)->text(), QString("&Ja"));
    EXPECT_EQ(oButtons.button(QDialogButtonBox::Cancel)->text(), QString("Abbrechen"));
    NPexo::CAccessLevel oLevel;
    EXPECT_EQ(oLevel.name(NPexo::CAccessLevel::E_ACCESSLEVEL_ADV_SERVICE), QString("ERW. SERVICE"));
    EXPECT_EQ(oLevel.name(NPexo::CAccessLevel::E_ACCESSLEVEL_FACTORY), QString("UNBEKANNT"));

    // Removed again so that later tests in this process get the source texts.
    QCoreApplication::removeTranslator(&oProgram);
    QCoreApplication::removeTranslator(&oQt);
}

// The result text tells the user which button to press: in German it must
// name the button as the German form labels it.
TEST(Translations, GermanResultTextNamesTheFlashButtonAsTheFormShowsIt)
{
    QTranslator oProgram;
    ASSERT_TRUE(oProgram.load(rcFile("pexo_de.qm")));
    // This translator is queried without being installed, and returns an empty string for an
    // unknown entry. The button and the sentence below are stored under different contexts,
    // without and with the namespace.
    const QString oButton = oProgram.translate("CPexoMainWindow", "Flash");
    ASSERT_FALSE(oButton.isEmpty());
    const QString oText = oProgram.translate(
        "NPexo::CPexoMainWindow",
        "Just press the \"Flash\" button and follow the instructions given by the pop-up windows.");
    EXPECT_TRUE(oText.contains(QLatin1Char('"') + oButton + QLatin1Char('"'))) << oText.toStdString();
}
