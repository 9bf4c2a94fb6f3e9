#ifndef QFT_TESTS_BOOTSIM_FLASH_BOOT_PROGRAM_H
#define QFT_TESTS_BOOTSIM_FLASH_BOOT_PROGRAM_H

#include "serialsim/pseudo_terminal.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NBootSim
{

// One "QXFP" packet as the boot program received it, and what it found.
struct SPacketRecord
{
    std::uint32_t m_ui32Size = 0;          // 12 + payload length
    std::uint16_t m_ui16PayloadLength = 0;
    std::uint32_t m_ui32Address = 0;
    bool m_bCrcOk = false;
    bool m_bSizeOk = false;    // no larger than the block size
    bool m_bAddressOk = false; // the offset of its data in the file
    bool m_bDataOk = false;    // the data equal the file there
    std::uint32_t m_ui32AnsweredStatus = 0;
};

// The device's boot program for a whole serial flash, played on the master
// of a real pseudo-terminal: greeting until "QXFT", its 48-byte header, the
// tool's header, the "QXTI" records, the rate switch, the first "QXFR" and a
// "QXFR" response to every "QXFP" packet, with faults to inject. It stores the
// packets' data in a memory at their addresses.
//
// Configure before start(); read the records after wait() or stop(). Its own
// thread plays the line.
class CFlashBootProgram
{
public:
    struct SConfig
    {
        std::uint32_t m_ui32Greeting = 0x5158424C;     // "QXBL"; "BLUP" for the updater
        std::uint32_t m_ui32GreetingIntervalMs = 1000; // repeated until "QXFT"
        std::uint32_t m_ui32KillsBeforeStart = 0;      // silent until the tool's n-th "KILL"
        bool m_bStrayByteFirst = false;                // one byte before the first greeting
        std::vector<std::uint8_t> m_oDeviceHeader;     // sent after "QXFT"; 48 bytes, or fewer to fall silent
        bool m_bStopAfterHeader = false;               // the session ends after the tool's header
        // Transfer information: the first record, and the answer to a
        // counter-offer (empty: accept the tool's offer by echoing it).
        std::vector<std::uint8_t> m_oTransferInfo;
        std::vector<std::uint8_t> m_oCounterAnswer;
        bool m_bSilentTransferInfo = false;            // no record at all
        // The file the tool should send, header included: packets are checked
        // against it.
        std::vector<std::uint8_t> m_oFile;
        // Faults of the transfer.
        std::vector<std::uint8_t> m_oNoiseBeforeFirstResponse;
        bool m_bNoFirstResponse = false;
        bool m_bBadResponseCrc = false;                // on every response
        std::uint32_t m_ui32StatusOnPacket = 0;        // status other than 0 on packet n (1-based), 0: none
        bool m_bStatusOnEveryPacket = false;
        bool m_bWrongAddressInResponse = false;        // on every response
        int m_iSilentAfterPacket = -1;                 // answer packets 1..n, then silence; -1: never
        // Pace reads and writes at the line rate (rate / 10 bytes per second).
        bool m_bPaced = false;
    };

    struct SRecord
    {
        std::vector<std::uint8_t> m_oBeforeAnswer;     // what the tool wrote before "QXFT" came (KILLs, ...)
        std::vector<std::uint64_t> m_oKillTimesMs;     // steady clock, when each "KILL" was complete
        bool m_bAnswered = false;                       // "QXFT" seen
        std::vector<std::uint8_t> m_oToolHeader;       // 48 bytes
        bool m_bDeclined = false;                       // the tool's header began "KILL"
        std::vector<std::vector<std::uint8_t>> m_oTransferInfoReceived;
        std::uint32_t m_ui32RateAtFirstResponse = 0;
        bool m_bFirstResponseSent = false;
        std::vector<SPacketRecord> m_oPackets;
        std::vector<std::uint8_t> m_oMemory;            // the flash, written at packet addresses
        std::uint64_t m_ui64TransferMs = 0;             // first response to last packet answered
        bool m_bDone = false;                           // the session ran to its end
    };

    CFlashBootProgram();
    ~CFlashBootProgram();
    CFlashBootProgram(const CFlashBootProgram&) = delete;
    CFlashBootProgram& operator=(const CFlashBootProgram&) = delete;

    bool isValid() const { return m_oPty.isValid(); }
    const std::string& portPath() const { return m_oPty.slavePath(); }
    NSerialSim::CPseudoTerminal& pty() { return m_oPty; }

    void setConfig(const SConfig& a_roConfig) { m_oConfig = a_roConfig; }
    void start();
    // Waits until the session ended by itself (or the time is up).
    bool wait(std::uint32_t a_ui32TimeoutMs);
    void stop();
    SRecord record();

    // Record helpers for tests.
    static std::vector<std::uint8_t> transferInfo(std::uint16_t a_ui16BlockSize, std::uint8_t a_ui8Reserved,
                                                  std::uint8_t a_ui8BaudIndex, std::uint32_t a_ui32Magic = 0x51585449);
    static std::uint32_t rateOfIndex(std::uint8_t a_ui8Index);

private:
    void run();
    bool readExact(std::uint8_t* a_pui8Buffer, std::size_t a_uCount);
    bool writeAll(const std::vector<std::uint8_t>& a_oData);
    void pace(std::size_t a_uBytes);
    bool greet();
    bool negotiate(std::uint8_t* a_pui8BaudIndex, std::uint16_t* a_pui16BlockSize);
    void transfer(std::uint16_t a_ui16BlockSize);
    std::vector<std::uint8_t> response(std::uint32_t a_ui32Address, std::uint32_t a_ui32Status) const;

    NSerialSim::CPseudoTerminal m_oPty;
    SConfig m_oConfig;
    std::mutex m_oMutex;
    std::condition_variable m_oDone;
    SRecord m_oRecord;
    std::atomic<bool> m_bStop {false};
    std::thread m_oThread;
};

} // namespace NBootSim

#endif
