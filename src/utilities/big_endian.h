#ifndef QFT_UTILITIES_BIG_ENDIAN_H
#define QFT_UTILITIES_BIG_ENDIAN_H

#include <QtGlobal>

#include <cstddef>
#include <cstring>
#include <type_traits>

// The byte order of the program's file, serial and data-channel formats:
// multi-byte scalars most significant byte first, floating-point values as
// their IEEE 754 bytes. Written and read byte by byte, so neither the host's
// byte order nor alignment matters. Callers have checked that sizeof(T)
// bytes are there.
namespace NUtilities
{

namespace NBigEndianDetail
{

template <std::size_t N>
struct TWord;
template <>
struct TWord<1> { using Type = quint8; };
template <>
struct TWord<2> { using Type = quint16; };
template <>
struct TWord<4> { using Type = quint32; };
template <>
struct TWord<8> { using Type = quint64; };

} // namespace NBigEndianDetail

template <typename T>
void writeBigEndian(quint8* a_pui8Out, T a_tValue)
{
    static_assert(std::is_arithmetic<T>::value, "scalars only");
    using TWord = typename NBigEndianDetail::TWord<sizeof(T)>::Type;
    TWord tWord;
    std::memcpy(&tWord, &a_tValue, sizeof(T));
    for (std::size_t uIndex = 0; uIndex < sizeof(T); ++uIndex)
        a_pui8Out[uIndex] = static_cast<quint8>(tWord >> (8 * (sizeof(T) - 1 - uIndex)));
}

template <typename T>
T readBigEndian(const quint8* a_pui8In)
{
    static_assert(std::is_arithmetic<T>::value, "scalars only");
    using TWord = typename NBigEndianDetail::TWord<sizeof(T)>::Type;
    TWord tWord = 0;
    for (std::size_t uIndex = 0; uIndex < sizeof(T); ++uIndex)
        tWord = static_cast<TWord>((static_cast<quint64>(tWord) << 8) | a_pui8In[uIndex]);
    T tValue;
    std::memcpy(&tValue, &tWord, sizeof(T));
    return tValue;
}

} // namespace NUtilities

#endif
