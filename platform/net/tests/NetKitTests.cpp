// The networking kit: bit order by hand, the string coder's limits, and two
// peers on 127.0.0.1 connecting, refusing, losing and delivering.
#include "platform/net/BitStream.h"
#include "platform/net/LightweightDatabaseClient.h"
#include "platform/net/NatTypeDetectionClient.h"
#include "platform/net/Peer.h"
#include "platform/net/StringCoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <arpa/inet.h>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const qnet::BitStream& s)
{
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetNumberOfBytesUsed());
}

// Takes packets until one matches; the ones passed over go to `skipped`.
// Gives up (nullptr) only after a generous wait, so a lost event fails the test
// rather than hanging it.
qnet::Packet* WaitFor(qnet::Peer& peer, const std::function<bool(const qnet::Packet&)>& match,
                      std::vector<std::vector<uint8_t>>* skipped = nullptr)
{
    for (int i = 0; i < 20000; ++i)
    {
        while (qnet::Packet* packet = peer.Receive())
        {
            if (match(*packet))
                return packet;
            if (skipped != nullptr)
                skipped->emplace_back(packet->data, packet->data + packet->length);
            peer.DeallocatePacket(packet);
        }
        qnet::SleepMS(1);
    }
    return nullptr;
}

bool WaitForId(qnet::Peer& peer, uint8_t id)
{
    qnet::Packet* packet = WaitFor(peer, [id](const qnet::Packet& p) { return p.length > 0 && p.data[0] == id; });
    peer.DeallocatePacket(packet);
    return packet != nullptr;
}

struct Server
{
    explicit Server(uint16_t incoming = 4)
    {
        EXPECT_TRUE(peer.Startup(8, 1, 0));
        peer.SetMaximumIncomingConnections(incoming);
    }
    uint16_t Port() const { return peer.GetBoundPort(); }
    qnet::SystemAddress Address() const
    {
        qnet::SystemAddress a;
        a.FromString("127.0.0.1", peer.GetBoundPort());
        return a;
    }
    qnet::Peer peer;
};

// A client connected to the server, both sides told.
bool ConnectPair(Server& server, qnet::Peer& client)
{
    return client.Startup(1, 1, 0) && client.Connect("127.0.0.1", server.Port(), nullptr, 0) &&
           WaitForId(client, qnet::kIdConnectionRequestAccepted) &&
           WaitForId(server.peer, qnet::kIdNewIncomingConnection);
}

bool Contains(const std::vector<uint8_t>& haystack, const std::string& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}
} // namespace

TEST(NetBitStream, WritesBitsInTheDocumentedOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(qnet::BitStream&)> write;
        std::vector<uint8_t> bytes;
        uint32_t bits;
    };
    uint32_t fourteen = 0x1234, twentyNine = 0x1ABCDEF0;
    qnet::SystemAddress address;
    address.FromString("127.0.0.1", 0x1234);
    const Case cases[] = {
        {"u16 big-endian", [](qnet::BitStream& s) { s.Write<uint16_t>(0x1234); }, {0x12, 0x34}, 16},
        {"i32 big-endian", [](qnet::BitStream& s) { s.Write<int32_t>(0x01020304); }, {1, 2, 3, 4}, 32},
        {"u64 big-endian", [](qnet::BitStream& s) { s.Write<uint64_t>(0x0102030405060708ull); }, {1, 2, 3, 4, 5, 6, 7, 8}, 64},
        {"float bits", [](qnet::BitStream& s) { s.Write<float>(1.0f); }, {0x3F, 0x80, 0, 0}, 32},
        {"bit then byte", [](qnet::BitStream& s) { s.Write1(); s.Write<uint8_t>(0x81); }, {0xC0, 0x80}, 9},
        {"14 bits right-aligned", [&](qnet::BitStream& s) { s.WriteBits(reinterpret_cast<uint8_t*>(&fourteen), 14); },
         {0x34, 0x48}, 14},
        {"29 bits right-aligned", [&](qnet::BitStream& s) { s.WriteBits(reinterpret_cast<uint8_t*>(&twentyNine), 29); },
         {0xF0, 0xDE, 0xBC, 0xD0}, 29},
        {"inverted address", [&](qnet::BitStream& s) { s.Write(address); }, {0x80, 0xFF, 0xFF, 0xFE, 0x12, 0x34}, 48},
    };
    for (const Case& c : cases)
    {
        qnet::BitStream s;
        c.write(s);
        EXPECT_EQ(Bytes(s), c.bytes) << c.name;
        EXPECT_EQ(s.GetNumberOfBitsUsed(), c.bits) << c.name;
    }

    // Reading back, and a short read that leaves its target alone.
    qnet::BitStream s;
    s.WriteBits(reinterpret_cast<uint8_t*>(&twentyNine), 29);
    s.Write(address);
    uint32_t back = 0;
    qnet::SystemAddress readAddress;
    ASSERT_TRUE(s.ReadBits(reinterpret_cast<uint8_t*>(&back), 29));
    ASSERT_TRUE(s.Read(readAddress));
    EXPECT_EQ(back, twentyNine);
    EXPECT_EQ(readAddress, address);
    uint16_t untouched = 77;
    EXPECT_FALSE(s.Read(untouched));
    EXPECT_EQ(untouched, 77);
}

TEST(NetStringCoder, CarriesUpTo4095Bytes)
{
    for (size_t length : {size_t(0), size_t(1), size_t(4095), size_t(4096)})
    {
        std::string text(length, 'q');
        if (length > 0)
            text[length / 2] = '\0'; // bytes, not C text
        qnet::BitStream s;
        s.Write1(); // unaligned on purpose
        bool written = qnet::EncodeString(text, s);
        EXPECT_EQ(written, length <= 4095) << length;
        if (!written)
        {
            EXPECT_EQ(s.GetNumberOfBitsUsed(), 1u) << "a refused string writes nothing";
            continue;
        }
        bool bit = false;
        s.ReadBit(bit);
        std::string back = "old";
        ASSERT_TRUE(qnet::DecodeString(back, s)) << length;
        EXPECT_EQ(back, text);
    }
    // A cut-off string and a length beyond the buffer.
    qnet::BitStream s;
    qnet::EncodeString("hello", 5, s);
    qnet::BitStream cut(s.GetData(), 3);
    std::string back;
    EXPECT_FALSE(qnet::DecodeString(back, cut));
    char small[4];
    qnet::BitStream again(s.GetData(), s.GetNumberOfBytesUsed());
    EXPECT_FALSE(qnet::DecodeString(small, sizeof(small), again));
    EXPECT_EQ(again.GetReadOffset(), 0u);
}

TEST(NetGuid, DecimalTextOfAllSixtyFourBits)
{
    struct Case
    {
        const char* text;
        bool read;
        uint64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"9223372036854775808", true, 9223372036854775808ull},   // 2^63
        {"18446744073709551557", true, 18446744073709551557ull}, // above 2^63
        {"18446744073709551615", true, ~0ull},
        {"18446744073709551616", false, 0}, // 2^64: no GUID, not the unassigned one
        {"-1", false, 0},
        {"12x", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases)
    {
        qnet::Guid guid;
        guid.g = 5;
        EXPECT_EQ(guid.FromString(c.text), c.read) << c.text;
        EXPECT_EQ(guid.g, c.read ? c.value : 5u) << c.text;
        if (c.read)
        {
            EXPECT_EQ(guid.ToString(), c.text);
        }
    }
}

TEST(NetPeerConcurrency, ConnectsDeliversAndNotifiesDisconnection)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(client.Startup(1, 1, 0));
    EXPECT_NE(client.GetBoundPort(), 0);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), nullptr, 0));
    EXPECT_FALSE(client.Connect("127.0.0.1", server.Port(), nullptr, 0)) << "already connecting";
    ASSERT_TRUE(WaitForId(client, qnet::kIdConnectionRequestAccepted));
    qnet::Packet* joined = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == qnet::kIdNewIncomingConnection; });
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->guid, client.GetGuid());
    qnet::SystemAddress clientAddress = joined->systemAddress;
    server.peer.DeallocatePacket(joined);
    EXPECT_TRUE(client.IsConnected(server.Address()));
    EXPECT_EQ(client.GetExternalID(server.Address()).port, client.GetBoundPort());
    EXPECT_EQ(client.GetGuidFromSystemAddress(server.Address()), server.peer.GetGuid());

    uint8_t message[] = {200, 1, 2, 3};
    ASSERT_TRUE(client.Send(message, sizeof(message), qnet::kHighPriority, qnet::kReliableOrdered, 0, server.Address(), false));
    qnet::Packet* got = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == 200; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(got->data, got->data + got->length), std::vector<uint8_t>(message, message + 4));
    EXPECT_EQ(got->systemAddress, clientAddress);
    server.peer.DeallocatePacket(got);

    client.Shutdown(100);
    EXPECT_FALSE(client.IsActive());
    EXPECT_TRUE(WaitForId(server.peer, qnet::kIdDisconnectionNotification));
    EXPECT_EQ(server.peer.NumberOfConnections(), 0);
}

TEST(NetPeerConcurrency, ProvesPasswordsWithoutSendingThem)
{
    Server server;
    server.peer.SetIncomingPassword("sesame", 6);
    int length = 0;
    server.peer.GetIncomingPassword(nullptr, &length);
    EXPECT_EQ(length, 6);
    EXPECT_FALSE(server.peer.InitializeSecurity());
    server.peer.CaptureDatagrams(true);

    struct Case
    {
        const char* password;
        uint8_t outcome;
    };
    for (Case c : {Case{"wrong!", qnet::kIdInvalidPassword}, Case{"", qnet::kIdInvalidPassword},
                   Case{"sesame", qnet::kIdConnectionRequestAccepted}})
    {
        qnet::Peer client;
        ASSERT_TRUE(client.Startup(1, 1, 0));
        client.CaptureDatagrams(true);
        ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), c.password, int(strlen(c.password))));
        EXPECT_TRUE(WaitForId(client, c.outcome)) << c.password;
        for (const auto& datagram : client.TakeCapturedDatagrams())
        {
            EXPECT_FALSE(Contains(datagram, "sesame"));
            EXPECT_FALSE(Contains(datagram, "wrong!"));
        }
    }
    for (const auto& datagram : server.peer.TakeCapturedDatagrams())
        EXPECT_FALSE(Contains(datagram, "sesame"));
}

namespace
{
// A bare UDP socket on 127.0.0.1 that speaks the handshake by hand.
struct RawSocket
{
    RawSocket()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(local);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        address.ip = local.sin_addr.s_addr;
        address.port = ntohs(local.sin_port);
    }
    ~RawSocket() { close(fd); }
    void SendTo(uint16_t port, const qnet::BitStream& datagram) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(fd, datagram.GetData(), datagram.GetNumberOfBytesUsed(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof(to));
    }
    // The next datagram of the given type (a lost reply fails after a long wait).
    std::vector<uint8_t> Next(uint8_t type) const
    {
        uint8_t buffer[2048];
        for (;;)
        {
            pollfd wait{fd, POLLIN, 0};
            if (poll(&wait, 1, 20000) != 1)
                return {};
            ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
            if (got > 0 && buffer[0] == type)
                return std::vector<uint8_t>(buffer, buffer + got);
        }
    }
    int fd = -1;
    qnet::SystemAddress address;
};

qnet::BitStream OpenRequest(uint64_t guid)
{
    qnet::BitStream open;
    open.Write<uint8_t>(0xA1);
    open.Write<uint32_t>(0x514E4554);
    open.Write<uint8_t>(3);
    open.Write<uint64_t>(guid);
    while (open.GetNumberOfBytesUsed() < 25) // padded to the challenge's size
        open.Write<uint8_t>(0);
    return open;
}

// A proof without a password (the server then checks only the cookie).
qnet::BitStream Auth(uint64_t guid, const uint8_t cookie[16])
{
    qnet::BitStream auth;
    auth.Write<uint8_t>(0xA3);
    auth.Write<uint64_t>(guid);
    uint8_t proof[32] = {};
    auth.WriteBits(proof, 256);
    auth.Write<uint64_t>(qnet::GetTimeMS());
    auth.WriteBits(cookie, 128);
    return auth;
}
} // namespace

// Challenges hold nothing on the server: a flood of open requests that never
// prove anything, from many sockets and again and again, leaves honest
// clients free to join, and only a proof echoing the cookie sent to that very
// address and GUID opens a connection.
TEST(NetPeerConcurrency, HonestClientsJoinDuringAHalfOpenFlood)
{
    Server server(8);
    std::vector<std::unique_ptr<RawSocket>> flood;
    for (int i = 0; i < 200; ++i)
    {
        flood.push_back(std::make_unique<RawSocket>());
        flood.back()->SendTo(server.Port(), OpenRequest(1000 + i));
    }
    for (auto& raw : flood)
        ASSERT_EQ(raw->Next(0xA2).size(), 25u) << "every one is challenged";
    for (int round = 0; round < 3; ++round)
    {
        for (auto& raw : flood)
            raw->SendTo(server.Port(), OpenRequest(5000 + round));
        qnet::Peer honest;
        ASSERT_TRUE(honest.Startup(1, 1, 0));
        ASSERT_TRUE(honest.Connect("127.0.0.1", server.Port(), nullptr, 0));
        ASSERT_TRUE(WaitForId(honest, qnet::kIdConnectionRequestAccepted)) << "round " << round;
        ASSERT_TRUE(WaitForId(server.peer, qnet::kIdNewIncomingConnection));
        honest.Shutdown(100);
        ASSERT_TRUE(WaitForId(server.peer, qnet::kIdDisconnectionNotification));
    }

    // Cookies do not travel: one echoed from another address, for another
    // GUID, or made up opens nothing (the server handles these in the call).
    RawSocket asker, other;
    asker.SendTo(server.Port(), OpenRequest(77));
    std::vector<uint8_t> challenge = asker.Next(0xA2);
    ASSERT_EQ(challenge.size(), 25u);
    const uint8_t* cookie = challenge.data() + 9;
    uint8_t madeUp[16] = {1, 2, 3};
    struct Forgery
    {
        const char* what;
        qnet::SystemAddress from;
        qnet::BitStream auth;
    };
    Forgery forgeries[] = {{"another address", other.address, Auth(77, cookie)},
                           {"another GUID", asker.address, Auth(78, cookie)},
                           {"made up", asker.address, Auth(77, madeUp)}};
    for (Forgery& f : forgeries)
    {
        server.peer.InjectDatagram(f.auth.GetData(), f.auth.GetNumberOfBytesUsed(), f.from);
        EXPECT_EQ(server.peer.NumberOfConnections(), 0) << f.what;
    }
    asker.SendTo(server.Port(), Auth(77, cookie));
    EXPECT_EQ(asker.Next(0xA4).size(), 31u) << "the true echo is accepted";
    EXPECT_TRUE(WaitForId(server.peer, qnet::kIdNewIncomingConnection));
    EXPECT_EQ(server.peer.NumberOfConnections(), 1);
}

TEST(NetPeerConcurrency, RefusesWhenFullOrAlreadyConnectedAndStillAnswersPings)
{
    Server server(1);
    qnet::Peer first, second, sameGuid;
    for (qnet::Peer* p : {&first, &second, &sameGuid})
        ASSERT_TRUE(p->Startup(2, 1, 0));
    sameGuid.SeedGuid(first.GetGuid().g);
    ASSERT_TRUE(first.Connect("127.0.0.1", server.Port(), nullptr, 0));
    ASSERT_TRUE(WaitForId(first, qnet::kIdConnectionRequestAccepted));

    ASSERT_TRUE(second.Connect("127.0.0.1", server.Port(), nullptr, 0));
    EXPECT_TRUE(WaitForId(second, qnet::kIdNoFreeIncomingConnections));
    EXPECT_FALSE(second.IsConnected(server.Address()));

    server.peer.SetMaximumIncomingConnections(2);
    ASSERT_TRUE(sameGuid.Connect("127.0.0.1", server.Port(), nullptr, 0));
    EXPECT_TRUE(WaitForId(sameGuid, qnet::kIdAlreadyConnected));

    server.peer.SetMaximumIncomingConnections(1);
    // Pongs no one asked for: from a system never pinged, and with a time
    // this peer never sent.
    qnet::SystemAddress stranger;
    stranger.FromString("127.0.0.1", 9);
    qnet::BitStream forged;
    forged.Write<uint8_t>(0xA7);
    forged.Write<uint64_t>(1);
    forged.Write<uint64_t>(5);
    second.InjectDatagram(forged.GetData(), forged.GetNumberOfBytesUsed(), stranger);
    uint64_t before = qnet::GetTimeMS();
    ASSERT_TRUE(second.Ping("127.0.0.1", server.Port(), false));
    second.InjectDatagram(forged.GetData(), forged.GetNumberOfBytesUsed(), server.Address());
    qnet::Packet* pong = WaitFor(second, [](const qnet::Packet& p) { return p.data[0] == qnet::kIdPong; });
    ASSERT_NE(pong, nullptr);
    EXPECT_EQ(pong->systemAddress, server.Address());
    ASSERT_EQ(pong->length, 9u);
    uint64_t stamp = 0;
    for (int i = 1; i < 9; ++i)
        stamp = (stamp << 8) | pong->data[i];
    EXPECT_GE(stamp, before);
    EXPECT_EQ(pong->guid, server.peer.GetGuid());
    second.DeallocatePacket(pong);
}

TEST(NetPeerConcurrency, ReportsFailedAttemptsAndLostConnections)
{
    qnet::Peer silent;
    ASSERT_TRUE(silent.Startup(1, 1, 0));
    uint16_t deadPort = silent.GetBoundPort();
    silent.Shutdown(0);

    qnet::Peer client;
    ASSERT_TRUE(client.Startup(2, 1, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", deadPort, nullptr, 0, 2, 20));
    EXPECT_TRUE(WaitForId(client, qnet::kIdConnectionAttemptFailed));
    EXPECT_FALSE(client.Connect("", 1000, nullptr, 0));
    EXPECT_FALSE(client.Connect("no-such-host.invalid", 1000, nullptr, 0));

    Server server;
    server.peer.SetTimeoutTime(300);
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), nullptr, 0));
    ASSERT_TRUE(WaitForId(client, qnet::kIdConnectionRequestAccepted));
    ASSERT_TRUE(WaitForId(server.peer, qnet::kIdNewIncomingConnection));
    client.CloseConnection(server.Address(), false); // goes silent
    EXPECT_TRUE(WaitForId(server.peer, qnet::kIdConnectionLost));
    EXPECT_EQ(server.peer.NumberOfConnections(), 0);

    // One that keeps talking but never acknowledges is lost too.
    qnet::Peer mute;
    ASSERT_TRUE(ConnectPair(server, mute));
    qnet::SystemAddress muteAddress;
    muteAddress.FromString("127.0.0.1", mute.GetBoundPort());
    mute.ApplyNetworkSimulator(qnet::NetworkSimulator{1.0, 0, 0, 3}); // its own datagrams never leave
    uint8_t message[] = {203};
    ASSERT_TRUE(server.peer.Send(message, 1, qnet::kHighPriority, qnet::kReliable, 0, muteAddress, false));
    qnet::BitStream linkPing;
    linkPing.Write<uint8_t>(0xAA);
    linkPing.Write<uint64_t>(qnet::GetTimeMS());
    bool lost = false;
    for (int i = 0; i < 20000 && !lost; ++i)
    {
        // Its keep-alives, by hand.
        server.peer.InjectDatagram(linkPing.GetData(), linkPing.GetNumberOfBytesUsed(), muteAddress);
        while (qnet::Packet* packet = server.peer.Receive())
        {
            lost = lost || (packet->data[0] == qnet::kIdConnectionLost && packet->systemAddress == muteAddress);
            server.peer.DeallocatePacket(packet);
        }
        qnet::SleepMS(1);
    }
    EXPECT_TRUE(lost);
    EXPECT_FALSE(server.peer.IsConnected(muteAddress));
}

// Sends build their datagram in one reused stream and keep a reliable message
// in an acknowledged message's record: a small message after a big one, in
// the big one's record, is sent and resent as exactly its own bytes.
TEST(NetPeerConcurrency, AReusedRecordResendsExactlyItsOwnDatagram)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));
    client.ApplyNetworkSimulator(qnet::NetworkSimulator{1.0, 0, 0, 3}); // acknowledges nothing itself
    qnet::SystemAddress clientAddress;
    clientAddress.FromString("127.0.0.1", client.GetBoundPort());
    server.peer.CaptureDatagrams(true);
    auto isData = [](const std::vector<uint8_t>& d) { return d.size() >= 7 && d[0] == 0xA8; };
    auto numberOf = [](const std::vector<uint8_t>& d) {
        return (uint32_t(d[3]) << 24) | (uint32_t(d[4]) << 16) | (uint32_t(d[5]) << 8) | uint32_t(d[6]);
    };

    const std::vector<uint8_t> big(200, 0xEE);
    ASSERT_TRUE(server.peer.Send(big.data(), 200, qnet::kHighPriority, qnet::kReliable, 0, clientAddress, false));
    std::vector<std::vector<uint8_t>> sent = server.peer.TakeCapturedDatagrams();
    auto first = std::find_if(sent.begin(), sent.end(), isData);
    ASSERT_NE(first, sent.end());
    ASSERT_EQ(first->size(), 207u);
    const uint32_t bigNumber = numberOf(*first);
    const uint8_t ack[5] = {0xA9, uint8_t(bigNumber >> 24), uint8_t(bigNumber >> 16), uint8_t(bigNumber >> 8),
                            uint8_t(bigNumber)};
    server.peer.InjectDatagram(ack, sizeof(ack), clientAddress);

    const uint8_t small[3] = {201, 202, 203}, unreliable[2] = {204, 205};
    ASSERT_TRUE(server.peer.Send(small, 3, qnet::kHighPriority, qnet::kReliable, 0, clientAddress, false));
    ASSERT_TRUE(server.peer.Send(unreliable, 2, qnet::kHighPriority, qnet::kUnreliable, 0, clientAddress, false));
    std::vector<std::vector<uint8_t>> copies, others;
    for (int i = 0; i < 20000 && copies.size() < 3; ++i)
    {
        for (auto& datagram : server.peer.TakeCapturedDatagrams())
            if (isData(datagram) && numberOf(datagram) == bigNumber + 1 && datagram[1] == first->at(1))
                copies.push_back(datagram);
            else if (!datagram.empty() && datagram[0] == 0xA8)
                others.push_back(datagram);
        qnet::SleepMS(1);
    }
    ASSERT_EQ(copies.size(), 3u) << "sent and resent twice";
    const std::vector<uint8_t> expected = {0xA8, first->at(1), 0, 0, 0, 0, 0, 201, 202, 203};
    for (const auto& copy : copies)
    {
        ASSERT_EQ(copy.size(), expected.size());
        EXPECT_EQ(std::vector<uint8_t>(copy.begin() + 7, copy.end()), std::vector<uint8_t>(small, small + 3));
        EXPECT_EQ(copy, copies[0]);
    }
    bool unreliableSeen = false;
    for (const auto& datagram : others)
        if (datagram.size() == 5 && datagram[3] == 204 && datagram[4] == 205)
            unreliableSeen = true;
    EXPECT_TRUE(unreliableSeen) << "the unreliable one is its own 5 bytes";
}

TEST(NetPeerConcurrency, BindingAUsedPortFails)
{
    qnet::Peer first, second;
    ASSERT_TRUE(first.Startup(1, 1, 0));
    EXPECT_FALSE(second.Startup(1, 1, first.GetBoundPort()));
    EXPECT_FALSE(second.IsActive());
}

TEST(NetPeerConcurrency, ReliableOrderedSurvivesLossReorderAndDuplicates)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));
    qnet::NetworkSimulator rough{0.3, 0.2, 0.1, 7};
    client.ApplyNetworkSimulator(rough);
    rough.seed = 8;
    server.peer.ApplyNetworkSimulator(rough);

    const int count = 200;
    for (int i = 0; i < count; ++i)
    {
        uint8_t message[3] = {201, uint8_t(i >> 8), uint8_t(i)};
        ASSERT_TRUE(client.Send(message, 3, qnet::kHighPriority, qnet::kReliableOrdered, 3, server.Address(), false));
    }
    for (int i = 0; i < count; ++i)
    {
        qnet::Packet* got = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == 201; });
        ASSERT_NE(got, nullptr) << i;
        EXPECT_EQ((got->data[1] << 8) | got->data[2], i);
        server.peer.DeallocatePacket(got);
    }
    EXPECT_GT(client.GetCounts().datagramsDropped, 0u);
    EXPECT_GT(client.GetCounts().messagesResent, 0u);

    // Everything sent before a shut-down with a block time arrives.
    for (int i = 0; i < 50; ++i)
    {
        uint8_t message[2] = {202, uint8_t(i)};
        ASSERT_TRUE(client.Send(message, 2, qnet::kHighPriority, qnet::kReliable, 0, server.Address(), false));
    }
    client.Shutdown(10000);
    std::set<int> seen;
    while (seen.size() < 50)
    {
        qnet::Packet* got = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == 202; });
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(seen.insert(got->data[1]).second) << "delivered twice";
        server.peer.DeallocatePacket(got);
    }
}

TEST(NetPeerConcurrency, SequencedDropsOlderAndTimeStampsArriveInLocalTime)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));

    client.ApplyNetworkSimulator({0, 1.0, 0, 3}); // every other datagram swapped with the next
    const int count = 100;
    for (int i = 0; i < count; ++i)
    {
        uint8_t message[2] = {203, uint8_t(i)};
        ASSERT_TRUE(client.Send(message, 2, qnet::kHighPriority, qnet::kUnreliableSequenced, 1, server.Address(), false));
    }
    client.ApplyNetworkSimulator({});
    uint64_t sent = qnet::GetTimeMS();
    qnet::BitStream stamped;
    stamped.Write<uint8_t>(qnet::kIdTimestamp);
    stamped.Write<uint64_t>(sent);
    stamped.Write<uint8_t>(204);
    ASSERT_TRUE(client.Send(stamped, qnet::kHighPriority, qnet::kReliableOrdered, 0, server.Address(), false));

    std::vector<std::vector<uint8_t>> sequenced;
    qnet::Packet* marker = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == qnet::kIdTimestamp; },
                                   &sequenced);
    ASSERT_NE(marker, nullptr);
    uint64_t received = qnet::GetTimeMS();
    ASSERT_EQ(marker->length, 10u);
    qnet::BitStream in(marker->data, marker->length);
    uint8_t id = 0, inner = 0;
    uint64_t stamp = 0;
    in.Read(id);
    in.Read(stamp);
    in.Read(inner);
    EXPECT_EQ(inner, 204);
    // Same host, same clock: the converted stamp lies between sending and receiving.
    EXPECT_GE(stamp + 5, sent);
    EXPECT_LE(stamp, received + 5);
    server.peer.DeallocatePacket(marker);

    ASSERT_FALSE(sequenced.empty());
    EXPECT_LT(sequenced.size(), size_t(count)) << "older datagrams are dropped";
    for (size_t i = 1; i < sequenced.size(); ++i)
        EXPECT_LT(sequenced[i - 1][1], sequenced[i][1]);
}

namespace
{
struct SeenCall
{
    std::vector<uint8_t> bits;
    uint32_t bitCount = 0;
    uint64_t stamp = 0;
    std::string name;
};
SeenCall gSeenCall;
void RecordCall(qnet::RpcParameters* p)
{
    gSeenCall.bitCount = p->numberOfBitsOfData;
    gSeenCall.bits.assign(p->input, p->input + (p->numberOfBitsOfData + 7) / 8);
    gSeenCall.stamp = p->remoteTimestamp;
    gSeenCall.name = p->functionName;
}
} // namespace

TEST(NetPeerConcurrency, RemoteCallsDirectAndInTheRelayForm)
{
    Server server;
    server.peer.RegisterRpc("__Echo", RecordCall);
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));

    qnet::BitStream arguments;
    arguments.Write1();
    arguments.Write<uint16_t>(0xBEEF);
    uint64_t stamp = 4242;
    qnet::SystemAddress final;
    final.FromString("10.1.2.3", 7777);
    for (uint8_t relay : {uint8_t(0), qnet::kRelayToServer, qnet::kRelayToClient})
    {
        ASSERT_TRUE(client.CallRpc("__Echo", &arguments, qnet::kHighPriority, qnet::kReliableOrdered, 0,
                                   server.Address(), false, relay == 0 ? nullptr : &stamp, relay, final));
        qnet::Packet* got = WaitFor(server.peer, [](const qnet::Packet&) { return true; });
        ASSERT_NE(got, nullptr);
        uint32_t offset = 0;
        if (relay != 0)
        {
            ASSERT_GE(got->length, 17u);
            EXPECT_EQ(got->data[0], relay);
            qnet::BitStream header(got->data + 1, 6);
            qnet::SystemAddress carried;
            ASSERT_TRUE(header.Read(carried));
            EXPECT_EQ(carried, final);
            EXPECT_EQ(got->data[7], qnet::kIdTimestamp);
            EXPECT_EQ(got->data[16], qnet::kIdRpc);
            offset = 7;
        }
        else
            EXPECT_EQ(got->data[0], qnet::kIdRpc);
        gSeenCall = SeenCall();
        EXPECT_EQ(server.peer.HandleRpcPacket(got->data + offset, got->length - offset, got->systemAddress), nullptr);
        EXPECT_EQ(gSeenCall.name, "__Echo");
        EXPECT_EQ(gSeenCall.bitCount, 17u);
        EXPECT_EQ(gSeenCall.bits, Bytes(arguments));
        EXPECT_EQ(gSeenCall.stamp, relay == 0 ? 0u : stamp);
        // Cut anywhere, the call is refused with a text rather than run.
        for (uint32_t cut = 0; cut + offset < got->length; ++cut)
            EXPECT_NE(server.peer.HandleRpcPacket(got->data + offset, cut, got->systemAddress), nullptr) << cut;
        server.peer.DeallocatePacket(got);
    }
    uint8_t unknown[] = {qnet::kIdRpc, 0x00, 0x20, 'x', 'y', 0, 0, 0, 0};
    EXPECT_NE(server.peer.HandleRpcPacket(unknown, sizeof(unknown), server.Address()), nullptr);
}

namespace
{
// A data datagram as the kit frames it, from the connected client.
std::vector<uint8_t> DataDatagram(uint8_t reliability, uint8_t channel, uint32_t number, uint32_t index,
                                  const std::vector<uint8_t>& payload)
{
    qnet::BitStream out;
    out.Write<uint8_t>(0xA8);
    out.Write<uint8_t>(reliability);
    out.Write<uint8_t>(channel);
    if (reliability >= qnet::kReliable)
        out.Write<uint32_t>(number);
    if (reliability != qnet::kUnreliable && reliability != qnet::kReliable)
        out.Write<uint32_t>(index);
    out.WriteAlignedBytes(payload.data(), payload.size());
    return Bytes(out);
}

bool Acked(const std::vector<std::vector<uint8_t>>& sent, uint32_t number)
{
    qnet::BitStream ack;
    ack.Write<uint8_t>(0xA9);
    ack.Write<uint32_t>(number);
    return std::find(sent.begin(), sent.end(), Bytes(ack)) != sent.end();
}
} // namespace

TEST(NetPeerConcurrency, BoundsWhatAConnectedSystemCanMakeItHold)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));
    qnet::SystemAddress from;
    from.FromString("127.0.0.1", client.GetBoundPort());
    server.peer.CaptureDatagrams(true);
    auto inject = [&](const std::vector<uint8_t>& datagram) {
        server.peer.InjectDatagram(datagram.data(), datagram.size(), from);
    };

    // Ordered messages waiting for a gap: their bytes are capped, and an
    // index far ahead is never held.
    const std::vector<uint8_t> big(60000, 210);
    uint32_t number = 1000;
    size_t held = 0;
    for (uint32_t i = 1; i <= 200; ++i, ++number)
    {
        inject(DataDatagram(qnet::kReliableOrdered, 1, number, i, big));
        held += Acked(server.peer.TakeCapturedDatagrams(), number) ? 1 : 0;
    }
    EXPECT_EQ(held, (size_t(8) << 20) / big.size());
    inject(DataDatagram(qnet::kReliableOrdered, 2, number, 0x80000000u, {210}));
    EXPECT_FALSE(Acked(server.peer.TakeCapturedDatagrams(), number++));

    // Messages posing as the peer's own notices are not handed over, with or
    // without a time stamp; the one after them is.
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 0, {qnet::kIdDisconnectionNotification}));
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 1, {qnet::kIdTimestamp, 0, 0, 0, 0, 0, 0, 0, 1,
                                                                   qnet::kIdConnectionLost}));
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 2, {qnet::kIdNatPunchthroughSucceeded, 1}));
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 3, {1}));
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 4, {qnet::kIdTimestamp, 0, 0, 0, 0, 0, 0, 0, 1, 1}));
    // A wrong-password refusal from a system that connected here is forged.
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 5, {qnet::kIdInvalidPassword}));
    inject(DataDatagram(qnet::kReliableOrdered, 3, number++, 6, {211}));
    std::vector<std::vector<uint8_t>> skipped;
    qnet::Packet* marker = WaitFor(server.peer, [](const qnet::Packet& p) { return p.data[0] == 211; }, &skipped);
    ASSERT_NE(marker, nullptr);
    server.peer.DeallocatePacket(marker);
    EXPECT_TRUE(skipped.empty());
    EXPECT_TRUE(server.peer.IsConnected(from));

    // Packets the game does not take: past the queue's cap, messages are
    // dropped (reliable ones unacknowledged, so the sender resends them).
    for (uint32_t i = 0; i < 1200; ++i)
        inject(DataDatagram(qnet::kUnreliable, 4, 0, 0, big));
    EXPECT_EQ(server.peer.QueuedPackets(),
              qnet::kMaxQueuedBytes / 2 / (big.size() + qnet::kQueuedPacketOverhead)); // its share beside a newcomer's
    inject(DataDatagram(qnet::kReliable, 4, number, 0, big));
    EXPECT_FALSE(Acked(server.peer.TakeCapturedDatagrams(), number));
}

// Two connected systems, one flooding: the flooder fills only its share of
// the queue, by count however small its messages, and the other's packets
// are taken in turn with the flood's, not after it.
TEST(NetPeerConcurrency, AFloodingSystemGetsItsShareAndTheOthersTurnsComeFirst)
{
    Server server;
    qnet::Peer flooder, honest;
    ASSERT_TRUE(ConnectPair(server, flooder));
    ASSERT_TRUE(ConnectPair(server, honest));
    qnet::SystemAddress flooderAddress, honestAddress;
    flooderAddress.FromString("127.0.0.1", flooder.GetBoundPort());
    honestAddress.FromString("127.0.0.1", honest.GetBoundPort());
    auto inject = [&](const qnet::SystemAddress& from, const std::vector<uint8_t>& datagram) {
        server.peer.InjectDatagram(datagram.data(), datagram.size(), from);
    };
    const size_t share = qnet::kMaxQueuedPackets / 3; // two systems and room for a third
    for (size_t i = 0; i < share + 1000; ++i)
        inject(flooderAddress, DataDatagram(qnet::kUnreliable, 0, 0, 0, {200}));
    ASSERT_EQ(server.peer.QueuedPackets(), share) << "one-byte messages meet the count";
    EXPECT_EQ(server.peer.QueuedBytes(), share * (1 + qnet::kQueuedPacketOverhead));

    server.peer.CaptureDatagrams(true);
    inject(honestAddress, DataDatagram(qnet::kReliable, 0, 0, 0, {201}));
    EXPECT_TRUE(Acked(server.peer.TakeCapturedDatagrams(), 0)) << "the other system still has room";
    ASSERT_EQ(server.peer.QueuedPackets(), share + 1);
    size_t taken = 0;
    bool found = false;
    while (qnet::Packet* packet = server.peer.Receive())
    {
        ++taken;
        found = packet->systemAddress == honestAddress && packet->data[0] == 201;
        server.peer.DeallocatePacket(packet);
        if (found)
            break;
    }
    EXPECT_TRUE(found);
    EXPECT_LE(taken, 2u) << "its turn comes next to the flood's first";
    while (qnet::Packet* packet = server.peer.Receive())
        server.peer.DeallocatePacket(packet);
    EXPECT_EQ(server.peer.QueuedBytes(), 0u);
}

// What a stranger can draw: nothing larger than what it sent, as its address
// may be forged. Short open requests and pings, as the kit's older protocol
// sent them, go unanswered.
TEST(NetPeerConcurrency, NoAnswerToAStrangerIsLargerThanItsRequest)
{
    Server server;
    qnet::SystemAddress stranger;
    stranger.FromString("127.0.0.1", 9);
    qnet::BitStream shortOpen;
    shortOpen.Write<uint8_t>(0xA1);
    shortOpen.Write<uint32_t>(0x514E4554);
    shortOpen.Write<uint8_t>(3);
    shortOpen.Write<uint64_t>(5);
    qnet::BitStream shortPing;
    shortPing.Write<uint8_t>(0xA6);
    shortPing.Write<uint64_t>(1);
    shortPing.Write<uint8_t>(0);
    qnet::BitStream ping = shortPing;
    for (int i = 0; i < 7; ++i)
        ping.Write<uint8_t>(0);
    struct Case
    {
        const char* what;
        qnet::BitStream request;
        size_t answered; // bytes of the answer, 0 for none
    };
    Case cases[] = {{"open request", OpenRequest(5), 25},
                    {"short open request", shortOpen, 0},
                    {"ping", ping, 17},
                    {"short ping", shortPing, 0}};
    server.peer.CaptureDatagrams(true);
    for (Case& c : cases)
    {
        server.peer.InjectDatagram(c.request.GetData(), c.request.GetNumberOfBytesUsed(), stranger);
        std::vector<std::vector<uint8_t>> sent = server.peer.TakeCapturedDatagrams();
        size_t most = 0;
        for (const auto& datagram : sent)
            most = std::max(most, datagram.size());
        EXPECT_EQ(most, c.answered) << c.what;
        EXPECT_LE(most, size_t(c.request.GetNumberOfBytesUsed())) << c.what;
    }
    // The kit's own ping and connect are answered (the ping's answer carries
    // the guid).
    qnet::Peer client;
    ASSERT_TRUE(client.Startup(1, 1, 0));
    ASSERT_TRUE(client.Ping("127.0.0.1", server.Port(), false));
    EXPECT_TRUE(WaitForId(client, qnet::kIdPong));
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), nullptr, 0));
    EXPECT_TRUE(WaitForId(client, qnet::kIdConnectionRequestAccepted));
}

// A wrong-password refusal passes on from a system this peer connected to (a
// proxy relays the server's), and the kit's internal 1 never does.
TEST(NetPeerConcurrency, ARefusalTravelsOnOnlyFromASystemConnectedTo)
{
    Server server;
    qnet::Peer client;
    ASSERT_TRUE(ConnectPair(server, client));
    qnet::SystemAddress clientAddress;
    clientAddress.FromString("127.0.0.1", client.GetBoundPort());
    for (uint8_t id : {uint8_t(1), uint8_t(qnet::kIdInvalidPassword), uint8_t(212)})
    {
        uint8_t message[] = {id};
        ASSERT_TRUE(server.peer.Send(message, 1, qnet::kHighPriority, qnet::kReliableOrdered, 0, clientAddress, false));
    }
    std::vector<std::vector<uint8_t>> skipped;
    qnet::Packet* marker = WaitFor(client, [](const qnet::Packet& p) { return p.data[0] == 212; }, &skipped);
    ASSERT_NE(marker, nullptr);
    client.DeallocatePacket(marker);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], std::vector<uint8_t>{qnet::kIdInvalidPassword});
}

TEST(NetPeerConcurrency, NatTypeResultsComeOnlyFromTheServerAsked)
{
    Server server;
    Server stranger;
    qnet::Peer client;
    qnet::NatTypeDetectionClient detection;
    client.AttachPlugin(&detection);
    EXPECT_FALSE(detection.DetectNATType(client, server.Address())); // not connected yet
    ASSERT_TRUE(client.Startup(2, 1, 0));
    for (Server* s : {&server, &stranger})
    {
        ASSERT_TRUE(client.Connect("127.0.0.1", s->Port(), nullptr, 0));
        ASSERT_TRUE(WaitForId(client, qnet::kIdConnectionRequestAccepted));
        ASSERT_TRUE(WaitForId(s->peer, qnet::kIdNewIncomingConnection));
    }
    qnet::SystemAddress clientAddress = client.GetInternalID();
    ASSERT_TRUE(detection.DetectNATType(client, server.Address()));
    ASSERT_TRUE(WaitForId(server.peer, qnet::kIdNatTypeDetectionRequest));

    auto send = [&](qnet::Peer& from, std::vector<uint8_t> bytes) {
        EXPECT_TRUE(from.Send(bytes.data(), uint32_t(bytes.size()), qnet::kHighPriority, qnet::kReliableOrdered, 0,
                              clientAddress, false));
    };
    // A stranger's result, then a marker from it: the result never shows.
    send(stranger.peer, {qnet::kIdNatTypeDetectionResult, 1});
    send(stranger.peer, {qnet::kIdUserPacketEnum + 1});
    std::vector<std::vector<uint8_t>> skipped;
    qnet::Packet* marker = WaitFor(
        client, [](const qnet::Packet& p) { return p.length > 0 && p.data[0] == qnet::kIdUserPacketEnum + 1; },
        &skipped);
    ASSERT_NE(marker, nullptr);
    client.DeallocatePacket(marker);
    for (const std::vector<uint8_t>& other : skipped)
        EXPECT_NE(other[0], qnet::kIdNatTypeDetectionResult);
    // The server's result without its type byte is dropped; the whole one arrives.
    send(server.peer, {qnet::kIdNatTypeDetectionResult});
    send(server.peer, {qnet::kIdNatTypeDetectionResult, 3});
    qnet::Packet* result =
        WaitFor(client, [](const qnet::Packet& p) { return p.length > 0 && p.data[0] == qnet::kIdNatTypeDetectionResult; });
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->length, 2u);
    EXPECT_EQ(result->data[1], 3);
    client.DeallocatePacket(result);
    client.DetachPlugin(&detection);
}

TEST(NetDatabaseTable, RoundTripsAndRefusesWhatTheBytesCannotHold)
{
    qnet::DatabaseTable table;
    table.columns = {{"name", qnet::kCellText}, {"count", qnet::kCellNumber}, {"blob", qnet::kCellBytes}};
    qnet::DatabaseRow row;
    row.rowId = 9;
    row.cells.resize(3);
    row.cells[0].SetText("host");
    row.cells[1].SetNumber(-2.5);
    const uint8_t blob[3] = {1, 0, 2};
    row.cells[2].SetBytes(blob, sizeof(blob));
    table.rows = {row, qnet::DatabaseRow{10, std::vector<qnet::DatabaseCell>(3)}};
    qnet::BitStream out;
    qnet::WriteDatabaseTable(out, table);
    std::vector<uint8_t> bytes = Bytes(out);

    qnet::DatabaseTable back;
    qnet::BitStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(qnet::ReadDatabaseTable(in, back));
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0].rowId, 9u);
    for (size_t c = 0; c < 3; ++c)
    {
        EXPECT_TRUE(back.rows[0].cells[c] == row.cells[c]) << c;
        EXPECT_TRUE(back.rows[1].cells[c].isEmpty) << c;
    }

    // Every cut is refused, and counts or lengths beyond the bytes are
    // refused before anything is sized by them.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        qnet::BitStream part(bytes.data(), cut);
        EXPECT_FALSE(qnet::ReadDatabaseTable(part, back)) << cut;
    }
    struct Case
    {
        const char* what;
        size_t offset;
        std::vector<uint8_t> value;
    };
    // Offsets: u16 columns, then "name" (4 + 4) + type, "count" (4 + 5) + type,
    // "blob" (4 + 4) + type, then the u32 row count.
    const size_t rowCount = 2 + 9 + 10 + 9;
    const Case cases[] = {
        {"column count", 0, {0xFF, 0xFF}},
        {"column name length", 2, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"row count", rowCount, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"text length", rowCount + 4 + 4 + 2, {0x7F, 0xFF, 0xFF, 0xFF}},
    };
    ASSERT_EQ(bytes[rowCount + 3], 2);             // two rows
    ASSERT_EQ(bytes[rowCount + 4 + 4 + 2 + 3], 4); // "host"
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bad = bytes;
        std::copy(c.value.begin(), c.value.end(), bad.begin() + long(c.offset));
        qnet::BitStream part(bad.data(), bad.size());
        EXPECT_FALSE(qnet::ReadDatabaseTable(part, back)) << c.what;
    }
}
