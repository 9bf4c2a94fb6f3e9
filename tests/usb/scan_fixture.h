#ifndef QFT_TESTS_USB_SCAN_FIXTURE_H
#define QFT_TESTS_USB_SCAN_FIXTURE_H

#include "usb/usb_filter.h"
#include "usbfake/fake_tree.h"

#include <gtest/gtest.h>

#include <memory>

// A fake bus, the factory set of a scan and a filter that scans the bus
// with a new fake host.
class ScanFixture : public ::testing::Test
{
protected:
    int scan(uint16_t a_languageId = 0x0407)
    {
        return filter.scan(new usbfake::FakeHost(fabSet.get(), bus), a_languageId);
    }

    std::shared_ptr<usbfake::FakeBus> bus = std::make_shared<usbfake::FakeBus>();
    std::unique_ptr<qx_usb::interfaces::UsbInterfaceFabSet> fabSet = usbfake::makeFabSet();
    qx_usb::UsbFilter filter;
};

#endif
