/*
 * Checks how a scan drives its host and which devices and objects are left afterwards. The tests
 * put fake devices on a bus, scan, and compare the bus's event list, where host calls, device
 * creation and destruction appear in order. Hosts on the same bus write to the same list, so tests
 * that look at a later step clear it first. Besides the plain scan they cover rescans with the
 * held or a new host, host failures, filtering, and the order in which a filter lets go of its
 * objects.
 */
#include "scan_fixture.h"

#include "usb/usb_error.h"

#include <algorithm>
#include <string>

using namespace usbfake;
using Events = std::vector<std::string>;

namespace
{

// Puts "~device <address>" into the bus's events whenever a device object
// read from a_device goes.
void traceDestruction(const std::shared_ptr<FakeBus>& a_bus, const std::shared_ptr<FakeUsbDevice>& a_device)
{
    // The callback is stored in the device, so a shared pointer here would keep the bus alive
    // through it, in a cycle if the bus holds the device. With the weak one, a device that goes
    // after its bus records nothing.
    std::weak_ptr<FakeBus> bus = a_bus;
    // The text is built now and captured by value, so the callback does not need the device's
    // spec.
    const std::string text = "~device " + std::to_string(a_device->spec().busAddress);
    a_device->nodeDestroyed = [bus, text] {
        if (auto locked = bus.lock())
        {
            locked->events.push_back(text);
        }
    };
}

// Gives the index of the first match, or the list's size if the event is missing. A result equal
// to the size therefore means "did not happen", and a missing event compares as later than those
// present.
size_t position(const Events& a_events, const std::string& a_event)
{
    return static_cast<size_t>(std::find(a_events.begin(), a_events.end(), a_event) - a_events.begin());
}

} // namespace

class Scan : public ScanFixture
{
};

TEST_F(Scan, RunsTheHostLifecycleAndSetsTheLanguage)
{
    DeviceSpec german = device(1, 1, 1);
    german.languageIds = {0x0407};
    bus->addDevice(german);
    bus->addDevice(device(1, 2, 2));
    ASSERT_EQ(scan(0x0407), 0);
    // The host is closed before it is opened, even when it is new, and devices are created only
    // after the refresh.
    EXPECT_EQ(bus->events, (Events{"host 1 close", "host 1 open", "host 1 createHostController", "refresh",
                                   "createDevice 0", "createDevice 1"}));
    ASSERT_EQ(filter.devicesFound.size(), 2u);
    EXPECT_EQ(filter.devicesFound[0]->languageId, 0x0407);
    // The second device offers no language, so its texts are not read.
    EXPECT_EQ(filter.devicesFound[1]->languageId, 0);
}

TEST_F(Scan, RescanWithTheHeldHostReplacesTheDevicesAndController)
{
    bus->addDevice(device(1, 1, 1));
    ASSERT_EQ(scan(), 0);
    // The copied list keeps the old device objects alive. Without it a new device could get the
    // address of a freed one, and the pointer comparison below would prove nothing.
    const auto firstScan = filter.devicesFound;
    bus->events.clear();

    bus->addDevice(device(1, 2, 2));
    // Null means scanning again with the host the filter already holds. Its old controller goes
    // before the host is closed and opened again.
    ASSERT_EQ(filter.scan(nullptr, 0x0407), 0);
    EXPECT_EQ(bus->events, (Events{"~controller", "host 1 close", "host 1 open", "host 1 createHostController",
                                   "refresh", "createDevice 0", "createDevice 1"}));
    EXPECT_EQ(bus->hostsAlive, 1);
    ASSERT_EQ(filter.devicesFound.size(), 2u);
    EXPECT_NE(filter.devicesFound[0], firstScan[0]);

    // Handing over the host it already holds keeps that host.
    ASSERT_EQ(filter.scan(filter.host.get(), 0x0407), 0);
    EXPECT_EQ(bus->hostsAlive, 1);
    // The position equals the size, so the host was not destroyed at any point of either rescan.
    EXPECT_EQ(position(bus->events, "~host 1"), bus->events.size());
}

TEST_F(Scan, NewHostReplacesTheOldOneAfterTheOldDevicesAreGone)
{
    const auto fake = bus->addDevice(device(1, 1, 1));
    traceDestruction(bus, fake);
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    bus->events.clear();

    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(bus->hostsAlive, 1);
    const Events& events = bus->events;
    // This must hold before the next check: were "~host 1" missing, its position would be the
    // list's size and "~device 1" would count as earlier anyway.
    ASSERT_LT(position(events, "~host 1"), events.size());
    EXPECT_LT(position(events, "~device 1"), position(events, "~host 1"));
    // The old host is gone before the first call on the new one, so the two do not overlap in use.
    EXPECT_LT(position(events, "~host 1"), position(events, "host 2 close"));
}

TEST_F(Scan, WithoutAnyHostKeepsWhatItFound)
{
    const QSharedPointer<qx_usb::interfaces::UsbDeviceIf> kept(
        new FakeDeviceNode(std::make_shared<FakeUsbDevice>(device(1, 1, 1)), fabSet.get()));
    // Put in by hand, since a filter without a host cannot have found anything. The scan must
    // return its error before it clears the list.
    filter.devicesFound.push_back(kept);
    EXPECT_EQ(filter.scan(nullptr, 0x0407), qx_usb::UsbErrorInvalidParam);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    EXPECT_EQ(filter.devicesFound[0], kept);
}

TEST_F(Scan, HostFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeBus&)> breakIt;
        int result;
        Events events;
        size_t found;
    };
    // The expected events end at the step that fails, which shows that later steps are not tried.
    // The refresh row is the exception.
    const Case cases[] = {
        {"close", [](FakeBus& b) { b.closeResult = qx_usb::UsbErrorBusy; }, qx_usb::UsbErrorBusy,
         {"host 1 close"}, 0},
        {"open", [](FakeBus& b) { b.openResult = qx_usb::UsbErrorNoMem; }, qx_usb::UsbErrorNoMem,
         {"host 1 close", "host 1 open"}, 0},
        {"controller", [](FakeBus& b) { b.controllerFails = true; }, qx_usb::UsbErrorInvalidParam,
         {"host 1 close", "host 1 open", "host 1 createHostController"}, 0},
        // A refresh result is only passed on; the devices are still read.
        {"refresh", [](FakeBus& b) { b.refreshResult = 5; }, 5,
         {"host 1 close", "host 1 open", "host 1 createHostController", "refresh", "createDevice 0"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new bus and filter for each row keep events and broken results from carrying over.
        bus = std::make_shared<FakeBus>();
        bus->addDevice(device(1, 1, 1));
        c.breakIt(*bus);
        qx_usb::UsbFilter fresh;
        EXPECT_EQ(fresh.scan(new FakeHost(fabSet.get(), bus), 0x0407), c.result);
        EXPECT_EQ(bus->events, c.events);
        EXPECT_EQ(fresh.devicesFound.size(), c.found);
    }
}

TEST_F(Scan, DevicesThatFailOrDoNotMatchAreNotKept)
{
    const auto match = bus->addDevice(device(0x1234, 1, 1, {configuration(1, {})}));
    const auto other = bus->addDevice(device(0x9999, 1, 2, {configuration(1, {})}));
    // Its vendor matches the filter, so only the failed read can keep it out. The device with
    // 0x9999 is the opposite case: it reads well but does not match.
    DeviceSpec brokenSpec = device(0x1234, 1, 3);
    brokenSpec.getLanguageIdsResult = 1;
    const auto broken = bus->addDevice(brokenSpec);
    for (const auto& fake : {match, other, broken})
    {
        traceDestruction(bus, fake);
    }
    // One group with one element, which compares the vendor id with 0x1234.
    filter.deviceDescriptorGroups.push_back(QSharedPointer<qx_usb::descriptors::UsbFilterElementList>::create(
        std::initializer_list<QSharedPointer<qx_usb::descriptors::UsbFilterElement>>{
            QSharedPointer<qx_usb::descriptors::UsbFilterElement>(
                new qx_usb::descriptors::UsbFilterElementDeviceDescrT<qx_usb::descriptors::getVendorId>(0x1234))}));
    // The scan still reports 0, although one device failed to read.
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(filter.devicesFound.size(), 1u);
    EXPECT_EQ(filter.devicesFound[0]->getBusAddress(), 1);
    // A position below the size means the rejected device object was destroyed and not merely left
    // out of the list. For the kept device the event must be missing.
    EXPECT_LT(position(bus->events, "~device 2"), bus->events.size());
    EXPECT_LT(position(bus->events, "~device 3"), bus->events.size());
    EXPECT_EQ(position(bus->events, "~device 1"), bus->events.size());
}

TEST_F(Scan, FilterDestructionDropsTheDevicesBeforeTheHost)
{
    // A filter of its own, so that the test can destroy it and still read the events.
    auto local = std::make_unique<qx_usb::UsbFilter>();
    const auto fake = bus->addDevice(device(1, 1, 1));
    traceDestruction(bus, fake);
    ASSERT_EQ(local->scan(new FakeHost(fabSet.get(), bus), 0x0407), 0);
    bus->events.clear();
    local.reset();
    // Devices go first, then the controller, then the host.
    EXPECT_EQ(bus->events, (Events{"~device 1", "~controller", "~host 1"}));
    EXPECT_EQ(bus->hostsAlive, 0);
}

TEST_F(Scan, DevicesCopiedOutOutliveTheNextScan)
{
    bus->addDevice(device(1, 1, 1, {configuration(1, {interfaceSpec({altSetting(0xFE, 0x01)})})}));
    ASSERT_EQ(scan(), 0);
    // Only the unit is held here, not its interface, configuration or device. It must stay
    // readable after the second scan has replaced the host and the list has been emptied.
    const auto unit = filter.devicesFound[0]->configurations[0]->interfaces[0]->units[0];
    ASSERT_EQ(scan(), 0);
    filter.devicesFound.clear();
    EXPECT_EQ(unit->descriptor.bInterfaceClass, 0xFE);
}
