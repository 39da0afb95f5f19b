// Two engine processes (testing/netpeer) on loopback: a client joins a server
// and hears it leave, politely and when it is killed. The test stops only the
// processes it started, each by its own id.
#include "runtime/network/NetworkViewID.h"
#include "runtime/network/tests/NetChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using nettest::NetPeer;
} // namespace

// Both rounds run the same join and differ only in how the server ends. The processes are locals
// of the loop body, so the second round starts a new pair rather than reusing a server that has
// stopped.
TEST(NetworkTwoProcess, ClientJoinsAndHearsTheServerStopOrDie)
{
    for (bool killed : {false, true})
    {
        NetPeer server({"server"});
        // The client takes the port as an argument, so the server has to be up and have named its
        // port before the client can start. A failed ASSERT leaves the test at once, so none of
        // the later waits run against a server that never started.
        int port = server.Port();
        ASSERT_GT(port, 0);
        // The timeout counts in the killed round: a killed server sends no farewell, so the client
        // has to notice the loss by itself, and 500 ms keeps that wait short.
        NetPeer client({"client", "--port", std::to_string(port), "--timeout-ms", "500"});
        ASSERT_TRUE(client.WaitFor("\"result\":0"));
        ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
        ASSERT_TRUE(client.WaitFor("{\"event\":\"player\",\"value\":1}"));
        ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
        if (killed)
        {
            server.Kill();
            // The event is the same in both rounds; only its value tells a lost server (20) from
            // one that stopped in order (19).
            EXPECT_TRUE(client.WaitFor("{\"event\":\"OnDisconnectedFromServer\",\"value\":20}"));
        }
        else
        {
            server.Stop();
            EXPECT_TRUE(client.WaitFor("{\"event\":\"OnDisconnectedFromServer\",\"value\":19}"));
        }
    }
}

TEST(NetworkTwoProcess, AddressListReachesTheServer)
{
    NetPeer server({"server"});
    int port = server.Port();
    ASSERT_GT(port, 0);
    // The comma makes the first entry of the list empty, so the join has to get past an entry that
    // names no host before it reaches the loopback address.
    NetPeer client({"client", "--port", std::to_string(port), "--hosts", ",127.0.0.1"});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("\"OnPlayerConnected\",\"value\":1"));
}

TEST(NetworkTwoProcess, ProxiedClientJoinsThroughOurProxyService)
{
    // The proxy starts first because both the server and the client need its port in their
    // arguments. It runs from the services program, not from the engine peer the other two use.
    NetPeer proxy({"proxy"}, QORTA_NET_SERVICES);
    int proxyPort = proxy.Port();
    ASSERT_GT(proxyPort, 0);
    NetPeer server({"server", "--proxy", std::to_string(proxyPort)});
    int port = server.Port();
    ASSERT_GT(port, 0);
    // The client starts only after this event, so it can't ask for a server that is still setting
    // itself up through the proxy.
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnServerInitialized\",\"value\":-2}"));
    NetPeer client({"client", "--port", std::to_string(port), "--proxy", std::to_string(proxyPort)});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(client.WaitFor("{\"event\":\"player\",\"value\":1}"));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
    // The way out is tested as well as the way in: the server must report that the same player 1
    // left, though it reached that player through the proxy.
    client.Stop();
    EXPECT_TRUE(server.WaitFor("{\"event\":\"OnPlayerDisconnected\",\"value\":1}"));
}

TEST(NetworkTwoProcess, FacilitatorIntroducesAClientToAServerByGuid)
{
    NetPeer facilitator({"facilitator"}, QORTA_NET_SERVICES);
    std::string via = std::to_string(facilitator.Port());
    // The port is kept as text because it is only passed on as an argument, so a port of 0 shows
    // up here as "0".
    ASSERT_NE(via, "0");
    NetPeer server({"server", "--facilitator", via});
    ASSERT_GT(server.Port(), 0);
    ASSERT_FALSE(server.Guid().empty());
    // This client gets no port: the identifier the server printed and the facilitator are all it
    // has to find the server with. That is why an empty identifier ends the test above.
    NetPeer client({"client", "--facilitator", via, "--guid", server.Guid()});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));

    // The facilitator and the first server are still running here, so the failure comes from the
    // identifier, which isn't the one the server gave, and not from a service that is down.
    NetPeer lost({"client", "--facilitator", via, "--guid", "12345"});
    EXPECT_TRUE(lost.WaitFor("{\"event\":\"OnFailedToConnect\",\"value\":69}"));
}

TEST(NetworkTwoProcess, AReliableDeltaTransformFollowsTheServersPath)
{
    NetPeer server({"server", "--view", "1"});
    int port = server.Port();
    ASSERT_GT(port, 0);
    NetPeer client({"client", "--port", std::to_string(port), "--view", "1"});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
    // A known path, with steps from large to just above the send threshold.
    const float path[][3] = {{1.0f, 2.0f, 3.0f}, {1.5f, 2.0f, -3.0f}, {1.5f, 2.00002f, -3.0f},
                             {100.25f, -7.5f, 0.125f}, {100.25f, -7.5f, 0.12502f}};
    // The third and fifth steps move one axis by about 0.00002 (y from 2 to 2.00002, z from 0.125
    // to 0.12502), twice the 0.00001 tolerance used below. The position from the step before
    // therefore can't pass for the new one, and a small change that was never sent fails the test.
    for (const auto& point : path)
    {
        char command[128];
        // Nine significant digits are enough to carry a float through text unchanged, so the
        // server moves to exactly the value compared below.
        snprintf(command, sizeof(command), "move %.9g %.9g %.9g\n", point[0], point[1], point[2]);
        ASSERT_TRUE(server.Send(command));
        ASSERT_TRUE(server.WaitFor("\"moved\""));
        // The client prints each position it takes; the last one it reaches
        // for this step must be the server's, within the send threshold.
        std::string line;
        float x = 0, y = 0, z = 0;
        // The loop has no count of its own. It ends when a printed position matches the step, or
        // when a wait or a parse fails and the ASSERT leaves the test.
        for (;;)
        {
            ASSERT_TRUE(client.WaitFor("\"position\"", &line)) << command;
            ASSERT_EQ(sscanf(line.c_str(), "{\"event\":\"position\",\"x\":%f,\"y\":%f,\"z\":%f}", &x, &y, &z), 3);
            if (std::fabs(x - point[0]) <= 1e-5f && std::fabs(y - point[1]) <= 1e-5f && std::fabs(z - point[2]) <= 1e-5f)
                break;
        }
    }
}

namespace
{
// Two digits a byte, with a leading zero where needed (10 becomes 0a), so the reader can split the
// text again. The last byte may be only partly used, which is why RawCall sends the number of bits
// beside the text.
std::string Hex(const qnet::BitStream& stream)
{
    std::string text;
    char pair[3];
    for (uint32_t i = 0; i < stream.GetNumberOfBytesUsed(); ++i)
    {
        snprintf(pair, sizeof(pair), "%02x", stream.GetData()[i]);
        text += pair;
    }
    return text;
}

// "raw NAME BITS HEX" of a call to the scene view 1 (or `view`) in mode 0.
std::string RawCall(const char* name, const std::function<void(qnet::BitStream&)>& arguments,
                    NetworkViewID view = NetworkViewID::MakeSceneID(1))
{
    // The order is fixed: identifier, three mode bits, then the arguments. The three bits push the
    // arguments off byte boundaries, so the length has to be told in bits: with an identifier of n
    // bits, the cut int below makes a call of n + 3 + 5 bits.
    qnet::BitStream stream;
    view.Write(stream);
    uint8_t mode = 0;
    stream.WriteBits(&mode, 3, true);
    arguments(stream);
    return std::string("raw ") + name + " " + std::to_string(stream.GetNumberOfBitsUsed()) + " " + Hex(stream) + "\n";
}
} // namespace

TEST(NetworkTwoProcess, ScriptsCallEachOtherSynchroniseStateAndALateJoinerHearsTheBufferedCalls)
{
    // Server, client and late joiner all get these same arguments, so a script call made on one
    // peer finds the same script and view on the others.
    const std::vector<std::string> managed = {"--managed", QORTA_NETPEER_MANAGED, "--view", "2"};
    std::vector<std::string> serverArguments = {"server"};
    serverArguments.insert(serverArguments.end(), managed.begin(), managed.end());
    NetPeer server(serverArguments);
    int port = server.Port();
    ASSERT_GT(port, 0);
    std::vector<std::string> clientArguments = {"client", "--port", std::to_string(port)};
    clientArguments.insert(clientArguments.end(), managed.begin(), managed.end());
    NetPeer client(clientArguments);
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    // The client's own event shows only its end of the join. The server must have admitted player
    // 1 too before calls are expected to arrive with sender 1.
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));

    // A buffered call to all: here first, then on the server with the
    // client as sender.
    ASSERT_TRUE(client.Send("rpc Hello 6 5\n"));
    ASSERT_TRUE(client.WaitFor("{\"event\":\"rpc\",\"name\":\"Hello\",\"value\":5,\"sender\":1"));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"rpc\",\"name\":\"Hello\",\"value\":5,\"sender\":1"));
    // Every argument kind.
    ASSERT_TRUE(client.Send("kinds\n"));
    ASSERT_TRUE(server.WaitFor("\"text\":\"True 42 0.25 hi 3 1 5:5 2:7\""));

    // Script state through OnSerializeNetworkView: the server owns scene views.
    ASSERT_TRUE(server.Send("count 7\n"));
    // The new count is confirmed before the pass is asked for, so the state the client waits for
    // holds 7.
    ASSERT_TRUE(server.WaitFor("\"counted\""));
    ASSERT_TRUE(server.Send("send\n"));
    ASSERT_TRUE(client.WaitFor("{\"event\":\"state\",\"counter\":7}"));

    // A late joiner hears the buffered call at its admission.
    NetPeer late(clientArguments);
    ASSERT_TRUE(late.WaitFor("\"OnConnectedToServer\""));
    // The server heard this call with sender 1, but here the sender is 0: the new player gets the
    // stored call from the server, not from the client that made it.
    ASSERT_TRUE(late.WaitFor("{\"event\":\"rpc\",\"name\":\"Hello\",\"value\":5,\"sender\":0"));
    // The targeted call below names player 2, so that number has to be confirmed first.
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":2}"));

    // A targeted call to a player the client has no connection to goes
    // through the server, which invokes nothing itself.
    ASSERT_TRUE(client.Send("target Targeted 2 hey\n"));
    ASSERT_TRUE(late.WaitFor("{\"event\":\"rpc\",\"name\":\"Targeted\",\"text\":\"hey\",\"sender\":0}"));
    std::vector<std::string> serverLines;
    // The late player already has the call, so the server has handled it by now. The reply to this
    // command marks where to stop reading, and an invocation on the server would show among the
    // lines passed on the way.
    ASSERT_TRUE(server.Send("send\n"));
    ASSERT_TRUE(server.WaitFor("\"passed\"", nullptr, &serverLines));
    for (const std::string& line : serverLines)
        EXPECT_EQ(line.find("Targeted"), std::string::npos) << line;

    // Hostile calls: each dropped with its message and nothing invoked.
    struct Hostile
    {
        // Only a label, printed when a check fails so that the case can be told from the others in
        // the table.
        const char* what;
        std::string command;
        const char* message;
    } hostile[] = {
        {"a cut int", RawCall("Hello", [](qnet::BitStream& s) { s.WriteBits((const uint8_t*)"\x12", 5, true); }),
         "Failed to invoke arriving RPC method because the parameters didn't match"},
        {"an unknown view", RawCall("Hello", [](qnet::BitStream& s) { s.Write<int32_t>(1); },
                                    NetworkViewID::MakeSceneID(9)),
         "Could't invoke RPC function 'Hello' because the networkView 'SceneID: 9 Level Prefix: 0' doesn't exist"},
        {"an array count of 2^30",
         RawCall("Kinds",
                 [](qnet::BitStream& s) {
                     // Everything before the array count is well formed: bool, int, float, a
                     // 12-bit string length of zero, then seven floats for the Vector3 and the
                     // Quaternion. Without this the call would fail earlier and the count would
                     // never be read.
                     s.Write1();
                     s.Write<int32_t>(42);
                     s.Write<float>(0.25f);
                     s.WriteBits((const uint8_t*)"\0", 12, true);
                     for (int i = 0; i < 7; ++i)
                         s.Write<float>(0.0f);
                     // 1 << 30 is 1073741824, the number the expected message repeats. No elements
                     // follow it, so the claim has to be refused from the count alone.
                     s.Write<int32_t>(1 << 30);
                 }),
         "claims 1073741824 elements"},
        {"a negative count",
         RawCall("Kinds",
                 [](qnet::BitStream& s) {
                     s.Write1();
                     s.Write<int32_t>(42);
                     s.Write<float>(0.25f);
                     s.WriteBits((const uint8_t*)"\0", 12, true);
                     for (int i = 0; i < 7; ++i)
                         s.Write<float>(0.0f);
                     s.Write<int32_t>(-3);
                 }),
         "claims -3 elements"},
        {"a by-reference string parameter",
         RawCall("ByRef",
                 [](qnet::BitStream& s) {
                     // The length is 2, low byte first, and 16 bits of text follow, so the data
                     // itself is complete. What gets the call refused is the type of the
                     // parameter.
                     const uint8_t length[2] = {0x02, 0x00};
                     s.WriteBits(length, 12, true);
                     s.WriteBits((const uint8_t*)"hi", 16, true);
                 }),
         "the parameters didn't match the function declaration. 'ByRef' of 'PeerScript'"},
        {"a destroy of the server's view", RawCall("__RPCNetworkDestroy", [](qnet::BitStream&) {}),
         "only the server or the view's owner may destroy it"},
    };
    for (const Hostile& h : hostile)
    {
        // Holds the command unchanged for all cases but the destroy call, which is rebuilt below
        // because RawCall would add three mode bits after the identifier.
        std::string destroy = h.command;
        // The destroy call carries only the identifier.
        if (destroy.find("__RPCNetworkDestroy") != std::string::npos)
        {
            qnet::BitStream id;
            NetworkViewID::MakeSceneID(1).Write(id);
            destroy = "raw __RPCNetworkDestroy " + std::to_string(id.GetNumberOfBitsUsed()) + " " + Hex(id) + "\n";
        }
        ASSERT_TRUE(client.Send(destroy)) << h.what;
        ASSERT_TRUE(client.WaitFor("\"raw\",\"sent\":1")) << h.what;
        std::vector<std::string> lines;
        ASSERT_TRUE(server.WaitFor(h.message, nullptr, &lines)) << h.what;
        // The lines up to the expected message must show no invocation. One printed after the
        // message would be caught in the next case, whose lines begin there.
        for (const std::string& line : lines)
            EXPECT_EQ(line.find("\"event\":\"rpc\""), std::string::npos) << h.what << ": " << line;
    }
    // The argument layout by hand: a bool bit, an int, a float, a string (12-bit
    // length), a Vector3, a Quaternion, byte[5] as 5 and 5 bytes, Vector3[2]
    // as 2 and 24 bytes.
    std::string byHand = RawCall("Kinds", [](qnet::BitStream& s) {
        s.Write1();
        s.Write<int32_t>(42);
        s.Write<float>(0.25f);
        const uint8_t length[2] = {0x02, 0x00};
        s.WriteBits(length, 12, true);
        s.WriteBits((const uint8_t*)"hi", 16, true);
        // Three floats for the Vector3 (1, 2, 3), then four for the Quaternion (0, 0, 0, 1).
        for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            s.Write<float>(f);
        s.Write<int32_t>(5);
        s.WriteBits((const uint8_t*)"\1\2\3\4\5", 40, true);
        s.Write<int32_t>(2);
        const float points[6] = {0, 0, 0, 7, 0, 0};
        // Two vectors of three floats, 6 x 32 = 192 bits, written as one block; the second one's x
        // is the 7 in the expected text.
        s.WriteBits(reinterpret_cast<const uint8_t*>(points), 192, true);
    });
    ASSERT_TRUE(client.Send(byHand));
    // The same text as the "kinds" command gave, so the layout written by hand and the one the
    // engine packs are read alike. 5:5 and 2:7 come from the two arrays: five bytes ending in 5,
    // and two vectors with 7 in the last.
    ASSERT_TRUE(server.WaitFor("\"text\":\"True 42 0.25 hi 3 1 5:5 2:7\""));

    // The view is still there: a last call still arrives.
    ASSERT_TRUE(client.Send("rpc Hello 0 9\n"));
    // No earlier call used the value 9, so this line can't be a leftover of one of them.
    ASSERT_TRUE(server.WaitFor("{\"event\":\"rpc\",\"name\":\"Hello\",\"value\":9,\"sender\":1"));
}

TEST(NetworkTwoProcess, InstantiationAndDestroyReachTheOtherPeerAndADisabledGroupIsIgnored)
{
    const std::vector<std::string> managed = {"--managed", QORTA_NETPEER_MANAGED, "--view", "2"};
    std::vector<std::string> serverArguments = {"server"};
    serverArguments.insert(serverArguments.end(), managed.begin(), managed.end());
    NetPeer server(serverArguments);
    int port = server.Port();
    ASSERT_GT(port, 0);
    std::vector<std::string> clientArguments = {"client", "--port", std::to_string(port)};
    clientArguments.insert(clientArguments.end(), managed.begin(), managed.end());
    NetPeer client(clientArguments);
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    // Both peers need the prefab registered before the call, since each builds its own copy.
    // Waiting for the reply to the second command covers the first as well.
    for (NetPeer* peer : {&server, &client})
    {
        ASSERT_TRUE(peer->Send("prefab\nregister\n"));
        ASSERT_TRUE(peer->WaitFor("{\"event\":\"registered\",\"count\":1}"));
    }
    // The copy wakes before it hears OnNetworkInstantiate, on both peers,
    // with the client's first allocated identifier.
    ASSERT_TRUE(client.Send("instantiate\n"));
    std::vector<std::string> before;
    std::string line;
    ASSERT_TRUE(client.WaitFor("\"OnNetworkInstantiate\"", &line, &before));
    EXPECT_NE(line.find("\"sender\":1,\"view\":\"AllocatedID: 50\""), std::string::npos) << line;
    bool awoke = false;
    for (const std::string& l : before)
        awoke = awoke || l.find("\"awake\"") != std::string::npos;
    EXPECT_TRUE(awoke);
    before.clear();
    ASSERT_TRUE(server.WaitFor("\"OnNetworkInstantiate\"", &line, &before));
    // The server reports the same identifier and sender as the client, so its copy is tied to the
    // client's and not numbered on its own.
    EXPECT_NE(line.find("\"sender\":1,\"view\":\"AllocatedID: 50\""), std::string::npos) << line;

    // The owner's destroy removes the copy on both.
    ASSERT_TRUE(client.Send("destroy\n"));
    ASSERT_TRUE(client.WaitFor("\"destroyed\""));
    ASSERT_TRUE(server.WaitFor("\"destroyed\""));

    // The server no longer receives group 0 from the client: calls are
    // neither invoked nor forwarded.
    ASSERT_TRUE(server.Send("loglevel 1\nreceive 1 0 0\n"));
    // Two commands were sent, so two replies are awaited. Going on after the first could let the
    // client's call arrive before the group is switched off.
    ASSERT_TRUE(server.WaitFor("\"sent\""));
    ASSERT_TRUE(server.WaitFor("\"sent\""));
    ASSERT_TRUE(client.Send("rpc Hello 0 3\n"));
    std::vector<std::string> lines;
    ASSERT_TRUE(server.WaitFor("RPC Hello is ignored since the group of the network view is disabled.", nullptr, &lines));
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("\"event\":\"rpc\""), std::string::npos) << l;
}

TEST(NetworkTwoProcess, ScriptsThatDestroyTheirOwnObjectInACallOrOnNetworkInstantiate)
{
    const std::vector<std::string> managed = {"--managed", QORTA_NETPEER_MANAGED, "--view", "2"};
    std::vector<std::string> serverArguments = {"server"};
    serverArguments.insert(serverArguments.end(), managed.begin(), managed.end());
    NetPeer server(serverArguments);
    int port = server.Port();
    ASSERT_GT(port, 0);
    std::vector<std::string> clientArguments = {"client", "--port", std::to_string(port)};
    clientArguments.insert(clientArguments.end(), managed.begin(), managed.end());
    NetPeer client(clientArguments);
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
    for (NetPeer* peer : {&server, &client})
    {
        // Each peer destroys its own copy from its own script, so the switch has to be set on
        // both.
        ASSERT_TRUE(peer->Send("prefab\nregister\ndoomclones\n"));
        ASSERT_TRUE(peer->WaitFor("{\"event\":\"registered\",\"count\":1}"));
    }
    // The copy is gone on both peers by the end of its OnNetworkInstantiate;
    // the caller is handed null.
    ASSERT_TRUE(client.Send("instantiate\n"));
    ASSERT_TRUE(client.WaitFor("\"clone\":null"));
    ASSERT_TRUE(server.WaitFor("\"OnNetworkInstantiate\""));
    ASSERT_TRUE(server.WaitFor("\"destroyed\""));
    // A call to all that destroys its view and throws, here and on the
    // server; the call still reaches the server.
    ASSERT_TRUE(client.Send("rpc Doom 2 4\n"));
    ASSERT_TRUE(client.WaitFor("\"sent\""));
    // The value is printed before the script throws, and the text of the exception, "doomed 4", is
    // awaited after it. Together they show that the call ran on the server with its argument
    // intact.
    ASSERT_TRUE(server.WaitFor("{\"event\":\"rpc\",\"name\":\"Doom\",\"value\":4}"));
    ASSERT_TRUE(server.WaitFor("doomed 4"));
    // Both are still running.
    ASSERT_TRUE(server.Send("send\n"));
    // A reply to a new command is the proof that the process outlived the destroyed view and the
    // exception. The client is asked too, because the call ran there as well.
    ASSERT_TRUE(server.WaitFor("\"passed\""));
    ASSERT_TRUE(client.Send("send\n"));
    ASSERT_TRUE(client.WaitFor("\"passed\""));
}
