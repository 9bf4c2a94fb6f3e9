/*
 * Holds a four-part version and converts it from a packed 64-bit value, an 8-byte big-endian
 * record or a delimited text. Text goes through parseDottedParts, which works on 32-bit values
 * that are then narrowed to the field widths. Ordering runs from major to revision through the
 * single-part comparisons.
 */
#include "firmware/version.h"

#include "firmware/dotted_parts.h"
#include "firmware/ordering.h"
#include "utilities/big_endian.h"

namespace NFirmware
{

namespace
{

const quint32 VERSION_SIZE = 8;

} // namespace

CVersion::CVersion(quint8 a_ui8Major, quint8 a_ui8Minor, quint16 a_ui16Build, quint32 a_ui32Revision)
    : major(a_ui8Major), minor(a_ui8Minor), build(a_ui16Build), revision(a_ui32Revision)
{
}

// Takes major from the top byte, then minor, 16 bits of build and 32 bits of revision; the casts
// cut off the higher parts. 0x0102000300000004 gives 1.2.3.4.
void CVersion::setPacked(quint64 a_ui64Packed)
{
    major = static_cast<quint8>(a_ui64Packed >> 56);
    minor = static_cast<quint8>(a_ui64Packed >> 48);
    build = static_cast<quint16>(a_ui64Packed >> 32);
    revision = static_cast<quint32>(a_ui64Packed);
}

bool CVersion::set(const CVersion& a_roOther)
{
    major = a_roOther.major;
    minor = a_roOther.minor;
    build = a_roOther.build;
    revision = a_roOther.revision;
    return true;
}

bool CVersion::copyFrom(const CVersion& a_roOther)
{
    return set(a_roOther);
}

quint32 CVersion::getSize()
{
    return VERSION_SIZE;
}

quint32 CVersion::serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const
{
    if (a_ui8Size != VERSION_SIZE)
        return 2;
    a_pui8Buffer[0] = major;
    a_pui8Buffer[1] = minor;
    NUtilities::writeBigEndian<quint16>(a_pui8Buffer + 2, build);
    NUtilities::writeBigEndian<quint32>(a_pui8Buffer + 4, revision);
    return 1;
}

quint32 CVersion::parse(const quint8* a_pui8Data, quint8 a_ui8Size)
{
    if (a_ui8Size != VERSION_SIZE)
        return 2;
    major = a_pui8Data[0];
    minor = a_pui8Data[1];
    build = NUtilities::readBigEndian<quint16>(a_pui8Data + 2);
    revision = NUtilities::readBigEndian<quint32>(a_pui8Data + 4);
    return 1;
}

bool CVersion::fromString(char* a_pcText, const char* a_pcDelimiters)
{
    quint32 aui32Values[4] = {major, minor, build, revision};
    // These limits are the field widths, so the casts below lose nothing.
    const quint32 aui32Max[4] = {0xFFu, 0xFFu, 0xFFFFu, 0xFFFFFFFFu};
    const bool bResult = parseDottedParts(a_pcText, a_pcDelimiters, aui32Values, aui32Max, 4);
    // Written back on failure as well: "1.300" exceeds the limit for minor, the array comes back
    // zeroed, and the version becomes 0.0.0.0.
    major = static_cast<quint8>(aui32Values[0]);
    minor = static_cast<quint8>(aui32Values[1]);
    build = static_cast<quint16>(aui32Values[2]);
    revision = aui32Values[3];
    return bResult;
}

int CVersion::compare(const CVersion& a_roOther) const
{
    if (int iResult = compareMajor(a_roOther))
        return iResult;
    if (int iResult = compareMinor(a_roOther))
        return iResult;
    if (int iResult = compareBuild(a_roOther))
        return iResult;
    return compareRevision(a_roOther);
}

int CVersion::compareMajor(const CVersion& a_roOther) const
{
    return compareValues(major, a_roOther.major);
}

int CVersion::compareMinor(const CVersion& a_roOther) const
{
    return compareValues(minor, a_roOther.minor);
}

int CVersion::compareBuild(const CVersion& a_roOther) const
{
    return compareValues(build, a_roOther.build);
}

int CVersion::compareRevision(const CVersion& a_roOther) const
{
    return compareValues(revision, a_roOther.revision);
}

} // namespace NFirmware
