// Whole DFU downloads against the simulated boot program, driven the way
// the connection thread and the DFU download handler drive a DfuDevice.

#include "dfu_sim_fixture.h"

#include "firmware/magic_numbers.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/progress_callback.h"
#include "usb/dfu_cic/bootloader_status.h"
#include "usb/usb_error.h"
#include "utilities/crc32.h"
#include "utilities/os_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace dfutest;
using qx_usb::dfu::DfuDevice;
using qx_usb::dfu_cic::BootloaderStatus;
using Strings = std::vector<std::string>;

namespace
{

constexpr uint32_t FlashStart = 0x00030000;

struct FlashFile
{
    NFirmware::CHeader header;
    std::vector<uint8_t> bytes; // header record followed by the image
};

// A firmware file whose image has a_imageSize bytes of a pattern that
// differs from block to block.
FlashFile makeFile(uint32_t a_imageSize)
{
    std::vector<uint8_t> image(a_imageSize);
    for (uint32_t index = 0; index < a_imageSize; ++index)
    {
        // The low byte of index * 7 repeats after 256 bytes, so alone it would make equal
        // 1024-byte blocks. The first shift mixes in the block number, and the second takes over
        // where that number's low byte wraps: block 256 starts with 1, block 0 with 0.
        image[index] = static_cast<uint8_t>((index * 7) ^ (index >> 10) ^ (index >> 18));
    }
    FlashFile file;
    // The checksum covers the image alone, not the 48 header bytes in front of it.
    file.header = NFirmware::CHeader(NFirmware::MAGIC_QXFW, FlashStart, 0, 48, a_imageSize,
                                     NCRC::CCRC32::instance().calc(image.data(), a_imageSize));
    file.bytes.assign(48, 0);
    file.header.serialize(file.bytes.data(), 48);
    file.bytes.insert(file.bytes.end(), image.begin(), image.end());
    return file;
}

// Keeps the values in the order they arrive, so that download() can check the first two and that
// none goes backwards.
class RecordingProgress : public qx_usb::dfu::ProgressCallBackIf
{
public:
    void onProgress(int a_value) override
    {
        values.push_back(a_value);
    }
    std::vector<int> values;
};

class SimDownload : public SimDfuFixture
{
protected:
    // The connection thread: identify the device in its boot program and
    // stamp the address it is listed under ("DFU_" and that number).
    uint8_t listAndStamp()
    {
        // The checks here are EXPECT because ASSERT returns without a value and this method has to
        // return the port.
        DfuDevice device = findOne();
        EXPECT_EQ(device.getInterfaceProtocol(), 2);
        EXPECT_GE(device.getCicStatus(), 0);
        EXPECT_EQ(device.readFirmwareHeader(), 0);
        // The bus address changes when the device restarts, so it is stored in the device as a
        // stamp that can still be read afterwards.
        const uint8_t port = device.device->getBusAddress();
        EXPECT_EQ(device.setDeviceAddress(port), 0);
        device.close();
        return port;
    }

    // The download handler finds its device again by the stamp.
    bool findByStamp(uint8_t a_port, DfuDevice& a_found)
    {
        // A restarting device may be absent from a scan, so the search is repeated up to 20 times
        // with 10 ms between scans.
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            for (DfuDevice& device : find())
            {
                // Protocol 2 is the boot program and 1 the running firmware. The protocol is
                // tested first, so a device in its firmware is not asked for the stamp here.
                if (device.getInterfaceProtocol() == 2 && device.getDeviceAddress() == a_port)
                {
                    a_found = device;
                    return true;
                }
                device.close();
            }
            NUtilities::sleep(10);
        }
        return false;
    }

    void download(const FlashFile& a_file)
    {
        const uint8_t port = listAndStamp();

        DfuDevice device;
        ASSERT_TRUE(findByStamp(port, device));
        ASSERT_EQ(device.openSession(), 0);
        ASSERT_EQ(device.status.bState, qx_usb::dfu::dfuIDLE);
        ASSERT_EQ(static_cast<uint32_t>(device.getUpgraderType()), NFirmware::MAGIC_QXBL);
        ASSERT_EQ(device.readFirmwareHeader(), 0);
        // The unlock has to come before the erase, which the boot program otherwise refuses.
        ASSERT_EQ(device.unlockDownload(a_file.header), 0);

        RecordingProgress progress;
        ASSERT_EQ(device.erase(&progress), 0);
        ASSERT_GE(progress.values.size(), 2u);
        EXPECT_EQ(progress.values[0], 0);
        EXPECT_EQ(progress.values[1], 1);
        EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
        EXPECT_EQ(sim.eraseCount(), 1u);
        // A successful erase may still leave the device in dfuERROR, which is cleared before the
        // address is set.
        if (device.status.bState == qx_usb::dfu::dfuERROR)
        {
            ASSERT_EQ(device.clearErrorState(), 0);
        }
        ASSERT_EQ(device.setDownloadAddress(a_file.header.getFlashStartAddress()), 0);

        const uint16_t blockSize = device.getTransferSize();
        ASSERT_GT(blockSize, 0);
        const size_t total = a_file.bytes.size();
        uint16_t index = 0;
        // The last block may be short: 2548 bytes in blocks of 1024 go out as 1024, 1024 and 500.
        // The index starts at 0 here, and the request carries index + 2.
        for (size_t offset = 0; offset < total; offset += blockSize, ++index)
        {
            const uint16_t length = static_cast<uint16_t>(std::min<size_t>(blockSize, total - offset));
            ASSERT_GE(device.downloadBlock(a_file.bytes.data() + offset, length, index), 0) << index;
            ASSERT_NE(device.status.bState, qx_usb::dfu::dfuERROR) << index;
        }
        // An empty block ends the download. It takes the next index, which is 3 after three data
        // blocks.
        ASSERT_GE(device.downloadBlock(nullptr, 0, index), 0);
        for (int poll = 0; poll < 100 && device.status.bState != qx_usb::dfu::dfuIDLE; ++poll)
        {
            // The device names its own waiting time in each status reply, and getFirmwareStatus
            // refreshes both that time and the state tested by the loop.
            NUtilities::sleep(device.status.bwPollTimeout);
            ASSERT_EQ(device.getFirmwareStatus(), 0);
        }
        ASSERT_EQ(device.status.bState, qx_usb::dfu::dfuIDLE);
        const int reset = device.device->reset();
        // The reset makes the device come back under a new address, so "not found" counts as
        // success as well.
        EXPECT_TRUE(reset == 0 || reset == qx_usb::UsbErrorNotFound) << reset;

        DfuDevice again;
        ASSERT_TRUE(findByStamp(port, again));
        EXPECT_NE(again.device->getBusAddress(), port);
        ASSERT_EQ(again.openSession(), 0);
        // The status stays Unknown while the boot program checks the new firmware; 100 reads bound
        // the wait.
        for (int poll = 0; poll < 100 && again.getBootloaderStatus() == static_cast<uint16_t>(BootloaderStatus::Unknown);
             ++poll)
        {
            again.readBootloaderStatus();
        }
        EXPECT_EQ(again.getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::Ok));
        EXPECT_EQ(again.getProcessingStatus(), 0);
        again.resetToFirmware();

        // The header record was sent as the first 48 bytes of the stream, so flash has to hold it
        // at FlashStart with the image right behind.
        EXPECT_EQ(sim.flash(FlashStart, static_cast<uint32_t>(total)), a_file.bytes);
        EXPECT_TRUE(sim.firmwareIntact());

        // The firmware runs now, under yet another address.
        bridge.sync();
        EXPECT_EQ(sim.mode(), NDfuSim::E_MODE_FIRMWARE);
        DfuDevice running = findOne();
        EXPECT_EQ(running.getInterfaceProtocol(), 1);
        EXPECT_NE(running.device->getBusAddress(), again.device->getBusAddress());
    }
};

} // namespace

TEST_F(SimDownload, SmallImage)
{
    // With its header the file has 2548 bytes, which ends in a partial block.
    download(makeFile(2500));
}

TEST_F(SimDownload, ImageOfMoreThan256TransferBlocks)
{
    // 307900 image bytes and the header make 307948, or 301 blocks, so the block number no longer
    // fits in one byte.
    const FlashFile file = makeFile(300 * 1024 + 700);
    ASSERT_GT(file.bytes.size() / 1024, 256u);
    download(file);
    // Every block number went out once, from 2 on and past 257 without
    // wrapping.
    std::vector<uint16_t> blocks;
    for (const NDfuSim::CRequestRecord& request : sim.requests())
    {
        // Request 1 is the DFU download. Values below 2 are not data blocks, and the length test
        // drops the empty block that ends the download.
        if (request.m_ui8Request == 1 && request.m_ui8RequestType == 0x21 && request.m_ui16Value >= 2 &&
            request.m_eMode == NDfuSim::E_MODE_BOOT && request.m_ui8AlternateSetting == 0 && request.m_ui16Length > 0)
        {
            blocks.push_back(request.m_ui16Value);
        }
    }
    // Rounds up so that the partial last block counts: (307948 + 1023) / 1024 is 301.
    ASSERT_EQ(blocks.size(), (file.bytes.size() + 1023) / 1024);
    for (size_t index = 0; index < blocks.size(); ++index)
    {
        ASSERT_EQ(blocks[index], index + 2);
    }
}
