// The libusb back end over libusb structures built by hand: the parts that
// a real device cannot produce through libusb's parser (malformed
// configuration headers, interfaces without alternate settings, truncated
// class-specific bytes), and the objects' own bookkeeping.

#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/dfu/usb_interface_unit_dfu_if.h"
#include "usb/dfu/visitor_interface_dfu.h"
#include "usb/interfaces/current_interface.h"
#include "usb/interfaces/usb_interface_fab.h"
#include "usb/libusb/functional_descriptor_walk.h"
#include "usb/libusb/libusb_config_descriptor.h"
#include "usb/libusb/libusb_interface.h"
#include "usb/libusb/libusb_interface_dfu.h"
#include "usb/libusb/libusb_interface_unit.h"
#include "usb/libusb/libusb_interface_unit_dfu.h"
#include "usb/libusb/usb_interface_fab_dfu.h"
#include "usb/libusb/usb_interface_fab_std.h"
#include "usb/requests/device_request.h"
#include "usb/usb_error.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <cstring>
#include <vector>

using qx_usb::dfu::descriptors::FunctionalDescriptorData;
using qx_usb::interfaces::UsbInterfaceClassKey;
using qx_usb::interfaces::UsbInterfaceIf;
using qx_usb::libusb::LibUsbDeviceHandle;

namespace
{

// One input for the descriptor walk and what it should yield. A result of 0 means found and 1
// means not found; the fields after it are compared only when found, so the zeros in the failing
// cases are just fillers.
struct WalkCase
{
    const char* name;
    std::vector<unsigned char> extra;
    int result;
    uint8_t bLength;
    uint8_t bmAttributes;
    uint16_t wDetachTimeOut;
    uint16_t wTransferSize;
    uint16_t bcdDFUVersion;
};

// Runs the walk over well-formed, truncated and misleading byte sequences. It has to step from
// descriptor to descriptor by the length byte and accept a type 0x21 descriptor only if all the
// bytes it announces are present.
TEST(LibUsbFunctionalDescriptorWalk, FindsOnlyWholeDescriptorsInsideTheExtraBytes)
{
    // Two-byte fields are little-endian: 0xFF 0x00 is 255, 0x00 0x08 is 2048 and 0x1A 0x01 is
    // 0x011A. A 7-byte descriptor is accepted with version 0, but one that announces 9 bytes and
    // has only 7 is not, although its transfer size is complete. A length of 0 must end the walk,
    // since a step of 0 would never advance, even with a whole DFU descriptor behind it.
    const std::vector<WalkCase> cases = {
        {"at once", {0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01}, 0, 9, 0x0B, 255, 2048, 0x011A},
        {"behind a 5-byte descriptor",
         {0x05, 0x24, 0x00, 0x01, 0x02, 0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01},
         0, 9, 0x0B, 255, 2048, 0x011A},
        {"longer descriptor, nine bytes used", {0x0A, 0x21, 0x01, 0x10, 0x00, 0x40, 0x00, 0x10, 0x01, 0xEE}, 0, 10,
         0x01, 16, 64, 0x0110},
        {"DFU 1.0 descriptor without version", {0x07, 0x21, 0x03, 0xE8, 0x03, 0x00, 0x04}, 0, 7, 0x03, 1000, 1024, 0},
        {"no extra bytes", {}, 1, 0, 0, 0, 0, 0},
        {"one byte only", {0x09}, 1, 0, 0, 0, 0, 0},
        {"length 0, other type", {0x00, 0x24, 0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01}, 1, 0, 0, 0, 0, 0},
        {"other descriptors only", {0x05, 0x24, 0x00, 0x01, 0x02, 0x04, 0x24, 0x02, 0x00}, 1, 0, 0, 0, 0, 0},
        {"cut after the transfer size", {0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08}, 1, 0, 0, 0, 0, 0},
        {"cut inside the version", {0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A}, 1, 0, 0, 0, 0, 0},
        {"too short for the transfer size", {0x05, 0x21, 0x0B, 0xFF, 0x00}, 1, 0, 0, 0, 0, 0},
        {"type byte past the end", {0x05, 0x24, 0x00, 0x01, 0x02, 0x09}, 1, 0, 0, 0, 0, 0},
        {"step past the end", {0x20, 0x24, 0x00, 0x01}, 1, 0, 0, 0, 0, 0},
    };
    for (const WalkCase& testCase : cases)
    {
        // Names the case in each failure message, because all cases share the same assertions.
        SCOPED_TRACE(testCase.name);
        // Exactly the bytes of the case on the heap, so that AddressSanitizer
        // sees any read past them.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[testCase.extra.size()]);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes. The zero-length array itself has a non-null address, so this case tests the
        // length check and not the null check.
        if (!testCase.extra.empty())
        {
            std::memcpy(bytes.get(), testCase.extra.data(), testCase.extra.size());
        }
        FunctionalDescriptorData descriptor;
        descriptor.bLength = 0;
        EXPECT_EQ(qx_usb::libusb::findFunctionalDescriptor(bytes.get(), static_cast<int>(testCase.extra.size()),
                                                           descriptor),
                  testCase.result);
        // After a failed walk the descriptor's contents are not checked, so a caller should look
        // at the result first.
        if (testCase.result == 0)
        {
            EXPECT_EQ(descriptor.bLength, testCase.bLength);
            EXPECT_EQ(descriptor.bDescriptorType, 0x21);
            EXPECT_EQ(descriptor.bmAttributes, testCase.bmAttributes);
            EXPECT_EQ(descriptor.wDetachTimeOut, testCase.wDetachTimeOut);
            EXPECT_EQ(descriptor.wTransferSize, testCase.wTransferSize);
            EXPECT_EQ(descriptor.bcdDFUVersion, testCase.bcdDFUVersion);
        }
    }
}

// The length claims 9 bytes, so only a check of the pointer itself keeps the walk from reading
// through null.
TEST(LibUsbFunctionalDescriptorWalk, NoPointerIsNotFound)
{
    FunctionalDescriptorData descriptor;
    EXPECT_EQ(qx_usb::libusb::findFunctionalDescriptor(nullptr, 9, descriptor), 1);
}

// A header that copyConfigDescriptor accepts: length 9, type 2 and a total length other than 0.
// Tests spoil one field at a time in their own copy. The braces zero the remaining members, among
// them the interface and extra pointers.
libusb_config_descriptor configHeader()
{
    libusb_config_descriptor config{};
    config.bLength = 9;
    config.bDescriptorType = 2;
    config.wTotalLength = 32;
    config.bNumInterfaces = 1;
    config.bConfigurationValue = 3;
    config.iConfiguration = 4;
    config.bmAttributes = 0xC0;
    config.MaxPower = 50;
    return config;
}

// The expected values all differ from each other, so two fields swapped in the copy would show up.
// libusb's MaxPower arrives as bMaxPower.
TEST(LibUsbConfigDescriptor, CopiesAWellFormedHeader)
{
    qx_usb::descriptors::ConfigurationDescriptor target;
    ASSERT_EQ(qx_usb::libusb::copyConfigDescriptor(configHeader(), target), 0);
    EXPECT_EQ(target.wTotalLength, 32);
    EXPECT_EQ(target.bNumInterfaces, 1);
    EXPECT_EQ(target.bConfigurationValue, 3);
    EXPECT_EQ(target.iConfiguration, 4);
    EXPECT_EQ(target.bmAttributes, 0xC0);
    EXPECT_EQ(target.bMaxPower, 50);
}

// Each header has exactly one wrong field, so every check has to refuse on its own.
TEST(LibUsbConfigDescriptor, RefusesWrongLengthTypeOrTotalLength)
{
    libusb_config_descriptor zeroTotal = configHeader();
    zeroTotal.wTotalLength = 0;
    libusb_config_descriptor longer = configHeader();
    longer.bLength = 10;
    libusb_config_descriptor otherType = configHeader();
    otherType.bDescriptorType = 4;
    for (const libusb_config_descriptor* config : {&zeroTotal, &longer, &otherType})
    {
        qx_usb::descriptors::ConfigurationDescriptor target;
        EXPECT_EQ(qx_usb::libusb::copyConfigDescriptor(*config, target), 1);
        // A refusal must leave the target untouched. For the header with total length 0 this line
        // proves little, since the source holds 0 as well; there the configuration value, 3 in the
        // source, is the telling one.
        EXPECT_EQ(target.wTotalLength, 0);
        EXPECT_EQ(target.bConfigurationValue, 0);
    }
    // A default-constructed wrapper holds no descriptor and must report zero interfaces without
    // following a null pointer.
    qx_usb::libusb::LibUsbConfigDescriptor empty;
    EXPECT_EQ(empty.interfaceCount(), 0);
    EXPECT_EQ(empty.get(), nullptr);
}

// One interface with hand-built alternate settings; no device behind it.
class HandBuiltInterface : public ::testing::Test
{
protected:
    // Builds interface 2 with two alternate settings, the first with a bulk IN and a bulk OUT
    // endpoint, the second with none. The structures point into the fixture's own arrays, so
    // objects made from them must not outlive the fixture. Googletest creates a new fixture for
    // each test, so a test may change the structures freely.
    HandBuiltInterface()
    {
        endpoints[0] = libusb_endpoint_descriptor{};
        endpoints[0].bLength = 7;
        endpoints[0].bDescriptorType = 5;
        endpoints[0].bEndpointAddress = 0x81;
        endpoints[0].bmAttributes = 0x02;
        endpoints[0].wMaxPacketSize = 512;
        endpoints[0].bInterval = 4;
        // The second endpoint differs only in its address: 0x81 has the direction bit for IN set,
        // 0x02 has it clear.
        endpoints[1] = endpoints[0];
        endpoints[1].bEndpointAddress = 0x02;
        for (int index = 0; index < 2; ++index)
        {
            libusb_interface_descriptor& setting = settings[index];
            setting = libusb_interface_descriptor{};
            setting.bLength = 9;
            setting.bDescriptorType = 4;
            setting.bInterfaceNumber = 2;
            setting.bAlternateSetting = static_cast<uint8_t>(index);
            setting.bInterfaceClass = 0xFE;
            setting.bInterfaceSubClass = 0x01;
            setting.bInterfaceProtocol = 0x02;
            // String indexes 7 and 8, so the two settings can be told apart by their text index
            // too.
            setting.iInterface = static_cast<uint8_t>(7 + index);
        }
        // Setting 1 keeps the zero count and null endpoint pointer from its initialisation.
        settings[0].bNumEndpoints = 2;
        settings[0].endpoint = endpoints;
        interface.altsetting = settings;
        interface.num_altsetting = 2;
    }

    // Attaches class-specific bytes to alternate setting 1. libusb's structure holds only a bare
    // pointer, so the bytes are moved into a member that lives as long as the fixture, and the
    // pointer is taken from that member after the move. A second call replaces the bytes and
    // updates both pointer and length.
    void giveLastSettingExtra(std::vector<unsigned char> a_bytes)
    {
        extra = std::move(a_bytes);
        settings[1].extra = extra.data();
        settings[1].extra_length = static_cast<int>(extra.size());
    }

    libusb_endpoint_descriptor endpoints[2];
    libusb_interface_descriptor settings[2];
    libusb_interface interface{};
    std::vector<unsigned char> extra;
    // Stays null: the objects under test have to parse their structures without an open device.
    QSharedPointer<LibUsbDeviceHandle> noHandle;
};

// Reads the whole interface and compares the units with the hand-built structures, field by field
// for the first setting and its first endpoint.
TEST_F(HandBuiltInterface, MakesOneUnitPerAlternateSettingWithItsEndpoints)
{
    qx_usb::libusb::LibUsbInterface standard(noHandle, &interface);
    // With two settings the valid indexes are 0 and 1, so 2 is the first one out of range and must
    // give a null pointer.
    EXPECT_FALSE(standard.createUnit(2));
    ASSERT_EQ(standard.read(0), 0);
    ASSERT_EQ(standard.unitCount(), 2);

    const qx_usb::descriptors::InterfaceDescriptor& first = standard.units[0]->descriptor;
    EXPECT_EQ(first.bLength, 9);
    EXPECT_EQ(first.bDescriptorType, 4);
    EXPECT_EQ(first.bInterfaceNumber, 2);
    EXPECT_EQ(first.bAlternateSetting, 0);
    EXPECT_EQ(first.bNumEndpoints, 2);
    EXPECT_EQ(first.bInterfaceClass, 0xFE);
    EXPECT_EQ(first.bInterfaceSubClass, 0x01);
    EXPECT_EQ(first.bInterfaceProtocol, 0x02);
    EXPECT_EQ(first.iInterface, 7);
    // Language id 0: no text, and no request.
    EXPECT_EQ(first.interfaceText, "");
    EXPECT_EQ(standard.units[1]->descriptor.bAlternateSetting, 1);

    ASSERT_EQ(standard.units[0]->endpoints.size(), 2u);
    const qx_usb::descriptors::EndpointDescriptor& endpoint = standard.units[0]->endpoints[0]->descriptor;
    EXPECT_EQ(endpoint.bLength, 7);
    EXPECT_EQ(endpoint.bDescriptorType, 5);
    EXPECT_EQ(endpoint.bEndpointAddress, 0x81);
    EXPECT_EQ(endpoint.bmAttributes, 0x02);
    EXPECT_EQ(endpoint.wMaxPacketSize, 512);
    EXPECT_EQ(endpoint.bInterval, 4);
    EXPECT_EQ(standard.units[0]->endpoints[1]->descriptor.bEndpointAddress, 0x02);
    EXPECT_TRUE(standard.units[1]->endpoints.empty());
}

// Before readDescriptor even index 0 gives nothing, although the libusb structure already has the
// endpoint. Afterwards index 1 is the last valid one, and 2 is refused.
TEST_F(HandBuiltInterface, EndpointsOnlyAfterTheDescriptorWasRead)
{
    qx_usb::libusb::LibUsbInterfaceUnit unit(noHandle, &settings[0]);
    EXPECT_FALSE(unit.getEndpoint(0));
    ASSERT_EQ(unit.readDescriptor(), 0);
    EXPECT_TRUE(unit.getEndpoint(1));
    EXPECT_FALSE(unit.getEndpoint(2));
}

TEST_F(HandBuiltInterface, InterfaceWithoutAlternateSettingsFailsToRead)
{
    // Only the count is cleared; altsetting still points at valid settings. The code must
    // therefore go by num_altsetting and not by the pointer.
    interface.num_altsetting = 0;
    qx_usb::libusb::LibUsbInterface standard(noHandle, &interface);
    EXPECT_FALSE(standard.createUnit(0));
    EXPECT_EQ(standard.read(0x0407), 1);
    qx_usb::libusb::LibUsbInterfaceDfu dfu(noHandle, &interface);
    EXPECT_EQ(dfu.read(0x0407), 1);
}

// The read also succeeds with a language id but no device handle, so a string that cannot be
// fetched does not make it fail.
TEST_F(HandBuiltInterface, DfuInterfaceTakesTheFunctionalDescriptorOfItsLastSetting)
{
    giveLastSettingExtra({0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01});
    qx_usb::libusb::LibUsbInterfaceDfu dfu(noHandle, &interface);
    ASSERT_EQ(dfu.read(0x0407), 0);
    EXPECT_EQ(dfu.unitCount(), 2);
    EXPECT_EQ(dfu.functionalDescriptor.bmAttributes, 0x0B);
    EXPECT_EQ(dfu.functionalDescriptor.wDetachTimeOut, 255);
    EXPECT_EQ(dfu.functionalDescriptor.wTransferSize, 2048);
    EXPECT_EQ(dfu.functionalDescriptor.bcdDFUVersion, 0x011A);

    // Its units carry a DFU face, a standard interface's do not.
    qx_usb::dfu::interfaces::VisitorInterfaceDfu visitor;
    // accept returns 0 when the visitor was given a DFU unit and 1 when the unit has no such face.
    EXPECT_EQ(dfu.units[1]->accept(visitor), 0);
    // The units are held through a base pointer, so the cast finds the DFU part of the same object
    // for the comparison. If the cast failed, two null pointers would compare equal, which is why
    // the next check is needed too.
    EXPECT_EQ(visitor.unit, dynamic_cast<qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf*>(dfu.units[1].data()));
    EXPECT_NE(visitor.unit, nullptr);

    // Built from the same structures, functional descriptor included, so the different outcome
    // comes from the class of the object and not from the bytes.
    qx_usb::libusb::LibUsbInterface standard(noHandle, &interface);
    ASSERT_EQ(standard.read(0), 0);
    qx_usb::dfu::interfaces::VisitorInterfaceDfu standardVisitor;
    EXPECT_EQ(standard.units[1]->accept(standardVisitor), 1);
    EXPECT_EQ(standardVisitor.unit, nullptr);
}

TEST_F(HandBuiltInterface, DfuInterfaceWithoutFunctionalDescriptorFailsToRead)
{
    // On the first setting only: the last one is the one that counts.
    settings[0].extra = reinterpret_cast<const unsigned char*>("\x09\x21\x0B\xFF\x00\x00\x08\x1A\x01");
    // Given as a number because the literal contains zero bytes, at which a string length function
    // would stop.
    settings[0].extra_length = 9;
    // A single 5-byte descriptor of type 0x24: the walk steps over it, reaches the end and finds
    // nothing.
    giveLastSettingExtra({0x05, 0x24, 0x00, 0x01, 0x02});
    qx_usb::libusb::LibUsbInterfaceDfu dfu(noHandle, &interface);
    EXPECT_EQ(dfu.read(0), 1);
}

// Neither object has been read at this point, so the hand-over does not depend on a successful
// read.
TEST_F(HandBuiltInterface, HandOverGivesTheDfuFaceOfDfuInterfacesOnly)
{
    giveLastSettingExtra({0x09, 0x21, 0x0B, 0xFF, 0x00, 0x00, 0x08, 0x1A, 0x01});
    qx_usb::libusb::LibUsbInterfaceDfu dfu(noHandle, &interface);
    qx_usb::libusb::LibUsbInterface standard(noHandle, &interface);
    EXPECT_EQ(qx_usb::interfaces::getDfuInterface(dfu),
              static_cast<qx_usb::dfu::interfaces::UsbInterfaceDfuIf*>(&dfu));
    EXPECT_EQ(qx_usb::interfaces::getDfuInterface(standard), nullptr);
    // currentDfuInterface is shared by all hand-overs. It has to be null again afterwards, or it
    // could keep pointing at an interface that has since been destroyed.
    EXPECT_EQ(qx_usb::interfaces::currentDfuInterface, nullptr);
}

// Init data of a type the libusb factories do not know, used to show that they check the actual
// type before using it.
class ForeignInitData : public qx_usb::interfaces::UsbInterfaceFabInitDataIf
{
};

// Null and foreign init data must both give a null pointer instead of an interface. A
// default-constructed key equals class 0, subclass 0, which is the key of the standard factory
// here.
TEST_F(HandBuiltInterface, FactoriesBuildTheirClassFromLibusbInitDataOnly)
{
    qx_usb::libusb::UsbInteraceFabStd standardFab(UsbInterfaceClassKey(0, 0));
    qx_usb::libusb::UsbInteraceFabDfu dfuFab;
    EXPECT_EQ(dfuFab.key, UsbInterfaceClassKey(0xFE, 0x01));
    EXPECT_EQ(standardFab.key, UsbInterfaceClassKey());

    ForeignInitData foreign;
    EXPECT_TRUE(standardFab.create(nullptr).isNull());
    EXPECT_TRUE(standardFab.create(&foreign).isNull());
    EXPECT_TRUE(dfuFab.create(nullptr).isNull());
    EXPECT_TRUE(dfuFab.create(&foreign).isNull());

    // Both factories get the same data, so the class of the result depends on the factory alone.
    // The standard factory builds a standard interface even though the settings carry the DFU
    // class 0xFE.
    qx_usb::libusb::UsbInterfaceStdInitData initData(noHandle, &interface);
    const QSharedPointer<UsbInterfaceIf> standard = standardFab.create(&initData);
    const QSharedPointer<UsbInterfaceIf> dfu = dfuFab.create(&initData);
    ASSERT_FALSE(standard.isNull());
    ASSERT_FALSE(dfu.isNull());
    EXPECT_NE(dynamic_cast<qx_usb::libusb::LibUsbInterface*>(standard.data()), nullptr);
    // The check above would also pass for a DFU object if its class derives from the standard one;
    // this one rules that out.
    EXPECT_EQ(dynamic_cast<qx_usb::libusb::LibUsbInterfaceDfu*>(standard.data()), nullptr);
    EXPECT_NE(dynamic_cast<qx_usb::libusb::LibUsbInterfaceDfu*>(dfu.data()), nullptr);
}

// With a null handle, what needs the device fails: the control transfer and the claim with
// UsbErrorNoDevice, the change of setting with -1. Releasing and the two kernel driver calls
// return 0, so cleanup code can run without a device and report no error.
TEST_F(HandBuiltInterface, UnitWithoutOpenDeviceFailsItsTransfersSafely)
{
    qx_usb::libusb::LibUsbInterfaceUnit unit(noHandle, &settings[0]);
    // The DFU status request: class request 3 to interface 0, device to host, 6 bytes.
    qx_usb::requests::DeviceRequestWithBuffer request(0xA1, 3, 0, 0, 6);
    EXPECT_EQ(unit.controlTransfer(request), qx_usb::UsbErrorNoDevice);
    // A failed transfer keeps the requested length, so the return value and not wLength tells
    // whether data arrived.
    EXPECT_EQ(request.wLength, 6);
    EXPECT_EQ(unit.claim(), qx_usb::UsbErrorNoDevice);
    EXPECT_EQ(unit.release(), 0);
    EXPECT_EQ(unit.detachKernelDriver(), 0);
    EXPECT_EQ(unit.attachKernelDriver(), 0);
    EXPECT_EQ(unit.setAltSetting(), -1);
}

} // namespace
