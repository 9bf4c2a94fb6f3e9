/*
 * Checks that the help topics, the topic map and the compiled help collections fit together. The
 * map is read from a file named by an environment variable and supplies pairs of topic and link
 * target. One test compares its topics with the list the window uses, the other opens each
 * language's collection and loads every linked page.
 */
#include "help_fixture.h"

#include "help/help.h"

#include <QFile>
#include <QFileInfo>
#include <QHelpEngineCore>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{

// The topic map as shipped, in pairs of lines.
QList<QPair<QString, QString>> topicMap()
{
    QList<QPair<QString, QString>> oPairs;
    QFile oFile(qEnvironmentVariable("QFT_TOPIC_MAP"));
    // An unset variable gives an empty file name, so opening fails and the list comes back empty.
    if (!oFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return oPairs;
    // Text mode turns CR LF into LF, so no topic keeps a trailing CR. Blank lines are dropped and
    // do not shift the pairing.
    const QStringList oLines = QString::fromUtf8(oFile.readAll()).split('\n', Qt::SkipEmptyParts);
    // A last line without a partner is left out: five lines give two pairs.
    for (int i = 0; i + 1 < oLines.size(); i += 2)
        oPairs.append({oLines[i], oLines[i + 1]});
    return oPairs;
}

// Every topic the main window gives its widgets, as paths.
const QStringList WINDOW_TOPICS = {
    "pexo", "pexo.status_bar", "pexo.menu_bar", "pexo.file", "pexo.file.file_name", "pexo.file_information",
    "pexo.file_information.device_id", "pexo.file_information.magic_number",
    "pexo.file_information.hardware_version_number", "pexo.file_information.software_version_number",
    "pexo.file_information.checksum", "pexo.file_information.flash_start_address",
    "pexo.extended_file_information", "pexo.extended_file_information.size",
    "pexo.extended_file_information.binary_start_address", "pexo.extended_file_information.offset",
    "pexo.extended_file_information.offset_next_header", "pexo.connection", "pexo.connection.port_selection",
    "pexo.extended_connection_settings", "pexo.extended_connection_settings.reset_delay",
    "pexo.extended_connection_settings.time_to_wait_for_pexo",
    "pexo.extended_connection_settings.time_to_wait_befor_pexo",
    "pexo.extended_connection_settings.extended_connection_defaults", "pexo.toolbar", "pexo.toolbar.open",
    "pexo.toolbar.save", "pexo.toolbar.refresh", "pexo.toolbar.rescan", "pexo.toolbar.flash",
    "pexo.status_bar.help", "pexo.status_bar.version",
};

} // namespace

TEST(HelpCollections, TheMapNamesEveryWindowTopicOnce)
{
    const auto oPairs = topicMap();
    QStringList oTopics;
    for (const auto& roPair : oPairs)
        oTopics.append(roPair.first);
    // The set drops duplicates, so a topic listed twice makes it smaller than the list.
    EXPECT_EQ(oTopics.size(), QSet<QString>(oTopics.begin(), oTopics.end()).size());
    for (const QString& roTopic : WINDOW_TOPICS)
        EXPECT_TRUE(oTopics.contains(roTopic)) << roTopic.toStdString();

    // Opened without the Text flag, which would hide the CR characters counted below.
    QFile oRaw(qEnvironmentVariable("QFT_TOPIC_MAP"));
    ASSERT_TRUE(oRaw.open(QIODevice::ReadOnly));
    const QByteArray oBytes = oRaw.readAll();
    // Two lines per pair, the last one ended as well: 32 pairs need 64 line ends.
    EXPECT_EQ(oBytes.count("\r\n"), 2 * oPairs.size()); // CR LF line ends
}

TEST(HelpCollections, EveryLinkAndTheStartPageResolveInBothLanguages)
{
    const auto oPairs = topicMap();
    // Without this, an unreadable map would leave the link loop with nothing to check and the test
    // would pass.
    ASSERT_FALSE(oPairs.isEmpty());
    for (const char* pcLanguage : {"en", "de"})
    {
        SCOPED_TRACE(pcLanguage);
        // A copy: the engine may write into its collection.
        QTemporaryDir oDir;
        const QString oCollection = NHelpTest::collectionFile(pcLanguage);
        ASSERT_TRUE(QFileInfo::exists(oCollection)) << oCollection.toStdString();
        const QString oDocumentation = QFileInfo(oCollection).path() + "/pexo_" + pcLanguage + ".qch";
        ASSERT_TRUE(QFile::copy(oCollection, oDir.filePath(QFileInfo(oCollection).fileName())));
        ASSERT_TRUE(QFile::copy(oDocumentation, oDir.filePath(QFileInfo(oDocumentation).fileName())));

        // Declared after oDir, so the engine is destroyed before the directory is removed.
        QHelpEngineCore oEngine(oDir.filePath(QFileInfo(oCollection).fileName()));
        ASSERT_TRUE(oEngine.setupData()) << oEngine.error().toStdString();
        EXPECT_EQ(oEngine.registeredDocumentations(), QStringList("example.quilmoran.pexo.general"));

        EXPECT_FALSE(oEngine.fileData(QUrl(NHelp::START_PAGE)).isEmpty());
        for (const auto& roPair : oPairs)
        {
            // The map stores targets without the scheme, so it is added here.
            const QUrl oUrl("qthelp://" + roPair.second);
            const QByteArray oPage = oEngine.fileData(oUrl);
            ASSERT_FALSE(oPage.isEmpty()) << roPair.second.toStdString();
            // fileData() returns the page even if the anchor is missing, so the id has to be
            // searched for in the page text.
            if (oUrl.hasFragment())
            {
                EXPECT_TRUE(oPage.contains(("id=\"" + oUrl.fragment() + "\"").toUtf8())) << roPair.second.toStdString();
            }
        }
    }
}
