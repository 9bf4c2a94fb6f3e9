#ifndef QFT_TESTS_BOOTSIM_BOOT_LINE_H
#define QFT_TESTS_BOOTSIM_BOOT_LINE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace NSerialSim
{
class CPseudoTerminal;
}

namespace NBootSim
{

// One byte on the line, as the boot program saw it.
struct SLineByte
{
    std::uint64_t m_ui64TimeUs = 0; // since the line was made
    bool m_bFromTool = false;       // false: sent by the boot program
    std::uint8_t m_ui8Byte = 0;
    // The line rate the tool's end had when the byte was written or read
    // here (0 unknown). A tool that closes its port at once may have its
    // old settings back by the time its last bytes are read.
    std::uint32_t m_ui32Rate = 0;
};

// The boot program's end of the line: the pty master, with every byte in
// either direction recorded. Reading and writing belong to the boot
// program's thread; the record may be read from any thread.
class CBootLine
{
public:
    explicit CBootLine(NSerialSim::CPseudoTerminal& a_roPty);
    CBootLine(const CBootLine&) = delete;
    CBootLine& operator=(const CBootLine&) = delete;

    // Writes the bytes in one write.
    bool write(const std::vector<std::uint8_t>& a_roBytes);
    bool write(const std::string& a_roText) { return write(std::vector<std::uint8_t>(a_roText.begin(), a_roText.end())); }

    // Writes as many of the bytes as the line takes within a_ui32TimeoutMs
    // and returns that count; a full line never holds the thread longer, so
    // a boot program that floods the line still ends soon after stop().
    std::size_t writeSome(const std::uint8_t* a_pui8Bytes, std::size_t a_uCount, std::uint32_t a_ui32TimeoutMs);

    // Reads what arrives within a_ui32TimeoutMs, at most a_uMax bytes; it
    // returns as soon as a_uMax bytes came. Returns early when stop() was
    // called.
    std::vector<std::uint8_t> read(std::size_t a_uMax, std::uint32_t a_ui32TimeoutMs);
    // What has already arrived, at most a_uMax bytes, without waiting; also
    // after stop(), so that a phase can take in what the tool wrote last.
    std::vector<std::uint8_t> readAvailable(std::size_t a_uMax);

    // The tool's line rate now (0 unknown).
    std::uint32_t rate() const;

    void stop() { m_bStop.store(true); }
    bool isStopped() const { return m_bStop.load(); }

    std::vector<SLineByte> record() const;
    // The bytes of one direction, in order.
    std::vector<std::uint8_t> bytesFromTool() const;
    std::vector<std::uint8_t> bytesToTool() const;

private:
    void note(const std::uint8_t* a_pui8Bytes, std::size_t a_uCount, bool a_bFromTool);
    // One read() of the master, of no more than a_roData still lacks of
    // a_uMax; what came is noted and appended. False when nothing came.
    bool readChunk(std::size_t a_uMax, std::vector<std::uint8_t>& a_roData);

    NSerialSim::CPseudoTerminal& m_roPty;
    std::uint64_t m_ui64StartUs;
    std::atomic<bool> m_bStop {false};
    mutable std::mutex m_oMutex;
    // Not a vector: a record of millions of bytes grows without a copy
    // that would hold up the boot program's next answer by milliseconds.
    std::deque<SLineByte> m_oRecord;
};

} // namespace NBootSim

#endif
