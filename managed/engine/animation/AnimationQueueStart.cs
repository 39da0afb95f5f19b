// When a queued state starts: as the playing ones end, or at once.
namespace QortaEngine
{
    public enum AnimationQueueStart
    {
        CompleteOthers = 0,
        PlayNow = 2,
    }
}
