#ifndef QFT_FIRMWARE_VERSION_H
#define QFT_FIRMWARE_VERSION_H

#include <QtGlobal>

namespace NFirmware
{

// Four-part version number of hardware, firmware and boot programs. On the
// wire: major, minor, build (2 bytes), revision (4 bytes), big-endian.
class CVersion
{
public:
    CVersion(quint8 a_ui8Major = 0, quint8 a_ui8Minor = 0, quint16 a_ui16Build = 0, quint32 a_ui32Revision = 0);

    // major in bits 63-56, minor 55-48, build 47-32, revision 31-0
    void setPacked(quint64 a_ui64Packed);

    bool set(const CVersion& a_roOther);
    bool copyFrom(const CVersion& a_roOther);

    static quint32 getSize();

    // 1 done; 2 when a_ui8Size is not 8 (nothing written or read).
    quint32 serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const;
    quint32 parse(const quint8* a_pui8Data, quint8 a_ui8Size);

    quint8 getMajor() const { return major; }
    void setMajor(quint8 a_ui8Major) { major = a_ui8Major; }
    quint8 getMinor() const { return minor; }
    void setMinor(quint8 a_ui8Minor) { minor = a_ui8Minor; }
    quint16 getBuild() const { return build; }
    void setBuild(quint16 a_ui16Build) { build = a_ui16Build; }
    quint32 getRevision() const { return revision; }
    void setRevision(quint32 a_ui32Revision) { revision = a_ui32Revision; }

    // Reads "major.minor.build.revision", splitting a_pcText in place. Parts
    // not given keep their values; a part out of range clears the version
    // and gives false.
    bool fromString(char* a_pcText, const char* a_pcDelimiters);

    // -1, 0 or 1 as this version is lower than, equal to or higher than the
    // other; major, minor, build and revision in turn.
    int compare(const CVersion& a_roOther) const;
    int compareMajor(const CVersion& a_roOther) const;
    int compareMinor(const CVersion& a_roOther) const;
    int compareBuild(const CVersion& a_roOther) const;
    int compareRevision(const CVersion& a_roOther) const;

    bool operator==(const CVersion& a_roOther) const { return compare(a_roOther) == 0; }
    bool operator!=(const CVersion& a_roOther) const { return compare(a_roOther) != 0; }
    bool operator<(const CVersion& a_roOther) const { return compare(a_roOther) < 0; }
    bool operator>(const CVersion& a_roOther) const { return compare(a_roOther) > 0; }
    bool operator<=(const CVersion& a_roOther) const { return compare(a_roOther) <= 0; }
    bool operator>=(const CVersion& a_roOther) const { return compare(a_roOther) >= 0; }

private:
    quint8 major;
    quint8 minor;
    quint16 build;
    quint32 revision;
};

} // namespace NFirmware

#endif
