// Which point of a text's box sits at its position.
namespace QortaEngine
{
    public enum TextAnchorPoint
    {
        UpperLeft = 0, UpperCenter = 1, UpperRight = 2,
        MiddleLeft = 3, MiddleCenter = 4, MiddleRight = 5,
        LowerLeft = 6, LowerCenter = 7, LowerRight = 8
    }
}
