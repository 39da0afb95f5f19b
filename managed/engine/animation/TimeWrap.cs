// How time runs past the ends of a clip or a curve.
namespace QortaEngine
{
    public enum TimeWrap
    {
        Default = 0,
        Once = 1,
        Clamp = 1,
        Loop = 2,
        PingPong = 4,
        ClampForever = 8,
    }
}
