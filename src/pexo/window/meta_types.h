#ifndef QFT_PEXO_WINDOW_META_TYPES_H
#define QFT_PEXO_WINDOW_META_TYPES_H

// TPortList, TPortMap, TPortKeyList, TDeviceList and the thread's EState.
#include "deviceconnection/device_connection_thread.h"

namespace NPexo
{

// Registers the program's type names with Qt's meta-type system: the ten
// number names ("TInt8" ... "TFloat64") as aliases of the built-in types,
// then "TPortList", "TPortMap", "TPortKeyList", "TDeviceList" and
// "NDeviceConnection::CDeviceConnectionThread::EState". TPortList and
// TDeviceList cross threads in queued signals. Call once, on the GUI thread,
// before the main window is built.
void registerMetaTypes();

} // namespace NPexo

#endif
