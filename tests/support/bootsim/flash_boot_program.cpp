/*
 * Plays a whole flash session from the device's side on its own thread. run() takes the steps in
 * order: greet until answered, swap headers, agree on block size and rate, wait for the tool to
 * switch rate, then check and answer packets. The configuration steers each step and injects the
 * faults, while findings go into one record under m_oMutex, which other threads copy with
 * record(). Waits on the line poll in short slices and watch m_bStop, so stop() can join the
 * thread soon. setConfig() has to come before start(), since the thread reads the configuration
 * without a lock.
 */
#include "bootsim/flash_boot_program.h"

#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace NBootSim
{

namespace
{
// Each word holds its four letters with the first in the highest byte; put32() sends that byte
// first, so the letters appear on the line in order.
constexpr std::uint32_t MAGIC_QXFT = 0x51584654;
constexpr std::uint32_t MAGIC_KILL = 0x4B494C4C;
constexpr std::uint32_t MAGIC_QXTI = 0x51585449;
constexpr std::uint32_t MAGIC_QXFP = 0x51584650;
constexpr std::uint32_t MAGIC_QXFR = 0x51584652;

std::uint64_t nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t be32(const std::uint8_t* a_pui8Data)
{
    return (std::uint32_t(a_pui8Data[0]) << 24) | (std::uint32_t(a_pui8Data[1]) << 16) |
           (std::uint32_t(a_pui8Data[2]) << 8) | std::uint32_t(a_pui8Data[3]);
}

std::uint16_t be16(const std::uint8_t* a_pui8Data)
{
    return static_cast<std::uint16_t>((a_pui8Data[0] << 8) | a_pui8Data[1]);
}

void put32(std::vector<std::uint8_t>& a_roOut, std::uint32_t a_ui32Value)
{
    a_roOut.push_back(static_cast<std::uint8_t>(a_ui32Value >> 24));
    a_roOut.push_back(static_cast<std::uint8_t>(a_ui32Value >> 16));
    a_roOut.push_back(static_cast<std::uint8_t>(a_ui32Value >> 8));
    a_roOut.push_back(static_cast<std::uint8_t>(a_ui32Value));
}

// The boot program's own CRC-32 (reflected, 0xEDB88320), independent of the
// program's.
std::uint32_t crc32(const std::uint8_t* a_pui8Data, std::size_t a_uCount)
{
    std::uint32_t ui32Crc = 0xFFFFFFFFu;
    for (std::size_t u = 0; u < a_uCount; ++u)
    {
        ui32Crc ^= a_pui8Data[u];
        for (int iBit = 0; iBit < 8; ++iBit)
            ui32Crc = (ui32Crc >> 1) ^ (0xEDB88320u & (0u - (ui32Crc & 1u)));
    }
    return ui32Crc ^ 0xFFFFFFFFu;
}
} // namespace

CFlashBootProgram::CFlashBootProgram() = default;

// The thread uses the members, and destroying a joinable std::thread terminates the process, so it
// is joined first.
CFlashBootProgram::~CFlashBootProgram()
{
    stop();
}

void CFlashBootProgram::start()
{
    // Cleared before the thread exists, or a new run after stop() would end at once. A second
    // start() needs a stop() in between, as assigning to a joinable std::thread terminates the
    // process.
    m_bStop = false;
    m_oThread = std::thread([this] { run(); });
}

bool CFlashBootProgram::wait(std::uint32_t a_ui32TimeoutMs)
{
    std::unique_lock<std::mutex> oLock(m_oMutex);
    // Waits for m_bDone to be true, not for the thread to end: a session that broke off leaves it
    // false, and the call returns false when the time is up.
    return m_oDone.wait_for(oLock, std::chrono::milliseconds(a_ui32TimeoutMs), [this] { return m_oRecord.m_bDone; });
}

void CFlashBootProgram::stop()
{
    m_bStop = true;
    if (m_oThread.joinable())
        m_oThread.join();
}

CFlashBootProgram::SRecord CFlashBootProgram::record()
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_oRecord;
}

// Builds the 8-byte record: magic, block size with the high byte first, reserved byte, baud index.
// transferInfo(8192, 0, 5) ends in 20 00 00 05.
std::vector<std::uint8_t> CFlashBootProgram::transferInfo(std::uint16_t a_ui16BlockSize, std::uint8_t a_ui8Reserved,
                                                          std::uint8_t a_ui8BaudIndex, std::uint32_t a_ui32Magic)
{
    std::vector<std::uint8_t> oRecord;
    put32(oRecord, a_ui32Magic);
    oRecord.push_back(static_cast<std::uint8_t>(a_ui16BlockSize >> 8));
    oRecord.push_back(static_cast<std::uint8_t>(a_ui16BlockSize));
    oRecord.push_back(a_ui8Reserved);
    oRecord.push_back(a_ui8BaudIndex);
    return oRecord;
}

std::uint32_t CFlashBootProgram::rateOfIndex(std::uint8_t a_ui8Index)
{
    static const std::uint32_t s_aui32Rates[] = {2400, 9600, 19200, 38400, 57600, 115200};
    // Index 5 gives 115200; an index past the table gives 0.
    return a_ui8Index < 6 ? s_aui32Rates[a_ui8Index] : 0;
}

void CFlashBootProgram::pace(std::size_t a_uBytes)
{
    if (!m_oConfig.m_bPaced)
        return;
    const std::uint32_t ui32Rate = m_oPty.baudRate();
    // Also keeps the division below from dividing by zero.
    if (ui32Rate == 0)
        return;
    // Ten bit times per byte: start, eight data bits, stop.
    const std::uint64_t ui64Us = static_cast<std::uint64_t>(a_uBytes) * 10u * 1000000u / ui32Rate;
    std::this_thread::sleep_for(std::chrono::microseconds(ui64Us));
}

// Has no time limit of its own: it returns false just when a stop came before all the bytes, so a
// silent tool holds the session here until stop().
bool CFlashBootProgram::readExact(std::uint8_t* a_pui8Buffer, std::size_t a_uCount)
{
    std::size_t uDone = 0;
    while (uDone < a_uCount && !m_bStop)
    {
        pollfd oPoll {m_oPty.masterHandle(), POLLIN, 0};
        // The 20 ms limit bounds how long a stop goes unnoticed.
        const int iReady = ::poll(&oPoll, 1, 20);
        if (iReady <= 0 || (oPoll.revents & POLLIN) == 0)
            continue;
        const ssize_t iRead = ::read(m_oPty.masterHandle(), a_pui8Buffer + uDone, a_uCount - uDone);
        if (iRead > 0)
        {
            // A pty delivers at once, so the line time of the bytes is slept off after the read.
            pace(static_cast<std::size_t>(iRead));
            uDone += static_cast<std::size_t>(iRead);
        }
    }
    return uDone == a_uCount;
}

bool CFlashBootProgram::writeAll(const std::vector<std::uint8_t>& a_oData)
{
    if (!m_oConfig.m_bPaced)
        return m_oPty.write(a_oData);
    // Paced: in small pieces, each after its line time.
    for (std::size_t u = 0; u < a_oData.size(); u += 16)
    {
        const std::size_t uCount = std::min<std::size_t>(16, a_oData.size() - u);
        pace(uCount);
        if (!m_oPty.write(a_oData.data() + u, uCount))
            return false;
    }
    return true;
}

// Returns true once "QXFT" is heard and false just on a stop. Greetings go out from the same loop
// that listens, so an answer can come between any two of them.
bool CFlashBootProgram::greet()
{
    std::vector<std::uint8_t> oGreeting;
    put32(oGreeting, m_oConfig.m_ui32Greeting);
    std::vector<std::uint8_t> oHeard;
    std::uint32_t ui32Kills = 0;
    bool bStarted = m_oConfig.m_ui32KillsBeforeStart == 0;
    bool bFirst = true;
    // Zero makes the first greeting due as soon as bStarted is true.
    std::uint64_t ui64Next = 0;
    while (!m_bStop)
    {
        if (bStarted && nowMs() >= ui64Next)
        {
            if (bFirst && m_oConfig.m_bStrayByteFirst)
                m_oPty.write(std::vector<std::uint8_t> {0x55});
            bFirst = false;
            writeAll(oGreeting);
            ui64Next = nowMs() + m_oConfig.m_ui32GreetingIntervalMs;
        }
        std::uint8_t ui8Byte = 0;
        pollfd oPoll {m_oPty.masterHandle(), POLLIN, 0};
        if (::poll(&oPoll, 1, 5) <= 0 || (oPoll.revents & POLLIN) == 0)
            continue;
        // One byte at a time, so nothing after "QXFT" is taken here; the tool's header stays on
        // the line for readExact().
        if (::read(m_oPty.masterHandle(), &ui8Byte, 1) != 1)
            continue;
        oHeard.push_back(ui8Byte);
        const std::size_t uSize = oHeard.size();
        // Compares the last four bytes heard, so a word is found at any offset, whatever came
        // before it.
        if (uSize >= 4 && be32(&oHeard[uSize - 4]) == MAGIC_KILL)
        {
            {
                std::lock_guard<std::mutex> oLock(m_oMutex);
                m_oRecord.m_oKillTimesMs.push_back(nowMs());
            }
            // Kills are counted just until the start: with a setting of 2, the second "KILL" makes
            // 2 >= 2 and the next round greets. Later ones still get a time in the record.
            bStarted = bStarted || ++ui32Kills >= m_oConfig.m_ui32KillsBeforeStart;
        }
        if (uSize >= 4 && be32(&oHeard[uSize - 4]) == MAGIC_QXFT)
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            // All but the answer itself: "KILLKILLQXFT" stores the first 8 bytes.
            m_oRecord.m_oBeforeAnswer.assign(oHeard.begin(), oHeard.end() - 4);
            m_oRecord.m_bAnswered = true;
            return true;
        }
    }
    return false;
}

// Both sides agree when the tool sends back exactly the record last sent to it. Any other answer
// is a counter-offer and gets a new record, so the exchange goes on until one is echoed or a stop
// comes. The outputs are set just on true.
bool CFlashBootProgram::negotiate(std::uint8_t* a_pui8BaudIndex, std::uint16_t* a_pui16BlockSize)
{
    std::vector<std::uint8_t> oSent = m_oConfig.m_oTransferInfo;
    // The false result makes run() end the session without m_bDone.
    if (m_oConfig.m_bSilentTransferInfo || oSent.size() != 8)
        return false;
    writeAll(oSent);
    bool bCounterAnswered = false;
    while (!m_bStop)
    {
        std::uint8_t aui8Answer[8] = {};
        if (!readExact(aui8Answer, 8))
            return false;
        std::vector<std::uint8_t> oAnswer(aui8Answer, aui8Answer + 8);
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            m_oRecord.m_oTransferInfoReceived.push_back(oAnswer);
        }
        if (oAnswer == oSent)
        {
            // A record with another magic may be sent on purpose; its echo settles nothing, so a
            // valid one follows and must be echoed in turn.
            if (be32(aui8Answer) != MAGIC_QXTI)
            {
                // An echoed bad record: now the real one.
                oSent = transferInfo(8192, 0, 5);
                writeAll(oSent);
                continue;
            }
            *a_pui16BlockSize = be16(&aui8Answer[4]);
            *a_pui8BaudIndex = aui8Answer[7];
            return true;
        }
        // A counter-offer: answer with the chosen record, or accept it.
        oSent = (!bCounterAnswered && m_oConfig.m_oCounterAnswer.size() == 8) ? m_oConfig.m_oCounterAnswer : oAnswer;
        bCounterAnswered = true;
        writeAll(oSent);
    }
    return false;
}

// Builds 20 bytes: magic, CRC, two 16-bit values of 8, address and status.
std::vector<std::uint8_t> CFlashBootProgram::response(std::uint32_t a_ui32Address, std::uint32_t a_ui32Status) const
{
    std::vector<std::uint8_t> oResponse;
    put32(oResponse, MAGIC_QXFR);
    // Holds the place of the CRC, which is filled in last.
    put32(oResponse, 0);
    oResponse.push_back(0);
    oResponse.push_back(8);
    oResponse.push_back(0);
    oResponse.push_back(8);
    put32(oResponse, m_oConfig.m_bWrongAddressInResponse ? a_ui32Address + 1 : a_ui32Address);
    put32(oResponse, a_ui32Status);
    // Covers bytes 8 to 19, so it is taken after the address and status are in; a wrong address on
    // purpose still carries a matching CRC.
    std::uint32_t ui32Crc = crc32(&oResponse[8], 12);
    if (m_oConfig.m_bBadResponseCrc)
        ui32Crc ^= 0x1;
    oResponse[4] = static_cast<std::uint8_t>(ui32Crc >> 24);
    oResponse[5] = static_cast<std::uint8_t>(ui32Crc >> 16);
    oResponse[6] = static_cast<std::uint8_t>(ui32Crc >> 8);
    oResponse[7] = static_cast<std::uint8_t>(ui32Crc);
    return oResponse;
}

// Sends the opening response, then reads, checks and answers packets until the expected offset
// passes the end of the file. Findings are recorded packet by packet, so a session that is stopped
// midway keeps those so far.
void CFlashBootProgram::transfer(std::uint16_t a_ui16BlockSize)
{
    if (m_oConfig.m_bNoFirstResponse)
        return;
    std::vector<std::uint8_t> oFirst = m_oConfig.m_oNoiseBeforeFirstResponse;
    const std::vector<std::uint8_t> oReady = response(0, 0);
    // Noise and response go out together, so the tool has to find the response inside the stream.
    oFirst.insert(oFirst.end(), oReady.begin(), oReady.end());
    writeAll(oFirst);
    const std::uint64_t ui64Start = nowMs();
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        m_oRecord.m_bFirstResponseSent = true;
        m_oRecord.m_ui32RateAtFirstResponse = m_oPty.baudRate();
    }
    // A packet spends 12 bytes on its head and 4 on the address: a block of 8192 carries 8176
    // bytes of file. A file of 20000 bytes then takes three packets, at 0, 8176 and 16352.
    const std::uint32_t ui32Chunk = a_ui16BlockSize - 16u;
    std::uint32_t ui32Expected = 0;
    std::uint32_t ui32Count = 0;
    const std::size_t uFileSize = m_oConfig.m_oFile.size();
    while (!m_bStop && ui32Expected < uFileSize)
    {
        std::uint8_t aui8Head[12] = {};
        if (!readExact(aui8Head, 12))
            return;
        SPacketRecord oPacket;
        oPacket.m_ui16PayloadLength = be16(&aui8Head[10]);
        oPacket.m_ui32Size = 12u + oPacket.m_ui16PayloadLength;
        std::vector<std::uint8_t> oBytes(aui8Head, aui8Head + 12);
        // Grows to the size the head announces before the payload is read in behind it; the CRC
        // below needs both in one piece.
        oBytes.resize(oPacket.m_ui32Size);
        if (oPacket.m_ui16PayloadLength > 0 && !readExact(&oBytes[12], oPacket.m_ui16PayloadLength))
            return;
        ++ui32Count;
        const bool bMagic = be32(aui8Head) == MAGIC_QXFP;
        // The CRC runs from byte 8 to the end, so it covers the length fields but not the magic or
        // itself.
        oPacket.m_bCrcOk = bMagic && be16(&aui8Head[8]) == 8 && be32(&aui8Head[4]) == crc32(&oBytes[8], oPacket.m_ui32Size - 8);
        oPacket.m_bSizeOk = oPacket.m_ui32Size <= a_ui16BlockSize;
        // A payload too short for an address gets 0xFFFFFFFF, which fails the address check.
        oPacket.m_ui32Address = oPacket.m_ui16PayloadLength >= 4 ? be32(&oBytes[12]) : 0xFFFFFFFFu;
        oPacket.m_bAddressOk = oPacket.m_ui32Address == ui32Expected;
        const std::size_t uData = oPacket.m_ui16PayloadLength >= 4 ? oPacket.m_ui16PayloadLength - 4u : 0;
        // The address is tested first, so the file is not indexed with an offset that was not
        // expected.
        oPacket.m_bDataOk = oPacket.m_bAddressOk && oPacket.m_ui32Address + uData <= uFileSize &&
                            std::memcmp(&oBytes[16], &m_oConfig.m_oFile[oPacket.m_ui32Address], uData) == 0;
        const bool bGood = oPacket.m_bCrcOk && oPacket.m_bSizeOk && oPacket.m_bAddressOk && oPacket.m_bDataOk;
        // 0 accepts, 2 reports a failed check, and 1 is the injected fault. The injected status
        // leaves bGood alone, so a good packet is stored even when it is answered with 1.
        std::uint32_t ui32Status = bGood ? 0 : 2;
        if (m_oConfig.m_bStatusOnEveryPacket || m_oConfig.m_ui32StatusOnPacket == ui32Count)
            ui32Status = 1;
        oPacket.m_ui32AnsweredStatus = ui32Status;
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            if (bGood && oPacket.m_ui32Address != 0xFFFFFFFFu)
            {
                std::vector<std::uint8_t>& roMemory = m_oRecord.m_oMemory;
                // Memory just grows, and gaps read 0xFF: if packet 1 is bad and packet 2 good at
                // 8176, bytes 0 to 8175 stay 0xFF.
                if (roMemory.size() < oPacket.m_ui32Address + uData)
                    roMemory.resize(oPacket.m_ui32Address + uData, 0xFF);
                std::memcpy(&roMemory[oPacket.m_ui32Address], &oBytes[16], uData);
            }
            m_oRecord.m_oPackets.push_back(oPacket);
        }
        // Moves on even after a bad packet, so the same packet sent again would fail the address
        // check.
        ui32Expected += ui32Chunk;
        // With 2, packets 1 and 2 are answered; from the third on they are still checked and
        // recorded, but get no response.
        if (m_oConfig.m_iSilentAfterPacket >= 0 && ui32Count > static_cast<std::uint32_t>(m_oConfig.m_iSilentAfterPacket))
            continue;
        writeAll(response(oPacket.m_ui32Address, ui32Status));
    }
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // Set just when the loop ends; leaving early, in the middle of a packet, keeps the 0.
    m_oRecord.m_ui64TransferMs = nowMs() - ui64Start;
}

void CFlashBootProgram::run()
{
    if (!greet())
        return;
    bool bDone = false;
    std::uint8_t aui8Header[48] = {};
    // The tool's 48 bytes are awaited even when the configured header is shorter. An empty one
    // skips the rest and leaves m_bDone false.
    if (!m_oConfig.m_oDeviceHeader.empty() && writeAll(m_oConfig.m_oDeviceHeader) && readExact(aui8Header, 48))
    {
        const bool bDeclined = be32(aui8Header) == MAGIC_KILL;
        {
            std::lock_guard<std::mutex> oLock(m_oMutex);
            m_oRecord.m_oToolHeader.assign(aui8Header, aui8Header + 48);
            m_oRecord.m_bDeclined = bDeclined;
        }
        std::uint8_t ui8BaudIndex = 0;
        std::uint16_t ui16BlockSize = 0;
        if (bDeclined || m_oConfig.m_bStopAfterHeader)
        {
            bDone = true;
        }
        else if (negotiate(&ui8BaudIndex, &ui16BlockSize) && ui16BlockSize > 16)
        {
            // Both sides switch after the echo: the first response goes out
            // once the tool's end runs at the new rate.
            const std::uint32_t ui32Rate = rateOfIndex(ui8BaudIndex);
            // Without a time limit: a tool that does not switch keeps the thread here until
            // stop().
            while (!m_bStop && m_oPty.baudRate() != ui32Rate)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            transfer(ui16BlockSize);
            // Also true when m_bNoFirstResponse made transfer() return at once.
            bDone = !m_bStop;
        }
    }
    std::lock_guard<std::mutex> oLock(m_oMutex);
    // Changed under the mutex that wait() checks it with, so the wake-up cannot be missed.
    m_oRecord.m_bDone = bDone;
    m_oDone.notify_all();
}

} // namespace NBootSim
