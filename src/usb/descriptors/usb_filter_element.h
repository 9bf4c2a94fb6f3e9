#ifndef QFT_USB_DESCRIPTORS_USB_FILTER_ELEMENT_H
#define QFT_USB_DESCRIPTORS_USB_FILTER_ELEMENT_H

#include "usb/descriptors/device_descriptor.h"
#include "usb/descriptors/interface_descriptor.h"

#include <QSharedPointer>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qx_usb
{
namespace interfaces
{
class UsbDeviceIf;
}

namespace descriptors
{

// Hands a filter element the object it tests. Each concrete visitor answers
// one question; the others throw std::runtime_error, which only happens
// when an element stands in a list whose visitor cannot serve it.
class VisitorUsbFilter
{
public:
    virtual const qx_usb::interfaces::UsbDeviceIf* getValue_UsbDevice();
    virtual const DeviceDescriptor* getValue_DeviceDescr();
    virtual const InterfaceDescriptor* getValue_InterfaceDescr();
    virtual ~VisitorUsbFilter() = default;
};

// Tests one value of a device, device descriptor or interface descriptor.
class UsbFilterElement
{
public:
    virtual bool match(VisitorUsbFilter& a_visitor) const = 0;
    // A new element of the same class and value; the caller owns it.
    virtual UsbFilterElement* clone() const = 0;
    virtual ~UsbFilterElement() = default;

    uint8_t enabled = 0;

protected:
    UsbFilterElement() = default;
    UsbFilterElement(const UsbFilterElement&) = default;
    UsbFilterElement& operator=(const UsbFilterElement&) = default;
};

// An element that compares GETTER(object) with its value.
template <typename ValueT, typename ObjectT, ValueT (*GETTER)(const ObjectT&)>
class UsbFilterElementT : public UsbFilterElement
{
public:
    using ValueType = ValueT;

    explicit UsbFilterElementT(ValueT a_value) : value(a_value)
    {
    }

    ValueT value;

protected:
    bool matchObject(const ObjectT* a_object) const
    {
        return a_object != nullptr && GETTER(*a_object) == value;
    }
};

namespace detail
{
template <typename GetterT>
struct FilterGetterTraits;

template <typename ValueT, typename ObjectT>
struct FilterGetterTraits<ValueT (*)(const ObjectT&)>
{
    using Value = ValueT;
    using Object = ObjectT;
};

template <auto GETTER>
using FilterElementBaseT = UsbFilterElementT<typename FilterGetterTraits<decltype(GETTER)>::Value,
                                             typename FilterGetterTraits<decltype(GETTER)>::Object, GETTER>;
} // namespace detail

uint16_t getVendorId(const DeviceDescriptor& a_descriptor);
uint16_t getProductId(const DeviceDescriptor& a_descriptor);
uint8_t getInterfaceClass(const InterfaceDescriptor& a_descriptor);
uint8_t getInterfaceSubClass(const InterfaceDescriptor& a_descriptor);

// Device-descriptor element, e.g. UsbFilterElementDeviceDescrT<getVendorId>.
// Belongs in a filter's device-descriptor groups.
template <auto GETTER>
class UsbFilterElementDeviceDescrT : public detail::FilterElementBaseT<GETTER>
{
public:
    explicit UsbFilterElementDeviceDescrT(typename detail::FilterElementBaseT<GETTER>::ValueType a_value)
        : detail::FilterElementBaseT<GETTER>(a_value)
    {
        this->enabled = 1;
    }

    bool match(VisitorUsbFilter& a_visitor) const override
    {
        return this->matchObject(a_visitor.getValue_DeviceDescr());
    }
    UsbFilterElementDeviceDescrT* clone() const override
    {
        return new UsbFilterElementDeviceDescrT(this->value);
    }
};

// Interface-descriptor element, e.g.
// UsbFilterElementInterfaceDescrT<getInterfaceClass>. Belongs in a filter's
// interface groups.
template <auto GETTER>
class UsbFilterElementInterfaceDescrT : public detail::FilterElementBaseT<GETTER>
{
public:
    explicit UsbFilterElementInterfaceDescrT(typename detail::FilterElementBaseT<GETTER>::ValueType a_value)
        : detail::FilterElementBaseT<GETTER>(a_value)
    {
        this->enabled = 1;
    }

    bool match(VisitorUsbFilter& a_visitor) const override
    {
        return this->matchObject(a_visitor.getValue_InterfaceDescr());
    }
    UsbFilterElementInterfaceDescrT* clone() const override
    {
        return new UsbFilterElementInterfaceDescrT(this->value);
    }
};

// One group of a filter: matches when every element matches (an empty group
// matches).
class UsbFilterElementList
{
public:
    UsbFilterElementList() = default;
    UsbFilterElementList(std::initializer_list<QSharedPointer<UsbFilterElement>> a_elements)
        : elements(a_elements)
    {
    }

    bool matches(VisitorUsbFilter& a_visitor) const;

    std::vector<QSharedPointer<UsbFilterElement>> elements;
};

} // namespace descriptors
} // namespace qx_usb

#endif
