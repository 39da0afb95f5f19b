// Addresses, GUIDs and the clock.
#include "platform/net/NetTypes.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qnet
{
std::string SystemAddress::ToString(bool withPort) const
{
    in_addr in;
    in.s_addr = ip;
    char text[INET_ADDRSTRLEN + 8];
    if (inet_ntop(AF_INET, &in, text, INET_ADDRSTRLEN) == nullptr)
        text[0] = 0;
    std::string result(text);
    if (withPort)
        result += ":" + std::to_string(port);
    return result;
}

bool SystemAddress::FromString(const char* host, uint16_t portNumber)
{
    if (host == nullptr || host[0] == 0)
        return false;
    in_addr in;
    if (inet_pton(AF_INET, host, &in) == 1)
    {
        ip = in.s_addr;
        port = portNumber;
        return true;
    }
    // Not a dotted address, so the resolver is asked, which may block; the first IPv4 answer is
    // taken and the fields are written once it is there.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr)
        return false;
    ip = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    port = portNumber;
    freeaddrinfo(found);
    return true;
}

std::string Guid::ToString() const
{
    char text[24];
    snprintf(text, sizeof(text), "%" PRIu64, g);
    return text;
}

bool Guid::FromString(const char* text)
{
    // The conversion below would skip leading blanks and accept a sign, turning "-1" into 2^64 -
    // 1, so the text must start with a digit.
    if (text == nullptr || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    // strtoull leaves errno alone on success, so an old ERANGE would refuse a good value.
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    // Past 2^64 - 1 the conversion saturates to the unassigned GUID: refused.
    if (end == nullptr || *end != 0 || errno == ERANGE)
        return false;
    g = value;
    return true;
}

uint64_t GetTimeMS()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 5 s and 250000000 ns give 5250.
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void SleepMS(uint32_t milliseconds)
{
    // The nanosecond part must stay below one second: 1500 ms become 1 s and 500000000 ns. A
    // signal can end the sleep early.
    timespec wait{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}
} // namespace qnet
