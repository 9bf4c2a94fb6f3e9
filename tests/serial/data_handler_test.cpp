// The data channel end to end: data handler, multiplexer, protocol stack and
// driver task against the simulated device's data channel on a
// pseudo-terminal, with the set-up and link handling the connection code
// uses.
#include "link_fixture.h"

#include "platform/clock.h"
#include "platform/debug_output.h"
#include "serial/data_handler.h"
#include "serial/device_tags.h"
#include "serial/message_pool.h"
#include "serial/serial_mux.h"
#include "serial/serial_protocol_stack.h"
#include "serialsim/sim_data_channel.h"
#include "serialsim/simulated_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

using namespace NSerialSim;
using NDataHandler::CDataHandler;
using NSerialTest::CLinkRunner;
namespace NB = NSerialSim::NDataBytes;

namespace
{

using TBytes = std::vector<std::uint8_t>;

// The subtraction is unsigned, so the start must be an earlier tickMs() reading. A later one would
// wrap to a huge number and fail the upper-bound checks.
std::uint64_t elapsedSince(std::uint64_t a_ui64Start)
{
    return NPlatform::tickMs() - a_ui64Start;
}

// The value bytes of a received write: the coded value, and nothing but
// padding after it.
::testing::AssertionResult carries(const SDataFrame& a_roFrame, const TBytes& a_roExpected)
{
    const TBytes oValue = a_roFrame.value();
    // This check comes first because std::equal below walks the whole expected range and would
    // otherwise run past the end of a shorter value.
    if (oValue.size() < a_roExpected.size())
        return ::testing::AssertionFailure() << "only " << oValue.size() << " value bytes";
    if (!std::equal(a_roExpected.begin(), a_roExpected.end(), oValue.begin()))
        return ::testing::AssertionFailure() << "value bytes differ";
    // A frame may hold more bytes than the value needs, so the length alone proves nothing. For
    // {9, 8, 7} every byte from index 3 on must be 0; for an empty expected value every byte of
    // the frame must be 0.
    for (std::size_t u = a_roExpected.size(); u < oValue.size(); ++u)
    {
        if (oValue[u] != 0)
            return ::testing::AssertionFailure() << "byte " << u << " after the value is not 0";
    }
    return ::testing::AssertionSuccess();
}

// Gives each test its own simulated device, data channel and open link, while the handler,
// multiplexer and protocol stack are process-wide instances shared by all of them. Handler state
// can therefore outlive a test, whereas settings made on m_oData end with it.
class DataChannel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Once, in the connection code's order.
        NSerialMux::CSerialMux::instance().init();
        CDataHandler::instance()->init();
        NSerialMux::CSerialMux::instance().attachToStack();
        CDataHandler::instance()->attach();
    }

    void SetUp() override
    {
        // The sink captures this and appends to a member, so TearDown has to replace it before the
        // fixture is destroyed. The lock is there because output may come from a thread other than
        // the test's.
        NPlatform::setDebugOutputSink([this](const std::string& a_rsText) {
            std::lock_guard<std::mutex> oGuard(m_oTraceMutex);
            m_sTrace += a_rsText;
        });
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which must
        // therefore cope with a link that was never opened.
        ASSERT_TRUE(m_oDevice.isValid());
        NSerialStack::CSerialProtocolStack::instance().setBaudrateMask(0x01);
        ASSERT_TRUE(m_oRunner.open(m_oDevice.portPath()));
        ASSERT_TRUE(m_roHandler.isConnected());
    }

    void TearDown() override
    {
        m_oRunner.close();
        // The device's thread calls into the channel, also with a request
        // still on the line: it ends before the channel goes.
        m_oDevice.hangUp();
        // Comes last, so that output from closing the link still reaches the trace, and while
        // m_sTrace and its mutex still exist.
        NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
    }

    // Returns a copy made under the lock, so the caller can search it while other output is still
    // being added.
    std::string trace()
    {
        std::lock_guard<std::mutex> oGuard(m_oTraceMutex);
        return m_sTrace;
    }

    // Must stay declared before m_oData, which is constructed from it. Members are destroyed in
    // reverse order, so the channel goes before the device; that is why TearDown hangs the device
    // up explicitly.
    CSimulatedDevice m_oDevice;
    CSimDataChannel m_oData {m_oDevice};
    CLinkRunner m_oRunner;
    CDataHandler& m_roHandler = *CDataHandler::instance();
    // Guards m_sTrace, which the debug sink writes and trace() reads.
    std::mutex m_oTraceMutex;
    std::string m_sTrace;
};

} // namespace

// Checks the event through its interface: a wait that runs out, a signal that stays until reset,
// and a wake-up from another thread.
TEST(DataEvent, ManualResetTimedWaitAcrossThreads)
{
    NDataHandler::CEvent oEvent;
    NDataHandler::CEventIface& roEvent = oEvent;
    std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(roEvent.wait(30));
    // Paired with the false result above, this shows that the wait really lasted its 30 ms instead
    // of returning early.
    EXPECT_GE(elapsedSince(ui64Start), 30u);

    roEvent.set();
    EXPECT_TRUE(roEvent.wait(0));
    EXPECT_TRUE(roEvent.wait(0)) << "waiting does not consume a manual-reset event";
    roEvent.reset();
    EXPECT_FALSE(roEvent.wait(0));

    // Set and reset again before anyone waits: not a signal.
    std::thread([&roEvent] {
        roEvent.set();
        roEvent.reset();
    }).join();
    // The join above guarantees that both calls are over before this wait starts, so an event that
    // merely remembered having been set would be caught here.
    EXPECT_FALSE(roEvent.wait(20));

    ui64Start = NPlatform::tickMs();
    std::thread oSetter([&roEvent] {
        NPlatform::sleepMs(20);
        roEvent.set();
    });
    EXPECT_TRUE(roEvent.wait(5000));
    // The setter fires after about 20 ms. The 2000 ms limit leaves room for a slow machine but
    // stays well below the 5000 ms time-out, so a waiter that noticed the signal only when its
    // time ran out would fail.
    EXPECT_LT(elapsedSince(ui64Start), 2000u);
    oSetter.join();
}

TEST(DataHandlerReceive, IgnoresFramesTooShortForTheirType)
{
    // A handler of its own, never attached: only its receive side is used.
    CDataHandler oHandler;
    // A null pointer with a plausible length: the handler has to test the pointer as well as the
    // size before it looks at the type byte.
    oHandler.onData(nullptr, 11);
    const quint8 aui8Notify[] = {NDataHandler::E_FRAMETYPE_ERROR_NOTIFY_B, 0x12};
    // A notification needs three bytes, one for the type and two for the tag. With two it must be
    // dropped without raising the error flag.
    oHandler.onData(aui8Notify, 2);
    EXPECT_FALSE(oHandler.hasErrorNotification()) << "two bytes hold no tag";
    // The buffer is valid but its length is 0, so not even the type byte may be used.
    oHandler.onData(aui8Notify, 0);
    const quint8 aui8Status[] = {NDataHandler::E_FRAMETYPE_STATUS_RESPONSE, 0, 0};
    oHandler.onData(aui8Status, 3); // no status byte: must not read past it
    const quint8 aui8Full[] = {NDataHandler::E_FRAMETYPE_ERROR_NOTIFY_A, 0, 0};
    // Three bytes are the smallest complete notification. This one does raise the flag, which
    // shows that the earlier frames were dropped for their length and not because the handler
    // ignores notifications altogether.
    oHandler.onData(aui8Full, 3);
    EXPECT_TRUE(oHandler.hasErrorNotification());
    EXPECT_FALSE(oHandler.checkStatus()) << "not connected";
}

TEST_F(DataChannel, ReadsTheIdentificationValues)
{
    // The type given to the variant tells readValue how to decode the answer, so it has to be
    // chosen before the call.
    CVariant oId(CVariant::E_TYPE_DEVICE_ID);
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_DEVICE_ID, oId));
    EXPECT_EQ(oId.getDeviceId(), CDeviceID(1, 5, 1));

    CVariant oMagic(CVariant::E_TYPE_UI32);
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_MAGIC_NUMBER, oMagic));
    EXPECT_EQ(oMagic.getUI32(), 0x51584657u);

    // One value object for the three versions, as the identification does.
    CVariant oVersion(CVariant::E_TYPE_VERSION_NUMBER);
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_HARDWARE_VERSION, oVersion));
    EXPECT_EQ(oVersion.getVersionNumber(), NFirmware::CVersion(2, 1, 0, 0));
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_FIRMWARE_VERSION, oVersion));
    EXPECT_EQ(oVersion.getVersionNumber(), NFirmware::CVersion(3, 4, 17, 2301));
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_BOOTLOADER_VERSION, oVersion));
    EXPECT_EQ(oVersion.getVersionNumber(), NFirmware::CVersion(1, 2, 3, 0));

    m_oData.setValue(CSimDataChannel::TAG_USB_DEVICE_ADDRESS, NB::u8(7));
    CVariant oAddress(CVariant::E_TYPE_UI8);
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_USB_DEVICE_ADDRESS, oAddress));
    EXPECT_EQ(oAddress.getUI8(), 7);

    CVariant oExtended(CVariant::E_TYPE_UI32);
    ASSERT_TRUE(m_roHandler.readValue(CSimDataChannel::TAG_EXTENDED_DEVICE_ID, oExtended));
    EXPECT_EQ(oExtended.getUI32(), 0xC801u);

    // Each read is one unacknowledged request: type, tag, nothing else.
    const std::vector<SDataFrame> oFrames = m_oData.frames();
    // One frame for each of the seven reads above. A repeated request would make it eight, so this
    // also shows that every read succeeded at its first attempt.
    ASSERT_EQ(oFrames.size(), 7u);
    // The tags as they appear on the wire, in the order of the reads above.
    const std::uint16_t aui16Tags[] = {0xFFFF, 0xFFF3, 0xFFF1, 0xFFF0, 0xFFF2, 0xFFC0, 0xFFFE};
    for (std::size_t u = 0; u < oFrames.size(); ++u)
    {
        EXPECT_EQ(oFrames[u].type(), DATA_READ_REQUEST);
        EXPECT_EQ(oFrames[u].tag(), aui16Tags[u]);
        EXPECT_FALSE(oFrames[u].m_bAcknowledged);
        EXPECT_TRUE(carries(oFrames[u], {}));
    }

    // The value the device sends decides, in its own coding.
    m_oData.setValue(CSimDataChannel::TAG_MAGIC_NUMBER, {0x00, 0x00, 0x00, 0x2A});
    quint32 ui32Magic = 0;
    ASSERT_TRUE(CDataHandler::read(CSimDataChannel::TAG_MAGIC_NUMBER, &ui32Magic));
    // The most significant byte comes first: 00 00 00 2A is 42. Read in the opposite order it
    // would be 0x2A000000, or 704643072.
    EXPECT_EQ(ui32Magic, 42u);
}

// Stores one value per supported type and reads it back through the matching overload. The values
// are picked so that a wrong width, sign or byte order changes the result, and the floating-point
// ones are exact in binary, so they can be compared with ==.
TEST_F(DataChannel, TypedReadsDecodeTheDeviceValues)
{
    const TTemperatureTimestamp oStamp {-12.5f, 0x0102030405060708ull};
    m_oData.setValue(0x0101, NB::f64(-1234.5));
    m_oData.setValue(0x0102, NB::f32(0.25f));
    m_oData.setValue(0x0103, NB::u8(0xAB));
    m_oData.setValue(0x0104, NB::u16(0xBEEF));
    m_oData.setValue(0x0105, NB::u16Array({1, 0x0203, 0xFFFF}));
    // The same byte is 128 unsigned and -128 signed; the read into a qint8 below must give -128.
    // Likewise 0xFFFFFFFE under 0x0108 must come back as -2.
    m_oData.setValue(0x0106, NB::u8(0x80));
    m_oData.setValue(0x0107, NB::u32(0xDEADBEEF));
    m_oData.setValue(0x0108, NB::u32(0xFFFFFFFE));
    m_oData.setValue(0x0109, NB::u32Array({1, 2, 0x80000000u}));
    m_oData.setValue(0x010A, NB::u64Array({0x1122334455667788ull, 9}));
    m_oData.setValue(0x010B, NB::u64(0x8000000000000001ull));
    m_oData.setValue(0x010C, NB::f32Array({1.5f, -2.0f}));
    // The record is put together by hand because on the wire it is 4 temperature bytes followed
    // directly by 8 timestamp bytes, 12 in all, whatever padding the struct has in memory.
    TBytes oStampBytes = NB::f32(oStamp.temperature);
    const TBytes oTime = NB::u64(oStamp.timestamp);
    oStampBytes.insert(oStampBytes.end(), oTime.begin(), oTime.end());
    m_oData.setValue(0x010D, oStampBytes);

    double dValue = 0;
    ASSERT_TRUE(CDataHandler::read(0x0101, &dValue));
    EXPECT_EQ(dValue, -1234.5);
    float fValue = 0;
    ASSERT_TRUE(CDataHandler::read(0x0102, &fValue));
    EXPECT_EQ(fValue, 0.25f);
    quint8 ui8Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x0103, &ui8Value));
    EXPECT_EQ(ui8Value, 0xAB);
    quint16 ui16Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x0104, &ui16Value));
    EXPECT_EQ(ui16Value, 0xBEEF);
    QVector<quint16> oWords16 {7, 7, 7, 7, 7};
    ASSERT_TRUE(CDataHandler::read(0x0105, 3, &oWords16));
    EXPECT_EQ(oWords16, (QVector<quint16> {1, 0x0203, 0xFFFF})) << "the whole vector is replaced";
    qint8 i8Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x0106, &i8Value));
    EXPECT_EQ(i8Value, -128);
    quint32 ui32Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x0107, &ui32Value));
    EXPECT_EQ(ui32Value, 0xDEADBEEFu);
    qint32 i32Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x0108, &i32Value));
    EXPECT_EQ(i32Value, -2);
    QVector<quint32> oWords32;
    ASSERT_TRUE(CDataHandler::read(0x0109, 3, &oWords32));
    EXPECT_EQ(oWords32, (QVector<quint32> {1, 2, 0x80000000u}));
    QVector<quint64> oWords64;
    ASSERT_TRUE(CDataHandler::read(0x010A, 2, &oWords64));
    EXPECT_EQ(oWords64, (QVector<quint64> {0x1122334455667788ull, 9}));
    quint64 ui64Value = 0;
    ASSERT_TRUE(CDataHandler::read(0x010B, &ui64Value));
    EXPECT_EQ(ui64Value, 0x8000000000000001ull);
    QVector<float> oFloats;
    ASSERT_TRUE(CDataHandler::read(0x010C, 2, &oFloats));
    EXPECT_EQ(oFloats, (QVector<float> {1.5f, -2.0f}));
    TTemperatureTimestamp oRead {};
    ASSERT_TRUE(CDataHandler::read(0x010D, &oRead));
    EXPECT_EQ(oRead.temperature, oStamp.temperature);
    EXPECT_EQ(oRead.timestamp, oStamp.timestamp);

    // A null output: false, and nothing goes to the device.
    m_oData.clearFrames();
    // The casts select the overload, since a bare nullptr would fit several of them.
    EXPECT_FALSE(CDataHandler::read(0x0107, static_cast<quint32*>(nullptr)));
    EXPECT_FALSE(CDataHandler::read(0x0105, 3, static_cast<QVector<quint16>*>(nullptr)));
    EXPECT_FALSE(CDataHandler::read(0x0105, 3, static_cast<QByteArray*>(nullptr)));
    EXPECT_FALSE(CDataHandler::read(0x010D, static_cast<TTemperatureTimestamp*>(nullptr)));
    // A request sent by mistake would arrive on another thread, so it gets time to show up before
    // the list is checked.
    NPlatform::sleepMs(50);
    EXPECT_TRUE(m_oData.frames().empty());
}

TEST_F(DataChannel, ByteArrayReadsGiveExactlyTheCountAsked)
{
    // 22 bytes running from 0xA0 to 0xB5, so that a missing or shifted byte is noticed.
    TBytes oKey(22);
    for (std::size_t u = 0; u < oKey.size(); ++u)
        oKey[u] = static_cast<std::uint8_t>(0xA0 + u);
    // Code that treated the key as a C string would stop here and return 5 bytes instead of 22.
    oKey[5] = 0; // a zero inside is just a byte
    m_oData.setValue(0x180B, oKey);

    // Starts with 3 elements and has to grow to 22, while the QByteArray below starts with 41
    // characters and has to shrink. In both cases the old contents must be gone.
    QVector<quint8> oVector {1, 2, 3};
    ASSERT_TRUE(CDataHandler::read(0x180B, 22, &oVector));
    ASSERT_EQ(oVector.size(), 22);
    EXPECT_TRUE(std::equal(oKey.begin(), oKey.end(), oVector.begin()));

    // As the family bridges call it, with their own kind of tag.
    QByteArray oArray("old contents that are longer than the key");
    ASSERT_TRUE(CDataHandler::read(NDataHandler::NIGX4::E_TAG_RESET_ALL_PINS_REQUEST_KEY, 22, &oArray));
    ASSERT_EQ(oArray.size(), 22);
    EXPECT_EQ(std::memcmp(oArray.constData(), oKey.data(), oKey.size()), 0);

    // A full frame's worth comes in a long message.
    TBytes oFull(100);
    // The multiplication wraps at 256 (index 86 gives 258, stored as 2), yet all 100 bytes are
    // different because 3 is odd, so a shifted or repeated block cannot go unnoticed.
    for (std::size_t u = 0; u < oFull.size(); ++u)
        oFull[u] = static_cast<std::uint8_t>(u * 3);
    m_oData.setValue(0x2000, oFull);
    ASSERT_TRUE(CDataHandler::read(0x2000, 100, &oArray));
    ASSERT_EQ(oArray.size(), 100);
    EXPECT_EQ(std::memcmp(oArray.constData(), oFull.data(), oFull.size()), 0);

    // More than a frame holds cannot be answered: refused before sending.
    m_oData.clearFrames();
    const std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(CDataHandler::read(0x2000, 101, &oArray));
    // Far below the wait of about one second for an answer, so the false result came from the size
    // check and not from a time-out.
    EXPECT_LT(elapsedSince(ui64Start), 500u);
    EXPECT_EQ(oArray.size(), 100) << "output untouched";
    NPlatform::sleepMs(50);
    EXPECT_EQ(m_oData.countFrames(DATA_READ_REQUEST), 0u);
}

// Runs every typed write through the same check. The frame list must be status request, write,
// status request, and the write frame must hold the tag and the coded value.
TEST_F(DataChannel, TypedWritesGoOutBetweenTwoStatusChecks)
{
    struct SCase
    {
        const char* m_pcName;
        std::uint16_t m_ui16Tag;
        // Each lambda passes a literal of a definite type, and that type selects the write
        // overload under test.
        std::function<bool(quint16)> m_oWrite;
        TBytes m_oExpected;
    };
    // quint8(0xFE) and qint8(-2) both expect the single byte 0xFE: signed values travel as their
    // two's complement bits, just as qint32(-3) becomes 0xFFFFFFFD.
    const std::vector<SCase> oCases = {
        {"double", 0x0201, [](quint16 t) { return CDataHandler::write(t, -0.5); }, NB::f64(-0.5)},
        {"float", 0x0202, [](quint16 t) { return CDataHandler::write(t, 3.0f); }, NB::f32(3.0f)},
        {"quint8", 0x0203, [](quint16 t) { return CDataHandler::write(t, quint8(0xFE)); }, NB::u8(0xFE)},
        {"quint16", 0x0204, [](quint16 t) { return CDataHandler::write(t, quint16(0x1234)); }, NB::u16(0x1234)},
        {"qint8", 0x0205, [](quint16 t) { return CDataHandler::write(t, qint8(-2)); }, NB::u8(0xFE)},
        {"bytes", 0x0206, [](quint16 t) { return CDataHandler::write(t, QVector<quint8> {9, 8, 7}); }, {9, 8, 7}},
        {"quint32", 0x0207, [](quint16 t) { return CDataHandler::write(t, quint32(0xCAFEF00D)); },
         NB::u32(0xCAFEF00D)},
        {"qint32", 0x0208, [](quint16 t) { return CDataHandler::write(t, qint32(-3)); }, NB::u32(0xFFFFFFFD)},
        // The bootloader command: five words, a long message.
        {"words", 0x10FE,
         [](quint16 t) { return CDataHandler::write(t, QVector<quint32> {0xF0001000u, 1, 500, 3000, 200}); },
         NB::u32Array({0xF0001000u, 1, 500, 3000, 200})},
        {"floats", 0x0209, [](quint16 t) { return CDataHandler::write(t, QVector<float> {0.5f, -1.0f}); },
         NB::f32Array({0.5f, -1.0f})},
    };
    // The device knows the command tag's size; the rest are new to it.
    m_oData.setValue(0x10FE, TBytes(20, 0));
    for (const SCase& roCase : oCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        m_oData.clearFrames();
        ASSERT_TRUE(roCase.m_oWrite(roCase.m_ui16Tag));
        const std::vector<SDataFrame> oFrames = m_oData.frames();
        ASSERT_EQ(m_oData.frameTypes(), (TBytes {DATA_STATUS_REQUEST, DATA_WRITE, DATA_STATUS_REQUEST}));
        // All three frames of a write ask for an acknowledgement, unlike the read requests, which
        // go out without one.
        for (const SDataFrame& roFrame : oFrames)
            EXPECT_TRUE(roFrame.m_bAcknowledged);
        EXPECT_EQ(oFrames[1].tag(), roCase.m_ui16Tag);
        EXPECT_TRUE(carries(oFrames[1], roCase.m_oExpected));
        EXPECT_TRUE(carries(oFrames[0], {0, 0}) && carries(oFrames[2], {0, 0})) << "status requests carry nothing";
    }

    // What was written reads back.
    QVector<quint32> oWords;
    ASSERT_TRUE(CDataHandler::read(0x10FE, 5, &oWords));
    EXPECT_EQ(oWords, (QVector<quint32> {0xF0001000u, 1, 500, 3000, 200}));

    // The status check and the bare write frame, as the download handlers
    // use them.
    m_oData.clearFrames();
    CVariant oCommand;
    // Setting the array also gives the default-constructed variant its type, which the coding of
    // the write frame depends on.
    oCommand.setUI32Array(QVector<quint32> {0xF0001000u, 1, 0, 0, 0});
    EXPECT_TRUE(m_roHandler.checkStatus());
    EXPECT_TRUE(m_roHandler.sendWriteFrame(0x10FE, oCommand));
    // sendWriteFrame makes no status check afterwards, so its return does not show that the device
    // has handled the frame. Without this wait the checks below could run too early.
    ASSERT_TRUE(m_oData.waitForFrames(DATA_WRITE, 1, 2000));
    EXPECT_EQ(m_oData.frameTypes(), (TBytes {DATA_STATUS_REQUEST, DATA_WRITE}));
    EXPECT_EQ(NB::toU32Array(m_oData.value(0x10FE)), (std::vector<std::uint32_t> {0xF0001000u, 1, 0, 0, 0}));

    // A value larger than a frame is refused before anything is sent.
    m_oData.clearFrames();
    // 101 one-byte elements are one more than the 100 value bytes a frame can carry.
    EXPECT_FALSE(m_roHandler.sendWriteFrame(0x0206, CVariant(CVariant::E_TYPE_UI8ARRAY, 101)));
    EXPECT_FALSE(CDataHandler::write(0x0206, QVector<quint8>(101, 1)));
    EXPECT_EQ(m_oData.countFrames(DATA_WRITE), 0u);
}

// Writes and reads back words containing a recognisable number, then searches everything printed
// to stdout or sent to the debug sink for that number in several spellings.
TEST_F(DataChannel, PinWordsLeaveNoTrace)
{
    ::testing::internal::CaptureStdout();
    // EXPECT and not ASSERT: an early return would leave stdout captured, because only
    // GetCapturedStdout ends the capture.
    EXPECT_TRUE(CDataHandler::write(0x1804, QVector<quint32> {1, 0x4A1E2F3Du, 0}));
    QVector<quint32> oAnswer;
    EXPECT_TRUE(CDataHandler::read(0x1804, 3, &oAnswer));
    const std::string sOut = ::testing::internal::GetCapturedStdout() + trace();
    // The same word as plain hexadecimal in both cases, as a spaced byte dump in both cases, and
    // in decimal: 0x4A1E2F3D is 1243492157. A new output format would need its own entry here.
    for (const char* pcForm : {"4a1e2f3d", "4A1E2F3D", "4a 1e 2f 3d", "4A 1E 2F 3D", "1243492157"})
        EXPECT_EQ(sOut.find(pcForm), std::string::npos) << pcForm << " in: " << sOut;
}

TEST_F(DataChannel, BadStatusAndErrorNotificationsFailTheWrite)
{
    // Any test of the write result needs a known device status; here a status of 1 makes the check
    // fail although the device does answer.
    m_oData.setStatus(1);
    EXPECT_FALSE(m_roHandler.checkStatus());
    m_oData.clearFrames();
    EXPECT_FALSE(CDataHandler::write(0x0300, quint32(5)));
    // A bad status in the first check does not hold the write back: all three frames still go out,
    // and the failure shows only in the result.
    EXPECT_EQ(m_oData.frameTypes(), (TBytes {DATA_STATUS_REQUEST, DATA_WRITE, DATA_STATUS_REQUEST}));
    m_oData.setStatus(0);

    // An error notification between the write and its status check, of
    // either type: the write fails and the flag is spent.
    for (std::uint8_t ui8Type : {DATA_ERROR_NOTIFY_A, DATA_ERROR_NOTIFY_B})
    {
        SCOPED_TRACE(static_cast<int>(ui8Type));
        m_oData.setErrorAfterWrite(ui8Type);
        m_oData.clearFrames();
        EXPECT_FALSE(CDataHandler::write(0x0300, quint32(6)));
        EXPECT_EQ(m_oData.frameTypes(), (TBytes {DATA_STATUS_REQUEST, DATA_WRITE, DATA_STATUS_REQUEST}));
        // The closing status check has consumed the flag, so one notification fails one write and
        // does not carry over to the next.
        EXPECT_FALSE(m_roHandler.hasErrorNotification());
        m_oData.setErrorAfterWrite(0);
        // With the device no longer sending errors, the next check passes, which shows that
        // nothing of the failed write is left behind.
        EXPECT_TRUE(m_roHandler.checkStatus());
    }

    // A notification from before the write is cleared by the first check.
    ASSERT_TRUE(m_oData.sendErrorNotification(DATA_ERROR_NOTIFY_A));
    // The notification arrives on another thread. Without this wait it could land between the
    // write and its closing check, and the write would then rightly fail.
    ASSERT_TRUE(waitUntil([this] { return m_roHandler.hasErrorNotification(); }, 2000));
    EXPECT_TRUE(CDataHandler::write(0x0300, quint32(7)));
    EXPECT_EQ(NB::toU32(m_oData.value(0x0300)), 7u);
}

// An answer that arrives but cannot be used must end the read at once, in contrast to a missing
// answer, which is asked for again.
TEST_F(DataChannel, RefusedAndShortAnswersFailAtOnce)
{
    struct SCase
    {
        const char* m_pcName;
        std::function<void()> m_oSetUp;
        std::uint16_t m_ui16Tag;
        CVariant::EType m_eType;
        quint32 m_ui32Count;
    };
    // The set-up steps are stored as functions so that each runs just before its own case. In the
    // third case 12 values of 8 bytes need 96 bytes, while the device holds only a 4-byte value.
    const std::vector<SCase> oCases = {
        {"refused", [this] { m_oData.setRefused(0xFFF3, true); }, 0xFFF3, CVariant::E_TYPE_UI32, 0},
        {"unknown tag", [] {}, 0x7777, CVariant::E_TYPE_UI32, 0},
        // 12 u64 take a long message; a short one cannot hold them.
        {"short answer", [this] { m_oData.setValue(0x0400, NB::u32(1)); }, 0x0400, CVariant::E_TYPE_UI64ARRAY, 12},
        {"short for a record", [this] { m_oData.setValue(0x0401, NB::u32(2)); }, 0x0401,
         CVariant::E_TYPE_ERRORLISTENTRY, 0},
    };
    for (const SCase& roCase : oCases)
    {
        SCOPED_TRACE(roCase.m_pcName);
        roCase.m_oSetUp();
        m_oData.clearFrames();
        CVariant oValue(roCase.m_eType, roCase.m_ui32Count);
        // A copy taken before the call; comparing the string forms afterwards shows that a failed
        // read leaves the caller's value as it was.
        const CVariant oBefore = oValue;
        const std::uint64_t ui64Start = NPlatform::tickMs();
        EXPECT_FALSE(m_roHandler.readValue(roCase.m_ui16Tag, oValue));
        // One wait for an answer lasts about 1000 ms, so staying under 900 ms means that the
        // answer itself ended the read.
        EXPECT_LT(elapsedSince(ui64Start), 900u) << "no second attempt";
        EXPECT_EQ(m_oData.countFrames(DATA_READ_REQUEST), 1u);
        EXPECT_EQ(oValue.encodeToString(), oBefore.encodeToString()) << "value untouched";
    }
}

// Floods the handler with answers to the tag being read. Each answer is filled with a single byte
// value, so a result mixed from two answers gives itself away by containing two different bytes.
TEST_F(DataChannel, LateDuplicateAnswersNeverTearAValue)
{
    const std::uint16_t ui16Tag = 0x2100;
    // 0x33 marks the answers to real requests; the flood alternates between 0x11 and 0x22.
    m_oData.setValue(ui16Tag, TBytes(100, 0x33));
    std::atomic<bool> bStop {false};
    // Unasked answers of the same tag keep arriving while the reads run.
    std::thread oFlood([&] {
        std::uint8_t ui8Fill = 0x11;
        while (!bStop.load())
        {
            m_oData.sendReadResponse(ui16Tag, TBytes(100, ui8Fill));
            ui8Fill = ui8Fill == 0x11 ? 0x22 : 0x11;
            NPlatform::sleepMs(1);
        }
    });
    // Failures are counted and not asserted inside the loop, because leaving the test with oFlood
    // still joinable would end the whole program.
    int iBad = 0;
    for (int i = 0; i < 40; ++i)
    {
        QVector<quint8> oBytes;
        if (!CDataHandler::read(ui16Tag, 100, &oBytes) || oBytes.size() != 100)
        {
            ++iBad;
            continue;
        }
        const quint8 ui8First = oBytes[0];
        // A flooded answer is as acceptable as the requested one, since both carry the right tag.
        // What matters is that all 100 bytes come from the same answer.
        const bool bKnown = ui8First == 0x11 || ui8First == 0x22 || ui8First == 0x33;
        if (!bKnown || std::count(oBytes.begin(), oBytes.end(), ui8First) != 100)
            ++iBad;
    }
    bStop.store(true);
    // The thread uses locals of this test by reference, so it has to end before they go out of
    // scope.
    oFlood.join();
    EXPECT_EQ(iBad, 0);
}

TEST_F(DataChannel, LinkDownFailsEveryCallAtOnceAndSendsNothing)
{
    // The device drops the link; the program closes its side too.
    ASSERT_TRUE(m_oDevice.disconnect());
    // The handler learns of the disconnect from another thread, so the calls below may start only
    // once it reports the link as down.
    ASSERT_TRUE(waitUntil([this] { return !m_roHandler.isConnected(); }, 2000));
    // Both records are emptied only now, after the traffic of the disconnect, so anything found in
    // them later was caused by the calls below.
    m_oDevice.clearFrames();
    m_oData.clearFrames();

    // Each output starts with a recognisable value (5, 99, {4} and "x"), so the checks after the
    // calls can tell that a failed call wrote nothing to it.
    CVariant oValue(CVariant::E_TYPE_UI32);
    oValue.setUI32(5);
    quint32 ui32Out = 99;
    QVector<quint32> oWords {4};
    QByteArray oBytes("x");
    const std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(m_roHandler.checkStatus());
    EXPECT_FALSE(m_roHandler.sendWriteFrame(0x0500, oValue));
    EXPECT_FALSE(m_roHandler.readValue(0xFFF3, oValue));
    EXPECT_FALSE(CDataHandler::write(0x0500, quint32(1)));
    EXPECT_FALSE(CDataHandler::write(0x0500, QVector<quint32> {1, 2}));
    EXPECT_FALSE(CDataHandler::read(0xFFF3, &ui32Out));
    EXPECT_FALSE(CDataHandler::read(0xFFF3, 1, &oWords));
    EXPECT_FALSE(CDataHandler::read(0xFFF3, 1, &oBytes));
    // None waited for an answer (a loaded machine may take a while for the
    // calls themselves).
    EXPECT_LT(elapsedSince(ui64Start), CDataHandler::RESPONSE_TIMEOUT_MS);
    EXPECT_EQ(oValue.getUI32(), 5u);
    EXPECT_EQ(ui32Out, 99u);
    EXPECT_EQ(oWords, QVector<quint32> {4});
    EXPECT_EQ(oBytes, QByteArray("x"));
    NPlatform::sleepMs(50);
    EXPECT_TRUE(m_oDevice.frames().empty());
    EXPECT_TRUE(m_oData.frames().empty());

    // A new link brings the channel back.
    ASSERT_TRUE(m_oRunner.open(m_oDevice.portPath()));
    // The init and attach calls are not repeated: what SetUpTestSuite did once has to survive a
    // lost link.
    EXPECT_TRUE(m_roHandler.isConnected());
    EXPECT_TRUE(CDataHandler::read(0xFFF3, &ui32Out));
    EXPECT_EQ(ui32Out, 0x51584657u);
}

// Takes every message out of the pool, so that no frame can be handed over, and checks both
// outcomes of the retries: giving up, and going on once messages are free again.
TEST_F(DataChannel, EmptyMessagePoolRetriesTheHandOver)
{
    NSerialStack::CMessagePool& roPool = NSerialStack::CMessagePool::instance();
    // The test owns the messages listed here and must release each of them exactly once.
    std::vector<NSerialStack::CSerialMessage*> oHeld;
    // Wait for the link's own traffic to give its messages back, then hold
    // every one.
    ASSERT_TRUE(waitUntil([&] {
        for (NSerialStack::CSerialMessage* poMessage = roPool.allocate(12); poMessage != nullptr;
             poMessage = roPool.allocate(12))
            oHeld.push_back(poMessage);
        for (NSerialStack::CSerialMessage* poMessage = roPool.allocate(125); poMessage != nullptr;
             poMessage = roPool.allocate(125))
            oHeld.push_back(poMessage);
        // waitUntil calls this function repeatedly. Messages taken in earlier rounds stay in the
        // list, so the count grows until the whole pool is held.
        return oHeld.size() == NSerialStack::CMessagePool::SHORT_COUNT + NSerialStack::CMessagePool::LONG_COUNT;
    }, 2000));
    auto releaseAll = [&oHeld] {
        for (NSerialStack::CSerialMessage* poMessage : oHeld)
            poMessage->release();
        // Emptying the list makes a second call harmless, which the one at the end of the test
        // relies on.
        oHeld.clear();
    };

    // Fifteen tries 100 ms apart, then the write frame is given up.
    CVariant oValue;
    oValue.setUI32(0x01020304);
    std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(m_roHandler.sendWriteFrame(0x0600, oValue));
    const std::uint64_t ui64Spent = elapsedSince(ui64Start);
    // Fifteen tries have fourteen pauses between them, and 14 times 100 ms is 1400 ms.
    EXPECT_GE(ui64Spent, 1400u);
    EXPECT_LT(ui64Spent, 2500u);
    NPlatform::sleepMs(50);
    EXPECT_TRUE(m_oData.frames().empty());

    // Messages coming back during the tries let the exchange through.
    ui64Start = NPlatform::tickMs();
    std::thread oReleaser([&] {
        // The first status request fails at about 0, 100 and 200 ms and finds a message at about
        // 300 ms, well within its fifteen tries.
        NPlatform::sleepMs(250);
        releaseAll();
    });
    EXPECT_TRUE(CDataHandler::write(0x0600, quint32(0x0A0B0C0D)));
    // Until this join oHeld belongs to the releasing thread, so the test must not touch the list
    // before it.
    oReleaser.join();
    EXPECT_GE(elapsedSince(ui64Start), 250u);
    EXPECT_EQ(m_oData.frameTypes(), (TBytes {DATA_STATUS_REQUEST, DATA_WRITE, DATA_STATUS_REQUEST}));
    EXPECT_EQ(NB::toU32(m_oData.value(0x0600)), 0x0A0B0C0Du);
    releaseAll();
}

// The cases that wait out real time-outs, kept together.
TEST_F(DataChannel, TimeOuts)
{
    // A wrong-tag answer is ignored: three requests, three waits, false.
    m_oData.setAnswerTag(0xFFF3, 0xFFF1);
    CVariant oValue(CVariant::E_TYPE_UI32);
    std::uint64_t ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(m_roHandler.readValue(0xFFF3, oValue));
    std::uint64_t ui64Spent = elapsedSince(ui64Start);
    // Each of the three attempts waits about one second. The wrong-tag answers arrive promptly but
    // must neither end a wait nor fail the read early.
    EXPECT_GE(ui64Spent, 3000u);
    EXPECT_LT(ui64Spent, 4500u);
    EXPECT_EQ(m_oData.countFrames(DATA_READ_REQUEST), 3u);
    EXPECT_EQ(oValue.getUI32(), 0u);
    // Gives the tag its proper answer again, which the late-answer case below depends on.
    m_oData.setAnswerTag(0xFFF3, 0xFFF3);

    // An answer later than one wait is taken by the next attempt: the
    // device holds it until the second request has come.
    m_oData.clearFrames();
    m_oData.setAnswersHeld(true);
    std::thread oReleaser([this] {
        (void)m_oData.waitForFrames(DATA_READ_REQUEST, 2, 10000);
        // The wait above is limited to 10 seconds and its result ignored, so the thread ends even
        // if no second request comes; the request count below would then reveal it.
        m_oData.setAnswersHeld(false);
    });
    ui64Start = NPlatform::tickMs();
    EXPECT_TRUE(m_roHandler.readValue(0xFFF3, oValue));
    ui64Spent = elapsedSince(ui64Start);
    oReleaser.join();
    EXPECT_EQ(oValue.getUI32(), 0x51584657u);
    // At least one full wait has passed, so the first attempt did run out. Together with the count
    // of two, this shows that the second attempt took the answer and no third was made.
    EXPECT_GE(ui64Spent, 1000u);
    EXPECT_EQ(m_oData.countFrames(DATA_READ_REQUEST), 2u);

    // A status answer that comes only after the wait fails the check; the
    // check asks once.
    m_oData.clearFrames();
    m_oData.setAnswersHeld(true);
    ui64Start = NPlatform::tickMs();
    EXPECT_FALSE(m_roHandler.checkStatus());
    ui64Spent = elapsedSince(ui64Start);
    // Released only after checkStatus has returned, so the answer is certain to be too late for
    // it.
    m_oData.setAnswersHeld(false);
    EXPECT_GE(ui64Spent, 1000u);
    // A status check is not repeated after a time-out, whereas a read makes up to three requests.
    EXPECT_EQ(m_oData.countFrames(DATA_STATUS_REQUEST), 1u);
}
