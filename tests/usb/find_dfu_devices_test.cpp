/*
 * Checks findDfuDevices against made-up USB trees. A test describes interfaces as specs, add()
 * puts them on the fake bus as one device, and scanAndFind() scans that bus into the filter and
 * searches the resulting tree for interfaces with exactly one firmware and one CIC memory. Bus,
 * filter and result list belong to the fixture, so devices have to be added before scanAndFind()
 * runs. The search returns how many it found in that call and appends them to the list.
 */
#include "dfu_fixture.h"

#include <gtest/gtest.h>

using qx_usb::dfu::DfuDevice;
using qx_usb::dfu::findDfuDevices;

namespace
{

// A DfuSe layout text holds name, start address and sectors: 480*001K is 480 sectors of 1 KiB, or
// 0x78000 bytes from 0x08008000.
constexpr const char* Firmware = "@ZOV_FIRMWARE /0x08008000/480*001Kg";
constexpr const char* Cic = "@ZOV_CIC /0x00000000/16*001Ke";

// Makes one alternate setting per text, in the order given: {Cic, Firmware} puts the firmware
// memory at alternate setting 1.
usbfake::InterfaceSpec dfuInterface(std::vector<std::string> a_texts)
{
    std::vector<usbfake::AltSettingSpec> alts;
    uint8_t index = 4;
    for (const std::string& text : a_texts)
    {
        alts.push_back(usbfake::altSetting(0xFE, 0x01, 2, index++, text));
    }
    usbfake::InterfaceSpec spec = usbfake::interfaceSpec(alts);
    spec.classDescriptors = usbfake::functionalDescriptorBytes(0x0B, 255, 1024);
    return spec;
}

class FindDfuDevices : public ::testing::Test
{
protected:
    std::shared_ptr<usbfake::FakeUsbDevice> add(uint8_t a_busAddress, std::vector<usbfake::InterfaceSpec> a_interfaces)
    {
        usbfake::DeviceSpec spec = usbfake::device(0x2FE3, 1, a_busAddress, {usbfake::configuration(1, a_interfaces)});
        spec.languageIds = {0x0407};
        return bus->addDevice(spec);
    }
    int scanAndFind()
    {
        filter.scan(new usbfake::FakeHost(fabSet.get(), bus), 0x0407);
        return findDfuDevices(filter, devices);
    }

    // Members are destroyed in reverse order, so the filter with its host goes before the fab set
    // and bus that the host was built on.
    std::shared_ptr<usbfake::FakeBus> bus = std::make_shared<usbfake::FakeBus>();
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> fabSet = usbfake::makeDfuFabSet();
    qx_usb::UsbFilter filter;
    std::list<DfuDevice> devices;
};

} // namespace

TEST_F(FindDfuDevices, NothingFoundLeavesTheListAsItWas)
{
    // An entry that is already there shows that the search neither clears nor replaces the list.
    devices.emplace_back();
    EXPECT_EQ(scanAndFind(), 0);
    EXPECT_EQ(devices.size(), 1u);
}

TEST_F(FindDfuDevices, OnlyExactlyTheTwoMemoriesQualify)
{
    // Refused in turn: a third setting, either memory twice, a foreign name, a text that is no
    // layout, and a missing memory.
    const std::vector<std::vector<std::string>> refused = {
        {Firmware, Cic, Cic},
        {Firmware, Firmware},
        {Cic, Cic},
        {Firmware, "@ZOV_OTHER /0x0/1*001Ka"},
        {Firmware, "not a layout"},
        {Firmware},
    };
    uint8_t address = 10;
    for (const auto& texts : refused)
    {
        add(address++, {dfuInterface(texts)});
    }
    EXPECT_EQ(scanAndFind(), 0);
    EXPECT_TRUE(devices.empty());
}

TEST_F(FindDfuDevices, EitherOrderOfTheAlternateSettings)
{
    add(3, {dfuInterface({Cic, Firmware})});
    add(4, {dfuInterface({Firmware, Cic})});
    ASSERT_EQ(scanAndFind(), 2);
    const DfuDevice& first = devices.front();
    EXPECT_EQ(first.device->getBusAddress(), 3);
    EXPECT_EQ(first.firmwareUnit->descriptor.bAlternateSetting, 1);
    EXPECT_EQ(first.cicUnit->descriptor.bAlternateSetting, 0);
    EXPECT_NE(first.firmwareVisitor.unit, nullptr);
    EXPECT_NE(first.cicVisitor.unit, nullptr);
    EXPECT_EQ(first.configuration, first.device->configurations[0]);

    const DfuDevice& second = devices.back();
    EXPECT_EQ(second.device->getBusAddress(), 4);
    EXPECT_EQ(second.firmwareUnit->descriptor.bAlternateSetting, 0);
    EXPECT_EQ(second.cicUnit->descriptor.bAlternateSetting, 1);
}

TEST_F(FindDfuDevices, EveryQualifyingInterfaceIsOneDevice)
{
    // The serial interface takes number 0, which moves the two DFU interfaces to numbers 1 and 2.
    usbfake::InterfaceSpec serial = usbfake::interfaceSpec({usbfake::altSetting(0x02, 0x02)});
    add(7, {serial, dfuInterface({Firmware, Cic}), dfuInterface({Cic, Firmware})});
    ASSERT_EQ(scanAndFind(), 2);
    EXPECT_EQ(devices.front().firmwareUnit->descriptor.bInterfaceNumber, 1);
    EXPECT_EQ(devices.back().firmwareUnit->descriptor.bInterfaceNumber, 2);
    EXPECT_EQ(devices.front().device, devices.back().device);

    // A second call appends the same devices again.
    EXPECT_EQ(findDfuDevices(filter, devices), 2);
    EXPECT_EQ(devices.size(), 4u);
}

TEST_F(FindDfuDevices, DfuInterfaceWithoutFunctionalDescriptorIsNotInTheTree)
{
    usbfake::InterfaceSpec interface = dfuInterface({Firmware, Cic});
    interface.classDescriptors.clear();
    add(3, {interface});
    EXPECT_EQ(scanAndFind(), 0);
}

TEST_F(FindDfuDevices, DevicesOutliveTheirScan)
{
    add(3, {dfuInterface({Firmware, Cic})});
    ASSERT_EQ(scanAndFind(), 1);
    // Scanning an empty bus drops the filter's own devices, so from here the entry in the list has
    // to keep the tree alive.
    filter.scan(new usbfake::FakeHost(fabSet.get(), std::make_shared<usbfake::FakeBus>()), 0x0407);
    EXPECT_TRUE(filter.devicesFound.empty());
    const DfuDevice& device = devices.front();
    EXPECT_EQ(device.device->getBusAddress(), 3);
    EXPECT_EQ(device.cicUnit->descriptor.interfaceText, Cic);
}
