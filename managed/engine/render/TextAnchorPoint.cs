// Which point of a text's box sits at its position.
namespace QortaEngine
{
    public enum TextAnchorPoint
    {
        UpperLeft = 0, UpperCentre = 1, UpperRight = 2,
        MiddleLeft = 3, MiddleCentre = 4, MiddleRight = 5,
        LowerLeft = 6, LowerCentre = 7, LowerRight = 8
    }
}
