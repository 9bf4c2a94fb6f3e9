/*
 * Checks how UsbFilter decides which scanned devices to keep and which of their interfaces to
 * prune. An element compares one value, a group matches when all its elements do, and a list of
 * groups matches when one of its groups does. A device has to pass the device groups and the
 * device descriptor groups; interface groups then remove the interfaces that match none of them,
 * and a device left without any is refused. The first tests use elements and groups alone, the
 * later ones scan a fake bus or hand a device to the filter directly.
 */
#include "scan_fixture.h"

#include <stdexcept>

using namespace usbfake;
using namespace qx_usb::descriptors;
using qx_usb::UsbFilter;
using qx_usb::interfaces::getUsbDeviceAddress;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbFilterElementUsbDeviceT;

namespace
{

constexpr uint16_t kVendor = 0x2E8A;

using VendorElement = UsbFilterElementDeviceDescrT<getVendorId>;
using ProductElement = UsbFilterElementDeviceDescrT<getProductId>;
using ClassElement = UsbFilterElementInterfaceDescrT<getInterfaceClass>;
using SubClassElement = UsbFilterElementInterfaceDescrT<getInterfaceSubClass>;
using AddressElement = UsbFilterElementUsbDeviceT<getUsbDeviceAddress>;

// Returns the base type, so that elements for different fields can share one group; the shared
// pointer owns the new element.
template <typename ElementT, typename ValueT>
QSharedPointer<UsbFilterElement> element(ValueT a_value)
{
    return QSharedPointer<UsbFilterElement>(new ElementT(a_value));
}

QSharedPointer<UsbFilterElementList> group(std::initializer_list<QSharedPointer<UsbFilterElement>> a_elements)
{
    return QSharedPointer<UsbFilterElementList>::create(a_elements);
}

QSharedPointer<UsbFilterElementList> vendorProduct(uint16_t a_productId)
{
    return group({element<VendorElement>(kVendor), element<ProductElement>(a_productId)});
}

// Class 0xFE with subclass 0x01 is the USB code for device firmware upgrade.
QSharedPointer<UsbFilterElementList> dfuClass()
{
    return group({element<ClassElement>(uint8_t{0xFE}), element<SubClassElement>(uint8_t{0x01})});
}

// The connection thread's check of one DFU port.
void portCheck(UsbFilter& a_filter, uint8_t a_address)
{
    a_filter.deviceGroups.push_back(group({element<AddressElement>(a_address)}));
    // Two groups side by side mean product 1 or product 3. Both numbers in one group could not
    // match, since a group needs every element.
    a_filter.deviceDescriptorGroups.push_back(vendorProduct(1));
    a_filter.deviceDescriptorGroups.push_back(vendorProduct(3));
    a_filter.interfaceGroups.push_back(dfuClass());
}

InterfaceSpec dfuInterface()
{
    return interfaceSpec({altSetting(0xFE, 0x01, 2), altSetting(0xFE, 0x01, 2)});
}

InterfaceSpec cdcInterface()
{
    return interfaceSpec({altSetting(0x02, 0x02)});
}

} // namespace

TEST(FilterElements, MatchTheirValue)
{
    DeviceDescriptor descriptor;
    descriptor.idVendor = kVendor;
    descriptor.idProduct = 3;
    // The visitor carries the object under test, and the element picks its field through the
    // getter given as template argument. The same visitor therefore serves vendor and product.
    qx_usb::VisitorDeviceDescrUsbFilter visitor(&descriptor);
    EXPECT_TRUE(VendorElement(kVendor).match(visitor));
    EXPECT_FALSE(VendorElement(kVendor + 1).match(visitor));
    EXPECT_TRUE(ProductElement(3).match(visitor));
    EXPECT_FALSE(ProductElement(1).match(visitor));

    InterfaceDescriptor interface;
    interface.bInterfaceClass = 0xFE;
    interface.bInterfaceSubClass = 0x01;
    qx_usb::VisitorInterfaceDescrUsbFilter interfaceVisitor(&interface);
    EXPECT_TRUE(ClassElement(0xFE).match(interfaceVisitor));
    EXPECT_TRUE(SubClassElement(0x01).match(interfaceVisitor));
    EXPECT_FALSE(SubClassElement(0x02).match(interfaceVisitor));

    FakeDeviceNode device(std::make_shared<FakeUsbDevice>(usbfake::device(kVendor, 1, 42)), nullptr);
    qx_usb::VisitorUsbDeviceUsbFilter deviceVisitor(&device);
    EXPECT_TRUE(AddressElement(42).match(deviceVisitor));
    EXPECT_FALSE(AddressElement(43).match(deviceVisitor));
    // A new element is enabled without further setup.
    EXPECT_EQ(AddressElement(42).enabled, 1);
}

TEST(FilterElements, CloneKeepsClassAndValue)
{
    const ProductElement product(3);
    // clone() hands over a new object that the caller has to delete, hence the unique_ptr. The
    // cast below shows that the concrete class survives, not just the value.
    const std::unique_ptr<UsbFilterElement> copy(product.clone());
    auto* typed = dynamic_cast<ProductElement*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->value, 3);
    EXPECT_EQ(typed->enabled, 1);
    EXPECT_NE(copy.get(), &product);

    const std::unique_ptr<UsbFilterElement> address(AddressElement(9).clone());
    ASSERT_NE(dynamic_cast<AddressElement*>(address.get()), nullptr);
    EXPECT_EQ(dynamic_cast<AddressElement*>(address.get())->value, 9);
}

// Each visitor supplies values for one kind of element. An element of another kind raises an
// exception instead of merely not matching, so a filter set up with the wrong list is noticed.
TEST(FilterElements, ElementInTheWrongListThrows)
{
    DeviceDescriptor descriptor;
    FakeDeviceNode device(std::make_shared<FakeUsbDevice>(usbfake::device(kVendor, 1, 42)), nullptr);
    InterfaceDescriptor interface;

    qx_usb::VisitorUsbDeviceUsbFilter deviceVisitor(&device);
    try
    {
        VendorElement(kVendor).match(deviceVisitor);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "VisitorUsbFilter::getValue_DeviceDescr not implemented for usage!");
    }
    qx_usb::VisitorDeviceDescrUsbFilter descriptorVisitor(&descriptor);
    try
    {
        ClassElement(0xFE).match(descriptorVisitor);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "VisitorUsbFilter::getValue_InterfaceDescr not implemented for usage!");
    }
    qx_usb::VisitorInterfaceDescrUsbFilter interfaceVisitor(&interface);
    EXPECT_THROW(AddressElement(1).match(interfaceVisitor), std::runtime_error);
}

TEST(FilterElements, GroupNeedsEveryElement)
{
    DeviceDescriptor descriptor;
    descriptor.idVendor = kVendor;
    descriptor.idProduct = 1;
    qx_usb::VisitorDeviceDescrUsbFilter visitor(&descriptor);
    // A group without elements matches everything, because nothing in it can fail.
    EXPECT_TRUE(UsbFilterElementList().matches(visitor));
    EXPECT_TRUE(vendorProduct(1)->matches(visitor));
    // The vendor matches and the product does not, which is enough to refuse the group.
    EXPECT_FALSE(vendorProduct(2)->matches(visitor));
}

class Filter : public ScanFixture
{
};

TEST_F(Filter, WithoutGroupsFindsEveryReadableDeviceInBusOrder)
{
    bus->addDevice(device(0x1111, 1, 4));
    DeviceSpec unreadable = device(0x2222, 1, 5);
    // A device whose descriptor cannot be read is left out, while the scan goes on and still
    // returns 0.
    unreadable.readDeviceDescriptorResult = 1;
    bus->addDevice(unreadable);
    bus->addDevice(device(0x3333, 1, 6));
    bus->addDevice(device(0x4444, 1, 2));
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 3u);
    EXPECT_EQ(filter.devicesFound[0]->deviceDescriptor.idVendor, 0x1111);
    EXPECT_EQ(filter.devicesFound[1]->deviceDescriptor.idVendor, 0x3333);
    // The order is that of the bus list, not of the addresses: address 2 was added last and is
    // found last.
    EXPECT_EQ(filter.devicesFound[2]->deviceDescriptor.idVendor, 0x4444);
}

TEST_F(Filter, PortCheckKeepsOnlyTheDfuInterface)
{
    bus->addDevice(device(kVendor, 1, 7, {configuration(1, {cdcInterface(), dfuInterface()})}));
    portCheck(filter, 7);
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const auto& configurations = filter.devicesFound[0]->configurations;
    ASSERT_EQ(configurations.size(), 1u);
    // The CDC interface, number 0, is removed from the tree, so positions in the vector no longer
    // equal interface numbers. Code that needs the number has to take it from the descriptor.
    ASSERT_EQ(configurations[0]->interfaces.size(), 1u);
    // Position 0 now holds interface number 1.
    EXPECT_EQ(configurations[0]->interfaces[0]->units[0]->descriptor.bInterfaceNumber, 1);
}

TEST_F(Filter, PortCheckRefuses)
{
    struct Case
    {
        const char* name;
        DeviceSpec spec;
    };
    // Each entry departs from an accepted device in one respect, so a case that passed would point
    // to the check that let it through.
    const Case cases[] = {
        {"other address", device(kVendor, 1, 8, {configuration(1, {dfuInterface()})})},
        {"product 2", device(kVendor, 2, 7, {configuration(1, {dfuInterface()})})},
        {"other vendor", device(kVendor + 1, 1, 7, {configuration(1, {dfuInterface()})})},
        {"no DFU interface", device(kVendor, 3, 7, {configuration(1, {cdcInterface()})})},
        {"no configuration", device(kVendor, 1, 7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new filter for each case, so that neither groups nor found devices carry over.
        UsbFilter check;
        portCheck(check, 7);
        // The device is built and read here without a scan, because addIfMatching() is given a
        // device whose tree has already been read.
        const QSharedPointer<UsbDeviceIf> read(new FakeDeviceNode(std::make_shared<FakeUsbDevice>(c.spec), fabSet.get()));
        ASSERT_EQ(read->read(), 0);
        // 2 reports a refusal, whether the address, the descriptor or the lack of a matching
        // interface caused it.
        EXPECT_EQ(check.addIfMatching(read), 2);
        EXPECT_TRUE(check.devicesFound.empty());
    }
}

TEST_F(Filter, DownloadHandlerFilterTakesProductsOneToThree)
{
    for (uint16_t product : {1, 2, 3, 4})
    {
        bus->addDevice(device(kVendor, product, static_cast<uint8_t>(product), {configuration(1, {cdcInterface()})}));
    }
    // Product 2 is wanted, but only together with kVendor in the same group, so this device is not
    // found.
    bus->addDevice(device(kVendor + 1, 2, 9, {configuration(1, {cdcInterface()})}));
    for (uint16_t product : {1, 2, 3})
    {
        filter.deviceDescriptorGroups.push_back(vendorProduct(product));
    }
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(filter.devicesFound[i]->deviceDescriptor.idProduct, i + 1);
        // No interface groups: nothing pruned.
        EXPECT_EQ(filter.devicesFound[i]->configurations[0]->interfaces.size(), 1u);
    }
}

// With neither device groups nor descriptor groups set, the interface groups have no effect: the
// CDC interface stays beside the DFU one.
TEST_F(Filter, InterfaceGroupsAloneAreIgnored)
{
    bus->addDevice(device(kVendor, 1, 1, {configuration(1, {cdcInterface(), dfuInterface()})}));
    filter.interfaceGroups.push_back(dfuClass());
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    EXPECT_EQ(filter.devicesFound[0]->configurations[0]->interfaces.size(), 2u);
}

TEST_F(Filter, PruningRemovesEmptiedConfigurations)
{
    // Configuration 1 loses its only interface and configuration 2 has none to begin with. Both
    // disappear, so configuration 3 moves to position 0.
    bus->addDevice(device(kVendor, 1, 1,
                          {configuration(1, {cdcInterface()}), configuration(2, {}),
                           configuration(3, {dfuInterface(), cdcInterface(), dfuInterface()})}));
    filter.deviceDescriptorGroups.push_back(vendorProduct(1));
    // No interface here has class 0xAA. The DFU group after it still keeps its interfaces, because
    // one matching group is enough.
    filter.interfaceGroups.push_back(group({element<ClassElement>(uint8_t{0xAA})}));
    filter.interfaceGroups.push_back(dfuClass());
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const auto& configurations = filter.devicesFound[0]->configurations;
    ASSERT_EQ(configurations.size(), 1u);
    EXPECT_EQ(configurations[0]->descriptor.bConfigurationValue, 3);
    ASSERT_EQ(configurations[0]->interfaces.size(), 2u);
    EXPECT_EQ(configurations[0]->interfaces[0]->units[0]->descriptor.bInterfaceNumber, 0);
    // The kept interfaces stay in order: numbers 0 and 2 remain, and the CDC interface between
    // them is gone.
    EXPECT_EQ(configurations[0]->interfaces[1]->units[0]->descriptor.bInterfaceNumber, 2);
}

TEST_F(Filter, InterfaceTestUsesAlternateSettingZero)
{
    // Alternate setting 1 would match, setting 0 does not.
    bus->addDevice(device(kVendor, 1, 1,
                          {configuration(1, {interfaceSpec({altSetting(0x02, 0x02), altSetting(0xFE, 0x01)})})}));
    filter.deviceDescriptorGroups.push_back(vendorProduct(1));
    filter.interfaceGroups.push_back(dfuClass());
    ASSERT_EQ(scan(), 0);
    // The only interface is pruned, which empties the only configuration, and so the device itself
    // is refused.
    EXPECT_TRUE(filter.devicesFound.empty());
}

TEST_F(Filter, DeviceGroupsAreTriedInOrder)
{
    bus->addDevice(device(kVendor, 1, 5));
    bus->addDevice(device(kVendor, 1, 6));
    bus->addDevice(device(kVendor, 1, 7));
    // The groups name 7 before 5, but the devices are found as 5 and then 7. The bus order decides
    // the result, and address 6 matches neither group.
    filter.deviceGroups.push_back(group({element<AddressElement>(uint8_t{7})}));
    filter.deviceGroups.push_back(group({element<AddressElement>(uint8_t{5})}));
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 2u);
    EXPECT_EQ(filter.devicesFound[0]->getBusAddress(), 5);
    EXPECT_EQ(filter.devicesFound[1]->getBusAddress(), 7);
}

TEST_F(Filter, WrongElementInAScanThrowsOutOfIt)
{
    bus->addDevice(device(kVendor, 1, 5));
    // Vendor and product elements belong in deviceDescriptorGroups. In this list they meet a
    // device visitor, which throws, and scan() lets the exception through to its caller.
    filter.deviceGroups.push_back(vendorProduct(1));
    EXPECT_THROW(scan(), std::runtime_error);
}

TEST_F(Filter, StaticMatchers)
{
    FakeDeviceNode node(std::make_shared<FakeUsbDevice>(device(kVendor, 1, 5)), fabSet.get());
    // An empty list means opposite things to the two matchers: no device groups accept any device,
    // while no interface groups accept no unit.
    EXPECT_TRUE(UsbFilter::matchesDeviceGroups(node, {}));
    // With no groups there is nothing to compare, so a null unit is tolerated here.
    EXPECT_FALSE(UsbFilter::matchesInterfaceGroups({}, nullptr));
    FakeUnitNode unit(std::make_shared<FakeUsbDevice>(device(kVendor, 1, 5)), altSetting(0xFE, 0x01));
    // The groups are compared with the unit's descriptor, so it has to be read before the matcher
    // is called.
    unit.readDescriptor();
    EXPECT_FALSE(UsbFilter::matchesInterfaceGroups({}, &unit));
    EXPECT_TRUE(UsbFilter::matchesInterfaceGroups({dfuClass()}, &unit));
}
