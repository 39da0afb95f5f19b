/*
 * Finds this device's IPv4 addresses in two ways: by walking the interface list, and by connecting
 * a UDP socket to a probe address and asking which local address the system gave it. Both ways go
 * through function pointers kept in file-level globals, which the setters replace and a null
 * restores. The interface walk writes text into fixed slots that a helper turns into strings.
 * GetLocalIP falls back on that list when the route lookup fails, and HavePublicAddress classifies
 * the list's last entry.
 */
#include "runtime/network/LocalAddresses.h"

#include "runtime/core/log/Log.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
bool SystemInterfaces(std::vector<LocalInterface>& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* it = list; it != nullptr; it = it->ifa_next)
    {
        LocalInterface entry;
        entry.name = it->ifa_name != nullptr ? it->ifa_name : "";
        entry.up = (it->ifa_flags & IFF_UP) != 0;
        // ifa_addr may be null for an interface without an address, so it is tested before the
        // family. The sockaddr_in cast below holds only for AF_INET.
        entry.hasIPv4 = it->ifa_addr != nullptr && it->ifa_addr->sa_family == AF_INET;
        if (entry.hasIPv4)
            entry.address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr;
        out.push_back(entry);
    }
    // The entries hold their own copies of name and address, so nothing in out points into the
    // freed list.
    freeifaddrs(list);
    return true;
}

int RouteOpen()
{
    return socket(AF_INET, SOCK_DGRAM, 0);
}
int RouteConnect(int fd, const sockaddr_in& to)
{
    return connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
}
int RouteLocalAddress(int fd, sockaddr_in& out)
{
    socklen_t length = sizeof(out);
    return getsockname(fd, reinterpret_cast<sockaddr*>(&out), &length);
}
void RouteClose(int fd)
{
    close(fd);
}

const LocalRouteSockets kSystemRouteSockets = {RouteOpen, RouteConnect, RouteLocalAddress, RouteClose};
LocalInterfaceLister gLister = nullptr;
const LocalRouteSockets* gRouteSockets = &kSystemRouteSockets;
// A documentation-range address: any non-local destination makes the system
// choose the default route's interface, and a connected UDP socket sends
// nothing.
std::string gProbeAddress = "198.51.100.1";

void ReportAddressError(const char* what)
{
    LogStringFormat(kLogModeError, 0, "%s: %s", what, strerror(errno));
}

bool InAddressRange(uint32_t a, uint32_t low, uint32_t high)
{
    return a >= low && a <= high;
}

uint32_t DottedAddress(int a, int b, int c, int d)
{
    return (uint32_t(a) << 24) | (uint32_t(b) << 16) | (uint32_t(c) << 8) | uint32_t(d);
}
} // namespace

void SetLocalInterfaceLister(LocalInterfaceLister lister)
{
    gLister = lister;
}

void SetLocalRouteSockets(const LocalRouteSockets* sockets)
{
    gRouteSockets = sockets != nullptr ? sockets : &kSystemRouteSockets;
}

void SetLocalRouteProbeAddress(const std::string& address)
{
    gProbeAddress = address;
}

const std::string& GetLocalRouteProbeAddress()
{
    return gProbeAddress;
}

int GetLocalIPv4Addresses(char (&buffer)[kMaxLocalIPv4Addresses * kLocalIPv4SlotSize])
{
    // The buffer is an array reference, so sizeof is the full 160 bytes and not a pointer's size.
    memset(buffer, 0, sizeof(buffer));
    std::vector<LocalInterface> interfaces;
    if (!(gLister != nullptr ? gLister : SystemInterfaces)(interfaces))
    {
        ReportAddressError("Error getting interface addresses");
        return 0;
    }
    int count = 0;
    for (const LocalInterface& entry : interfaces)
    {
        // Tested before the write, so the last slot used is number 9, bytes 144 to 159.
        if (count >= kMaxLocalIPv4Addresses)
            break;
        if (!entry.up || !entry.hasIPv4)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &entry.address, text, sizeof(text)) == nullptr)
        {
            printf("%s: inet_ntop failed!\n", entry.name.c_str());
            continue;
        }
        if (strcmp(text, "127.0.0.1") == 0)
            continue;
        memcpy(buffer + count * kLocalIPv4SlotSize, text, strnlen(text, kLocalIPv4SlotSize - 1));
        ++count;
    }
    return count;
}

std::vector<std::string> GetLocalIPv4AddressList()
{
    char buffer[kMaxLocalIPv4Addresses * kLocalIPv4SlotSize];
    int count = GetLocalIPv4Addresses(buffer);
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i)
        list.emplace_back(buffer + i * kLocalIPv4SlotSize, strnlen(buffer + i * kLocalIPv4SlotSize, kLocalIPv4SlotSize));
    return list;
}

std::string GetLocalIP()
{
    std::string result = "0.0.0.0";
    int fd = gRouteSockets->open();
    // 0 is a valid descriptor (a process may have closed its standard input).
    if (fd < 0)
    {
        ReportAddressError("GetLocalIP: Error setting socket");
        return result;
    }
    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(80);
    // A probe text that is not dotted IPv4 stops here without a connect call and takes the same
    // fallback as a failed connect.
    bool connected = inet_pton(AF_INET, gProbeAddress.c_str(), &probe.sin_addr) == 1 && gRouteSockets->connect(fd, probe) == 0;
    if (!connected)
        ReportAddressError("GetLocalIP: Error during connect");
    else
    {
        sockaddr_in local{};
        if (gRouteSockets->localAddress(fd, local) == 0)
        {
            char text[INET_ADDRSTRLEN] = {};
            // This branch returns, so it closes the descriptor itself; the failing paths close it
            // once at the end.
            gRouteSockets->close(fd);
            if (inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) != nullptr)
                return text;
            return result;
        }
        ReportAddressError("GetLocalIP: Error using getsockname");
    }
    std::vector<std::string> list = GetLocalIPv4AddressList();
    gRouteSockets->close(fd);
    return list.empty() ? result : list.front();
}

bool IsPublicIPv4(uint32_t a)
{
    if (InAddressRange(a, DottedAddress(10, 0, 0, 1), DottedAddress(10, 255, 255, 254)) ||
        InAddressRange(a, DottedAddress(169, 254, 0, 1), DottedAddress(169, 254, 255, 254)) ||
        InAddressRange(a, DottedAddress(172, 16, 0, 1), DottedAddress(172, 31, 255, 254)) ||
        InAddressRange(a, DottedAddress(192, 168, 0, 1), DottedAddress(192, 168, 255, 254)))
        return false;
    return a != DottedAddress(127, 0, 0, 1);
}

bool HavePublicAddress()
{
    std::vector<std::string> list = GetLocalIPv4AddressList();
    if (list.empty())
        return false;
    in_addr address{};
    if (inet_pton(AF_INET, list.back().c_str(), &address) != 1)
        return false;
    // inet_pton stores network order, while the range test needs host order.
    return IsPublicIPv4(ntohl(address.s_addr));
}
