// What a mouse button did this frame.
namespace QortaEngine.EventSystems
{
    public enum ButtonFrameState
    {
        PressedNow = 0,
        ReleasedNow = 1,
        PressedAndReleasedNow = 2,
        Unchanged = 3
    }
}
