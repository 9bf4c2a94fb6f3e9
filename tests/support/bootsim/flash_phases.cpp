/*
 * Plays the device's end of a flash transfer as phases run one after another on a simulated line,
 * with faults a test can choose. The options lead either to a phase that merely talks, or to a
 * negotiation followed by the transfer. The negotiation leaves block size and baud index in the
 * session's record, where the transfer picks them up. The phases read the options without a lock,
 * as nothing here changes them after construction, but touch the record under the session's mutex,
 * since a test may copy it meanwhile. Loops that wait on the line also watch isStopped().
 */
#include "bootsim/flash_phases.h"

#include "bootsim/boot_line.h"
#include "bootsim/boot_program.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace NBootSim
{

namespace
{
constexpr std::uint32_t MAGIC_QXTI = 0x51585449;
constexpr std::uint32_t MAGIC_QXFP = 0x51584650;
constexpr std::uint32_t MAGIC_QXFR = 0x51584652;
constexpr std::size_t TRANSFER_INFO_LENGTH = 8;
constexpr std::size_t PACKET_HEAD_LENGTH = 12;
// Bytes of a record the line lost before a talking boot program is read.
constexpr std::size_t OUT_OF_STEP_BYTES = 6;
constexpr std::uint32_t NOW_AND_THEN_MS = 20;
// A boot program that talks without a pause offers the line this much at a
// time, as fast as the line takes it, so that the tool never finds it idle.
constexpr std::size_t FLOOD_CHUNK = 512;
// Records a boot program that answers every echo keeps on the line ahead of
// the echoes: while it waits for the next echo, or the machine keeps it off
// its processor for a while, the tool still has a record to read.
constexpr std::size_t ECHO_LEAD_RECORDS = 8192;

// Steady clock, so the difference of two readings is not upset when the wall clock is set; a
// single reading means nothing.
std::uint64_t nowUs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t be32(const std::uint8_t* a_pui8Data)
{
    // Each byte is widened before its shift: as a plain int, a first byte of 0x80 or more would be
    // shifted into the sign bit.
    return (std::uint32_t(a_pui8Data[0]) << 24) | (std::uint32_t(a_pui8Data[1]) << 16) |
           (std::uint32_t(a_pui8Data[2]) << 8) | std::uint32_t(a_pui8Data[3]);
}

std::uint16_t be16(const std::uint8_t* a_pui8Data)
{
    return static_cast<std::uint16_t>((a_pui8Data[0] << 8) | a_pui8Data[1]);
}

void put32(std::vector<std::uint8_t>& a_roOut, std::uint32_t a_ui32Value)
{
    // Highest byte first, whatever the host's byte order: 0x51585449 is appended as 51 58 54 49.
    for (int iShift = 24; iShift >= 0; iShift -= 8)
        a_roOut.push_back(static_cast<std::uint8_t>(a_ui32Value >> iShift));
}

// The boot program's own CRC-32 (reflected, 0xEDB88320), apart from the
// program's.
std::uint32_t crc32(const std::uint8_t* a_pui8Data, std::size_t a_uCount)
{
    std::uint32_t ui32Crc = 0xFFFFFFFFu;
    for (std::size_t u = 0; u < a_uCount; ++u)
    {
        ui32Crc ^= a_pui8Data[u];
        // The subtraction gives a mask of all ones for a set lowest bit and zero otherwise, so the
        // polynomial is mixed in without a branch.
        for (int iBit = 0; iBit < 8; ++iBit)
            ui32Crc = (ui32Crc >> 1) ^ (0xEDB88320u & (0u - (ui32Crc & 1u)));
    }
    return ui32Crc ^ 0xFFFFFFFFu;
}

// The line time of a_uBytes at the tool's rate: ten bit times a byte.
void pace(CBootLine& a_roLine, bool a_bPaced, std::size_t a_uBytes)
{
    const std::uint32_t ui32Rate = a_roLine.rate();
    if (!a_bPaced || ui32Rate == 0 || a_uBytes == 0)
        return;
    // Worked out in 64 bits, since 1024 bytes already give 10240000000; at 115200 baud that is
    // 88888 us. The check above keeps a rate of 0 out of the division.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uint64_t(a_uBytes) * 10u * 1000000u / ui32Rate));
}

// Exactly a_uCount bytes, or fewer when the line was stopped. *a_pui64FirstUs,
// if given, is set to when the first of them was read (before its line time).
std::vector<std::uint8_t> readExact(CBootLine& a_roLine, std::size_t a_uCount, bool a_bPaced,
                                    std::uint64_t* a_pui64FirstUs = nullptr)
{
    std::vector<std::uint8_t> oBytes;
    while (oBytes.size() < a_uCount && !a_roLine.isStopped())
    {
        // Asks for no more than is missing, so that bytes of the next record stay on the line for
        // the next call. The short wait lets the loop look at isStopped() again.
        const std::vector<std::uint8_t> oMore = a_roLine.read(a_uCount - oBytes.size(), 20);
        if (a_pui64FirstUs != nullptr && oBytes.empty() && !oMore.empty())
            *a_pui64FirstUs = nowUs();
        pace(a_roLine, a_bPaced, oMore.size());
        oBytes.insert(oBytes.end(), oMore.begin(), oMore.end());
    }
    return oBytes;
}

void writePaced(CBootLine& a_roLine, bool a_bPaced, const std::vector<std::uint8_t>& a_roBytes)
{
    if (!a_bPaced)
    {
        a_roLine.write(a_roBytes);
        return;
    }
    // The line time of a slice passes before it is written, so the tool sees the bytes arrive
    // gradually: 40 bytes go out as 16, 16 and 8.
    for (std::size_t u = 0; u < a_roBytes.size(); u += 16)
    {
        const std::size_t uCount = std::min<std::size_t>(16, a_roBytes.size() - u);
        pace(a_roLine, true, uCount);
        a_roLine.write(std::vector<std::uint8_t>(a_roBytes.begin() + static_cast<long>(u),
                                                 a_roBytes.begin() + static_cast<long>(u + uCount)));
    }
}

class CWaitForKillsPhase : public CBootPhase
{
public:
    explicit CWaitForKillsPhase(std::size_t a_uCount) : m_uCount(a_uCount) {}

    EPhaseResult run(CBootLine& a_roLine, SBootSession&, std::mutex&) override
    {
        std::vector<std::uint8_t> oHeard;
        std::size_t uKills = 0;
        // With a count of 0 nothing is read. The count is checked between reads, so further kills
        // in the last read are swallowed with it.
        while (uKills < m_uCount && !a_roLine.isStopped())
        {
            const std::vector<std::uint8_t> oBytes = a_roLine.read(64, 10);
            oHeard.insert(oHeard.end(), oBytes.begin(), oBytes.end());
            long lAt = 0;
            while ((lAt = findText(oHeard, "KILL")) >= 0)
            {
                ++uKills;
                // Drops everything up to the end of the match, so that the same "KILL" is not
                // counted twice.
                oHeard.erase(oHeard.begin(), oHeard.begin() + lAt + 4);
            }
            // Three bytes are the longest unfinished "KILL": of "xxKIL" this keeps "KIL", which an
            // "L" in the next read completes.
            if (oHeard.size() > 3)
                oHeard.erase(oHeard.begin(), oHeard.end() - 3);
        }
        return a_roLine.isStopped() ? E_PHASE_END : E_PHASE_NEXT;
    }

private:
    std::size_t m_uCount;
};
// Both functions must be set, as calling an empty std::function throws. They run on the phase's
// own thread, and the phase takes no lock around them.
class CTakeOverLinePhase : public CBootPhase
{
public:
    CTakeOverLinePhase(std::function<bool()> a_oReady, std::function<void()> a_oHandOver)
        : m_oReady(std::move(a_oReady)), m_oHandOver(std::move(a_oHandOver))
    {
    }

    EPhaseResult run(CBootLine& a_roLine, SBootSession&, std::mutex&) override
    {
        // The line belongs to the firmware until then: nothing is read.
        while (!m_oReady() && !a_roLine.isStopped())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The wait also ends on a stop, and then the line must not be handed over.
        if (a_roLine.isStopped())
            return E_PHASE_END;
        // Has to return before the phase ends, because the next phase may use the line at once.
        m_oHandOver();
        return E_PHASE_NEXT;
    }

private:
    std::function<bool()> m_oReady;
    std::function<void()> m_oHandOver;
};
} // namespace

// The negotiation: the device's record, echoes and counter-offers, until the
// tool sends back what the device sent last.
class CTransferInfoPhase : public CBootPhase
{
public:
    explicit CTransferInfoPhase(CFlashSession& a_roSession) : m_roSession(a_roSession) {}

    EPhaseResult run(CBootLine& a_roLine, SBootSession&, std::mutex&) override
    {
        const SFlashOptions& roOptions = m_roSession.m_oOptions;
        std::vector<std::uint8_t> oSent = roOptions.m_oTransferInfo;
        // A record that is not 8 bytes long, the empty default included, counts as silence too:
        // what the tool sends is read and dropped until the stop.
        if (roOptions.m_bSilentTransferInfo || oSent.size() != TRANSFER_INFO_LENGTH)
        {
            while (!a_roLine.isStopped())
                (void)a_roLine.read(256, 10);
            return E_PHASE_END;
        }
        writePaced(a_roLine, roOptions.m_bPaced, oSent);
        bool bCounterAnswered = false;
        while (!a_roLine.isStopped())
        {
            // Answers are cut into groups of eight from the first byte on, with no search for a
            // magic, so one stray byte shifts all that follow.
            const std::vector<std::uint8_t> oAnswer = readExact(a_roLine, TRANSFER_INFO_LENGTH, roOptions.m_bPaced);
            if (oAnswer.size() < TRANSFER_INFO_LENGTH)
                break;
            {
                // The lock must end with this block: the same mutex is taken again below on
                // agreement, and writePaced may sleep.
                std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
                m_roSession.m_oRecord.m_oTransferInfoReceived.push_back(oAnswer);
            }
            // With (8192, 0, 5) sent, (4096, 0, 5) back and no answer configured, the tool's offer
            // becomes oSent and goes out again; once the tool returns it, the two are equal and
            // 4096 is agreed.
            if (oAnswer == oSent)
            {
                if (be32(oAnswer.data()) != MAGIC_QXTI)
                {
                    // Its bad record came back; now a good one.
                    oSent = CFlashSession::transferInfo(8192, 0, 5);
                    writePaced(a_roLine, roOptions.m_bPaced, oSent);
                    continue;
                }
                std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
                m_roSession.m_oRecord.m_bAgreed = true;
                // Bytes 4 and 5 hold the block size, byte 7 the baud index: 20 00 00 05 gives 8192
                // and index 5.
                m_roSession.m_oRecord.m_ui16BlockSize = be16(&oAnswer[4]);
                m_roSession.m_oRecord.m_ui8BaudIndex = oAnswer[7];
                // A packet spends 16 bytes on head and address, so a smaller or equal block leaves
                // no room for data and CTransferPhase could not step through the file. The
                // agreement stays recorded even then.
                return m_roSession.m_oRecord.m_ui16BlockSize > 16 ? E_PHASE_NEXT : E_PHASE_END;
            }
            // A counter-offer: the chosen answer, else the offer taken.
            oSent = (!bCounterAnswered && roOptions.m_oCounterAnswer.size() == TRANSFER_INFO_LENGTH)
                        ? roOptions.m_oCounterAnswer
                        : oAnswer;
            // The configured answer goes out once at most; later offers are taken as they come.
            bCounterAnswered = true;
            writePaced(a_roLine, roOptions.m_bPaced, oSent);
        }
        return E_PHASE_END;
    }

private:
    CFlashSession& m_roSession;
};

// Talk instead of a negotiation (SFlashOptions::m_eTalk), then silence;
// every 8 bytes that come back are recorded, the last ones also after a
// stop.
class CTalkPhase : public CBootPhase
{
public:
    explicit CTalkPhase(CFlashSession& a_roSession) : m_roSession(a_roSession) {}

    EPhaseResult run(CBootLine& a_roLine, SBootSession&, std::mutex&) override
    {
        const SFlashOptions& roOptions = m_roSession.m_oOptions;
        const std::vector<std::uint8_t> oRecord = CFlashSession::transferInfo(8192, 0, 5);
        {
            // Growing from nothing, the record would stop the answers for
            // its copies.
            std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
            m_roSession.m_oRecord.m_oTransferInfoReceived.reserve(1u << 16);
        }
        // What the line left of the record whose head it lost.
        std::vector<std::uint8_t> oPending(oRecord.begin() + OUT_OF_STEP_BYTES, oRecord.end());
        // Limits the talk alone; listening goes on afterwards until the stop.
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(roOptions.m_ui32TalkMs);
        const auto bTalking = [&a_roLine, &oEnd] {
            return !a_roLine.isStopped() && std::chrono::steady_clock::now() < oEnd;
        };
        switch (roOptions.m_eTalk)
        {
        // The lead makes 2 + 8192 * 8 = 65538 bytes. After that one record is added for 8 bytes
        // echoed, so the supply holds as long as the tool echoes what it reads.
        case SFlashOptions::E_TALK_ANSWER_EVERY_ECHO:
            for (std::size_t u = 0; u < ECHO_LEAD_RECORDS; ++u)
                oPending.insert(oPending.end(), oRecord.begin(), oRecord.end());
            while (bTalking())
            {
                offer(a_roLine, oPending);
                for (std::size_t uEchoes = hear(a_roLine.readAvailable(4096)); uEchoes > 0; --uEchoes)
                    oPending.insert(oPending.end(), oRecord.begin(), oRecord.end());
            }
            break;
        case SFlashOptions::E_TALK_WITHOUT_PAUSE:
            while (bTalking())
            {
                // Whole records are appended behind the rest, so a partial write does not change
                // the alignment: 2 bytes left over grow to 2 + 64 * 8 = 514.
                while (oPending.size() < FLOOD_CHUNK)
                    oPending.insert(oPending.end(), oRecord.begin(), oRecord.end());
                offer(a_roLine, oPending);
                hear(a_roLine.readAvailable(4096));
            }
            break;
        case SFlashOptions::E_TALK_NOW_AND_THEN:
            while (bTalking())
            {
                if (oPending.empty())
                    oPending = oRecord;
                send(a_roLine, std::vector<std::uint8_t>(oPending.begin(), oPending.begin() + 1));
                oPending.erase(oPending.begin());
                // This read is also the pause between two bytes, and takes in echoes meanwhile.
                hear(a_roLine.read(4096, NOW_AND_THEN_MS));
            }
            break;
        case SFlashOptions::E_TALK_NONE:
            break;
        }
        while (!a_roLine.isStopped())
            hear(a_roLine.read(4096, 10));
        // Picks up as much as 1 MiB that the loop's last read left on the line, so that echoes
        // sent just before the stop are not missed.
        hear(a_roLine.readAvailable(1 << 20));
        return E_PHASE_END;
    }

private:
    void send(CBootLine& a_roLine, const std::vector<std::uint8_t>& a_roBytes)
    {
        if (a_roLine.write(a_roBytes))
            talked(a_roBytes.size());
    }

    // As much of a_roPending as the line takes within 1 ms; the rest stays.
    void offer(CBootLine& a_roLine, std::vector<std::uint8_t>& a_roPending)
    {
        const std::size_t uWritten = a_roLine.writeSome(a_roPending.data(), a_roPending.size(), 1);
        // What was not written stays at the front, so the stream goes on without a gap.
        a_roPending.erase(a_roPending.begin(), a_roPending.begin() + static_cast<long>(uWritten));
        talked(uWritten);
    }

    void talked(std::size_t a_uBytes)
    {
        std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
        m_roSession.m_oRecord.m_ui64BytesTalked += a_uBytes;
    }

    // Takes in what came back; returns how many 8-byte groups it completed.
    std::size_t hear(const std::vector<std::uint8_t>& a_roBytes)
    {
        // Bytes short of a group wait in m_oHeard for the next call: 13 bytes give one group and
        // leave 5, and 3 more complete the second.
        m_oHeard.insert(m_oHeard.end(), a_roBytes.begin(), a_roBytes.end());
        std::size_t uGroups = 0;
        std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
        for (; m_oHeard.size() >= TRANSFER_INFO_LENGTH; ++uGroups)
        {
            const auto oGroupEnd = m_oHeard.begin() + static_cast<long>(TRANSFER_INFO_LENGTH);
            m_roSession.m_oRecord.m_oTransferInfoReceived.emplace_back(m_oHeard.begin(), oGroupEnd);
            m_oHeard.erase(m_oHeard.begin(), oGroupEnd);
        }
        return uGroups;
    }

    CFlashSession& m_roSession;
    std::vector<std::uint8_t> m_oHeard;
};

// The rate switch, the first response and the packets.
class CTransferPhase : public CBootPhase
{
public:
    explicit CTransferPhase(CFlashSession& a_roSession) : m_roSession(a_roSession) {}

    EPhaseResult run(CBootLine& a_roLine, SBootSession&, std::mutex&) override
    {
        const SFlashOptions& roOptions = m_roSession.m_oOptions;
        std::uint16_t ui16BlockSize = 0;
        std::uint32_t ui32Rate = 0;
        {
            // Copied out, so that the mutex is free during the waits that follow.
            std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
            ui16BlockSize = m_roSession.m_oRecord.m_ui16BlockSize;
            // An index above 5 gives 0, and the wait below then lasts until the line reports a
            // rate of 0 or is stopped.
            ui32Rate = CFlashSession::rateOfIndex(m_roSession.m_oRecord.m_ui8BaudIndex);
        }
        // Both sides switch after the echo: the first response goes out once
        // the tool's end runs at the new rate.
        while (!a_roLine.isStopped() && a_roLine.rate() != ui32Rate)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (roOptions.m_bNoFirstResponse)
        {
            while (!a_roLine.isStopped())
                (void)a_roLine.read(4096, 10);
            return E_PHASE_END;
        }
        if (roOptions.m_oNoiseUntil)
            sendNoise(a_roLine);
        // Noise and response form one run of bytes, so the tool has to find the response right
        // behind the noise.
        std::vector<std::uint8_t> oFirst = roOptions.m_oNoiseBeforeFirstResponse;
        const std::vector<std::uint8_t> oReady = response(0, 0);
        oFirst.insert(oFirst.end(), oReady.begin(), oReady.end());
        writePaced(a_roLine, roOptions.m_bPaced, oFirst);
        std::uint64_t ui64FirstPacketUs = 0;
        std::uint64_t ui64LastResponseUs = 0;
        {
            std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
            // Set after the write, so whoever sees the flag knows that the response was already
            // given to the line.
            m_roSession.m_oRecord.m_bFirstResponseSent = true;
            m_roSession.m_oRecord.m_ui32RateAtFirstResponse = a_roLine.rate();
        }

        // 12 bytes of head and 4 of address come off the block: 8192 leaves 8176 for data. The
        // negotiation lets no block of 16 or less through, which would give 0 or wrap.
        const std::uint32_t ui32Chunk = ui16BlockSize - 16u;
        const std::vector<std::uint8_t>& roFile = roOptions.m_oFile;
        std::uint32_t ui32Expected = 0;
        std::uint32_t ui32Count = 0;
        // A file of 20000 bytes with chunks of 8176 takes packets at 0, 8176 and 16352; the next
        // address, 24528, is past the end. An empty file takes none.
        while (!a_roLine.isStopped() && ui32Expected < roFile.size())
        {
            std::vector<std::uint8_t> oBytes = readExact(a_roLine, PACKET_HEAD_LENGTH, roOptions.m_bPaced,
                                                         ui32Count == 0 ? &ui64FirstPacketUs : nullptr);
            if (oBytes.size() < PACKET_HEAD_LENGTH)
                return E_PHASE_END;
            SPacketRecord oPacket;
            // The length is needed before the CRC can be checked, because the CRC covers the
            // payload too.
            oPacket.m_ui16PayloadLength = be16(&oBytes[10]);
            oPacket.m_ui32Size = PACKET_HEAD_LENGTH + oPacket.m_ui16PayloadLength;
            const std::vector<std::uint8_t> oPayload =
                readExact(a_roLine, oPacket.m_ui16PayloadLength, roOptions.m_bPaced);
            if (oPayload.size() < oPacket.m_ui16PayloadLength)
                return E_PHASE_END;
            oBytes.insert(oBytes.end(), oPayload.begin(), oPayload.end());
            ++ui32Count;

            // Also false for a wrong magic or when bytes 8 and 9 do not hold 8. The CRC starts at
            // byte 8, behind the magic and its own field.
            oPacket.m_bCrcOk = be32(oBytes.data()) == MAGIC_QXFP && be16(&oBytes[8]) == 8 &&
                               be32(&oBytes[4]) == crc32(&oBytes[8], oBytes.size() - 8);
            // The head counts towards the block: with 8192 the largest payload is 8180.
            oPacket.m_bSizeOk = oPacket.m_ui32Size <= ui16BlockSize;
            // A payload under 4 bytes holds no address; 0xFFFFFFFF is then recorded and answered,
            // and the address check fails.
            const bool bHasAddress = oPacket.m_ui16PayloadLength >= 4;
            oPacket.m_ui32Address = bHasAddress ? be32(&oBytes[12]) : 0xFFFFFFFFu;
            oPacket.m_bAddressOk = bHasAddress && oPacket.m_ui32Address == ui32Expected;
            const std::size_t uData = bHasAddress ? oPacket.m_ui16PayloadLength - 4u : 0;
            // The order matters: a matching address lies inside the file by the loop's condition,
            // and the end is checked before memcmp reads that far.
            oPacket.m_bDataOk = oPacket.m_bAddressOk && oPacket.m_ui32Address + uData <= roFile.size() &&
                                std::memcmp(&oBytes[16], &roFile[oPacket.m_ui32Address], uData) == 0;
            const bool bGood = oPacket.m_bCrcOk && oPacket.m_bSizeOk && oPacket.m_bAddressOk && oPacket.m_bDataOk;
            // As a device would: a packet that fails a check is refused.
            std::uint32_t ui32Status = bGood ? 0 : 2;
            // Packets count from 1, so the default 0 matches none. An injected status also
            // replaces a 2, but leaves bGood alone: good data still reach the memory.
            if (roOptions.m_bStatusOnEveryPacket || roOptions.m_ui32StatusOnPacket == ui32Count)
                ui32Status = 1;
            oPacket.m_ui32AnsweredStatus = ui32Status;
            {
                std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
                if (bGood)
                {
                    std::vector<std::uint8_t>& roMemory = m_roSession.m_oRecord.m_oMemory;
                    // The fill shows up where a packet was refused: without the one at 8176, the
                    // packet at 16352 leaves 0xFF in the bytes between.
                    if (roMemory.size() < oPacket.m_ui32Address + uData)
                        roMemory.resize(oPacket.m_ui32Address + uData, 0xFF);
                    std::memcpy(&roMemory[oPacket.m_ui32Address], &oBytes[16], uData);
                }
                // Recorded before the response goes out, so a test that has seen the response
                // finds the packet here.
                m_roSession.m_oRecord.m_oPackets.push_back(oPacket);
            }
            // Moves on after a refused packet too, so the next one is expected at the following
            // address and a repeat would fail the address check.
            ui32Expected += ui32Chunk;
            // The sign is checked before the cast, which would turn -1 into 4294967295. With 2,
            // the third packet is still checked and recorded but gets no response.
            if (roOptions.m_iSilentAfterPacket >= 0 &&
                ui32Count > static_cast<std::uint32_t>(roOptions.m_iSilentAfterPacket))
                continue;
            writePaced(a_roLine, roOptions.m_bPaced, response(oPacket.m_ui32Address, ui32Status));
            ui64LastResponseUs = nowUs();
        }
        std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
        // With no response sent the last time is 0, and the unsigned difference would wrap. A stop
        // in the middle of a packet returns earlier and leaves the duration at 0.
        m_roSession.m_oRecord.m_ui64TransferUs =
            ui64LastResponseUs > ui64FirstPacketUs ? ui64LastResponseUs - ui64FirstPacketUs : 0;
        // Says that the loop reached the end of the file without a stop; whether the packets
        // passed stands in their own records.
        m_roSession.m_oRecord.m_bDone = !a_roLine.isStopped();
        return E_PHASE_NEXT;
    }

private:
    // Bytes that never continue "QXFR", as fast as the line takes them.
    void sendNoise(CBootLine& a_roLine)
    {
        const SFlashOptions& roOptions = m_roSession.m_oOptions;
        const std::vector<std::uint8_t> oNoise(FLOOD_CHUNK, 0x00);
        const auto oEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(roOptions.m_ui32TalkMs);
        bool bHeld = false;
        // The condition is asked before the time, so bHeld keeps its latest answer, and one that
        // holds just at the deadline still counts. The count from writeSome is not needed, since
        // the noise bytes are all alike.
        while (!a_roLine.isStopped() && !(bHeld = roOptions.m_oNoiseUntil()) &&
               std::chrono::steady_clock::now() < oEnd)
            (void)a_roLine.writeSome(oNoise.data(), oNoise.size(), 1);
        std::lock_guard<std::mutex> oLock(m_roSession.m_oMutex);
        m_roSession.m_oRecord.m_bNoiseEndedByCondition = bHeld;
    }

    std::vector<std::uint8_t> response(std::uint32_t a_ui32Address, std::uint32_t a_ui32Status) const
    {
        const SFlashOptions& roOptions = m_roSession.m_oOptions;
        std::vector<std::uint8_t> oResponse;
        put32(oResponse, MAGIC_QXFR);
        // Holds the place of the CRC, which covers the bytes behind it and is filled in at the
        // end.
        put32(oResponse, 0);
        oResponse.insert(oResponse.end(), {0, 8, 0, 8});
        // Falsified before the CRC is taken, so the CRC still fits and the address is the only
        // thing wrong.
        put32(oResponse, roOptions.m_bWrongAddressInResponse ? a_ui32Address + 1 : a_ui32Address);
        put32(oResponse, a_ui32Status);
        // Covers bytes 8 to 19 of the 20: the two 16-bit fields, the address and the status.
        std::uint32_t ui32Crc = crc32(&oResponse[8], 12);
        if (roOptions.m_bBadResponseCrc)
            ui32Crc ^= 0x1;
        // Highest byte first again: i = 0 shifts by 24 and fills byte 4, i = 3 fills byte 7.
        for (int i = 0; i < 4; ++i)
            oResponse[4 + i] = static_cast<std::uint8_t>(ui32Crc >> (24 - 8 * i));
        return oResponse;
    }

    CFlashSession& m_roSession;
};

CFlashSession::CFlashSession(SFlashOptions a_oOptions) : m_oOptions(std::move(a_oOptions))
{
}

void CFlashSession::addFlashPhases(CBootProgram& a_roProgram)
{
    if (m_oOptions.m_eTalk != SFlashOptions::E_TALK_NONE)
    {
        // It never agrees: nothing follows.
        a_roProgram.addPhase(std::make_unique<CTalkPhase>(*this));
        return;
    }
    // The order is fixed: the transfer phase reads the block size and baud index that the first
    // one stores.
    a_roProgram.addPhase(std::make_unique<CTransferInfoPhase>(*this));
    a_roProgram.addPhase(std::make_unique<CTransferPhase>(*this));
}

std::unique_ptr<CBootPhase> CFlashSession::waitForKills(std::size_t a_uCount)
{
    return std::make_unique<CWaitForKillsPhase>(a_uCount);
}

std::unique_ptr<CBootPhase> CFlashSession::takeOverLine(std::function<bool()> a_oReady,
                                                        std::function<void()> a_oHandOver)
{
    return std::make_unique<CTakeOverLinePhase>(std::move(a_oReady), std::move(a_oHandOver));
}

SFlashRecord CFlashSession::record() const
{
    // The copy is made under the lock, so the caller gets a consistent state that later packets do
    // not change.
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_oRecord;
}

std::vector<std::uint8_t> CFlashSession::transferInfo(std::uint16_t a_ui16BlockSize, std::uint8_t a_ui8Reserved,
                                                      std::uint8_t a_ui8BaudIndex, std::uint32_t a_ui32Magic)
{
    std::vector<std::uint8_t> oRecord;
    // For (8192, 0, 5) and the default magic the bytes are 51 58 54 49 20 00 00 05.
    put32(oRecord, a_ui32Magic);
    oRecord.push_back(static_cast<std::uint8_t>(a_ui16BlockSize >> 8));
    oRecord.push_back(static_cast<std::uint8_t>(a_ui16BlockSize));
    oRecord.push_back(a_ui8Reserved);
    oRecord.push_back(a_ui8BaudIndex);
    return oRecord;
}

std::vector<std::uint8_t> CFlashSession::outOfStepRecord()
{
    const std::vector<std::uint8_t> oRecord = transferInfo(8192, 0, 5);
    // From that record this makes 00 05 51 58 54 49 20 00.
    std::vector<std::uint8_t> oRead(oRecord.begin() + OUT_OF_STEP_BYTES, oRecord.end());
    oRead.insert(oRead.end(), oRecord.begin(), oRecord.begin() + OUT_OF_STEP_BYTES);
    return oRead;
}

std::uint32_t CFlashSession::rateOfIndex(std::uint8_t a_ui8Index)
{
    static const std::uint32_t s_aui32Rates[] = {2400, 9600, 19200, 38400, 57600, 115200};
    // Index 5 gives 115200; larger ones give 0 and do not read past the table.
    return a_ui8Index < 6 ? s_aui32Rates[a_ui8Index] : 0;
}

} // namespace NBootSim
