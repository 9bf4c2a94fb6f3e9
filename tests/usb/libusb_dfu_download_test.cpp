// A whole firmware download through the libusb back end: the real libusb
// against the simulated DFU device in the umockdev test bed, found by the
// download handler's filter and findDfuDevices, and found again by its
// address stamp after each restart.

#include "common/libusb_fab_set.h"
#include "dfusim/sim_device.h"
#include "dfusim/usbmock_adapter/sim_mock_handler.h"
#include "firmware/header.h"
#include "firmware/magic_numbers.h"
#include "usb/dfu/dfu_device.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/find_dfu_devices.h"
#include "usb/dfu/progress_callback.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/libusb/libusb_context_ref.h"
#include "usb/libusb/libusb_host.h"
#include "usb/usb_filter.h"
#include "usbmock/test_bed.h"
#include "utilities/crc32.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

using qx_usb::UsbFilter;
using qx_usb::descriptors::UsbFilterElement;
using qx_usb::descriptors::UsbFilterElementDeviceDescrT;
using qx_usb::descriptors::UsbFilterElementList;
using qx_usb::dfu::DfuDevice;
using qx_usb::interfaces::UsbInterfaceFabSet;

namespace
{

const uint32_t FlashStart = 0x00030000;
const unsigned ReplugWaitMs = 3000;

// A flash file: its 48-byte header, then a_payloadSize bytes that the
// header's CRC-32 covers.
std::vector<uint8_t> makeImage(uint32_t a_payloadSize, uint32_t a_seed)
{
    std::vector<uint8_t> image(48 + a_payloadSize);
    uint32_t state = a_seed;
    for (size_t index = 48; index < image.size(); ++index)
    {
        state = state * 1103515245u + 12345u;
        image[index] = static_cast<uint8_t>(state >> 16);
    }
    const quint32 crc = NCRC::CCRC32::instance().calc(image.data() + 48, a_payloadSize);
    NFirmware::CHeader header(NFirmware::MAGIC_QXFW, FlashStart, FlashStart + 48, 48, a_payloadSize, crc);
    header.serialize(image.data(), 48);
    return image;
}

NFirmware::CHeader headerOf(const std::vector<uint8_t>& a_image)
{
    NFirmware::CHeader header;
    header.parse(a_image.data(), 48);
    return header;
}

class RecordedProgress : public qx_usb::dfu::ProgressCallBackIf
{
public:
    void onProgress(int a_value) override
    {
        values.push_back(a_value);
    }
    std::vector<int> values;
};

class LibUsbDfuDownload : public ::testing::Test
{
protected:
    LibUsbDfuDownload()
    {
        NDfuSim::CDfuSimConfig config;
        config.m_strSessionKey = qx_usb::dfu_cic::defaultSessionKey();
        config.m_ui16ProductIdBoot = NDfuSim::SIM_PRODUCT_ID_2;
        config.m_ui16ProductIdFirmware = NDfuSim::SIM_PRODUCT_ID_1;
        sim.reset(new NDfuSim::CDfuSimDevice(config, NDfuSim::E_MODE_BOOT, 5));
        handler = std::make_shared<NDfuSim::CDfuSimMockHandler>(*sim);

        // The download handler's filter: the vendor's id with product 1, 2
        // or 3.
        for (uint16_t product : {1, 2, 3})
        {
            filter.deviceDescriptorGroups.push_back(QSharedPointer<UsbFilterElementList>(new UsbFilterElementList{
                QSharedPointer<UsbFilterElement>(
                    new UsbFilterElementDeviceDescrT<qx_usb::descriptors::getVendorId>(NDfuSim::SIM_VENDOR_ID)),
                QSharedPointer<UsbFilterElement>(
                    new UsbFilterElementDeviceDescrT<qx_usb::descriptors::getProductId>(product))}));
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(bed.isMocked());
        ASSERT_GE(bed.addDevice(handler->settings(), handler), 0);
    }

    void TearDown() override
    {
        devices.clear();
        filter.devicesFound.clear();
        filter.host.reset();
        EXPECT_EQ(qx_usb::libusb::LibUsbContextRef::processContext(), nullptr);
        // A restart still on its way must not meet the end of the test bed.
        EXPECT_TRUE(bed.waitForScheduled(ReplugWaitMs));
    }

    // A new scan as the download handler makes it: a new factory set and a
    // new host for the same filter; the DFU devices found.
    int search()
    {
        devices.clear();
        std::unique_ptr<UsbInterfaceFabSet> fabSet = NTestSupport::makeLibUsbFabSet();
        const int result = filter.scan(new qx_usb::libusb::LibUsbHost(fabSet.get()), 0x0407);
        if (result != 0)
        {
            return result;
        }
        return qx_usb::dfu::findDfuDevices(filter, devices);
    }

    // After a restart: waits until the device is back, then finds the one
    // that carries the stamp.
    DfuDevice* findByStamp(uint8_t a_stamp)
    {
        devices.clear();
        filter.devicesFound.clear();
        if (!bed.waitForScheduled(ReplugWaitMs))
        {
            ADD_FAILURE() << "the device did not come back";
            return nullptr;
        }
        sim->update();
        EXPECT_TRUE(bed.waitForScheduled(ReplugWaitMs));
        if (search() < 1)
        {
            ADD_FAILURE() << "no DFU device after the restart";
            return nullptr;
        }
        for (DfuDevice& device : devices)
        {
            if (device.readDeviceAddressDescriptor() == a_stamp)
            {
                return &device;
            }
        }
        ADD_FAILURE() << "no device carries the stamp " << int(a_stamp);
        return nullptr;
    }

    // The test bed's device handler talks to the simulator until the bed
    // is gone.
    std::unique_ptr<NDfuSim::CDfuSimDevice> sim;
    // Before anything of libusb, which must be gone before the bed is.
    NUsbMock::CUsbTestBed bed;
    std::shared_ptr<NDfuSim::CDfuSimMockHandler> handler;
    UsbFilter filter;
    std::list<DfuDevice> devices;
};

TEST_F(LibUsbDfuDownload, WholeDownloadOfMoreThan256BlocksThroughTheRealLibusb)
{
    const std::vector<uint8_t> oldImage = makeImage(4000, 1);
    ASSERT_TRUE(sim->installFlash(FlashStart, oldImage));
    // 48 header bytes and 270 KiB: 271 blocks of 1024 bytes.
    const std::vector<uint8_t> image = makeImage(270 * 1024, 7);
    const NFirmware::CHeader fileHeader = headerOf(image);

    ASSERT_EQ(search(), 1);
    DfuDevice* device = &devices.front();
    EXPECT_EQ(device->getInterfaceProtocol(), 2);
    const uint8_t address = device->device->getBusAddress();
    EXPECT_EQ(address, 5);

    // The connection thread's stamp: register 8 while the boot program runs.
    ASSERT_EQ(device->setDeviceAddress(address), 0);
    EXPECT_EQ(device->getDeviceAddress(), address);
    EXPECT_EQ(device->readDeviceAddressDescriptor(), address);

    ASSERT_EQ(device->openSession(), 0);
    EXPECT_EQ(device->getUpgraderType(), 0x5158424C);
    ASSERT_EQ(device->readFirmwareHeader(), 0);
    EXPECT_EQ(device->firmwareHeader.getFlashStartAddress(), FlashStart);
    EXPECT_EQ(device->firmwareHeader, headerOf(oldImage));
    ASSERT_EQ(device->unlockDownload(fileHeader), 0);

    RecordedProgress progress;
    ASSERT_EQ(device->erase(&progress), 0);
    ASSERT_GE(progress.values.size(), 2u);
    EXPECT_EQ(progress.values[0], 0);
    EXPECT_EQ(progress.values[1], 1);
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    EXPECT_EQ(sim->eraseCount(), 1u);
    if (device->status.bState == qx_usb::dfu::dfuERROR)
    {
        ASSERT_EQ(device->clearErrorState(), 0);
    }

    ASSERT_EQ(device->setDownloadAddress(fileHeader.getFlashStartAddress()), 0);
    const uint16_t blockSize = device->getTransferSize();
    ASSERT_EQ(blockSize, 1024);
    uint16_t index = 0;
    for (size_t offset = 0; offset < image.size(); offset += blockSize, ++index)
    {
        const uint16_t length = static_cast<uint16_t>(std::min<size_t>(blockSize, image.size() - offset));
        ASSERT_GE(device->downloadBlock(image.data() + offset, length, index), 0) << "block " << index;
        ASSERT_NE(device->status.bState, qx_usb::dfu::dfuERROR) << "block " << index;
    }
    EXPECT_EQ(index, 271);
    ASSERT_GE(device->downloadBlock(nullptr, 0, index), 0);
    for (int poll = 0; poll < 200 && device->status.bState != qx_usb::dfu::dfuIDLE; ++poll)
    {
        ASSERT_EQ(device->getFirmwareStatus(), 0);
    }
    EXPECT_EQ(device->status.bState, qx_usb::dfu::dfuIDLE);
    device->close();

    // The reset makes the device restart under a new address.
    const int reset = device->device->reset();
    EXPECT_TRUE(reset == 0 || reset == LIBUSB_ERROR_NOT_FOUND) << reset;
    device = findByStamp(address);
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->device->getBusAddress(), address);
    EXPECT_EQ(device->getInterfaceProtocol(), 2);

    ASSERT_EQ(device->readBootloaderStatus(), 0);
    EXPECT_EQ(device->getBootloaderStatus(), 0);
    device->resetToFirmware();
    device->close();

    // Now the firmware runs, again elsewhere.
    device = findByStamp(address);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getInterfaceProtocol(), 1);
    EXPECT_EQ(device->device->deviceDescriptor.idProduct, NDfuSim::SIM_PRODUCT_ID_1);

    EXPECT_EQ(sim->events(), (std::vector<std::string>{"connect boot 5", "reset 5", "disconnect 5", "connect boot 6",
                                                       "disconnect 6", "connect firmware 7"}));
    EXPECT_EQ(sim->flash(FlashStart, static_cast<uint32_t>(image.size())), image);
    EXPECT_TRUE(sim->firmwareIntact());
}

} // namespace
