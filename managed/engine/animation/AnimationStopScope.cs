// Which states a play or a fade stops: those of the target's layer or all.
namespace QortaEngine
{
    public enum AnimationStopScope
    {
        StopTargetLayer = 0,
        StopAll = 4,
    }
}
