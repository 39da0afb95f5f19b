// Local addresses over injected interface lists and route sockets, and the
// ping worker through its socket seam (a socket that never answers, one that
// fails to open) and over loopback: where the system does not permit ICMP
// sockets, the loopback echo runs again in a private network namespace of its
// own (unshare -n), where it sets the ping group range itself.
#include "runtime/network/LocalAddresses.h"
#include "runtime/network/NetworkManager.h"
#include "runtime/network/Ping.h"
#include "runtime/network/tests/NetTestSupport.h"

#include "platform/net/NetTypes.h"
#include "runtime/core/log/Log.h"
#include "runtime/scene/object/Object.h"
#include "runtime/scene/tests/SerializeTestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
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

// The loopback echo's run in a private network namespace: the child program
// runs only that test, marked by this variable, and says why it could not
// set the namespace up behind this marker.
const char* const kPrivateNetworkVariable = "QORTA_PING_IN_PRIVATE_NETWORK";
const char* const kRefusedMarker = "private network refused: ";
const char* const kLoopbackEchoTest = "PingConcurrency.LoopbackEchoWherePermitted";

bool InPrivateNetwork() { return getenv(kPrivateNetworkVariable) != nullptr; }

// The network namespace this process runs in (the parent passes its own, so
// the child can tell that it really has one of its own).
std::string NetworkNamespace()
{
    struct stat status{};
    return stat("/proc/self/ns/net", &status) == 0 ? std::to_string(status.st_ino) : std::string();
}

// Admits this process's group to ICMP datagram sockets and brings loopback up; both
// are the namespace's own, so the host is left as it was. Refused, touching
// nothing, when this is not a namespace apart from the parent's.
bool PreparePrivateNetwork(std::string& reason)
{
    const std::string own = NetworkNamespace();
    if (own.empty() || own == getenv(kPrivateNetworkVariable))
    {
        reason = "the program is not in a network namespace of its own";
        return false;
    }
    {
        // This process's group alone: in a namespace made by an unprivileged
        // user only the groups mapped into it may be named.
        std::ofstream range("/proc/sys/net/ipv4/ping_group_range");
        range << getgid() << " " << getgid() << "\n";
        range.flush();
        if (!range)
        {
            reason = "net.ipv4.ping_group_range cannot be written in the namespace";
            return false;
        }
    }
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(fd, SIOCSIFFLAGS, &request) == 0);
    const int error = errno;
    if (fd >= 0)
        close(fd);
    if (!up)
        reason = std::string("loopback cannot be brought up in the namespace: ") + std::strerror(error);
    return up;
}

struct ChildRun
{
    bool started = false;
    int status = -1; // the wait status; -1 when it was killed for taking too long
    std::string output; // standard output and error together
};

// Runs the program with the arguments, the private-network variable set,
// collecting what it prints; one that runs past the limit is killed.
ChildRun RunChild(const std::vector<std::string>& arguments, std::chrono::seconds limit)
{
    ChildRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.push_back(*e);
    environment.push_back(std::string(kPrivateNetworkVariable) + "=" + NetworkNamespace());
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    run.started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (!run.started)
    {
        close(pipeEnds[0]);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool killed = false;
    for (;;)
    {
        pollfd readable{ pipeEnds[0], POLLIN, 0 };
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        const int ready = poll(&readable, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(pipeEnds[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        run.output.append(buffer, size_t(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.status = killed ? -1 : status;
    return run;
}

bool ExitedWithZero(const ChildRun& run) { return run.started && run.status >= 0 && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0; }

class PingConcurrency : public testing::Test
{
protected:
    void SetUp() override
    {
        // Inside the private namespace loopback starts down: the silent
        // socket below binds to it.
        if (InPrivateNetwork() && !PreparePrivateNetwork(m_Refused))
            GTEST_SKIP() << kRefusedMarker << m_Refused;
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
        if (!m_Refused.empty())
            return;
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
    std::string m_Refused;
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
    {
        ASSERT_FALSE(InPrivateNetwork()) << "the private network's ping group range did not hold: " << reason;
        // This program again, in a network namespace of its own: made with
        // the privilege this process has, else inside a user namespace of its own.
        std::vector<std::string> unshare;
        std::string refusals;
        for (const std::vector<std::string>& form : { std::vector<std::string>{ "unshare", "-n" },
                                                      std::vector<std::string>{ "unshare", "-r", "-n" } })
        {
            std::vector<std::string> probe = form;
            probe.push_back("true");
            const ChildRun run = RunChild(probe, std::chrono::seconds(30));
            if (ExitedWithZero(run))
            {
                unshare = form;
                break;
            }
            refusals += (run.started ? run.output : std::string("unshare is not installed\n"));
        }
        if (unshare.empty())
            GTEST_SKIP() << reason << "; and no private network namespace can be made here: " << refusals;
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        ASSERT_GT(length, 0);
        self[length] = 0;
        unshare.push_back(self);
        unshare.push_back(std::string("--gtest_filter=") + kLoopbackEchoTest);
        const ChildRun echo = RunChild(unshare, std::chrono::seconds(120));
        const size_t refused = echo.output.find(kRefusedMarker);
        if (refused != std::string::npos)
            GTEST_SKIP() << reason << "; and in a private network namespace: "
                         << echo.output.substr(refused, echo.output.find('\n', refused) - refused);
        ASSERT_TRUE(ExitedWithZero(echo)) << "the echo in a private network namespace failed:\n" << echo.output;
        EXPECT_NE(echo.output.find("[  PASSED  ] 1 test"), std::string::npos) << echo.output;
        return;
    }
    Ping* ping = new Ping("127.0.0.1");
    m_Manager->StartPing(ping);
    ASSERT_TRUE(RunUntilDone({ping}));
    EXPECT_GE(ping->GetTime(), 0);
    EXPECT_EQ(ping->GetIp(), "127.0.0.1");
    Ping::DestroyPing(ping);
}
} // namespace
} // namespace pingtests
