// Local addresses over injected interface lists and route sockets, and the
// ping worker through its socket seam (a socket that never answers, one that
// fails to open) and, where the system permits ICMP sockets, over loopback.
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/Ping.h"
#include "runtime/network/tests/NetTestSupport.h"

#include "platform/net/NetTypes.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace pingtests
{
namespace
{
std::vector<LocalInterface> gInterfaces;
bool gListFails = false;

bool FakeLister(std::vector<LocalInterface>& out)
{
    out = gInterfaces;
    return !gListFails;
}

using nettest::Interface;
using nettest::Logged;

uint32_t HostOrder(const char* address)
{
    in_addr a{};
    inet_pton(AF_INET, address, &a);
    return ntohl(a.s_addr);
}

class LocalAddressesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gInterfaces.clear();
        gListFails = false;
        nettest::RecordedLog().clear();
        SetLocalInterfaceLister(FakeLister);
        SetLogEntryHandler(nettest::RecordLog);
    }
    void TearDown() override
    {
        SetLocalInterfaceLister(nullptr);
        SetLocalRouteSockets(nullptr);
        SetLogEntryHandler(nullptr);
    }
};

TEST_F(LocalAddressesTest, ListSkipsDownLoopbackAndOtherFamiliesAndStopsAtTen)
{
    LocalInterface v6;
    v6.name = "v6";
    v6.up = true;
    gInterfaces = {Interface("lo", "127.0.0.1"), Interface("down", "10.9.9.9", false), v6,
                   Interface("eth0", "255.255.255.255")};
    for (int i = 0; i < 12; ++i)
        gInterfaces.push_back(Interface("x", ("10.0.0." + std::to_string(i + 1)).c_str()));
    char buffer[kMaxLocalIPv4Addresses * kLocalIPv4SlotSize];
    memset(buffer, 0x7F, sizeof(buffer));
    ASSERT_EQ(GetLocalIPv4Addresses(buffer), 10);
    EXPECT_STREQ(buffer, "255.255.255.255"); // the longest text still ends inside its slot
    EXPECT_STREQ(buffer + 9 * kLocalIPv4SlotSize, "10.0.0.9");
    for (size_t i = strlen("10.0.0.9"); i < size_t(kLocalIPv4SlotSize); ++i)
        EXPECT_EQ(buffer[9 * kLocalIPv4SlotSize + i], 0);

    gListFails = true;
    EXPECT_EQ(GetLocalIPv4Addresses(buffer), 0);
    EXPECT_TRUE(Logged("Error getting interface addresses"));
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(LocalAddressesTest, PublicAddressIsDecidedByTheLastListedOne)
{
    gInterfaces = {Interface("a", "192.168.1.5"), Interface("b", "203.0.113.7")};
    EXPECT_TRUE(HavePublicAddress());
    gInterfaces = {Interface("b", "203.0.113.7"), Interface("a", "192.168.1.5")};
    EXPECT_FALSE(HavePublicAddress());
    gInterfaces.clear();
    EXPECT_FALSE(HavePublicAddress());

    struct Case
    {
        const char* address;
        bool isPublic;
    };
    const Case cases[] = {
        {"9.255.255.255", true},    {"10.0.0.1", false},       {"10.255.255.254", false}, {"11.0.0.0", true},
        {"172.15.255.255", true},   {"172.16.0.1", false},     {"172.31.255.254", false}, {"172.32.0.0", true},
        {"192.167.255.255", true},  {"192.168.0.1", false},    {"192.168.255.254", false}, {"192.169.0.0", true},
        {"169.253.255.255", true},  {"169.254.0.1", false},    {"169.254.255.254", false}, {"169.255.0.0", true},
        {"127.0.0.1", false},       {"127.0.0.2", true},       {"203.0.113.7", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPublicIPv4(HostOrder(c.address)), c.isPublic) << c.address;
}

struct RouteScript
{
    int descriptor = 0;
    bool connectFails = false;
    bool nameFails = false;
    int closed = 0;
    sockaddr_in connectedTo{};
};
RouteScript gRoute;

TEST_F(LocalAddressesTest, LocalIPTakesTheRoutedAddressOrFallsBack)
{
    static const LocalRouteSockets sockets = {
        [] { return gRoute.descriptor; },
        [](int, const sockaddr_in& to) {
            gRoute.connectedTo = to;
            return gRoute.connectFails ? -1 : 0;
        },
        [](int, sockaddr_in& out) {
            out = {};
            out.sin_family = AF_INET;
            inet_pton(AF_INET, "10.1.2.3", &out.sin_addr);
            return gRoute.nameFails ? -1 : 0;
        },
        [](int) { ++gRoute.closed; },
    };
    SetLocalRouteSockets(&sockets);
    gInterfaces = {Interface("eth0", "192.168.7.7"), Interface("eth1", "203.0.113.9")};

    gRoute = {};
    EXPECT_EQ(GetLocalIP(), "10.1.2.3"); // descriptor 0 is a socket like any other
    EXPECT_EQ(gRoute.closed, 1);
    EXPECT_EQ(ntohs(gRoute.connectedTo.sin_port), 80);
    EXPECT_EQ(ntohl(gRoute.connectedTo.sin_addr.s_addr), HostOrder(GetLocalRouteProbeAddress().c_str()));

    gRoute = {};
    gRoute.connectFails = true;
    EXPECT_EQ(GetLocalIP(), "192.168.7.7");
    EXPECT_TRUE(Logged("GetLocalIP: Error during connect"));
    EXPECT_EQ(gRoute.closed, 1);

    gRoute = {};
    gRoute.nameFails = true;
    gInterfaces.clear();
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
    EXPECT_TRUE(Logged("GetLocalIP: Error using getsockname"));
    EXPECT_EQ(gRoute.closed, 1);

    gRoute = {};
    gRoute.descriptor = -1;
    EXPECT_EQ(GetLocalIP(), "0.0.0.0");
    EXPECT_TRUE(Logged("GetLocalIP: Error setting socket"));
    EXPECT_EQ(gRoute.closed, 0);
}

TEST(PingPacket, ChecksumMatchesRfc1071AndTheHandBuiltRequest)
{
    // RFC 1071's example: the words 0x0001 0xf203 0xf4f5 0xf6f7 sum to 0xddf2
    // (in network order); the checksum is its complement.
    const uint8_t example[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    uint16_t sum = InternetChecksum(example, sizeof(example));
    EXPECT_EQ(ntohs(sum), uint16_t(~0xddf2));
    // An odd trailing byte counts as the high byte of a word in network order.
    const uint8_t odd[] = {0x00, 0x01, 0xf2};
    EXPECT_EQ(ntohs(InternetChecksum(odd, sizeof(odd))), uint16_t(~(0x0001 + 0xf200)));
    EXPECT_EQ(InternetChecksum(nullptr, 0), 0xFFFF);
    // Carries fold back in: 0xFFFF + 0x0001 wraps to 0x0001.
    const uint8_t carry[] = {0xff, 0xff, 0x00, 0x01};
    EXPECT_EQ(ntohs(InternetChecksum(carry, sizeof(carry))), uint16_t(~0x0001));

    uint8_t request[kPingPacketSize];
    BuildEchoRequest(request);
    uint8_t expected[kPingPacketSize] = {8, 0};
    for (int i = 8; i < 63; ++i)
        expected[i] = 'X';
    // By hand: 0x0800 + 27 words of 0x5858 + 0x5800, folded and complemented.
    uint32_t total = 0x0800 + 27 * 0x5858 + 0x5800;
    total = (total >> 16) + (total & 0xFFFF);
    total += total >> 16;
    expected[2] = uint8_t((~total >> 8) & 0xFF);
    expected[3] = uint8_t(~total & 0xFF);
    EXPECT_EQ(memcmp(request, expected, sizeof(request)), 0);
    // A receiver's check over the whole request comes out 0.
    EXPECT_EQ(InternetChecksum(request, sizeof(request)), 0);
}

// The seam's sockets: "silent" is a real UDP socket connected to a bound one
// that never answers, so the receive time-out is the system's own.
std::atomic<int> gOpen{0};
std::atomic<int> gOverlap{0};
std::atomic<int> gOpened{0};
std::atomic<bool> gOpenFails{false};
uint16_t gSilentPort = 0;

const PingSockets kSilentSockets = {
    [] {
        if (gOpenFails)
            return -1;
        if (gOpen.fetch_add(1) > 0)
            ++gOverlap;
        ++gOpened;
        return socket(AF_INET, SOCK_DGRAM, 0);
    },
    [](int fd, int milliseconds) {
        timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
        return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    },
    [](int fd, const sockaddr_in& to) {
        sockaddr_in silent = to;
        silent.sin_port = htons(gSilentPort);
        return connect(fd, reinterpret_cast<const sockaddr*>(&silent), sizeof(silent));
    },
    [](int fd, const void* bytes, size_t length) { return long(send(fd, bytes, length, 0)); },
    [](int fd, void* bytes, size_t length) { return long(recv(fd, bytes, length, 0)); },
    [](int fd) {
        --gOpen;
        return close(fd);
    },
};

class PingConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        nettest::RecordedLog().clear();
        gOpen = 0;
        gOverlap = 0;
        gOpened = 0;
        gOpenFails = false;
        SetLogEntryHandler(nettest::RecordLog);
        m_Manager = nettest::CreateNetworkManager();
        ASSERT_NE(m_Manager, nullptr);
        m_Silent = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &any.sin_addr);
        ASSERT_EQ(bind(m_Silent, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
        socklen_t length = sizeof(any);
        getsockname(m_Silent, reinterpret_cast<sockaddr*>(&any), &length);
        gSilentPort = ntohs(any.sin_port);
    }
    void TearDown() override
    {
        if (m_Manager != nullptr)
            DestroyObjectNoChecks(m_Manager);
        SetPingSockets(nullptr);
        SetLogEntryHandler(nullptr);
        close(m_Silent);
    }
    // Runs the frame hook until the pings are done; each wait is bounded by the
    // worker's 1-second receive time-out, so a missing end fails, not hangs.
    bool RunUntilDone(const std::vector<Ping*>& pings)
    {
        for (int i = 0; i < 20000; ++i)
        {
            m_Manager->FrameHook(0);
            bool all = true;
            for (Ping* p : pings)
                all = all && p->GetIsDone();
            if (all)
                return true;
            qnet::SleepMS(1);
        }
        return false;
    }
    NetworkManager* m_Manager = nullptr;
    int m_Silent = -1;
};

TEST_F(PingConcurrency, EveryFailedEndIsDoneWithMinusOne)
{
    SetPingSockets(&kSilentSockets);
    Ping* silent = new Ping("127.0.0.1");
    m_Manager->StartPing(silent);
    ASSERT_TRUE(RunUntilDone({silent}));
    EXPECT_EQ(silent->GetTime(), -1);
    EXPECT_TRUE(Logged("Possibly a timeout."));
    char request[kPingPacketSize];
    EXPECT_EQ(recv(m_Silent, request, sizeof(request), MSG_DONTWAIT), long(kPingPacketSize));
    EXPECT_EQ(request[0], 8);

    gOpenFails = true;
    Ping* failing = new Ping("127.0.0.1");
    Ping* empty = new Ping("");
    Ping* notAnAddress = new Ping("localhost; rm");
    for (Ping* p : {failing, empty, notAnAddress})
        m_Manager->StartPing(p);
    ASSERT_TRUE(RunUntilDone({failing, empty, notAnAddress}));
    EXPECT_TRUE(Logged("Ping: Error creating socket"));
    EXPECT_TRUE(Logged("No IP present in PingTime structure."));
    for (Ping* p : {silent, failing, empty, notAnAddress})
    {
        EXPECT_EQ(p->GetTime(), -1);
        Ping::DestroyPing(p);
        EXPECT_EQ(p, nullptr);
    }
}

TEST_F(PingConcurrency, PingsRunOneAfterAnotherAndOutliveEitherOwner)
{
    SetPingSockets(&kSilentSockets);
    Ping* first = new Ping("127.0.0.1");
    Ping* second = new Ping("127.0.0.1");
    Ping* dropped = new Ping("127.0.0.1");
    m_Manager->StartPing(first);
    m_Manager->StartPing(second);
    m_Manager->StartPing(dropped);
    // The script lets go while its ping is queued: the worker's reference
    // keeps the record until it ends.
    Ping::DestroyPing(dropped);
    ASSERT_TRUE(RunUntilDone({first, second}));
    for (int i = 0; i < 20000 && (gOpened < 3 || m_Manager->IsPingRunning()); ++i)
    {
        m_Manager->FrameHook(0);
        qnet::SleepMS(1);
    }
    EXPECT_EQ(gOpened.load(), 3);
    EXPECT_EQ(gOverlap.load(), 0);
    Ping::DestroyPing(first);
    Ping::DestroyPing(second);

    // A manager that goes away with a ping running and one queued.
    Ping* running = new Ping("127.0.0.1");
    Ping* queued = new Ping("127.0.0.1");
    m_Manager->StartPing(running);
    m_Manager->StartPing(queued);
    DestroyObjectNoChecks(m_Manager);
    m_Manager = nullptr;
    EXPECT_TRUE(running->GetIsDone());
    EXPECT_TRUE(queued->GetIsDone());
    EXPECT_EQ(queued->GetTime(), -1);
    Ping::DestroyPing(running);
    Ping::DestroyPing(queued);
}

// Whether this process's group may open ICMP datagram sockets.
bool IcmpPermitted(std::string& reason)
{
    std::ifstream range("/proc/sys/net/ipv4/ping_group_range");
    long low = 1, high = 0;
    if (!(range >> low >> high))
    {
        reason = "net.ipv4.ping_group_range is not readable";
        return false;
    }
    long group = long(getgid());
    if (group < low || group > high)
    {
        reason = "net.ipv4.ping_group_range (" + std::to_string(low) + " " + std::to_string(high) +
                 ") does not admit group " + std::to_string(group) + ", so ICMP datagram sockets fail with EACCES";
        return false;
    }
    return true;
}

TEST_F(PingConcurrency, LoopbackEchoWherePermitted)
{
    std::string reason;
    if (!IcmpPermitted(reason))
        GTEST_SKIP() << reason;
    Ping* ping = new Ping("127.0.0.1");
    m_Manager->StartPing(ping);
    ASSERT_TRUE(RunUntilDone({ping}));
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_EQ(ping->GetIp(), "127.0.0.1");
    Ping::DestroyPing(ping);
}
} // namespace
} // namespace pingtests
