/*
 * Cuts a writable text into parts with strtok_r and reads each as a bounded decimal number.
 * parseDottedParts walks the parts and hands them to parseUnsignedDecimal, which writes its output
 * only on success; one rejected part makes the caller wipe the whole result.
 */
#include "firmware/dotted_parts.h"

#include <cctype>
#include <cstring>

namespace NFirmware
{

bool parseUnsignedDecimal(const char* a_pcText, quint32 a_ui32Max, quint32* a_pui32Value)
{
    const char* pcCursor = a_pcText;
    while (std::isspace(static_cast<unsigned char>(*pcCursor)))
        ++pcCursor;
    bool bNegative = false;
    if (*pcCursor == '+' || *pcCursor == '-')
    {
        bNegative = (*pcCursor == '-');
        ++pcCursor;
    }
    // Accumulate in 64 bits and stop growing once past the 32-bit range, so
    // a long run of digits cannot wrap back into range.
    quint64 ui64Value = 0;
    while (*pcCursor >= '0' && *pcCursor <= '9')
    {
        // At most one more digit is added beyond the 32-bit range, so the value stays within
        // 0xFFFFFFFF * 10 + 9 and still fails the limit test below.
        if (ui64Value <= 0xFFFFFFFFull)
            ui64Value = ui64Value * 10u + static_cast<quint64>(*pcCursor - '0');
        ++pcCursor;
    }
    // "-0" is accepted as 0, while "-1" is refused.
    if (bNegative && ui64Value != 0)
        return false;
    if (ui64Value > a_ui32Max)
        return false;
    *a_pui32Value = static_cast<quint32>(ui64Value);
    return true;
}

bool parseDottedParts(char* a_pcText, const char* a_pcDelimiters, quint32* a_pui32Values,
                      const quint32* a_pui32Max, quint32 a_ui32Count)
{
    // A null text counts as success and leaves the values as they were.
    if (a_pcText == nullptr)
        return true;
    const char* pcDelimiters = (a_pcDelimiters != nullptr) ? a_pcDelimiters : "";
    char* pcSave = nullptr;
    char* pcPart = strtok_r(a_pcText, pcDelimiters, &pcSave);
    for (quint32 ui32Index = 0; ui32Index < a_ui32Count && pcPart != nullptr; ++ui32Index)
    {
        quint32 ui32Value = 0;
        if (!parseUnsignedDecimal(pcPart, a_pui32Max[ui32Index], &ui32Value))
        {
            for (quint32 ui32Clear = 0; ui32Clear < a_ui32Count; ++ui32Clear)
                a_pui32Values[ui32Clear] = 0;
            return false;
        }
        a_pui32Values[ui32Index] = ui32Value;
        // strtok_r is not called again after the last wanted part, so the text behind it is not
        // split further.
        if (ui32Index + 1 < a_ui32Count)
            pcPart = strtok_r(nullptr, pcDelimiters, &pcSave);
    }
    return true;
}

} // namespace NFirmware
