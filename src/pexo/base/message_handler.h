#ifndef QFT_PEXO_BASE_MESSAGE_HANDLER_H
#define QFT_PEXO_BASE_MESSAGE_HANDLER_H

#include <QString>
#include <QtGlobal>

// The line the handler writes: "<type>: <message> (<file>:<line>, <function>)",
// with "Debug", "Warning", "Critical", "Fatal" or, for any other type (info
// included), "(undefined)". A null file or function adds nothing.
QString formatLogMessage(QtMsgType a_eType, const QMessageLogContext& a_roContext,
                         const QString& a_oMessage);

// The process's Qt message handler (qInstallMessageHandler). Critical and fatal
// messages go to the debug output as one line each, with characters outside
// Latin-1 turned into "?"; all other messages are dropped. A fatal message is
// followed by abort(). Any thread may call it; it keeps no state.
void messageOutputHandler(QtMsgType a_eType, const QMessageLogContext& a_roContext,
                          const QString& a_oMessage);

#endif
