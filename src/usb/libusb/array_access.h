#ifndef QFT_USB_LIBUSB_ARRAY_ACCESS_H
#define QFT_USB_LIBUSB_ARRAY_ACCESS_H

#include <cstdint>

namespace qx_arrayAccess
{

// A read and write view of an array that some other object owns.
template <typename T>
class ArrayAccessT
{
public:
    ArrayAccessT() = default;
    ArrayAccessT(const ArrayAccessT&) = delete;
    ArrayAccessT& operator=(const ArrayAccessT&) = delete;

    virtual ~ArrayAccessT() = default;
    virtual const T* constData() const = 0;
    virtual T* data() = 0;
    virtual uint16_t size() const = 0;
};

} // namespace qx_arrayAccess

#endif
