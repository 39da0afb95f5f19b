// How a network view's observed state travels.
namespace QortaEngine
{
    public enum StateSyncMode
    {
        Off = 0,
        ReliableDelta = 1,
        Unreliable = 2,
    }
}
