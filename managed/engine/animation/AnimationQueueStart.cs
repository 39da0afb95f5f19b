// When a queued state starts: as the playing ones end, or at once.
namespace QortaEngine
{
    public enum AnimationQueueStart
    {
        WhenOthersEnd = 0,
        PlayNow = 2,
    }
}
