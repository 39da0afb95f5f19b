// Two engine processes (testing/netpeer) on loopback: a client joins a server
// and hears it leave, politely and when it is killed. The test stops only the
// processes it started, each by its own id.
#include "runtime/network/tests/NetChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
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

TEST(NetworkTwoProcess, ClientJoinsAndHearsTheServerStopOrDie)
{
    for (bool killed : {false, true})
    {
        NetPeer server({"server"});
        int port = server.Port();
        ASSERT_GT(port, 0);
        NetPeer client({"client", "--port", std::to_string(port), "--timeout-ms", "500"});
        ASSERT_TRUE(client.WaitFor("\"result\":0"));
        ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
        ASSERT_TRUE(client.WaitFor("{\"event\":\"player\",\"value\":1}"));
        ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
        if (killed)
        {
            server.Kill();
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
    NetPeer client({"client", "--port", std::to_string(port), "--hosts", ",127.0.0.1"});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("\"OnPlayerConnected\",\"value\":1"));
}

TEST(NetworkTwoProcess, ProxiedClientJoinsThroughOurProxyService)
{
    NetPeer proxy({"proxy"}, QORTA_NET_SERVICES);
    int proxyPort = proxy.Port();
    ASSERT_GT(proxyPort, 0);
    NetPeer server({"server", "--proxy", std::to_string(proxyPort)});
    int port = server.Port();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnServerInitialized\",\"value\":-2}"));
    NetPeer client({"client", "--port", std::to_string(port), "--proxy", std::to_string(proxyPort)});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(client.WaitFor("{\"event\":\"player\",\"value\":1}"));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));
    client.Stop();
    EXPECT_TRUE(server.WaitFor("{\"event\":\"OnPlayerDisconnected\",\"value\":1}"));
}

TEST(NetworkTwoProcess, FacilitatorIntroducesAClientToAServerByGuid)
{
    NetPeer facilitator({"facilitator"}, QORTA_NET_SERVICES);
    std::string via = std::to_string(facilitator.Port());
    ASSERT_NE(via, "0");
    NetPeer server({"server", "--facilitator", via});
    ASSERT_GT(server.Port(), 0);
    ASSERT_FALSE(server.Guid().empty());
    NetPeer client({"client", "--facilitator", via, "--guid", server.Guid()});
    ASSERT_TRUE(client.WaitFor("\"OnConnectedToServer\""));
    ASSERT_TRUE(server.WaitFor("{\"event\":\"OnPlayerConnected\",\"value\":1}"));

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
    for (const auto& point : path)
    {
        char command[128];
        snprintf(command, sizeof(command), "move %.9g %.9g %.9g\n", point[0], point[1], point[2]);
        ASSERT_TRUE(server.Send(command));
        ASSERT_TRUE(server.WaitFor("\"moved\""));
        // The client prints each position it takes; the last one it reaches
        // for this step must be the server's, within the send threshold.
        std::string line;
        float x = 0, y = 0, z = 0;
        for (;;)
        {
            ASSERT_TRUE(client.WaitFor("\"position\"", &line)) << command;
            ASSERT_EQ(sscanf(line.c_str(), "{\"event\":\"position\",\"x\":%f,\"y\":%f,\"z\":%f}", &x, &y, &z), 3);
            if (std::fabs(x - point[0]) <= 1e-5f && std::fabs(y - point[1]) <= 1e-5f && std::fabs(z - point[2]) <= 1e-5f)
                break;
        }
    }
}
