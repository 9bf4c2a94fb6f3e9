/*
 * Covers the values a default-built descriptor holds, the comparison of interface class keys and
 * the choice of a factory from a set. The descriptor tests need no bus or device: they build
 * objects and read their fields. The lookup in the factory set rests on the same class and
 * subclass keys, with a default factory for whatever has no match.
 */
#include "usb/descriptors/configuration_descriptor.h"
#include "usb/descriptors/device_descriptor.h"
#include "usb/descriptors/endpoint_descriptor.h"
#include "usb/descriptors/interface_descriptor.h"
#include "usb/descriptors/string_descriptor.h"
#include "usb/dfu/functional_descriptor.h"
#include "usb/interfaces/usb_interface_class_key.h"
#include "usb/interfaces/usb_interface_fab.h"
#include "usbfake/fake_tree.h"

#include <gtest/gtest.h>

using namespace qx_usb::descriptors;
using qx_usb::interfaces::UsbInterfaceClassKey;
using qx_usb::interfaces::UsbInterfaceFabSet;
using qx_usb::interfaces::UsbInterfaceIfFab;

// 0x0200 is USB 2.00 in binary-coded decimal, and 18 is the size of the standard device
// descriptor. The text members are not part of those 18 bytes.
TEST(Descriptors, NewDeviceDescriptor)
{
    const DeviceDescriptor descriptor;
    EXPECT_EQ(descriptor.getLength(), 18);
    EXPECT_EQ(descriptor.getBufferLength(), 18);
    EXPECT_EQ(descriptor.getDescriptorType(), 1);
    EXPECT_EQ(descriptor.bcdUSB, 0x0200);
    EXPECT_EQ(descriptor.bMaxPacketSize0, 64);
    EXPECT_EQ(descriptor.bDeviceClass, 0);
    EXPECT_EQ(descriptor.bDeviceSubClass, 0);
    EXPECT_EQ(descriptor.bDeviceProtocol, 0);
    EXPECT_EQ(descriptor.idVendor, 0);
    EXPECT_EQ(descriptor.idProduct, 0);
    EXPECT_EQ(descriptor.bcdDevice, 0);
    EXPECT_EQ(descriptor.iManufacturer, 0);
    EXPECT_EQ(descriptor.iProduct, 0);
    EXPECT_EQ(descriptor.iSerialNumber, 0);
    EXPECT_EQ(descriptor.bNumConfigurations, 0);
    EXPECT_TRUE(descriptor.manufacturerText.empty());
    EXPECT_TRUE(descriptor.productText.empty());
    EXPECT_TRUE(descriptor.serialNumberText.empty());
}

namespace
{

// Compares the getters with the raw fields as well, so a type whose getter is right while bLength
// or bDescriptorType is unset fails here.
template <typename DescriptorT>
void expectShape(uint8_t a_type, uint8_t a_length)
{
    const DescriptorT descriptor;
    EXPECT_EQ(descriptor.getDescriptorType(), a_type);
    EXPECT_EQ(descriptor.getLength(), a_length);
    EXPECT_EQ(descriptor.getBufferLength(), a_length);
    EXPECT_EQ(descriptor.bLength, a_length);
    EXPECT_EQ(descriptor.bDescriptorType, a_type);
}

} // namespace

TEST(Descriptors, TypeAndLengthOfEveryDescriptor)
{
    expectShape<ConfigurationDescriptor>(2, 9);
    // The length is 0 because the size of this descriptor depends on its values, and a new one has
    // none.
    expectShape<StringDescriptorZero>(3, 0);
    expectShape<InterfaceDescriptor>(4, 9);
    expectShape<EndpointDescriptor>(5, 9);
    expectShape<qx_usb::dfu::descriptors::FunctionalDescriptorData>(0x21, 9);

    EXPECT_TRUE(StringDescriptorZero().values.empty());
    const qx_usb::dfu::descriptors::FunctionalDescriptorData functional;
    EXPECT_EQ(functional.bmAttributes, 0);
    EXPECT_EQ(functional.wDetachTimeOut, 0);
    EXPECT_EQ(functional.wTransferSize, 0);
    EXPECT_EQ(functional.bcdDFUVersion, 0);
}

// Defaults other than zero must come back too: bcdUSB returns to 0x0200, not to 0.
TEST(Descriptors, ResetByAssigningANewDescriptor)
{
    DeviceDescriptor descriptor;
    descriptor.idVendor = 0x1234;
    descriptor.bcdUSB = 0x0110;
    descriptor.productText = "x";
    descriptor = DeviceDescriptor();
    EXPECT_EQ(descriptor.idVendor, 0);
    EXPECT_EQ(descriptor.bcdUSB, 0x0200);
    EXPECT_TRUE(descriptor.productText.empty());
    EXPECT_EQ(descriptor.getLength(), 18);
}

// The order is strict, so an equal key is not less. The class decides first: 0xFE/0x01 sorts
// before 0xFF/0x00 although its subclass is larger.
TEST(InterfaceClassKey, OrdersByClassThenSubclass)
{
    const UsbInterfaceClassKey dfu(0xFE, 0x01);
    EXPECT_TRUE(dfu < UsbInterfaceClassKey(0xFE, 0x02));
    EXPECT_TRUE(dfu < UsbInterfaceClassKey(0xFF, 0x00));
    EXPECT_FALSE(UsbInterfaceClassKey(0xFF, 0x00) < dfu);
    EXPECT_FALSE(dfu < UsbInterfaceClassKey(0xFE, 0x01));
    EXPECT_TRUE(dfu == UsbInterfaceClassKey(0xFE, 0x01));
    EXPECT_FALSE(dfu == UsbInterfaceClassKey(0xFE, 0x02));
    EXPECT_TRUE(UsbInterfaceClassKey() == UsbInterfaceClassKey(0, 0));
    // Integers are stored as their low byte.
    EXPECT_TRUE(UsbInterfaceClassKey(0x1FE, 0x101) == dfu);
}

TEST(InterfaceFabSet, FindsByKeyElseTheDefault)
{
    const QSharedPointer<UsbInterfaceIfFab> standard(new usbfake::FakeInterfaceFab());
    const QSharedPointer<UsbInterfaceIfFab> dfu(new usbfake::FakeInterfaceFab(UsbInterfaceClassKey(0xFE, 0x01)));
    // Has the same key as dfu, which shows below that the factory added first wins.
    const QSharedPointer<UsbInterfaceIfFab> secondDfu(new usbfake::FakeInterfaceFab(UsbInterfaceClassKey(0xFE, 0x01)));
    UsbInterfaceFabSet set(standard);
    EXPECT_EQ(&set.add(dfu).add(secondDfu), &set);

    // The probe is a separate object, so the match has to come from its key and not from the
    // pointer.
    const QSharedPointer<UsbInterfaceIfFab> probe(new usbfake::FakeInterfaceFab(UsbInterfaceClassKey(0xFE, 0x01)));
    EXPECT_EQ(set.find(probe), dfu);
    const QSharedPointer<UsbInterfaceIfFab> other(new usbfake::FakeInterfaceFab(UsbInterfaceClassKey(0xFE, 0x02)));
    EXPECT_EQ(set.find(other), standard);
    // A null pointer gets the default as well, so it needs no separate check before the lookup.
    EXPECT_EQ(set.find(QSharedPointer<UsbInterfaceIfFab>()), standard);
    EXPECT_TRUE(*dfu == *secondDfu);
    EXPECT_TRUE(*standard < *dfu);
}

// Init data of another type arrives through the same base pointer, so create() has to tell the
// types apart and answers a mismatch with a null result.
TEST(InterfaceFabSet, FactoryRefusesForeignInitData)
{
    usbfake::FakeInterfaceFab fab;
    qx_usb::interfaces::UsbInterfaceFabInitDataIf foreign;
    EXPECT_TRUE(fab.create(&foreign).isNull());
    EXPECT_TRUE(fab.create(nullptr).isNull());
}
