#include "pexo/base/message_handler.h"

#include "platform/debug_output.h"

#include <cstdlib>

namespace
{

QString typeName(QtMsgType a_eType)
{
    switch (a_eType)
    {
    case QtDebugMsg:
        return QStringLiteral("Debug");
    case QtWarningMsg:
        return QStringLiteral("Warning");
    case QtCriticalMsg:
        return QStringLiteral("Critical");
    case QtFatalMsg:
        return QStringLiteral("Fatal");
    case QtInfoMsg:
        break;
    }
    return QStringLiteral("(undefined)");
}

} // namespace

QString formatLogMessage(QtMsgType a_eType, const QMessageLogContext& a_roContext, const QString& a_oMessage)
{
    // fromUtf8 of a null pointer is an empty string, as the format wants.
    return typeName(a_eType) + QLatin1String(": ") + a_oMessage + QLatin1String(" (")
        + QString::fromUtf8(a_roContext.file) + QLatin1Char(':') + QString::number(a_roContext.line, 10)
        + QLatin1String(", ") + QString::fromUtf8(a_roContext.function) + QLatin1Char(')');
}

void messageOutputHandler(QtMsgType a_eType, const QMessageLogContext& a_roContext, const QString& a_oMessage)
{
    if (a_eType != QtCriticalMsg && a_eType != QtFatalMsg)
        return;
    // The round trip through Latin-1 turns every other character into "?";
    // the debug output is a UTF-8 stream without record boundaries, hence the
    // line feed.
    const QByteArray oLine =
        QString::fromLatin1(formatLogMessage(a_eType, a_roContext, a_oMessage).toLatin1()).toUtf8() + '\n';
    NPlatform::writeDebugOutput(oLine.constData());
    if (a_eType == QtFatalMsg)
        std::abort();
}
