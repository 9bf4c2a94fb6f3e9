#ifndef QFT_DEVICECONNECTION_DEVICE_INFO_H
#define QFT_DEVICECONNECTION_DEVICE_INFO_H

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include "firmware/device_id.h"
#include "firmware/version.h"

// Port names as the connection thread lists them: the auto-detect text
// first, then serial port names, then "DFU_" pseudo ports. Registered by
// main as "TPortList" for queued signals.
typedef QList<QString> TPortList;
// Registered by main as "TPortMap" and "TPortKeyList"; no signal carries them.
typedef QMap<int, QString> TPortMap;
typedef QList<int> TPortKeyList;

// What is known about one device found behind a port. A plain value: a new
// entry has an empty port and every number 0 (identity 0.0.0, versions
// 0.0.0.0); a magic number of 0 means "not identified".
struct TDeviceInfo
{
    QString m_oPort;                 // serial port name, or "DFU_" + USB bus address
    quint32 m_ui32MagicNumber;       // four ASCII characters, first one in the top byte
    CDeviceID m_oDeviceID;
    quint32 m_ui32ExtendedDeviceID;  // 0 when not reported
    NFirmware::CVersion m_oHardwareVersion;
    NFirmware::CVersion m_oFirmwareVersion;   // 0.0.0.0 when not reported
    NFirmware::CVersion m_oBootloaderVersion;
    quint8 m_ui8UsbDeviceAddress;    // 0: none
    quint16 m_ui16UsbProductID;      // 0: none

    TDeviceInfo();

    // Compare everything except the two USB fields.
    bool operator==(const TDeviceInfo& a_roOther) const;
    bool operator!=(const TDeviceInfo& a_roOther) const;
};

Q_DECLARE_METATYPE(TDeviceInfo)

// Devices in the order they were identified. Registered by main as
// "TDeviceList" for queued signals.
typedef QList<TDeviceInfo> TDeviceList;

#endif
