// The simulated DFU device seen through the real libusb in a umockdev test
// bed: enumeration, descriptors and strings, the stamp, DFU requests, and
// restarts under new addresses.

#include "dfusim/usbmock_adapter/sim_mock_handler.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace NDfuSim;

namespace
{

constexpr unsigned TIMEOUT_MS = 1000;

class DfuSimUsbMock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oBed.isMocked());
        ASSERT_EQ(libusb_init(&m_poContext), 0);
    }
    void TearDown() override
    {
        if (m_poHandle != nullptr)
        {
            libusb_close(m_poHandle);
        }
        if (m_poContext != nullptr)
        {
            libusb_exit(m_poContext);
        }
    }

    // Opens the simulator's device as libusb lists it now; false when it
    // is not on the bus.
    bool open()
    {
        if (m_poHandle != nullptr)
        {
            libusb_close(m_poHandle);
            m_poHandle = nullptr;
        }
        libusb_device** ppoList = nullptr;
        const ssize_t iCount = libusb_get_device_list(m_poContext, &ppoList);
        for (ssize_t iIndex = 0; iIndex < iCount; ++iIndex)
        {
            libusb_device_descriptor oDescriptor;
            if (libusb_get_device_descriptor(ppoList[iIndex], &oDescriptor) == 0 &&
                oDescriptor.idVendor == SIM_VENDOR_ID && libusb_open(ppoList[iIndex], &m_poHandle) == 0)
            {
                break;
            }
        }
        libusb_free_device_list(ppoList, 1);
        return m_poHandle != nullptr;
    }
    std::uint8_t address() { return libusb_get_device_address(libusb_get_device(m_poHandle)); }
    // bInterfaceProtocol of alternate setting 0 of interface 0.
    int protocol()
    {
        libusb_config_descriptor* poConfig = nullptr;
        if (libusb_get_active_config_descriptor(libusb_get_device(m_poHandle), &poConfig) != 0)
        {
            return -1;
        }
        const int iProtocol = poConfig->interface[0].altsetting[0].bInterfaceProtocol;
        libusb_free_config_descriptor(poConfig);
        return iProtocol;
    }
    int dfu(std::uint8_t a_ui8Request, std::uint16_t a_ui16Value, std::vector<std::uint8_t>& a_roData)
    {
        const bool bIn = a_ui8Request == E_DFU_UPLOAD || a_ui8Request == E_DFU_GETSTATUS;
        return libusb_control_transfer(m_poHandle, bIn ? 0xA1 : 0x21, a_ui8Request, a_ui16Value, 0,
                                       a_roData.empty() ? nullptr : a_roData.data(),
                                       static_cast<std::uint16_t>(a_roData.size()), TIMEOUT_MS);
    }
    int state()
    {
        std::vector<std::uint8_t> oStatus(6);
        return dfu(E_DFU_GETSTATUS, 0, oStatus) == 6 ? oStatus[4] : -1;
    }
    // Waits until the bed has shown a restart and the device is back.
    bool reopenAfterRestart()
    {
        for (int iTry = 0; iTry < 100; ++iTry)
        {
            EXPECT_TRUE(m_oBed.waitForScheduled(2000));
            m_oDevice.update();
            if (m_oDevice.isPresent() && m_oBed.deviceAddress(m_iDevice) == m_oDevice.busAddress() &&
                m_oBed.isPlugged(m_iDevice))
            {
                return open();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // The simulator outlives its handler, and the handler the bed.
    CDfuSimDevice m_oDevice{CDfuSimConfig(), E_MODE_FIRMWARE, 5};
    std::shared_ptr<CDfuSimMockHandler> m_poHandler = std::make_shared<CDfuSimMockHandler>(m_oDevice);
    NUsbMock::CUsbTestBed m_oBed;
    int m_iDevice = -1;
    libusb_context* m_poContext = nullptr;
    libusb_device_handle* m_poHandle = nullptr;
};

} // namespace

TEST_F(DfuSimUsbMock, LibusbSeesTheDeviceFollowsItThroughDetachAndReset)
{
    m_iDevice = m_oBed.addDevice(m_poHandler->settings(), m_poHandler);
    ASSERT_GE(m_iDevice, 0);
    ASSERT_TRUE(open());
    EXPECT_EQ(address(), 5);
    EXPECT_EQ(protocol(), DFU_PROTOCOL_RUNTIME);

    // The functional descriptor ends up in the extra bytes of the last
    // alternate setting, where the USB library looks for it.
    libusb_config_descriptor* poConfig = nullptr;
    ASSERT_EQ(libusb_get_active_config_descriptor(libusb_get_device(m_poHandle), &poConfig), 0);
    ASSERT_EQ(poConfig->interface[0].num_altsetting, 2);
    const libusb_interface_descriptor& roLast = poConfig->interface[0].altsetting[1];
    ASSERT_EQ(roLast.extra_length, 9);
    EXPECT_EQ(roLast.extra[1], DFU_FUNCTIONAL_DESCRIPTOR_TYPE);
    const std::uint8_t ui8FirmwareString = poConfig->interface[0].altsetting[0].iInterface;
    libusb_free_config_descriptor(poConfig);

    unsigned char aucText[100];
    const int iLength = libusb_get_string_descriptor(m_poHandle, ui8FirmwareString, LANGUAGE_GERMAN, aucText, 100);
    ASSERT_GT(iLength, 2);
    std::string strText;
    for (int iOffset = 2; iOffset + 1 < iLength; iOffset += 2)
    {
        strText += static_cast<char>(aucText[iOffset]);
    }
    EXPECT_EQ(strText, "@ZOV_FIRMWARE /0x00030000/448*001Kg");

    // The stamp, in the vendor's SET_DESCRIPTOR form.
    unsigned char aucStamp[] = {4, 2, 0, 5};
    EXPECT_EQ(libusb_control_transfer(m_poHandle, 0x00, E_STD_SET_DESCRIPTOR, 0x0314, LANGUAGE_GERMAN, aucStamp, 4,
                                      TIMEOUT_MS),
              4);

    // Detach: the firmware goes, the boot program comes under address 6.
    ASSERT_EQ(libusb_claim_interface(m_poHandle, 0), 0);
    std::vector<std::uint8_t> oNone;
    EXPECT_EQ(dfu(E_DFU_DETACH, 1000, oNone), 0);
    libusb_device_handle* poOld = m_poHandle;
    m_poHandle = nullptr;
    ASSERT_TRUE(reopenAfterRestart());
    EXPECT_EQ(libusb_control_transfer(poOld, 0xA1, E_DFU_GETSTATUS, 0, 0, aucText, 6, TIMEOUT_MS),
              LIBUSB_ERROR_NO_DEVICE);
    libusb_close(poOld);
    EXPECT_EQ(address(), 6);
    EXPECT_EQ(protocol(), DFU_PROTOCOL_DFU_MODE);

    // Register 8 of the Cic memory reports the stamp.
    ASSERT_EQ(libusb_claim_interface(m_poHandle, 0), 0);
    ASSERT_EQ(libusb_set_interface_alt_setting(m_poHandle, 0, 1), 0);
    EXPECT_EQ(m_oDevice.selectedAlternateSetting(), 1);
    std::vector<std::uint8_t> oCommand = {DFUSE_CMD_SET_ADDRESS_POINTER, E_CIC_DEVICE_ADDRESS, 0, 0, 0};
    ASSERT_EQ(dfu(E_DFU_DNLOAD, 0, oCommand), 5);
    EXPECT_EQ(state(), E_STATE_DNBUSY);
    EXPECT_EQ(state(), E_STATE_DNLOAD_IDLE);
    EXPECT_EQ(dfu(E_DFU_ABORT, 0, oNone), 0);
    EXPECT_EQ(state(), E_STATE_IDLE);
    std::vector<std::uint8_t> oValue(1);
    ASSERT_EQ(dfu(E_DFU_UPLOAD, 2, oValue), 1);
    EXPECT_EQ(oValue[0], 5);

    // A stall shows as LIBUSB_ERROR_PIPE.
    m_oDevice.addFault(CFault::on(E_DFU_GETSTATUS, E_FAULT_STALL));
    EXPECT_EQ(state(), -1);
    EXPECT_EQ(state(), E_STATE_UPLOAD_IDLE);

    // A reset restarts the boot program under the next address.
    EXPECT_EQ(libusb_reset_device(m_poHandle), LIBUSB_ERROR_NOT_FOUND);
    ASSERT_TRUE(reopenAfterRestart());
    EXPECT_EQ(address(), 7);
    EXPECT_EQ(protocol(), DFU_PROTOCOL_DFU_MODE);
    EXPECT_EQ(state(), E_STATE_IDLE);
}
