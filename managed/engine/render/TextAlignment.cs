// How the lines of a text line up with each other.
namespace QortaEngine
{
    public enum TextAlignment { Left = 0, Center = 1, Right = 2 }
}
