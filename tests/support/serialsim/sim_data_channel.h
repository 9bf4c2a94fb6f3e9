#ifndef QFT_TESTS_SERIALSIM_SIM_DATA_CHANNEL_H
#define QFT_TESTS_SERIALSIM_SIM_DATA_CHANNEL_H

#include "serialsim/simulated_device.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace NSerialSim
{

// Frame types of the data channel as the device sees them.
enum EDataFrameType : std::uint8_t
{
    DATA_WRITE = 0,
    DATA_READ_REQUEST = 1,
    DATA_READ_RESPONSE = 2,
    DATA_ERROR_NOTIFY_A = 3,
    DATA_ERROR_NOTIFY_B = 4,
    DATA_READ_REFUSED = 5,
    DATA_STATUS_REQUEST = 6,
    DATA_STATUS_RESPONSE = 7
};

// Big-endian value bytes as the device keeps and sends them; coded here on
// their own, so the program's coding is checked against an independent one.
namespace NDataBytes
{
std::vector<std::uint8_t> u8(std::uint8_t a_ui8Value);
std::vector<std::uint8_t> u16(std::uint16_t a_ui16Value);
std::vector<std::uint8_t> u32(std::uint32_t a_ui32Value);
std::vector<std::uint8_t> u64(std::uint64_t a_ui64Value);
std::vector<std::uint8_t> f32(float a_fValue);
std::vector<std::uint8_t> f64(double a_dValue);
std::vector<std::uint8_t> u16Array(const std::vector<std::uint16_t>& a_roValues);
std::vector<std::uint8_t> u32Array(const std::vector<std::uint32_t>& a_roValues);
std::vector<std::uint8_t> u64Array(const std::vector<std::uint64_t>& a_roValues);
std::vector<std::uint8_t> f32Array(const std::vector<float>& a_roValues);
// Family, number (big-endian), manufacturer.
std::vector<std::uint8_t> deviceId(std::uint8_t a_ui8Family, std::uint16_t a_ui16Number, std::uint8_t a_ui8Manufacturer);
// Major, minor, build (16 bits), revision (32 bits).
std::vector<std::uint8_t> version(std::uint8_t a_ui8Major, std::uint8_t a_ui8Minor, std::uint16_t a_ui16Build,
                                  std::uint32_t a_ui32Revision);
// Reading back what the program wrote; 0 when the bytes are too few.
std::uint32_t toU32(const std::vector<std::uint8_t>& a_roBytes, std::size_t a_uOffset = 0);
std::vector<std::uint32_t> toU32Array(const std::vector<std::uint8_t>& a_roBytes);
} // namespace NDataBytes

// One data-channel frame the device received.
struct SDataFrame
{
    std::vector<std::uint8_t> m_oBytes; // what followed the channel byte
    bool m_bAcknowledged;               // sent with an acknowledgement request

    std::uint8_t type() const { return m_oBytes.empty() ? 0xFF : m_oBytes[0]; }
    std::uint16_t tag() const;
    // The bytes after type and tag.
    std::vector<std::uint8_t> value() const;
};

// The device side of the data channel on multiplexer channel 1: a table of
// tags with their value bytes, answering read requests (response, or
// refusal for an unknown or refused tag), storing writes, and answering
// status requests with a chosen status. It can send error notifications,
// answer with a wrong tag, answer late, hold its answers until the test
// lets them go, or not answer at all, and it records every frame it
// received.
//
// Answers go out on the device thread, or from the channel's own thread
// when a delay is set or answers are held, so that neither holds up the
// link (its acknowledgements and heartbeats). Every setter may be called
// from any thread.
class CSimDataChannel : public CSimChannelHandler
{
public:
    static constexpr std::uint8_t CHANNEL = 1;
    // Identification tags, preloaded with a plausible ignition controller.
    static constexpr std::uint16_t TAG_DEVICE_ID = 0xFFFF;
    static constexpr std::uint16_t TAG_MAGIC_NUMBER = 0xFFF3;
    static constexpr std::uint16_t TAG_HARDWARE_VERSION = 0xFFF1;
    static constexpr std::uint16_t TAG_FIRMWARE_VERSION = 0xFFF0;
    static constexpr std::uint16_t TAG_BOOTLOADER_VERSION = 0xFFF2;
    static constexpr std::uint16_t TAG_USB_DEVICE_ADDRESS = 0xFFC0;
    static constexpr std::uint16_t TAG_EXTENDED_DEVICE_ID = 0xFFFE;

    // Installs itself as the device's channel 1 handler; the destructor
    // removes it again (waiting for a delivery to it still under way on the
    // device thread) and drops answers still waiting for their delay.
    explicit CSimDataChannel(CSimulatedDevice& a_roDevice);
    ~CSimDataChannel() override;
    CSimDataChannel(const CSimDataChannel&) = delete;
    CSimDataChannel& operator=(const CSimDataChannel&) = delete;

    // Tag table. A write to a known tag replaces as many bytes as the tag
    // holds; a write to an unknown tag creates it with every byte received
    // after the tag (the link pads short messages).
    void setValue(std::uint16_t a_ui16Tag, const std::vector<std::uint8_t>& a_roBytes);
    bool hasValue(std::uint16_t a_ui16Tag) const;
    std::vector<std::uint8_t> value(std::uint16_t a_ui16Tag) const;
    void removeValue(std::uint16_t a_ui16Tag);

    // Behaviour.
    // Read requests of this tag are refused (also known tags).
    void setRefused(std::uint16_t a_ui16Tag, bool a_bRefused);
    // Reads of a_ui16Tag are answered under a_ui16AnswerTag instead.
    void setAnswerTag(std::uint16_t a_ui16Tag, std::uint16_t a_ui16AnswerTag);
    // The status byte of every status response (default 0).
    void setStatus(std::uint8_t a_ui8Status);
    // After each write frame, an error notification of this type (3 or 4;
    // 0, the default, sends none) before anything else is answered.
    void setErrorAfterWrite(std::uint8_t a_ui8Type);
    // Every answer (responses, refusals, status) goes out this late.
    void setAnswerDelayMs(std::uint32_t a_ui32DelayMs);
    // While held, every answer waits, in order, and goes out only once the
    // test lets go: a test that needs the program to be waiting for an
    // answer at some point holds it there, instead of racing a delay.
    void setAnswersHeld(bool a_bHeld);
    // Read requests go unanswered.
    void setReadsSilent(bool a_bSilent);
    // Status requests go unanswered.
    void setStatusSilent(bool a_bSilent);

    // Actions, at once from the calling thread; false when nothing was sent.
    bool sendErrorNotification(std::uint8_t a_ui8Type);
    bool sendReadResponse(std::uint16_t a_ui16Tag, const std::vector<std::uint8_t>& a_roBytes);

    // Observation.
    std::vector<SDataFrame> frames() const;
    std::vector<std::uint8_t> frameTypes() const;
    std::size_t countFrames(std::uint8_t a_ui8Type) const;
    void clearFrames();
    // Waits until at least a_uCount frames of the type were received.
    bool waitForFrames(std::uint8_t a_ui8Type, std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs) const;

    void onPayload(CSimulatedDevice& a_roDevice, const std::vector<std::uint8_t>& a_oData,
                   bool a_bAcknowledged) override;

private:
    struct SPending
    {
        std::uint64_t m_ui64DueMs;
        std::vector<std::uint8_t> m_oFrame;
    };

    void answer(std::vector<std::uint8_t> a_oFrame);
    void runDelayed();

    CSimulatedDevice& m_roDevice;

    mutable std::mutex m_oMutex;
    mutable std::condition_variable m_oChanged;
    std::map<std::uint16_t, std::vector<std::uint8_t>> m_oValues;
    std::map<std::uint16_t, bool> m_oRefused;
    std::map<std::uint16_t, std::uint16_t> m_oAnswerTags;
    std::uint8_t m_ui8Status = 0;
    std::uint8_t m_ui8ErrorAfterWrite = 0;
    std::uint32_t m_ui32AnswerDelayMs = 0;
    bool m_bAnswersHeld = false;
    bool m_bReadsSilent = false;
    bool m_bStatusSilent = false;
    std::vector<SDataFrame> m_oFrames;
    std::vector<SPending> m_oPending;
    bool m_bStop = false;
    std::thread m_oDelayThread;
};

} // namespace NSerialSim

#endif
