#ifndef QFT_FIRMWARE_DOTTED_PARTS_H
#define QFT_FIRMWARE_DOTTED_PARTS_H

#include <QtGlobal>

namespace NFirmware
{

// Reads up to a_ui32Count numbers from a text such as "1.2.3.4", split in
// place at any of a_pcDelimiters (runs of delimiters count as one, empty
// parts vanish). Part i must not exceed a_pui32Max[i]; it is stored into
// a_pui32Values[i] as soon as it is read, so parts the text does not give
// keep their values. A part out of range zeroes all a_ui32Count values and
// gives false. Parts after the last are ignored.
bool parseDottedParts(char* a_pcText, const char* a_pcDelimiters, quint32* a_pui32Values,
                      const quint32* a_pui32Max, quint32 a_ui32Count);

// The decimal reading of one part: leading blanks, an optional sign, the
// digits up to the first other character (none give 0). Gives false when
// the number is negative or above a_ui32Max, however many digits it has.
bool parseUnsignedDecimal(const char* a_pcText, quint32 a_ui32Max, quint32* a_pui32Value);

} // namespace NFirmware

#endif
