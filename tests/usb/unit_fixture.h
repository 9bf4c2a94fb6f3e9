/*
 * Test base that joins a fake USB device to one unit node, so a test can script replies, drive
 * unit and then inspect the recorded transfers. The constructor already reads the unit's
 * descriptor.
 */
#ifndef QFT_TESTS_USB_UNIT_FIXTURE_H
#define QFT_TESTS_USB_UNIT_FIXTURE_H

#include "usbfake/fake_tree.h"

#include <gtest/gtest.h>

#include <memory>

// One fake unit of interface 2 whose transfers are recorded by its device.
class UnitFixture : public ::testing::Test
{
protected:
    UnitFixture()
        : device(std::make_shared<usbfake::FakeUsbDevice>(usbfake::device(
              0x1234, 1, 5, {usbfake::configuration(1, {usbfake::interfaceSpec({}), usbfake::interfaceSpec({}),
                                                        usbfake::interfaceSpec({usbfake::altSetting(0xFE, 0x01)})})}))),
          unit(device, device->spec().configurations[0].interfaces[2].altSettings[0])
    {
        unit.readDescriptor();
    }

    // Every transfer succeeds; device-to-host transfers return a_reply.
    void answerWith(std::vector<uint8_t> a_reply)
    {
        device->controlHandler = usbfake::scriptedReplies({{0, std::move(a_reply)}});
    }

    const usbfake::ControlTransfer& lastTransfer() const
    {
        // At least one transfer must have been recorded, since back() on an empty container is
        // undefined.
        return device->transfers.back();
    }

    // Must stay declared before unit, whose initialiser dereferences device.
    std::shared_ptr<usbfake::FakeUsbDevice> device;
    usbfake::FakeUnitNode unit;
};

#endif
