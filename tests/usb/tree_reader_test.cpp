/*
 * Checks how a device's descriptors and texts are read into a tree of configurations, interfaces,
 * units and endpoints, and what is left when a step fails. Most tests describe a device in a spec,
 * break chosen steps, scan, and examine the tree in the filter and the string requests the fake
 * recorded. Others build single nodes directly, to see results that a scan would drop. A failure
 * in the device or a configuration costs the whole device, while one in an interface, unit or
 * endpoint costs just that part. The last tests cover visitors and control transfers on a unit.
 */
#include "scan_fixture.h"

#include "usb/interfaces/visitor_interface.h"
#include "usb/requests/device_request.h"
#include "usb/usb_error.h"

#include <functional>
#include <utility>

using namespace usbfake;
using qx_usb::interfaces::UsbDeviceIf;
using StringRequests = std::vector<std::pair<uint16_t, uint8_t>>;

namespace
{

// A device whose every text has its own string index.
DeviceSpec textDevice(std::set<uint16_t> a_languageIds)
{
    // Indexes 1, 2 and 6 belong to the device, 3 to the configuration, 4 and 5 to the two
    // alternate settings. A recorded pair of language and index thus tells which text was asked
    // for, and the order of the pairs tells when.
    DeviceSpec spec = device(0x1234, 1, 7,
                             {configuration(1,
                                            {interfaceSpec({altSetting(0xFE, 0x01, 2, 4, "@ZOV_FIRMWARE /0x8000/480*001Kg"),
                                                            altSetting(0xFE, 0x01, 2, 5, "@ZOV_CIC /0x0/01*016Bg")})},
                                            3, "Config")});
    spec.descriptor.iManufacturer = 1;
    spec.descriptor.manufacturerText = "Maker";
    spec.descriptor.iProduct = 2;
    spec.descriptor.productText = "Product";
    spec.descriptor.iSerialNumber = 6;
    spec.descriptor.serialNumberText = "0001";
    spec.languageIds = std::move(a_languageIds);
    return spec;
}

} // namespace

class TreeReader : public ScanFixture
{
};

TEST_F(TreeReader, ReadsTheWholeTreeInIndexOrder)
{
    // The parts differ in number at each level, with two configurations, two interfaces in the
    // first, and two settings in the second of those. The endpoint addresses are all different, so
    // a part read into the wrong place would be noticed.
    DeviceSpec spec = device(
        0x1234, 2, 9,
        {configuration(1, {interfaceSpec({altSetting(0x02, 0x02, 0, 0, "", {endpoint(0x81, 3)})}),
                           interfaceSpec({altSetting(0x0A, 0x00, 0, 0, "", {endpoint(0x02, 2), endpoint(0x83, 2)}),
                                          altSetting(0x0A, 0x00)})}),
         configuration(2, {interfaceSpec({altSetting(0xFF, 0x00)})})});
    bus->addDevice(spec);
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const UsbDeviceIf& found = *filter.devicesFound[0];
    EXPECT_EQ(found.deviceDescriptor.idProduct, 2);
    EXPECT_EQ(found.deviceDescriptor.bNumConfigurations, 2);
    ASSERT_EQ(found.configurations.size(), 2u);
    EXPECT_EQ(found.configurations[0]->descriptor.bConfigurationValue, 1);
    EXPECT_EQ(found.configurations[1]->descriptor.bConfigurationValue, 2);

    const auto& interfaces = found.configurations[0]->interfaces;
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[0]->unitCount(), 1);
    EXPECT_EQ(interfaces[1]->unitCount(), 2);
    const auto& unit = *interfaces[1]->units[0];
    // The spec gives neither number; they follow from the positions, interface 1 and setting 0, at
    // which the unit was read.
    EXPECT_EQ(unit.descriptor.bInterfaceNumber, 1);
    EXPECT_EQ(unit.descriptor.bAlternateSetting, 0);
    EXPECT_EQ(interfaces[1]->units[1]->descriptor.bAlternateSetting, 1);
    ASSERT_EQ(unit.endpoints.size(), 2u);
    EXPECT_EQ(unit.endpoints[0]->descriptor.bEndpointAddress, 0x02);
    EXPECT_EQ(unit.endpoints[1]->descriptor.bEndpointAddress, 0x83);
}

TEST_F(TreeReader, DeviceTextsOnlyInALanguageTheDeviceOffers)
{
    const auto device = bus->addDevice(textDevice({0x0409}));
    ASSERT_EQ(scan(0x0407), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const UsbDeviceIf& found = *filter.devicesFound[0];

    // Configuration and interface texts in the language asked for; the
    // device's own texts with id 0, which sends no request at all.
    EXPECT_EQ(device->stringRequests, (StringRequests{{0x0407, 3}, {0x0407, 4}, {0x0407, 5}}));
    // 0x0407 is not among the offered ids, so the device falls back to 0. This is no error, and
    // the device is still kept.
    EXPECT_EQ(found.languageId, 0);
    EXPECT_TRUE(found.deviceDescriptor.manufacturerText.empty());
    EXPECT_TRUE(found.deviceDescriptor.productText.empty());
    EXPECT_TRUE(found.deviceDescriptor.serialNumberText.empty());
    EXPECT_EQ(found.configurations[0]->descriptor.configurationText, "Config");
    EXPECT_EQ(found.configurations[0]->interfaces[0]->units[1]->descriptor.interfaceText, "@ZOV_CIC /0x0/01*016Bg");
    // The offered ids stay available even though none of them was used.
    EXPECT_EQ(found.languageIds.values, (std::set<uint16_t>{0x0409}));
}

TEST_F(TreeReader, DeviceOfferingTheLanguageKeepsIt)
{
    const auto device = bus->addDevice(textDevice({0x0407, 0x0409}));
    ASSERT_EQ(scan(0x0407), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const UsbDeviceIf& found = *filter.devicesFound[0];
    // The device's own texts, 1, 2 and 6, come after those of the configuration and its
    // interfaces. A failure in them therefore happens when the configurations are already read.
    EXPECT_EQ(device->stringRequests,
              (StringRequests{{0x0407, 3}, {0x0407, 4}, {0x0407, 5}, {0x0407, 1}, {0x0407, 2}, {0x0407, 6}}));
    EXPECT_EQ(found.languageId, 0x0407);
    EXPECT_EQ(found.deviceDescriptor.manufacturerText, "Maker");
    EXPECT_EQ(found.deviceDescriptor.productText, "Product");
    EXPECT_EQ(found.deviceDescriptor.serialNumberText, "0001");
}

TEST_F(TreeReader, ScanWithLanguageZeroSendsNoStringRequest)
{
    const auto device = bus->addDevice(textDevice({0x0407}));
    // Language 0 turns off the texts at every level, although the device offers 0x0407.
    ASSERT_EQ(scan(0), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    EXPECT_TRUE(device->stringRequests.empty());
    EXPECT_TRUE(filter.devicesFound[0]->configurations[0]->descriptor.configurationText.empty());
}

TEST_F(TreeReader, ADeviceFailingAnyStepIsLeftOut)
{
    struct Case
    {
        const char* name;
        std::function<void(DeviceSpec&)> breakIt;
    };
    // The rows with index 1 break the second configuration, so one that was read well does not
    // save the device. With three announced and two present, reading the third fails in the same
    // way.
    const Case cases[] = {
        {"cannot be opened", [](DeviceSpec& s) { s.openFails = true; }},
        {"device descriptor", [](DeviceSpec& s) { s.readDeviceDescriptorResult = 1; }},
        {"language ids", [](DeviceSpec& s) { s.getLanguageIdsResult = 1; }},
        {"device strings", [](DeviceSpec& s) { s.readStringsResult = 1; }},
        {"configuration cannot be made", [](DeviceSpec& s) { s.configurations[1].createFails = true; }},
        {"configuration descriptor", [](DeviceSpec& s) { s.configurations[1].readDescriptorResult = 1; }},
        {"configuration string", [](DeviceSpec& s) { s.configurations[0].readStringResult = 1; }},
        {"more configurations announced than exist", [](DeviceSpec& s) { s.numConfigurations = 3; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        bus = std::make_shared<FakeBus>();
        // The broken device stands between two good ones. Finding addresses 1 and 3 shows that the
        // scan goes on after the failure and that its own result stays 0.
        bus->addDevice(device(0x1234, 1, 1, {configuration(1, {})}));
        DeviceSpec broken = device(0x1234, 2, 2, {configuration(1, {}), configuration(2, {})});
        c.breakIt(broken);
        bus->addDevice(broken);
        bus->addDevice(device(0x1234, 3, 3, {configuration(1, {})}));
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(filter.devicesFound.size(), 2u);
        EXPECT_EQ(filter.devicesFound[0]->getBusAddress(), 1);
        EXPECT_EQ(filter.devicesFound[1]->getBusAddress(), 3);
    }
}

TEST_F(TreeReader, FailedReadResetsTheDescriptorButKeepsConfigurationsRead)
{
    DeviceSpec spec = device(0x1234, 2, 2, {configuration(1, {})});
    spec.readStringsResult = 1;
    // The node is made directly because a scan would discard a device whose read fails.
    FakeDeviceNode node(std::make_shared<FakeUsbDevice>(spec), fabSet.get());
    EXPECT_EQ(node.read(), 1);
    // The descriptor goes back to zeros, although the spec has vendor 0x1234, while the
    // configurations read earlier remain. Only the result of read() tells whether the node is
    // complete; a filled configuration list does not.
    EXPECT_EQ(node.deviceDescriptor.idVendor, 0);
    EXPECT_EQ(node.deviceDescriptor.bNumConfigurations, 0);
    EXPECT_EQ(node.configurations.size(), 1u);

    // A second read starts over.
    EXPECT_EQ(node.read(), 1);
    // Still 1 and not 2, so the list is emptied before it is filled again.
    EXPECT_EQ(node.configurations.size(), 1u);
}

TEST_F(TreeReader, FailingInterfacesUnitsAndEndpointsAreLeftOut)
{
    InterfaceSpec good = interfaceSpec({altSetting(0x02, 0x02), altSetting(0x02, 0x02)});
    InterfaceSpec notMade = interfaceSpec({altSetting(0x02, 0x02)});
    // This interface and the next two are dropped completely: one cannot be made, one has no
    // alternate setting, and one fails on its class descriptors.
    notMade.createFails = true;
    InterfaceSpec noAltSetting = interfaceSpec({});
    InterfaceSpec badClassDescriptors = interfaceSpec({altSetting(0x02, 0x02)});
    badClassDescriptors.classDescriptorsResult = 1;
    InterfaceSpec someUnitsFail =
        interfaceSpec({altSetting(0x0A, 0x00), altSetting(0x0A, 0x00, 0, 9, "kept"), altSetting(0x0A, 0x00)});
    // Setting 0 fails on its descriptor and setting 2 on its text, which leaves setting 1 as the
    // only unit.
    someUnitsFail.altSettings[0].readDescriptorResult = 1;
    // 77 is used by no other text, so a request for it can only come from a unit whose descriptor
    // failed.
    someUnitsFail.altSettings[0].descriptor.iInterface = 77;
    someUnitsFail.altSettings[2].readStringResult = 1;
    InterfaceSpec endpoints = interfaceSpec(
        {altSetting(0xFF, 0x00, 0, 0, "", {endpoint(0x81, 2), endpoint(0x02, 2), endpoint(0x83, 2), endpoint(0x04, 2)})});
    // Endpoint 1 is missing, endpoint 2 fails to read and the fifth does not exist. The first and
    // the fourth remain, 0x81 and 0x04, so a gap does not end the loop.
    endpoints.altSettings[0].endpoints[1].missing = true;
    endpoints.altSettings[0].endpoints[2].readResult = 1;
    endpoints.altSettings[0].numEndpoints = 5; // one more than it has
    InterfaceSpec allUnitsFail = interfaceSpec({altSetting(0xFF, 0x00)});
    allUnitsFail.altSettings[0].readDescriptorResult = 1;
    allUnitsFail.altSettings[0].descriptor.iInterface = 77;

    ConfigurationSpec config =
        configuration(1, {good, notMade, noAltSetting, badClassDescriptors, someUnitsFail, endpoints, allUnitsFail});
    config.numInterfaces = 8; // one more than it has
    const auto fake = bus->addDevice(device(0x1234, 1, 1, {config}));

    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    const auto& interfaces = filter.devicesFound[0]->configurations[0]->interfaces;
    // Of seven interfaces four stay, and they close up: entries 0, 1, 2 and 3 are interfaces 0, 4,
    // 5 and 6 of the configuration. An index in this list is therefore not an interface number;
    // that has to come from the unit's descriptor.
    ASSERT_EQ(interfaces.size(), 4u);

    EXPECT_EQ(interfaces[0]->unitCount(), 2);
    EXPECT_EQ(interfaces[0]->units[0]->descriptor.bInterfaceNumber, 0);

    // The unit that failed is skipped and the next setting tried.
    ASSERT_EQ(interfaces[1]->unitCount(), 1);
    EXPECT_EQ(interfaces[1]->units[0]->descriptor.bInterfaceNumber, 4);
    // The same holds for units: the one at index 0 is alternate setting 1.
    EXPECT_EQ(interfaces[1]->units[0]->descriptor.bAlternateSetting, 1);
    EXPECT_EQ(interfaces[1]->units[0]->descriptor.interfaceText, "kept");

    ASSERT_EQ(interfaces[2]->unitCount(), 1);
    const auto& unitEndpoints = interfaces[2]->units[0]->endpoints;
    ASSERT_EQ(unitEndpoints.size(), 2u);
    EXPECT_EQ(unitEndpoints[0]->descriptor.bEndpointAddress, 0x81);
    EXPECT_EQ(unitEndpoints[1]->descriptor.bEndpointAddress, 0x04);

    // Settings exist, so the interface stays, though none of them was read.
    EXPECT_EQ(interfaces[3]->unitCount(), 0);

    // A unit whose descriptor fails sends no string request.
    for (const auto& request : fake->stringRequests)
    {
        EXPECT_NE(request.second, 77) << "string request for a failed unit";
    }
}

TEST_F(TreeReader, UnitReadStopsAtTheFirstFailingStep)
{
    const auto fake = std::make_shared<FakeUsbDevice>(device(1, 1, 1));
    AltSettingSpec alt = altSetting(0xFE, 0x01, 2, 4, "text", {endpoint(0x81, 2)});
    // One endpoint is announced and present, so the empty list below can only mean that the read
    // stopped before the endpoints.
    alt.numEndpoints = 1;
    alt.readStringResult = 1;
    FakeUnitNode unit(fake, alt);
    // The text is read after the descriptor and before the endpoints, and its failure is returned
    // at once.
    EXPECT_EQ(unit.read(0x0409), 1);
    EXPECT_TRUE(unit.endpoints.empty());

    alt.readStringResult = 0;
    alt.readDescriptorResult = 1;
    FakeUnitNode other(fake, alt);
    EXPECT_EQ(other.read(0x0409), 1);
    // The one request is from the first unit. The second failed on its descriptor and never got as
    // far as its text.
    EXPECT_EQ(fake->stringRequests.size(), 1u);
}

TEST_F(TreeReader, EndpointReadReportsFailure)
{
    const auto fake = std::make_shared<FakeUsbDevice>(device(1, 1, 1));
    EndpointSpec spec = endpoint(0x81, 3);
    FakeEndpointNode good(fake, spec);
    // False means success and true means failure, in line with the other reads, where 0 is
    // success.
    EXPECT_FALSE(good.read());
    EXPECT_EQ(good.descriptor.bEndpointAddress, 0x81);
    spec.readResult = 1;
    FakeEndpointNode bad(fake, spec);
    EXPECT_TRUE(bad.read());
}

TEST_F(TreeReader, CheckLanguageId)
{
    FakeDeviceNode node(std::make_shared<FakeUsbDevice>(device(1, 1, 1)), fabSet.get());
    // The ids are set by hand, so the check runs without a read of the device.
    node.languageIds.values = {0x0409};
    node.languageId = 0x0409;
    EXPECT_EQ(node.checkLanguageId(), 0);
    EXPECT_EQ(node.languageId, 0x0409);
    node.languageId = 0x0407;
    // The result is 0 in both cases. A language that is not offered shows only in languageId,
    // which is set to 0, so callers have to look there.
    EXPECT_EQ(node.checkLanguageId(), 0);
    EXPECT_EQ(node.languageId, 0);
}

namespace
{

// Counts the calls that reach it and returns 0, so any other result of accept() must come from the
// unit itself.
class CountingVisitor : public qx_usb::interfaces::VisitorInterface
{
public:
    int visit(qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf*) override
    {
        ++visits;
        return 0;
    }
    int visits = 0;
};

} // namespace

TEST_F(TreeReader, StandardUnitHasNoTypedFace)
{
    FakeUnitNode unit(std::make_shared<FakeUsbDevice>(device(1, 1, 1)), altSetting(0x02, 0x02));
    CountingVisitor visitor;
    // A unit without a typed face answers 1 and does not call the visitor.
    EXPECT_EQ(unit.accept(visitor), 1);
    EXPECT_EQ(visitor.visits, 0);
}

TEST_F(TreeReader, ControlTransferWritesTheCountOnlyOnSuccess)
{
    const auto fake = std::make_shared<FakeUsbDevice>(device(1, 1, 1));
    FakeUnitNode unit(fake, altSetting(0xFE, 0x01));
    unit.readDescriptor();
    // The first reply is shorter than the 8 bytes asked for below, the second is a failure without
    // data.
    fake->controlHandler = scriptedReplies({{0, {1, 2, 3, 4, 5, 6}}, {qx_usb::UsbErrorIo, {}}});

    // The interface 0x1234 is replaced when the request is executed, here by the unit's number 0.
    // The length 8 becomes 6, the count that arrived.
    qx_usb::requests::DeviceRequestWithBuffer request(0xA1, 3, 0, 0x1234, 8);
    EXPECT_EQ(unit.execute(request), 6);
    EXPECT_EQ(request.wLength, 6);
    EXPECT_EQ(request.wIndex, 0);

    // The first transfer left 6 here, so a request that is used again needs its length restored,
    // or it would ask for only 6 bytes.
    request.wLength = 8;
    EXPECT_EQ(unit.execute(request), qx_usb::UsbErrorIo);
    // After a failure the length is still what the caller asked for, so the error shows in the
    // result of execute() alone.
    EXPECT_EQ(request.wLength, 8);
}
