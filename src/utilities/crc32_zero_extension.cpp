#include "utilities/crc32_zero_extension.h"

namespace NCRC
{

namespace
{

// A linear map of the 32-bit register over GF(2): column i is the image of
// bit i.
struct TOperator
{
    quint32 aui32Column[32];
};

quint32 apply(const TOperator& a_roOperator, quint32 a_ui32Vector)
{
    quint32 ui32Result = 0;
    for (int iBit = 0; a_ui32Vector != 0; ++iBit, a_ui32Vector >>= 1)
    {
        if (a_ui32Vector & 1u)
            ui32Result ^= a_roOperator.aui32Column[iBit];
    }
    return ui32Result;
}

TOperator square(const TOperator& a_roOperator)
{
    TOperator oSquare;
    for (int iBit = 0; iBit < 32; ++iBit)
        oSquare.aui32Column[iBit] = apply(a_roOperator, a_roOperator.aui32Column[iBit]);
    return oSquare;
}

} // namespace

quint32 extendByZeros(CCRC32& a_roCrc, quint32 a_ui32Register, quint64 a_ui64Count)
{
    // With zero data the table step is linear in the register, so one zero
    // byte is a matrix; its own update gives the columns. 2^k zero bytes are
    // that matrix squared k times, and the count's binary digits pick which
    // powers to apply (the zero extension of zlib's crc32_combine).
    const quint8 ui8Zero = 0;
    TOperator oPower;
    for (int iBit = 0; iBit < 32; ++iBit)
        oPower.aui32Column[iBit] = a_roCrc.update(&ui8Zero, 1, 1u << iBit);

    quint32 ui32Register = a_ui32Register;
    while (a_ui64Count != 0)
    {
        if (a_ui64Count & 1u)
            ui32Register = apply(oPower, ui32Register);
        a_ui64Count >>= 1;
        if (a_ui64Count != 0)
            oPower = square(oPower);
    }
    return ui32Register;
}

} // namespace NCRC
