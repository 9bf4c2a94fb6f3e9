// The bridges' command exchanges over a real pseudo-terminal: data
// channel, multiplexer, link protocol and driver task against the simulated
// device with its PIN command layer.
#include "accesshandler/access_handler.h"
#include "accesshandler/access_handler_factory.h"
#include "accesshandler/access_handler_family_bridges.h"
#include "pin_device_link.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

using NAccessHandler::CAccessHandlerFactory;
using NAccessHandler::CAccessHandlerIgxtBridge;
using NAccessHandler::TResetAllPinsKey;
using NIgxt::CDeviceID;
using NSerialSim::CSimPinDevice;
using NSerialSim::SDataFrame;
using NSerialTest::CPinDeviceLink;
namespace NB = NSerialSim::NDataBytes;

namespace
{

// The current level SetUp gives the simulated device. The level check asks for this same value,
// and getPinLevel is expected to hand it back as 13.
constexpr std::uint32_t MASTER = 13;

// Builds a recognisable key: byte u is the start value plus 7 * u, cut to 8 bits. keyFrom(3) runs
// 3, 10, 17 and so on up to 143 at index 20. Neighbouring bytes differ, so a shifted or swapped
// byte shows up in a comparison, and two different starts give keys that differ at every position.
TResetAllPinsKey keyFrom(std::uint8_t a_ui8Start)
{
    TResetAllPinsKey oKey {};
    for (std::size_t u = 0; u < oKey.size(); ++u)
        oKey[u] = static_cast<std::uint8_t>(a_ui8Start + 7 * u);
    return oKey;
}

// Converts the bridge's key type into the simulator's. std::copy does not check the target's size,
// so the simulator's key must hold at least as many bytes as TResetAllPinsKey.
CSimPinDevice::TKey simKey(const TResetAllPinsKey& a_roKey)
{
    CSimPinDevice::TKey oKey {};
    std::copy(a_roKey.begin(), a_roKey.end(), oKey.begin());
    return oKey;
}

// Decodes a frame's payload into 32-bit words and brings the list to exactly a_uCount entries.
// Words beyond that are dropped and a shorter payload is filled up with zeros, so callers compare
// only the part they name.
std::vector<std::uint32_t> words(const SDataFrame& a_roFrame, std::size_t a_uCount)
{
    std::vector<std::uint32_t> oWords = NB::toU32Array(a_roFrame.value());
    oWords.resize(a_uCount);
    return oWords;
}

// Copies out the frames with one tag and keeps their order, so index 0 is the earliest recorded
// frame of that command. The result is empty when the tag was not used.
std::vector<SDataFrame> framesOf(const std::vector<SDataFrame>& a_roFrames, std::uint16_t a_ui16Tag)
{
    std::vector<SDataFrame> oOut;
    for (const SDataFrame& roFrame : a_roFrames)
    {
        if (roFrame.tag() == a_ui16Tag)
            oOut.push_back(roFrame);
    }
    return oOut;
}

// Gives each test its own opened link, simulated device and IGX4 bridge, so faults, levels and
// recorded frames do not carry over from one test to the next.
class BridgeExchange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs on
        // a link that did not open or with a null bridge.
        ASSERT_TRUE(m_oLink.open());
        m_oLink.pins().setCurrentLevel(MASTER);
        // Any non-zero result would do: executeCommand1809 reports a bool, and the command table
        // expects 5 to arrive as true.
        m_oLink.pins().setCommand1809Result(5);
        // The key the command table sends is this one, so it is answered with status 0; KeyLayouts
        // sends keyFrom(4) to get status 1.
        m_oLink.pins().setAcceptedAuthKey(simKey(keyFrom(3)));
        // The factory returns a raw pointer and the fixture takes ownership of it.
        m_poBridge.reset(CAccessHandlerFactory::instance()->createBridge(CDeviceID::DEVICE_IGX4_4X2_16));
        ASSERT_NE(m_poBridge, nullptr);
        // Drops what was recorded during the set-up, so that tests which count frames or index
        // into them start from an empty list.
        m_oLink.data().clearFrames();
    }

    // Declared before the bridge, so it is destroyed after it: members go in reverse order, and
    // the bridge never outlives the link.
    CPinDeviceLink m_oLink;
    std::unique_ptr<CAccessHandlerIgxtBridge> m_poBridge;
};

// One command: how to run it (its out-parameter widened to 64 bits), what
// it writes, and its outcomes.
struct SCommand
{
    std::string m_sName;
    // Selects the command's frames in the recording and names the command when a result or a fault
    // is set on the simulated device.
    std::uint16_t m_ui16Tag;
    std::function<bool(CAccessHandlerIgxtBridge&, const CPinDeviceLink&, quint64*)> m_oRun;
    std::function<std::vector<std::uint32_t>(const CPinDeviceLink&)> m_oWritten; // empty: the key command
    quint64 m_ui64Accepted;     // out-value when the device accepts
    // Differs between commands: 3 for checkPinLevel and login, 1 for the commands that change
    // PINs, access control or the key, and 0 for the rest.
    quint64 m_ui64WriteFailure; // out-value after a refused write
    quint64 m_ui64DeviceResult; // out-value when the device answers result 7
};

// Builds the table that the four-outcome test walks through. Each run function starts its
// out-variable at 0xEE, a value no row expects, so a call that leaves the variable untouched fails
// the comparison. The expected words are the inputs followed by a zero word.
std::vector<SCommand> commands()
{
    using TLink = const CPinDeviceLink&;
    const auto fixed = [](std::vector<std::uint32_t> a_oWords) {
        // The inner lambda holds its own copy of the words, because the parameter is gone once
        // fixed has returned.
        return [a_oWords](TLink) { return a_oWords; };
    };
    return {
        {"getPinLength", 0x1800,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             // This out-parameter is a single byte, unlike the 32-bit ones below; the copy into *o
             // widens it so that all rows share one signature.
             quint8 v = 0xEE;
             const bool r = b.getPinLength(10, &v);
             *o = v;
             return r;
         },
         fixed({10, 0}), 4, 0, 7},
        {"checkPinLevel", 0x1801,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             quint32 v = 0xEE;
             const bool r = b.checkPinLevel(1, MASTER, &v);
             *o = v;
             return r;
         },
         fixed({1, MASTER, 0}), 0, 3, 7},
        {"getPinLevel", 0x1802,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             quint32 v = 0xEE;
             const bool r = b.getPinLevel(1, &v);
             *o = v;
             return r;
         },
         fixed({1, 0}), MASTER, 0, 7},
        {"logout", 0x1803,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             quint32 v = 0xEE;
             // The accepted out-value is 2, the same as the second argument, whereas an accepted
             // login gives 0.
             const bool r = b.logout(1, 2, &v);
             *o = v;
             return r;
         },
         fixed({1, 2, 0}), 2, 0, 7},
        {"login", 0x1804,
         [](CAccessHandlerIgxtBridge& b, TLink l, quint64* o) {
             quint32 v = 0xEE;
             // The PIN word is asked from the simulated device at the time of the call, so it
             // matches whatever the device holds then.
             const bool r = b.login(1, l.pins().pinWord(MASTER), &v);
             *o = v;
             return r;
         },
         [](TLink l) { return std::vector<std::uint32_t> {1, l.pins().pinWord(MASTER), 0}; },
         0, 3, 7},
        {"changePin", 0x1805,
         [](CAccessHandlerIgxtBridge& b, TLink l, quint64* o) {
             quint32 v = 0xEE;
             const std::uint32_t ui32Old = l.pins().pinWord(6);
             // Keeps the top byte of the old word and puts 4321 (0x10E1) in the lower 24 bits: an
             // old word of 0x4D001234 would give 0x4D0010E1.
             const bool r = b.changePin(1, ui32Old, (ui32Old & 0xFF000000u) | 4321, &v);
             *o = v;
             return r;
         },
         [](TLink l) {
             const std::uint32_t ui32Old = l.pins().pinWord(6);
             return std::vector<std::uint32_t> {1, ui32Old, (ui32Old & 0xFF000000u) | 4321, 0};
         },
         0, 1, 7},
        {"resetAllPins", 0x1806,
         [](CAccessHandlerIgxtBridge& b, TLink l, quint64* o) {
             quint32 v = 0xEE;
             const bool r = b.resetAllPins(1, l.pins().pinWord(MASTER), &v);
             *o = v;
             return r;
         },
         [](TLink l) { return std::vector<std::uint32_t> {1, l.pins().pinWord(MASTER), 0}; },
         0, 1, 7},
        {"enableAccessControl", 0x1807,
         [](CAccessHandlerIgxtBridge& b, TLink l, quint64* o) {
             quint32 v = 0xEE;
             const bool r = b.enableAccessControl(1, l.pins().pinWord(MASTER), &v);
             *o = v;
             return r;
         },
         [](TLink l) { return std::vector<std::uint32_t> {1, l.pins().pinWord(MASTER), 0}; },
         0, 1, 7},
        {"disableAccessControl", 0x1808,
         [](CAccessHandlerIgxtBridge& b, TLink l, quint64* o) {
             quint32 v = 0xEE;
             const bool r = b.disableAccessControl(1, l.pins().pinWord(MASTER), &v);
             *o = v;
             return r;
         },
         [](TLink l) { return std::vector<std::uint32_t> {1, l.pins().pinWord(MASTER), 0}; },
         0, 1, 7},
        {"executeCommand1809", 0x1809,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             // Starts as true, so the false expected after a refused write has to come from the
             // call itself.
             bool v = true;
             // The device's result is reduced to a bool, which is why this row expects 1 and not 7
             // when the device answers 7.
             const bool r = b.executeCommand1809(1, 0x55, &v);
             *o = v ? 1 : 0;
             return r;
         },
         fixed({1, 0x55, 0}), 1, 0, 1},
        {"setResetAllPinsAuthKey", 0x180C,
         [](CAccessHandlerIgxtBridge& b, TLink, quint64* o) {
             quint32 v = 0xEE;
             // Has to send the key that SetUp made the device accept; another key would be
             // answered with status 1 instead of the 0 this row expects.
             const bool r = b.setResetAllPinsAuthKey(1, keyFrom(3), &v);
             *o = v;
             return r;
         },
         nullptr, 0, 1, 7},
    };
}

} // namespace

// Runs every command through four outcomes on one bridge and one device. The returned bool tells
// whether the exchange worked, while the out-value carries the device's verdict, so the two are
// checked separately.
TEST_F(BridgeExchange, EveryCommandAcceptedRefusedWrongEchoAndRefusedWrite)
{
    for (const SCommand& roCommand : commands())
    {
        SCOPED_TRACE(roCommand.m_sName);
        CSimPinDevice& roPins = m_oLink.pins();
        quint64 ui64Out = 0;

        // Accepted: the inputs written, one read back, the device's result.
        roPins.setCurrentLevel(MASTER);
        // The device is shared by all rows, and an earlier one may have logged out or switched
        // access control off, so level and access control are put back first.
        roPins.setAccessControl(true);
        m_oLink.data().clearFrames();
        // Worked out before the run, because an accepted changePin can change what pinWord(6)
        // returns, and the expected old word would then be wrong. The key command has no function
        // here and leaves the list empty.
        const std::vector<std::uint32_t> oExpectedWords =
            roCommand.m_oWritten ? roCommand.m_oWritten(m_oLink) : std::vector<std::uint32_t>();
        EXPECT_TRUE(roCommand.m_oRun(*m_poBridge, m_oLink, &ui64Out));
        EXPECT_EQ(ui64Out, roCommand.m_ui64Accepted);
        const std::vector<SDataFrame> oFrames = framesOf(m_oLink.commandFrames(), roCommand.m_ui16Tag);
        // Fatal, because the next lines index both frames. It ends the whole test, so the
        // remaining commands are not tried.
        ASSERT_EQ(oFrames.size(), 2u);
        EXPECT_EQ(oFrames[0].type(), NSerialSim::DATA_WRITE);
        EXPECT_EQ(oFrames[1].type(), NSerialSim::DATA_READ_REQUEST);
        if (!oExpectedWords.empty())
        {
            // Skipped for the key command, whose payload is bytes and not words; KeyLayouts checks
            // it.
            EXPECT_EQ(words(oFrames[0], oExpectedWords.size()), oExpectedWords);
        }

        // The device's own result passes through, whatever it means.
        roPins.setResult(roCommand.m_ui16Tag, 7);
        EXPECT_TRUE(roCommand.m_oRun(*m_poBridge, m_oLink, &ui64Out));
        EXPECT_EQ(ui64Out, roCommand.m_ui64DeviceResult);
        roPins.clearResult(roCommand.m_ui16Tag);

        // A wrong echo: false, with the device's result.
        roPins.setCurrentLevel(MASTER);
        roPins.setAccessControl(true);
        roPins.setResult(roCommand.m_ui16Tag, 7);
        // Combined with result 7, so the out-value shows its source: 7 comes from the answer,
        // while the failure values are 0, 1 or 3. For 0x1809 the pair is 1 and 0.
        roPins.setFault(roCommand.m_ui16Tag, CSimPinDevice::FAULT_WRONG_ECHO);
        EXPECT_FALSE(roCommand.m_oRun(*m_poBridge, m_oLink, &ui64Out));
        EXPECT_EQ(ui64Out, roCommand.m_ui64DeviceResult);
        roPins.clearResult(roCommand.m_ui16Tag);

        // A refused write: the command's failure value, and nothing read.
        roPins.setFault(roCommand.m_ui16Tag, CSimPinDevice::FAULT_REFUSED_WRITE);
        // The count has grown through the earlier runs, so it is taken right before the call and
        // compared for equality afterwards.
        const std::size_t uReads = roPins.reads(roCommand.m_ui16Tag);
        ui64Out = 0xEE;
        EXPECT_FALSE(roCommand.m_oRun(*m_poBridge, m_oLink, &ui64Out));
        EXPECT_EQ(ui64Out, roCommand.m_ui64WriteFailure);
        EXPECT_EQ(roPins.reads(roCommand.m_ui16Tag), uReads);
        // The next row must start without faults, since its first run expects to be accepted.
        roPins.clearFaults();
    }
}

TEST_F(BridgeExchange, AnUnansweredReadIsAFailureWithTheSuccessValue)
{
    // After a written command whose answer never comes, the result reads 0,
    // which is "reached" for the level check; the key fetch's flag is set.
    // Only the call's false tells the failure.
    m_oLink.pins().setCurrentLevel(0);
    m_oLink.pins().setFault(0x1801, CSimPinDevice::FAULT_SILENT_READ);
    quint32 ui32Result = 0xEE;
    // The device is at level 0 and 13 is asked for, so the 0 in the result cannot stand for a
    // level that was really reached.
    EXPECT_FALSE(m_poBridge->checkPinLevel(1, MASTER, &ui32Result));
    EXPECT_EQ(ui32Result, 0u);

    // The device's flag is 0, so the true expected below cannot have come from the device.
    m_oLink.pins().setRequestKey(simKey(keyFrom(9)), 0);
    m_oLink.pins().setFault(0x180B, CSimPinDevice::FAULT_SILENT_READ);
    // Key and flag start with values other than those expected after the call, which proves that
    // both are written even though the fetch fails.
    TResetAllPinsKey oKey = keyFrom(1);
    bool bFlag = false;
    EXPECT_FALSE(m_poBridge->getResetAllPinsRequestKey(&oKey, &bFlag));
    EXPECT_EQ(oKey, TResetAllPinsKey {});
    EXPECT_TRUE(bFlag);
}

// The keys travel as fixed 21-byte arrays: a shorter buffer cannot be
// handed over to be read past its end.
template <typename TKey, typename = void>
struct SBridgeTakesKey : std::false_type
{
};
// Chosen only when the call compiles with a TKey argument; otherwise substitution fails quietly
// and the false_type above is used.
template <typename TKey>
struct SBridgeTakesKey<TKey, std::void_t<decltype(std::declval<CAccessHandlerIgxtBridge&>().setResetAllPinsAuthKey(
                                 quint32(1), std::declval<TKey>(), static_cast<quint32*>(nullptr)))>>
    : std::true_type
{
};
// Also guards the next check: if the call were malformed for another reason, the trait would be
// false for every type and this line would fail.
static_assert(SBridgeTakesKey<const TResetAllPinsKey&>::value, "the key type");
static_assert(!SBridgeTakesKey<const quint8*>::value, "a raw pointer is no key");
// For a member function pointer the object comes first, then the arguments. std::array types of
// different sizes are unrelated, so 16 bytes do not convert to the 21-byte key.
static_assert(!std::is_invocable_v<decltype(&NAccessHandler::CAccessHandler::setResetAllPinsAuthKey),
                                   NAccessHandler::CAccessHandler*, quint32, const std::array<quint8, 16>&, quint32*>,
              "a short key is no key");
static_assert(!std::is_invocable_v<decltype(&NAccessHandler::CAccessHandler::getResetAllPinsRequestKey),
                                   NAccessHandler::CAccessHandler*, quint8*, bool*>,
              "a raw buffer is no key");

// Checks the byte positions of both key commands, which the word comparison in the command table
// cannot cover.
TEST_F(BridgeExchange, KeyLayouts)
{
    CSimPinDevice& roPins = m_oLink.pins();
    // The authorization key: the leading word's low byte, 21 key bytes, a
    // zero status byte.
    quint32 ui32Status = 0xEE;
    // 0x101 has a bit above the low byte, so the expected leading 0x01 shows that only the low
    // byte is sent.
    EXPECT_TRUE(m_poBridge->setResetAllPinsAuthKey(0x101, keyFrom(3), &ui32Status));
    EXPECT_EQ(ui32Status, 0u);
    const std::vector<SDataFrame> oWrites = framesOf(m_oLink.commandFrames(), 0x180C);
    ASSERT_FALSE(oWrites.empty());
    std::vector<std::uint8_t> oExpected {0x01};
    const TResetAllPinsKey oKey = keyFrom(3);
    oExpected.insert(oExpected.end(), oKey.begin(), oKey.end());
    oExpected.push_back(0);
    std::vector<std::uint8_t> oWritten = oWrites[0].value();
    // Cut to the 23 bytes that are specified here: 1 leading byte, 21 key bytes and 1 status byte.
    oWritten.resize(oExpected.size());
    EXPECT_EQ(oWritten, oExpected);

    // A key the device does not take: echoed, status 1 from the device.
    EXPECT_TRUE(m_poBridge->setResetAllPinsAuthKey(1, keyFrom(4), &ui32Status));
    // The call still returned true: a key that is turned down shows only in the status, not in the
    // bool.
    EXPECT_EQ(ui32Status, 1u);

    // One echoed key byte differs: false, the device's status byte.
    std::vector<std::uint8_t> oRaw = oExpected;
    oRaw[0] = 1;
    // Index 0 is the leading byte, so index 11 is key byte 10: 3 + 70 = 73 (0x49) becomes 0xC9.
    oRaw[11] ^= 0x80;
    // Index 22 = 1 + 21 is the status byte, which must be handed out even though the echo does not
    // match.
    oRaw[22] = 0x42;
    roPins.setFault(0x180C, CSimPinDevice::FAULT_RAW_ANSWER, oRaw);
    EXPECT_FALSE(m_poBridge->setResetAllPinsAuthKey(1, keyFrom(3), &ui32Status));
    EXPECT_EQ(ui32Status, 0x42u);
    roPins.clearFaults();

    // The request key: 21 key bytes, then the flag byte.
    TResetAllPinsKey oRead {};
    bool bFlag = false;
    roPins.setRequestKey(simKey(keyFrom(100)), 1);
    EXPECT_TRUE(m_poBridge->getResetAllPinsRequestKey(&oRead, &bFlag));
    EXPECT_EQ(oRead, keyFrom(100));
    EXPECT_TRUE(bFlag);
    // A second key with the flag turned round shows that each fetch takes both from the new answer
    // and keeps nothing from the last one.
    roPins.setRequestKey(simKey(keyFrom(50)), 0);
    EXPECT_TRUE(m_poBridge->getResetAllPinsRequestKey(&oRead, &bFlag));
    EXPECT_EQ(oRead, keyFrom(50));
    EXPECT_FALSE(bFlag);
    // Nothing is written for the fetch.
    for (const SDataFrame& roFrame : framesOf(m_oLink.commandFrames(), 0x180B))
        EXPECT_EQ(roFrame.type(), NSerialSim::DATA_READ_REQUEST);
}

TEST_F(BridgeExchange, ReadValue180A)
{
    // All eight bytes differ, so a wrong byte order or a value cut to 32 bits would be seen.
    m_oLink.pins().setValue180A(0x0123456789ABCDEFull);
    quint64 ui64Value = 0;
    EXPECT_TRUE(m_poBridge->readValue180A(&ui64Value));
    EXPECT_EQ(ui64Value, 0x0123456789ABCDEFull);

    // A refused read leaves the value as it was.
    m_oLink.data().setRefused(0x180A, true);
    ui64Value = 77;
    EXPECT_FALSE(m_poBridge->readValue180A(&ui64Value));
    // This differs from the command results, which are overwritten when the exchange fails.
    EXPECT_EQ(ui64Value, 77u);
}

TEST_F(BridgeExchange, TwoFamiliesSendByteIdenticalFrames)
{
    // Sends the same fixed inputs through the given bridge and returns the raw bytes of every
    // frame recorded. The PIN words are constants and not taken from the device, so the second run
    // sends the same inputs whatever the first one changed. The results are ignored because only
    // the traffic is compared.
    const auto run = [this](CAccessHandlerIgxtBridge& a_roBridge) {
        m_oLink.pins().setCurrentLevel(MASTER);
        m_oLink.data().clearFrames();
        quint32 ui32Out = 0;
        quint8 ui8Length = 0;
        bool bFlag = false;
        TResetAllPinsKey oKey {};
        (void)a_roBridge.getPinLength(10, &ui8Length);
        (void)a_roBridge.checkPinLevel(1, MASTER, &ui32Out);
        (void)a_roBridge.getPinLevel(1, &ui32Out);
        (void)a_roBridge.logout(1, 2, &ui32Out);
        (void)a_roBridge.login(1, 0x4D001234, &ui32Out);
        (void)a_roBridge.changePin(1, 0x4D001234, 0x4D004321, &ui32Out);
        (void)a_roBridge.resetAllPins(1, 0x6D000001, &ui32Out);
        (void)a_roBridge.enableAccessControl(1, 0x6D000001, &ui32Out);
        (void)a_roBridge.disableAccessControl(1, 0x6D000001, &ui32Out);
        (void)a_roBridge.executeCommand1809(1, 9, &bFlag);
        (void)a_roBridge.setResetAllPinsAuthKey(1, keyFrom(3), &ui32Out);
        (void)a_roBridge.getResetAllPinsRequestKey(&oKey, &bFlag);
        std::vector<std::vector<std::uint8_t>> oBytes;
        for (const SDataFrame& roFrame : m_oLink.data().frames())
            oBytes.push_back(roFrame.m_oBytes);
        return oBytes;
    };
    std::unique_ptr<CAccessHandlerIgxtBridge> poSkarn(
        CAccessHandlerFactory::instance()->createBridge(CDeviceID::DEVICE_SKARN_DC_ESP));
    // Makes sure the second bridge really is of the other class; otherwise the comparison could be
    // between two bridges of one family. A null pointer fails here too.
    ASSERT_NE(dynamic_cast<NAccessHandler::CAccessHandlerIgxtBridgeSkarn*>(poSkarn.get()), nullptr);
    const auto oIgx4 = run(*m_poBridge);
    const auto oSkarn = run(*poSkarn);
    // Eleven commands of status, write, status, read; the fetch only reads.
    EXPECT_EQ(oIgx4.size(), 11u * 4 + 1);
    // The size check above gives this its weight, since two empty recordings would be equal as
    // well.
    EXPECT_EQ(oIgx4, oSkarn);
}

TEST_F(BridgeExchange, SkarnAttachStep)
{
    std::unique_ptr<CAccessHandlerIgxtBridge> poSkarn(
        CAccessHandlerFactory::instance()->createBridge(CDeviceID::DEVICE_SKARN_DC_COP));
    ASSERT_NE(poSkarn, nullptr);
    // Collects the first word of each write to 0x4020 since the last clearFrames, leaving out the
    // read requests that the attach step also sends.
    const auto writesTo4020 = [this] {
        std::vector<std::vector<std::uint32_t>> oWrites;
        for (const SDataFrame& roFrame : framesOf(m_oLink.commandFrames(), 0x4020))
        {
            if (roFrame.type() == NSerialSim::DATA_WRITE)
                oWrites.push_back(words(roFrame, 1));
        }
        return oWrites;
    };

    // 0: nothing more to do.
    m_oLink.data().setValue(0x4020, NB::u32(0));
    EXPECT_TRUE(poSkarn->onDeviceAttached());
    EXPECT_TRUE(writesTo4020().empty());

    // Any other value is written back as 0, and the write's result counts.
    m_oLink.data().setValue(0x4020, NB::u32(5));
    m_oLink.data().clearFrames();
    EXPECT_TRUE(poSkarn->onDeviceAttached());
    // Exactly one write with the single word 0; a repeated write would add a second entry and
    // fail.
    EXPECT_EQ(writesTo4020(), (std::vector<std::vector<std::uint32_t>> {{0}}));
    EXPECT_EQ(m_oLink.data().value(0x4020), NB::u32(0));

    // No answer: written 0 as well.
    m_oLink.data().removeValue(0x4020);
    m_oLink.data().clearFrames();
    // True although the read got no answer: the outcome hangs on the write alone.
    EXPECT_TRUE(poSkarn->onDeviceAttached());
    EXPECT_EQ(writesTo4020(), (std::vector<std::vector<std::uint32_t>> {{0}}));

    // Another family's bridge sends nothing.
    m_oLink.data().clearFrames();
    EXPECT_TRUE(m_poBridge->onDeviceAttached());
    // Looks at all frames and not just those for 0x4020, so a read would fail this as well.
    EXPECT_TRUE(m_oLink.data().frames().empty());
}
