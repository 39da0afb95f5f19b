// This device's IPv4 addresses straight from the system's sockets (not the
// networking kit): the interface list, the address the system would send
// from, and whether any of them is public.
#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <vector>

// One interface as the system lists it; `hasIPv4` false for other families.
struct LocalInterface
{
    std::string name;
    bool up = false;
    bool hasIPv4 = false;
    in_addr address{};
};

// Lists the interfaces; false when the system cannot. Tests feed their own.
typedef bool (*LocalInterfaceLister)(std::vector<LocalInterface>& out);
void SetLocalInterfaceLister(LocalInterfaceLister lister); // null: the system's getifaddrs

// The socket calls GetLocalIP makes; tests replace them to reach every path.
struct LocalRouteSockets
{
    int (*open)();                                        // an IPv4 UDP socket
    int (*connect)(int fd, const sockaddr_in& to);        // 0 on success
    int (*localAddress)(int fd, sockaddr_in& out);        // getsockname; 0 on success
    void (*close)(int fd);
};
void SetLocalRouteSockets(const LocalRouteSockets* sockets); // null: the system's

// The public address a UDP socket is connected to so that the system picks
// the outgoing interface (connecting sends nothing). Dotted IPv4 text.
void SetLocalRouteProbeAddress(const std::string& address);
const std::string& GetLocalRouteProbeAddress();

const int kMaxLocalIPv4Addresses = 10;
const int kLocalIPv4SlotSize = 16;

// Clears the 160-byte buffer and writes up to 10 zero-padded 16-character
// dotted addresses of interfaces that are up, loopback excluded. Returns the
// count.
int GetLocalIPv4Addresses(char (&buffer)[kMaxLocalIPv4Addresses * kLocalIPv4SlotSize]);
std::vector<std::string> GetLocalIPv4AddressList();

// The address the system would send from, else the first listed, else
// "0.0.0.0".
std::string GetLocalIP();
// Decided by the last listed address: private, link-local and loopback
// ranges are not public; no address is not public.
bool HavePublicAddress();
bool IsPublicIPv4(uint32_t hostOrderAddress);
