/*
 * Checks how getDfuInterface gets the DFU face of an interface without a cast: the interface
 * stores its face in currentDfuInterface from registerAsCurrent(), and the lookup collects it from
 * there. A standard interface registers itself in currentStdInterface instead, so its lookup
 * yields null. After a lookup currentDfuInterface has to be null again, and threads must not see
 * one another's registrations.
 */
#include "usb/interfaces/current_interface.h"
#include "usb/interfaces/usb_interface_if.h"
#include "usbfake/fake_tree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using qx_usb::dfu::interfaces::UsbInterfaceDfuIf;
using qx_usb::interfaces::currentDfuInterface;
using qx_usb::interfaces::currentStdInterface;
using qx_usb::interfaces::getDfuInterface;

namespace
{

// Stands in for a DFU interface: registers a face that is only compared,
// never used.
class FaceInterface : public qx_usb::interfaces::UsbInterfaceIf
{
public:
    explicit FaceInterface(UsbInterfaceDfuIf* a_face) : m_face(a_face)
    {
    }
    void registerAsCurrent() override
    {
        currentDfuInterface = m_face;
    }
    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> createUnit(uint8_t) override
    {
        return {};
    }

private:
    UsbInterfaceDfuIf* m_face;
};

// Turns the address of a local int into a distinct pointer value. It must not be dereferenced,
// since no such object lives there.
UsbInterfaceDfuIf* fakeFace(int& a_anchor)
{
    return reinterpret_cast<UsbInterfaceDfuIf*>(&a_anchor);
}

} // namespace

TEST(InterfaceHandOver, StandardInterfaceHasNoDfuFace)
{
    usbfake::FakeInterfaceNode standard(std::make_shared<usbfake::FakeUsbDevice>(usbfake::device(1, 1, 1)),
                                        usbfake::interfaceSpec({}));
    EXPECT_EQ(getDfuInterface(standard), nullptr);
    EXPECT_EQ(currentDfuInterface, nullptr);

    standard.registerAsCurrent();
    EXPECT_EQ(currentStdInterface, &standard);
    EXPECT_EQ(currentDfuInterface, nullptr);
    // Put back by hand, because the direct registerAsCurrent() call above has no lookup that
    // collects it.
    currentStdInterface = nullptr;
}

TEST(InterfaceHandOver, DfuFaceIsHandedOverAndCleared)
{
    int anchor = 0;
    FaceInterface dfu(fakeFace(anchor));
    EXPECT_EQ(getDfuInterface(dfu), fakeFace(anchor));
    EXPECT_EQ(currentDfuInterface, nullptr);
}

TEST(InterfaceHandOver, UncollectedRegistrationDoesNotLeakToTheNextCaller)
{
    int anchor = 0;
    // Plays a registration that nobody collected. The lookup has to discard it first, or the
    // standard interface would seem to have this face.
    currentDfuInterface = fakeFace(anchor);
    usbfake::FakeInterfaceNode standard(std::make_shared<usbfake::FakeUsbDevice>(usbfake::device(1, 1, 1)),
                                        usbfake::interfaceSpec({}));
    EXPECT_EQ(getDfuInterface(standard), nullptr);
    EXPECT_EQ(currentDfuInterface, nullptr);
}

TEST(InterfaceHandOver, EachThreadGetsItsOwnFace)
{
    constexpr int threads = 4;
    constexpr int rounds = 2000;
    int anchors[threads] = {};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
    {
        workers.emplace_back([&, t] {
            // The anchors differ per thread, so a face taken from another thread shows up as a
            // wrong address.
            FaceInterface interface(fakeFace(anchors[t]));
            for (int i = 0; i < rounds; ++i)
            {
                if (getDfuInterface(interface) != fakeFace(anchors[t]))
                {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
