// When a queued state starts: as the playing ones end, or at once.
namespace QortaEngine
{
    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }
}
