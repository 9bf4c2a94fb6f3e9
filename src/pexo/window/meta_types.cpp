/*
 * Makes the types used in the window's signals and slots known to Qt by name.
 */
#include "pexo/window/meta_types.h"

#include <QMetaType>

namespace NPexo
{

void registerMetaTypes()
{
    qRegisterMetaType<qint8>("TInt8");
    qRegisterMetaType<quint8>("TUint8");
    qRegisterMetaType<qint16>("TInt16");
    qRegisterMetaType<quint16>("TUint16");
    qRegisterMetaType<qint32>("TInt32");
    qRegisterMetaType<quint32>("TUint32");
    qRegisterMetaType<qint64>("TInt64");
    qRegisterMetaType<quint64>("TUint64");
    qRegisterMetaType<float>("TFloat32");
    qRegisterMetaType<double>("TFloat64");

    // Queued connections made from SIGNAL and SLOT strings look up argument types by name, so each
    // name has to match the spelling in those signatures.
    qRegisterMetaType<TPortList>("TPortList");
    qRegisterMetaType<TPortMap>("TPortMap");
    qRegisterMetaType<TPortKeyList>("TPortKeyList");
    qRegisterMetaType<TDeviceList>("TDeviceList");
    qRegisterMetaType<NDeviceConnection::CDeviceConnectionThread::EState>(
        "NDeviceConnection::CDeviceConnectionThread::EState");
}

} // namespace NPexo
