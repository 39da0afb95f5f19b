// What this peer is in the session.
namespace QortaEngine
{
    public enum SessionRole
    {
        Disconnected = 0,
        Server = 1,
        Client = 2,
    }
}
