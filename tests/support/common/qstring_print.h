#ifndef QFT_TESTS_COMMON_QSTRING_PRINT_H
#define QFT_TESTS_COMMON_QSTRING_PRINT_H

#include <QString>

#include <ostream>

// Readable texts in GoogleTest's failure messages: found by argument-
// dependent lookup for QString, so it lives where QString does.
inline void PrintTo(const QString& a_roText, std::ostream* a_poStream)
{
    *a_poStream << '"' << a_roText.toStdString() << '"';
}

#endif
