#ifndef QFT_FIRMWARE_HEADER_H
#define QFT_FIRMWARE_HEADER_H

#include "firmware/device_id.h"
#include "firmware/magic_numbers.h"
#include "firmware/version.h"

#include <QMetaType>
#include <QtGlobal>

namespace NFirmware
{

// The 48-byte header at the start of every flash file, and the header a
// boot program reports about the firmware it holds. All integers big-endian:
//   0 magic, 4 flash start address, 8 binary start address, 12 offset,
//   16 size, 20 checksum, 24 software version, 32 hardware version,
//   40 device id, 44 offset to the next header.
// The checksum is the CRC-32 of `size` bytes from file offset `offset`.
class CHeader
{
public:
    CHeader(quint32 a_ui32MagicNumber = 0, quint32 a_ui32FlashStartAddress = 0, quint32 a_ui32BinaryStartAddress = 0,
            quint32 a_ui32Offset = 0, quint32 a_ui32Size = 0, quint32 a_ui32Checksum = 0,
            quint32 a_ui32OffsetNextHeader = 0);
    CHeader(const CHeader& a_roOther) = default;
    CHeader& operator=(const CHeader& a_roOther) = default;
    ~CHeader() = default;

    // 1 done; 3 when a_ui8Size is not 48 (nothing written or read); 0 when
    // a version or the device id could not be written.
    quint32 serialize(quint8* a_pui8Buffer, quint8 a_ui8Size) const;
    // Takes any content as it is: nothing is validated here.
    quint32 parse(const quint8* a_pui8Data, quint8 a_ui8Size);

    // One fixed text per type, so equal types give the same pointer.
    const char* getTypeString() const;

    quint32 getMagicNumber() const { return magicNumber; }
    void setMagicNumber(quint32 a_ui32Value) { magicNumber = a_ui32Value; }
    quint32 getFlashStartAddress() const { return flashStartAddress; }
    void setFlashStartAddress(quint32 a_ui32Value) { flashStartAddress = a_ui32Value; }
    quint32 getBinaryStartAddress() const { return binaryStartAddress; }
    void setBinaryStartAddress(quint32 a_ui32Value) { binaryStartAddress = a_ui32Value; }
    quint32 getOffset() const { return offset; }
    void setOffset(quint32 a_ui32Value) { offset = a_ui32Value; }
    quint32 getSize() const { return size; }
    void setSize(quint32 a_ui32Value) { size = a_ui32Value; }
    quint32 getChecksum() const { return checksum; }
    void setChecksum(quint32 a_ui32Value) { checksum = a_ui32Value; }
    quint32 getOffsetNextHeader() const { return offsetNextHeader; }
    void setOffsetNextHeader(quint32 a_ui32Value) { offsetNextHeader = a_ui32Value; }

    CVersion& getSoftwareVersionNumber() { return softwareVersionNumber; }
    const CVersion& getSoftwareVersionNumber() const { return softwareVersionNumber; }
    void setSoftwareVersionNumber(const CVersion& a_roVersion) { softwareVersionNumber.set(a_roVersion); }
    CVersion& getHardwareVersionNumber() { return hardwareVersionNumber; }
    const CVersion& getHardwareVersionNumber() const { return hardwareVersionNumber; }
    void setHardwareVersionNumber(const CVersion& a_roVersion) { hardwareVersionNumber.set(a_roVersion); }
    CDeviceID& getDeviceID() { return deviceID; }
    const CDeviceID& getDeviceID() const { return deviceID; }
    void setDeviceID(const CDeviceID& a_roDeviceId) { deviceID.set(a_roDeviceId); }

    bool isMagic(quint32 a_ui32Magic) const { return magicNumber == a_ui32Magic; }
    bool isBootloaderUpdater() const { return magicNumber == MAGIC_BLUP; }

    // 1 when the flash start address is right for the kind of file and the
    // header's device, 0 when it is wrong, 2 when no rule knows the device.
    quint32 checkFlashStartAddress() const;

    int compareMagicNumber(const CHeader& a_roOther) const;
    int compareFlashStartAddress(const CHeader& a_roOther) const;
    int compareBinaryStartAddress(const CHeader& a_roOther) const;
    int compareOffset(const CHeader& a_roOther) const;
    int compareSize(const CHeader& a_roOther) const;
    int compareSoftwareVersionNumber(const CHeader& a_roOther) const;
    int compareHardwareVersionNumber(const CHeader& a_roOther) const;
    int compareChecksum(const CHeader& a_roOther) const;
    int compareDeviceID(const CHeader& a_roOther) const;
    int compareOffsetNextHeader(const CHeader& a_roOther) const;

    bool operator==(const CHeader& a_roOther) const;

private:
    quint32 magicNumber;
    quint32 flashStartAddress;
    quint32 binaryStartAddress;
    quint32 offset;
    quint32 size;
    quint32 checksum;
    CVersion softwareVersionNumber;
    CVersion hardwareVersionNumber;
    CDeviceID deviceID;
    quint32 offsetNextHeader;
};

} // namespace NFirmware

Q_DECLARE_METATYPE(NFirmware::CHeader)

#endif
