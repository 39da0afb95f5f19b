// Where a remote call goes: the server, the others, everyone; buffered forms
// are kept by the server for players that join later.
namespace QortaEngine
{
    public enum RPCSendMode
    {
        Server = 0,
        Others = 1,
        All = 2,
        OthersBuffered = 5,
        AllBuffered = 6,
    }
}
