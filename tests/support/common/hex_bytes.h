#ifndef QFT_TESTS_SUPPORT_COMMON_HEX_BYTES_H
#define QFT_TESTS_SUPPORT_COMMON_HEX_BYTES_H

#include <QtGlobal>

#include <sstream>
#include <string>
#include <vector>

namespace NTestSupport
{

// "02 10 FE" -> {0x02, 0x10, 0xFE}: expected bytes written as a reader sees
// them in a trace. Tokens are hexadecimal and separated by white space.
inline std::vector<quint8> hexBytes(const std::string& a_roHex)
{
    std::vector<quint8> oBytes;
    std::istringstream oStream(a_roHex);
    std::string oToken;
    while (oStream >> oToken)
        oBytes.push_back(static_cast<quint8>(std::stoul(oToken, nullptr, 16)));
    return oBytes;
}

} // namespace NTestSupport

#endif
