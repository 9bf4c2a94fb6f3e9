#ifndef QFT_TESTS_BOOTSIM_FLASH_PHASES_H
#define QFT_TESTS_BOOTSIM_FLASH_PHASES_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bootsim/boot_phase.h"

namespace NBootSim
{

class CBootProgram;

// The flash phases of the boot program, after the header exchange: the
// "QXTI" transfer information, the rate switch, the first "QXFR" and a
// "QXFR" response to every "QXFP" packet, with faults to inject.
struct SFlashOptions
{
    // The first record, and the answer to a counter-offer (empty: take the
    // tool's offer by sending it back). A record with a bad magic that the
    // tool echoes is followed by a good one (8192, 0, 5).
    std::vector<std::uint8_t> m_oTransferInfo;
    std::vector<std::uint8_t> m_oCounterAnswer;
    bool m_bSilentTransferInfo = false;
    // A boot program that keeps talking in place of the negotiation. Its
    // record (8192, 0, 5) is read out of step: the line lost the first six
    // bytes of one, so every 8 bytes the tool reads begin six bytes into
    // one of its records (outOfStepRecord()), none is a record, and each
    // is echoed.
    enum ETalk
    {
        E_TALK_NONE,
        E_TALK_ANSWER_EVERY_ECHO, // its record again for every 8 bytes that come back, with a lead
        E_TALK_WITHOUT_PAUSE,     // its records back to back, whatever comes back
        E_TALK_NOW_AND_THEN       // one byte of its records every 20 ms
    };
    ETalk m_eTalk = E_TALK_NONE;
    // Then it falls silent: a tool that its talk holds up holds a test up
    // no longer than this.
    std::uint32_t m_ui32TalkMs = 3000;
    // The file the tool should send, header included: packets are checked
    // against it.
    std::vector<std::uint8_t> m_oFile;
    // Faults of the transfer.
    std::vector<std::uint8_t> m_oNoiseBeforeFirstResponse;
    // Given: noise bytes (0x00) without a pause before the first response,
    // until this holds or m_ui32TalkMs have passed.
    std::function<bool()> m_oNoiseUntil;
    bool m_bNoFirstResponse = false;
    bool m_bBadResponseCrc = false;           // every response
    std::uint32_t m_ui32StatusOnPacket = 0;   // status 1 on packet n (from 1); 0: none
    bool m_bStatusOnEveryPacket = false;
    bool m_bWrongAddressInResponse = false;   // every response
    int m_iSilentAfterPacket = -1;            // packets 1..n answered, then silence; -1: never
    // Reads and writes take their time at the tool's line rate (rate / 10
    // bytes per second).
    bool m_bPaced = false;
};

// One "QXFP" packet as the boot program received it, and what it found.
struct SPacketRecord
{
    std::uint32_t m_ui32Size = 0; // 12 + payload length
    std::uint16_t m_ui16PayloadLength = 0;
    std::uint32_t m_ui32Address = 0;
    bool m_bCrcOk = false;     // over bytes 8 to 12 + L - 1
    bool m_bSizeOk = false;    // no larger than the block size
    bool m_bAddressOk = false; // the offset of its data in the file
    bool m_bDataOk = false;    // the data equal the file there
    std::uint32_t m_ui32AnsweredStatus = 0;
};

struct SFlashRecord
{
    std::vector<std::vector<std::uint8_t>> m_oTransferInfoReceived; // the tool's records, in order
    std::uint64_t m_ui64BytesTalked = 0; // sent by a talking boot program (m_eTalk)
    bool m_bNoiseEndedByCondition = false; // m_oNoiseUntil held before the time ran out
    bool m_bAgreed = false;
    std::uint16_t m_ui16BlockSize = 0;
    std::uint8_t m_ui8BaudIndex = 0;
    bool m_bFirstResponseSent = false;
    std::uint32_t m_ui32RateAtFirstResponse = 0;
    std::vector<SPacketRecord> m_oPackets;
    // The flash: the data of every packet that passed its checks, at its
    // address.
    std::vector<std::uint8_t> m_oMemory;
    // From the first "QXFP" byte read to the last response sent, in us.
    std::uint64_t m_ui64TransferUs = 0;
    bool m_bDone = false;               // the whole file came
};

// Holds the options and what the flash phases record; the phases it makes
// refer to it, so it must outlive the boot program that runs them.
class CFlashSession
{
public:
    explicit CFlashSession(SFlashOptions a_oOptions);

    // The transfer-information phase, then the transfer phase.
    void addFlashPhases(CBootProgram& a_roProgram);
    // A phase that only listens until the tool has written "KILL" a_uCount
    // times (a boot program that starts after the tool's first "KILL").
    static std::unique_ptr<CBootPhase> waitForKills(std::size_t a_uCount);
    // A phase for a boot program that shares its line with the running
    // firmware: it reads nothing until a_oReady() holds (the firmware was
    // commanded into its reset), then calls a_oHandOver (the firmware leaves
    // the line) and the next phases play the line.
    static std::unique_ptr<CBootPhase> takeOverLine(std::function<bool()> a_oReady, std::function<void()> a_oHandOver);

    SFlashRecord record() const;
    const SFlashOptions& options() const { return m_oOptions; }

    // A record for tests: magic (default "QXTI"), block size, reserved, baud
    // index.
    static std::vector<std::uint8_t> transferInfo(std::uint16_t a_ui16BlockSize, std::uint8_t a_ui8Reserved,
                                                  std::uint8_t a_ui8BaudIndex,
                                                  std::uint32_t a_ui32Magic = 0x51585449);
    static std::uint32_t rateOfIndex(std::uint8_t a_ui8Index);
    // The 8 bytes the tool reads from a talking boot program: the last two
    // of its record and the first six of the next.
    static std::vector<std::uint8_t> outOfStepRecord();

private:
    friend class CTransferInfoPhase;
    friend class CTalkPhase;
    friend class CTransferPhase;

    SFlashOptions m_oOptions;
    mutable std::mutex m_oMutex;
    SFlashRecord m_oRecord;
};

} // namespace NBootSim

#endif
