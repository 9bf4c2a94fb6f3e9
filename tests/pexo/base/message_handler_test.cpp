/*
 * Checks how a Qt message becomes a line of text and which lines the handler passes on. The
 * formatting tests call formatLogMessage directly. The next ones call messageOutputHandler while a
 * capture object stands in for the platform debug output. The last starts the running binary again
 * as a child, because a fatal message ends its process, and judges it by exit status and standard
 * error.
 */
#include "pexo/base/message_handler.h"

#include "platform/debug_output.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{

// The context keeps the bare pointers, so both texts must outlive it, as the string literals used
// here do.
QMessageLogContext context(const char* a_pcFile, int a_iLine, const char* a_pcFunction)
{
    return QMessageLogContext(a_pcFile, a_iLine, a_pcFunction, "default");
}

// Collects what reaches the platform debug output while it lives.
class CDebugCapture
{
public:
    CDebugCapture()
    {
        // The sink holds this object's address, so a capture must stay where it was made for as
        // long as the sink is set.
        NPlatform::setDebugOutputSink([this](const std::string& a_rsText) { m_oTexts.push_back(a_rsText); });
    }
    // Replaces the lambda, which would otherwise keep pointing at a destroyed object. The earlier
    // sink is not restored, so captures do not nest.
    ~CDebugCapture() { NPlatform::setDebugOutputSink(NPlatform::TDebugSink()); }
    std::vector<std::string> m_oTexts;
};

} // namespace

TEST(FormatLogMessage, NamesEachTypeAndAddsTheContext)
{
    const QMessageLogContext oContext = context("m", 7, "f");
    const struct
    {
        QtMsgType m_eType;
        const char* m_pcExpected;
    } aCases[] = {
        {QtDebugMsg, "Debug: abc (m:7, f)"},
        {QtWarningMsg, "Warning: abc (m:7, f)"},
        {QtCriticalMsg, "Critical: abc (m:7, f)"},
        {QtFatalMsg, "Fatal: abc (m:7, f)"},
        {QtInfoMsg, "(undefined): abc (m:7, f)"},
        {static_cast<QtMsgType>(5), "(undefined): abc (m:7, f)"}, // a value Qt does not name
    };
    for (const auto& roCase : aCases)
        EXPECT_EQ(formatLogMessage(roCase.m_eType, oContext, "abc"), QString::fromLatin1(roCase.m_pcExpected))
            << roCase.m_eType;
}

TEST(FormatLogMessage, NullFileAndFunctionAddNothingAndTextsAreUtf8)
{
    const QMessageLogContext oEmpty = context(nullptr, 0, nullptr);
    EXPECT_EQ(formatLogMessage(QtCriticalMsg, oEmpty, "abc"), QString("Critical: abc (:0, )"));
    const QMessageLogContext oUtf8 = context("d\xc3\xa4t.cpp", -3, "f\xe2\x9c\x93");
    // The empty message still has a space on each side, hence two after the colon. The negative
    // line number is printed as it is.
    EXPECT_EQ(formatLogMessage(QtCriticalMsg, oUtf8, ""), QString::fromUtf8("Critical:  (d\xc3\xa4t.cpp:-3, f\xe2\x9c\x93)"));
}

TEST(MessageOutputHandler, WritesOnlyCriticalLinesWithALineFeed)
{
    CDebugCapture oCapture;
    const QMessageLogContext oContext = context("m", 7, "f");
    messageOutputHandler(QtDebugMsg, oContext, "abc");
    messageOutputHandler(QtWarningMsg, oContext, "abc");
    messageOutputHandler(QtInfoMsg, oContext, "abc");
    // Checked before the critical message is sent, so the single text counted below can only come
    // from that one.
    EXPECT_TRUE(oCapture.m_oTexts.empty());

    messageOutputHandler(QtCriticalMsg, oContext, "abc");
    ASSERT_EQ(oCapture.m_oTexts.size(), 1u);
    EXPECT_EQ(oCapture.m_oTexts[0], "Critical: abc (m:7, f)\n");
}

TEST(MessageOutputHandler, TurnsCharactersOutsideLatin1IntoQuestionMarks)
{
    CDebugCapture oCapture;
    // "ä" is Latin-1 and survives (written as UTF-8); "✓" and "€" do not.
    messageOutputHandler(QtCriticalMsg, context("\xe2\x82\xac.cpp", 1, nullptr),
                         QString::fromUtf8("\xc3\xa4 \xe2\x9c\x93"));
    ASSERT_EQ(oCapture.m_oTexts.size(), 1u);
    // One question mark stands for a whole character, not for a byte: the three bytes of the euro
    // sign give a single "?".
    EXPECT_EQ(oCapture.m_oTexts[0], "Critical: \xc3\xa4 ? (?.cpp:1, )\n");
}

TEST(MessageOutputHandler, AbortsAfterWritingAFatalLine)
{
    QProcess oChild;
    QProcessEnvironment oEnvironment = QProcessEnvironment::systemEnvironment();
    oEnvironment.insert("QFT_CHILD_MODE", "fatal");
    // A sanitizer's own report on abort would only add noise here.
    oEnvironment.insert("ASAN_OPTIONS", "handle_abort=0:detect_leaks=0");
    oChild.setProcessEnvironment(oEnvironment);
    oChild.start(QCoreApplication::applicationFilePath(), QStringList());
    // Also fails when the child could not be started at all.
    ASSERT_TRUE(oChild.waitForFinished(20000));
    EXPECT_EQ(oChild.exitStatus(), QProcess::CrashExit);
    // On Unix, QProcess reports the number of the signal that ended a crashed child as its exit
    // code.
    EXPECT_EQ(oChild.exitCode(), SIGABRT);
    const QByteArray oError = oChild.readAllStandardError();
    // Release builds carry no context, so only the start of the line is fixed.
    EXPECT_TRUE(oError.startsWith("Fatal: fatal stop \xc3\xa4? (")) << oError.constData();
    EXPECT_TRUE(oError.endsWith(")\n")) << oError.constData();
}
