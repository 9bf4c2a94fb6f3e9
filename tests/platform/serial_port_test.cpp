/*
 * Drives a serial port over a pseudo terminal whose other end plays the device. The fixture opens
 * the port on the slave path before each of its tests; bytes written to the port are read back at
 * the other end, and bytes written there are collected through a wait set or by direct reads. The
 * tests cover opening and its errors, line rates, the port's place in a wait set, and the hang-up
 * of the other side. Transfers are awaited against a deadline, since bytes need a moment to cross
 * the pty.
 */
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/serial_port.h"
#include "platform/wait_set.h"

#include "serialsim/pseudo_terminal.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

using NPlatform::CEvent;
using NPlatform::CSerialPort;
using NPlatform::CWaitSet;
using NSerialSim::CPseudoTerminal;

namespace
{

// Values count up from a_ui8First and wrap after 255, so pattern(300, 0) ends with 43 (299 - 256).
// A lost, doubled or swapped byte therefore shows up in a comparison.
std::vector<std::uint8_t> pattern(std::size_t a_uCount, std::uint8_t a_ui8First)
{
    std::vector<std::uint8_t> oData(a_uCount);
    std::iota(oData.begin(), oData.end(), a_ui8First);
    return oData;
}

// Reads a_uCount bytes from the port, waiting through a wait set as a
// driver would.
std::vector<std::uint8_t> readPort(CSerialPort& a_roPort, std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs)
{
    CWaitSet oSet;
    oSet.addReadable(a_roPort);
    std::vector<std::uint8_t> oData;
    // The deadline is checked between waits of at most 50 ms, so the call can overrun it by about
    // one wait. On a timeout the bytes read so far are returned, and the caller notices by their
    // number.
    const std::uint64_t ui64Deadline = NPlatform::tickMs() + a_ui32TimeoutMs;
    while (oData.size() < a_uCount && NPlatform::tickMs() < ui64Deadline)
    {
        // The port is the set's sole item, so its index is 0 and any other result means that
        // nothing came in this slice.
        if (oSet.wait(50) != 0)
            continue;
        std::uint8_t aui8Buffer[256];
        const std::uint32_t ui32Read = a_roPort.read(aui8Buffer, sizeof aui8Buffer);
        // The whole read is kept even if it goes beyond a_uCount, so surplus bytes make the
        // caller's comparison fail instead of being hidden.
        oData.insert(oData.end(), aui8Buffer, aui8Buffer + ui32Read);
        // An empty read alone does not end the loop. After a hang-up, however, the port stays
        // readable with nothing to read, and the loop would spin until the deadline.
        if (ui32Read == 0 && a_roPort.isHungUp())
            break;
    }
    return oData;
}

// Gives each test a fresh pty with the port already open on it. A failed ASSERT in SetUp() keeps
// the test body from running, so the bodies can rely on an open port.
class SerialPortOnPty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_oPty.isValid());
        ASSERT_TRUE(m_oPort.open(m_oPty.slavePath().c_str())) << m_oPort.lastError();
    }

    // Declared before the port, so that the port is destroyed first, while the pty still exists.
    CPseudoTerminal m_oPty;
    CSerialPort m_oPort;
};

} // namespace

TEST(SerialPortName, PathOrNameUnderDev)
{
    // A name without a leading slash is put under /dev, even if it contains a slash itself; an
    // absolute path is kept. Empty and null names both give an empty path, which open() reports as
    // E_ERROR_NO_NAME.
    EXPECT_EQ(CSerialPort::devicePath("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(CSerialPort::devicePath("pts/3"), "/dev/pts/3");
    EXPECT_EQ(CSerialPort::devicePath("/tmp/port"), "/tmp/port");
    EXPECT_EQ(CSerialPort::devicePath(""), "");
    EXPECT_EQ(CSerialPort::devicePath(nullptr), "");
}

TEST(SerialPortOpen, FailsCleanlyForMissingAndNonTerminalNames)
{
    struct SCase
    {
        const char* m_pcName;
        CSerialPort::EError m_eError;
    };
    const SCase aoCases[] = {
        {"ttyQFT_no_such_port", CSerialPort::E_ERROR_NOT_FOUND},
        {"/nonexistent/dir/ttyS0", CSerialPort::E_ERROR_NOT_FOUND},
        {"", CSerialPort::E_ERROR_NO_NAME},
        {nullptr, CSerialPort::E_ERROR_NO_NAME},
        {"null", CSerialPort::E_ERROR_NOT_A_PORT}, // /dev/null exists but is no terminal
    };
    for (const SCase& roCase : aoCases)
    {
        CSerialPort oPort;
        EXPECT_FALSE(oPort.open(roCase.m_pcName)) << (roCase.m_pcName ? roCase.m_pcName : "(null)");
        EXPECT_EQ(oPort.lastError(), roCase.m_eError) << (roCase.m_pcName ? roCase.m_pcName : "(null)");
        EXPECT_FALSE(oPort.isOpen());
        // After a failed open the object must act like a closed port: no handle to wait on,
        // nothing to read or write, and no rate to set. Callers may then use it without checking
        // isOpen() first.
        EXPECT_EQ(oPort.waitHandle(), -1);
        EXPECT_EQ(oPort.bytesWaiting(), 0u);
        std::uint8_t ui8Byte = 0;
        EXPECT_EQ(oPort.read(&ui8Byte, 1), 0u);
        EXPECT_EQ(oPort.write(&ui8Byte, 1, 0), 0u);
        EXPECT_FALSE(oPort.setBaudRate(9600));
    }
}

TEST_F(SerialPortOnPty, IsExclusiveAndStartsAt9600WithoutStaleInput)
{
    // The fixture's port still holds the line, so a second open of the same path has to fail as
    // busy.
    CSerialPort oSecond;
    EXPECT_FALSE(oSecond.open(m_oPty.slavePath().c_str()));
    EXPECT_EQ(oSecond.lastError(), CSerialPort::E_ERROR_BUSY);

    EXPECT_EQ(m_oPort.baudRate(), 9600u);
    EXPECT_EQ(m_oPty.baudRate(), 9600u);

    // Bytes that came while nobody held the port are not the new holder's.
    m_oPort.close();
    ASSERT_TRUE(m_oPty.write(pattern(5, 1)));
    ASSERT_TRUE(m_oPort.open(m_oPty.slavePath().c_str()));
    EXPECT_EQ(m_oPort.bytesWaiting(), 0u);

    // Opened by its name under /dev, as the connection code names ports.
    m_oPort.close();
    // Cuts off the five characters of "/dev/", so that a path such as /dev/pts/3 becomes pts/3 and
    // open() has to put the directory back.
    const std::string sName = m_oPty.slavePath().substr(5);
    ASSERT_TRUE(m_oPort.open(sName.c_str())) << sName;
}

TEST_F(SerialPortOnPty, OpeningLeavesWhatTheLastHolderWroteOnTheLine)
{
    // More than the other side's line buffer takes while it reads nothing,
    // so that the rest still waits in the line when the port is opened
    // again, as the last frames of one link do when the next link opens.
    const std::vector<std::uint8_t> oData = pattern(6144, 7);
    ASSERT_EQ(m_oPort.write(oData.data(), static_cast<std::uint32_t>(oData.size()), 2000), oData.size());
    m_oPort.close();
    ASSERT_TRUE(m_oPort.open(m_oPty.slavePath().c_str()));
    const std::vector<std::uint8_t> oRead = m_oPty.read(oData.size(), 2000);
    ASSERT_EQ(oRead.size(), oData.size()) << "the new holder threw away what the other side had not read yet";
    EXPECT_EQ(oRead, oData);
}

TEST_F(SerialPortOnPty, CarriesBytesBothWaysAtEveryRate)
{
    // The list includes both ends of the accepted range, and 250000, for which termios has no B
    // constant.
    const std::uint32_t aui32Rates[] = {9600, 19200, 38400, 57600, 115200, 230400, 250000, 460800};
    std::uint8_t ui8Seed = 0;
    for (std::uint32_t ui32Rate : aui32Rates)
    {
        ASSERT_TRUE(m_oPort.setBaudRate(ui32Rate)) << ui32Rate;
        EXPECT_EQ(m_oPort.baudRate(), ui32Rate);
        EXPECT_EQ(m_oPty.baudRate(), ui32Rate) << "the other end sees the line rate";

        // The seed moves on with each transfer: the first round sends from 0 and receives from 1,
        // the next uses 2 and 3. Bytes left over from an earlier transfer would not match.
        const std::vector<std::uint8_t> oOut = pattern(300, ui8Seed++);
        ASSERT_EQ(m_oPort.write(oOut.data(), static_cast<std::uint32_t>(oOut.size()), 1000), oOut.size());
        ASSERT_TRUE(m_oPort.drain());
        EXPECT_EQ(m_oPty.read(oOut.size(), 2000), oOut) << ui32Rate;

        const std::vector<std::uint8_t> oIn = pattern(200, ui8Seed++);
        ASSERT_TRUE(m_oPty.write(oIn));
        EXPECT_EQ(readPort(m_oPort, oIn.size(), 2000), oIn) << ui32Rate;
    }
    EXPECT_EQ(m_oPort.bytesWaiting(), 0u);
}

TEST_F(SerialPortOnPty, RefusesRatesOutsideTheRangeAndKeepsTheOldOne)
{
    ASSERT_TRUE(m_oPort.setBaudRate(57600));
    // 9599 and 460801 lie just outside the two limits. After each refusal the rate must still be
    // the 57600 set above.
    for (std::uint32_t ui32Rate : {0u, 4800u, 9599u, 460801u, 921600u})
    {
        EXPECT_FALSE(m_oPort.setBaudRate(ui32Rate)) << ui32Rate;
        EXPECT_EQ(m_oPort.lastError(), CSerialPort::E_ERROR_BAD_RATE);
        EXPECT_EQ(m_oPort.baudRate(), 57600u);
    }
}

TEST_F(SerialPortOnPty, SwitchesRateMidStreamWithoutLosingOrReorderingBytes)
{
    const std::vector<std::uint8_t> oFirst = pattern(64, 0);
    const std::vector<std::uint8_t> oSecond = pattern(64, 64);
    ASSERT_EQ(m_oPort.write(oFirst.data(), 64, 1000), 64u);
    // Drained before the rate changes, so that nothing of the first half is still queued for
    // output when the line settings switch.
    ASSERT_TRUE(m_oPort.drain());
    ASSERT_TRUE(m_oPort.setBaudRate(115200));
    ASSERT_EQ(m_oPort.write(oSecond.data(), 64, 1000), 64u);

    std::vector<std::uint8_t> oExpected = oFirst;
    oExpected.insert(oExpected.end(), oSecond.begin(), oSecond.end());
    EXPECT_EQ(m_oPty.read(128, 2000), oExpected);
    EXPECT_EQ(m_oPty.baudRate(), 115200u);

    // And the other way: what arrives around a switch is all there.
    ASSERT_TRUE(m_oPty.write(oFirst));
    // The first half may still lie unread in the input here, so setting a rate must not discard
    // received bytes as opening the port does.
    ASSERT_TRUE(m_oPort.setBaudRate(460800));
    ASSERT_TRUE(m_oPty.write(oSecond));
    EXPECT_EQ(readPort(m_oPort, 128, 2000), oExpected);
}

TEST_F(SerialPortOnPty, ReadabilityTakesItsPlaceInTheOrderOfTheWaitSet)
{
    CEvent oBefore;
    CEvent oAfter;
    CWaitSet oSet;
    oSet.addEvent(oBefore);
    // The port gets index 1, between oBefore at 0 and oAfter at 2, so the test can see it both win
    // and lose against a set event.
    const std::size_t uPort = oSet.addReadable(m_oPort);
    oSet.addEvent(oAfter);

    EXPECT_EQ(oSet.wait(20), CWaitSet::E_RESULT_TIMEOUT) << "an idle port is not readable";

    oAfter.set();
    ASSERT_TRUE(m_oPty.write(pattern(3, 7)));
    // The bytes take a moment to cross the pty.
    const std::uint64_t ui64Deadline = NPlatform::tickMs() + 2000;
    while (m_oPort.bytesWaiting() < 3 && NPlatform::tickMs() < ui64Deadline)
        NPlatform::sleepMs(1);
    // oAfter was set before the bytes were even sent, yet the port is reported because its index
    // is lower.
    EXPECT_EQ(oSet.wait(0), static_cast<int>(uPort));
    oBefore.set();
    EXPECT_EQ(oSet.wait(0), 0);
    oBefore.reset();

    std::uint8_t aui8Buffer[8] = {};
    // The three bytes are 7, 8 and 9. Reading two leaves the 9, which the next read must return
    // first, with a count of 1 although 8 were asked for.
    EXPECT_EQ(m_oPort.read(aui8Buffer, 2), 2u) << "reads no more than asked";
    EXPECT_EQ(m_oPort.bytesWaiting(), 1u);
    EXPECT_EQ(m_oPort.read(aui8Buffer, 8), 1u);
    EXPECT_EQ(aui8Buffer[0], 9);
    EXPECT_EQ(m_oPort.read(aui8Buffer, 8), 0u) << "nothing waiting: returns at once";
    // With its input used up the port is no longer signalled, so oAfter, set all along, gets its
    // turn.
    EXPECT_EQ(oSet.wait(0), 2);

    // Bytes arriving while a thread waits wake it.
    oAfter.reset();
    std::thread oDevice([&] {
        NPlatform::sleepMs(20);
        m_oPty.write(pattern(1, 0));
    });
    EXPECT_EQ(oSet.wait(5000), static_cast<int>(uPort));
    oDevice.join();
}

TEST_F(SerialPortOnPty, HangUpOfTheOtherSideIsSeenOnceWithoutSpinning)
{
    CEvent oStop;
    CWaitSet oSet;
    oSet.addEvent(oStop);
    const std::size_t uPort = oSet.addReadable(m_oPort);
    EXPECT_FALSE(m_oPort.isHungUp());

    std::thread oDevice([&] {
        NPlatform::sleepMs(20);
        m_oPty.hangUp();
    });
    const std::uint64_t ui64Start = NPlatform::tickMs();
    // A hang-up wakes the waiter under the port's own index, just as data does. The owner has to
    // ask isHungUp() to tell the two apart.
    EXPECT_EQ(oSet.wait(5000), static_cast<int>(uPort));
    EXPECT_LT(NPlatform::tickMs() - ui64Start, 2000u);
    oDevice.join();

    EXPECT_TRUE(m_oPort.isHungUp());
    EXPECT_EQ(m_oPort.lastError(), CSerialPort::E_ERROR_HUNG_UP);
    EXPECT_EQ(m_oPort.bytesWaiting(), 0u);
    std::uint8_t aui8Buffer[4] = {1, 2, 3, 4};
    EXPECT_EQ(m_oPort.read(aui8Buffer, 4), 0u);
    // Just a short count is required, not zero: the test leaves open whether some bytes are still
    // taken.
    EXPECT_LT(m_oPort.write(aui8Buffer, 4, 100), 4u);
    EXPECT_TRUE(m_oPort.isHungUp()) << "a hang-up is for good";

    // A hung-up port stays readable; once its owner leaves it out, the wait
    // sleeps again instead of returning at once.
    EXPECT_EQ(oSet.wait(0), static_cast<int>(uPort));
    oSet.setEnabled(uPort, false);
    EXPECT_EQ(oSet.wait(30), CWaitSet::E_RESULT_TIMEOUT);
    // Enabled again before the close, so that the timeout below comes from the closed port and not
    // from the item being left out.
    oSet.setEnabled(uPort, true);
    m_oPort.close();
    EXPECT_EQ(oSet.wait(0), CWaitSet::E_RESULT_TIMEOUT) << "a closed port is never signalled";
}
