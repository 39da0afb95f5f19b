// The result of starting or joining a session: 0 started, negative when the
// engine refused, otherwise the networking kit's connection message.
namespace QortaEngine
{
    public enum NetworkConnectionError
    {
        NoError = 0,
        PeerNotStarted = -2,
        IncorrectParameters = -3,
        EmptyAddressList = -4,
        NoDirectConnection = -5,
        ConnectionAttemptFailed = 15,
        AlreadyConnected = 16,
        NoFreeIncomingConnections = 18,
        PublicKeyMismatch = 21,
        Banned = 22,
        WrongPassword = 23,
        PunchThroughTargetNotConnected = 69,
        PunchThroughTargetConnectionLost = 71,
        PunchThroughFailed = 73,
    }
}
