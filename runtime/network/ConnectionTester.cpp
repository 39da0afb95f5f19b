/*
 * Runs one connection test at a time as a small state machine over its own network peer. RunTest
 * picks the kind of test and opens the connection, and repeated Update calls then take the packets
 * that drive it on. The phase is 0 when idle, 1 for a NAT test and 2 for a public address test,
 * and it decides what SendTestRequest sends once the tester accepts. An answer, a lost connection
 * or a timeout ends in Finish, which stores the result and returns to phase 0. Without Update
 * calls a started test never gets its result.
 */
#include "runtime/network/ConnectionTester.h"

#include "runtime/core/log/Log.h"
#include "runtime/network/NetworkManager.h"

#include <arpa/inet.h>

#include <cstring>

namespace
{
// Shared by all testers but read only while one is being constructed, so a later change does not
// reach an existing tester.
std::string gDefaultTesterHost;

const char* const kCannotResolveTester =
    "Cannot resolve connection tester address, you must be connected to the internet before performing this or set "
    "the address to something accessible to you.";
} // namespace

void ResolveDefaultHostAddress(qnet::SystemAddress& address, const std::string& defaultHost, const char* message)
{
    if (address.ip != 0)
        return;
    // The lookup works on a copy and only the IP is taken from it, so a failure leaves the address
    // as it was and the port stays the caller's.
    qnet::SystemAddress resolved = address;
    if (defaultHost.empty() || !resolved.FromString(defaultHost.c_str(), address.port))
    {
        LogString(kLogModeError, message);
        return;
    }
    address.ip = resolved.ip;
}

void ConnectionTester::SetDefaultHost(const std::string& host)
{
    gDefaultTesterHost = host;
}

const std::string& ConnectionTester::GetDefaultHost()
{
    return gDefaultTesterHost;
}

ConnectionTester::ConnectionTester(NetworkManager& manager, const qnet::SystemAddress& address)
    : m_Peer(std::make_unique<qnet::Peer>()),
      m_NatPunchthrough(std::make_unique<qnet::NatPunchthroughClient>()),
      m_NatTypeDetection(std::make_unique<qnet::NatTypeDetectionClient>()),
      m_Address(address),
      m_Manager(manager)
{
    ResolveDefaultHostAddress(m_Address, gDefaultTesterHost, kCannotResolveTester);
    m_Peer->AttachPlugin(m_NatTypeDetection.get());
}

ConnectionTester::~ConnectionTester()
{
    // The plugin is declared after the peer and so is destroyed before it. Detaching first keeps
    // the peer from holding a pointer to a destroyed plugin.
    m_Peer->DetachPlugin(m_NatTypeDetection.get());
    m_Peer->Shutdown(200, 0, qnet::kLowPriority);
}

// Forgets the old result as well. RunTest applies its wait only while the status is an error, so a
// new address can be tested at once. The default host is not consulted here.
void ConnectionTester::SetAddress(const qnet::SystemAddress& address)
{
    m_Address = address;
    m_Status = kTestUndetermined;
    m_TestPhase = 0;
    ShutdownPeer();
}

void ConnectionTester::ShutdownPeer()
{
    if (m_Peer->IsActive())
        m_Peer->Shutdown(200, 0, qnet::kLowPriority);
}

void ConnectionTester::Finish(int result)
{
    m_Status = result;
    m_TestPhase = 0;
    ShutdownPeer();
}

int ConnectionTester::RunTest(bool natTestWanted)
{
    double now = NetworkTimeNow();
    if (m_Status == kTestError)
    {
        // The time is counted from the start of the failed test. If that was at 100 seconds, calls
        // up to and including 160 return the error again, and a later one starts over.
        if (now - m_LastTestTime <= 60.0)
            return kTestError;
        m_LastTestTime = now;
        m_Status = kTestUndetermined;
    }
    else if (m_Status < kTestUndetermined)
        return m_Status;
    // A test is already running: callers may keep asking without restarting it.
    if (m_TestPhase > 0)
        return kTestUndetermined;
    if (!m_Peer->IsActive() && !m_Peer->Startup(2, 1, 0))
    {
        LogString(kLogModeError, "Failed to initialize network connection before NAT test.");
        return kTestError;
    }
    m_LastTestTime = now;
    // The caller can force the NAT test even on a device with a public address.
    bool publicTest = m_Manager.HavePublicAddress() && !natTestWanted;
    if (publicTest)
    {
        m_Manager.InfoLog("Starting public address connection test.");
        if (!m_Manager.GetIsServer())
        {
            // Without a server there is no listening game port for the tester to reach, so the
            // test ends before anything is sent.
            Finish(kTestPublicIPNoServerStarted);
            return m_Status;
        }
    }
    else if (m_Peer->IsConnected(m_Address))
    {
        // The connection is already up, so no acceptance packet will come to trigger the request,
        // and it is sent from here.
        m_Status = kTestUndetermined;
        m_TestPhase = 1;
        SendTestRequest();
        return m_Status;
    }
    // No tester configured (or resolved): nothing is sent anywhere.
    if (m_Address.ip == 0 || m_Address.IsUnassigned())
    {
        LogString(kLogModeError, kCannotResolveTester);
        Finish(kTestError);
        return m_Status;
    }
    if (!publicTest)
        m_Manager.InfoLog("Connecting to connection tester at %s", m_Address.ToString(true).c_str());
    if (!m_Peer->Connect(m_Address.ToString(false).c_str(), m_Address.port, nullptr, 0, 12, 500))
    {
        LogString(kLogModeError, publicTest ? "Failed to connect the connection tester."
                                            : "Failed to connect to connection tester during NAT test.");
        return kTestError;
    }
    m_Status = kTestUndetermined;
    // Nothing is requested yet. Update sends the request for this phase when the tester accepts
    // the connection.
    m_TestPhase = publicTest ? 2 : 1;
    return m_Status;
}

void ConnectionTester::SendTestRequest()
{
    if (m_TestPhase == 1)
    {
        m_Manager.InfoLog("Starting NAT connection test.");
        m_NatTypeDetection->DetectNATType(*m_Peer, m_Address);
    }
    else if (m_TestPhase == 2)
    {
        // The tester answers a port it reached with "no NAT" (type 0).
        m_NatTypeDetection->SetServer(m_Address);
        int port = m_Manager.GetLocalPort();
        // For port 25000, which is 0x61A8, the five bytes are 253, 0, 0, 0x61 and 0xA8. The port
        // is copied in with memcpy because it starts at an odd offset in the message.
        uint8_t message[5] = {kIdTestPublicAddress};
        uint32_t networkPort = htonl(uint32_t(port));
        memcpy(message + 1, &networkPort, 4);
        m_Peer->Send(message, sizeof(message), qnet::kHighPriority, qnet::kReliable, 0, m_Address, false);
        m_Manager.InfoLog("Connection Tester requesting test on external IP and port %d", port);
    }
}

int ConnectionTester::Update()
{
    // A test started at 100 seconds is given up by the first call at 161 or later.
    if (m_TestPhase > 0 && NetworkTimeNow() - m_LastTestTime >= 61.0)
    {
        LogString(kLogModeMessage, "Timeout during connection test");
        // Kept, so the next test waits out the 60 seconds after an error.
        Finish(kTestError);
        return m_Status;
    }
    if (!m_Peer->IsActive() || m_TestPhase == 0)
        return m_Status;
    // A bounded number a call, as the session's frame takes: a tester that
    // floods cannot stall the frame.
    for (int taken = 0; taken < NetworkManager::kMaxPacketsPerFrame && m_Peer->IsActive(); ++taken)
    {
        qnet::Packet* packet = m_Peer->Receive();
        if (packet == nullptr)
            break;
        // An empty packet gets id 0 and so ends in the default case, without its missing first
        // byte being read.
        uint8_t id = packet->length > 0 ? packet->data[0] : 0;
        std::string from = packet->systemAddress.ToString(true);
        // Only the tester's own messages count; a stranger's are logged.
        bool fromTester = packet->systemAddress == m_Address;
        // Packets from other senders are switched on as 0 to reach the default case, while the log
        // line there still shows their real id.
        switch (fromTester ? id : 0)
        {
        case qnet::kIdAlreadyConnected:
            m_Manager.InfoLog("Already connected to connection tester, attempting to trigger new test.");
            [[fallthrough]];
        case qnet::kIdConnectionRequestAccepted:
            SendTestRequest();
            break;
        case qnet::kIdNatTypeDetectionResult:
        {
            // Indexed by the NAT type in the answer, so the order must follow the type numbers:
            // type 3, for example, gives kTestLimitedNATPunchthroughPortRestricted.
            static const int kResults[] = {kTestPublicIPIsConnectable, kTestNATPunchthroughFullCone,
                                           kTestNATPunchthroughAddressRestrictedCone,
                                           kTestLimitedNATPunchthroughPortRestricted,
                                           kTestLimitedNATPunchthroughSymmetric};
            // An answer too short to hold a type is given 0xFF, which fails the range check and
            // ends the test as an error.
            uint8_t type = packet->length >= 2 ? packet->data[1] : 0xFF;
            int result = kTestError;
            if (type < 5)
                result = kResults[type];
            else
                m_Manager.ErrorLog("Connection Tester returned invalid NAT type.");
            Finish(result);
            break;
        }
        // Only the blocked outcome of a public address test has its own message. The reachable one
        // arrives as NAT type 0 in the case above.
        case kIdTestPortUnreachable:
            Finish(kTestPublicIPPortBlocked);
            break;
        case qnet::kIdConnectionAttemptFailed:
            m_Manager.InfoLog("Failed to connect to connection tester at %s", from.c_str());
            Finish(kTestError);
            break;
        case qnet::kIdNoFreeIncomingConnections:
            m_Manager.ErrorLog("The connection tester is not accepting new connections, test finished.");
            Finish(kTestError);
            break;
        case qnet::kIdDisconnectionNotification:
            m_Manager.InfoLog("Disconnected from connection tester.");
            Finish(kTestError);
            break;
        case qnet::kIdConnectionLost:
            m_Manager.ErrorLog("Lost connection to connection tester.");
            Finish(kTestError);
            break;
        case qnet::kIdConnectionBanned:
            m_Manager.InfoLog("The connection tester has banned this connection.");
            Finish(kTestError);
            break;
        default:
            m_Manager.InfoLog("Received invalid message type %d from connection tester at %s", int(id), from.c_str());
            break;
        }
        // The cases break out to here and do not return, so each packet taken is handed back to
        // the peer, even when Finish has just shut it down.
        m_Peer->DeallocatePacket(packet);
    }
    return m_Status;
}
