/*
 * Compares the text that dumpUsbTree prints for a scanned device tree with the exact output
 * expected. Each test puts device specs on the fake bus, scans them into the fixture's filter and
 * captures standard output while that filter is dumped. The scan has to come first, because the
 * dump shows what the filter has collected.
 */
#include "scan_fixture.h"

#include "usb/usb_tree_dump.h"

using namespace usbfake;

class Dump : public ScanFixture
{
protected:
    // The dump goes to standard output, so it is captured there. Anything else printed between the
    // two capture calls would end up in the compared text.
    std::string dump()
    {
        ::testing::internal::CaptureStdout();
        qx_usb::dumpUsbTree(filter);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(Dump, NothingFound)
{
    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(dump(), "device found :0 \n");
}

TEST_F(Dump, WholeTree)
{
    InterfaceSpec dfu = interfaceSpec({altSetting(0xFE, 0x01, 2, 5, "@ZOV_FIRMWARE /0x8000/480*001Kg"),
                                       altSetting(0xFE, 0x01, 2, 6, "@ZOV_CIC /0x0/01*016Bg")});
    InterfaceSpec cdc = interfaceSpec({altSetting(0x02, 0x02, 0, 0, "", {endpoint(0x81, 3), endpoint(0x02, 2)})});
    cdc.altSettings[0].numEndpoints = 3; // announces one it does not have
    DeviceSpec spec = device(0x2E8A, 0x1A, 7, {configuration(1, {dfu, cdc}, 4, "Cfg")});
    spec.descriptor.bDeviceClass = 0xEF;
    spec.descriptor.bDeviceSubClass = 2;
    spec.descriptor.iManufacturer = 1;
    spec.descriptor.manufacturerText = "Maker";
    spec.descriptor.iProduct = 2;
    spec.descriptor.productText = "Prod";
    spec.descriptor.iSerialNumber = 3;
    spec.descriptor.serialNumberText = "SN1";
    spec.languageIds = {0x0409, 0x0407};
    bus->addDevice(spec);
    // A device with no strings, languages or configurations: its headings are still printed, with
    // zeros and empty brackets.
    bus->addDevice(device(0x1234, 0xABCD, 8));
    ASSERT_EQ(scan(0x0407), 0);
    ASSERT_EQ(filter.devicesFound.size(), 2u);
    // An empty entry in an interface vector.
    filter.devicesFound[0]->configurations[0]->interfaces.push_back({});

    // The number bases are mixed: the device class is decimal (0xEF gives 239), while vendor,
    // product, language and interface class are hexadecimal without leading zeros. Ifs<3> counts
    // the empty entry, which is printed as <NULL>. Ep<2> counts the endpoints present, not the
    // three announced. Language 407 comes first although the device names 409 first.
    EXPECT_EQ(dump(), "device found :2 \n"
                      "device:0 cl<239>sc<2>\n"
                      "  vd<2e8a>mf<1><Maker>\n"
                      "    sn<3><SN1>\n"
                      "    pd<1a><2><Prod>\n"
                      "    Languages:\n"
                      "      id<407>  <--\n"
                      "      id<409>\n"
                      "    Conf:\n"
                      "      id<1>id<4>idstr<Cfg>\n"
                      "      Ifs<3>:\n"
                      "        IfAltSet<2>:\n"
                      "          no<0>cl<fe>scl<1>idx<5>idstr<@ZOV_FIRMWARE /0x8000/480*001Kg>\n"
                      "          Storage info descr<> mn<0>\n"
                      "            storages <0d>\n"
                      "        Ep<0>:\n"
                      "          no<0>cl<fe>scl<1>idx<6>idstr<@ZOV_CIC /0x0/01*016Bg>\n"
                      "          Storage info descr<> mn<0>\n"
                      "            storages <0d>\n"
                      "        Ep<0>:\n"
                      "        IfAltSet<1>:\n"
                      "          no<1>cl<2>scl<2>idx<0>idstr<>\n"
                      "          Storage info descr<> mn<0>\n"
                      "            storages <0d>\n"
                      "        Ep<2>:\n"
                      "          no<0>addr<81>attr<3>\n"
                      "          no<1>addr<2>attr<2>\n"
                      "        <NULL>\n"
                      "device:1 cl<0>sc<0>\n"
                      "  vd<1234>mf<0><>\n"
                      "    sn<0><>\n"
                      "    pd<abcd><0><>\n"
                      "    Languages:\n"
                      "    Conf:\n");
}

// The mark belongs to the language chosen for the scan, not to the first entry. The search text
// spans both lines, so a mark on 407 would make it fail.
TEST_F(Dump, LanguageMarkFollowsTheDevicesLanguage)
{
    DeviceSpec spec = device(1, 1, 1);
    spec.languageIds = {0x0407, 0x0409};
    bus->addDevice(spec);
    ASSERT_EQ(scan(0x0409), 0);
    const std::string text = dump();
    EXPECT_NE(text.find("      id<407>\n      id<409>  <--\n"), std::string::npos) << text;
}
