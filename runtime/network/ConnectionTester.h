// ConnectionTester: tells whether this device can host. With a public
// address it asks a connection-tester server to connect back to the game
// port; otherwise it asks the server which NAT this device sits behind. The
// network manager creates it on first use and steps it every frame.
#pragma once

#include "platform/net/NatPunchthroughClient.h"
#include "platform/net/NatTypeDetectionClient.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Peer.h"

#include <memory>
#include <string>

class NetworkManager;

enum ConnectionTestResult
{
    kTestError = -2,
    kTestUndetermined = -1,
    kTestPublicIPIsConnectable = 2,
    kTestPublicIPPortBlocked = 3,
    kTestPublicIPNoServerStarted = 4,
    kTestLimitedNATPunchthroughPortRestricted = 5,
    kTestLimitedNATPunchthroughSymmetric = 6,
    kTestNATPunchthroughFullCone = 7,
    kTestNATPunchthroughAddressRestrictedCone = 8,
};

// Message to the tester: 253, then the game's listen port (u32, network
// order); the tester answers 254 when it cannot reach that port.
const uint8_t kIdTestPublicAddress = 253;
const uint8_t kIdTestPortUnreachable = 254;

// Stores the resolved default host in the address unless its IPv4 word is
// already set; an empty or unresolvable host logs the message as an error.
// An empty host is never looked up.
void ResolveDefaultHostAddress(qnet::SystemAddress& address, const std::string& defaultHost, const char* message);

class ConnectionTester
{
public:
    ConnectionTester(NetworkManager& manager, const qnet::SystemAddress& address);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    int RunTest(bool natTestWanted);
    int Update();
    // A new tester address stops a running test.
    void SetAddress(const qnet::SystemAddress& address);
    const qnet::SystemAddress& GetAddress() const { return m_Address; }
    int GetStatus() const { return m_Status; }
    int GetTestPhase() const { return m_TestPhase; }
    qnet::Peer& GetPeer() { return *m_Peer; }

    // The tester host looked up when no address is set; empty by default, so
    // nothing is contacted until the game names a tester.
    static void SetDefaultHost(const std::string& host);
    static const std::string& GetDefaultHost();

private:
    void SendTestRequest();
    void Finish(int result);
    void ShutdownPeer();

    int m_Status = kTestUndetermined;
    int m_TestPhase = 0;
    std::unique_ptr<qnet::Peer> m_Peer;
    std::unique_ptr<qnet::NatPunchthroughClient> m_NatPunchthrough;
    std::unique_ptr<qnet::NatTypeDetectionClient> m_NatTypeDetection;
    qnet::SystemAddress m_Address;
    double m_LastTestTime = 0;
    NetworkManager& m_Manager;
};
